#pragma once

namespace orl {

// Registers the member windows with the module registry, and offers the member lookup and the
// member label dialog to the other windows through the shell services.
void registerMembersModules();

} // namespace orl

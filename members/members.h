#pragma once

namespace orl {

// Registers the member and vendor windows with the module registry, and offers the member lookup
// and the member and product label dialogs to the other windows through the shell services, and
// today's to-dos to the main window after the login.
void registerMembersModules();

} // namespace orl

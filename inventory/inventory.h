#pragma once

namespace orl {

// Registers the inventory windows with the module registry.
void registerInventoryModules();

} // namespace orl

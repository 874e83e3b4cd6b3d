#pragma once

namespace orl {

// Registers the windows of the charges area with the module launcher ("service_base", "premon").
void registerChargesModules();

} // namespace orl

#pragma once

namespace orl {

// Registers the windows of the shell with the module launcher: "sysset" (company settings) and
// "Taccount" (user rights).
void registerShellModules();

} // namespace orl

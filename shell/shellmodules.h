#pragma once

namespace orl {

// Registers the windows of the shell with the module launcher: "sysset" (company settings),
// "Taccount" (user rights) and "custype" (category lists); and offers the phrase picker.
void registerShellModules();

} // namespace orl

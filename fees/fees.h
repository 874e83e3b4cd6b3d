#pragma once

namespace orl {

// Registers the windows of the membership fees with the module launcher ("rent1_F", "acctlist2").
void registerFeesModules();

} // namespace orl

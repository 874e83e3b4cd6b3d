#pragma once

namespace orl {

// Registers the voucher transfer with the module launcher ("finc_tranf").
void registerVouchersModules();

} // namespace orl

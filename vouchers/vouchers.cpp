#include "vouchers.h"

#include "tfinc_tranf.h"

#include "framework/moduleregistry.h"

namespace orl {

void registerVouchersModules()
{
    // The window opens only when the accounting database does; otherwise the launcher gets nothing.
    modules().add(QStringLiteral("finc_tranf"),
                  [](QWidget *parent, const ModuleContext &context) { return Tfinc_tranf::open(parent, context); });
}

} // namespace orl

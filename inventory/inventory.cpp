#include "inventory.h"

#include "titeminput.h"
#include "tstock_3.h"
#include "tstore.h"

#include "framework/moduleregistry.h"

namespace orl {

void registerInventoryModules()
{
    modules().add(QStringLiteral("iteminput"),
                  [](QWidget *parent, const ModuleContext &context) { return new Titeminput(parent, context); });
    modules().add(QStringLiteral("stock_3"), [](QWidget *parent, const ModuleContext &context) {
        return new Tstock_3(purchaseKind(), parent, context);
    });
    modules().add(QStringLiteral("stock_4"), [](QWidget *parent, const ModuleContext &context) {
        return new Tstock_3(purchaseReturnKind(), parent, context);
    });
    modules().add(QStringLiteral("store"),
                  [](QWidget *parent, const ModuleContext &context) { return new Tstore(parent, context); });
}

} // namespace orl

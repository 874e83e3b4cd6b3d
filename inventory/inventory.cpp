/*
 * Registers each inventory window with the module registry under a string key, as a factory that
 * builds the window from a parent widget and a module context. The "stock_3" and "stock_4" keys
 * build the same class, Tstock_3, and differ only in the stock kind passed to it: purchaseKind()
 * or purchaseReturnKind().
 */
#include "inventory.h"

#include "tacctlist21.h"
#include "titeminput.h"
#include "tstock_3.h"
#include "tstocklist.h"
#include "tstore.h"

#include "framework/moduleregistry.h"

namespace orl {

void registerInventoryModules()
{
    modules().add(QStringLiteral("iteminput"),
                  [](QWidget *parent, const ModuleContext &context) { return new Titeminput(parent, context); });
    // The kind argument is the only difference between the "stock_3" and "stock_4" windows.
    modules().add(QStringLiteral("stock_3"), [](QWidget *parent, const ModuleContext &context) {
        return new Tstock_3(purchaseKind(), parent, context);
    });
    modules().add(QStringLiteral("stock_4"), [](QWidget *parent, const ModuleContext &context) {
        return new Tstock_3(purchaseReturnKind(), parent, context);
    });
    modules().add(QStringLiteral("acctlist21"),
                  [](QWidget *parent, const ModuleContext &context) { return new Tacctlist21(parent, context); });
    modules().add(QStringLiteral("stocklist"),
                  [](QWidget *parent, const ModuleContext &context) { return new Tstocklist(parent, context); });
    modules().add(QStringLiteral("stocklist2"),
                  [](QWidget *parent, const ModuleContext &context) { return new Tstocklist2(parent, context); });
    modules().add(QStringLiteral("store"),
                  [](QWidget *parent, const ModuleContext &context) { return new Tstore(parent, context); });
}

} // namespace orl

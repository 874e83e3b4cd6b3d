#include "inventory.h"

#include "titeminput.h"

#include "framework/moduleregistry.h"

namespace orl {

void registerInventoryModules()
{
    modules().add(QStringLiteral("iteminput"),
                  [](QWidget *parent, const ModuleContext &context) { return new Titeminput(parent, context); });
}

} // namespace orl

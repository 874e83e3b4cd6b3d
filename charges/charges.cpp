#include "charges.h"

#include "tnumservice.h"
#include "tpremon.h"
#include "tservice_base.h"

#include "framework/moduleregistry.h"

namespace orl {

void registerChargesModules()
{
    modules().add(QStringLiteral("service_base"),
                  [](QWidget *parent, const ModuleContext &context) { return new Tservice_base(parent, context); });
    modules().add(QStringLiteral("premon"),
                  [](QWidget *parent, const ModuleContext &context) { return new Tpremon(parent, context); });
    modules().add(QStringLiteral("numservice"),
                  [](QWidget *parent, const ModuleContext &context) { return new Tnumservice(parent, context); });
}

} // namespace orl

#include "fees.h"

#include "tacctlist2.h"
#include "trent1_f.h"

#include "framework/moduleregistry.h"

namespace orl {

void registerFeesModules()
{
    modules().add(QStringLiteral("rent1_F"),
                  [](QWidget *parent, const ModuleContext &context) { return new Trent1_F(parent, context); });
    modules().add(QStringLiteral("acctlist2"),
                  [](QWidget *parent, const ModuleContext &context) { return new Tacctlist2(parent, context); });
}

} // namespace orl

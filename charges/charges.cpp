/*
 * Registers each charges window with the module launcher under its key.
 */
#include "charges.h"

#include "tacctlist4.h"
#include "tacctlist6.h"
#include "tnumservice.h"
#include "tpremon.h"
#include "tserlist1.h"
#include "tserlist3.h"
#include "tservice_base.h"

#include "framework/moduleregistry.h"

namespace orl {

// Each key maps to a factory lambda that builds a new window on demand with the given parent and
// context, so the key given to the launcher, such as "premon", decides the class built, here
// Tpremon.
void registerChargesModules()
{
    modules().add(QStringLiteral("service_base"),
                  [](QWidget *parent, const ModuleContext &context) { return new Tservice_base(parent, context); });
    modules().add(QStringLiteral("premon"),
                  [](QWidget *parent, const ModuleContext &context) { return new Tpremon(parent, context); });
    modules().add(QStringLiteral("numservice"),
                  [](QWidget *parent, const ModuleContext &context) { return new Tnumservice(parent, context); });
    modules().add(QStringLiteral("serlist1"),
                  [](QWidget *parent, const ModuleContext &context) { return new Tserlist1(parent, context); });
    modules().add(QStringLiteral("serlist3"),
                  [](QWidget *parent, const ModuleContext &context) { return new Tserlist3(parent, context); });
    modules().add(QStringLiteral("acctlist4"),
                  [](QWidget *parent, const ModuleContext &context) { return new Tacctlist4(parent, context); });
    modules().add(QStringLiteral("acctlist6"),
                  [](QWidget *parent, const ModuleContext &context) { return new Tacctlist6(parent, context); });
}

} // namespace orl

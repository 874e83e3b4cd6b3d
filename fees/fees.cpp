/*
 * Registers the four fee windows with the module registry, each under its module name, with a
 * factory that builds that window for a given parent widget and module context.
 */
#include "fees.h"

#include "tacctlist2.h"
#include "trelist1.h"
#include "trelist3.h"
#include "trent1_f.h"

#include "framework/moduleregistry.h"

namespace orl {

void registerFeesModules()
{
    // Each lambda builds a new window and passes the launcher's parent and context straight to the
    // constructor.
    modules().add(QStringLiteral("rent1_F"),
                  [](QWidget *parent, const ModuleContext &context) { return new Trent1_F(parent, context); });
    modules().add(QStringLiteral("acctlist2"),
                  [](QWidget *parent, const ModuleContext &context) { return new Tacctlist2(parent, context); });
    modules().add(QStringLiteral("relist1"),
                  [](QWidget *parent, const ModuleContext &context) { return new Trelist1(parent, context); });
    modules().add(QStringLiteral("relist3"),
                  [](QWidget *parent, const ModuleContext &context) { return new Trelist3(parent, context); });
}

} // namespace orl

/*
 * Adds the shell's own windows to the module registry under the window names that menu rows carry,
 * so refreshMenuStates enables those items, then registers the phrase picker.
 */
#include "shellmodules.h"

#include "taccount.h"
#include "tcustype.h"
#include "tfavor.h"
#include "tsysset.h"
#include "tuwordf.h"

#include "framework/moduleregistry.h"

namespace orl {

void registerShellModules()
{
    // Each factory returns a new window of its type for the parent and context it is given.
    modules().add(QStringLiteral("sysset"),
                  [](QWidget *parent, const ModuleContext &context) { return new Tsysset(parent, context); });
    modules().add(QStringLiteral("Taccount"),
                  [](QWidget *parent, const ModuleContext &context) { return new TTaccount(parent, context); });
    modules().add(QStringLiteral("custype"),
                  [](QWidget *parent, const ModuleContext &context) { return new Tcustype(parent, context); });
    modules().add(QStringLiteral("favor"),
                  [](QWidget *parent, const ModuleContext &context) { return new Tfavor(parent, context); });
    registerPhrasePicker();
}

} // namespace orl

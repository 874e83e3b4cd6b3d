#include "shellmodules.h"

#include "taccount.h"
#include "tsysset.h"

#include "framework/moduleregistry.h"

namespace orl {

void registerShellModules()
{
    modules().add(QStringLiteral("sysset"), [](QWidget *parent) { return new Tsysset(parent); });
    modules().add(QStringLiteral("Taccount"), [](QWidget *parent) { return new TTaccount(parent); });
}

} // namespace orl

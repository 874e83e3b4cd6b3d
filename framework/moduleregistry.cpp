/*
 * Keeps the module window factories in one process-wide registry keyed by window name, holds the
 * one ShellServices object whose hooks the launcher fills, and opens a document's window through
 * those hooks. openDocumentModule checks the registry and the openModule hook before calling it.
 * When either is missing, the operator gets an information message naming the module's caption,
 * and nothing opens.
 */
#include "moduleregistry.h"
#include "shellservices.h"

#include "dialogs.h"

#include "core/referencedata.h"

namespace orl {

ModuleRegistry &ModuleRegistry::instance()
{
    // A function-local static is built on the first call and lives until the program ends, so
    // every caller of modules() shares the same map.
    static ModuleRegistry registry;
    return registry;
}

void ModuleRegistry::add(const QString &windowName, Factory factory)
{
    // Adding a name a second time replaces its earlier factory.
    m_factories[windowName] = std::move(factory);
}

void ModuleRegistry::remove(const QString &windowName)
{
    m_factories.erase(windowName);
}

bool ModuleRegistry::has(const QString &windowName) const
{
    // An empty name counts as unregistered, even if a factory was added under it.
    return !windowName.isEmpty() && m_factories.count(windowName) > 0;
}

QWidget *ModuleRegistry::create(const ModuleContext &context, QWidget *parent) const
{
    const auto it = m_factories.find(context.windowName);
    // An unknown window name gives nullptr, so the caller must check the result before showing it.
    return it == m_factories.end() ? nullptr : it->second(parent, context);
}

QStringList ModuleRegistry::names() const
{
    QStringList out;
    // std::map keeps its keys ordered, so the names come back sorted by QString's ordering.
    for (const auto &entry : m_factories)
        out << entry.first;
    return out;
}

ShellServices &shellServices()
{
    static ShellServices services;
    return services;
}

namespace {

QString moduleCaption(const QString &windowName)
{
    // When no module entry carries this window name, the raw window name is shown instead.
    for (const auto &m : moduleEntries())
        if (m.formName == windowName)
            return m.caption;
    return windowName;
}

} // namespace

bool openDocumentModule(QWidget *parent, const QString &title, const QString &windowName, const QString &programCode,
                        const QString &documentToOpen, const QString &documentKind)
{
    const ShellServices &shell = shellServices();
    if (!modules().has(windowName) || !shell.openModule) {
        dialogs().message(parent, title,
                          QStringLiteral("「%1」尚未提供，無法調閱這張單據。").arg(moduleCaption(windowName)),
                          MsgIcon::Information);
        return false;
    }
    shell.openModule(windowName, programCode, documentKind, documentToOpen);
    // refreshBar is optional; the open still counts as done when it is unset.
    if (shell.refreshBar)
        shell.refreshBar();
    return true;
}

} // namespace orl

#include "moduleregistry.h"
#include "shellservices.h"

namespace orl {

ModuleRegistry &ModuleRegistry::instance()
{
    static ModuleRegistry registry;
    return registry;
}

void ModuleRegistry::add(const QString &windowName, Factory factory)
{
    m_factories[windowName] = std::move(factory);
}

void ModuleRegistry::remove(const QString &windowName)
{
    m_factories.erase(windowName);
}

bool ModuleRegistry::has(const QString &windowName) const
{
    return !windowName.isEmpty() && m_factories.count(windowName) > 0;
}

QWidget *ModuleRegistry::create(const ModuleContext &context, QWidget *parent) const
{
    const auto it = m_factories.find(context.windowName);
    return it == m_factories.end() ? nullptr : it->second(parent, context);
}

QStringList ModuleRegistry::names() const
{
    QStringList out;
    for (const auto &entry : m_factories)
        out << entry.first;
    return out;
}

ShellServices &shellServices()
{
    static ShellServices services;
    return services;
}

} // namespace orl

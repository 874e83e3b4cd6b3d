#pragma once

#include "modulecontext.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>

class QWidget;

namespace orl {

// Window factories of the modules, by window name ("numinput", "acctlist2", ...). A module
// folder registers its windows at start; the main window opens only what is registered and
// shows the menu items of everything else disabled.
class ModuleRegistry
{
public:
    // Creates the module window with the given parent (the main window's frame for child
    // windows, nullptr for windows of their own such as the clock) and what the launcher hands it.
    using Factory = std::function<QWidget *(QWidget *parent, const ModuleContext &context)>;

    static ModuleRegistry &instance();

    void add(const QString &windowName, Factory factory);
    void remove(const QString &windowName);
    bool has(const QString &windowName) const;
    QWidget *create(const ModuleContext &context, QWidget *parent) const;
    QStringList names() const;

private:
    std::map<QString, Factory> m_factories;
};

inline ModuleRegistry &modules()
{
    return ModuleRegistry::instance();
}

} // namespace orl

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

// How the menus name a module ("進貨管理" for "stock_3"); the window name when it has none.
QString moduleCaption(const QString &windowName);
// What an open-document button does: opens the module on the document through the shell and
// rebuilds the window bar; when the module is not there the operator is told which one is
// missing and false is returned.
bool openDocumentModule(QWidget *parent, const QString &windowName, const QString &programCode,
                        const QString &documentKind, const QString &documentNo);
// Opens the window of a stock document of the kind on it; a kind that no window shows is named to
// the operator.
bool openStockDocument(QWidget *parent, const QString &stockType, const QString &stockNo);

} // namespace orl

#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>

class QWidget;

namespace orl {

// Window factories of the modules, by window name ("numinput", "acctlist2", ...). A module
// folder registers its windows at start; the main window opens only what is registered and
// shows the menu items of everything else disabled.
class ModuleRegistry
{
public:
    // Creates the module window with the given parent (the main window's frame for child
    // windows, nullptr for windows of their own such as the clock).
    using Factory = std::function<QWidget *(QWidget *parent)>;

    static ModuleRegistry &instance();

    void add(const QString &windowName, Factory factory);
    void remove(const QString &windowName);
    bool has(const QString &windowName) const;
    QWidget *create(const QString &windowName, QWidget *parent) const;
    QStringList names() const;

private:
    std::map<QString, Factory> m_factories;
};

inline ModuleRegistry &modules()
{
    return ModuleRegistry::instance();
}

// What the main window offers module windows: adding a module to the favourites, and the
// common-phrase picker of data-bound boxes. Unset until the main window provides them.
using FavouriteHandler = std::function<void(const QString &windowName)>;
void setFavouriteHandler(FavouriteHandler handler);
const FavouriteHandler &favouriteHandler();

using PhrasePicker = std::function<std::optional<QString>(QWidget *parent)>;
void setPhrasePicker(PhrasePicker picker);
const PhrasePicker &phrasePicker();

// The address wizard, offered to every window with an address button. It returns the composed
// address and its postal code; the address is empty when the operator left without "確定".
struct AddressPick {
    QString address;
    QString zip;
};
using AddressPicker = std::function<AddressPick(QWidget *parent)>;
void setAddressPicker(AddressPicker picker);
const AddressPicker &addressPicker();

} // namespace orl

#pragma once

#include <QString>
#include <vector>

namespace orl {

enum class MenuKind {
    Submenu,
    Separator,
    Module,  // a child window opened through the launcher
    Clock,   // a window of its own, a new one at each click, unchecked
    Command, // handled by the main window itself
    Nothing, // carried in the menu, does nothing
};

// One entry of the main menu. Entries come in menu order; parent names the submenu that holds
// the entry (empty: the menu bar).
struct MenuItemDef {
    QString name;
    QString caption;
    QString parent;
    MenuKind kind = MenuKind::Nothing;
    QString windowName;
    QString programCode;
    QString documentKind;
    bool windowCheck = false;
    bool rightsCheck = false;
    bool hidden = false;
};

const std::vector<MenuItemDef> &mainMenuItems();
const MenuItemDef *findMenuItem(const QString &name);

// The voucher transfer's entry, shown only beside an accounting settings file.
inline constexpr const char *kVoucherItem = "N64";

} // namespace orl

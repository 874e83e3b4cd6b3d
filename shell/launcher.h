#pragma once

#include "core/session.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <vector>

class QMdiArea;
class QMdiSubWindow;
class QPushButton;
class QWidget;

namespace orl {

struct MenuItemDef;

// Opens module windows in the main window's frame: the open-window check, the rights check,
// the window factories of the module registry and the bar of one button per open window.
class ModuleLauncher : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxChildren = 10;
    static constexpr int kButtonWidth = 130;
    static constexpr int kButtonHeight = 30;

    // bar: the panel along the bottom edge that carries the window buttons.
    ModuleLauncher(QMdiArea *area, QWidget *bar, QObject *parent = nullptr);

    // False when the opening stops here: too many windows (with the message), or a window of
    // that name is open already and has been brought to the front.
    bool checkchild(const QString &windowName);
    // Looks the login user's rights for the program code up and sets the session's rights flags;
    // false with "沒有權限!" when there are none.
    bool Checkright(const QString &programCode, RightsFlags *rights = nullptr);

    // Opens a module as its menu item does. Returns the new child window, or nullptr when a check
    // stopped the opening or the window was only brought to the front.
    QMdiSubWindow *openModule(const MenuItemDef &item);
    QMdiSubWindow *openModule(const QString &windowName, const QString &programCode, const QString &documentKind,
                              bool windowCheck, bool rightsCheck, const QString &documentToOpen = {});
    // The clock: a window of its own, a new one each time, not counted among the child windows.
    QWidget *openClock();

    // Rebuilds the window bar from the open child windows, the active one first.
    void MainMDIspeedButtonCheck();
    void barButtonClick(int index);

    QMdiSubWindow *findWindow(const QString &windowName) const;
    // Open child windows in the frame's order: the active one first, then by last activation.
    std::vector<QMdiSubWindow *> childOrder() const;
    const QStringList &barWindowNames() const { return m_barNames; }
    const std::vector<QPushButton *> &barButtons() const { return m_buttons; }

private:
    void centre(QMdiSubWindow *window);
    void colourButtons(int blue);
    QString barCaption(const QString &windowName) const;

    QMdiArea *m_area;
    QPointer<QWidget> m_bar;
    QStringList m_barNames;
    std::vector<QPushButton *> m_buttons;
};

} // namespace orl

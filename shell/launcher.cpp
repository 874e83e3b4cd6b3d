/*
 * Opens module windows inside the frame and keeps the bottom bar of window buttons in step with
 * them. openModule runs the optional open-window check (checkchild) and rights check (Checkright),
 * asks the module registry for the widget, and wraps it in a subwindow that deletes itself on
 * close. Each open, close or bar rebuild goes through MainMDIspeedButtonCheck, which deletes and
 * recreates every button from childOrder. Button i therefore always stands for m_barNames[i], and
 * barButtonClick looks the window up again by that name rather than holding a pointer.
 */
#include "launcher.h"

#include "core/datamodule.h"
#include "core/session.h"
#include "core/sqldialect.h"
#include "framework/dialogs.h"
#include "framework/moduleregistry.h"
#include "framework/tbase.h"
#include "framework/uifonts.h"
#include "mainmenu.h"
#include "shellrules.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <algorithm>

namespace orl {

ModuleLauncher::ModuleLauncher(QMdiArea *area, QWidget *bar, QObject *parent)
    : QObject(parent)
    , m_area(area)
    , m_bar(bar)
{
}

QMdiSubWindow *ModuleLauncher::findWindow(const QString &windowName) const
{
    // Windows are matched by object name, which openModule sets to the window name, so one name
    // finds at most the first such window.
    for (QMdiSubWindow *w : m_area->subWindowList())
        if (w->objectName() == windowName)
            return w;
    return nullptr;
}

std::vector<QMdiSubWindow *> ModuleLauncher::childOrder() const
{
    const QList<QMdiSubWindow *> history = m_area->subWindowList(QMdiArea::ActivationHistoryOrder);
    // The history list is reversed so the most recently activated window comes first. Example:
    // history [A, B, C] becomes [C, B, A].
    std::vector<QMdiSubWindow *> order(history.rbegin(), history.rend());
    if (QMdiSubWindow *active = m_area->activeSubWindow()) {
        const auto it = std::find(order.begin(), order.end(), active);
        if (it != order.end())
            std::rotate(order.begin(), it, it + 1);
    }
    return order;
}

bool ModuleLauncher::checkchild(const QString &windowName)
{
    // An open window opens nothing new, so the limit does not stand in its way.
    if (QMdiSubWindow *open = findWindow(windowName)) {
        m_area->setActiveSubWindow(open);
        open->setFocus();
        MainMDIspeedButtonCheck();
        return false;
    }
    // Every subwindow counts, including ones not opened from the menu. With 10 open, the eleventh
    // is refused.
    if (m_area->subWindowList().size() >= kMaxChildren) {
        dialogs().message(m_area->window(), QString(), QStringLiteral("\n\r超過最大模組數!請先關閉其他模組"),
                          MsgIcon::None);
        return false;
    }
    return true;
}

bool ModuleLauncher::Checkright(const QString &programCode, RightsFlags *rights)
{
    const Session &s = session();
    std::optional<RightsFlags> found;
    try {
        // Rights are read for loginUserNo, not userNo. A database failure is shown and counts as
        // no right.
        found = loadRights(TDataModule1::CUSConnection1(), s.company, s.loginUserNo, programCode);
    } catch (const DbError &e) {
        dialogs().message(m_area->window(), QString(), e.message(), MsgIcon::Error);
        return false;
    }
    if (!found) {
        dialogs().message(m_area->window(), QString(), QStringLiteral("\n\r沒有權限!"), MsgIcon::None);
        return false;
    }
    // rights may be null, in which case only the yes/no answer is given.
    if (rights)
        *rights = *found;
    return true;
}

QMdiSubWindow *ModuleLauncher::openModule(const MenuItemDef &item)
{
    return openModule(item.windowName, item.programCode, item.documentKind, item.windowCheck, item.rightsCheck);
}

QMdiSubWindow *ModuleLauncher::openModule(const QString &windowName, const QString &programCode,
                                          const QString &documentKind, bool windowCheck, bool rightsCheck,
                                          const QString &documentToOpen)
{
    // With both a window check and a document, an open window gets the document and nullptr is
    // returned before any rights check.
    if (windowCheck && !documentToOpen.isEmpty()) {
        // The open window comes to the front and is handed the document; the number goes no further.
        if (QMdiSubWindow *open = findWindow(windowName)) {
            m_area->setActiveSubWindow(open);
            open->setFocus();
            MainMDIspeedButtonCheck();
            if (auto *window = qobject_cast<Tbase *>(open->widget()))
                window->openHandedDocument(documentToOpen);
            return nullptr;
        }
    }
    if (windowCheck && !checkchild(windowName))
        return nullptr;
    // The rights member stays default-built unless Checkright fills it, so windows opened without
    // a rights check get default flags.
    ModuleContext context{windowName, programCode, documentKind, {}, documentToOpen};
    if (rightsCheck && !Checkright(programCode, &context.rights))
        return nullptr;

    // The registry may return null for an unknown name, and then nothing is added to the frame.
    QWidget *widget = modules().create(context, m_area);
    if (!widget)
        return nullptr;
    if (widget->objectName().isEmpty())
        widget->setObjectName(windowName);
    // A window laid out by hand keeps the size it gave itself.
    const bool sized = widget->testAttribute(Qt::WA_Resized);
    const QSize size = widget->size();
    QMdiSubWindow *sub = m_area->addSubWindow(widget);
    sub->setObjectName(windowName);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // The bar follows the frame: a closed window loses its button.
    connect(sub, &QObject::destroyed, this, &ModuleLauncher::MainMDIspeedButtonCheck, Qt::QueuedConnection);
    sub->show();
    // The frame's extra size is added back to the widget's own size. Example: frame 820×640 around
    // an 800×600 widget, hand size 500×400, gives 520×440.
    if (sized)
        sub->resize(sub->size() - widget->size() + size);
    m_area->setActiveSubWindow(sub);
    MainMDIspeedButtonCheck();
    return sub;
}

QWidget *ModuleLauncher::openClock()
{
    // No parent and no frame, so the clock is a top-level window outside kMaxChildren.
    QWidget *clock = modules().create(ModuleContext{QStringLiteral("clock"), {}, {}, {}, {}}, nullptr);
    if (!clock)
        return nullptr;
    clock->setAttribute(Qt::WA_DeleteOnClose);
    clock->show();
    return clock;
}

QString ModuleLauncher::barCaption(const QString &windowName) const
{
    try {
        return scalar(TDataModule1::CUSConnection1(),
                      QStringLiteral("select u_progname from sampleright where form_name = ?"), {windowName})
            .toString();
    } catch (const DbError &) {
        // A database error gives an empty caption, which falls back to the window title below.
        return QString();
    }
}

void ModuleLauncher::MainMDIspeedButtonCheck()
{
    for (QPushButton *b : m_buttons)
        delete b;
    m_buttons.clear();
    m_barNames.clear();
    if (!m_bar)
        return;
    const std::vector<QMdiSubWindow *> order = childOrder();
    for (QMdiSubWindow *w : order) {
        if (w->isMaximized() || w->isMinimized())
            w->showNormal();
        const int position = int(m_buttons.size());
        QString caption = barCaption(w->objectName());
        // A window that is no module of the list (the flow launcher) shows its own title.
        if (caption.isEmpty() && w->widget())
            caption = w->widget()->windowTitle();
        auto *button = new QPushButton(caption, m_bar);
        button->setObjectName(QStringLiteral("btn%1").arg(position));
        button->setAccessibleName(button->text());
        button->setFont(uiFont(12, true));
        // Buttons sit side by side: position 2 starts at x = 260 with width 130 and height 30.
        button->setGeometry(kButtonWidth * position, 0, kButtonWidth, kButtonHeight);
        // The index is captured, not the window, and stays valid until the next rebuild replaces
        // all buttons.
        connect(button, &QPushButton::clicked, this, [this, position] { barButtonClick(position); });
        button->show();
        m_buttons.push_back(button);
        m_barNames << w->objectName();
    }
    // The front window is the active one, so it is centred and button 0 is coloured blue.
    if (!order.empty())
        centre(order.front());
    colourButtons(0);
}

void ModuleLauncher::barButtonClick(int index)
{
    // With one button there is nothing to switch to; stale or out-of-range indexes are ignored.
    if (m_buttons.size() < 2 || index < 0 || index >= int(m_buttons.size()))
        return;
    QMdiSubWindow *w = findWindow(m_barNames.at(index));
    if (!w)
        return;
    m_area->setActiveSubWindow(w);
    w->setFocus();
    centre(w);
    colourButtons(index);
}

void ModuleLauncher::centre(QMdiSubWindow *window)
{
    const QSize area = m_area->viewport()->size();
    // Centres in the viewport and clamps at 0. Example: viewport 1000×600 and window 400×300 give
    // (300, 150); a 1200-wide window gets x = 0.
    window->move(std::max(0, (area.width() - window->width()) / 2),
                 std::max(0, (area.height() - window->height()) / 2));
}

void ModuleLauncher::colourButtons(int blue)
{
    for (int i = 0; i < int(m_buttons.size()); ++i)
        m_buttons[i]->setStyleSheet(i == blue ? QStringLiteral("color: blue;") : QStringLiteral("color: black;"));
}

} // namespace orl

/*
 * Builds the frame every maintenance window shares and routes its input. The constructor stacks
 * the toolbar, a title row and the body widget, and connects each toolbar button to a virtual
 * handler that subclasses override. FormCreate, called once the module's controls exist, styles
 * the boxes, hooks double-click phrase picking and installs this object as event filter on the
 * whole widget tree, so key presses anywhere in the window pass through FormKeyDown and then
 * FormKeyPress. The same filter keeps a surrounding MDI frame inside its area. Toolbar enablement
 * flows from buttonRules and buttonContext through evaluateButtons into CheckBtnState.
 */
#include "tbase.h"

#include "dbwidgets.h"
#include "dialogs.h"
#include "formkit.h"
#include "moduleregistry.h"
#include "shellservices.h"
#include "uifonts.h"

#include "core/dataset.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace orl {

Tbase::Tbase(QWidget *parent, const ModuleContext &context)
    : QWidget(parent)
    , m_context(context)
{
    // Closing deletes the window, so nothing may keep a pointer to it after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(185, 209, 234));
    setPalette(pal);
    setFont(uiFont(10));

    // The body gets stretch 1 below, so it takes all spare height; the toolbar and the title row
    // keep their natural height.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    toolbar = new Tttoolbar(this);
    outer->addWidget(toolbar);

    auto *head = new QHBoxLayout;
    head->setContentsMargins(22, 4, 22, 4);
    title = new QLabel(this);
    title->setObjectName(QStringLiteral("title"));
    title->setFont(uiFont(15, true));
    title->setAutoFillBackground(true);
    title->setContentsMargins(10, 2, 10, 2);
    QPalette tp = title->palette();
    tp.setColor(QPalette::WindowText, QColor(139, 13, 13));
    tp.setColor(QPalette::Window, moduleColours().skyBlue1);
    title->setPalette(tp);
    head->addWidget(title);
    head->addStretch(1);
    outer->addLayout(head);

    body = new QWidget(this);
    outer->addWidget(body, 1);

    // Each click goes through the virtual handler, so a subclass override runs. Using this as the
    // connection context drops the connections when the window is destroyed.
    connect(toolbar->sbinsert, &QToolButton::clicked, this, [this] { toolbarsbinsertClick(); });
    connect(toolbar->sbdelete, &QToolButton::clicked, this, [this] { toolbarsbdeleteClick(); });
    connect(toolbar->sbpost, &QToolButton::clicked, this, [this] { toolbarsbpostClick(); });
    connect(toolbar->sbcancel, &QToolButton::clicked, this, [this] { toolbarsbcancelClick(); });
    connect(toolbar->sbprint, &QToolButton::clicked, this, [this] { toolbarsbprintClick(); });
    connect(toolbar->sbprior, &QToolButton::clicked, this, [this] { toolbarsbpriorClick(); });
    connect(toolbar->sbnext, &QToolButton::clicked, this, [this] { toolbarsbnextClick(); });
    connect(toolbar->sblock, &QToolButton::clicked, this, [this] { toolbarsblockClick(); });
    connect(toolbar->sbunlock, &QToolButton::clicked, this, [this] { toolbarsbunlockClick(); });
    connect(toolbar->SpeedButton2, &QToolButton::clicked, this, [this] { toolbarSpeedButton2Click(); });
    connect(toolbar->SpeedButton10, &QToolButton::clicked, this, [this] { toolbarSpeedButton10Click(); });
    connect(toolbar->SpeedButton1, &QToolButton::clicked, this, &Tbase::toolbarSpeedButton1Click);
    connect(toolbar->sbexit, &QToolButton::clicked, this, [this] { toolbarsbexitClick(); });
    connect(toolbar, &Tttoolbar::favorClicked, this, &Tbase::toolbarfavorClick);
}

// The context and the object name are set together so that they cannot disagree.
void Tbase::setWindowName(const QString &name)
{
    m_context.windowName = name;
    setObjectName(name);
}

// std::exchange returns the stored number and leaves it empty, so a second call returns an empty
// string.
QString Tbase::takeDocumentToOpen()
{
    return std::exchange(m_context.documentToOpen, QString());
}

void Tbase::FormCreate()
{
    // Boxes are drawn flat; data-bound boxes that can be typed into offer the phrase picker.
    setStyleSheet(
        QStringLiteral("QLineEdit, QPlainTextEdit { border: 1px solid rgb(127, 157, 185); background: white; }"
                       "QLineEdit:read-only, QPlainTextEdit[readOnly=\"true\"] { background: rgb(240, 240, 240); }"));
    // This only reaches boxes that exist now, which is why the module must call FormCreate after
    // building its controls. UniqueConnection stops a repeated call from opening the picker twice
    // per double-click.
    for (DBEdit *e : findChildren<DBEdit *>())
        connect(e, &DBEdit::doubleClicked, this, &Tbase::dbeditclick, Qt::UniqueConnection);
    for (DBMemo *m : findChildren<DBMemo *>())
        connect(m, &DBMemo::doubleClicked, this, &Tbase::dbeditclick, Qt::UniqueConnection);
    // With no favourites service set, the button is hidden rather than left doing nothing.
    toolbar->favor->setVisible(bool(shellServices().addFavourite));
    installKeyPreview(this);
}

// Covers the widget and its current descendants; widgets created later are caught through
// ChildAdded in eventFilter.
void Tbase::installKeyPreview(QWidget *widget)
{
    widget->installEventFilter(this);
    for (QWidget *w : widget->findChildren<QWidget *>())
        w->installEventFilter(this);
}

// Once the window is placed inside a QMdiSubWindow, that frame's resize, move and show events
// reach eventFilter, which calls fitFrame.
bool Tbase::event(QEvent *event)
{
    // Inside the main window the frame is watched, so that the window never reaches past the
    // space it opens in (a small screen, the menu and the window bar take their share).
    if (event->type() == QEvent::ParentChange)
        if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
            frame->installEventFilter(this);
    return QWidget::event(event);
}

// Shrinks the frame to the viewport, then clamps its position. Example: room 800x600 with a
// 900x400 frame at (50, 300) gives size 800x400, x clamp(50, 0, 0) = 0 and y clamp(300, 0, 200) =
// 200. Maximized and minimized frames are left to the area.
void Tbase::fitFrame(QMdiSubWindow *frame)
{
    const QMdiArea *area = frame->mdiArea();
    if (!area || frame->isMaximized() || frame->isMinimized())
        return;
    const QSize room = area->viewport()->size();
    const QSize size = frame->size().boundedTo(room);
    if (size != frame->size())
        frame->resize(size);
    const QPoint at(std::clamp(frame->x(), 0, std::max(room.width() - size.width(), 0)),
                    std::clamp(frame->y(), 0, std::max(room.height() - size.height(), 0)));
    if (at != frame->pos())
        frame->move(at);
}

bool Tbase::eventFilter(QObject *watched, QEvent *event)
{
    // Events of the frame are only used for fitting and never go through the key handling below.
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move || event->type() == QEvent::Show)
            if (auto *frame = qobject_cast<QMdiSubWindow *>(watched))
                fitFrame(frame);
        return QWidget::eventFilter(watched, event);
    }
    // Controls made later (a grid's cell editor) get the keyboard preview too.
    if (event->type() == QEvent::ChildAdded)
        if (QObject *child = static_cast<QChildEvent *>(event)->child(); child && child->isWidgetType())
            installKeyPreview(static_cast<QWidget *>(child));
    // Only widgets whose top-level window is this window are handled, so a separate dialog keeps
    // its own keys. Returning true swallows the key before the focused control sees it.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->window() == window()) {
        auto *key = static_cast<QKeyEvent *>(event);
        // FormKeyDown runs first, so Home and the Alt shortcuts are decided before Enter.
        if (FormKeyDown(key) || FormKeyPress(key))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

namespace {

// Walks up the parents because a cell editor sits inside the view's viewport, not directly on the
// view.
bool inGrid(const QWidget *w)
{
    for (; w; w = w->parentWidget())
        if (qobject_cast<const QAbstractItemView *>(w))
            return true;
    return false;
}

} // namespace

bool Tbase::FormKeyPress(QKeyEvent *event)
{
    // The keypad bit is masked, so both Enter keys qualify. Enter with Shift, Ctrl or Alt is
    // passed on unchanged.
    if ((event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) || event->modifiers() & ~Qt::KeypadModifier)
        return false;
    QWidget *focus = focusWidget();
    // Inside a grid, Enter stays with the grid for its own editing.
    if (inGrid(focus))
        return false;
    moveFocus(true);
    return true;
}

// Home with no modifier moves focus back, outside grids. Alt+X clicks exit whatever its state, and
// the other Alt letters map to toolbar buttons. An unmapped letter returns false, so the key goes
// on to the control.
bool Tbase::FormKeyDown(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::NoModifier && event->key() == Qt::Key_Home) {
        if (inGrid(focusWidget()))
            return false;
        moveFocus(false);
        return true;
    }
    if (mods != Qt::AltModifier)
        return false;
    if (event->key() == Qt::Key_X) {
        toolbar->sbexit->click();
        return true;
    }
    // SpeedButton10 and the favourites button have no letter.
    const Tttoolbar *t = toolbar;
    QToolButton *button = nullptr;
    switch (event->key()) {
    case Qt::Key_A:
        button = t->sbinsert;
        break;
    case Qt::Key_D:
        button = t->sbdelete;
        break;
    case Qt::Key_S:
        button = t->sbpost;
        break;
    case Qt::Key_C:
        button = t->sbcancel;
        break;
    case Qt::Key_P:
        button = t->sbprint;
        break;
    case Qt::Key_V:
        button = t->sbprior;
        break;
    case Qt::Key_N:
        button = t->sbnext;
        break;
    case Qt::Key_L:
        button = t->sblock;
        break;
    case Qt::Key_U:
        button = t->sbunlock;
        break;
    case Qt::Key_R:
        button = t->SpeedButton2;
        break;
    case Qt::Key_H:
        button = t->SpeedButton1;
        break;
    default:
        return false;
    }
    // A mapped letter is swallowed even when its button is disabled or hidden, so it never reaches
    // the focused control.
    if (button->isEnabled() && !button->isHidden())
        button->click();
    return true;
}

// Walks the focus chain from the focused widget and stops at the first one inside this window that
// is visible, enabled, takes tab focus and has no focus proxy. If the walk comes back to the
// start, focus stays where it was.
void Tbase::moveFocus(bool forward)
{
    QWidget *start = focusWidget();
    if (!start)
        start = this;
    QWidget *w = start;
    do {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w != this && isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
            !w->focusProxy()) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    } while (w != start);
}

// Only double-clicks that no child consumed reach this window, for example on the background.
void Tbase::mouseDoubleClickEvent(QMouseEvent *event)
{
    QWidget::mouseDoubleClickEvent(event);
    FormDblClick();
}

void Tbase::FormDblClick()
{
    // Inside the main window the MDI frame is toggled; otherwise the top-level window is.
    QWidget *frame = qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : window();
    if (frame->isMaximized())
        frame->showNormal();
    else
        frame->showMaximized();
}

ButtonContext Tbase::buttonContext() const
{
    return orl::buttonContext(mainDataset(), rights(), isAdding(), lineDatasets());
}

ButtonStates Tbase::buttonStates() const
{
    return evaluateButtons(buttonRules(), buttonContext());
}

// A null main or line dataset counts as unchanged.
bool Tbase::hasUnsavedChanges() const
{
    const Dataset *main = mainDataset();
    if (main && (main->isEditing() || main->hasPendingUpdates()))
        return true;
    for (const Dataset *line : lineDatasets())
        if (line && (line->isEditing() || line->hasPendingUpdates()))
            return true;
    return false;
}

bool Tbase::confirmLeaving()
{
    // Short-circuits, so the question appears only when something is unsaved.
    return !hasUnsavedChanges() ||
           dialogs().question(this, QStringLiteral("離開確認"), QStringLiteral("確定要離開嗎?"), MsgIcon::Warning);
}

void Tbase::CheckBtnState()
{
    const ButtonStates s = buttonStates();
    const Tttoolbar *t = toolbar;
    // Button i takes state i, so this order must follow the order in which evaluateButtons fills
    // ButtonStates.
    QToolButton *const buttons[kToolButtonCount] = {t->sbprior,  t->sbnext,  t->sbinsert, t->sbdelete, t->sbpost,
                                                    t->sbcancel, t->sbprint, t->sblock,   t->sbunlock};
    for (int i = 0; i < kToolButtonCount; ++i)
        buttons[i]->setEnabled(s[size_t(i)]);
}

// Moves without asking first; Tmaster overrides this with its leaving question.
void Tbase::toolbarsbpriorClick()
{
    if (Dataset *ds = mainDataset())
        ds->prior();
    CheckBtnState();
}

void Tbase::toolbarsbnextClick()
{
    if (Dataset *ds = mainDataset())
        ds->next();
    CheckBtnState();
}

void Tbase::toolbarsbexitClick()
{
    if (confirmLeaving())
        closeWindow();
}

void Tbase::closeWindow()
{
    // Closing the frame also closes the widget it holds; a window outside the main window closes
    // itself.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        frame->close();
    else
        close();
}

// Finds the enclosing MDI area and brings the sub window whose widget is named "flowimage" to the
// front, fitted to its content and centred in the viewport. Nothing happens outside an MDI area or
// when no such window is open.
void Tbase::toolbarSpeedButton1Click()
{
    QWidget *w = parentWidget();
    while (w && !qobject_cast<QMdiArea *>(w))
        w = w->parentWidget();
    auto *area = qobject_cast<QMdiArea *>(w);
    if (!area)
        return;
    for (QMdiSubWindow *sub : area->subWindowList()) {
        if (sub->widget() && sub->widget()->objectName() == QLatin1String("flowimage")) {
            area->setActiveSubWindow(sub);
            sub->adjustSize();
            const QRect r = area->viewport()->rect();
            sub->move(r.center() - QPoint(sub->width() / 2, sub->height() / 2));
            return;
        }
    }
}

void Tbase::toolbarfavorClick()
{
    if (const auto &add = shellServices().addFavourite)
        add(windowName());
}

// Does nothing when no picker is set or the operator cancels it. For a DBEdit the phrase is
// appended and written through its link first, and the box shows the new text only when the write
// succeeds. For a DBMemo the phrase is inserted at the end.
void Tbase::dbeditclick(QWidget *box)
{
    const auto &pick = shellServices().pickPhrase;
    if (!pick)
        return;
    const std::optional<QString> phrase = pick(this);
    if (!phrase)
        return;
    if (auto *edit = qobject_cast<DBEdit *>(box)) {
        const QString text = edit->text() + *phrase;
        if (edit->link()->write(text))
            edit->setText(text);
    } else if (auto *memo = qobject_cast<DBMemo *>(box)) {
        memo->moveCursor(QTextCursor::End);
        memo->insertPlainText(*phrase);
    }
}

} // namespace orl

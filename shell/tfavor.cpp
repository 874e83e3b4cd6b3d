/*
 * Builds the favourites window: a fixed-size picture with one button per favourite slot, and a
 * hidden edit panel with a grid over the operator's myfavor rows plus fields to add a module or an
 * external program. The constructor lays out the widgets, fills the module choice and calls
 * loadButtons, which shows only the slots whose sn has a saved row. A click on a slot label goes
 * through eventFilter to btLabelClick, which reads that row again and opens its menu item, its
 * external path, or both. Button1Click opens favorQuery and swaps the buttons for the panel.
 * BitBtn1Click closes the query and swaps them back. addFavourite and registerFavouritesHandler
 * serve the toolbars of other windows.
 */
#include "tfavor.h"

#include "flowlayout.h"
#include "mainform.h"
#include "mainmenu.h"
#include "shellrules.h"
#include "tflowimage.h"

#include "core/datamodule.h"
#include "core/dataset.h"
#include "core/favourites.h"
#include "core/session.h"
#include "framework/desktop.h"
#include "framework/dialogs.h"
#include "framework/frmcolordbgrid.h"
#include "framework/moduleregistry.h"
#include "framework/shellservices.h"
#include "framework/uifonts.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

namespace orl {

namespace fv = favorlayout;

namespace {

// Menu captions carry '&' as an accelerator marker, and every '&' is removed, so "&Edit" is shown
// as "Edit".
QString menuCaption(const MenuItemDef &item)
{
    return QString(item.caption).remove(QLatin1Char('&'));
}

// Title of every validation and path error shown by the panel and by openOutPath.
const QString kDataError = QStringLiteral("資料錯誤");
const QString kAddTitle = QStringLiteral("加入最愛");

} // namespace

Tfavor::Tfavor(QWidget *parent, const ModuleContext &context)
    : Tbase(parent, context)
{
    setWindowName(QStringLiteral("favor"));
    setWindowTitle(QStringLiteral("我的最愛"));
    title->hide();
    // The toolbar stays, without its buttons.
    for (QWidget *w : toolbar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        w->hide();
    // The default runs the program detached, with no arguments, so the child outlives this window.
    // The bool it returns decides whether openOutPath warns.
    startProgram = [](const QString &program) { return QProcess::startDetached(program, {}); };

    body->setFixedSize(fv::kWidth, fv::kHeight);
    // Without its title the window is the toolbar over the picture, edge to edge.
    if (QLayout *outer = layout()) {
        // Only the second item's own layout loses its margins. If the outer layout has fewer
        // items, or that item is a plain widget, nothing changes.
        if (QLayoutItem *head = outer->itemAt(1); head && head->layout())
            head->layout()->setContentsMargins(0, 0, 0, 0);
    }
    // The height is the toolbar's minimum plus the picture, so once the margins are zero the body
    // fits exactly under the toolbar.
    setFixedSize(fv::kWidth, toolbar->minimumHeight() + fv::kHeight);
    bgImage = new QLabel(body);
    bgImage->setObjectName(QStringLiteral("bgImage"));
    bgImage->setGeometry(0, 0, fv::kWidth, fv::kHeight);
    // picFile resolves the name under the program folder's pic directory. A missing file gives a
    // null pixmap, not an error.
    bgImage->setPixmap(QPixmap(picFile(QStringLiteral("myfavor.png"))));
    exitImage = new QLabel(body);
    exitImage->setObjectName(QStringLiteral("exitImage"));
    exitImage->setGeometry(fv::kExit);
    exitImage->setPixmap(QPixmap(picFile(QStringLiteral("exit0.png"))));
    exitImage->setAccessibleName(QStringLiteral("離開"));
    exitImage->setToolTip(QStringLiteral("離開"));
    exitImage->setCursor(Qt::PointingHandCursor);
    // The exit picture is a label, so its click arrives through eventFilter on left-button
    // release.
    exitImage->installEventFilter(this);
    Button1 = new QPushButton(QStringLiteral("編輯內容"), body);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAccessibleName(Button1->text());
    Button1->setFont(uiFont(11, true));
    Button1->setGeometry(fv::kEdit);
    connect(Button1, &QPushButton::clicked, this, &Tfavor::Button1Click);

    const QPixmap button(picFile(QStringLiteral("favorbtn.png")));
    QFont labelFont = uiFont(13, true);
    labelFont.setUnderline(true);
    // Slot i shows favourite sn i+1. This relies on favouriteCell giving a cell for every sn from
    // 1 to kFavouriteButtons.
    for (int i = 0; i < kFavouriteButtons; ++i) {
        const FavouriteCell cell = *favouriteCell(i + 1);
        const QRect place = fv::buttonRect(cell.row, cell.column);
        btImage[size_t(i)] = new QLabel(body);
        btImage[size_t(i)]->setObjectName(QStringLiteral("btImage%1").arg(i + 1));
        btImage[size_t(i)]->setGeometry(place);
        btImage[size_t(i)]->setPixmap(button);
        // Slots start hidden, and loadButtons shows only those with a saved row.
        btImage[size_t(i)]->hide();
        QLabel *label = new QLabel(body);
        label->setObjectName(QStringLiteral("bt_label%1").arg(i + 1));
        // Clear of the picture's gold edge.
        label->setGeometry(place.adjusted(16, 2, -6, -6));
        label->setAlignment(Qt::AlignCenter);
        label->setFont(labelFont);
        label->setStyleSheet(QStringLiteral("color: navy; background: transparent;"));
        label->setCursor(Qt::PointingHandCursor);
        // The label takes the clicks, not the picture under it, which is why loadButtons raises
        // each shown label.
        label->installEventFilter(this);
        label->hide();
        bt_label[size_t(i)] = label;
    }

    Panel1 = new QFrame(body);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // The panel sits 21 px in from both sides and runs from y 73 to 16 px above the bottom, so it
    // is kWidth-42 wide and kHeight-89 high.
    Panel1->setGeometry(21, 73, fv::kWidth - 42, fv::kHeight - 73 - 16);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setAutoFillBackground(true);
    QPalette pal = Panel1->palette();
    pal.setColor(QPalette::Window, QColor(192, 220, 192));
    Panel1->setPalette(pal);
    Panel1->hide();

    // The dataset is only created here. Button1Click opens it with the company and user filter,
    // and BitBtn1Click closes it.
    favorQuery = new Dataset(TDataModule1::CUSConnection1(), QStringLiteral("myfavor"), this);
    favorQuery->setObjectName(QStringLiteral("favorQuery"));
    TfrmColorDBGrid1 = new TfrmColorDBGrid(Panel1);
    TfrmColorDBGrid1->setObjectName(QStringLiteral("TfrmColorDBGrid1"));
    TfrmColorDBGrid1->setGeometry(12, 12, 300, Panel1->height() - 24);
    // The grid only selects rows (for deleting). New rows come from the fields through
    // sbinsertClick.
    TfrmColorDBGrid1->setReadOnly(true);

    // x is the panel column where the captions start; each field starts 90 px to its right.
    const int x = 330;
    auto caption = [&](const QString &text, int y) {
        auto *l = new QLabel(text, Panel1);
        l->setFont(uiFont(11, true));
        l->setGeometry(x, y, 90, 30);
        return l;
    };
    caption(QStringLiteral("功能"), 16);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setAccessibleName(QStringLiteral("功能"));
    ComboBox1->setGeometry(x + 90, 16, 240, 30);
    caption(QStringLiteral("外部程式"), 60);
    Edit1 = new QLineEdit(Panel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(QStringLiteral("外部程式"));
    Edit1->setGeometry(x + 90, 60, 240, 30);
    Edit1->setMaxLength(255);
    caption(QStringLiteral("程式路徑"), 104);
    Edit2 = new QLineEdit(Panel1);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setAccessibleName(QStringLiteral("程式路徑"));
    Edit2->setGeometry(x + 90, 104, 170, 30);
    Button7 = new QPushButton(QStringLiteral("選取"), Panel1);
    Button7->setObjectName(QStringLiteral("Button7"));
    Button7->setAccessibleName(Button7->text());
    Button7->setGeometry(x + 266, 104, 64, 30);
    connect(Button7, &QPushButton::clicked, this, &Tfavor::Button7Click);

    // The buttons stand in one row at y 160, 84 px apart, so column 3 starts at x+252.
    auto panelButton = [&](QPushButton *&b, const char *name, const QString &text, const QString &hint, int column) {
        b = new QPushButton(text, Panel1);
        b->setObjectName(QLatin1String(name));
        b->setAccessibleName(text);
        b->setToolTip(hint);
        b->setFont(uiFont(11, true));
        b->setGeometry(x + column * 84, 160, 76, 34);
    };
    // The hints name the Alt keys that eventFilter maps to these buttons while the panel is shown.
    panelButton(sbinsert, "sbinsert", QStringLiteral("新增"), QStringLiteral("ALT+A "), 0);
    panelButton(sbdelete, "sbdelete", QStringLiteral("刪除"), QStringLiteral("ALT+D"), 1);
    panelButton(sbpost, "sbpost", QStringLiteral("存檔"), QStringLiteral("ALT+S"), 2);
    panelButton(BitBtn1, "BitBtn1", QStringLiteral("離開"), QString(), 3);
    connect(sbinsert, &QPushButton::clicked, this, &Tfavor::sbinsertClick);
    connect(sbdelete, &QPushButton::clicked, this, &Tfavor::sbdeleteClick);
    connect(sbpost, &QPushButton::clicked, this, [this] { sbpostClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, &Tfavor::BitBtn1Click);
    auto *note = new QLabel(QStringLiteral("選「外部程式」時填寫名稱與路徑;\n選功能時, 名稱可自訂."), Panel1);
    note->setGeometry(x, 210, 330, 50);
    note->setFont(uiFont(10));

    // The choice is filled before its signal is connected, so adding items never runs
    // moduleChoiceChanged. Index 0, the external program, stays current, which matches the path
    // field and the button being enabled.
    fillModuleChoice();
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &Tfavor::moduleChoiceChanged);

    FormCreate();
    // The toolbar's favor control is hidden after FormCreate, inside the favourites window itself.
    toolbar->favor->hide();
    loadButtons();
}

Tfavor::~Tfavor() = default;

void Tfavor::showEvent(QShowEvent *event)
{
    Tbase::showEvent(event);
    // Borderless inside the main window.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()); frame && !m_framed) {
        // m_framed makes the flag change happen once. setWindowFlags hides the frame, so it must
        // be shown again.
        m_framed = true;
        frame->setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
        frame->show();
        // The frame's size still counts the title bar it had.
        frame->adjustSize();
        if (QMdiArea *area = frame->mdiArea()) {
            // The frame is centred in the viewport. std::max pins a too-large frame to the
            // top-left corner: a viewport 800 wide with a frame 1000 wide gives 400-500 = -100,
            // and so x 0.
            const QRect room = area->viewport()->rect();
            frame->move(std::max(0, room.center().x() - frame->width() / 2),
                        std::max(0, room.center().y() - frame->height() / 2));
        }
    }
}

// Index 0, with no data, stands for the external program. Each later item carries the menu item's
// name as data, which moduleChoiceChanged and sbinsertClick use to find the item again.
void Tfavor::fillModuleChoice()
{
    ComboBox1->addItem(QStringLiteral("外部程式"));
    // Every module the operator may open, hidden menu items included (the favourites reach them by name).
    std::optional<RightsFlags> rights;
    for (const MenuItemDef &item : mainMenuItems()) {
        // Left out are non-module items, this window itself and windows that modules() does not
        // hold.
        if (item.kind != MenuKind::Module || item.windowName == QLatin1String("favor") ||
            !modules().has(item.windowName))
            continue;
        // When the item asks for a rights check, a refusal or a database error leaves only that
        // item out; the list goes on.
        if (item.rightsCheck) {
            try {
                if (!loadRights(TDataModule1::CUSConnection1(), session().company, session().loginUserNo,
                                item.programCode))
                    continue;
            } catch (const DbError &) {
                continue;
            }
        }
        QString shown = menuCaption(item);
        if (item.hidden)
            shown += QStringLiteral(" (隱藏項目)");
        ComboBox1->addItem(shown, item.name);
    }
}

void Tfavor::moduleChoiceChanged(int index)
{
    // index -1 (no current item) counts as external, like index 0.
    const bool external = index <= 0;
    Edit2->setEnabled(external);
    Button7->setEnabled(external);
    if (!external) {
        // A module fills the caption from its menu text, which stays editable. Clearing and
        // disabling the path keeps an entry to either a module or a program.
        if (const MenuItemDef *item = findMenuItem(ComboBox1->itemData(index).toString()))
            Edit1->setText(menuCaption(*item));
        Edit2->clear();
    }
}

void Tfavor::loadButtons()
{
    for (int i = 0; i < kFavouriteButtons; ++i) {
        // Every slot is hidden first, so favourites deleted since the last load disappear.
        btImage[size_t(i)]->hide();
        bt_label[size_t(i)]->hide();
    }
    const Session &s = session();
    try {
        QSqlQuery q = exec(TDataModule1::CUSConnection1(),
                           QStringLiteral("select sn, u_progname from myfavor where comp_no = ? and user_no = ? "
                                          "order by sn desc"),
                           {s.company, s.userNo});
        while (q.next()) {
            const int sn = q.value(0).toInt();
            // A row whose sn has no cell is skipped; sn 1 maps to index 0.
            if (!favouriteCell(sn))
                continue;
            bt_label[size_t(sn - 1)]->setText(q.value(1).toString());
            bt_label[size_t(sn - 1)]->setAccessibleName(q.value(1).toString());
            btImage[size_t(sn - 1)]->show();
            bt_label[size_t(sn - 1)]->show();
            // The caption label is raised above the button picture so that it receives the clicks.
            bt_label[size_t(sn - 1)]->raise();
        }
    } catch (const DbError &e) {
        // On a database error, the slots stay hidden.
        dialogs().message(this, QString(), e.message(), MsgIcon::Error);
    }
}

bool Tfavor::eventFilter(QObject *watched, QEvent *event)
{
    // Alt+A, Alt+D and Alt+S are the panel's while it is shown (the toolbar's buttons are hidden).
    if (event->type() == QEvent::KeyPress && !Panel1->isHidden()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad flag is masked off, but any other extra modifier, such as Shift, fails the
        // equality, so Alt+Shift+A is passed on.
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier) {
            QPushButton *button = key->key() == Qt::Key_A   ? sbinsert
                                  : key->key() == Qt::Key_D ? sbdelete
                                  : key->key() == Qt::Key_S ? sbpost
                                                            : nullptr;
            if (button) {
                button->click();
                // Returning true consumes the key, so nothing else sees the Alt combination.
                return true;
            }
        }
    }
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == exitImage) {
            // The close is deferred, like the favourite click, so the window is not closed while
            // the label is still handling its own event.
            QTimer::singleShot(0, this, &Tbase::closeWindow);
            return true;
        }
        for (int i = 0; i < kFavouriteButtons; ++i) {
            if (watched == bt_label[size_t(i)]) {
                // The favourite may open a window over this one: after the click is done.
                QTimer::singleShot(0, this, [this, i] { btLabelClick(i + 1); });
                return true;
            }
        }
    }
    return Tbase::eventFilter(watched, event);
}

// A missing row does nothing. When both columns are set, both run: first the menu item, then the
// program.
void Tfavor::btLabelClick(int sn)
{
    const Session &s = session();
    QString itemName;
    QString outPath;
    try {
        QSqlQuery q = exec(TDataModule1::CUSConnection1(),
                           QStringLiteral("select itemname, out_path from myfavor where sn = ? and comp_no = ? and "
                                          "user_no = ?"),
                           {sn, s.company, s.userNo});
        if (!q.next())
            return;
        itemName = q.value(0).toString();
        outPath = q.value(1).toString();
    } catch (const DbError &e) {
        dialogs().message(this, QString(), e.message(), MsgIcon::Error);
        return;
    }
    if (!itemName.isEmpty()) {
        // The menu item opens the module with all its checks, hidden items too.
        if (auto *main = qobject_cast<TMainForm *>(window()))
            main->SearchMenuItemByName(itemName);
    }
    if (!outPath.isEmpty())
        openOutPath(outPath);
}

void Tfavor::openOutPath(const QString &path)
{
    // checkOutPath gives either an error text, shown under kDataError, or the path to use in
    // check.path.
    const OutPathCheck check = checkOutPath(path);
    if (!check.ok()) {
        dialogs().message(this, kDataError, check.error, MsgIcon::Error);
        return;
    }
    const QFileInfo file(check.path);
    // An executable file is started directly. Anything else, such as a document or a folder, goes
    // to its associated program. The warning shows the path as stored, with native separators.
    const bool started =
        file.isFile() && file.isExecutable() ? startProgram(check.path) : openWithAssociatedProgram(check.path);
    if (!started)
        dialogs().message(this, QString(), QStringLiteral("無法開啟 %1").arg(QDir::toNativeSeparators(path)),
                          MsgIcon::Warning);
}

void Tfavor::Button1Click()
{
    const Session &s = session();
    try {
        // The query is reopened on every call, so the grid shows the rows as saved and drops
        // anything held before.
        favorQuery->open(QStringLiteral("select * from myfavor where comp_no = ? and user_no = ? order by sn desc"),
                         {s.company, s.userNo});
    } catch (const DbError &e) {
        dialogs().message(this, QString(), e.message(), MsgIcon::Error);
        return;
    }
    // The defaults fill comp_no and user_no of the rows that sbinsertClick appends.
    favorQuery->setFieldDefault(QStringLiteral("comp_no"), s.company);
    favorQuery->setFieldDefault(QStringLiteral("user_no"), s.userNo);
    // The grid is bound once, and later calls reuse the binding. Its only column is 40 px narrower
    // than the grid.
    if (!TfrmColorDBGrid1->dataset())
        TfrmColorDBGrid1->setDataset(favorQuery, {GridColumn(QStringLiteral("u_progname"), QStringLiteral("功能名稱"),
                                                             TfrmColorDBGrid1->width() - 40)});
    Panel1->move(21, 73);
    Panel1->show();
    Panel1->raise();
    // The slots are hidden while the panel covers them. BitBtn1Click brings them back through
    // loadButtons.
    for (int i = 0; i < kFavouriteButtons; ++i) {
        btImage[size_t(i)]->hide();
        bt_label[size_t(i)]->hide();
    }
}

void Tfavor::Button7Click()
{
    // The dialog starts at the filesystem root. Cancelling returns an empty string and leaves the
    // path unchanged.
    const QString chosen = dialogs().openFile(this, QStringLiteral("選取"), QDir::rootPath(), QString());
    if (!chosen.isEmpty())
        Edit2->setText(QDir::toNativeSeparators(chosen));
}

void Tfavor::sbinsertClick()
{
    // Checks run in order: the query is open, the caption is set, then either a valid path for a
    // program or no existing row for the module.
    if (!favorQuery->isOpen())
        return;
    const bool external = ComboBox1->currentIndex() <= 0;
    // A module index whose menu item can no longer be found gives null, and the row is saved with
    // only its caption.
    const MenuItemDef *item = external ? nullptr : findMenuItem(ComboBox1->currentData().toString());
    if (Edit1->text().trimmed().isEmpty()) {
        dialogs().message(this, kDataError, QStringLiteral("程式名稱不可以為空!"), MsgIcon::Error);
        return;
    }
    if (external) {
        if (Edit2->text().isEmpty()) {
            dialogs().message(this, kDataError, QStringLiteral("程式路徑不可以為空!"), MsgIcon::Error);
            return;
        }
        const OutPathCheck check = checkOutPath(Edit2->text());
        if (!check.ok()) {
            dialogs().message(this, kDataError, check.error, MsgIcon::Error);
            return;
        }
    } else if (item) {
        // The same module twice would be two buttons for one window.
        const int progField = favorQuery->fieldIndex(QStringLiteral("u_prog"));
        // The scan covers every held row, including ones appended but not yet saved.
        for (int row = 0; row < favorQuery->recordCount(); ++row) {
            if (favorQuery->valueAt(row, progField).toString() == item->windowName) {
                dialogs().message(this, kAddTitle, QStringLiteral("重複加入!"), MsgIcon::Information);
                return;
            }
        }
    }
    // A row still being edited is posted first, so append starts a fresh row.
    if (favorQuery->isEditing())
        favorQuery->post();
    favorQuery->append();
    favorQuery->setValue(QStringLiteral("u_progname"), Edit1->text());
    if (external) {
        favorQuery->setValue(QStringLiteral("out_path"), Edit2->text());
    } else if (item) {
        favorQuery->setValue(QStringLiteral("itemname"), item->name);
        favorQuery->setValue(QStringLiteral("u_prog"), item->windowName);
    }
    favorQuery->post();
    // The save runs at once. If it is refused, the new row stays in favorQuery until BitBtn1Click
    // closes the query.
    sbpostClick();
}

void Tfavor::sbdeleteClick()
{
    // Removes the current row from favorQuery. A closed or empty query does nothing.
    if (favorQuery->isOpen() && !favorQuery->isEmpty())
        favorQuery->deleteRecord();
}

bool Tfavor::sbpostClick()
{
    if (!favorQuery->isOpen())
        return false;
    try {
        // saveFavourites writes the held rows for this company and user. Both error kinds show
        // their message under kDataError and return false.
        saveFavourites(*favorQuery, session().company, session().userNo);
    } catch (const UserError &e) {
        dialogs().message(this, kDataError, e.message(), MsgIcon::Error);
        return false;
    } catch (const DbError &e) {
        dialogs().message(this, kDataError, e.message(), MsgIcon::Error);
        return false;
    }
    return true;
}

void Tfavor::BitBtn1Click()
{
    Panel1->hide();
    // What was not saved goes with the list.
    favorQuery->close();
    // Reloading reads the saved rows, so the slots match the database and not the closed query.
    loadButtons();
}

void addFavourite(QWidget *parent, const QString &windowName)
{
    const Session &s = session();
    try {
        // The result becomes a message, and an empty message shows nothing. A database error is
        // shown as an error under the same title.
        const FavouriteAddResult result =
            addModuleFavourite(TDataModule1::CUSConnection1(), s.company, s.userNo, windowName);
        const QString text = favouriteAddMessage(result);
        if (!text.isEmpty())
            dialogs().message(parent, kAddTitle, text, MsgIcon::Information);
    } catch (const DbError &e) {
        dialogs().message(parent, kAddTitle, e.message(), MsgIcon::Error);
    }
}

void registerFavouritesHandler()
{
    shellServices().addFavourite = [](const QString &windowName) {
        // The parent is whichever window is active when the star is pressed; it may be null.
        addFavourite(QApplication::activeWindow(), windowName);
    };
}

} // namespace orl

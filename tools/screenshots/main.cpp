// Draws the windows of KAVRO as an operator sees them into PNG files, for the manual:
//
//     screenshots <folder>
//
// It lays out a program folder of its own with a demonstration database, logs in as "admin",
// and draws the login, the settings dialog, the main window with a menu open, every registered
// module window inside a 1366x768 main window, and the dialogs the manual describes. Nothing
// outside its own temporary folder and the folder given is written.
#include "charges/charges.h"
#include "charges/tservice_base.h"
#include "core/datamodule.h"
#include "core/programfolder.h"
#include "core/sqldialect.h"
#include "fees/fees.h"
#include "fees/tacctlist2.h"
#include "fees/trent1_f.h"
#include "framework/dialogs.h"
#include "framework/lookups.h"
#include "framework/moduleregistry.h"
#include "framework/shellservices.h"
#include "framework/tsbase.h"
#include "inventory/inventory.h"
#include "members/addresswizard.h"
#include "members/members.h"
#include "members/taddr1.h"
#include "members/tclabel.h"
#include "members/tnuminput.h"
#include "report/reportpreview.h"
#include "shell/frmsetup.h"
#include "shell/launcher.h"
#include "shell/loginlogic.h"
#include "shell/mainform.h"
#include "shell/mainmenu.h"
#include "shell/shellmodules.h"
#include "shell/taccount.h"
#include "shell/tlogin.h"
#include "shell/tsysset.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QIcon>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace orl;

namespace {

// The main window's size for every picture of it; main sets the form to this geometry at the
// origin before the first shot.
const QSize kScreen(1366, 768);
// Absolute output folder, set once in main before any shot; save() joins each picture's name to
// it.
QString s_out;
// Counts every picture that could not be written and every menu or module that did not open; main
// exits with 1 when it is above zero, after all shots have still been tried.
int s_failures = 0;

void settle()
{
    // Five rounds of event processing with a 10 ms pause each, about 50 ms in all, let layouts,
    // deferred paints and queued signals of a just-shown or just-changed widget run before it is
    // grabbed.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
}

// Screens are mostly flat colours: the 256 most frequent ones keep the files small for the
// manual, and the few others (the backdrop's gradient) take the nearest of them.
QImage withPalette(const QImage &screen)
{
    // Alpha is forced to opaque while counting, so pixels that differ only in alpha count as one
    // colour.
    const QImage rgb = screen.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            ++counts[line[x] | 0xff000000u];
    }
    // Pairs are (count, colour), so sorting with std::greater puts the most frequent colours
    // first, ties going to the larger colour value; with 300 distinct colours, for example, the
    // first 256 become the palette and the other 44 are mapped by convertToFormat to entries of
    // it.
    std::vector<std::pair<int, QRgb>> byCount;
    byCount.reserve(size_t(counts.size()));
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        byCount.emplace_back(it.value(), it.key());
    std::sort(byCount.begin(), byCount.end(), std::greater<>());
    QList<QRgb> palette;
    for (size_t i = 0; i < byCount.size() && i < 256; ++i)
        palette << byCount[i].second;
    // ThresholdDither with AvoidDither maps each off-palette pixel to one palette colour instead
    // of a dither pattern, so flat areas stay flat in the PNG.
    return rgb.convertToFormat(QImage::Format_Indexed8, palette, Qt::ThresholdDither | Qt::AvoidDither);
}

void save(const QPixmap &picture, const QString &name)
{
    // Each picture becomes <name>.png in the output folder; a file of that name is written over.
    const QString path = QDir(s_out).filePath(name + QStringLiteral(".png"));
    const QImage image = withPalette(picture.toImage());
    // A null picture or a failed write is reported on stderr and counted without stopping the run;
    // each written path is printed on stdout.
    if (picture.isNull() || !image.save(path, "PNG", 9)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        ++s_failures;
        return;
    }
    std::printf("%s\n", qPrintable(path));
}

// Shows the widget as its own window, lets it settle and saves its grab; used for dialogs and the
// report preview, which are not drawn inside the main window.
void shoot(QWidget *w, const QString &name)
{
    w->show();
    settle();
    QPixmap picture = w->grab();
    // A dialog shaped by its mask (the login) shows only its shape; the rest is white.
    if (!w->mask().isEmpty()) {
        // A fresh pixmap of the grab's size, so the mask's coordinates and the grab's line up at
        // 0,0.
        QPixmap shaped(picture.size());
        shaped.fill(Qt::white);
        QPainter p(&shaped);
        p.setClipRegion(w->mask());
        p.drawPixmap(0, 0, picture);
        p.end();
        picture = shaped;
    }
    save(picture, name);
}

// Every demonstration statement goes through the program's own connection with bound values; main
// catches DbError around the whole filling and exits with 1.
void run(const QString &sql, const QVariantList &values = {})
{
    exec(TDataModule1::CUSConnection1(), sql, values);
}

// Types into a box as the operator does: the box hears of the edit and of its end.
void type(QLineEdit *box, const QString &text)
{
    // setText alone emits textChanged but not textEdited and clears the modified flag; the two
    // emits and setModified give connected slots what keyboard input followed by leaving the box
    // would.
    box->setText(text);
    emit box->textEdited(text);
    box->setModified(true);
    emit box->editingFinished();
}

// Copies only the files directly in the folder, no subfolders; the first copy that fails ends it
// with false, and QFile::copy does not write over an existing file, so the target is expected to
// be new.
bool copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    const QDir source(from);
    for (const QString &name : source.entryList(QDir::Files))
        if (!QFile::copy(source.filePath(name), QDir(to).filePath(name)))
            return false;
    return true;
}

// A program folder as the program target lays it out, with a link.txt for the embedded database.
bool layOutProgramFolder(const QString &folder)
{
    // The pic and rep folders come from the source tree at ORLENTA_SOURCE_DIR, fixed when the tool
    // is built.
    for (const char *sub : {"pic", "rep"})
        if (!copyFolder(QStringLiteral(ORLENTA_SOURCE_DIR "/") + QLatin1String(sub),
                        folder + QLatin1Char('/') + QLatin1String(sub)))
            return false;
    // temp and image are made empty.
    for (const char *sub : {"temp", "image"})
        QDir(folder).mkpath(QLatin1String(sub));
    QFile link(QDir(folder).filePath(QStringLiteral("link.txt")));
    if (!link.open(QIODevice::WriteOnly))
        return false;
    link.write("2,localhost,basedb,sa,,.\\image\\,.\\database\\,,\\temp\\,\r\n");
    // A new installation: its first start makes the database.
    QFile marker(firstStartMarker(folder));
    // The marker is an empty file: opening it for writing creates it, and whether that open worked
    // is the function's result.
    return marker.open(QIODevice::WriteOnly);
}

// What a small school keeps: its company details, a second branch, operators, categories,
// members with a phone visit and charge items.
void fillDemonstrationData()
{
    // The company key every inserted row uses; main's login and the locate calls in shootModules
    // use the same text, so all of them change together.
    const QString hq = QStringLiteral("總公司");
    // An update rather than an insert: it fills the existing row of hq in place and changes
    // nothing if that row is absent.
    run(QStringLiteral("update company set comp_title = ?, comp_tel = ?, comp_add = ?, comp_fax = ?, comp_mail = ?,"
                       " comp_ivno = ? where comp_name = ?"),
        {QStringLiteral("晨光藝術教育協會"), QStringLiteral("02-2345-6789"),
         QStringLiteral("臺北市大安區和平東路二段106號3樓"), QStringLiteral("02-2345-6790"),
         QStringLiteral("service@example.org"), QStringLiteral("12345678"), hq});
    run(QStringLiteral("insert into company (comp_name, comp_title) values (?, ?)"),
        {QStringLiteral("台中分校"), QStringLiteral("晨光藝術教育協會台中分校")});
    run(QStringLiteral("insert into store (store_no, comp) values (?, ?)"), {QStringLiteral("台北教室"), hq});
    run(QStringLiteral("update account set user_name = ? where user_no = 'admin' and comp = ?"),
        {QStringLiteral("系統管理員"), hq});
    // Two more operators of hq, both with the company's phone number.
    for (const auto &[no, name] : {std::pair{"amy", "王美美"}, std::pair{"bob", "陳大文"}})
        run(QStringLiteral("insert into account (comp, user_no, user_name, user_tel) values (?, ?, ?, ?)"),
            {hq, QLatin1String(no), QString::fromUtf8(name), QStringLiteral("02-2345-6789")});
    // amy gets one acctright row for each of admin's, copied by the select, with view, add, save
    // and print set to Y and delete and lock to N; bob gets no rights rows.
    run(QStringLiteral("insert into acctright (comp, user_no, u_prog, u_progname, u_view, u_add, u_save, u_delete,"
                       " u_ptint, u_lock) select comp, 'amy', u_prog, u_progname, 'Y', 'Y', 'Y', 'N', 'Y', 'N'"
                       " from acctright where comp = ? and user_no = 'admin'"),
        {hq});
    // sn numbers the categories 1, 2, 3 as text, in the order listed.
    int sn = 0;
    for (const char *cat : {"一般會員", "學生會員", "家長會員"})
        run(QStringLiteral("insert into catlog (comp, cat_type, cat_name, sn) values (?, 'M', ?, ?)"),
            {hq, QString::fromUtf8(cat), QString::number(++sn)});

    const struct {
        const char *no, *name, *tel, *mobile, *address, *zip, *birth, *sex;
    } members[] = {
        {"A001", "陳志明", "02-2345-6789", "0912-111-222", "臺北市大安區和平東路二段106號", "106", "1985/03/02", "男"},
        {"A002", "林春嬌", "02-2311-0002", "0912-345-678", "臺北市中正區重慶南路一段122號", "100", "1990/05/17", "女"},
        {"A003", "王小明", "02-2700-1234", "0933-222-111", "臺北市信義區松仁路100號", "110", "2012/09/01", "男"},
        {"A004", "張雅婷", "04-2222-3333", "0955-666-777", "臺中市西區民生路88號", "403", "2010/11/23", "女"},
    };
    // All members get the same join date and the type of the first category above; cus_att repeats
    // each member's name.
    for (const auto &m : members)
        run(QStringLiteral(
                "insert into custom (comp, cus_no, cus_name, cus_tel1, cus_tel2, cus_add, cus_zip, cus_birth,"
                " cus_sex, cus_date, cus_type, cus_att) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {hq, QLatin1String(m.no), QString::fromUtf8(m.name), QLatin1String(m.tel), QLatin1String(m.mobile),
             QString::fromUtf8(m.address), QLatin1String(m.zip), QLatin1String(m.birth), QString::fromUtf8(m.sex),
             QStringLiteral("2024/01/15"), QStringLiteral("一般會員"), QString::fromUtf8(m.name)});
    // One history row for A002, the member number the agreement and receipt scenes in shootModules
    // type in.
    run(QStringLiteral(
            "insert into cushis (comp, cus_no, his_date, his_att, his_type, his_memo) values (?, ?, ?, ?, ?, ?)"),
        {hq, QStringLiteral("A002"), QStringLiteral("2024/03/05"), QStringLiteral("林媽媽"), QStringLiteral("電話"),
         QStringLiteral("詢問暑期鋼琴班")});

    const struct {
        const char *cat, *name;
        int amount;
    } items[] = {{"課程", "鋼琴個別課", 1200},
                 {"課程", "小提琴團體班", 800},
                 {"教材", "樂理課本", 350},
                 {"教材", "節拍器", 650},
                 {"報名費", "新生報名費", 500}};
    // sn restarts for the items and is stored zero-padded below 10: item 1 becomes "01", item 5
    // "05", a tenth item would be "10".
    sn = 0;
    for (const auto &i : items) {
        ++sn;
        run(QStringLiteral("insert into service_list (comp, item_cat, item_name, item_p, sn) values (?, ?, ?, ?, ?)"),
            {hq, QString::fromUtf8(i.cat), QString::fromUtf8(i.name), i.amount,
             sn < 10 ? QStringLiteral("0%1").arg(sn) : QString::number(sn)});
    }
}

// The main window as the operator has it after the login, with the menus of the real program.
struct Shell {
    // Not owned: it points at main's form, which lives until main returns.
    TMainForm *form;
    ModuleLauncher *launcher() const { return form->launcher(); }
};

// When the window is on the main menu, the matching MenuItemDef is passed as a menu click would
// pass it; other windows are opened by name through the other overload.
QMdiSubWindow *openModule(Shell &shell, const QString &windowName)
{
    for (const MenuItemDef &item : mainMenuItems())
        if (item.kind == MenuKind::Module && item.windowName == windowName)
            return shell.launcher()->openModule(item);
    return shell.launcher()->openModule(windowName, QString(), QString(), true, false);
}

// Null when sub is null or its widget is not a W, so each scene's if (auto *w = ...) skips the
// scene when its module did not open.
template <class W> W *moduleWindow(QMdiSubWindow *sub)
{
    return sub ? qobject_cast<W *>(sub->widget()) : nullptr;
}

// Only the main form is grabbed: sub-windows inside it appear, popups and top-level dialogs do
// not.
void shootMainWindow(Shell &shell, const QString &name)
{
    settle();
    save(shell.form->grab(), name);
}

// The main window with a menu open at a point of it: the menu is its own window, drawn over the frame.
void shootMenu(Shell &shell, QMenu *menu, const QPoint &globalAt, const QString &name)
{
    // The popup is a separate top-level window, so the form's grab below does not contain it.
    menu->popup(globalAt);
    settle();
    QPixmap picture = shell.form->grab();
    QPainter p(&picture);
    // menu->pos() is global for the popup and is mapped into the form's coordinates before the
    // menu's own grab is painted over the frame.
    p.drawPixmap(shell.form->mapFromGlobal(menu->pos()), menu->grab());
    p.end();
    // Hidden after the picture so the next shot shows no menu.
    menu->hide();
    save(picture, name);
}

void shootMainMenu(Shell &shell, const QString &menuItem, const QString &name)
{
    // The menu is found by its action name on the form; a missing action or one without a submenu
    // counts as a failure without a message.
    QAction *action = shell.form->action(menuItem);
    if (!action || !action->menu()) {
        ++s_failures;
        return;
    }
    const QRect at = shell.form->menuBar()->actionGeometry(action);
    // The menu opens under the bottom-left corner of its entry in the menu bar, where a click on
    // the bar would open it.
    shootMenu(shell, action->menu(), shell.form->menuBar()->mapToGlobal(at.bottomLeft()), name);
}

void shootModules(Shell &shell, ScriptedDialogs &dialogs)
{
    QMdiArea *area = shell.form->mdiArea();
    // Every registered module as it opens.
    for (const QString &name : modules().names()) {
        // clock is the one registered module left out of the pictures.
        if (name == QLatin1String("clock"))
            continue;
        QMdiSubWindow *sub = openModule(shell, name);
        if (!sub) {
            // The last text the scripted dialogs were shown is printed as the reason the module
            // did not open.
            std::fprintf(stderr, "%s did not open: %s\n", qPrintable(name), qPrintable(dialogs.lastText()));
            ++s_failures;
            continue;
        }
        // The company one works in, rather than the first by name.
        if (auto *w = moduleWindow<Tsysset>(sub))
            w->compTable->locate(QStringLiteral("comp_name"), QStringLiteral("總公司"));
        shootMainWindow(shell, QStringLiteral("module_") + name);
        // Each module is closed before the next opens, so every picture holds one window.
        area->closeAllSubWindows();
        settle();
    }

    // The windows at work.
    if (auto *w = moduleWindow<Tsysset>(openModule(shell, QStringLiteral("sysset")))) {
        w->compTable->locate(QStringLiteral("comp_name"), QStringLiteral("總公司"));
        // The second tab with the first entry of ComboBox1 chosen, shown for the head-office
        // company located above.
        w->PageControl1->setCurrentIndex(1);
        w->ComboBox1->setCurrentIndex(0);
        shootMainWindow(shell, QStringLiteral("sysset_common"));
    }
    area->closeAllSubWindows();
    if (auto *w = moduleWindow<TTaccount>(openModule(shell, QStringLiteral("Taccount")))) {
        // amy is located first so Button10Click works on that operator's row.
        w->accountQuery->locate(QStringLiteral("user_no"), QStringLiteral("amy"));
        w->Button10Click();
        shootMainWindow(shell, QStringLiteral("taccount_batch"));
    }
    area->closeAllSubWindows();
    if (auto *w = moduleWindow<Tnuminput>(openModule(shell, QStringLiteral("numinput")))) {
        // Moves to the next record before switching to the second tab and taking the picture, then
        // back to the first tab for the import.
        w->toolbarsbnextClick();
        w->PageControl1->setCurrentIndex(1);
        shootMainWindow(shell, QStringLiteral("numinput_visits"));
        w->PageControl1->setCurrentIndex(0);
        w->importButton->click();
        shootMainWindow(shell, QStringLiteral("numinput_import"));
    }
    area->closeAllSubWindows();

    // Every list's menu: sorting, searching and the exports.
    if (auto *w = moduleWindow<Tservice_base>(openModule(shell, QStringLiteral("service_base")))) {
        QTableView *grid = w->TfrmColorDBGrid1->DBGrid1;
        // Row 1, column 1 is made current so the popup opens at the centre of that cell, inside
        // the grid.
        grid->setCurrentIndex(grid->model()->index(1, 1));
        shootMenu(shell, w->TfrmColorDBGrid1->PopupMenu1,
                  grid->viewport()->mapToGlobal(grid->visualRect(grid->currentIndex()).center()),
                  QStringLiteral("grid_menu"));
    }
    area->closeAllSubWindows();

    // A membership agreement with its bills, then a receipt that settles them.
    if (auto *w = moduleWindow<Trent1_F>(openModule(shell, QStringLiteral("rent1_F")))) {
        // A new record is started only when the window is not already on one, so the values below
        // always go into a new agreement.
        if (!w->isNew())
            w->toolbarsbinsertClick();
        type(w->DBEdit3, QStringLiteral("A002"));
        // Values are set on the query and the change handlers called by hand, in the order an
        // operator would cause them; periodsChange runs after rent_time is set so it sees the
        // count 2.
        w->rentQuery->setValue(QStringLiteral("rent_sdate"), QStringLiteral("2024/01/31"));
        w->startDateChange();
        w->rentQuery->setValue(QStringLiteral("rent_money"), 500);
        w->rentQuery->setValue(QStringLiteral("rent_money1"), 1000);
        w->rentQuery->setValue(QStringLiteral("rent_invtype"), QStringLiteral("應稅"));
        w->rentQuery->setValue(QStringLiteral("rent_time"), QStringLiteral("2"));
        w->periodsChange();
        // Button4Click runs after all values are in, then the record is posted and the second tab
        // shown for the picture.
        w->Button4Click();
        w->toolbarsbpostClick();
        w->PageControl1->setCurrentIndex(1);
        shootMainWindow(shell, QStringLiteral("rent1_F_bills"));
    }
    area->closeAllSubWindows();
    if (auto *w = moduleWindow<Tacctlist2>(openModule(shell, QStringLiteral("acctlist2")))) {
        if (!w->isNew())
            w->toolbarsbinsertClick();
        type(w->DBEdit3, QStringLiteral("A002"));
        w->Button4Click();
        // The last row of stockQuery is made current before Button5Click.
        w->stockQuery->last();
        w->Button5Click();
        // Typed through type() so the boxes' edit handlers run as for keyboard input.
        type(w->DBEdit6, QStringLiteral("1000"));
        type(w->DBEdit11, QStringLiteral("575"));
        type(w->DBEdit12, QStringLiteral("012-3456789"));
        w->Button3Click();
        shootMainWindow(shell, QStringLiteral("acctlist2_settled"));
        // The receipt is posted first; the report data is then read for the acct_no that acctQuery
        // holds.
        w->toolbarsbpostClick();
        // When showReport returns null no preview picture is taken and no failure is counted.
        if (TReportPreview *preview = showReport(w, QStringLiteral("acct2.fr3"),
                                                 w->receiptReportData(w->acctQuery->text(QStringLiteral("acct_no"))))) {
            preview->resize(1000, 720);
            shoot(preview, QStringLiteral("acct2_preview"));
            preview->close();
        }
    }
    area->closeAllSubWindows();
    settle();
}

void shootDialogs(Shell &shell, TDataModule1 &dm, QSettings &registry)
{
    {
        TTlogin login(TDataModule1::CUSConnection1(), registry, dm.programFolder());
        shoot(&login, QStringLiteral("login"));
    }
    {
        TfrmSetup setup(&dm);
        shoot(&setup, QStringLiteral("setup"));
    }
    {
        Taddr1 wizard(shell.form, TDataModule1::ADOConnection1());
        wizard.ComboBoxSelect(AddressWizard::City, QStringLiteral("臺北市"));
        wizard.ComboBoxSelect(AddressWizard::Area, QStringLiteral("中正區"));
        wizard.ComboBoxSelect(AddressWizard::Road, QStringLiteral("重慶南路一段"));
        // The keys go in one at a time, as presses on the wizard's keypad.
        for (const char *key : {"1", "2", "2", "號", "3", "樓"})
            wizard.keypadClick(QString::fromUtf8(key));
        shoot(&wizard, QStringLiteral("address_wizard"));
    }
    {
        TTclabel labels(shell.form);
        QList<QVariantMap> members;
        // Reads every member row into a map keyed by column name, in cus_no order, for addMembers.
        QSqlQuery q = exec(TDataModule1::CUSConnection1(), QStringLiteral("select * from custom order by cus_no"));
        while (q.next()) {
            QVariantMap m;
            for (int i = 0; i < q.record().count(); ++i)
                m.insert(q.record().fieldName(i), q.value(i));
            members << m;
        }
        labels.addMembers(members);
        labels.ComboBox1->setCurrentText(QStringLiteral("地址標籤"));
        shoot(&labels, QStringLiteral("labels_members"));
    }
    {
        // The lookup is owned here and deleted when the block ends; BitBtn2Click runs before the
        // shot.
        std::unique_ptr<Tsbase> lookup(createLookup(QStringLiteral("Tshcus"), shell.form));
        lookup->BitBtn2Click();
        shoot(lookup.get(), QStringLiteral("lookup_members"));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // Set before QApplication is made, which is when Qt reads it; a platform already set in the
    // environment is kept, so the tool can also draw on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings of its own: the operator's last login and keys stay as they are.
    QTemporaryDir home;
    // Also set before QApplication and any QSettings, so settings go under the temporary folder
    // where XDG_CONFIG_HOME is honoured; QTemporaryDir removes that folder with everything in it
    // when main returns.
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    QApplication app(argc, argv);
    // Checked after QApplication has taken its own options out of argc and argv, so only the
    // folder argument remains.
    if (argc != 2) {
        std::fprintf(stderr, "usage: screenshots <folder>\n");
        return 2;
    }
    s_out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (!QDir().mkpath(s_out)) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }
    app.setApplicationName(QStringLiteral("KAVRO.exe"));
    app.setWindowIcon(QIcon(QStringLiteral(ORLENTA_SOURCE_DIR "/pic/orlenta.png")));

    const QString folder = home.filePath(QStringLiteral("program"));
    if (!layOutProgramFolder(folder)) {
        std::fprintf(stderr, "cannot lay out a program folder in %s\n", qPrintable(folder));
        return 1;
    }
    // dm opens the laid-out folder; the first-start marker makes it create the database, and a
    // false FormCreate leaves the reason in openError.
    TDataModule1 dm(folder);
    if (!dm.FormCreate()) {
        std::fprintf(stderr, "%s\n", qPrintable(dm.openError()));
        return 1;
    }
    // The scripted dialogs answer the program's questions from a queue and keep the last text
    // shown, used in the error messages below.
    ScriptedDialogs dialogs;
    try {
        fillDemonstrationData();
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }

    // Modules are registered before the main form is built and before shootModules walks
    // modules().names().
    registerChargesModules();
    registerFeesModules();
    registerShellModules();
    registerMembersModules();
    registerAddressWizard();
    registerInventoryModules();

    TMainForm form(&dm);
    Shell shell{&form};
    // The same settings object goes to the login logic here and to the login dialog in
    // shootDialogs.
    QSettings registry(QStringLiteral("ftxjvtaa"), QStringLiteral("kavro"));
    // admin has no password yet in a new database: the login asks for one.
    dialogs.answerInput(QStringLiteral("demo"));
    dialogs.answerInput(QStringLiteral("demo"));
    LoginLogic login(TDataModule1::CUSConnection1(), registry);
    // Company, second field, operator and an empty password, by position.
    if (!login.logIn({QStringLiteral("總公司"), QStringLiteral("總倉"), QStringLiteral("admin"), QString()})
             .accepted()) {
        std::fprintf(stderr, "login failed: %s\n", qPrintable(dialogs.lastText()));
        return 1;
    }
    form.setCaption();
    // The same services as the program's main() gives the windows.
    ShellServices &services = shellServices();
    // Windows that open other windows or refresh the bar reach the form through these; the lambdas
    // hold form by reference, which lives until main returns.
    services.openModule = [&form](const QString &window, const QString &code, const QString &kind,
                                  const QString &document) {
        form.launcher()->openModule(window, code, kind, true, true, document);
    };
    services.refreshBar = [&form] { form.launcher()->MainMDIspeedButtonCheck(); };
    form.setGeometry(QRect(QPoint(0, 0), kScreen));
    form.show();
    settle();

    shootMainWindow(shell, QStringLiteral("main"));
    // N16 and N65 are the form's action names of the two menus pictured.
    for (const auto &[item, name] : {std::pair{"N16", "menu_basic"}, std::pair{"N65", "menu_tools"}})
        shootMainMenu(shell, QLatin1String(item), QLatin1String(name));
    shootModules(shell, dialogs);
    shootDialogs(shell, dm, registry);
    // 0 only when every shot was written and every module opened.
    return s_failures == 0 ? 0 : 1;
}

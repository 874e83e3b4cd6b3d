/*
 * Tests drive the main form and its module launcher against a fresh database in each case, with
 * every module form name bound to a factory that records the ModuleContext it receives and returns
 * a plain QWidget. ScriptedDialogs captures every message box and hands out queued answers, so a
 * case can check both what the operator was told and what the MDI area holds. Cases follow one
 * order: create the database, call registerAll when modules must open, call makeForm, then act
 * through the launcher or SearchMenuItemByName. The startProgram and setFileOpener hooks record
 * external launches instead of running them. init and cleanup reset the shared session and
 * registry, so no case sees another's state.
 */
#include "core/datamodule.h"
#include "core/referencedata.h"
#include "core/session.h"
#include "core/sqldialect.h"
#include "framework/desktop.h"
#include "framework/dialogs.h"
#include "framework/moduleregistry.h"
#include "shell/frmsetup.h"
#include "shell/launcher.h"
#include "shell/mainform.h"
#include "shell/mainmenu.h"
#include "shell/tlogin.h"
#include "support/testdb.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QtTest>
#include <memory>

using namespace orl;

namespace {

// What a module saw of the launcher's values while it was created.
struct Created {
    QString windowName;
    QString programCode;
    QString documentKind;
    // Copied from the context as a whole; rightsFlagsCopied checks it field by field.
    RightsFlags rights;
};

} // namespace

// Each private slot is one QtTest case, and a slot ending in _data supplies rows for the slot of
// the same name, which then runs once per row.
class TestLauncher : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void tenthWindowOpensEleventhIsRefused();
    void openWindowComesToFrontWithoutRightsCheck();
    void rightsRefused_data();
    void rightsRefused();
    void rightsFlagsCopied();
    void documentKindAndUncheckedItems();
    void windowBar();
    void menuTable();
    void menuItemsByName();
    void backgroundPicture();
    void closeSequence_data();
    void closeSequence();
    void tempCleanupStaysInProgramTemp_data();
    void tempCleanupStaysInProgramTemp();
    void dataLinkRefusals();
    void dataTransferNeedsTheRight();
    void dataLinkSwitchAsksForNewLogin();
    void manualOpensThroughTheDesktop();
    void dataBackupEndsAtOnce();

private:
    void registerAll();
    std::unique_ptr<TMainForm> makeForm(const QString &folder);
    // Filled by the factories in creation order, so back() is the module created last; init
    // empties it.
    std::vector<Created> m_created;
    // Owns the data module that the current form reads. It is kept here so it stays alive while
    // the form exists, and cleanup releases it.
    std::unique_ptr<TDataModule1> m_dm;
};

void TestLauncher::init()
{
    // session() is process-wide, so it is reset and then set to admin of the initial company.
    // userNo and loginUserNo both name admin, so rights lookups use admin's rows.
    session() = Session();
    session().company = initialCompanyName();
    session().userNo = session().loginUserNo = QStringLiteral("admin");
    m_created.clear();
}

void TestLauncher::cleanup()
{
    // Unregisters every factory, including ones a case adds itself, as menuTable does, so the next
    // case sees only what it registers.
    for (const QString &name : modules().names())
        modules().remove(name);
    // Runs after the case's local form has already been destroyed at the end of the test function.
    m_dm.reset();
}

void TestLauncher::registerAll()
{
    QStringList names;
    for (const ModuleEntry &m : moduleEntries())
        names << m.formName;
    // The clock has no menu item of its own and is opened through openClock, so it is registered
    // by name here.
    names << QStringLiteral("clock");
    for (const QString &name : names) {
        // Each call records the context values the launcher passed, then builds a 300x200 widget
        // titled with the form name. The window bar falls back to that title when the module list
        // has no caption for the window.
        modules().add(name, [this, name](QWidget *parent, const ModuleContext &c) {
            m_created.push_back({c.windowName, c.programCode, c.documentKind, c.rights});
            auto *w = new QWidget(parent);
            w->setWindowTitle(name);
            w->resize(300, 200);
            return w;
        });
    }
}

std::unique_ptr<TMainForm> TestLauncher::makeForm(const QString &folder)
{
    // Any earlier data module is replaced. The form receives a raw pointer, so m_dm must outlive
    // the form.
    m_dm = std::make_unique<TDataModule1>(folder);
    auto form = std::make_unique<TMainForm>(m_dm.get());
    form->resize(1400, 800);
    // Showing the form lets a later isVisible() tell whether close() went through.
    form->show();
    return form;
}

void TestLauncher::tenthWindowOpensEleventhIsRefused()
{
    ORL_FRESH_DB(fresh);
    registerAll();
    auto form = makeForm(fresh->folder());
    ModuleLauncher *launcher = form->launcher();
    ScriptedDialogs script;
    // Eleven items; the first ten each open a different module and the last is only tried once the
    // limit is reached.
    const char *items[] = {"N14", "N15", "N44", "N17", "N42", "N51", "N52", "N61", "N55", "N56", "N25"};
    // The ten open with no message, so ten windows fit within the limit.
    for (int i = 0; i < 10; ++i)
        QVERIFY2(launcher->openModule(*findMenuItem(QLatin1String(items[i]))), items[i]);
    QVERIFY(script.shown().empty());
    QCOMPARE(form->mdiArea()->subWindowList().size(), 10);

    // With ten subwindows, a new module is refused with a message and nothing is added.
    QVERIFY(!launcher->openModule(*findMenuItem(QStringLiteral("N25"))));
    QCOMPARE(script.lastText(), QStringLiteral("\n\r超過最大模組數!請先關閉其他模組"));
    QCOMPARE(form->mdiArea()->subWindowList().size(), 10);
    // An open one comes to the front all the same: it opens nothing new.
    script.clear();
    // N14 is already open, so openModule returns null, shows nothing and reactivates the existing
    // sysset window, which the bar then lists first.
    QVERIFY(!launcher->openModule(*findMenuItem(QStringLiteral("N14"))));
    QVERIFY(script.shown().empty());
    QCOMPARE(form->mdiArea()->activeSubWindow()->objectName(), QStringLiteral("sysset"));
    QCOMPARE(launcher->barWindowNames().first(), QStringLiteral("sysset"));
    QCOMPARE(form->mdiArea()->subWindowList().size(), 10);

    // The clock is a window of its own and does not count.
    QWidget *clock = launcher->openClock();
    QVERIFY(clock && clock->isWindow());
    QCOMPARE(form->mdiArea()->subWindowList().size(), 10);
    delete clock;
}

void TestLauncher::openWindowComesToFrontWithoutRightsCheck()
{
    ORL_FRESH_DB(fresh);
    registerAll();
    auto form = makeForm(fresh->folder());
    ModuleLauncher *launcher = form->launcher();
    ScriptedDialogs script;
    // members keeps N17's subwindow to compare against once it is brought back.
    QMdiSubWindow *members = launcher->openModule(*findMenuItem(QStringLiteral("N17")));
    QVERIFY(launcher->openModule(*findMenuItem(QStringLiteral("N2"))));
    QCOMPARE(form->mdiArea()->activeSubWindow()->objectName(), QStringLiteral("memlist"));

    // B01 is N17's program code. With view now refused, a new open would fail, but N17 is already
    // open: nothing is shown, its window is reactivated, and no factory runs, so m_created stays
    // at two.
    exec(fresh->db(), QStringLiteral("update acctright set u_view = 'N' where u_prog = 'B01'"));
    QVERIFY(!launcher->openModule(*findMenuItem(QStringLiteral("N17"))));
    QVERIFY(script.shown().empty());
    QCOMPARE(form->mdiArea()->activeSubWindow(), members);
    QCOMPARE(form->mdiArea()->subWindowList().size(), 2);
    QCOMPARE(m_created.size(), size_t(2));
    QCOMPARE(launcher->barWindowNames().first(), QStringLiteral("numinput"));
}

void TestLauncher::rightsRefused_data()
{
    QTest::addColumn<QString>("change");
    // Three ways admin's B01 row stops granting access: the view flag set to N, the row deleted,
    // or the row moved to another company code, which shows that the lookup is scoped by company.
    QTest::newRow("u_view N") << "update acctright set u_view = 'N' where u_prog = 'B01'";
    QTest::newRow("no row") << "delete from acctright where u_prog = 'B01'";
    QTest::newRow("other company's row") << "update acctright set comp = 'x' where u_prog = 'B01'";
}

void TestLauncher::rightsRefused()
{
    QFETCH(QString, change);
    ORL_FRESH_DB(fresh);
    registerAll();
    auto form = makeForm(fresh->folder());
    exec(fresh->db(), change);
    ScriptedDialogs script;
    // Each row gives the same refusal message, the factory never runs and no subwindow is added.
    QVERIFY(!form->launcher()->openModule(*findMenuItem(QStringLiteral("N17"))));
    QCOMPARE(script.lastText(), QStringLiteral("\n\r沒有權限!"));
    QVERIFY(m_created.empty());
    QVERIFY(form->mdiArea()->subWindowList().isEmpty());
}

void TestLauncher::rightsFlagsCopied()
{
    ORL_FRESH_DB(fresh);
    registerAll();
    auto form = makeForm(fresh->folder());
    // An empty u_view does not refuse the open. Only an upper-case Y sets a flag, so u_ptint = 'y'
    // leaves print false.
    exec(fresh->db(),
         QStringLiteral("update acctright set u_view = '', u_add = 'Y', u_save = 'N', u_delete = 'Y', u_ptint = 'y',"
                        " u_lock = 'Y', u_cost = 'N' where u_prog = 'B01'"));
    ScriptedDialogs script;
    QVERIFY(form->launcher()->openModule(*findMenuItem(QStringLiteral("N17"))));
    QCOMPARE(m_created.size(), size_t(1));
    const RightsFlags r = m_created[0].rights;
    QVERIFY(r.add && !r.save && r.del && !r.print && r.lock && !r.cost);
    // The context for N17 carries program code B01 and window name numinput.
    QCOMPARE(m_created[0].programCode, QStringLiteral("B01"));
    QCOMPARE(m_created[0].windowName, QStringLiteral("numinput"));

    // Another user's rights are not ours.
    session().loginUserNo = QStringLiteral("someone");
    QVERIFY(!form->launcher()->openModule(*findMenuItem(QStringLiteral("N2"))));
    QCOMPARE(script.lastText(), QStringLiteral("\n\r沒有權限!"));
}

void TestLauncher::documentKindAndUncheckedItems()
{
    ORL_FRESH_DB(fresh);
    registerAll();
    auto form = makeForm(fresh->folder());
    ScriptedDialogs script;
    // N18 passes a document kind to its module, while N17 passes an empty one.
    QVERIFY(form->launcher()->openModule(*findMenuItem(QStringLiteral("N18"))));
    QCOMPARE(m_created.back().documentKind, QStringLiteral("進貨退回"));
    QVERIFY(form->launcher()->openModule(*findMenuItem(QStringLiteral("N17"))));
    QVERIFY(m_created.back().documentKind.isEmpty());
    // Favourites: the window check only, whatever the rights table says.
    exec(fresh->db(), QStringLiteral("delete from acctright"));
    // openModule returns non-null, so the module is really created even though no rights row
    // exists.
    QVERIFY(form->launcher()->openModule(*findMenuItem(QStringLiteral("N68"))));
    QVERIFY(script.shown().empty());
}

void TestLauncher::windowBar()
{
    ORL_FRESH_DB(fresh);
    registerAll();
    auto form = makeForm(fresh->folder());
    ModuleLauncher *launcher = form->launcher();
    ScriptedDialogs script;
    // Opened in the order N17, N2, N53, the bar lists the newest first: relist1 (N53), memlist
    // (N2), numinput (N17).
    for (const char *item : {"N17", "N2", "N53"})
        QVERIFY(launcher->openModule(*findMenuItem(QLatin1String(item))));

    const auto &buttons = launcher->barButtons();
    QCOMPARE(int(buttons.size()), 3);
    QCOMPARE(launcher->barWindowNames(),
             QStringList({QStringLiteral("relist1"), QStringLiteral("memlist"), QStringLiteral("numinput")}));
    QStringList captions;
    for (int i = 0; i < 3; ++i) {
        // Buttons are named btn0, btn1 and so on, each 130 wide and 30 high, side by side, so
        // button i starts at x = 130 * i; the third starts at 260.
        QCOMPARE(buttons[i]->objectName(), QStringLiteral("btn%1").arg(i));
        QCOMPARE(buttons[i]->geometry(), QRect(130 * i, 0, 130, 30));
        QVERIFY(buttons[i]->font().bold());
        captions << buttons[i]->text();
    }
    // Captions come from the module list row for each window name, not from the window titles.
    QCOMPARE(captions,
             QStringList({QStringLiteral("年費統計"), QStringLiteral("會員資料查詢"), QStringLiteral("會員資料")}));
    // The active window's caption is blue and the others are black; the window opened last is
    // active.
    QVERIFY(buttons[0]->styleSheet().contains(QLatin1String("blue")));
    QVERIFY(buttons[1]->styleSheet().contains(QLatin1String("black")));

    // A click brings its window up and turns its caption blue; the order stays.
    launcher->barButtonClick(2);
    QCOMPARE(form->mdiArea()->activeSubWindow()->objectName(), QStringLiteral("numinput"));
    QVERIFY(buttons[2]->styleSheet().contains(QLatin1String("blue")));
    QVERIFY(buttons[0]->styleSheet().contains(QLatin1String("black")));
    QCOMPARE(launcher->barWindowNames().first(), QStringLiteral("relist1"));

    // A window without a row in the module list shows its own title.
    exec(fresh->db(), QStringLiteral("delete from sampleright where form_name = 'memlist'"));
    launcher->findWindow(QStringLiteral("relist1"))->close();
    QTRY_COMPARE(int(launcher->barButtons().size()), 2);
    // The rebuilt bar puts numinput, the window clicked last, ahead of memlist.
    QCOMPARE(launcher->barWindowNames(), QStringList({QStringLiteral("numinput"), QStringLiteral("memlist")}));
    QCOMPARE(launcher->barButtons()[0]->text(), QStringLiteral("會員資料"));
    // memlist has no module list row now, so its button shows the factory's window title, which is
    // the form name.
    QCOMPARE(launcher->barButtons()[1]->text(), QStringLiteral("memlist"));
}

void TestLauncher::menuTable()
{
    ORL_FRESH_DB(fresh);
    // Only numinput is registered, so among module items only those opening numinput are enabled.
    modules().add(QStringLiteral("numinput"), [](QWidget *p, const ModuleContext &) { return new QWidget(p); });
    auto form = makeForm(fresh->folder());
    QVERIFY(form->action(QStringLiteral("N17"))->isEnabled());
    QVERIFY(!form->action(QStringLiteral("N2"))->isEnabled()); // not built: disabled, still shown
    QVERIFY(form->action(QStringLiteral("N2"))->isVisible());
    QVERIFY(!form->action(QStringLiteral("N45"))->isEnabled());
    // These items are not shown at all.
    for (const char *hidden : {"N10", "N1", "N39", "N41"})
        QVERIFY2(!form->action(QLatin1String(hidden))->isVisible(), hidden);
    // Modules this system builds are reachable from the menu, disabled until they are registered.
    for (const char *shown : {"N4", "N21", "N22", "N8", "N31", "N28", "N9", "N11", "N32", "N20"}) {
        QVERIFY2(form->action(QLatin1String(shown))->isVisible(), shown);
        const MenuItemDef *item = findMenuItem(QLatin1String(shown));
        // Only items of kind Module are expected to be disabled; items of other kinds in the list
        // are checked for visibility only.
        if (item->kind == MenuKind::Module)
            QVERIFY2(!form->action(QLatin1String(shown))->isEnabled(), shown);
    }
    QVERIFY(!form->action(QStringLiteral("N64"))->isVisible()); // no accounting settings file
    QCOMPARE(form->action(QStringLiteral("N52"))->text(), QStringLiteral("會費&收款"));
    // Both are enabled with no module registered, so they do not depend on the registry.
    QVERIFY(form->action(QStringLiteral("N37"))->isEnabled());
    QVERIFY(form->action(QStringLiteral("HelpAboutItem"))->isEnabled());

    // The stats menu: a separator after "&電訪資料統計", "常用表單&套印" (hidden), "到&期統計" and
    // "會員&收費統計" (hidden).
    QMenu *stats = form->action(QStringLiteral("N3"))->menu();
    QStringList layout;
    // Builds a one-line picture of the menu: object names for items, '-' for a visible separator
    // and '(-)' for a hidden one. Hidden items still appear by name.
    for (QAction *a : stats->actions())
        layout << (a->isSeparator() ? (a->isVisible() ? QStringLiteral("-") : QStringLiteral("(-)")) : a->objectName());
    QCOMPARE(layout.join(QLatin1Char(' ')), QStringLiteral("N2 N7 N6 - N46 N47 N39 - N53 N62 - N57 N59 (-)"));

    // An empty alink.txt is enough to show N64. The file is checked when a TMainForm is built, so
    // a second form over the same data module is needed to see it.
    QFile alink(QDir(fresh->folder()).filePath(QStringLiteral("alink.txt")));
    QVERIFY(alink.open(QIODevice::WriteOnly));
    alink.close();
    auto second = std::make_unique<TMainForm>(m_dm.get());
    QVERIFY(second->action(QStringLiteral("N64"))->isVisible());
}

void TestLauncher::menuItemsByName()
{
    ORL_FRESH_DB(fresh);
    registerAll();
    auto form = makeForm(fresh->folder());
    ScriptedDialogs script;
    // Hidden items are reached by name as well.
    QVERIFY(form->SearchMenuItemByName(QStringLiteral("N21")));
    QVERIFY(form->launcher()->findWindow(QStringLiteral("cusinput")));
    QVERIFY(form->SearchMenuItemByName(QStringLiteral("N20"))); // two levels down
    QVERIFY(form->launcher()->findWindow(QStringLiteral("stocklist")));
    QVERIFY(!form->SearchMenuItemByName(QStringLiteral("N99")));
    QVERIFY(form->SearchMenuItemByName(QStringLiteral("HelpAboutItem")));
    // The about item shows a message whose text is checked here.
    QVERIFY(script.lastText().contains(QStringLiteral("Orlenta")));
}

void TestLauncher::backgroundPicture()
{
    ORL_FRESH_DB(fresh);
    const QDir folder(fresh->folder());
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    // A red JPEG saved as main-backup.jpg before the form is built becomes the background.
    QVERIFY(red.save(folder.filePath(QStringLiteral("main-backup.jpg")), "JPG"));
    auto form = makeForm(fresh->folder());
    // Processing events lets the viewport take its final size before the scaled picture is
    // compared with it.
    QCoreApplication::processEvents();
    QCOMPARE(form->backgroundPicture().size(), form->mdiArea()->viewport()->size());

    // "&更換背景" copies the chosen file over main-backup.jpg, byte for byte.
    QImage blue(20, 20, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("image"))));
    // The chosen file is a PNG in the image subfolder. It is copied over main-backup.jpg
    // unchanged, so the stored file keeps PNG bytes despite its name.
    const QString chosen = folder.filePath(QStringLiteral("image/blue.png"));
    QVERIFY(blue.save(chosen, "PNG"));
    ScriptedDialogs script;
    // The next file dialog returns this path.
    script.answerFile(chosen);
    QVERIFY(form->SearchMenuItemByName(QStringLiteral("N67")));
    QFile copy(folder.filePath(QStringLiteral("main-backup.jpg")));
    QFile original(chosen);
    QVERIFY(copy.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), original.readAll());
    // The blue centre pixel shows that the form reloads the picture right after the copy.
    const QImage shown = form->backgroundPicture().toImage();
    QCOMPARE(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::blue));
}

void TestLauncher::closeSequence_data()
{
    QTest::addColumn<QString>("kind");
    // Kind "2" adds a backup question after the exit question when the operator leaves; kind "3"
    // asks only the exit question. questions lists the texts expected, in order.
    QTest::addColumn<bool>("leave");
    QTest::addColumn<bool>("backup");
    QTest::addColumn<QStringList>("questions");
    // No yes is queued, so the form stays open and no backup question follows.
    QTest::newRow("stay") << "2" << false << false << QStringList{"確定要離開嗎?"};
    QTest::newRow("leave, back up") << "2" << true << true << QStringList{"確定要離開嗎?", "是否要備份?"};
    QTest::newRow("leave, no backup") << "2" << true << false << QStringList{"確定要離開嗎?", "是否要備份?"};
    QTest::newRow("server database") << "3" << true << false << QStringList{"確定要離開嗎?"};
}

void TestLauncher::closeSequence()
{
    QFETCH(QString, kind);
    QFETCH(bool, leave);
    QFETCH(bool, backup);
    QFETCH(QStringList, questions);
    ORL_FRESH_DB(fresh);
    auto form = makeForm(fresh->folder());
    // Set after the form exists, so the kind is read at close time.
    m_dm->settings().kind = kind;
    QStringList started;
    // Records the program name instead of starting it; returning true reports a successful start.
    form->startProgram = [&started](const QString &p) {
        started << p;
        return true;
    };
    const QDir temp(m_dm->tempFolder());
    // The temp folder is seeded with a subfolder, a normal file and a hidden file. Leaving removes
    // both files, the hidden one included, but keeps the subfolder.
    QVERIFY(QDir().mkpath(temp.filePath(QStringLiteral("keep"))));
    for (const char *name : {"a.xlsx", ".hidden"}) {
        QFile f(temp.filePath(QLatin1String(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    ScriptedDialogs script;
    // Yes answers are used in order: the first for the exit question, the second for the backup
    // question.
    if (leave)
        script.answerYes();
    if (backup)
        script.answerYes();
    QCOMPARE(form->close(), leave);
    QCOMPARE(script.texts(), questions);
    QCOMPARE(script.shown().front().title, QStringLiteral("離開確認"));
    QCOMPARE(form->isVisible(), !leave);
    // A QDir built from a path sorts names by default, so ".hidden" comes before "a.xlsx".
    const QStringList left = temp.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(left, leave ? QStringList{"keep"} : QStringList({".hidden", "a.xlsx", "keep"}));
    QCOMPARE(started, backup ? QStringList{"backup"} : QStringList());
    // Starting the backup closes the database connection; without a backup it stays open even
    // after the form closes.
    QCOMPARE(TDataModule1::CUSConnection1().isOpen(), !backup);
}

void TestLauncher::tempCleanupStaysInProgramTemp_data()
{
    QTest::addColumn<QString>("temp"); // field 9; '@' is a folder outside the program folder
    // Windows-style paths relative to the program folder, as they appear in link.txt.
    QTest::newRow("the database folder") << ".\\database\\";
    QTest::newRow("the program folder") << ".\\";
    QTest::newRow("elsewhere") << "@";
}

// Leaving empties the program's own temp folder, whatever link.txt names as the temporary folder.
void TestLauncher::tempCleanupStaysInProgramTemp()
{
    QFETCH(QString, temp);
    ORL_FRESH_DB(fresh);
    // A folder outside the program folder; it and its keep.txt must survive.
    QTemporaryDir elsewhere;
    const QDir program(fresh->folder());
    for (const char *folder : {"temp", "database"})
        QVERIFY(program.mkpath(QLatin1String(folder)));
    const QStringList files{"database/keep.db", "temp/export.csv", "link.txt"};
    // QDir::filePath returns an absolute path unchanged, so the file outside is created at its own
    // location.
    for (const QString &name : files + QStringList{QDir(elsewhere.path()).filePath("keep.txt")}) {
        QFile f(program.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    auto form = makeForm(fresh->folder());
    // Kind "3" asks no backup question, so one yes closes the form.
    m_dm->settings().kind = QStringLiteral("3");
    // replace turns '@' into the outside folder's path; the other rows keep their relative paths.
    m_dm->settings().tempPath = QString(temp).replace(QLatin1Char('@'), elsewhere.path());
    ScriptedDialogs script;
    script.answerYes();
    QVERIFY(form->close());
    // Only the temp folder is emptied; the database folder, link.txt and the outside folder keep
    // their files.
    QVERIFY(!QFile::exists(program.filePath("temp/export.csv")));
    for (const char *kept : {"database/keep.db", "link.txt"})
        QVERIFY2(QFile::exists(program.filePath(QLatin1String(kept))), kept);
    QVERIFY(QFile::exists(QDir(elsewhere.path()).filePath("keep.txt")));
    // With SQLite, basedb.db sits in the database folder and must still be there after leaving.
    if (!orl::test::usingPostgres())
        QVERIFY(QFile::exists(program.filePath("database/basedb.db")));
}

void TestLauncher::dataLinkRefusals()
{
    ORL_FRESH_DB(fresh);
    registerAll();
    auto form = makeForm(fresh->folder());
    ScriptedDialogs script;
    // Open windows would stay on the old database.
    QVERIFY(form->launcher()->openModule(*findMenuItem(QStringLiteral("N17"))));
    // A refused N37 still returns true; the refusal shows up as the message and the absence of a
    // TfrmSetup child.
    QVERIFY(form->SearchMenuItemByName(QStringLiteral("N37")));
    QCOMPARE(script.lastText(), QStringLiteral("請先關閉所有視窗"));
    QVERIFY(!form->findChild<TfrmSetup *>());
    // Closing every window leaves only the rights to decide the next attempts.
    form->mdiArea()->closeAllSubWindows();

    // Only whoever may change the company settings changes the database.
    for (const char *flag : {"u_save", "u_view"}) {
        exec(fresh->db(), QStringLiteral("update acctright set %1 = 'N' where user_no = 'admin' and u_prog = 'A01'")
                              .arg(QLatin1String(flag)));
        script.clear();
        QVERIFY(form->SearchMenuItemByName(QStringLiteral("N37")));
        QCOMPARE(script.texts(), QStringList{"\n\r沒有權限!"});
        QVERIFY(!form->findChild<TfrmSetup *>());
    }
    // With both flags back to Y, the setup dialog opens as a visible modal child that findChild
    // can reach from the form.
    exec(fresh->db(), QStringLiteral("update acctright set u_view = 'Y', u_save = 'Y' where u_prog = 'A01'"));
    QVERIFY(form->SearchMenuItemByName(QStringLiteral("N37")));
    auto *setup = form->findChild<TfrmSetup *>();
    QVERIFY(setup && setup->isVisible() && setup->isModal());
}

// "資料轉移" starts the transfer program for whoever may change the company settings.
void TestLauncher::dataTransferNeedsTheRight()
{
    ORL_FRESH_DB(fresh);
    auto form = makeForm(fresh->folder());
    QStringList started;
    form->startProgram = [&started](const QString &p) {
        started << p;
        return true;
    };
    ScriptedDialogs script;
    // The flow launcher stays open: it holds no data.
    form->mdiArea()->addSubWindow(new QWidget)->setObjectName(QStringLiteral("flowimage"));
    // u_save at N alone on A01 is enough to refuse the transfer.
    exec(fresh->db(), QStringLiteral("update acctright set u_save = 'N' where user_no = 'admin' and u_prog = 'A01'"));
    QVERIFY(form->SearchMenuItemByName(QStringLiteral("N70")));
    QCOMPARE(script.texts(), QStringList{"\n\r沒有權限!"});
    QVERIFY(started.isEmpty());
    exec(fresh->db(), QStringLiteral("update acctright set u_save = 'Y' where u_prog = 'A01'"));
    QVERIFY(form->SearchMenuItemByName(QStringLiteral("N70")));
    QCOMPARE(started, QStringList{"transfer"});
    // The program keeps running: the copy reads the database beside it.
    QVERIFY(TDataModule1::CUSConnection1().isOpen());
}

// After a switch the session belongs to the old database: the login comes again, on the new one.
void TestLauncher::dataLinkSwitchAsksForNewLogin()
{
    ORL_FRESH_DB(fresh);
    QTemporaryDir settingsHome;
    // User-scope native settings are redirected into a temporary folder, so the test writes no
    // real user settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsHome.path());
    const QDir program(fresh->folder());
    QFile link(program.filePath(QStringLiteral("link.txt")));
    QVERIFY(link.open(QIODevice::WriteOnly));
    // link.txt is written with the line the fresh database reports.
    link.write(fresh->linkLine().toUtf8());
    link.close();
    // Target folder for the new SQLite database.
    QVERIFY(program.mkpath(QStringLiteral("分部")));
    auto form = makeForm(fresh->folder());
    // An old name that the new login must replace.
    session().userName = QStringLiteral("舊的人");
    ScriptedDialogs script;
    QVERIFY(form->SearchMenuItemByName(QStringLiteral("N37")));
    auto *setup = form->findChild<TfrmSetup *>();
    QVERIFY(setup);
    setup->ComboBox1->setCurrentIndex(setup->ComboBox1->findText(QStringLiteral("SQLite")));
    // The Windows-style relative folder is resolved against the program folder, as the database
    // names checked at the end show.
    setup->Edit6->setText(QStringLiteral(".\\分部\\"));
    // Answers are used in order: yes to making the database, then the new password typed twice.
    script.answerYes();                    // make the new database
    script.answerInput(QString("新密碼")); // admin of the new database sets a password
    script.answerInput(QString("新密碼"));
    QTimer driver; // the operator at the login that comes up
    bool loginShown = false;
    // The login comes up as a modal widget, so a timer polls every 20 ms and fills it in from the
    // event loop.
    connect(&driver, &QTimer::timeout, this, [&] {
        auto *login = qobject_cast<TTlogin *>(QApplication::activeModalWidget());
        if (!login)
            return;
        // Stopping first makes the handler act only once.
        driver.stop();
        loginShown = true;
        login->ComboBox1->setEditText(initialCompanyName());
        login->ComboBox2->setEditText(QStringLiteral("admin"));
        login->Edit1->clear();
        login->SpeedButton1Click();
    });
    driver.start(20);
    setup->btbtnCheckClick();
    QTRY_VERIFY(loginShown);
    QTRY_COMPARE(session().userName, QStringLiteral("admin"));
    // Every queued answer must have been used; on failure the message lists every dialog text
    // shown.
    QVERIFY2(script.allAnswersUsed(), qPrintable(script.texts().join(" | ")));
    QCOMPARE(session().company, initialCompanyName());
    // Both connections now point into the new folder, at basedb.db and zipcode.db.
    QCOMPARE(TDataModule1::CUSConnection1().databaseName(), program.filePath(QStringLiteral("分部/basedb.db")));
    QCOMPARE(TDataModule1::ADOConnection1().databaseName(), program.filePath(QStringLiteral("分部/zipcode.db")));
    QVERIFY(form->windowTitle().contains(QStringLiteral("admin")));
    QVERIFY(form->isVisible());
}

void TestLauncher::manualOpensThroughTheDesktop()
{
    ORL_FRESH_DB(fresh);
    auto form = makeForm(fresh->folder());
    QStringList opened;
    // Opening through the desktop is replaced by recording the path; an empty function clears the
    // hook at the end.
    setFileOpener([&opened](const QString &path) {
        opened << path;
        return true;
    });
    ScriptedDialogs script;
    QVERIFY(form->action(QStringLiteral("N5"))->isEnabled());
    QVERIFY(form->SearchMenuItemByName(QStringLiteral("N5")));
    QVERIFY(opened.isEmpty()); // no manual in this folder: the operator is told
    QVERIFY(script.lastText().contains(QStringLiteral("teach")));
    const QDir folder(fresh->folder());
    // Once teach/readme.html exists, the next trigger opens that exact path and shows no message.
    QVERIFY(folder.mkpath(QStringLiteral("teach")));
    QFile manual(folder.filePath(QStringLiteral("teach/readme.html")));
    QVERIFY(manual.open(QIODevice::WriteOnly));
    manual.close();
    script.clear();
    QVERIFY(form->SearchMenuItemByName(QStringLiteral("N5")));
    QCOMPARE(opened, QStringList{folder.filePath(QStringLiteral("teach/readme.html"))});
    QVERIFY(script.shown().empty());
    setFileOpener({});
}

void TestLauncher::dataBackupEndsAtOnce()
{
    ORL_FRESH_DB(fresh);
    auto form = makeForm(fresh->folder());
    QStringList started;
    form->startProgram = [&started](const QString &p) {
        started << p;
        return true;
    };
    ScriptedDialogs script;
    // N36 starts the backup program at once with no question, then the form hides and the
    // connection closes.
    QVERIFY(form->SearchMenuItemByName(QStringLiteral("N36")));
    QCOMPARE(started, QStringList{"backup"});
    QVERIFY(script.shown().empty());
    QVERIFY(!form->isVisible());
    QVERIFY(!TDataModule1::CUSConnection1().isOpen());

    // Without the program the operator is told.
    auto again = makeForm(fresh->folder());
    QVERIFY(!again->startBackup());
    QVERIFY(script.lastText().contains(QStringLiteral("backup")));
}

// Creates the application object and runs every private slot in declaration order.
QTEST_MAIN(TestLauncher)
#include "tst_launcher.moc"

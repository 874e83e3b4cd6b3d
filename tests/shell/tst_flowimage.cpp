/*
 * Exercises the launcher picture window Tflowimage, its rule object TflowimageLogic, and the
 * favourites panel Tfavor against a fresh test database. init resets the global session to the
 * initial company and the admin user. cleanup empties the module registry, shell services and file
 * opener, so each test starts with no factories. Window tests call registerFakes before makeForm,
 * so every menu module opens as a plain recorded widget while favor stays real; m_created then
 * shows which windows and program codes the launcher asked for. Favourites are checked by reading
 * the myfavor table back as rows ordered by sn.
 */
#include "core/datamodule.h"
#include "core/dataset.h"
#include "core/favourites.h"
#include "core/referencedata.h"
#include "core/session.h"
#include "core/sqldialect.h"
#include "framework/desktop.h"
#include "framework/dialogs.h"
#include "framework/moduleregistry.h"
#include "framework/shellservices.h"
#include "shell/launcher.h"
#include "shell/mainform.h"
#include "shell/mainmenu.h"
#include "shell/tfavor.h"
#include "shell/tflowimage.h"
#include "support/rows.h"
#include "support/testdb.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>
#include <QtTest>
#include <memory>

using namespace orl;
using namespace orl::test;

namespace {

// Records one factory call: the window name and program code that the launcher passed in its
// ModuleContext.
struct Created {
    QString windowName;
    QString programCode;
};

// Returns the stored favourites of one company and user, ordered by sn: position, caption, menu
// item, window name and path. The expected values below show the columns joined by '|', with blank
// fields as empty text.
QStringList favourites(const QString &comp = initialCompanyName(), const QString &user = QStringLiteral("admin"))
{
    return stored(QStringLiteral("select sn, u_progname, itemname, u_prog, out_path from myfavor "
                                 "where comp_no = ? and user_no = ? order by sn"),
                  {comp, user});
}

// Inserts an external favourite straight into the table, with empty menu item and window name, so
// it points only at a path. The given sn is stored as is and does not pass through the panel's or
// the toolbar's add rules.
void addExternal(const QString &comp, const QString &user, int sn, const QString &caption, const QString &path)
{
    exec(TDataModule1::CUSConnection1(),
         QStringLiteral("insert into myfavor (comp_no, user_no, sn, itemname, u_progname, u_prog, out_path) "
                        "values (?, ?, ?, '', ?, '', ?)"),
         {comp, user, sn, caption, path});
}

} // namespace

class TestFlowimage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // The launcher's rules.
    void hover_data();
    void hover();
    void slide();
    void openingDecision_data();
    void openingDecision();

    // The launcher window.
    void eightWindowsWithTheLauncherWhileTheMenuOpensTwoMore();
    void openModuleComesForwardMaximised();
    void picturesFollowTheRegistryAndRights();
    void reloginAndExit();
    void captionAndBarButton();

    // Favourites.
    void buttonCells_data();
    void buttonCells();
    void addingFromTheToolbar();
    void outPath_data();
    void outPath();
    void buttonsOpenMenuItemsAndPrograms();
    void panelMessagesAndSaving();
    void panelOrderReversesAndLeavingDrops();
    void randomEditsKeepTheList();

private:
    void registerFakes(const QStringList &except = {});
    std::unique_ptr<TMainForm> makeForm(const QString &folder);
    // The fake factories fill this in call order; init clears it, so its size counts the modules a
    // single test created.
    std::vector<Created> m_created;
    // Owns the data module behind the form from makeForm; cleanup resets it after the registry and
    // services are emptied.
    std::unique_ptr<TDataModule1> m_dm;
    // Scratch folder for the programs, files and links used as favourite paths; it belongs to the
    // test object, so all tests of one run share it.
    QTemporaryDir m_home;
};

void TestFlowimage::init()
{
    // Assigns a whole new Session first, so fields set by an earlier test do not carry over; the
    // favourite helpers default to this company and user.
    session() = Session();
    session().company = initialCompanyName();
    session().userNo = session().loginUserNo = QStringLiteral("admin");
    m_created.clear();
}

void TestFlowimage::cleanup()
{
    // Removes each registered factory by name, so the next test's registerFakes starts from an
    // empty registry.
    for (const QString &name : modules().names())
        modules().remove(name);
    shellServices() = ShellServices();
    // Clears the opener that buttonsOpenMenuItemsAndPrograms installs to record files handed to
    // the desktop.
    setFileOpener({});
    m_dm.reset();
}

void TestFlowimage::registerFakes(const QStringList &except)
{
    // Each fake appends its context to m_created and returns a 300 by 200 widget titled with the
    // form name, so the launcher's windows can be counted without the real modules.
    for (const ModuleEntry &m : moduleEntries()) {
        // favor is skipped here because the real Tfavor is registered below; a form name listed in
        // except is left unregistered, so its picture appears dimmed.
        if (m.formName == QLatin1String("favor") || except.contains(m.formName))
            continue;
        const QString name = m.formName;
        // name is captured by value because the loop variable ends with the iteration; this is
        // captured so the lambda can reach m_created when the launcher calls it later.
        modules().add(name, [this, name](QWidget *parent, const ModuleContext &c) {
            m_created.push_back({c.windowName, c.programCode});
            auto *w = new QWidget(parent);
            w->setWindowTitle(name);
            w->resize(300, 200);
            return w;
        });
    }
    // The clock factory ignores the parent and records nothing, so opening it adds no sub-window;
    // the picture test counts on this when it clicks the clock.
    if (!except.contains(QStringLiteral("clock")))
        modules().add(QStringLiteral("clock"), [](QWidget *, const ModuleContext &) { return new QWidget; });
    modules().add(QStringLiteral("favor"),
                  [](QWidget *parent, const ModuleContext &c) { return new Tfavor(parent, c); });
}

std::unique_ptr<TMainForm> TestFlowimage::makeForm(const QString &folder)
{
    // The data module is built first because the form takes a raw pointer to it; the form each
    // test gets back is local to the test body, so it is destroyed before cleanup resets m_dm.
    m_dm = std::make_unique<TDataModule1>(folder);
    auto form = std::make_unique<TMainForm>(m_dm.get());
    session().programFolder = QStringLiteral(ORLENTA_SOURCE_DIR);
    // 1024 by 768 is the main window size against which captionAndBarButton checks the launcher's
    // placement.
    form->resize(1024, 768);
    form->show();
    return form;
}

// Events: "m<n>" mouse over picture n, "d<n>" button down on it, "b" mouse over the background.
void TestFlowimage::hover_data()
{
    // lit is the set of lit pictures, and remembered is the name the logic keeps for the last
    // hovered one. "m18 b" and "b d4 b" show that the background puts out a picture lit by
    // hovering but not one lit by a press.
    QTest::addColumn<QString>("events");
    QTest::addColumn<QList<int>>("lit");
    QTest::addColumn<QString>("remembered");
    QTest::newRow("over one") << "m18" << QList<int>{18} << "sb18";
    QTest::newRow("to another") << "m18 m4" << QList<int>{4} << "sb4";
    QTest::newRow("background puts out") << "m18 b" << QList<int>{} << "mpic";
    QTest::newRow("press keeps the lit one") << "m18 d4" << QList<int>{4, 18} << "sb18";
    QTest::newRow("same picture again") << "m18 d4 m18" << QList<int>{4, 18} << "sb18";
    QTest::newRow("press then background") << "b d4 b" << QList<int>{4} << "mpic";
    QTest::newRow("back from background") << "m6 b m6" << QList<int>{6} << "sb6";
}

void TestFlowimage::hover()
{
    QFETCH(QString, events);
    QFETCH(QList<int>, lit);
    QFETCH(QString, remembered);
    TflowimageLogic logic;
    // A token is exactly "b", starts with m, or is taken as a press; the number after the letter
    // is the picture.
    for (const QString &e : events.split(QLatin1Char(' '))) {
        if (e == QLatin1String("b"))
            logic.mouseMoveOnBackground();
        else if (e.startsWith(QLatin1Char('m')))
            logic.mouseMoveOnPicture(e.mid(1).toInt());
        else
            logic.mouseDownOnPicture(e.mid(1).toInt());
    }
    // The row "m18 d4" expects {4, 18}, so lit() is ordered by number, not by event order.
    QCOMPARE(QList<int>(logic.lit().begin(), logic.lit().end()), lit);
    QCOMPARE(logic.remembered(), remembered);
}

void TestFlowimage::slide()
{
    using Places = QList<QPair<int, bool>>;
    auto places = [](const TflowimageLogic &l) {
        Places out;
        for (const auto &i : l.items())
            out << qMakePair(i.left, i.visible);
        return out;
    };
    TflowimageLogic logic;
    // Nothing has been opened yet, so the first tick has no work and reports false.
    QVERIFY(!logic.tick());
    logic.openHelp();
    QCOMPARE(places(logic), (Places{{7, true}, {7, true}, {7, true}}));
    // Out: 5 pixels a tick, each item stops at its own distance, the timer with the last.
    const std::map<int, Places> out = {
        {1, {{39, true}, {46, true}, {52, true}}},
        {15, {{109, true}, {116, true}, {122, true}}},
        {27, {{109, true}, {176, true}, {182, true}}},
        {39, {{109, true}, {176, true}, {242, true}}},
    };
    for (int tick = 1; tick <= 39; ++tick) {
        // tick() returns true while any item is still moving and false on the tick the last one
        // stops.
        QCOMPARE(logic.tick(), tick < 39);
        if (out.count(tick))
            QCOMPARE(places(logic), out.at(tick));
    }
    QVERIFY(!logic.sliding());

    // Back: 15 a tick, the third first, the others following, all gone when the timer stops.
    logic.closeHelp();
    // From tick 9 all three move 15 a tick, from 44 to -1 by tick 12; at tick 13 they reach -16
    // and -9, are hidden, and tick() returns false.
    const std::map<int, Places> back = {
        {1, {{109, true}, {176, true}, {171, true}}},   {5, {{109, true}, {111, true}, {111, true}}},
        {9, {{44, true}, {51, true}, {51, true}}},      {12, {{-1, true}, {6, true}, {6, true}}},
        {13, {{-16, false}, {-9, false}, {-9, false}}},
    };
    for (int tick = 1; tick <= 13; ++tick) {
        QCOMPARE(logic.tick(), tick < 13);
        if (back.count(tick))
            QCOMPARE(places(logic), back.at(tick));
    }
    // Opened again halfway back, the items start from under the button.
    logic.openHelp();
    logic.tick();
    logic.closeHelp();
    QVERIFY(logic.sliding());
}

void TestFlowimage::openingDecision_data()
{
    // open is the number of module windows already open, alreadyOpen says whether this picture's
    // module is one of them, and registered says whether its factory exists.
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("open");
    QTest::addColumn<bool>("alreadyOpen");
    QTest::addColumn<bool>("registered");
    QTest::addColumn<int>("decision");
    QTest::newRow("opens") << 18 << 7 << false << true << int(FlowOpen::OpenModule);
    // With 7 open, an eighth still opens; at 8 a new one is refused, but one already open is only
    // brought forward. The clock row opens at 9, so the limit does not apply to it, and an
    // unregistered picture is inert.
    QTest::newRow("eighth is too many") << 18 << 8 << false << true << int(FlowOpen::TooMany);
    QTest::newRow("open one forward, at the limit") << 18 << 8 << true << true << int(FlowOpen::BringForward);
    QTest::newRow("open one forward") << 18 << 3 << true << true << int(FlowOpen::BringForward);
    QTest::newRow("unregistered is inert") << 10 << 1 << false << false << int(FlowOpen::Inert);
    QTest::newRow("clock unchecked") << 13 << 9 << false << true << int(FlowOpen::OpenClock);
    QTest::newRow("clock missing") << 13 << 1 << false << false << int(FlowOpen::Inert);
}

void TestFlowimage::openingDecision()
{
    QFETCH(int, number);
    QFETCH(int, open);
    QFETCH(bool, alreadyOpen);
    QFETCH(bool, registered);
    QFETCH(int, decision);
    // findFlowPicture is dereferenced without a check, so each row's number must name an existing
    // picture.
    QCOMPARE(int(TflowimageLogic::decideOpening(*findFlowPicture(number), open, alreadyOpen, registered)), decision);
}

void TestFlowimage::eightWindowsWithTheLauncherWhileTheMenuOpensTwoMore()
{
    ORL_FRESH_DB(fresh);
    registerFakes();
    auto form = makeForm(fresh->folder());
    Tflowimage *flow = Tflowimage::create(form.get());
    ScriptedDialogs script;
    // Seven menu items plus the launcher's own window make the eight sub-windows checked next.
    const char *items[] = {"N14", "N15", "N44", "N42", "N51", "N52", "N61"};
    for (const char *item : items)
        QVERIFY(form->launcher()->openModule(*findMenuItem(QLatin1String(item))));
    QCOMPARE(form->mdiArea()->subWindowList().size(), 8);
    // Picture 18 at the limit shows the too-many message and does not open numinput.
    flow->modulePictureClick(18);
    QCOMPARE(script.lastText(), QStringLiteral("\n\r超過最大模組數!請先關閉其他模組"));
    QVERIFY(!form->launcher()->findWindow(QStringLiteral("numinput")));
    // The menu's limit is ten.
    QVERIFY(form->launcher()->openModule(*findMenuItem(QStringLiteral("N17"))));
    QVERIFY(form->launcher()->openModule(*findMenuItem(QStringLiteral("N55"))));
    QCOMPARE(form->mdiArea()->subWindowList().size(), 10);
}

void TestFlowimage::openModuleComesForwardMaximised()
{
    ORL_FRESH_DB(fresh);
    registerFakes();
    auto form = makeForm(fresh->folder());
    Tflowimage *flow = Tflowimage::create(form.get());
    ScriptedDialogs script;
    flow->modulePictureClick(18);
    // The first click on picture 18 opens numinput with program code B01.
    QMdiSubWindow *members = form->launcher()->findWindow(QStringLiteral("numinput"));
    QVERIFY(members);
    QCOMPARE(m_created.back().programCode, QStringLiteral("B01"));
    // The launcher window is made active so that the second click has to bring numinput forward.
    form->mdiArea()->setActiveSubWindow(form->launcher()->findWindow(QStringLiteral("flowimage")));
    flow->modulePictureClick(18);
    // The second click creates nothing new, activates the existing window maximised, and shows no
    // dialog.
    QCOMPARE(m_created.size(), size_t(1));
    QCOMPARE(form->mdiArea()->activeSubWindow(), members);
    QVERIFY(members->isMaximized());
    QVERIFY(script.shown().empty());
}

void TestFlowimage::picturesFollowTheRegistryAndRights()
{
    ORL_FRESH_DB(fresh);
    // With memlist and clock left unregistered, pictures 10 and 13 start dimmed, and clicking them
    // opens and shows nothing.
    registerFakes({QStringLiteral("memlist"), QStringLiteral("clock")});
    auto form = makeForm(fresh->folder());
    Tflowimage *flow = Tflowimage::create(form.get());
    ScriptedDialogs script;
    // Unregistered: dimmed and inert; hovering doesn't light it.
    QVERIFY(flow->isDimmed(10));
    QVERIFY(flow->isDimmed(13));
    QVERIFY(!flow->isDimmed(18));
    flow->modulePictureClick(10);
    flow->modulePictureClick(13);
    QCOMPARE(form->mdiArea()->subWindowList().size(), 1);
    QVERIFY(script.shown().empty());
    // The hidden pictures are left out.
    QCOMPARE(flow->modulePictures.size(), size_t(18));
    for (const char *hidden : {"Image7", "Image26", "Image13"})
        QVERIFY(!flow->findChild<QLabel *>(QLatin1String(hidden)));

    // Registered later: lights up by itself.
    modules().add(QStringLiteral("clock"), [](QWidget *, const ModuleContext &) { return new QWidget; });
    // refreshPictures undims picture 13 once clock is registered. Its click goes to the clock
    // factory, which makes no sub-window, so the count stays at one.
    flow->refreshPictures();
    QVERIFY(!flow->isDimmed(13));
    flow->modulePictureClick(13);
    QCOMPARE(form->mdiArea()->subWindowList().size(), 1);

    // Rights are read when the picture is clicked: with u_view cleared for F01, picture 4 shows
    // the no-rights message and rent1_F is not opened.
    exec(fresh->db(), QStringLiteral("update acctright set u_view = 'N' where u_prog = 'F01'"));
    flow->modulePictureClick(4);
    QCOMPARE(script.lastText(), QStringLiteral("\n\r沒有權限!"));
    QVERIFY(!form->launcher()->findWindow(QStringLiteral("rent1_F")));
}

void TestFlowimage::reloginAndExit()
{
    ORL_FRESH_DB(fresh);
    registerFakes();
    auto form = makeForm(fresh->folder());
    Tflowimage *flow = Tflowimage::create(form.get());
    QStringList started;
    bool released = false;
    // Both hooks are replaced so the relogin path can be seen without starting a process or
    // touching a real lock.
    flow->startProgram = [&](const QString &p) {
        started << p;
        return true;
    };
    flow->releaseInstanceLock = [&] { released = true; };
    {
        // Each ScriptedDialogs lives in its own block, so its scripted answer and recorded dialogs
        // cover one click only.
        ScriptedDialogs script;
        // Answering No to the relogin question leaves the program unstarted, the lock kept and the
        // form shown.
        script.answerNo();
        flow->Image32Click();
        QCOMPARE(script.shown().at(0).title, QStringLiteral("登出確認"));
        QCOMPARE(script.shown().at(0).text, QStringLiteral("確定要重新登錄嗎?"));
        QVERIFY(started.isEmpty() && !released && form->isVisible());
    }
    {
        ScriptedDialogs script;
        script.answerNo();
        flow->Image29Click();
        QCOMPARE(script.lastText(), QStringLiteral("確定要離開嗎?"));
        QVERIFY(form->isVisible());
    }
    {
        ScriptedDialogs script;
        script.answerYes();
        // On Yes, the main database connection is closed and the form hidden as well as the
        // program restarted.
        flow->Image32Click();
        // The lock goes before the new instance starts, by the program's absolute path.
        QVERIFY(released);
        QCOMPARE(started, QStringList{flow->programFile});
        QVERIFY(QDir::isAbsolutePath(started.first()));
        QVERIFY(!QSqlDatabase::database(QLatin1String(TDataModule1::kMain), false).isOpen());
        QVERIFY(!form->isVisible());
    }
}

void TestFlowimage::captionAndBarButton()
{
    ORL_FRESH_DB(fresh);
    registerFakes();
    auto form = makeForm(fresh->folder());
    form->setWindowTitle(QStringLiteral("Orlenta"));
    Tflowimage::create(form.get());
    // Whole and centred in a 1024 x 768 main window, below the menu and above the bar.
    QApplication::processEvents();
    QMdiSubWindow *sub = form->launcher()->findWindow(QStringLiteral("flowimage"));
    const QRect room = form->mdiArea()->viewport()->rect();
    QVERIFY2(room.contains(sub->geometry()), qPrintable(QStringLiteral("%1x%2").arg(room.width()).arg(room.height())));
    QVERIFY(qAbs(sub->geometry().center().x() - room.center().x()) <= 1);
    // The first bar button belongs to the launcher window, and the bar's first window name is
    // flowimage.
    QCOMPARE(form->launcher()->barButtons().front()->text(), QStringLiteral("精靈"));
    QCOMPARE(form->launcher()->barWindowNames().front(), QStringLiteral("flowimage"));

    const QString file = QDir(fresh->folder()).filePath(QStringLiteral("KAVRO"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.setFileTime(QDateTime(QDate(2026, 3, 9), QTime(12, 0)), QFileDevice::FileModificationTime);
    f.close();
    // versionSuffix reads the file's modification time set just above; a file name that does not
    // exist gives an empty string.
    QCOMPARE(Tflowimage::versionSuffix(file), QStringLiteral(" Ver:26.03"));
    QCOMPARE(Tflowimage::versionSuffix(file + QStringLiteral("x")), QString());
}

void TestFlowimage::buttonCells_data()
{
    // Positions 1 to 15 fill five rows of three: for sn 8, the row is (8-1)/3 = 2 and the column
    // is (8-1)%3 = 1. Positions 0 and 16 have no cell.
    QTest::addColumn<int>("sn");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::newRow("0") << 0 << -1 << -1;
    QTest::newRow("1") << 1 << 0 << 0;
    QTest::newRow("3") << 3 << 0 << 2;
    QTest::newRow("4") << 4 << 1 << 0;
    QTest::newRow("8") << 8 << 2 << 1;
    QTest::newRow("15") << 15 << 4 << 2;
    QTest::newRow("16") << 16 << -1 << -1;
}

void TestFlowimage::buttonCells()
{
    QFETCH(int, sn);
    QFETCH(int, row);
    QFETCH(int, column);
    const std::optional<FavouriteCell> cell = favouriteCell(sn);
    // A missing cell is compared as -1 in both row and column.
    QCOMPARE(cell ? cell->row : -1, row);
    QCOMPARE(cell ? cell->column : -1, column);
}

void TestFlowimage::addingFromTheToolbar()
{
    ORL_FRESH_DB(fresh);
    const QString comp = initialCompanyName();
    const QSqlDatabase db = fresh->db();
    ScriptedDialogs script;
    // addFavourite stores the window's module row at the next position and reports done; the same
    // window a second time is refused as a duplicate.
    addFavourite(nullptr, QStringLiteral("numinput"));
    QCOMPARE(script.shown().back().title, QStringLiteral("加入最愛"));
    QCOMPARE(script.lastText(), QStringLiteral("加入完成!"));
    addFavourite(nullptr, QStringLiteral("numinput"));
    QCOMPARE(script.lastText(), QStringLiteral("重複加入!"));
    // Two rows for the window: the first, the visible menu item.
    addFavourite(nullptr, QStringLiteral("acctlist2"));
    addFavourite(nullptr, QStringLiteral("service"));
    QCOMPARE(favourites(),
             (QStringList{"1|會員資料|N17|numinput|", "2|會費收款|N52|acctlist2|", "3|報名作業|N34|service|"}));
    // No module row: nothing stored, nothing said.
    script.clear();
    addFavourite(nullptr, QStringLiteral("flowimage"));
    QVERIFY(script.shown().empty());
    QCOMPARE(favourites().size(), 3);

    // Next is one above the highest, whatever lies between; per company and user.
    addExternal(comp, QStringLiteral("admin"), 15, QStringLiteral("x"), QStringLiteral("/tmp"));
    // With sn 15 already taken, premon goes to 16, past the fifteen buttons; that gives
    // AddedWithoutButton, and the next position becomes 17.
    QCOMPARE(addModuleFavourite(db, comp, QStringLiteral("admin"), QStringLiteral("premon")).outcome,
             FavouriteAdd::AddedWithoutButton);
    QCOMPARE(nextFavouritePosition(db, comp, QStringLiteral("admin")), 17);
    // A second user and a second company each start counting at position 1.
    const FavouriteAddResult other = addModuleFavourite(db, comp, QStringLiteral("amy"), QStringLiteral("numinput"));
    QCOMPARE(other.outcome, FavouriteAdd::Added);
    QCOMPARE(other.position, 1);
    QCOMPARE(
        addModuleFavourite(db, QStringLiteral("分公司"), QStringLiteral("admin"), QStringLiteral("numinput")).position,
        1);
    // The sixteenth is stored and the operator told it has no button.
    QVERIFY(favouriteAddMessage({FavouriteAdd::AddedWithoutButton, 16}).startsWith(QStringLiteral("加入完成!\n")));
    // The message for a stored favourite without a button begins with the done text and names its
    // position.
    QVERIFY(favouriteAddMessage({FavouriteAdd::AddedWithoutButton, 16}).contains(QStringLiteral("16")));
}

void TestFlowimage::outPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("reason");
    // The files and links are made in m_home while the data is set up, so they exist when the rows
    // run; the dangling link points at a name that is never created.
    const QString dir = m_home.path();
    QVERIFY(QFile(dir + QStringLiteral("/tool")).open(QIODevice::WriteOnly));
    QFile::link(dir + QStringLiteral("/tool"), dir + QStringLiteral("/link"));
    QFile::link(dir + QStringLiteral("/gone"), dir + QStringLiteral("/dangling"));
    QTest::newRow("file") << dir + "/tool" << true << "";
    QTest::newRow("folder") << dir << true << "";
    QTest::newRow("link to a file") << dir + "/link" << true << "";
    QTest::newRow("dangling link") << dir + "/dangling" << false << "找不到";
    QTest::newRow("relative") << "bin/sh" << false << "完整的路徑";
    QTest::newRow("dot relative") << "./tool" << false << "完整的路徑";
    QTest::newRow("web address") << "http://example.com/x" << false << "網址";
    QTest::newRow("file url") << "file:///bin/sh" << false << "網址";
    QTest::newRow("arguments") << dir + "/tool -x" << false << "參數";
    QTest::newRow("missing") << dir + "/nothing" << false << "找不到";
    QTest::newRow("control character") << dir + "/tool\n" << false << "控制字元";
    // A slash and 255 letters make a 256-character path, which is refused with a message that
    // names 255.
    QTest::newRow("too long") << "/" + QString(255, QLatin1Char('a')) << false << "255";
    QTest::newRow("empty") << "" << false << "完整的路徑";
}

void TestFlowimage::outPath()
{
    QFETCH(QString, path);
    QFETCH(bool, accepted);
    QFETCH(QString, reason);
    const OutPathCheck check = checkOutPath(path);
    QCOMPARE(check.ok(), accepted);
    if (accepted) {
        // An accepted path comes back in canonical form, so a link resolves to the file it points
        // at.
        QCOMPARE(check.path, QFileInfo(path).canonicalFilePath());
    } else {
        QVERIFY2(check.error.contains(reason), qPrintable(check.error));
        // A refusal starts with up to the first 20 characters of the path; an empty path has
        // nothing to echo.
        if (!path.isEmpty())
            QVERIFY(check.error.startsWith(path.left(20)));
    }
}

void TestFlowimage::buttonsOpenMenuItemsAndPrograms()
{
    ORL_FRESH_DB(fresh);
    registerFakes();
    auto form = makeForm(fresh->folder());
    const QString comp = initialCompanyName();
    const QString dir = m_home.path();
    QFile program(dir + QStringLiteral("/prog"));
    QVERIFY(program.open(QIODevice::WriteOnly));
    program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    program.close();
    QVERIFY(QFile(dir + QStringLiteral("/notes.txt")).open(QIODevice::WriteOnly));
    // The hidden N1 opens the fee collection under C02.
    exec(fresh->db(),
         QStringLiteral("insert into myfavor (comp_no, user_no, sn, itemname, u_progname, u_prog) values "
                        "(?, 'admin', 1, 'N1', '學生繳費', 'acctlist2')"),
         {comp});
    addExternal(comp, QStringLiteral("admin"), 2, QStringLiteral("程式"), dir + QStringLiteral("/prog"));
    addExternal(comp, QStringLiteral("admin"), 3, QStringLiteral("筆記"), dir + QStringLiteral("/notes.txt"));
    addExternal(comp, QStringLiteral("admin"), 4, QStringLiteral("網頁"), QStringLiteral("http://example.com"));
    addExternal(comp, QStringLiteral("admin"), 16, QStringLiteral("多的"), dir);
    addExternal(QStringLiteral("分公司"), QStringLiteral("admin"), 5, QStringLiteral("別家"), dir);

    QMdiSubWindow *sub = form->launcher()->openModule(QStringLiteral("favor"), QString(), QString(), true, false);
    QVERIFY(sub);
    auto *favor = qobject_cast<Tfavor *>(sub->widget());
    QVERIFY(favor);
    QStringList shown;
    // Only the fifteen buttons are scanned; each visible caption is collected with its 1-based
    // number.
    for (int i = 0; i < 15; ++i)
        if (!favor->bt_label[size_t(i)]->isHidden())
            shown << QStringLiteral("%1:%2").arg(i + 1).arg(favor->bt_label[size_t(i)]->text());
    QCOMPARE(shown, (QStringList{"1:學生繳費", "2:程式", "3:筆記", "4:網頁"}));
    // The fifth button has no row at sn 5, so its picture is not shown.
    QVERIFY(!favor->btImage[4]->isVisible());

    QStringList started;
    QStringList opened;
    favor->startProgram = [&](const QString &p) {
        started << p;
        return true;
    };
    setFileOpener([&](const QString &p) {
        opened << p;
        return true;
    });
    ScriptedDialogs script;
    // Button 1 opens acctlist2 through the hidden N1 with code C02. Button 2 starts the executable
    // and button 3 hands the text file to the opener, both by canonical path and without a dialog.
    favor->btLabelClick(1);
    QCOMPARE(m_created.back().windowName, QStringLiteral("acctlist2"));
    QCOMPARE(m_created.back().programCode, QStringLiteral("C02"));
    favor->btLabelClick(2);
    favor->btLabelClick(3);
    QCOMPARE(started, QStringList{QFileInfo(dir + QStringLiteral("/prog")).canonicalFilePath()});
    QCOMPARE(opened, QStringList{QFileInfo(dir + QStringLiteral("/notes.txt")).canonicalFilePath()});
    QVERIFY(script.shown().empty());
    // A web address is neither started nor opened; the message shown starts with the address.
    favor->btLabelClick(4);
    QVERIFY(script.lastText().startsWith(QStringLiteral("http://example.com")));
    QCOMPARE(started.size() + opened.size(), 2);

    // Opened a second time from the launcher's picture it comes forward.
    Tflowimage *flow = Tflowimage::create(form.get());
    // favorbtmClick finds the favor window already open and activates it instead of creating a
    // second one.
    flow->favorbtmClick();
    QCOMPARE(form->mdiArea()->activeSubWindow(), sub);
}

void TestFlowimage::panelMessagesAndSaving()
{
    ORL_FRESH_DB(fresh);
    registerFakes();
    auto form = makeForm(fresh->folder());
    Tfavor favor(nullptr);
    favor.Button1Click();
    QVERIFY(!favor.Panel1->isHidden());
    ScriptedDialogs script;
    struct Case {
        QString caption;
        QString path;
        QString message;
    };
    // Each refused entry shows the data-error title. An empty caption, an empty path, a relative
    // path and a web address are all refused, and the last two echo the path first.
    const std::vector<Case> refused = {
        {"", "/tmp", "程式名稱不可以為空!"},
        {"x", "", "程式路徑不可以為空!"},
        {"x", "tmp", "tmp\n"},
        {"x", "http://example.com", "http://example.com\n"},
    };
    for (const Case &c : refused) {
        favor.Edit1->setText(c.caption);
        favor.Edit2->setText(c.path);
        favor.sbinsertClick();
        QVERIFY2(script.lastText().startsWith(c.message), qPrintable(script.lastText()));
        QCOMPARE(script.shown().back().title, QStringLiteral("資料錯誤"));
    }
    QVERIFY(favourites().isEmpty());

    favor.Edit1->setText(QStringLiteral("暫存"));
    favor.Edit2->setText(m_home.path());
    favor.sbinsertClick();
    // An external entry gets position 1, with an empty menu item and window name.
    QCOMPARE(favourites(), QStringList{"1|暫存|||" + m_home.path()});
    // The boxes keep their text.
    QCOMPARE(favor.Edit1->text(), QStringLiteral("暫存"));

    // A module from the drop-down, hidden items included; once only.
    const int n1 = favor.ComboBox1->findData(QStringLiteral("N1"));
    QVERIFY(n1 > 0);
    QVERIFY(favor.ComboBox1->itemText(n1).contains(QStringLiteral("學生繳費")));
    favor.ComboBox1->setCurrentIndex(n1);
    favor.sbinsertClick();
    QCOMPARE(favourites(), (QStringList{"1|暫存|||" + m_home.path(), "2|學生繳費|N1|acctlist2|"}));
    favor.sbinsertClick();
    QCOMPARE(script.lastText(), QStringLiteral("重複加入!"));

    // Another workstation adds the same module meanwhile: the save is refused and nothing written.
    favor.ComboBox1->setCurrentIndex(favor.ComboBox1->findData(QStringLiteral("N17")));
    addModuleFavourite(fresh->db(), initialCompanyName(), QStringLiteral("admin"), QStringLiteral("numinput"));
    favor.sbinsertClick();
    QVERIFY(script.lastText().startsWith(QStringLiteral("重複加入!")));
    // Three rows remain: the numinput row added from outside is stored, and the panel's own save
    // of it is not.
    QCOMPARE(favourites().size(), 3);

    // Deleting is held until saved.
    favor.BitBtn1Click();
    favor.Button1Click();
    // The panel lists rows from the highest position down, so first() is numinput at 3. After the
    // delete, the post numbers the rest in panel order, putting the module at 1 and the path at 2.
    favor.favorQuery->first();
    favor.sbdeleteClick();
    QCOMPARE(favourites().size(), 3);
    QVERIFY(favor.sbpostClick());
    QCOMPARE(favourites(), (QStringList{"1|學生繳費|N1|acctlist2|", "2|暫存|||" + m_home.path()}));
}

void TestFlowimage::panelOrderReversesAndLeavingDrops()
{
    ORL_FRESH_DB(fresh);
    registerFakes();
    auto form = makeForm(fresh->folder());
    const QString comp = initialCompanyName();
    for (int sn = 1; sn <= 3; ++sn)
        addExternal(comp, QStringLiteral("admin"), sn, QStringLiteral("p%1").arg(sn), m_home.path());
    addExternal(comp, QStringLiteral("amy"), 1, QStringLiteral("amy's"), m_home.path());
    auto order = [] {
        QStringList out;
        for (const QString &row : favourites())
            out << row.section(QLatin1Char('|'), 0, 1);
        return out;
    };
    Tfavor favor(nullptr);
    ScriptedDialogs script;
    favor.Button1Click();
    QVERIFY(favor.sbpostClick());
    // The panel shows p3, p2, p1, and a save numbers the rows in that order, so each reopen and
    // save reverses the stored order.
    QCOMPARE(order(), (QStringList{"1|p3", "2|p2", "3|p1"}));
    // Saving again without reopening numbers the same way.
    QVERIFY(favor.sbpostClick());
    QCOMPARE(order(), (QStringList{"1|p3", "2|p2", "3|p1"}));
    favor.BitBtn1Click();
    favor.Button1Click();
    // Alt+S on the caption box saves. The reopened panel lists p1 first, so the order turns back.
    QTest::keyClick(favor.Edit1, Qt::Key_S, Qt::AltModifier);
    QCOMPARE(order(), (QStringList{"1|p1", "2|p2", "3|p3"}));

    // "離開" drops what was not saved.
    favor.favorQuery->first();
    // first() is p3 at position 3. Leaving without saving keeps it, its third button stays
    // visible, and the second user's row is untouched.
    favor.sbdeleteClick();
    favor.BitBtn1Click();
    QCOMPARE(order(), (QStringList{"1|p1", "2|p2", "3|p3"}));
    QVERIFY(!favor.bt_label[2]->isHidden());
    QCOMPARE(favourites(comp, QStringLiteral("amy")).size(), 1);
    QVERIFY(script.shown().empty());
}

void TestFlowimage::randomEditsKeepTheList()
{
    ORL_FRESH_DB(fresh);
    registerFakes();
    auto form = makeForm(fresh->folder());
    const QSqlDatabase db = fresh->db();
    const QStringList windows = {"numinput", "acctlist2", "service", "premon", "class_set", "memlist"};
    const QStringList comps = {initialCompanyName(), QStringLiteral("分公司")};
    const QStringList users = {QStringLiteral("admin"), QStringLiteral("amy")};
    // The fixed seed makes the sequence of company, user and steps the same on every run.
    QRandomGenerator random(2718);
    ScriptedDialogs script;
    for (int round = 0; round < 12; ++round) {
        session().company = comps.at(random.bounded(2));
        session().userNo = users.at(random.bounded(2));
        // A new panel each round opens for the company and user just picked.
        Tfavor favor(nullptr);
        favor.Button1Click();
        for (int step = 0; step < 8; ++step) {
            // Each step is an outside add, a panel insert, a delete of a random record, or a save.
            switch (random.bounded(4)) {
            case 0:
                addModuleFavourite(db, session().company, session().userNo, windows.at(random.bounded(6)));
                break;
            case 1:
                favor.ComboBox1->setCurrentIndex(int(random.bounded(favor.ComboBox1->count())));
                favor.Edit1->setText(QStringLiteral("e%1").arg(step));
                favor.Edit2->setText(m_home.path());
                favor.sbinsertClick();
                break;
            case 2:
                if (!favor.favorQuery->isEmpty()) {
                    favor.favorQuery->moveTo(int(random.bounded(favor.favorQuery->recordCount())));
                    favor.sbdeleteClick();
                }
                break;
            default:
                if (favor.sbpostClick()) {
                    const QStringList rows = favourites(session().company, session().userNo);
                    // After a save that succeeds, positions run from 1 without gaps.
                    for (int i = 0; i < rows.size(); ++i)
                        QCOMPARE(rows.at(i).section(QLatin1Char('|'), 0, 0).toInt(), i + 1);
                } else {
                    // A refused save is abandoned, and the panel is reopened from the stored rows.
                    favor.BitBtn1Click();
                    favor.Button1Click();
                }
                break;
            }
            // After every step, for each company and user, no window name appears twice, and no
            // row lacks both a menu item and a path.
            for (const QString &comp : comps) {
                for (const QString &user : users) {
                    QCOMPARE(stored(db,
                                    QStringLiteral("select u_prog from myfavor where comp_no = ? and user_no = ? "
                                                   "and u_prog <> '' group by u_prog having count(*) > 1"),
                                    {comp, user}),
                             QStringList());
                    QCOMPARE(stored(db,
                                    QStringLiteral("select count(*) from myfavor where comp_no = ? and user_no = ? "
                                                   "and coalesce(itemname, '') = '' and coalesce(out_path, '') = ''"),
                                    {comp, user}),
                             QStringList{"0"});
                }
            }
        }
    }
}

// QTEST_MAIN creates the QApplication that the widget tests need and runs the slots in declaration
// order.
QTEST_MAIN(TestFlowimage)
#include "tst_flowimage.moc"

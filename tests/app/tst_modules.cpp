/*
 * Registers every module of the program, then builds the main form over a fresh database with an
 * accounting database beside it. Each test then opens the windows through the launcher, using the
 * same menu items the user clicks. The tests check that each window opens under its registered
 * name and appears in the window bar. They also check that it closes without a question, fits a
 * 1366 x 768 screen with no caption cut, and takes the phrase picker. A last test checks that each
 * lookup and dialog can be built over the main form. makeForm must run before any launcher call,
 * because it sets the program folder and the data module the form uses.
 */
#include "charges/charges.h"
#include "core/datamodule.h"
#include "core/referencedata.h"
#include "core/session.h"
#include "courses/courses.h"
#include "fees/fees.h"
#include "framework/dbwidgets.h"
#include "framework/dialogs.h"
#include "framework/lookups.h"
#include "framework/moduleregistry.h"
#include "framework/tbase.h"
#include "inventory/inventory.h"
#include "members/addresswizard.h"
#include "members/members.h"
#include "members/taddr1.h"
#include "members/taddr2.h"
#include "members/taddr3.h"
#include "members/ttodosch.h"
#include "shell/frmsetup.h"
#include "shell/launcher.h"
#include "shell/mainform.h"
#include "shell/mainmenu.h"
#include "shell/shellmodules.h"
#include "shell/tflowimage.h"
#include "shell/tuwordf.h"
#include "support/accountingdb.h"
#include "support/layoutcheck.h"
#include "support/testdb.h"
#include "vouchers/vouchers.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

using namespace orl;

// Every window the program registers, opened as its menu item opens it: the registrations of
// the program, the real launcher and the rights of the admin of a new database. Allocations come
// filled with a pattern (support/patternednew.cpp): a window that reads a member of its own before
// setting it, while it is being built, stops the test.
class TestModules : public QObject
{
    Q_OBJECT

private slots:
    // Runs once for the whole run, because the registry is global and every test reads modules().
    void initTestCase();
    void init();
    void everyRegisteredWindowOpensAndCloses();
    void menuItemsFollowTheRegistry();
    void everyWindowFitsTheScreen_data();
    void everyWindowFitsTheScreen();
    void phrasePickerOverEveryWindow();
    void everyDialogOverTheMainWindow();

private:
    std::unique_ptr<TMainForm> makeForm(const QString &folder);
    std::unique_ptr<TDataModule1> m_dm;
    std::unique_ptr<orl::test::AccountingDatabase> m_accounting; // what the voucher transfer opens
};

void TestModules::initTestCase()
{
    // As the program does at start, before the menu is built.
    registerChargesModules();
    registerCoursesModules();
    registerFeesModules();
    registerShellModules();
    registerMembersModules();
    registerAddressWizard();
    registerInventoryModules();
    registerVouchersModules();
    QVERIFY(!modules().names().isEmpty());
}

void TestModules::init()
{
    // Each test starts from a default session with the admin user of a new database.
    session() = Session();
    session().company = initialCompanyName();
    session().userNo = session().loginUserNo = QStringLiteral("admin");
    session().userName = QStringLiteral("admin");
}

std::unique_ptr<TMainForm> TestModules::makeForm(const QString &folder)
{
    session().programFolder = folder;
    // The previous accounting database is released before the new one is built, so two never exist
    // at once.
    m_accounting.reset();
    m_accounting = std::make_unique<orl::test::AccountingDatabase>(folder);
    // The link file is written into the folder before the data module is built over that folder.
    m_accounting->writeLinkFile(folder);
    m_dm = std::make_unique<TDataModule1>(folder);
    // The form keeps m_dm by raw pointer. Keeping m_dm as a member lets it outlive the returned
    // form, and it is replaced only on the next makeForm.
    auto form = std::make_unique<TMainForm>(m_dm.get());
    form->resize(1400, 800);
    form->show();
    return form;
}

void TestModules::everyRegisteredWindowOpensAndCloses()
{
    ORL_FRESH_DB(fresh);
    auto form = makeForm(fresh->folder());
    ModuleLauncher *launcher = form->launcher();
    for (const QString &name : modules().names()) {
        // A new ScriptedDialogs for each name, so every check of shown() covers only that window's
        // messages.
        ScriptedDialogs dialogs;
        const MenuItemDef *item = nullptr;
        // Only Module and Clock items count. When several items open the same window, the last one
        // found is used.
        for (const MenuItemDef &m : mainMenuItems())
            if (m.windowName == name && (m.kind == MenuKind::Module || m.kind == MenuKind::Clock))
                item = &m;
        QVERIFY2(item, qPrintable(name + ": registered, but no menu item opens it"));
        if (item->kind == MenuKind::Clock) {
            // A window of its own, outside the frame and its bar.
            QPointer<QWidget> clock = launcher->openClock();
            QVERIFY(clock && clock->isWindow());
            QVERIFY(launcher->barWindowNames().isEmpty());
            QVERIFY(clock->close());
            // The widget is deleted only after events are processed, so QTRY_VERIFY keeps
            // processing them until the QPointer turns null.
            QTRY_VERIFY(!clock);
            QVERIFY2(dialogs.shown().empty(), qPrintable(name + " said: " + dialogs.texts().join(';')));
            continue;
        }

        // Both the subwindow and the widget inside it carry the registered name. The bar lists
        // only this name because each earlier window was closed before this one opened.
        QPointer<QMdiSubWindow> sub = launcher->openModule(*item);
        QVERIFY2(sub, qPrintable(name + ": not opened; " + dialogs.texts().join(';')));
        QCOMPARE(sub->objectName(), name);
        QVERIFY(sub->widget());
        QCOMPARE(sub->widget()->objectName(), name);
        QCOMPARE(launcher->findWindow(name), sub.data());
        QCOMPARE(launcher->barWindowNames(), QStringList{name});
        QVERIFY2(dialogs.shown().empty(), qPrintable(name + " said: " + dialogs.texts().join(';')));

        // An untouched window closes without a question and leaves the frame and its bar.
        QVERIFY(sub->close());
        // Closing removes the window only once events run, so both the deletion and the bar update
        // are awaited.
        QTRY_VERIFY(!sub);
        QTRY_VERIFY(launcher->barWindowNames().isEmpty());
        QVERIFY(!launcher->findWindow(name));
        QVERIFY2(dialogs.shown().empty(), qPrintable(name + " said: " + dialogs.texts().join(';')));
    }
}

void TestModules::menuItemsFollowTheRegistry()
{
    ORL_FRESH_DB(fresh);
    auto form = makeForm(fresh->folder());
    for (const MenuItemDef &item : mainMenuItems()) {
        const QAction *action = form->action(item.name);
        // Qt keeps a hidden action disabled; such items are reached by name only.
        if (!action || !action->isVisible())
            continue;
        // Items that open nothing must stay disabled.
        if (item.kind == MenuKind::Nothing) {
            QVERIFY2(!action->isEnabled(), qPrintable(item.name));
        } else if (!item.windowName.isEmpty()) {
            // Items of modules still to come are shown, disabled.
            const bool registered = modules().has(item.windowName);
            // An item whose window is registered must be enabled and one whose window is not must
            // be disabled. A registered but disabled item fails, printing both values.
            QVERIFY2(action->isEnabled() == registered, qPrintable(QStringLiteral("%1 (%2): registered %3, enabled %4")
                                                                       .arg(item.name, item.windowName)
                                                                       .arg(registered)
                                                                       .arg(action->isEnabled())));
        }
    }
}

void TestModules::everyWindowFitsTheScreen_data()
{
    QTest::addColumn<QString>("name");
    // One data row per registered name, so a failing window is reported under its own name.
    for (const QString &name : modules().names())
        QTest::newRow(qPrintable(name)) << name;
}

// On a 1366 x 768 screen, below the menu and above the window bar, every window opens whole,
// and none of its captions is cut.
void TestModules::everyWindowFitsTheScreen()
{
    QFETCH(QString, name);
    ORL_FRESH_DB(fresh);
    auto form = makeForm(fresh->folder());
    form->resize(1366, 768);
    // Events are processed so the new size reaches the MDI area before its viewport is measured.
    QApplication::processEvents();
    QMdiArea *area = form->findChild<QMdiArea *>();
    QVERIFY(area);
    const QRect room = area->viewport()->rect();
    // At 768 high, the menu and the window bar leave between 680 and 739 pixels.
    QVERIFY2(room.height() >= 680 && room.height() < 740, qPrintable(QString::number(room.height())));
    ScriptedDialogs dialogs;
    for (const MenuItemDef &m : mainMenuItems())
        if (m.windowName == name && m.kind == MenuKind::Clock) {
            // The clock lies outside the frame, so it is measured against the whole screen rather
            // than the MDI viewport. The unique_ptr deletes it on return.
            std::unique_ptr<QWidget> clock(form->launcher()->openClock());
            QVERIFY(clock);
            QApplication::processEvents();
            QVERIFY(clock->width() <= 1366 && clock->height() <= 768);
            const QStringList cut = orl::test::cutWidgets(clock.get());
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
            return;
        }
    for (const MenuItemDef &m : mainMenuItems())
        if (m.windowName == name && m.kind == MenuKind::Module) {
            QPointer<QMdiSubWindow> sub = form->launcher()->openModule(m);
            QVERIFY(sub);
            QApplication::processEvents();
            // The subwindow's geometry, given in viewport coordinates, must lie wholly inside the
            // viewport; a failure prints its size and position.
            QVERIFY2(room.contains(sub->geometry()), qPrintable(QStringLiteral("%1 x %2 at %3, %4")
                                                                    .arg(sub->width())
                                                                    .arg(sub->height())
                                                                    .arg(sub->x())
                                                                    .arg(sub->y())));
            const QStringList cut = orl::test::cutWidgets(sub->widget());
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
            return;
        }
    // Reached only when no Module or Clock item names the window.
    QFAIL("no menu item opens the window");
}

// A double click in the first box of each window opens the phrase picker over it, as the program
// builds it; the picker is built once more on the heap, where the allocations carry the pattern.
void TestModules::phrasePickerOverEveryWindow()
{
    ORL_FRESH_DB(fresh);
    auto form = makeForm(fresh->folder());
    for (const MenuItemDef &item : mainMenuItems()) {
        // Only registered module windows; items of modules still to come are skipped.
        if (item.kind != MenuKind::Module || !modules().has(item.windowName))
            continue;
        ScriptedDialogs dialogs;
        QPointer<QMdiSubWindow> sub = form->launcher()->openModule(item);
        QVERIFY2(sub, qPrintable(item.windowName));
        QApplication::processEvents();
        auto *window = qobject_cast<Tbase *>(sub->widget());
        DBEdit *box = nullptr;
        // The first visible, writable DBEdit found is the one double-clicked.
        for (DBEdit *e : sub->widget()->findChildren<DBEdit *>())
            if (!box && e->isVisible() && !e->isReadOnly())
                box = e;
        if (window && box) {
            bool shown = false;
            // The zero-delay timer is queued before the double click. When the picker runs its
            // modal loop, the timer fires inside it, finds the picker as the active modal widget
            // and closes it. If no picker appears, shown stays false.
            QTimer::singleShot(0, qApp, [&shown] {
                if (auto *picker = qobject_cast<Tuwordf *>(QApplication::activeModalWidget())) {
                    shown = true;
                    picker->close();
                }
            });
            QTest::mouseDClick(box, Qt::LeftButton);
            QVERIFY2(shown, qPrintable(item.windowName));
            // Built a second time, now on the heap, with the module window as its parent.
            const std::unique_ptr<Tuwordf> picker(new Tuwordf(window));
            QVERIFY(picker->phraseGrid);
        }
        QVERIFY(sub->close());
        QTRY_VERIFY(!sub);
    }
}

void TestModules::everyDialogOverTheMainWindow()
{
    ORL_FRESH_DB(fresh);
    auto form = makeForm(fresh->folder());
    ScriptedDialogs dialogs;
    // Each lookup is created over the main form, shown, and destroyed at the end of its pass.
    for (const QString &name : lookupNames()) {
        const std::unique_ptr<Tsbase> lookup(createLookup(name, form.get()));
        QVERIFY2(lookup, qPrintable(name));
        lookup->show();
    }
    // The address windows are given the data module's connection.
    const QSqlDatabase zip = TDataModule1::ADOConnection1();
    const std::vector<std::function<QWidget *()>> builds{
        [&] { return new Taddr1(form.get(), zip); },           [&] { return new Taddr2(form.get(), zip); },
        [&] { return new Taddr3(form.get(), zip); },           [&] { return new Ttodosch(form.get()); },
        [&] { return new TfrmSetup(m_dm.get(), form.get()); }, [&] { return new Tuwordf(form.get()); },
    };
    // Each dialog is built, shown and deleted at once by the temporary unique_ptr.
    for (const auto &build : builds)
        std::unique_ptr<QWidget>(build())->show();
    QVERIFY(Tflowimage::create(form.get()));
}

QTEST_MAIN(TestModules)
#include "tst_modules.moc"

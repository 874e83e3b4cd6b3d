/*
 * Checks that a save made through one window shows up at once in the other open windows. init
 * installs the test's own DataChanges in the shell services. The tests drive the windows only
 * through their toolbar and button methods, then read the record counts and values of a second
 * window's datasets. ScriptedDialogs collects every message a window raises, so an empty list
 * means the steps ran without a complaint.
 */
#include "core/referencedata.h"
#include "core/stockdocuments.h"
#include "courses/tactive_set.h"
#include "courses/tclass_set.h"
#include "courses/tservice.h"
#include "framework/datachanges.h"
#include "framework/dialogs.h"
#include "framework/lookups.h"
#include "framework/shellservices.h"
#include "inventory/titeminput.h"
#include "inventory/tstock_3.h"
#include "shell/tsysset.h"
#include "support/rows.h"
#include "support/testdb.h"
#include "support/typing.h"
#include "support/windowcontext.h"

#include <QComboBox>
#include <QtTest>

using namespace orl;
using namespace orl::test;

// Windows that show what another window of the program saves read it again at once: stock, the
// members of a course or activity, the warehouses.
class TestDataChanges : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void savesShowInOpenWindows_data();
    void savesShowInOpenWindows();
    void unsavedPagesAreLeftAlone();
    void newPurchaseStartsWithoutTotals();

private:
    static QSqlDatabase db() { return QSqlDatabase::database("CUSConnection1"); }
    static QString company() { return session().company; }
    // Writes a class row straight into the database, outside any window; the name is the prefix
    // plus the number, so "A01" gives a name that ends in "A01".
    static void addClass(const QString &type, const QString &no)
    {
        insertRow(db(), "class_m",
                  {{"comp", company()},
                   {"class_type", type},
                   {"class_no", no},
                   {"class_name", "素描" + no},
                   {"class_mon1", 100},
                   {"class_state", "否"}});
    }
    // An enrolment document of M001 in the class, saved through its window.
    static void enrol(Tservice &w, const QString &type)
    {
        // A new document is started only when the window isn't already adding one, so the helper
        // never inserts twice.
        if (!w.isAdding())
            w.toolbarsbinsertClick();
        typeAndLeave(w.DBEdit3, "M001");
        // The lookup opens over the service window and is destroyed when the helper returns.
        // Setting the type and calling ComboBox1Change refills its list. Cell 0 picks the first
        // row, so the helper relies on the one class each test adds.
        std::unique_ptr<Tsbase> lookup(createLookup("Tshclass2", &w));
        lookup->ComboBox1->setCurrentText(type);
        lookup->ComboBox1Change();
        lookup->BitBtn2Click();
        lookup->DBGrid1CellClick(0);
        w.classesPicked(*lookup);
        w.toolbarsbpostClick();
    }
    // A purchase of three of the product, saved through its window.
    static void purchase(Tstock_3 &w, const QString &product)
    {
        if (!w.isAdding())
            w.toolbarsbinsertClick();
        // The vendor is typed first. The item row is posted into itemQuery before the document is
        // posted, so the saved purchase carries one line of quantity 3.
        typeAndLeave(w.boxes.edit("stock_ip"), "V001");
        w.itemQuery->append();
        w.itemQuery->setValue("item_no", product);
        w.itemQuery->setValue("item_q", 3);
        w.itemQuery->post();
        w.toolbarsbpostClick();
    }

    // init points the shell services at this member, so every window opened in a test reports its
    // saves through it.
    DataChanges m_changes;
};

void TestDataChanges::init()
{
    session().company = initialCompanyName();
    session().userName = QStringLiteral("王小明");
    // All six rights are granted, so no window refuses an insert, save or delete.
    windowRights() = RightsFlags{true, true, true, true, true, true};
    shellServices().dataChanges = &m_changes;
}

void TestDataChanges::cleanup()
{
    // Restores default shell services, so the pointer to m_changes does not carry into anything
    // that runs after the test.
    shellServices() = ShellServices();
}

void TestDataChanges::savesShowInOpenWindows_data()
{
    QTest::addColumn<QString>("saved");
    // Each row names what gets saved; the test opens the window that must show it before the save.
    QTest::newRow("purchase -> product stock") << "purchase";
    QTest::newRow("enrolment -> activity members") << "enrolment";
    QTest::newRow("enrolment deleted -> course members") << "enrolment deleted";
    QTest::newRow("warehouse -> purchase warehouses") << "warehouse";
}

void TestDataChanges::savesShowInOpenWindows()
{
    QFETCH(QString, saved);
    ORL_FRESH_DB(fresh);
    addMember(company(), "M001", "陳怡君");
    insertRow(db(), "custom1", {{"cus_no", "V001"}, {"cus_name", "大同文具"}});
    insertRow(db(), "item", {{"item_no", "A1"}, {"item_name", "水彩筆"}, {"item_p0", 100}, {"item_cost", "80"}});
    ScriptedDialogs dialogs;
    if (saved == "purchase") {
        // The products window is open before the purchase. Its stock count going from 0 to 1, with
        // stock_num 3, shows it read the data again without being reopened.
        Titeminput products(nullptr, windowContext());
        QCOMPARE(products.stockQuery2->recordCount(), 0);
        Tstock_3 w(purchaseKind(), nullptr, windowContext());
        purchase(w, "A1");
        QVERIFY2(dialogs.shown().empty(), qPrintable(dialogs.lastText()));
        QCOMPARE(products.stockQuery2->recordCount(), 1);
        QCOMPARE(products.stockQuery2->value("stock_num").toInt(), 3);
    } else if (saved == "enrolment") {
        addClass("活動", "A01");
        Tactive_set activities(nullptr, windowContext());
        QCOMPARE(activities.ADOQuery2->recordCount(), 0);
        Tservice w(nullptr, windowContext());
        enrol(w, "活動");
        QVERIFY2(dialogs.shown().empty(), qPrintable(dialogs.lastText()));
        QCOMPARE(activities.ADOQuery2->recordCount(), 1);
        QCOMPARE(activities.ADOQuery2->text("class_userno"), QString("M001"));
        QCOMPARE(activities.shownCount("A01"), 1);
    } else if (saved == "enrolment deleted") {
        addClass("課程", "C01");
        Tservice w(nullptr, windowContext());
        enrol(w, "課程");
        Tclass_set courses(nullptr, windowContext());
        QCOMPARE(courses.ADOQuery2->recordCount(), 1);
        // The answer is queued before the delete because the delete asks for confirmation; without
        // it the delete would not go ahead.
        dialogs.answerYes();
        w.toolbarsbdeleteClick();
        QCOMPARE(stored(db(), "select count(*) from student_class"), QStringList{"0"});
        QCOMPARE(courses.ADOQuery2->recordCount(), 0);
        QCOMPARE(courses.shownCount("C01"), 0);
    } else {
        Tstock_3 w(purchaseKind(), nullptr, windowContext());
        auto *stores = w.boxes.as<QComboBox>("stock_store");
        // findText returns -1 here, so the warehouse is absent before Tsysset saves it.
        QCOMPARE(stores->findText("台中教室"), -1);
        Tsysset settings(nullptr, windowContext());
        settings.Button2Click();
        settings.storeQuery->setValue("store_no", "台中教室");
        settings.storeQuery->post();
        settings.toolbarsbpostClick();
        QVERIFY2(dialogs.shown().empty(), qPrintable(dialogs.lastText()));
        QVERIFY(stores->findText("台中教室") >= 0);
        // The document keeps the warehouse it shows.
        QCOMPARE(stores->currentText(), w.stockQuery->text("stock_store"));
    }
}

// A window with changes of its own keeps them; its save or cancel reads the pages again.
void TestDataChanges::unsavedPagesAreLeftAlone()
{
    ORL_FRESH_DB(fresh);
    addMember(company(), "M001", "陳怡君");
    addMember(company(), "M002", "林志明");
    addClass("活動", "A01");
    ScriptedDialogs dialogs;
    Tactive_set activities(nullptr, windowContext());
    // The activities window gets a row of its own, posted into its dataset but not saved through
    // its toolbar, so the window counts as having unsaved changes.
    activities.ADOQuery2->append();
    activities.ADOQuery2->setValue("class_userno", "M002");
    activities.ADOQuery2->post();
    Tservice w(nullptr, windowContext());
    enrol(w, "活動");
    // Only the window's own unsaved row is shown; the enrolment saved through the service window
    // is not read in yet.
    QCOMPARE(activities.ADOQuery2->recordCount(), 1);
    QCOMPARE(activities.ADOQuery2->text("class_userno"), QString("M002"));
    // Cancelling drops the window's own row and reads the pages again, which now show the saved
    // enrolment.
    activities.toolbarsbcancelClick();
    QCOMPARE(activities.ADOQuery2->recordCount(), 1);
    QCOMPARE(activities.ADOQuery2->text("class_userno"), QString("M001"));
}

void TestDataChanges::newPurchaseStartsWithoutTotals()
{
    ORL_FRESH_DB(fresh);
    insertRow(db(), "custom1", {{"cus_no", "V001"}, {"cus_name", "大同文具"}});
    insertRow(db(), "item", {{"item_no", "A1"}, {"item_name", "水彩筆"}, {"item_p0", 100}, {"item_cost", "80"}});
    ScriptedDialogs dialogs;
    Tstock_3 w(purchaseKind(), nullptr, windowContext());
    purchase(w, "A1");
    // Three items at item_cost 80 give 240, so the total follows the cost, not item_p0 of 100.
    QCOMPARE(w.findChild<QLineEdit *>("stock_total")->text(), QString("240"));
    // Starting a new document must clear every total and the change box to "0" rather than keep
    // the last purchase's figures.
    w.toolbarsbinsertClick();
    for (const char *f : {"stock_sum", "stock_text", "stock_total"})
        QCOMPARE(w.findChild<QLineEdit *>(f)->text(), QString("0"));
    QCOMPARE(w.changeBox->text(), QString("0"));
}

QTEST_MAIN(TestDataChanges)
#include "tst_datachanges.moc"

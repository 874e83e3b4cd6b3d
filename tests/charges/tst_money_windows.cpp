/*
 * Drives the charging and enrolment windows, the fee-receipt window and the vendor-payment window
 * against a fresh database, checking which paid amounts each refuses, what amounts receipts and
 * prepayment portions offer, and how approval locks the input widgets. The private helpers create
 * the rows the windows then find: pickLine inserts a priced item or class and runs the matching
 * lookup before handing its rows to the window, and addOpenDocument inserts an open stock_m
 * document for the receipt windows to load. init resets the session operator, company and rights
 * before every test function.
 */
#include "charges/tnumservice.h"
#include "charges/tpremon.h"
#include "core/referencedata.h"
#include "core/services.h"
#include "courses/tservice.h"
#include "fees/tacctlist2.h"
#include "framework/dialogs.h"
#include "framework/lookups.h"
#include "inventory/tacctlist21.h"
#include "support/rows.h"
#include "support/testdb.h"
#include "support/typing.h"
#include "support/windowcontext.h"

#include <QComboBox>
#include <QtTest>
#include <memory>

using namespace orl;
using namespace orl::test;

// Money typed into the windows that take it (charges, enrolments, fee receipts, vendor payments) and
// the amounts those windows offer, driven as an operator would.
class TestMoneyWindows : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void paidAmountsGoTheWayOfTheTotal_data();
    void paidAmountsGoTheWayOfTheTotal();
    void pickedAndLoadedAmountsFollowTheDocument_data();
    void pickedAndLoadedAmountsFollowTheDocument();
    void approvedDocumentTakesNoTyping_data();
    void approvedDocumentTakesNoTyping();

private:
    // Stored counts and values are read back through the connection registered under this name.
    static QSqlDatabase db() { return QSqlDatabase::database("CUSConnection1"); }
    static QString company() { return session().company; }
    // Only the exact text 收費作業 yields the charging window; any other text, 報名作業 included, yields
    // the enrolment window.
    static std::unique_ptr<ServiceWindow> serviceWindow(const QString &which)
    {
        if (which == QLatin1String("收費作業"))
            return std::make_unique<Tnumservice>(nullptr, windowContext());
        return std::make_unique<Tservice>(nullptr, windowContext());
    }
    // A line of this amount, as "選取" appends it in either window.
    static void pickLine(ServiceWindow &w, qint64 amount)
    {
        // The charging window picks from service_list through the Tshsitem2 lookup; grid row 0 is
        // the only item just inserted, so the line carries the amount passed in. Any other window
        // is treated as the enrolment window below.
        if (auto *charge = dynamic_cast<Tnumservice *>(&w)) {
            insertRow(db(), "service_list",
                      {{"comp", company()}, {"item_cat", "課程"}, {"item_name", "素描"}, {"item_p", amount}});
            std::unique_ptr<Tsbase> items(createLookup("Tshsitem2", &w));
            items->BitBtn2Click();
            items->DBGrid1CellClick(0);
            charge->itemsPicked(*items);
            return;
        }
        insertRow(db(), "class_m",
                  {{"comp", company()},
                   {"class_type", "課程"},
                   {"class_no", "C01"},
                   {"class_name", "素描"},
                   {"class_mon1", amount},
                   {"class_state", "否"}});
        // The class lookup is narrowed to the 課程 category through ComboBox1 and its change handler
        // before the search, so the class inserted with that type is listed in row 0.
        std::unique_ptr<Tsbase> classes(createLookup("Tshclass2", &w));
        classes->ComboBox1->setCurrentText("課程");
        classes->ComboBox1Change();
        classes->BitBtn2Click();
        classes->DBGrid1CellClick(0);
        static_cast<Tservice &>(w).classesPicked(*classes);
    }
    // sign only sets stock_total and acct_type, while stock_acct and stock_ar keep the open amount
    // as given: open −200 with sign −1 stores stock_total 200 and stock_acct −200. The refusal
    // checks later count on acct_no staying 未結.
    static void addOpenDocument(const QString &type, const QString &no, const QString &party, qint64 open, int sign = 1)
    {
        insertRow(db(), "stock_m",
                  {{"comp", company()},
                   {"stock_type", type},
                   {"stock_no", no},
                   {"stock_date", "2024/05/01"},
                   {"stock_ip", party},
                   {"stock_total", open * sign},
                   {"stock_acct", open},
                   {"stock_ar", open},
                   {"stock_re1", 0},
                   {"stock_re2", 0},
                   {"acct_no", "未結"},
                   {"acct_type", sign}});
    }
};

void TestMoneyWindows::init()
{
    session().company = initialCompanyName();
    session().userName = QStringLiteral("王小明");
    session().userNo = session().loginUserNo = QStringLiteral("admin");
    windowRights() = RightsFlags{true, true, true, true, true, true};
}

// What each way of paying may be: a receipt or part against the way of the total is refused, also
// when another part makes the sum right; documents owed back are paid back with negative amounts.
void TestMoneyWindows::paidAmountsGoTheWayOfTheTotal_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<qint64>("owed"); // the document's total or the open amount loaded
    QTest::addColumn<QList<qint64>>("paid");
    QTest::addColumn<QString>("refusal"); // empty: saved
    QTest::newRow("收費作業 −50 on 100") << "收費作業" << qint64(100) << QList<qint64>{-50} << "收款金額不可以小於 0!";
    // 150 and −50 add up to the 100 owed, yet the −50 part is refused on its own.
    QTest::newRow("收費作業 150 and −50")
        << "收費作業" << qint64(100) << QList<qint64>{150, -50} << "收款金額不可以小於 0!";
    QTest::newRow("報名作業 −50 on 100") << "報名作業" << qint64(100) << QList<qint64>{-50} << "收款金額不可以小於 0!";
    QTest::newRow("收費作業 refund paid back") << "收費作業" << qint64(-100) << QList<qint64>{-100} << "";
    QTest::newRow("報名作業 refund paid positive")
        << "報名作業" << qint64(-100) << QList<qint64>{100} << "總計為負數的單據，收款金額不可以大於 0!";
    // Fee receipts: 現金, 折讓 (the amount settled must equal what is open).
    QTest::newRow("收款作業 negative allowance")
        << "收款作業" << qint64(100) << QList<qint64>{150, -50} << "折讓不可以小於 0!";
    QTest::newRow("收款作業 cash") << "收款作業" << qint64(100) << QList<qint64>{100, 0} << "";
    // Vendor payments: 現金, 折讓; a return above the purchases is paid back.
    QTest::newRow("廠商付款 negative allowance")
        << "廠商付款" << qint64(100) << QList<qint64>{150, -50} << "折讓不可以小於 0!";
    QTest::newRow("廠商付款 return paid back") << "廠商付款" << qint64(-200) << QList<qint64>{-200, 0} << "";
    // −300 cash and +100 allowance settle the −200 exactly, but a positive allowance on a negative
    // settlement is refused.
    QTest::newRow("廠商付款 return with positive allowance")
        << "廠商付款" << qint64(-200) << QList<qint64>{-300, 100} << "結帳金額為負數時，折讓不可以大於 0!";
}

void TestMoneyWindows::paidAmountsGoTheWayOfTheTotal()
{
    QFETCH(QString, window);
    QFETCH(qint64, owed);
    QFETCH(QList<qint64>, paid);
    QFETCH(QString, refusal);
    ORL_FRESH_DB(fresh);
    addMember(company(), "M001", "陳怡君");
    insertRow(db(), "custom1", {{"cus_no", "V001"}, {"cus_name", "大同文具"}});
    ScriptedDialogs dialogs;
    // Service windows save into service_m; both receipt windows switch the table counted at the
    // end to acct_m.
    QString table = "service_m";
    if (window == "收費作業" || window == "報名作業") {
        std::unique_ptr<ServiceWindow> w = serviceWindow(window);
        // A window that opens on an existing document is switched to adding first, so the member
        // and line go into a new document.
        if (!w->isAdding())
            w->toolbarsbinsertClick();
        typeAndLeave(w->DBEdit3, "M001");
        pickLine(*w, owed);
        // Each amount becomes its own receipt: Button7Click appends a row whose ser_num is then
        // overwritten, so {150, −50} gives two receipts.
        for (qint64 amount : paid) {
            w->Button7Click();
            w->arQuery->setValue("ser_num", amount);
        }
        w->toolbarsbpostClick();
    } else if (window == "收款作業") {
        table = "acct_m";
        addOpenDocument("會費", "F001", "M001", owed);
        Tacctlist2 w(nullptr, windowContext());
        typeAndLeave(w.DBEdit3, "M001");
        w.Button4Click();
        typeInto(w.DBEdit6, QString::number(paid[0]));
        typeInto(w.DBEdit7, QString::number(paid[1]));
        w.Button3Click();
        // When settling is refused, the test settles with the whole open amount and no allowance,
        // then writes the refused parts straight into acctQuery, so the save in toolbarsbpostClick
        // meets the same amounts and must refuse them as well.
        if (!refusal.isEmpty()) {
            QCOMPARE(dialogs.lastText(), refusal);
            QVERIFY(!w.isSettled());
            // Parts changed once settled are refused by the save as well.
            typeInto(w.DBEdit6, QString::number(owed));
            typeInto(w.DBEdit7, "0");
            w.Button3Click();
            QVERIFY(w.isSettled());
            w.acctQuery->setValue("acct_cash", paid[0]);
            w.acctQuery->setValue("acct_other", paid[1]);
        }
        w.toolbarsbpostClick();
    } else {
        table = "acct_m";
        // A negative amount owed is entered as a purchase return with sign −1, a positive one as a
        // purchase with sign 1.
        addOpenDocument(owed < 0 ? "進貨退回" : "進貨", "I001", "V001", owed, owed < 0 ? -1 : 1);
        Tacctlist21 w(nullptr, windowContext());
        typeAndLeave(w.DBEdit3, "V001");
        w.Button4Click();
        typeInto(w.DBEdit8, QString::number(paid[0]));
        typeInto(w.DBEdit9, QString::number(paid[1]));
        w.Button3Click(); // settles and saves
    }
    // A save must show no dialog and leave exactly one header row; the last dialog text is printed
    // if one appeared.
    if (refusal.isEmpty()) {
        QVERIFY2(dialogs.shown().empty(), qPrintable(dialogs.lastText()));
        QCOMPARE(stored(db(), "select count(*) from " + table), QStringList{"1"});
    } else {
        QCOMPARE(dialogs.lastText(), refusal);
        QCOMPARE(dialogs.shown().back().title, QString("資料錯誤"));
        QCOMPARE(stored(db(), "select count(*) from " + table), QStringList{"0"});
        QCOMPARE(stored(db(), "select count(*) from service_ar"), QStringList{"0"});
        QCOMPARE(stored(db(), "select count(*) from stock_m where acct_no <> '未結'"), QStringList{"0"});
    }
}

// "選取" shows in the totals in both windows; a prepayment and a receipt take what is due as the
// document stands, also after typing (which does not make the totals again).
void TestMoneyWindows::pickedAndLoadedAmountsFollowTheDocument_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("收費作業") << "收費作業";
    QTest::newRow("報名作業") << "報名作業";
}

void TestMoneyWindows::pickedAndLoadedAmountsFollowTheDocument()
{
    QFETCH(QString, window);
    ORL_FRESH_DB(fresh);
    addMember(company(), "M001", "陳怡君");
    insertRow(db(), "premoney",
              {{"comp", company()},
               {"par_no", "P24050101"},
               {"par_date", "2024/05/01"},
               {"par_ip", "M001"},
               {"par_ar", 100},
               {"par_armon", 100}});
    insertRow(db(), "premoney",
              {{"comp", company()},
               {"par_no", "P24050102"},
               {"par_date", "2024/05/01"},
               {"par_ip", "M001"},
               {"par_ar", 500},
               {"par_armon", 500}});
    ScriptedDialogs dialogs;
    std::unique_ptr<ServiceWindow> w = serviceWindow(window);
    if (!w->isAdding())
        w->toolbarsbinsertClick();
    typeAndLeave(w->DBEdit3, "M001");
    pickLine(*w, 300);
    // Picking a 300 line sets both the total and the amount due to 300.
    QCOMPARE(w->header()->value("ser_total").toLongLong(), 300);
    QCOMPARE(w->header()->value("ser_ar").toLongLong(), 300);

    // Runs the prepayment lookup for one prepayment number and the member, then hands the found
    // rows to the window.
    const auto load = [&](const QString &parNo) {
        Tshpre lookup(nullptr, LookupArgs{{}, parNo, "M001", {}, {}});
        lookup.BitBtn2Click();
        w->prepaymentPicked(lookup);
    };
    load("P24050101");
    QCOMPARE(w->parQuery->value("par_mon").toLongLong(), 100);
    // Loading made no totals; the receipt offers what is left all the same.
    w->Button7Click();
    // The receipt offers 300 − 100 = 200 even though ser_ar was not made again after loading.
    QCOMPARE(w->arQuery->value("ser_num").toLongLong(), 200);
    w->arQuery->setValue("ser_num", 50);
    w->arQuery->post();
    // A typed fee leaves the totals shown as they were, but what is due follows it.
    w->lines()->first();
    // kind().amount names the line's amount column for whichever window is under test.
    w->lines()->setValue(w->kind().amount, 400);
    w->lines()->post();
    QCOMPARE(w->header()->value("ser_total").toLongLong(), 300);
    load("P24050102");
    // What is due follows the typed fee: 400 − 100 taken − 50 received = 250, which the 500
    // prepayment covers in full.
    QCOMPARE(w->parQuery->value("par_mon").toLongLong(), 250);
    w->toolbarsbpostClick();
    QVERIFY2(dialogs.shown().empty(), qPrintable(dialogs.lastText()));
    // The save makes the totals from the 400 line, all of it received, so ser_ar is 0; the second
    // prepayment keeps 500 − 250 = 250.
    QCOMPARE(stored(db(), "select ser_total, ser_re, ser_ar from service_m"), QStringList{"400|400|0"});
    QCOMPARE(stored(db(), "select par_no, par_armon from premoney order by par_no"),
             QStringList({"P24050101|0", "P24050102|250"}));
}

// An approved document shows its fields read-only until the approval is withdrawn: typed changes
// could be neither saved nor unlocked.
void TestMoneyWindows::approvedDocumentTakesNoTyping_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("會員預收款") << "會員預收款";
    QTest::newRow("收費作業") << "收費作業";
    QTest::newRow("報名作業") << "報名作業";
}

void TestMoneyWindows::approvedDocumentTakesNoTyping()
{
    QFETCH(QString, window);
    ORL_FRESH_DB(fresh);
    addMember(company(), "M001", "陳怡君");
    ScriptedDialogs dialogs;
    std::unique_ptr<DocumentWindow> w;
    // Some widgets are found by object name and may be null, which the QVERIFY(box) in the loop
    // below catches.
    QList<QWidget *> boxes;
    if (window == "會員預收款") {
        auto *p = new Tpremon(nullptr, windowContext());
        w.reset(p);
        typeAndLeave(p->DBEdit3, "M001");
        typeInto(p->DBEdit5, "500");
        boxes = {p->DBEdit5, p->DBComboBox1, p->findChild<QComboBox *>("DBComboBox2"),
                 p->findChild<QLineEdit *>("DBEdit11")};
    } else {
        std::unique_ptr<ServiceWindow> s = serviceWindow(window);
        if (!s->isAdding())
            s->toolbarsbinsertClick();
        typeAndLeave(s->DBEdit3, "M001");
        boxes = {s->DBEdit4, s->DBEdit5, s->DBComboBox1, s->DBComboBox2, s->findChild<QLineEdit *>("DBEdit10")};
        // The boxes are collected before ownership moves into w, since s is empty after release.
        w.reset(s.release());
    }
    w->toolbarsbpostClick();
    QVERIFY2(dialogs.shown().empty(), qPrintable(dialogs.lastText()));
    // A line edit counts as locked when read-only, any other widget when disabled.
    const auto locked = [](QWidget *box) {
        auto *edit = qobject_cast<QLineEdit *>(box);
        return edit ? edit->isReadOnly() : !box->isEnabled();
    };
    for (QWidget *box : boxes) {
        QVERIFY(box);
        QVERIFY2(!locked(box), qPrintable(box->accessibleName()));
    }
    // Approving fills rec_lock and locks every box without leaving unsaved changes; withdrawing
    // clears rec_lock and unlocks them.
    w->toolbarsblockClick();
    QVERIFY(!w->header()->text("rec_lock").isEmpty());
    for (QWidget *box : boxes)
        QVERIFY2(locked(box), qPrintable(box->accessibleName()));
    QVERIFY(!w->hasUnsavedChanges());
    w->toolbarsbunlockClick();
    QVERIFY(w->header()->text("rec_lock").isEmpty());
    for (QWidget *box : boxes)
        QVERIFY2(!locked(box), qPrintable(box->accessibleName()));
}

QTEST_MAIN(TestMoneyWindows)
#include "tst_money_windows.moc"

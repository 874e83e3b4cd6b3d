/*
 * Tests the stock movement and stock-on-hand queries and the vendor payment rules, each against a
 * fresh database, first by calling the library functions and then through the Tstocklist,
 * Tstocklist2 and Tacctlist21 windows. Fixture helpers insert documents and stock lines straight
 * into stock_m and stock_item, so each test knows its exact balances. A payment is two Datasets,
 * the new acct_m head and the vendor's open stock_m documents. Tests call pay, then settlePayment,
 * then savePayment, because the save checks that the amounts still match what was settled. A
 * second connection or a thread changes the same documents to test clashes, and a seeded random
 * run ends every step with invariantFaults.
 */
#include "core/docnumber.h"
#include "core/referencedata.h"
#include "core/sqldialect.h"
#include "core/stocklists.h"
#include "core/vendorpayments.h"
#include "framework/dialogs.h"
#include "inventory/tacctlist21.h"
#include "inventory/tstocklist.h"
#include "stockfixture.h"
#include "support/golden.h"
#include "support/rows.h"
#include "support/testdb.h"
#include "support/typing.h"
#include "support/windowcontext.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QToolButton>
#include <QtTest>
#include <atomic>
#include <thread>

using namespace orl;
using namespace orl::test;

// Stock movement and stock on hand summed from the lines, and vendor payments settling purchases
// and returns: the rules called directly, the windows driven as an operator would.
class TestStockLists : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test slot: sets the session's company, user and program folder and grants
    // every window right, since the library calls and windows read them from session() and
    // windowRights().
    void init();

    void movement_data();
    void movement();
    void stockOnHand_data();
    void stockOnHand();
    void movementWindow();
    void stockOnHandWindow();
    void templates();

    void loadOffersOwnDebts();
    void settle_data();
    void settle();
    void saveRefusals();
    void numbering();
    void deleteReopensOwnDocuments();
    void twoOperatorsPayOneDocument();
    void paymentWaitsForTheOther();
    void paymentWindowRound();
    void randomSequenceKeepsInvariants();

private:
    // Every helper and query in the tests goes through this named connection unless a test passes
    // another one.
    static QSqlDatabase db() { return QSqlDatabase::database("CUSConnection1"); }
    static QString company() { return session().company; }
    // A document of a vendor as the purchase windows leave it: open for its total less the cash.
    static void addDocument(const QString &type, const QString &no, const QString &vendor, qint64 total,
                            qint64 cash = 0, const QString &date = "2024/05/01", const QString &comp = {})
    {
        // Returns carry a sign of -1, so stock_acct and the open amount stock_ar are stored
        // negative: a return of 200 with 50 paid in cash is left open at (200 - 50) × -1 = -150.
        const int sign = type == "進貨退回" ? -1 : 1;
        // An open document has acct_no set to kUnsettled and stock_re2 at 0; invariantFaults
        // requires exactly this, with stock_ar equal to (stock_total - stock_re1) × acct_type.
        insertRow(db(), "stock_m",
                  {{"comp", comp.isEmpty() ? company() : comp},
                   {"stock_type", type},
                   {"stock_no", no},
                   {"stock_date", date},
                   {"stock_ip", vendor},
                   {"stock_sum", total},
                   {"stock_text", 0},
                   {"stock_option", 0},
                   {"stock_total", total},
                   {"stock_re1", cash},
                   {"stock_acct", total * sign},
                   {"stock_ar", (total - cash) * sign},
                   {"stock_re2", 0},
                   {"acct_type", sign},
                   {"acct_no", kUnsettled}});
    }
    // Both datasets are opened on the same connection, so a test can build a payment on a second
    // connection to act as another operator.
    struct Payment {
        explicit Payment(const QSqlDatabase &on = db())
            : head(on, "acct_m")
            , docs(on, "stock_m")
        {
        }
        Dataset head;
        Dataset docs;
    };
    // A new payment of the vendor with its open documents loaded (some taken out), not settled.
    static std::unique_ptr<Payment> newPayment(const QString &vendor, const QSqlDatabase &on = db(),
                                               const QStringList &removed = {})
    {
        auto p = std::make_unique<Payment>(on);
        // The where clause on rid = -1 opens the head with no stored row, so the appended row is
        // the only one and holds the new payment.
        p->head.open("select * from acct_m where rid = -1");
        p->head.append();
        const QString date = "2024/06/01";
        const std::pair<const char *, QVariant> values[] = {
            {"comp", company()},
            {"acct_type", kPaymentKind},
            {"acct_date", date},
            {"acct_no", calnonum(on, numberingRule(DocumentKind::VendorPayment), company(), date)},
            {"acct_ip", vendor},
            {"acct_cash", 0},
            {"acct_checknum", 0},
            {"acct_other", 0}};
        for (const auto &[f, v] : values)
            p->head.setValue(f, v);
        // An empty period loads all of the vendor's open documents; loadOffersOwnDebts shows that
        // they come ordered by open amount.
        const stats::Statement s = openDocuments(company(), vendor, {});
        p->docs.open(s.sql, s.values);
        // Filtered-out rows stand for documents the operator took out of the payment: they do not
        // count in openTotal and stay open after the save.
        p->docs.setFilter([removed](const Dataset &ds, int row) {
            return !removed.contains(ds.storedValue(row, ds.fieldIndex("stock_no")).toString());
        });
        return p;
    }
    // Call again after settling to change the amounts; a changed total makes savePayment refuse,
    // as saveRefusals shows.
    static void pay(Payment &p, qint64 cash, qint64 cheque = 0, qint64 allowance = 0)
    {
        p.head.setValue("acct_cash", cash);
        p.head.setValue("acct_checknum", cheque);
        p.head.setValue("acct_other", allowance);
        // acct_money is derived from the three parts, so cash 1000, cheque 300 and allowance 100
        // give 1400; invariantFaults checks the same sum for every saved payment.
        p.head.setValue("acct_money", paymentAmount(p.head));
    }
    // Returns one description per broken rule; an empty list means the database is consistent.
    static QStringList invariantFaults();
};

void TestStockLists::init()
{
    // Every slot gets the same session, so a window built in one test sees the same company, user
    // and rights as in any other.
    session().company = initialCompanyName();
    session().userName = QStringLiteral("王小明");
    session().programFolder = QStringLiteral(ORLENTA_SOURCE_DIR);
    windowRights() = RightsFlags{true, true, true, true, true, true};
}

// A1: 10 bought before February, 2 returned and 1 adjusted away in it; lines of another product
// and company around it.
static void addMovementLines()
{
    addStockLine(initialCompanyName(), "進貨", "I24010501", "2024/01/05", "A1", "總倉", 10);
    addStockLine(initialCompanyName(), "進貨退回", "I24021001", "2024/02/10", "A1", "總倉", -2);
    addStockLine(initialCompanyName(), "調整", "S24022001", "2024/02/20", "A1", "門市", -1);
    addStockLine(initialCompanyName(), "進貨", "I24030101", "2024/03/01", "A1", "總倉", 5);
    addStockLine(initialCompanyName(), "進貨", "I24021501", "2024/02/15", "B2", "總倉", 4);
    addStockLine("分公司", "進貨", "I24021101", "2024/02/11", "A1", "總倉", 7);
}

void TestStockLists::movement_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    // Three numbers separated by spaces; closing is always opening plus movement.
    QTest::addColumn<QString>("balances"); // opening movement closing
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("february") << "A1"
                              << "2024/02/01"
                              << "2024/02/29"
                              << "10 -3 7" << QStringList{"2024/02/10|I24021001|-2", "2024/02/20|S24022001|-1"};
    // A blank product matches no line at all, rather than all products.
    QTest::newRow("blank product") << ""
                                   << "2024/01/01"
                                   << "2024/12/31"
                                   << "0 0 0" << QStringList{};
    // With no start date nothing is opening: every line up to the end date is movement, 10 - 2 - 1
    // = 7.
    QTest::newRow("blank from-date") << "A1"
                                     << ""
                                     << "2024/02/29"
                                     << "0 7 7"
                                     << QStringList{"2024/01/05|I24010501|10", "2024/02/10|I24021001|-2",
                                                    "2024/02/20|S24022001|-1"};
    // Lines dated before the start are opening, 10 - 2 = 8; with no end date the rest is movement,
    // -1 + 5 = 4, for a closing of 12.
    QTest::newRow("open end") << "A1"
                              << "2024/02/15"
                              << ""
                              << "8 4 12" << QStringList{"2024/02/20|S24022001|-1", "2024/03/01|I24030101|5"};
}

void TestStockLists::movement()
{
    QFETCH(QString, item);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, balances);
    QFETCH(QStringList, lines);
    ORL_FRESH_DB(fresh);
    addMovementLines();
    // The totals and the line list take the same product and period, so the lines listed add up to
    // the movement shown.
    const StockMovement m = stockMovement(db(), company(), item, {from, to});
    QCOMPARE(QStringLiteral("%1 %2 %3").arg(m.opening).arg(m.movement).arg(m.closing), balances);
    const stats::Statement s = movementLines(company(), item, {from, to});
    QStringList got;
    QSqlQuery q = exec(db(), s.sql, s.values);
    // Each line becomes date|number|quantity and the list is compared in order, so the statement
    // has to sort the lines by date.
    while (q.next())
        got << QStringList{q.value("stock_date").toString(), q.value("stock_no").toString(),
                           q.value("stock_num").toString()}
                   .join('|');
    QCOMPARE(got, lines);
}

// Products on hand: A1 (cost 80), B2 renamed after its purchase, C3 with a cost of 12.5, D4 sold
// out, E5 no longer a product; lines of another company and after the day around them.
static void addStockOnHandData(const QSqlDatabase &db)
{
    for (const auto &[no, name, cost] : {std::tuple{"A1", "水彩筆", "80"}, std::tuple{"B2", "素描本", "25"},
                                         std::tuple{"C3", "炭筆", "12.5"}, std::tuple{"D4", "贈品", "50"}})
        insertRow(db, "item", {{"item_no", no}, {"item_name", name}, {"item_cost", cost}});
    // A positive quantity is written as a purchase and anything else as an adjustment; the name on
    // the line is the one at the time of the movement.
    const auto line = [&](const char *comp, const char *no, const char *date, const char *item, const char *name,
                          const char *store, int num) {
        insertRow(db, "stock_item",
                  {{"comp", comp},
                   {"stock_type", num > 0 ? "進貨" : "調整"},
                   {"stock_no", no},
                   {"stock_date", date},
                   {"item_no", item},
                   {"item_name", name},
                   {"stock_store", store},
                   {"stock_num", num}});
    };
    const QString c = initialCompanyName();
    line(qPrintable(c), "I1", "2024/01/01", "A1", "水彩筆", "總倉", 10);
    // The name on this line differs from the item table, and the expected rows show the item
    // table's current name instead.
    line(qPrintable(c), "I1", "2024/01/01", "B2", "素描簿", "總倉", 3);
    line(qPrintable(c), "S1", "2024/02/01", "B2", "", "門市", 2);
    line(qPrintable(c), "I2", "2024/02/01", "C3", "炭筆", "門市", 4);
    line(qPrintable(c), "I2", "2024/02/01", "D4", "贈品", "總倉", 5);
    // D4 sums to 5 - 5 = 0 and so is absent from every expected list.
    line(qPrintable(c), "S2", "2024/03/01", "D4", "贈品", "總倉", -5);
    // E5 has no item row: it is still listed, with the name from its line and no cost or value.
    line(qPrintable(c), "I3", "2024/03/01", "E5", "舊品", "總倉", 6);
    line(qPrintable(c), "I4", "2024/09/01", "A1", "水彩筆", "總倉", 100);
    line("分公司", "I5", "2024/01/01", "A1", "水彩筆", "總倉", 50);
}

void TestStockLists::stockOnHand_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("store");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("rows"); // number|name|quantity|cost|value
    // Values are quantity × cost: A1 10 × 80 = 800 and B2 (3 + 2) × 25 = 125. C3's cost of 12.5
    // and E5's missing cost leave the value empty. Rows come ordered by product number.
    const QStringList all{"A1|水彩筆|10|80|800", "B2|素描本|5|25|125", "C3|炭筆|4|12.5|", "E5|舊品|6||"};
    QTest::newRow("all") << "2024/06/30"
                         << ""
                         << "" << all;
    // Filtering on one store keeps only its lines: B2's 2 and C3's 4 in that store.
    QTest::newRow("warehouse") << "2024/06/30"
                               << "門市"
                               << "" << QStringList{"B2|素描本|2|25|50", "C3|炭筆|4|12.5|"};
    QTest::newRow("product") << "2024/06/30"
                             << ""
                             << "B2" << QStringList{"B2|素描本|5|25|125"};
    QTest::newRow("both") << "2024/06/30"
                          << "總倉"
                          << "B2" << QStringList{"B2|素描本|3|25|75"};
    // Only lines up to the day count: A1's 10 and B2's first 3, before C3 and the February lines
    // arrive.
    QTest::newRow("earlier day") << "2024/01/31"
                                 << ""
                                 << "" << QStringList{"A1|水彩筆|10|80|800", "B2|素描本|3|25|75"};
    // A line dated on the day itself counts, 10 + 100 = 110 and 110 × 80 = 8800, while the other
    // company's 50 does not.
    QTest::newRow("later line counts") << "2024/09/01"
                                       << ""
                                       << "A1" << QStringList{"A1|水彩筆|110|80|8800"};
}

void TestStockLists::stockOnHand()
{
    QFETCH(QString, date);
    QFETCH(QString, store);
    QFETCH(QString, item);
    QFETCH(QStringList, rows);
    ORL_FRESH_DB(fresh);
    addStockOnHandData(db());
    QStringList got;
    // An empty value string stands for a row whose value is absent.
    for (const StockOnHandRow &r : orl::stockOnHand(db(), company(), {date, store, item}))
        got << QStringList{r.itemNo, r.itemName, QString::number(r.quantity), r.cost,
                           r.value ? QString::number(*r.value) : QString()}
                   .join('|');
    QCOMPARE(got, rows);
}

void TestStockLists::movementWindow()
{
    ORL_FRESH_DB(fresh);
    addMovementLines();
    insertRow(db(), "item", {{"item_no", "A1"}, {"item_name", "水彩筆"}, {"item_cost", "80"}});
    // The start date defaults to today, and printing stays disabled until a query has filled the
    // list.
    Tstocklist w(nullptr, windowContext());
    QCOMPARE(w.Edit1->text(), Session::today());
    QVERIFY(!w.toolbar->sbprint->isEnabled());
    w.productEdit->setText("A1");
    w.Edit1->setText("2024/02/01");
    w.Edit2->setText("2024/02/29");
    w.queryButtonClick();
    // Edit3, Edit4 and Edit5 show the opening, movement and closing of the February case in
    // movement_data.
    QCOMPARE(QStringList({w.Edit3->text(), w.Edit4->text(), w.Edit5->text()}), QStringList({"10", "-3", "7"}));
    QCOMPARE(w.ADOQuery1->recordCount(), 2);
    QVERIFY(w.toolbar->sbprint->isEnabled());
    // Picking the start in the calendar makes a one-day period.
    w.calendarPicked("from", "2024/02/10");
    QCOMPARE(w.Edit2->text(), QString("2024/02/10"));
}

void TestStockLists::stockOnHandWindow()
{
    ORL_FRESH_DB(fresh);
    addStockOnHandData(db());
    // A new database's company has its "總倉" already.
    insertRow(db(), "store", {{"store_no", "門市"}, {"comp", company()}});
    insertRow(db(), "store", {{"store_no", "北倉"}, {"comp", "分公司"}});
    // The store list starts with a blank entry for all stores, followed by this company's stores
    // only; the other company's store must not appear.
    Tstocklist2 w(nullptr, windowContext());
    QStringList stores;
    for (int i = 0; i < w.ComboBox1->count(); ++i)
        stores << w.ComboBox1->itemText(i);
    QCOMPARE(stores, QStringList({"", "總倉", "門市"}));
    QVERIFY(!w.Button5->isEnabled());
    w.Edit3->setText("2024/06/30");
    w.ComboBox1->setCurrentText("門市");
    w.queryButtonClick();
    QVERIFY(w.Button5->isEnabled());
    const QAbstractItemModel *m = w.TfrmColorDBGrid1->DBGrid1->model();
    QCOMPARE(m->rowCount(), 2);
    // Column 4 holds the value: B2's 2 × 25 = 50 in that store, and an empty cell for C3, whose
    // cost is not whole.
    QCOMPARE(m->index(0, 4).data().toString(), QString("50"));
    QCOMPARE(m->index(1, 4).data().toString(), QString());
    w.datePicked("date", "2024/01/31");
    QCOMPARE(w.Edit3->text(), QString("2024/01/31"));
}

// Both windows' report data is rendered through their .fr3 layouts and the dump is compared with a
// golden text file; an empty diff means a match, otherwise the diff is printed as the failure
// message.
void TestStockLists::templates()
{
    ORL_FRESH_DB(fresh);
    addMovementLines();
    addStockOnHandData(db());
    Tstocklist movement(nullptr, windowContext());
    movement.productEdit->setText("A1");
    movement.Edit1->setText("2024/02/01");
    movement.Edit2->setText("2024/02/29");
    movement.queryButtonClick();
    Tstocklist2 onHand(nullptr, windowContext());
    onHand.Edit3->setText("2024/06/30");
    onHand.queryButtonClick();
    const ReportData d2 = onHand.reportData();
    // A1: 22 × 80, B2: 9 × 25; C3 has no whole cost, E5 none at all.
    QCOMPARE(d2.variable("num1").toLongLong(), 1985);
    for (const auto &[file, golden, data] :
         {std::tuple{"stocklist.fr3", "stocklist-movement.txt", movement.reportData()},
          std::tuple{"stocklist2.fr3", "stocklist2-onhand.txt", d2}}) {
        const QString diff =
            goldenCompare(QStringLiteral(ORLENTA_SOURCE_DIR "/tests/inventory/golden/") + QLatin1String(golden),
                          layoutDump(QStringLiteral(ORLENTA_SOURCE_DIR), QLatin1String(file), data));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }
}

// Checks which documents a payment offers: only this company's open purchases and returns of the
// vendor, never paid ones, another vendor's or another kind's.
void TestStockLists::loadOffersOwnDebts()
{
    ORL_FRESH_DB(fresh);
    addDocument("進貨", "I1", "V001", 1000);
    addDocument("進貨退回", "R1", "V001", 200);
    addDocument("進貨", "I2", "V001", 300, 300); // paid at once
    addDocument("進貨", "I3", "V002", 500);      // another vendor
    addDocument("會費", "F1", "V001", 700);      // a member's bill sharing the number
    addDocument("進貨", "I4", "V001", 50, 0, "2024/08/01");
    addDocument("進貨", "I5", "V001", 60, 0, "2024/05/01", "分公司");
    // A vendor of only a blank is refused just as an empty one would be.
    QCOMPARE(loadRefusal(" "), QString("請指定對象!"));
    const auto listed = [](const stats::Period &p) {
        stats::Statement s = openDocuments(company(), "V001", p);
        // Rewrites the statement to fetch two columns, so it relies on the statement starting with
        // "select *".
        return stored(s.sql.replace("select *", "select stock_no, stock_ar"), s.values);
    };
    // Ordered by open amount, -200 then 50 then 1000; the August document I4 only appears when no
    // period is given.
    QCOMPARE(listed({}), QStringList({"R1|-200", "I4|50", "I1|1000"}));
    QCOMPARE(listed({"2024/05/01", "2024/05/31"}), QStringList({"R1|-200", "I1|1000"}));
}

void TestStockLists::settle_data()
{
    // Each entry is kind, number and total separated by colons, all for vendor V001 with nothing
    // paid in cash.
    QTest::addColumn<QStringList>("documents"); // kind:no:total
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<qint64>("cash");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QStringList>("after"); // no|acct_no|stock_ar|stock_re2, by number
    const QStringList pair{"進貨:I1:1000", "進貨退回:R1:200"};
    // 1000 - 200 = 800 settles both documents: stock_ar drops to 0, stock_re2 keeps the signed
    // amount settled, and both get the new payment number.
    QTest::newRow("purchase and return") << pair << QStringList{} << qint64(800) << ""
                                         << QStringList{"I1|P24060101|0|1000", "R1|P24060101|0|-200"};
    // A payment one short of the open total is refused, and every document keeps its open state.
    QTest::newRow("799") << pair << QStringList{} << qint64(799) << "收款金額與未收款金額不符!"
                         << QStringList{"I1|未結|1000|0", "R1|未結|-200|0"};
    QTest::newRow("nothing paid") << pair << QStringList{} << qint64(0) << "請輸入收款金額!"
                                  << QStringList{"I1|未結|1000|0", "R1|未結|-200|0"};
    // A negative open total, 100 - 300 = -200, can be settled by a negative payment.
    QTest::newRow("negative total") << QStringList{"進貨:I1:100", "進貨退回:R1:300"} << QStringList{} << qint64(-200)
                                    << "" << QStringList{"I1|P24060101|0|100", "R1|P24060101|0|-300"};
    // With R1 taken out, the open total is I1's 1000 alone, and R1 stays open after the save.
    QTest::newRow("removed stays open") << pair << QStringList{"R1"} << qint64(1000) << ""
                                        << QStringList{"I1|P24060101|0|1000", "R1|未結|-200|0"};
}

void TestStockLists::settle()
{
    QFETCH(QStringList, documents);
    QFETCH(QStringList, removed);
    QFETCH(qint64, cash);
    QFETCH(QString, refusal);
    QFETCH(QStringList, after);
    ORL_FRESH_DB(fresh);
    for (const QString &d : documents) {
        const QStringList parts = d.split(':');
        addDocument(parts[0], parts[1], "V001", parts[2].toLongLong());
    }
    auto p = newPayment("V001", db(), removed);
    pay(*p, cash);
    // The refusal depends on the cash, whether any document is left, and the open total of the
    // rows that pass the filter; an empty string allows the payment.
    const QString why = settleRefusal(cash, !p->docs.isEmpty(), openTotal(p->docs));
    QCOMPARE(why, refusal);
    if (why.isEmpty()) {
        // Settling spreads the payment over the documents and returns the amount settled, which
        // must equal the cash paid in every accepted case.
        const qint64 settled = settlePayment(p->head, p->docs);
        QCOMPARE(settled, cash);
        savePayment(company(), p->head, p->docs);
        QCOMPARE(stored("select acct_money, acct_cash from acct_m"), QStringList{QStringLiteral("%1|%1").arg(cash)});
    }
    // Checked in every case, so a refused payment must also leave the documents as they were.
    QCOMPARE(stored("select stock_no, acct_no, stock_ar, stock_re2 from stock_m order by stock_no"), after);
}

void TestStockLists::saveRefusals()
{
    ORL_FRESH_DB(fresh);
    addDocument("進貨", "I1", "V001", 1000);
    addDocument("進貨", "I2", "V001", 400);
    auto p = newPayment("V001");
    // Before any settlement the save is refused with the request to settle first.
    QCOMPARE(paymentSaveRefusal(p->head, p->docs, true, false), QString("請按下結帳鈕結帳!"));
    // Settled with one amount, then the amount changed before the save.
    pay(*p, 1400);
    settlePayment(p->head, p->docs);
    // Settled at 1400 and then lowered to 1300, so the amounts no longer match and the save
    // throws.
    pay(*p, 1300);
    QVERIFY_THROWS_EXCEPTION(UserError, savePayment(company(), p->head, p->docs));
    // 1000 + 300 + 100 = 1400 matches the settlement again, so this save goes through.
    pay(*p, 1000, 300, 100);
    savePayment(company(), p->head, p->docs);
    const QString no = p->head.text("acct_no");
    // A saved payment keeps its amounts; its remark and cheque may change.
    Payment saved;
    // Reloads the saved payment the way the window does: its head by company and number, and the
    // documents it settled through paymentDocuments.
    saved.head.open("select * from acct_m where comp = ? and acct_no = ?", {company(), no});
    const stats::Statement s = paymentDocuments(company(), no);
    saved.docs.open(s.sql, s.values);
    QCOMPARE(saved.docs.recordCount(), 2);
    // A cash change alters the saved total and is refused; put back to 1000, only the remark and
    // cheque number change, and that save passes.
    saved.head.setValue("acct_cash", 900);
    QVERIFY_THROWS_EXCEPTION(UserError, savePayment(company(), saved.head, saved.docs));
    saved.head.setValue("acct_cash", 1000);
    saved.head.setValue("acct_memo1", "月底付清");
    saved.head.setValue("acct_check", "AB123");
    savePayment(company(), saved.head, saved.docs);
    // Clearing one document's settled amount makes the documents disagree with the head, so the
    // save is refused and the stored sums stay at 1400.
    saved.docs.setValue("stock_re2", 0);
    saved.docs.post();
    QVERIFY_THROWS_EXCEPTION(UserError, savePayment(company(), saved.head, saved.docs));
    QCOMPARE(stored("select acct_money, acct_memo1, acct_check from acct_m"), QStringList{"1400|月底付清|AB123"});
    QCOMPARE(stored("select sum(stock_re2) from stock_m where acct_no = ?", {no}), QStringList{"1400"});
}

void TestStockLists::numbering()
{
    ORL_FRESH_DB(fresh);
    addDocument("進貨", "I1", "V001", 1000);
    auto p = newPayment("V001");
    QCOMPARE(p->head.text("acct_no"), QString("P24060101"));
    pay(*p, 1000);
    settlePayment(p->head, p->docs);
    // Another operator saved the same number meanwhile; a fee receipt's number of the day is no clash.
    insertRow(db(), "acct_m", {{"comp", company()}, {"acct_no", "P24060101"}, {"acct_type", kPaymentKind}});
    QVERIFY(savePayment(company(), p->head, p->docs));
    // The payment moves on to the next number of the day, and its documents are written with that
    // new number.
    QCOMPARE(p->head.text("acct_no"), QString("P24060102"));
    QCOMPARE(stored("select acct_no from stock_m"), QStringList{"P24060102"});
    QCOMPARE(stored("select acct_no from acct_m order by acct_no"), QStringList({"P24060101", "P24060102"}));
}

void TestStockLists::deleteReopensOwnDocuments()
{
    ORL_FRESH_DB(fresh);
    // I1 is open at 1000 - 300 = 700 and R1 at (200 - 50) × -1 = -150, so the payment settles 700
    // - 150 = 550.
    addDocument("進貨", "I1", "V001", 1000, 300);
    addDocument("進貨退回", "R1", "V001", 200, 50);
    auto p = newPayment("V001");
    pay(*p, 550);
    settlePayment(p->head, p->docs);
    savePayment(company(), p->head, p->docs);
    // A fee bill that happens to carry the same number is no document of this payment.
    addDocument("會費", "F1", "V001", 700);
    exec(db(), "update stock_m set acct_no = 'P24060101', stock_ar = 0 where stock_no = 'F1'");
    // The count returned is the number of documents reopened, the purchase and the return; the fee
    // bill keeps the number because it is of another kind.
    QCOMPARE(deletePayment(db(), company(), "P24060101"), 2);
    // Reopened documents get back their open amount from total less cash, with stock_re2 cleared.
    QCOMPARE(stored("select stock_no, acct_no, stock_ar, stock_re2 from stock_m order by stock_no"),
             QStringList({"F1|P24060101|0|0", "I1|未結|700|0", "R1|未結|-150|0"}));
    QVERIFY(stored("select * from acct_m").isEmpty());
    // Once the payment is gone, deleting its number again throws.
    QVERIFY_THROWS_EXCEPTION(UserError, deletePayment(db(), company(), "P24060101"));
}

void TestStockLists::twoOperatorsPayOneDocument()
{
    ORL_FRESH_DB(fresh);
    addDocument("進貨", "I1", "V001", 1000);
    addDocument("進貨", "I2", "V001", 500);
    auto first = newPayment("V001");
    // The second payment is built on another connection and loads the same two open documents
    // before either is saved.
    auto second = newPayment("V001", fresh->otherConnection("second"));
    for (Payment *p : {first.get(), second.get()}) {
        pay(*p, 1500);
        settlePayment(p->head, p->docs);
    }
    savePayment(company(), first->head, first->docs);
    try {
        // By now the first save has settled both documents, so the second one finds them changed
        // and must throw without writing anything.
        savePayment(company(), second->head, second->docs);
        QFAIL("the second payment was saved");
    } catch (const PaymentDocumentChanged &e) {
        // The lowest open amount is checked first.
        QCOMPARE(e.documentNo(), QString("I2"));
    }
    // Only the first payment is stored, and the documents carry its number and amounts.
    QCOMPARE(stored("select acct_no from acct_m"), QStringList{"P24060101"});
    QCOMPARE(stored("select stock_no, acct_no, stock_re2 from stock_m order by stock_no"),
             QStringList({"I1|P24060101|1000", "I2|P24060101|500"}));
}

// Another workstation settles a document and holds its transaction while this payment is saved:
// the save waits for it, then finds the document paid and writes nothing.
void TestStockLists::paymentWaitsForTheOther()
{
    ORL_FRESH_DB(fresh);
    addDocument("進貨", "I1", "V001", 1000);
    auto mine = newPayment("V001");
    pay(*mine, 1000);
    settlePayment(mine->head, mine->docs);
    std::atomic<bool> holding{false};
    QString other;
    // The thread stands for the other workstation, working on its own cloned connection.
    std::thread payment([&] {
        {
            QSqlDatabase on = QSqlDatabase::cloneDatabase(QStringLiteral("CUSConnection1"), "other");
            // With SQLite, the busy timeout makes a locked database wait instead of failing at
            // once.
            if (on.driverName() == QLatin1String("QSQLITE"))
                on.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
            if (on.open()) {
                try {
                    on.transaction();
                    // The update only matches while I1 is still open at 1000, so "1" here means
                    // the other side settled it first.
                    other =
                        QString::number(exec(on,
                                             "update stock_m set acct_no = 'P24060199', stock_re2 = 1000, stock_ar = 0 "
                                             "where comp = ? and stock_no = 'I1' and stock_ar = 1000",
                                             {company()})
                                            .numRowsAffected());
                    // Set only once the row is locked, then the commit is held back for 400 ms so
                    // the main save starts while the lock is held.
                    holding = true;
                    std::this_thread::sleep_for(std::chrono::milliseconds(400));
                    on.commit();
                } catch (const std::exception &e) {
                    // An error becomes the text compared below, so the test fails with its
                    // message.
                    other = QString::fromUtf8(e.what());
                }
            }
            // Also set when the connection cannot be opened, so the waiting loop below always
            // ends.
            holding = true;
            on.close();
        }
        // Called after the inner scope has dropped its QSqlDatabase, since Qt expects no handle to
        // a connection to remain when it is removed.
        QSqlDatabase::removeDatabase("other");
    });
    while (!holding)
        std::this_thread::yield();
    QString outcome = "saved";
    try {
        // Waits on the other transaction, then sees I1 as paid and refuses.
        savePayment(company(), mine->head, mine->docs);
    } catch (const UserError &e) {
        outcome = e.message();
    }
    payment.join();
    QCOMPARE(other, QString("1"));
    // The refusal names I1, no payment head is stored, and the document keeps the other side's
    // number and amount.
    QCOMPARE(outcome, PaymentDocumentChanged("I1").message());
    QVERIFY(stored("select * from acct_m").isEmpty());
    QCOMPARE(stored("select acct_no, stock_re2 from stock_m"), QStringList{"P24060199|1000"});
}

void TestStockLists::paymentWindowRound()
{
    ORL_FRESH_DB(fresh);
    insertRow(db(), "custom1", {{"cus_no", "V001"}, {"cus_name", "大同文具"}});
    // V002 is a member's number, not a vendor in custom1, and is used to check that the field
    // refuses it.
    addMember(company(), "V002", "同號會員");
    addDocument("進貨", "I1", "V001", 1000);
    addDocument("進貨", "I2", "V001", 300);
    addDocument("進貨退回", "R1", "V001", 200);
    ScriptedDialogs dialogs;
    Tacctlist21 w(nullptr, windowContext());
    QVERIFY(w.isNew());
    QVERIFY(!w.toolbar->sbprint->isEnabled());
    // A member's number is no vendor.
    typeAndLeave(w.DBEdit3, "V002");
    QCOMPARE(dialogs.lastText(), QString("客戶不存在!"));
    typeAndLeave(w.DBEdit3, "V001");
    QCOMPARE(w.acctQuery->text("acct_name"), QString("大同文具"));
    // Loads the open documents: R1 comes first as the lowest amount, and the open total is 1000 +
    // 300 - 200 = 1100.
    w.Button4Click();
    QCOMPARE(w.stockQuery->text("stock_no"), QString("R1"));
    QCOMPARE(w.Edit1->text(), QString("1100"));
    w.stockQuery->locate("stock_no", "I2");
    // With I2 taken out, the total drops to 1100 - 300 = 800.
    w.Button5Click();
    QCOMPARE(w.Edit1->text(), QString("800"));
    typeInto(w.DBEdit8, "300");
    // Cash of 300 alone does not match 800, so the dialog reports the mismatch and nothing is
    // saved.
    w.Button3Click();
    QCOMPARE(dialogs.lastText(), QString("收款金額與未收款金額不符!"));
    typeInto(w.DBEdit5, "400");
    typeInto(w.DBEdit9, "100");
    // Cash 300, cheque 400 and allowance 100 add up to 800, which the head now holds as
    // acct_money.
    QCOMPARE(w.acctQuery->value("acct_money").toLongLong(), 800);
    // This click now settles and saves: the window leaves the new state and I2 stays open at 300.
    w.Button3Click();
    QVERIFY(!w.isNew());
    const QString no = w.number();
    QCOMPARE(stored("select acct_money, acct_cash, acct_checknum, acct_other from acct_m"),
             QStringList{"800|300|400|100"});
    QCOMPARE(stored("select stock_no, acct_no, stock_ar from stock_m order by stock_no"),
             QStringList({"I1|" + no + "|0", "I2|未結|300", "R1|" + no + "|0"}));
    // After the save the window lists only the two documents of this payment, and both buttons are
    // disabled.
    QCOMPARE(w.stockQuery->recordCount(), 2);
    QVERIFY(!w.Button4->isEnabled());
    QVERIFY(!w.Button3->isEnabled());
    // A saved payment keeps its amounts; its remark can still be changed.
    QVERIFY(w.DBEdit8->isReadOnly());
    typeInto(w.DBEdit11, "六月貨款");
    // Posting saves the remark while the amount stays at 800.
    w.toolbarsbpostClick();
    QCOMPARE(stored("select acct_memo1, acct_money from acct_m"), QStringList{"六月貨款|800"});
    // Queues a yes for the confirmation that the delete asks for.
    dialogs.answerYes();
    w.toolbarsbdeleteClick();
    // Deleting reopens every document at its former open amount and removes the head.
    QCOMPARE(stored("select stock_no, acct_no, stock_ar from stock_m order by stock_no"),
             QStringList({"I1|未結|1000", "I2|未結|300", "R1|未結|-200"}));
    QVERIFY(stored("select * from acct_m").isEmpty());
}

QStringList TestStockLists::invariantFaults()
{
    QStringList faults;
    // Every payment of the company is checked against its parts and against the documents bearing
    // its number.
    QSqlQuery pays = exec(db(),
                          "select acct_no, acct_money, acct_cash, acct_checknum, acct_other from acct_m "
                          "where comp = ? and acct_type = ?",
                          {company(), kPaymentKind});
    while (pays.next()) {
        const QString no = pays.value(0).toString();
        const qint64 money = pays.value(1).toLongLong();
        // The stored amount must equal cash + cheque + allowance.
        if (money != pays.value(2).toLongLong() + pays.value(3).toLongLong() + pays.value(4).toLongLong())
            faults << "amounts of " + no;
        const QStringList docs =
            stored("select coalesce(sum(stock_re2), 0), coalesce(sum(abs(stock_ar)), 0) from stock_m "
                   "where comp = ? and acct_no = ?",
                   {company(), no});
        // Its documents' settled amounts must add up to the payment and none of them may stay
        // open.
        if (docs != QStringList{QStringLiteral("%1|0").arg(money)})
            faults << "documents of " + no + ": " + docs.join(',');
    }
    // A document holding any number other than blank or kUnsettled must be a purchase or return,
    // and the number must belong to a payment of this company.
    faults << stored("select stock_no from stock_m s where comp = ? and coalesce(acct_no, '') not in ('', ?) "
                     "and (stock_type not in ('進貨', '進貨退回') or not exists (select 1 from acct_m a where "
                     "a.comp = s.comp and a.acct_no = s.acct_no and a.acct_type = ?))",
                     {company(), kUnsettled, kPaymentKind});
    // An open document must show its total less cash, signed, as its open amount, with nothing
    // settled.
    faults << stored("select stock_no from stock_m where comp = ? and coalesce(acct_no, '') in ('', ?) and "
                     "(stock_ar <> (stock_total - stock_re1) * acct_type or stock_re2 <> 0)",
                     {company(), kUnsettled});
    for (const QString item : {"A1", "B2"}) {
        // The random dates run from March to August 28, so up to 2024/09/30 the closing has to
        // equal the raw sum of every line.
        const StockMovement m = stockMovement(db(), company(), item, {"2024/03/01", "2024/09/30"});
        const qint64 raw =
            stored("select coalesce(sum(stock_num), 0) from stock_item where comp = ? and item_no = ? and "
                   "stock_date <= ?",
                   {company(), item, "2024/09/30"})
                .value(0)
                .toLongLong();
        if (m.opening + m.movement != m.closing || m.closing != raw)
            faults << "movement of " + item;
    }
    // Products whose lines sum to zero are left out, as stock on hand leaves them out.
    std::map<QString, qint64> raw;
    QSqlQuery sums =
        exec(db(), "select item_no, sum(stock_num) from stock_item where comp = ? group by item_no", {company()});
    while (sums.next())
        if (sums.value(1).toLongLong() != 0)
            raw[sums.value(0).toString()] = sums.value(1).toLongLong();
    std::map<QString, qint64> onHand;
    // With an empty filter, stock on hand must list every product with a non-zero sum at exactly
    // that sum.
    for (const StockOnHandRow &r : orl::stockOnHand(db(), company(), {}))
        onHand[r.itemNo] = r.quantity;
    if (raw != onHand)
        faults << "stock on hand";
    return faults;
}

void TestStockLists::randomSequenceKeepsInvariants()
{
    ORL_FRESH_DB(fresh);
    // A fixed seed makes every run take the same sequence, so a failing step can be reproduced.
    QRandomGenerator rng(20240601);
    const QStringList vendors{"V001", "V002"};
    int serial = 0;
    for (int step = 0; step < 60; ++step) {
        const QString vendor = vendors[int(rng.bounded(2))];
        const QString date = QStringLiteral("2024/%1/%2")
                                 .arg(3 + int(rng.bounded(6)), 2, 10, QLatin1Char('0'))
                                 .arg(1 + int(rng.bounded(28)), 2, 10, QLatin1Char('0'));
        // Out of 10: 0 to 3 add a purchase, 4 and 5 a return, 6 an adjustment, 7 and 8 a payment,
        // and 9 deletes one.
        const int action = int(rng.bounded(10));
        const QString item = rng.bounded(2) ? "A1" : "B2";
        // Serial numbers D001, D002 and so on keep every document and line number unique.
        const QString no = QStringLiteral("D%1").arg(++serial, 3, 10, QLatin1Char('0'));
        if (action < 4) {
            const qint64 total = 100 * (1 + rng.bounded(20));
            // One purchase in three comes with half its total paid in cash at once.
            addDocument("進貨", no, vendor, total, rng.bounded(3) == 0 ? total / 2 : 0, date);
            addStockLine(company(), "進貨", no, date, item, "總倉", int(1 + rng.bounded(9)));
        } else if (action < 6) {
            addDocument("進貨退回", no, vendor, 50 * (1 + rng.bounded(10)), 0, date);
            addStockLine(company(), "進貨退回", no, date, item, "總倉", -int(1 + rng.bounded(3)));
        } else if (action == 6) {
            // The adjustment quantity ranges from -3 to 3, and 0 is allowed.
            addStockLine(company(), "調整", no, date, item, "門市", int(rng.bounded(7)) - 3);
        } else if (action < 9) {
            auto p = newPayment(vendor);
            // Skipping here also skips the invariant check for this step.
            if (p->docs.isEmpty())
                continue;
            const qint64 open = openTotal(p->docs);
            // Integer division keeps the parts exact: open 1000 gives 750 + 250, and open -150
            // gives -113 + -37, because the division truncates toward zero.
            pay(*p, open - open / 4, open / 4);
            settlePayment(p->head, p->docs);
            savePayment(company(), p->head, p->docs);
        } else {
            const QStringList payments = stored("select acct_no from acct_m where comp = ?", {company()});
            if (!payments.isEmpty())
                deletePayment(db(), company(), payments[int(rng.bounded(payments.size()))]);
        }
        const QStringList faults = invariantFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("step %1: %2").arg(step).arg(faults.join("; "))));
    }
    // Makes sure the sequence left at least one payment saved, so the payment invariants were
    // really tested.
    QVERIFY(!stored("select * from acct_m").isEmpty());
}

// The class is declared in this .cpp, so the moc output for its Q_OBJECT has to be included here.
QTEST_MAIN(TestStockLists)
#include "tst_stock_lists.moc"

/*
 * Tests the stock rules for purchases, purchase returns and adjustments in three ways. Line and
 * total arithmetic is called directly from data rows. saveStockDocument and deleteStockDocument
 * run on head and line Datasets built as a window builds them. The Tstock_3 and Tstore windows are
 * driven by clicks, with ScriptedDialogs answering questions. Helpers load a document, save a new
 * one numbered by calnonum, and settle a purchase by writing a payment number directly.
 * Concurrency tests run work in threads on cloned connections. The random test applies 120 seeded
 * actions, then checks table invariants and per-product stock against a model of what each
 * document adds.
 */
#include "core/docnumber.h"
#include "core/fees.h"
#include "core/referencedata.h"
#include "core/sqldialect.h"
#include "core/stockdocuments.h"
#include "framework/dialogs.h"
#include "framework/frmcolordbgrid.h"
#include "framework/lookups.h"
#include "framework/shellservices.h"
#include "inventory/tstock_3.h"
#include "inventory/tstore.h"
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
#include <functional>
#include <map>
#include <thread>

using namespace orl;
using namespace orl::test;

// Purchases, returns and adjustments: their rules called directly, their windows driven as an
// operator would, and another operator settling a document meanwhile.
class TestStockDocuments : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void lineRules_data();
    void lineRules();
    void totals_data();
    void totals();
    void numbering();
    void clashRenumbersTheLines();
    void saveRefusals_data();
    void saveRefusals();
    void deleteRemovesItsOwnOnly();
    void settledDocumentIsLocked();
    void settledMeanwhileIsNotOverwritten();
    void concurrentSettlement();
    void simultaneousPurchaseAndReturn();
    void purchaseWindowRound();
    void postedDocumentsAskTwice();
    void adjustmentWindowRound();
    void randomSequenceKeepsInvariants();

private:
    static QSqlDatabase db() { return QSqlDatabase::database("CUSConnection1"); }
    static QString company() { return session().company; }
    // Four products chosen for edge cases: C3 has a cost with a fraction (the price is left to the
    // operator) and D4 has list price 0.
    static void addProducts()
    {
        const auto product = [](const char *no, const char *name, const QVariant &cost, int list) {
            insertRow(db(), "item", {{"item_no", no}, {"item_name", name}, {"item_cost", cost}, {"item_p0", list}});
        };
        product("A1", "水彩筆", 80, 100);
        product("B2", "素描本", 25, 40);
        product("C3", "炭筆", 12.5, 30);
        product("D4", "贈品", 50, 0);
    }
    // V001 carries phone, address, contact and tax number; V002 only name and tax number.
    // purchaseWindowRound checks which fields each vendor fills in.
    static void addVendors()
    {
        insertRow(db(), "custom1",
                  {{"cus_no", "V001"},
                   {"cus_name", "大同文具"},
                   {"cus_tel1", "02-1111-2222"},
                   {"cus_add", "台北市"},
                   {"cus_att", "王經理"},
                   {"cus_inv", "12345678"}});
        insertRow(db(), "custom1", {{"cus_no", "V002"}, {"cus_name", "光華書局"}, {"cus_inv", "87654321"}});
    }

    // A header and its lines on one connection, the pair saveStockDocument takes, mirroring a
    // window's two queries.
    struct Doc {
        explicit Doc(const QSqlDatabase &on)
            : head(on, "stock_m")
            , lines(on, "stock_item")
        {
        }
        Dataset head;
        Dataset lines;
    };
    // One intended line. For priced kinds quantity goes to item_q and price to item_p; for
    // adjustments quantity goes to stock_num and price is unused.
    struct Line {
        QString product;
        qint64 quantity;
        qint64 price;
    };
    // A stored document, read as a window reads it.
    static std::unique_ptr<Doc> load(const StockKind &kind, const QString &number, const QSqlDatabase &on = db())
    {
        // The header is selected by company, stock_type and number, since the same number can
        // exist under another kind or company; lines come in stock_sn order.
        auto d = std::make_unique<Doc>(on);
        d->head.open("select * from stock_m where comp = ? and stock_type = ? and stock_no = ?",
                     {company(), kind.stockType, number});
        d->lines.open("select * from stock_item where comp = ? and stock_type = ? and stock_no = ? order by stock_sn",
                      {company(), kind.stockType, number});
        return d;
    }
    // A new document of the kind with these lines, saved; its number.
    static QString save(const StockKind &kind, const QString &date, const QList<Line> &lines,
                        const QString &invtype = "免開", qint64 option = 0, qint64 cash = 0,
                        const QString &store = "總倉")
    {
        // No document has this number, so both datasets open empty with their columns ready for
        // append.
        auto d = load(kind, "\n");
        d->head.append();
        d->head.setValue("comp", company());
        d->head.setValue("stock_type", kind.stockType);
        d->head.setValue("stock_date", date);
        // The number comes from the kind's numbering rule and the date: the first purchase on
        // 2024/05/01 gets I24050101.
        d->head.setValue("stock_no", calnonum(db(), numberingRule(kind.numbering), company(), date));
        d->head.setValue("stock_store", store);
        // Only priced kinds carry a vendor, invoice kind, option (surcharge or deduction) and cash
        // paid.
        if (kind.priced) {
            d->head.setValue("stock_ip", "V001");
            d->head.setValue("stock_invtype", invtype);
            d->head.setValue("stock_option", option);
            d->head.setValue("stock_re", cash);
        }
        d->head.post();
        for (const Line &l : lines) {
            d->lines.append();
            d->lines.setValue("item_no", l.product);
            if (kind.priced) {
                d->lines.setValue("item_q", l.quantity);
                d->lines.setValue("item_p", l.price);
            } else {
                d->lines.setValue("stock_num", l.quantity);
            }
            d->lines.post();
        }
        // Refusals are thrown as UserError and reach the caller. The number is read back from head
        // because the save can renumber on a clash.
        saveStockDocument(kind, company(), d->head, d->lines);
        return d->head.text("stock_no");
    }
    // Stands in for a vendor payment: the outstanding amount (total minus cash) moves to stock_re2
    // and stock_ar becomes 0. The stock_type filter makes it change nothing for a return or an
    // adjustment.
    static void settle(const QString &number, const QString &payment, const QSqlDatabase &on = db())
    {
        exec(on,
             "update stock_m set acct_no = ?, stock_re2 = stock_total - stock_re1, stock_ar = 0 where comp = ? and "
             "stock_no = ? and stock_type = '進貨'",
             {payment, company(), number});
    }
    static QStringList invariantFaults();
    // Runs work on a connection of its own to the test database, as another workstation does.
    static void onOwnConnection(const QString &name, const std::function<void(QSqlDatabase)> &work)
    {
        {
            // The clone copies CUSConnection1's settings under a new name. Under SQLite the busy
            // timeout makes a writer wait up to ten seconds for another's lock instead of failing
            // at once.
            QSqlDatabase on = QSqlDatabase::cloneDatabase(QStringLiteral("CUSConnection1"), name);
            if (on.driverName() == QLatin1String("QSQLITE"))
                on.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
            if (on.open())
                work(on);
            // The inner scope destroys `on` before removeDatabase, which Qt expects when no
            // QSqlDatabase handle to the connection is left.
            on.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
};

void TestStockDocuments::init()
{
    session().company = initialCompanyName();
    // userName is what a new document stores as stock_user, checked in purchaseWindowRound.
    session().userName = QStringLiteral("王小明");
    session().userNo = session().loginUserNo = QStringLiteral("admin");
    windowRights() = RightsFlags{true, true, true, true, true, true};
}

void TestStockDocuments::cleanup()
{
    shellServices() = ShellServices();
}

// Steps on one line, from a product: "q3" quantity, "p70" unit price, "d50" discount.
void TestStockDocuments::lineRules_data()
{
    QTest::addColumn<int>("sign");
    QTest::addColumn<QVariant>("cost");
    QTest::addColumn<int>("list");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("expected"); // quantity, list, discount, price, amount, stock_num, stock_acct
    QTest::newRow("cost 80 list 100") << 1 << QVariant(80) << 100 << QStringList{} << "1 100 80 80 80 1 80";
    QTest::newRow("quantity 3") << 1 << QVariant(80) << 100 << QStringList{"q3"} << "3 100 80 80 240 3 240";
    // Discount 50 on list 100 sets the price to 50, so three units amount to 150.
    QTest::newRow("discount 50") << 1 << QVariant(80) << 100 << QStringList{"q3", "d50"} << "3 100 50 50 150 3 150";
    QTest::newRow("price 70") << 1 << QVariant(80) << 100 << QStringList{"p70"} << "1 100 70 70 70 1 70";
    // A return keeps the same positive line figures; only stock_num and stock_acct turn negative,
    // -3 and -240.
    QTest::newRow("return") << -1 << QVariant(80) << 100 << QStringList{"q3"} << "3 100 80 80 240 -3 -240";
    // With list 0 no discount can be derived: it stays 0 and the price falls back to the cost, 50.
    QTest::newRow("list 0") << 1 << QVariant(50) << 0 << QStringList{} << "1 0 0 50 50 1 50";
    // A typed discount is ignored when the list is 0, so the price stays 50 and two units make
    // 100.
    QTest::newRow("list 0, discount typed")
        << 1 << QVariant(50) << 0 << QStringList{"q2", "d50"} << "2 0 0 50 100 2 100";
    // The discount is cost over list: 25/40 = 62.5%, rounded half to even to 62; 35/40 = 87.5%
    // rounds to 88.
    QTest::newRow("discount 62.5 to even") << 1 << QVariant(25) << 40 << QStringList{} << "1 40 62 25 25 1 25";
    QTest::newRow("discount 87.5 to even") << 1 << QVariant(35) << 40 << QStringList{} << "1 40 88 35 35 1 35";
    // 15% of 30 is 4.5, rounded to even 4; the discount is then recomputed from that price, 4/30 =
    // 13.3% giving 13.
    QTest::newRow("price 4.5 to even") << 1 << QVariant(25) << 30 << QStringList{"d15"} << "1 30 13 4 4 1 4";
    // 25% of 30 is 7.5, rounded to even 8; back from the price, 8/30 = 26.7% gives 27.
    QTest::newRow("price 7.5 to even") << 1 << QVariant(25) << 30 << QStringList{"d25"} << "1 30 27 8 8 1 8";
    // A cost that is not whole leaves the price to the operator; the amount waits for it.
    QTest::newRow("cost 12.5") << 1 << QVariant(12.5) << 30 << QStringList{} << "1 30 0 - - 1 -";
    // Typing 12 sets the discount to 12/30 = 40; then quantity 2 makes the amount 24.
    QTest::newRow("cost 12.5, price typed")
        << 1 << QVariant(12.5) << 30 << QStringList{"p12", "q2"} << "2 30 40 12 24 2 24";
}

void TestStockDocuments::lineRules()
{
    QFETCH(int, sign);
    QFETCH(QVariant, cost);
    QFETCH(int, list);
    QFETCH(QStringList, steps);
    QFETCH(QString, expected);
    // The sign picks the purchase or the purchase-return kind; the lines' own figures are the same
    // for both.
    const StockKind &kind = sign > 0 ? purchaseKind() : purchaseReturnKind();
    // productLine gives the starting figures from cost and list. Each step then sets one figure
    // and runs the recomputation a window runs when that field changes.
    LineFigures f = productLine(kind, cost, list);
    for (const QString &step : steps) {
        const qint64 v = step.mid(1).toLongLong();
        if (step[0] == 'q') {
            f.quantity = v;
            quantityOrPriceChanged(kind, f);
        } else if (step[0] == 'p') {
            f.price = v;
            quantityOrPriceChanged(kind, f);
        } else {
            f.discount = v;
            discountChanged(kind, f);
        }
    }
    QStringList got;
    // The figures are optional, so one left unset, as with the 12.5 cost, prints as "-".
    for (const auto &v : {f.quantity, f.listPrice, f.discount, f.price, f.amount, f.stockNum, f.stockAcct})
        got << (v ? QString::number(*v) : QStringLiteral("-"));
    QCOMPARE(got.join(' '), expected);
}

void TestStockDocuments::totals_data()
{
    QTest::addColumn<int>("sign");
    QTest::addColumn<qint64>("linesSum");
    QTest::addColumn<QString>("invtype");
    QTest::addColumn<qint64>("option");
    QTest::addColumn<qint64>("cash");
    QTest::addColumn<QString>("expected"); // sum tax total re1 acct ar change
    QTest::newRow("免開") << 1 << qint64(100) << "免開" << qint64(0) << qint64(0) << "100 0 100 0 100 100 0";
    // Tax included: 105 splits into 100 plus 5; 100 splits into 95 plus 5, since 100/1.05 = 95.24
    // rounds to 95.
    QTest::newRow("內含 105") << 1 << qint64(105) << "內含" << qint64(0) << qint64(0) << "100 5 105 0 105 105 0";
    QTest::newRow("內含 100") << 1 << qint64(100) << "內含" << qint64(0) << qint64(0) << "95 5 100 0 100 100 0";
    QTest::newRow("外加 100") << 1 << qint64(100) << "外加" << qint64(0) << qint64(0) << "100 5 105 0 105 105 0";
    // Tax added on 10 is 0.5, rounded up to 1, giving a total of 11.
    QTest::newRow("外加 half up") << 1 << qint64(10) << "外加" << qint64(0) << qint64(0) << "10 1 11 0 11 11 0";
    QTest::newRow("other text") << 1 << qint64(100) << "?" << qint64(0) << qint64(0) << "100 0 100 0 100 100 0";
    // The option is added to the total: 100 + 5 - 20 = 85.
    QTest::newRow("加扣款") << 1 << qint64(100) << "外加" << qint64(-20) << qint64(0) << "100 5 85 0 85 85 0";
    QTest::newRow("above 2^24") << 1 << qint64(16777217) << "免開" << qint64(0) << qint64(0)
                                << "16777217 0 16777217 0 16777217 16777217 0";
    // Beyond 2^24 a float would lose the last unit: 5% of 16777217 is 838860.85, rounded to
    // 838861, total 17616078.
    QTest::newRow("外加 above 2^24") << 1 << qint64(16777217) << "外加" << qint64(0) << qint64(0)
                                     << "16777217 838861 17616078 0 17616078 17616078 0";
    // Cash 150 against 105 settles all of it at once, leaves nothing open and 45 change; cash 50
    // leaves 55 open.
    QTest::newRow("cash above") << 1 << qint64(100) << "外加" << qint64(0) << qint64(150) << "100 5 105 105 105 0 45";
    QTest::newRow("cash below") << 1 << qint64(100) << "外加" << qint64(0) << qint64(50) << "100 5 105 50 105 55 0";
    // A return keeps a positive total but its account and open amounts are negative: -300, or -200
    // after cash 100.
    QTest::newRow("return") << -1 << qint64(300) << "免開" << qint64(0) << qint64(0) << "300 0 300 0 -300 -300 0";
    QTest::newRow("return, cash") << -1 << qint64(300) << "免開" << qint64(0) << qint64(100)
                                  << "300 0 300 100 -300 -200 0";
    // A deduction larger than the lines makes the total -20. The cash 50 settles nothing and comes
    // back entirely as change.
    QTest::newRow("deduction below 0") << 1 << qint64(10) << "免開" << qint64(-30) << qint64(50)
                                       << "10 0 -20 0 -20 -20 50";
}

void TestStockDocuments::totals()
{
    QFETCH(int, sign);
    QFETCH(qint64, linesSum);
    QFETCH(QString, invtype);
    QFETCH(qint64, option);
    QFETCH(qint64, cash);
    QFETCH(QString, expected);
    const StockTotals t =
        stockTotals(sign > 0 ? purchaseKind() : purchaseReturnKind(), linesSum, invtype, option, cash);
    QCOMPARE(QStringList({QString::number(t.sum), QString::number(t.tax), QString::number(t.total),
                          QString::number(t.settledAtOnce), QString::number(t.acct), QString::number(t.open),
                          QString::number(t.change)})
                 .join(' '),
             expected);
    // For every row the total must equal option plus sum plus tax.
    QCOMPARE(t.total, t.option + t.sum + t.tax);
}

void TestStockDocuments::numbering()
{
    ORL_FRESH_DB(fresh);
    addProducts();
    QCOMPARE(save(purchaseKind(), "2024/05/01", {{"A1", 1, 80}}), QString("I24050101"));
    QCOMPARE(save(purchaseKind(), "2024/05/01", {{"A1", 1, 80}}), QString("I24050102"));
    QCOMPARE(save(purchaseReturnKind(), "2024/05/01", {{"A1", 1, 80}}), QString("I24050103"));
    QCOMPARE(save(adjustmentKind(), "2024/05/01", {{"A1", -5, 0}}), QString("S24050101"));
    QCOMPARE(save(adjustmentKind(), "2024/05/01", {{"A1", 2, 0}}), QString("S24050102"));
    session().company = "分公司";
    QCOMPARE(save(adjustmentKind(), "2024/05/01", {{"A1", 2, 0}}), QString("S24050101"));
    QCOMPARE(save(purchaseKind(), "2024/05/01", {{"A1", 1, 80}}), QString("I24050101"));
    QCOMPARE(stored("select comp, stock_type, stock_no, stock_sn from stock_item order by comp, stock_no"),
             (QStringList{"分公司|進貨|I24050101|01", "分公司|調整|S24050101|01", "總公司|進貨|I24050101|01",
                          "總公司|進貨|I24050102|01", "總公司|進貨退回|I24050103|01", "總公司|調整|S24050101|01",
                          "總公司|調整|S24050102|01"}));
}

void TestStockDocuments::clashRenumbersTheLines()
{
    ORL_FRESH_DB(fresh);
    addProducts();
    // Proposed I24050101, then another operator saves a return under it.
    auto d = load(purchaseKind(), "\n");
    d->head.append();
    d->head.setValue("comp", company());
    d->head.setValue("stock_date", "2024/05/01");
    d->head.setValue("stock_no", calnonum(db(), numberingRule(DocumentKind::Purchase), company(), "2024/05/01"));
    d->head.setValue("stock_ip", "V001");
    d->head.setValue("stock_store", "總倉");
    for (const char *p : {"A1", "B2"}) {
        d->lines.append();
        d->lines.setValue("item_no", p);
        d->lines.setValue("item_q", 1);
        d->lines.setValue("item_p", 10);
    }
    // Meanwhile a return of the same day takes I24050101, since both kinds draw from one series.
    const QString other = save(purchaseReturnKind(), "2024/05/01", {{"A1", 1, 10}});
    QCOMPARE(other, QString("I24050101"));
    // The purchase rule checks the number at save time, so the save moves the document to
    // I24050102 and its lines follow, numbered 01 and 02.
    QVERIFY(saveStockDocument(purchaseKind(), company(), d->head, d->lines));
    QCOMPARE(d->head.text("stock_no"), QString("I24050102"));
    QCOMPARE(stored("select stock_no, stock_sn, item_no from stock_item where stock_type = '進貨' order by stock_sn"),
             (QStringList{"I24050102|01|A1", "I24050102|02|B2"}));
    // Only purchases re-check at save; adjustments keep the number proposed.
    QVERIFY(numberingRule(DocumentKind::Purchase).checkAtSave);
    QVERIFY(!numberingRule(DocumentKind::StockAdjustment).checkAtSave);
}

void TestStockDocuments::saveRefusals_data()
{
    QTest::addColumn<int>("kindIndex"); // 0 purchase, 1 adjustment
    QTest::addColumn<QString>("party");
    QTest::addColumn<QString>("store");
    QTest::addColumn<QStringList>("products");
    QTest::addColumn<QString>("message");
    // Each row leaves exactly one thing missing or wrong, and the message must name that one.
    QTest::newRow("no party") << 0 << ""
                              << "總倉" << QStringList{"A1"} << "客戶編號不可以為空!";
    QTest::newRow("no warehouse") << 0 << "V001"
                                  << "" << QStringList{"A1"} << "倉庫編號不可以為空!";
    QTest::newRow("no lines") << 0 << "V001"
                              << "總倉" << QStringList{} << "產品內容不可以為空!";
    // A line without a product counts as no line at all.
    QTest::newRow("only empty lines") << 0 << "V001"
                                      << "總倉" << QStringList{""} << "產品內容不可以為空!";
    QTest::newRow("unknown product") << 0 << "V001"
                                     << "總倉" << QStringList{"A1", "ZZ"} << "產品編號 ZZ 不存在，單據沒有存檔!";
    // An adjustment needs no party, so its first refusal is the warehouse.
    QTest::newRow("adjustment, no warehouse") << 1 << ""
                                              << "" << QStringList{"A1"} << "倉庫編號不可以為空!";
    QTest::newRow("adjustment, no lines") << 1 << ""
                                          << "總倉" << QStringList{} << "產品內容不可以為空!";
    QTest::newRow("adjustment, unknown product") << 1 << ""
                                                 << "總倉" << QStringList{"ZZ"} << "產品編號 ZZ 不存在，單據沒有存檔!";
}

void TestStockDocuments::saveRefusals()
{
    QFETCH(int, kindIndex);
    QFETCH(QString, party);
    QFETCH(QString, store);
    QFETCH(QStringList, products);
    QFETCH(QString, message);
    ORL_FRESH_DB(fresh);
    addProducts();
    const StockKind &kind = kindIndex == 0 ? purchaseKind() : adjustmentKind();
    auto d = load(kind, "\n");
    d->head.append();
    d->head.setValue("comp", company());
    d->head.setValue("stock_date", "2024/05/01");
    d->head.setValue("stock_no", kind.priced ? "I24050101" : "S24050101");
    d->head.setValue("stock_ip", party);
    d->head.setValue("stock_store", store);
    for (const QString &p : products) {
        d->lines.append();
        d->lines.setValue("item_no", p);
        // Both item_q and stock_num are set so the same lines serve either kind.
        d->lines.setValue("item_q", 1);
        d->lines.setValue("stock_num", 1);
    }
    // The save must throw; returning normally means it saved and fails the test.
    try {
        saveStockDocument(kind, company(), d->head, d->lines);
        QFAIL("saved");
    } catch (const UserError &e) {
        QCOMPARE(e.message(), message);
    }
    // A refusal writes nothing to either table.
    QCOMPARE(stored("select count(*) from stock_m"), QStringList{"0"});
    QCOMPARE(stored("select count(*) from stock_item"), QStringList{"0"});
}

void TestStockDocuments::deleteRemovesItsOwnOnly()
{
    ORL_FRESH_DB(fresh);
    try {
        addProducts();
        const QString no = save(purchaseKind(), "2024/05/01", {{"A1", 2, 80}, {"B2", 1, 25}});
        save(adjustmentKind(), "2024/05/01", {{"A1", 1, 0}});
        // Lines of the same number of another kind and another company.
        insertRow(db(), "stock_item",
                  {{"comp", company()}, {"stock_type", "銷貨"}, {"stock_no", no}, {"item_no", "A1"}});
        insertRow(db(), "stock_item",
                  {{"comp", "分公司"}, {"stock_type", "進貨"}, {"stock_no", no}, {"item_no", "A1"}});
        insertRow(db(), "stock_m", {{"comp", "分公司"}, {"stock_type", "進貨"}, {"stock_no", no}, {"stock_ar", 5}});
        // The caller passes acct_no and stock_ar as it read them: unsettled, and open 185, that is
        // 2×80 + 25.
        deleteStockDocument(purchaseKind(), db(), company(), no, kUnsettled, 185);
        // Only this company's purchase header and lines are gone; the same number's other rows
        // remain.
        QCOMPARE(stored("select comp, stock_type, stock_no from stock_item order by comp, stock_type"),
                 (QStringList{"分公司|進貨|" + no, "總公司|調整|S24050101", "總公司|銷貨|" + no}));
        QCOMPARE(stored("select comp, stock_type from stock_m order by comp"),
                 (QStringList{"分公司|進貨", "總公司|調整"}));
        // Refused: paid at once (nothing open); settled by a payment; read before a change.
        const QString paid = save(purchaseKind(), "2024/05/02", {{"A1", 1, 80}}, "免開", 0, 80);
        // Cash 80 covers the whole total, so open is 0 and deleting is refused as already settled.
        QCOMPARE(stockDeleteRefusal(purchaseKind(), kUnsettled, 0, paid), std::optional<QString>("已結帳不可以刪除!"));
        QVERIFY_THROWS_EXCEPTION(UserError, deleteStockDocument(purchaseKind(), db(), company(), paid, kUnsettled, 0));
        const QString open = save(purchaseKind(), "2024/05/02", {{"A1", 1, 80}});
        // The open amount passed, 999, differs from the stored 80, so the delete refuses with
        // RowChangedError.
        QVERIFY_THROWS_EXCEPTION(RowChangedError,
                                 deleteStockDocument(purchaseKind(), db(), company(), open, kUnsettled, 999));
        // Once a payment settles it, deleting names the payment number in the refusal.
        settle(open, "P24050201");
        try {
            deleteStockDocument(purchaseKind(), db(), company(), open, kUnsettled, 80);
            QFAIL("deleted");
        } catch (const UserError &e) {
            QCOMPARE(e.message(), settledMessage(open, "P24050201"));
        }
        // One line remains for each of the two refused documents.
        QCOMPARE(stored("select count(*) from stock_item where stock_no in (?, ?)", {paid, open}), QStringList{"2"});
        // An adjustment is deleted whatever its amounts.
        deleteStockDocument(adjustmentKind(), db(), company(), "S24050101", {}, {});
        QCOMPARE(stored("select count(*) from stock_item where stock_type = '調整'"), QStringList{"0"});
    } catch (const UserError &e) {
        QFAIL(qPrintable(e.message()));
    }
}

void TestStockDocuments::settledDocumentIsLocked()
{
    ORL_FRESH_DB(fresh);
    addProducts();
    addVendors();
    // Total 160 with 60 paid at once; settling moves the other 100 to stock_re2 and leaves
    // stock_ar 0.
    const QString no = save(purchaseKind(), "2024/05/01", {{"A1", 2, 80}}, "免開", 0, 60);
    settle(no, "P24050301");
    QCOMPARE(stored("select stock_total, stock_re1, stock_re2, stock_ar from stock_m"), QStringList{"160|60|100|0"});
    // Rules: a line or the warehouse may not change; the remark may, and the open amount stays.
    {
        auto d = load(purchaseKind(), no);
        // On a settled document a line or the warehouse may not change. Each attempt is undone
        // with cancelUpdates before the next.
        d->lines.setValue("item_q", 3);
        QVERIFY_THROWS_EXCEPTION(UserError, saveStockDocument(purchaseKind(), company(), d->head, d->lines));
        d->lines.cancelUpdates();
        d->head.setValue("stock_store", "門市");
        QVERIFY_THROWS_EXCEPTION(UserError, saveStockDocument(purchaseKind(), company(), d->head, d->lines));
        d->head.cancelUpdates();
        // The remark and the invoice number may change, and total, open amount and payment stay as
        // they were.
        d->head.setValue("stock_memo1", "已付");
        d->head.setValue("stock_ivno", "AB12345678");
        try {
            saveStockDocument(purchaseKind(), company(), d->head, d->lines);
        } catch (const UserError &e) {
            QFAIL(qPrintable(e.message()));
        }
    }
    QCOMPARE(stored("select stock_memo1, stock_ivno, stock_total, stock_ar, acct_no from stock_m"),
             QStringList{"已付|AB12345678|160|0|P24050301"});
    // The window: lines, party, warehouse, invoice kind and surcharge can't be changed; no delete.
    ScriptedDialogs dialogs;
    // The window opens on the only document and locks every field that affects amounts or stock.
    Tstock_3 w(purchaseKind(), nullptr, windowContext());
    QVERIFY(w.isSettled());
    QVERIFY(w.linesGrid()->isReadOnly());
    QVERIFY(!w.pickButton->isEnabled());
    QVERIFY(!w.dropButton->isEnabled());
    QVERIFY(!w.boxes.box("stock_store")->isEnabled());
    QVERIFY(!w.boxes.box("stock_invtype")->isEnabled());
    QVERIFY(w.optionBox->isReadOnly());
    QVERIFY(w.boxes.edit("stock_ip")->isReadOnly());
    QVERIFY(!w.boxes.edit("stock_memo1")->isReadOnly());
    // Delete shows the settled message, and the single line remains.
    w.toolbarsbdeleteClick();
    QCOMPARE(dialogs.lastText(), settledMessage(no, "P24050301"));
    QCOMPARE(stored("select count(*) from stock_item"), QStringList{"1"});
    typeAndLeave(w.boxes.edit("stock_memo1"), "對帳完成");
    dialogs.clear();
    w.toolbarsbpostClick();
    QVERIFY2(dialogs.shown().empty(), qPrintable(dialogs.lastText()));
    QCOMPARE(stored("select stock_memo1, stock_ar, acct_no from stock_m"), QStringList{"對帳完成|0|P24050301"});
}

void TestStockDocuments::settledMeanwhileIsNotOverwritten()
{
    ORL_FRESH_DB(fresh);
    addProducts();
    addVendors();
    const QString no = save(purchaseKind(), "2024/05/01", {{"A1", 1, 80}});
    ScriptedDialogs dialogs;
    Tstock_3 w(purchaseKind(), nullptr, windowContext());
    QCOMPARE(w.number(), no);
    // Another operator's vendor payment settles it while this one adds a quantity.
    settle(no, "P24050109", fresh->otherConnection("other"));
    // The window recomputes locally, so it still shows 160 open from what it read.
    w.itemQuery->setValue("item_q", 2);
    w.itemQuery->post();
    QCOMPARE(w.stockQuery->text("stock_ar"), QString("160"));
    // The save finds the stored document settled, refuses with the payment's number, and leaves
    // total and quantity as stored.
    w.toolbarsbpostClick();
    QCOMPARE(dialogs.lastText(), settledMessage(no, "P24050109"));
    QCOMPARE(stored("select stock_total, stock_ar, acct_no from stock_m"), QStringList{"80|0|P24050109"});
    QCOMPARE(stored("select item_q, stock_num from stock_item"), QStringList{"1|1"});
    // Nothing typed is lost: the change is still there to cancel.
    QCOMPARE(w.itemQuery->text("item_q"), QString("2"));
    // The same for a delete started from what was read.
    dialogs.answerYes();
    w.toolbarsbdeleteClick();
    QCOMPARE(dialogs.lastText(), settledMessage(no, "P24050109"));
    QCOMPARE(stored("select count(*) from stock_m"), QStringList{"1"});
}

void TestStockDocuments::concurrentSettlement()
{
    ORL_FRESH_DB(fresh);
    addProducts();
    const QString no = save(purchaseKind(), "2024/05/01", {{"A1", 1, 300}});
    auto mine = load(purchaseKind(), no);
    mine->lines.setValue("item_q", 2);
    mine->lines.post();
    // A payment on another connection settles the 300 it read and holds its transaction open while
    // this save runs; the save waits for it and then finds the document settled.
    std::atomic<bool> holding{false};
    QString paymentOutcome;
    std::thread payment([&] {
        onOwnConnection("payment", [&](QSqlDatabase on) {
            try {
                on.transaction();
                QSqlQuery q = exec(on,
                                   "update stock_m set acct_no = 'P24050199', stock_re2 = 300, stock_ar = 0 "
                                   "where comp = ? and stock_no = ? and stock_ar = 300",
                                   {company(), no});
                paymentOutcome = QString::number(q.numRowsAffected());
                // holding is also set after the work and after the connection closes. If the
                // transaction fails early, the main thread's wait still ends.
                holding = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
                on.commit();
            } catch (const std::exception &e) {
                paymentOutcome = QString::fromUtf8(e.what());
            }
            holding = true;
        });
        holding = true;
    });
    // The save starts only once the payment holds its row.
    while (!holding)
        std::this_thread::yield();
    QString saveOutcome = "saved";
    try {
        saveStockDocument(purchaseKind(), company(), mine->head, mine->lines);
    } catch (const UserError &e) {
        saveOutcome = e.message();
    }
    payment.join();
    // The payment changed its one row; the save then refused with its payment number, and the
    // quantity stayed 1.
    QCOMPARE(paymentOutcome, QString("1"));
    QCOMPARE(saveOutcome, settledMessage(no, "P24050199"));
    QCOMPARE(stored("select stock_total, stock_ar, acct_no from stock_m"), QStringList{"300|0|P24050199"});
    QCOMPARE(stored("select item_q from stock_item"), QStringList{"1"});

    // The other way round: the save first; the payment's condition no longer holds.
    const QString second = save(purchaseKind(), "2024/05/02", {{"A1", 1, 300}});
    auto again = load(purchaseKind(), second);
    again->lines.setValue("item_q", 2);
    // This save doubles the quantity, so stock_ar becomes 600.
    saveStockDocument(purchaseKind(), company(), again->head, again->lines);
    // The late payment still expects 300, so its conditional update matches no row and the
    // document stays unsettled.
    QCOMPARE(exec(fresh->otherConnection("late"),
                  "update stock_m set acct_no = 'P1', stock_ar = 0 where comp = ? and stock_no = ? and stock_ar = 300",
                  {company(), second})
                 .numRowsAffected(),
             0);
    QCOMPARE(stored("select stock_ar, acct_no from stock_m where stock_no = ?", {second}),
             QStringList{"600|" + kUnsettled});
}

// A purchase and a return of one day saved at the same moment from two workstations, both proposed
// I24050101: the unique key holds the kind, so only the numbering inside the save keeps them apart.
void TestStockDocuments::simultaneousPurchaseAndReturn()
{
    ORL_FRESH_DB(fresh);
    addProducts();
    // A two-party barrier: each thread builds its document, then waits until both are ready before
    // saving.
    std::atomic<int> ready{0};
    QString outcome[2];
    const auto work = [&](int i) {
        onOwnConnection(QStringLiteral("desk%1").arg(i), [&](QSqlDatabase on) {
            const StockKind &kind = i == 0 ? purchaseKind() : purchaseReturnKind();
            Doc d(on);
            try {
                // A condition that matches nothing opens empty datasets that still have the
                // table's columns.
                d.head.open("select * from stock_m where 1 = 0");
                d.lines.open("select * from stock_item where 1 = 0");
                d.head.append();
                d.head.setValue("comp", company());
                d.head.setValue("stock_date", "2024/05/01");
                // Both propose the same number; only the save's own renumbering keeps them apart.
                d.head.setValue("stock_no", "I24050101");
                d.head.setValue("stock_ip", "V001");
                d.head.setValue("stock_store", "總倉");
                d.lines.append();
                d.lines.setValue("item_no", "A1");
                d.lines.setValue("item_q", 1);
                d.lines.setValue("item_p", 80);
                ++ready;
                while (ready < 2)
                    std::this_thread::yield();
                saveStockDocument(kind, company(), d.head, d.lines);
                outcome[i] = "saved";
            } catch (const std::exception &e) {
                outcome[i] = QString::fromUtf8(e.what());
            }
        });
    };
    std::thread a(work, 0), b(work, 1);
    a.join();
    b.join();
    // The server saves both; the embedded database may refuse the second writer (nothing written).
    if (usingPostgres())
        QCOMPARE(QStringList({outcome[0], outcome[1]}), QStringList({"saved", "saved"}));
    QStringList numbers = stored("select stock_no from stock_m order by stock_no");
    // At least one document was saved; otherwise both outcomes are shown.
    QVERIFY2(!numbers.isEmpty(), qPrintable(outcome[0] + " / " + outcome[1]));
    numbers.removeDuplicates();
    // No number appears twice among the saved headers.
    QCOMPARE(numbers.size(), int(stored("select count(*) from stock_m").at(0).toInt()));
    // Each saved document has one line, so line and header counts match.
    QCOMPARE(stored("select count(*) from stock_item"), stored("select count(*) from stock_m"));
}

void TestStockDocuments::purchaseWindowRound()
{
    ORL_FRESH_DB(fresh);
    addProducts();
    addVendors();
    addMember(company(), "M001", "會員不是廠商");
    ScriptedDialogs dialogs;
    Tstock_3 w(purchaseKind(), nullptr, windowContext());
    QCOMPARE(w.windowTitle(), QString("進貨單"));
    QVERIFY(w.isAdding()); // an empty list starts a document
    // While adding, the cash panel shows and the open-amount panel hides; after saving they swap.
    QVERIFY(w.cashPanel->isVisibleTo(&w));
    QVERIFY(!w.openPanel->isVisibleTo(&w));
    QVERIFY(!w.toolbar->sbprint->isEnabled());
    QCOMPARE(w.stockQuery->text("stock_invtype"), QString("免開"));
    QCOMPARE(w.stockQuery->text("stock_store"), QString("總倉"));
    QCOMPARE(w.stockQuery->text("stock_user"), QString("王小明"));
    // Choosing the date computes the number for that day.
    w.dateButtonClick();
    w.calendar()->pick(QDate(2024, 5, 1));
    QCOMPARE(w.number(), QString("I24050101"));

    // The vendor from the lookup, then another typed; a member's number is not a vendor.
    Tshsup vendors(nullptr, LookupArgs{{}, "大同", {}, {}, {}});
    vendors.BitBtn2Click();
    w.partyPicked(vendors);
    QCOMPARE(w.stockQuery->text("stock_name"), QString("大同文具"));
    QCOMPARE(w.stockQuery->text("stock_invname"), QString("12345678"));
    QCOMPARE(w.stockQuery->text("stock_att"), QString("王經理"));
    // A member's number is not in custom1, so it is refused and the vendor reverts to V001.
    typeAndLeave(w.boxes.edit("stock_ip"), "M001");
    QCOMPARE(dialogs.lastText(), QString("客戶不存在!"));
    QCOMPARE(w.stockQuery->text("stock_ip"), QString("V001"));
    // Tabbing from the box onto its "瀏覽" checks the number as any other way out does.
    w.show();
    QApplication::setActiveWindow(&w);
    w.Button3->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), w.Button3);
    typeAndLeave(w.boxes.edit("stock_ip"), "V002");
    QCOMPARE(w.stockQuery->text("stock_name"), QString("光華書局"));
    QCOMPARE(w.stockQuery->text("stock_invname"), QString("87654321"));

    // Three products picked; quantity, discount and price changed.
    Tshprod2 products(nullptr);
    products.BitBtn2Click();
    for (int row = 0; row < 3; ++row)
        products.DBGrid1CellClick(row);
    w.productsPicked(products);
    QCOMPARE(stored(db(), "select count(*) from stock_item"), QStringList{"0"});
    QCOMPARE(w.itemQuery->recordCount(), 3);
    w.itemQuery->first();
    // A1's starting price is its cost 80, and the discount 80/100 = 80.
    QCOMPARE(w.itemQuery->text("item_no") + w.itemQuery->text("item_p") + w.itemQuery->text("item_dis"),
             QString("A18080"));
    // Quantity 3 at 80 gives 240; discount 50 then sets price 50 and amount 150.
    w.itemQuery->setValue("item_q", 3);
    QCOMPARE(w.itemQuery->text("item_s"), QString("240"));
    w.itemQuery->setValue("item_dis", 50);
    QCOMPARE(w.itemQuery->text("item_p") + "|" + w.itemQuery->text("item_s"), QString("50|150"));
    w.itemQuery->post();
    w.itemQuery->next();
    // Typing price 20 on list 40 derives discount 50.
    w.itemQuery->setValue("item_p", 20); // B2, list 40
    QCOMPARE(w.itemQuery->text("item_dis"), QString("50"));
    w.itemQuery->post();
    w.itemQuery->next(); // C3: cost 12.5, the price is typed
    QVERIFY(w.itemQuery->value("item_p").isNull());
    w.itemQuery->setValue("item_p", 10);
    w.itemQuery->post();
    // The lines sum to 150 + 20 + 10 = 180.
    QCOMPARE(w.stockQuery->text("stock_total"), QString("180"));
    w.stockQuery->setValue("stock_invtype", "內含");
    // Tax included: 180/1.05 = 171.4 gives 171 plus tax 9. Tax added: 9 on 180 for a total of 189.
    QCOMPARE(w.stockQuery->text("stock_sum") + "|" + w.stockQuery->text("stock_text"), QString("171|9"));
    w.stockQuery->setValue("stock_invtype", "外加");
    QCOMPARE(w.stockQuery->text("stock_sum") + "|" + w.stockQuery->text("stock_text") + "|" +
                 w.stockQuery->text("stock_total"),
             QString("180|9|189"));
    // Cash 200 settles all 189 at once with 11 change, leaving nothing open.
    typeAndLeave(w.cashBox, "200");
    QCOMPARE(w.changeBox->text(), QString("11"));
    QCOMPARE(w.stockQuery->text("stock_re1") + "|" + w.stockQuery->text("stock_ar"), QString("189|0"));
    // A line removed after the cash: what the cash settles follows the smaller total.
    w.dropButtonClick();
    QCOMPARE(w.stockQuery->text("stock_total"), QString("179"));
    QCOMPARE(w.stockQuery->text("stock_re1") + "|" + w.stockQuery->text("stock_ar"), QString("179|0"));
    QCOMPARE(w.changeBox->text(), QString("21"));
    // Enter on a typed product number starts the next line at its product number.
    w.linesGrid()->DBGrid1->setCurrentIndex(w.linesGrid()->model()->index(0, 0));
    QVERIFY(w.gridEnter());
    QCOMPARE(w.itemQuery->recordCount(), 3);
    QCOMPARE(w.linesGrid()->focusedColumn(), 0);
    // An unknown number is refused and its line removed, leaving the two real lines.
    w.itemQuery->setValue("item_no", "ZZ");
    QCOMPARE(dialogs.lastText(), QString("產品編號錯誤!"));
    QCOMPARE(w.itemQuery->recordCount(), 2);
    dialogs.clear();
    w.toolbarsbpostClick();
    QVERIFY2(dialogs.shown().empty(), qPrintable(dialogs.lastText()));
    // stock_re keeps the 200 typed, while stock_re1 holds only the 179 it settled.
    QCOMPARE(stored("select stock_no, stock_ip, stock_total, stock_re, stock_re1, stock_acct, stock_ar, acct_no, "
                    "acct_type from stock_m"),
             QStringList{"I24050101|V002|179|200|179|179|0|未結|1"});
    // Lines are numbered from 01 at save, with stock_num equal to the quantity and the header's
    // warehouse and date copied.
    QCOMPARE(stored("select stock_sn, item_no, item_q, item_p, item_s, stock_num, stock_store, stock_date from "
                    "stock_item order by stock_sn"),
             (QStringList{"01|A1|3|50|150|3|總倉|2024/05/01", "02|B2|1|20|20|1|總倉|2024/05/01"}));
    QVERIFY(!w.cashPanel->isVisibleTo(&w));
    QVERIFY(w.openPanel->isVisibleTo(&w));
    // Paid at once: nothing open, so it is not deleted.
    w.toolbarsbdeleteClick();
    QCOMPARE(dialogs.lastText(), QString("已結帳不可以刪除!"));

    // A return of the same day continues the day's numbers and stores its amounts negative.
    Tstock_3 r(purchaseReturnKind(), nullptr, windowContext());
    QCOMPARE(r.windowTitle(), QString("進退單"));
    r.dateButtonClick();
    r.calendar()->pick(QDate(2024, 5, 1));
    QCOMPARE(r.number(), QString("I24050102"));
    typeAndLeave(r.boxes.edit("stock_ip"), "V001");
    Tshprod2 one(nullptr);
    one.BitBtn2Click();
    one.DBGrid1CellClick(0);
    r.productsPicked(one);
    // Two units at cost 80: the header keeps total 160 positive, with account and open amount -160
    // and acct_type -1.
    r.itemQuery->setValue("item_q", 2);
    r.toolbarsbpostClick();
    QCOMPARE(stored("select stock_total, stock_acct, stock_ar, acct_type from stock_m where stock_type = '進貨退回'"),
             QStringList{"160|-160|-160|-1"});
    QCOMPARE(stored("select stock_num, stock_acct from stock_item where stock_type = '進貨退回'"),
             QStringList{"-2|-160"});
    // The toolbar search of the return window finds only returns of this company.
    insertRow(db(), "stock_m", {{"comp", "分公司"}, {"stock_type", "進貨退回"}, {"stock_no", "I24050109"}});
    QVERIFY(!r.showDocument("I24050101"));
    QVERIFY(!r.showDocument("I24050109"));
    QCOMPARE(r.number(), QString("I24050102"));
    // Deleted with its lines.
    dialogs.answerYes();
    r.toolbarsbdeleteClick();
    QCOMPARE(stored("select count(*) from stock_item where stock_type = '進貨退回'"), QStringList{"0"});
    QCOMPARE(stored("select count(*) from stock_m where comp = '總公司' and stock_type = '進貨退回'"),
             QStringList{"0"});
}

void TestStockDocuments::postedDocumentsAskTwice()
{
    ORL_FRESH_DB(fresh);
    addProducts();
    addVendors();
    const QString no = save(purchaseKind(), "2024/05/01", {{"A1", 1, 80}});
    const QString later = save(purchaseKind(), "2024/05/02", {{"A1", 1, 80}});
    // Marks both documents with finc_no and then removes the later one. The document saved next
    // has no finc_no.
    exec(db(), "update stock_m set finc_no = 'V1'");
    exec(db(), "delete from stock_item where stock_no = ?", {later});
    exec(db(), "delete from stock_m where stock_no = ?", {later});
    ScriptedDialogs dialogs;
    // Opened on a document handed over (the product's or vendor's "調閱單據").
    save(purchaseKind(), "2024/05/03", {{"A1", 1, 80}});
    // windowContext(no) opens the window on the handed-over document instead of the latest one.
    Tstock_3 w(purchaseKind(), nullptr, windowContext(no));
    QCOMPARE(w.number(), no);
    typeAndLeave(w.boxes.edit("stock_memo1"), "改");
    // Declining the extra question leaves the remark unsaved; agreeing saves it.
    dialogs.answerNo();
    w.toolbarsbpostClick();
    QCOMPARE(stored("select coalesce(stock_memo1, '') from stock_m where stock_no = ?", {no}), QStringList{""});
    dialogs.answerYes();
    w.toolbarsbpostClick();
    QCOMPARE(stored("select stock_memo1 from stock_m where stock_no = ?", {no}), QStringList{"改"});
    // Delete: the question, then the voucher's.
    dialogs.answerYes();
    dialogs.answerNo();
    w.toolbarsbdeleteClick();
    QCOMPARE(dialogs.shown().size(), size_t(4));
    QCOMPARE(stored("select count(*) from stock_m where stock_no = ?", {no}), QStringList{"1"});
    // Yes to both deletes the document and its lines, leaving only the document without finc_no.
    dialogs.answerYes();
    dialogs.answerYes();
    w.toolbarsbdeleteClick();
    QCOMPARE(stored("select stock_no from stock_m"), QStringList{"I24050301"});
    QCOMPARE(stored("select stock_no from stock_item"), QStringList{"I24050301"});
    // Every queued answer was consumed, so no question was skipped.
    QVERIFY(dialogs.allAnswersUsed());
}

void TestStockDocuments::adjustmentWindowRound()
{
    ORL_FRESH_DB(fresh);
    addProducts();
    // Ten A1 bought into 總倉, so the later adjustment of -5 leaves 5.
    const QString no = save(purchaseKind(), "2024/05/01", {{"A1", 10, 80}});
    ScriptedDialogs dialogs;
    Tstore w(nullptr, windowContext());
    QCOMPARE(w.windowTitle(), QString("庫存調整"));
    QVERIFY(w.isAdding());
    QVERIFY(!w.toolbar->sbprint->isEnabled());
    QVERIFY(w.Button1->isEnabled());
    QVERIFY(!w.Button2->isEnabled());
    w.dateButtonClick();
    w.calendar()->pick(QDate(2024, 5, 1));
    QCOMPARE(w.number(), QString("S24050101"));
    // A typed product is checked and named; an unknown one goes with its line.
    w.itemQuery->append();
    w.itemQuery->setValue("item_no", "XX");
    QCOMPARE(dialogs.lastText(), QString("產品編號錯誤!"));
    QCOMPARE(w.itemQuery->recordCount(), 0);
    w.itemQuery->append();
    w.itemQuery->setValue("item_no", "A1");
    QCOMPARE(w.itemQuery->text("item_name"), QString("水彩筆"));
    // Adjustments type stock_num directly; item_q follows it, stored as -5.
    w.itemQuery->setValue("stock_num", -5);
    w.itemQuery->post();
    // Leaving with the document unsaved asks first.
    dialogs.answerNo();
    w.toolbarsbexitClick();
    QCOMPARE(dialogs.shown().back().text, QString("確定要離開嗎?"));
    dialogs.clear();
    w.toolbarsbpostClick();
    QVERIFY2(dialogs.shown().empty(), qPrintable(dialogs.lastText()));
    QCOMPARE(stored("select stock_no, stock_sn, item_q, stock_num, stock_store from stock_item where stock_type = ?",
                    {"調整"}),
             QStringList{"S24050101|01|-5|-5|總倉"});
    QCOMPARE(stored("select sum(stock_num) from stock_item where item_no = 'A1' and stock_store = '總倉'"),
             QStringList{"5"});
    // A warehouse missing from store leaves the lines without one.
    exec(db(), "delete from store");
    w.toolbarsbinsertClick();
    w.dateButtonClick();
    w.calendar()->pick(QDate(2024, 5, 1));
    QCOMPARE(w.number(), QString("S24050102"));
    w.itemQuery->append();
    w.itemQuery->setValue("item_no", "B2");
    w.itemQuery->post();
    w.toolbarsbpostClick();
    QCOMPARE(stored("select stock_m.stock_store, coalesce(stock_item.stock_store, '') from stock_item join stock_m on "
                    "stock_m.comp = stock_item.comp and stock_m.stock_no = stock_item.stock_no where "
                    "stock_m.stock_no = 'S24050102'"),
             QStringList{"總倉|"});
    // Deleting the first adjustment restores A1's stock in 總倉 to the 10 bought.
    QVERIFY(w.showDocument("S24050101"));
    dialogs.answerYes();
    w.toolbarsbdeleteClick();
    QCOMPARE(stored("select stock_no from stock_m order by stock_no"), (QStringList{no, "S24050102"}));
    QCOMPARE(stored("select sum(stock_num) from stock_item where item_no = 'A1'"), QStringList{"10"});
}

// Each `none` check lists the rows that break one rule, and an empty result passes. Rules marked
// 進% apply to purchases and purchase returns.
QStringList TestStockDocuments::invariantFaults()
{
    QStringList faults;
    const auto none = [&](const QString &what, const QString &sql) {
        const QStringList rows = stored(sql);
        if (!rows.isEmpty())
            faults << what + ": " + rows.join(", ");
    };
    // The header total must equal option plus sum plus tax, with missing values counted as 0.
    none("total", "select stock_no from stock_m where stock_type like '進%' and coalesce(stock_total, 0) <> "
                  "coalesce(stock_option, 0) + coalesce(stock_sum, 0) + coalesce(stock_text, 0)");
    // acct_type is 1 or -1, so a return's account amount is its total negated.
    none("acct", "select stock_no from stock_m where stock_type like '進%' and stock_acct <> stock_total * acct_type");
    // While unsettled, the open amount is what the cash left, signed by acct_type; a settled
    // document must have none open.
    none("ar", "select stock_no from stock_m where stock_type like '進%' and acct_no = '未結' and "
               "stock_ar <> (stock_total - stock_re1) * acct_type");
    none("settled ar", "select stock_no from stock_m where acct_no like 'P%' and stock_ar <> 0");
    none("item_s",
         "select stock_no, stock_sn from stock_item where stock_type like '進%' and item_s <> item_p * item_q");
    // Every line needs its header and the header's date. A priced line's stock_num is its quantity
    // signed by acct_type, in the header's warehouse; an adjustment's stock_num equals item_q.
    none("line of header", "select i.stock_no, i.stock_sn from stock_item i left join stock_m m on m.comp = i.comp and "
                           "m.stock_type = i.stock_type and m.stock_no = i.stock_no where m.stock_no is null or "
                           "i.stock_date <> m.stock_date or (i.stock_type like '進%' and "
                           "(i.stock_num <> i.item_q * m.acct_type or i.stock_store <> m.stock_store)) or "
                           "(i.stock_type = '調整' and i.stock_num <> i.item_q)");
    // Line numbers 01…n in each document.
    QSqlQuery q = exec(db(), "select comp, stock_type, stock_no, stock_sn from stock_item order by comp, stock_type, "
                             "stock_no, stock_sn");
    QString doc;
    int n = 0;
    while (q.next()) {
        const QString key = q.value(0).toString() + q.value(1).toString() + q.value(2).toString();
        // The counter restarts at 1 whenever company, kind or number changes, so each document's
        // lines must read 01, 02, …
        n = key == doc ? n + 1 : 1;
        doc = key;
        if (q.value(3).toString() != lineNumber(n))
            faults << "sn " + key + " " + q.value(3).toString();
    }
    return faults;
}

void TestStockDocuments::randomSequenceKeepsInvariants()
{
    ORL_FRESH_DB(fresh);
    addProducts();
    // A second warehouse, so edits can move a document between two stores.
    insertRow(db(), "store", {{"comp", company()}, {"store_no", "門市"}});
    // A fixed seed makes every run take the same 120 steps, so a failing step can be replayed.
    QRandomGenerator rng(20240501);
    const QStringList products{"A1", "B2", "C3", "D4"};
    const QStringList stores{"總倉", "門市"};
    const QStringList invoices{"免開", "內含", "外加"};
    // What each document adds per product and warehouse, and the documents there are.
    std::map<QString, std::map<QString, qint64>> byDocument;
    std::map<QString, const StockKind *> kinds;
    // The test's own account of what a document adds, from the lines it meant to save.
    const auto intended = [&](const StockKind &kind, const QList<Line> &lines, const QString &store) {
        std::map<QString, qint64> m;
        for (const Line &l : lines)
            m[l.product + "|" + store] += kind.priced ? l.quantity * kind.stockDirection : l.quantity;
        return m;
    };
    // Reads the lines back after an edit, so the model follows what will actually be saved.
    const auto linesOf = [&](const StockKind &kind, Dataset &lines) {
        QList<Line> list;
        for (int row = 0; row < lines.recordCount(); ++row)
            list.push_back({lines.valueAt(row, lines.fieldIndex("item_no")).toString(),
                            lines.valueAt(row, lines.fieldIndex(kind.priced ? "item_q" : "stock_num")).toLongLong(),
                            0});
        return list;
    };
    const auto remember = [&](const StockKind &kind, const QString &no, const std::map<QString, qint64> &m) {
        byDocument[kind.stockType + no] = m;
        kinds[kind.stockType + no] = &kind;
    };
    const auto randomLines = [&](bool priced) {
        QList<Line> lines;
        // One to four lines. bounded's upper limit is exclusive: priced quantities 1–19,
        // adjustments -9 to 9, prices 0–4999.
        const int count = rng.bounded(1, 5);
        for (int i = 0; i < count; ++i)
            lines.push_back({products[rng.bounded(products.size())],
                             priced ? qint64(rng.bounded(1, 20)) : qint64(rng.bounded(-9, 10)),
                             qint64(rng.bounded(0, 5000))});
        return lines;
    };
    for (int step = 0; step < 120; ++step) {
        const int action = rng.bounded(7);
        // Days 1 to 3 of May, so documents of one day share a numbering series.
        const QString date = QStringLiteral("2024/05/0%1").arg(rng.bounded(1, 4));
        std::vector<QString> keys;
        for (const auto &entry : byDocument)
            keys.push_back(entry.first);
        const QString picked = keys.empty() ? QString() : keys[size_t(rng.bounded(int(keys.size())))];
        const StockKind *pickedKind = picked.isEmpty() ? nullptr : kinds[picked];
        // The number is the key without its stock_type prefix.
        const QString pickedNo = pickedKind ? picked.mid(pickedKind->stockType.size()) : QString();
        QString what;
        try {
            // Actions 0 and 1, or any action when no document exists yet, create a purchase or
            // return. It gets a random option from -50 to 49 and, half the time, cash up to 19999.
            if (action <= 1 || !pickedKind) {
                const StockKind &kind = rng.bounded(2) ? purchaseKind() : purchaseReturnKind();
                what = "new " + kind.stockType;
                const QList<Line> lines = randomLines(true);
                const QString store = stores[rng.bounded(2)];
                const QString no = save(kind, date, lines, invoices[rng.bounded(3)], rng.bounded(-50, 50),
                                        rng.bounded(2) ? rng.bounded(0, 20000) : 0, store);
                remember(kind, no, intended(kind, lines, store));
            } else if (action == 2) {
                what = "new adjustment";
                const QList<Line> lines = randomLines(false);
                remember(adjustmentKind(), save(adjustmentKind(), date, lines),
                         intended(adjustmentKind(), lines, "總倉"));
            } else if (action == 3) {
                // Changes invoice kind and warehouse, then removes a line (only when more would
                // remain) or changes its quantity, and adds one line.
                what = "edit " + picked;
                auto d = load(*pickedKind, pickedNo);
                if (pickedKind->priced)
                    d->head.setValue("stock_invtype", invoices[rng.bounded(3)]);
                d->head.setValue("stock_store", stores[rng.bounded(2)]);
                d->head.post();
                d->lines.moveTo(rng.bounded(d->lines.recordCount()));
                if (rng.bounded(2) && d->lines.recordCount() > 1) {
                    d->lines.deleteRecord();
                } else {
                    d->lines.setValue(pickedKind->priced ? "item_q" : "stock_num", rng.bounded(1, 9));
                    d->lines.post();
                }
                // The new line sets item_q, item_p and stock_num, so it is valid for any kind.
                d->lines.append();
                d->lines.setValue("item_no", products[rng.bounded(products.size())]);
                d->lines.setValue("item_q", 1);
                d->lines.setValue("item_p", rng.bounded(100));
                d->lines.setValue("stock_num", 1);
                d->lines.post();
                // The expected effect is computed before the save but recorded only after it
                // succeeds; a refused save skips remember.
                const auto meant = intended(*pickedKind, linesOf(*pickedKind, d->lines), d->head.text("stock_store"));
                saveStockDocument(*pickedKind, company(), d->head, d->lines);
                remember(*pickedKind, pickedNo, meant);
            } else if (action == 4) {
                what = "delete " + picked;
                auto d = load(*pickedKind, pickedNo);
                // Passes acct_no and stock_ar as read, as a window would, so settled or paid
                // documents are refused.
                deleteStockDocument(*pickedKind, db(), company(), pickedNo, d->head.value("acct_no"),
                                    d->head.value("stock_ar"));
                byDocument.erase(picked);
                kinds.erase(picked);
            } else if (action == 5 && pickedKind->stockType == "進貨") {
                what = "settle " + picked;
                settle(pickedNo, QStringLiteral("P%1").arg(step));
            } else {
                what = "memo " + picked;
                auto d = load(*pickedKind, pickedNo);
                d->head.setValue("stock_memo1", QString::number(step));
                saveStockDocument(*pickedKind, company(), d->head, d->lines);
            }
        } catch (const UserError &e) {
            // Refusals (a settled or paid document) write nothing; the model stays.
            what += " refused: " + e.message();
        }
        QStringList faults = invariantFaults();
        // Sums every document's effect per product and warehouse.
        std::map<QString, qint64> model;
        for (const auto &[doc, sums] : byDocument)
            for (const auto &[key, num] : sums)
                if (num != 0)
                    model[key] += num;
        std::map<QString, qint64> actual;
        // The stored sums by product and warehouse. Zero sums are dropped so a net of zero matches
        // an absent key.
        QSqlQuery sq = exec(db(), "select item_no, stock_store, sum(stock_num) from stock_item group by item_no, "
                                  "stock_store");
        while (sq.next())
            if (sq.value(2).toLongLong() != 0)
                actual[sq.value(0).toString() + "|" + sq.value(1).toString()] = sq.value(2).toLongLong();
        // Removes keys whose documents cancelled to 0, matching the zero sums dropped from the
        // database side.
        for (auto it = model.begin(); it != model.end();)
            it = it->second == 0 ? model.erase(it) : std::next(it);
        if (model != actual)
            faults << "stock sums differ from the model";
        // The message names the step and its action, so the seeded run can be followed to the
        // failure.
        QVERIFY2(faults.isEmpty(),
                 qPrintable(QStringLiteral("step %1 (%2): %3").arg(step).arg(what, faults.join("; "))));
    }
}

QTEST_MAIN(TestStockDocuments)
#include "tst_stock_documents.moc"

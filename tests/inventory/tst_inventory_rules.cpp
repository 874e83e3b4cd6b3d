/*
 * Exercises the product rules in inventoryrules directly, without any form: check-digit
 * completion, picture fitting, save refusals, the movement query and the per-warehouse stock
 * query. Each case comes from a data function and is checked with QTEST. The three database tests
 * start with ORL_FRESH_DB and then add rows through insertRow or the stock fixture before calling
 * a rule. The query rules return SQL and fill a value list, which stored() runs; its rows come
 * back as '|'-joined text.
 */
#include "core/referencedata.h"
#include "core/session.h"
#include "inventory/inventoryrules.h"
#include "stockfixture.h"
#include "support/rows.h"
#include "support/testdb.h"

#include <QRect>
#include <QtTest>

using namespace orl;
using namespace orl::test;
using namespace orl::inventoryrules;

// The product rules, called directly.
class TestInventoryRules : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void checkDigit_data();
    void checkDigit();
    void pictureFit_data();
    void pictureFit();
    void saveRules_data();
    void saveRules();
    void movements_data();
    void movements();
    void stockPerWarehouse();

private:
    // This is the same connection the stock fixture writes to, so rows inserted either way are
    // seen by the rules.
    static QSqlDatabase db() { return QSqlDatabase::database("CUSConnection1"); }
};

void TestInventoryRules::init()
{
    // Qt Test calls init before every test function, so each test starts with the session company
    // set to the initial company.
    session().company = initialCompanyName();
}

void TestInventoryRules::checkDigit_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("number");
    // Only 12 characters get a digit added; 11 or 13 come back as typed.
    QTest::newRow("11 characters") << "47100884123" << int(CheckDigit::Unchanged) << "47100884123";
    QTest::newRow("13 characters") << "4710088412348" << int(CheckDigit::Unchanged) << "4710088412348";
    QTest::newRow("12 with a letter") << "47100884123A" << int(CheckDigit::NotDigits) << "47100884123A";
    // EAN-13 weighting gives (4+1+0+8+1+3)·1 + (7+0+8+4+2+4)·3 = 17+75 = 92, and (10 − 92 % 10) %
    // 10 = 8 is appended.
    QTest::newRow("12 digits") << "471008841234" << int(CheckDigit::Completed) << "4710088412348";
    // The spaces are trimmed before counting, so the 12 digits still count as 12.
    QTest::newRow("12 digits, spaces around") << " 400638133393 " << int(CheckDigit::Completed) << "4006381333931";
    // The sum is 0, so the check digit wraps to 0 rather than 10.
    QTest::newRow("check digit zero") << "000000000000" << int(CheckDigit::Completed) << "0000000000000";
}

void TestInventoryRules::checkDigit()
{
    QFETCH(QString, typed);
    const CheckDigit result = withCheckDigit(typed);
    QTEST(int(result.outcome), "outcome");
    QTEST(result.number, "number");
}

void TestInventoryRules::pictureFit_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("shown");
    // The box is 166 square: 400×200 scales by 166/400 to 166×83, and the top offset (166−83)/2 =
    // 41.5 rounds up to 42.
    QTest::newRow("wide") << QSize(400, 200) << QRect(0, 42, 166, 83);
    QTest::newRow("tall") << QSize(100, 300) << QRect(56, 0, 55, 166);
    // Small pictures are scaled up too: 30·166/40 = 124.5 rounds to 125, offset (166−125)/2 = 20.5
    // rounds to 21.
    QTest::newRow("smaller than the box is enlarged") << QSize(40, 30) << QRect(0, 21, 166, 125);
    QTest::newRow("square") << QSize(166, 166) << QRect(0, 0, 166, 166);
    // With a zero side nothing is scaled; the picture is only centred: (166−0)/2 = 83 and
    // (166−50)/2 = 58.
    QTest::newRow("zero width") << QSize(0, 50) << QRect(83, 58, 0, 50);
    QTest::newRow("zero size") << QSize(0, 0) << QRect(83, 83, 0, 0);
}

void TestInventoryRules::pictureFit()
{
    QFETCH(QSize, picture);
    QTEST(inventoryrules::pictureFit(picture), "shown");
}

void TestInventoryRules::saveRules_data()
{
    QTest::addColumn<QVariantMap>("row");
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<QString>("refusal");
    // with() copies this valid row and changes one field, so each case breaks at most one rule.
    const QVariantMap good{{"item_no", "N1"}, {"item_p0", 300}, {"item_cost", ""}};
    auto with = [&good](const QString &field, const QVariant &value) {
        QVariantMap row = good;
        row.insert(field, value);
        return row;
    };
    QTest::newRow("good") << good << true << QString();
    QTest::newRow("empty number") << with("item_no", " ") << true << "產品編號不可以為空!";
    QTest::newRow("empty price") << with("item_p0", QVariant()) << true << "產品定價不可以為空!";
    QTest::newRow("duplicate") << with("item_no", "A1") << true << "產品編號重覆!";
    // The duplicate check applies only to new rows, so an existing A1 may be saved again.
    QTest::newRow("existing row keeps its number") << with("item_no", "A1") << false << QString();
    QTest::newRow("cost with decimals") << with("item_cost", "12.5") << true << "成本「12.5」必須是整數!";
    QTest::newRow("cost not a number") << with("item_cost", "abc") << true << "成本「abc」必須是整數!";
    // The cost is trimmed before the integer check; an empty cost, as in the good row, is
    // accepted.
    QTest::newRow("whole cost") << with("item_cost", " 120 ") << true << QString();
}

void TestInventoryRules::saveRules()
{
    ORL_FRESH_DB(fresh);
    // This A1 row is what the duplicate case collides with.
    insertRow(db(), "item", {{"item_no", "A1"}, {"item_p0", 100}});
    QFETCH(QVariantMap, row);
    QFETCH(bool, isNew);
    // No refusal maps to an empty string, matching the empty expected refusal.
    QTEST(saveRefusal(db(), row, isNew).value_or(QString()), "refusal");
}

void TestInventoryRules::movements_data()
{
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("numbers");
    // Adjustment lines (調整) are left out of 全部; purchase returns appear under purchases.
    QTest::newRow("all, never adjustments") << "總公司"
                                            << "全部"
                                            << ""
                                            << "" << QStringList{"P2401", "R2402", "S2403", "C2405"};
    QTest::newRow("purchases with returns") << "總公司"
                                            << "進貨"
                                            << ""
                                            << "" << QStringList{"P2401", "R2402"};
    QTest::newRow("sales") << "總公司"
                           << "銷貨"
                           << ""
                           << "" << QStringList{"S2403"};
    // Both date bounds are inclusive: R2402, dated 2024/02/01, appears under from and under to.
    QTest::newRow("from") << "總公司"
                          << "全部"
                          << "2024/02/01"
                          << "" << QStringList{"R2402", "S2403", "C2405"};
    QTest::newRow("to") << "總公司"
                        << "全部"
                        << ""
                        << "2024/02/01" << QStringList{"P2401", "R2402"};
    QTest::newRow("both") << "總公司"
                          << "全部"
                          << "2024/01/06"
                          << "2024/03/01" << QStringList{"R2402", "S2403"};
    // Filtering by company leaves only the 分公司 purchase; B2's P2407 is never listed because the
    // product is A1.
    QTest::newRow("another company") << "分公司"
                                     << "全部"
                                     << ""
                                     << "" << QStringList{"P2406"};
}

void TestInventoryRules::movements()
{
    ORL_FRESH_DB(fresh);
    addStockLines();
    QFETCH(QString, company);
    QFETCH(QString, kind);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QVariantList values;
    const QString sql = movementSql(company, "A1", kind, from, to, values);
    QStringList numbers;
    for (const QString &row : stored(sql, values))
        numbers << row.section('|', 2, 2);
    QTEST(numbers, "numbers");
}

void TestInventoryRules::stockPerWarehouse()
{
    ORL_FRESH_DB(fresh);
    addStockLines();
    QVariantList values;
    // Two warehouses and two companies with a "總倉" each; the line without a warehouse doesn't count.
    QStringList stock = stored(stockSql("A1", values), values);
    stock.sort();
    // 總公司 總倉 = 10−2 = 8 and 門市 = −3+1 = −2, while 分公司 總倉 holds its own 7.
    QCOMPARE(stock, (QStringList{"分公司|總倉|7", "總公司|總倉|8", "總公司|門市|-2"}));
    QCOMPARE(stored(stockSql("none", values), values), QStringList());
}

QTEST_MAIN(TestInventoryRules)
#include "tst_inventory_rules.moc"

/*
 * Checks the fee rules that sit under the windows, against a fresh test database. Data-driven rows
 * cover the pure calculations: business tax, expiry, bill generation, allocation of a receipt over
 * open bills and receipt numbering. Other tests exercise the writes that save and delete receipts
 * and agreements. The helpers build state the way a window would: newAgreement fills an empty
 * header, then generates and saves its bills. collect settles a member's open bills on a new
 * receipt and either saves it or hands back the unsaved datasets, so a second save can race it.
 */
#include "core/docnumber.h"
#include "core/referencedata.h"
#include "core/session.h"
#include "core/sqldialect.h"
#include "feeinvariants.h"
#include "fees/feerules.h"
#include "support/rows.h"
#include "support/testdb.h"

#include <QtTest>

using namespace orl;

// The rules that decide money: bills of an agreement, allocation of a receipt, and the writes that
// settle and reopen bills.
class TestFeesRules : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test row. It resets the session's company and user, so company filters,
    // numbering and stamped user fields see the same values in each test.
    void init();

    void tax_data();
    void tax();
    void expiry_data();
    void expiry();
    void billGeneration_data();
    void billGeneration();
    void allocation_data();
    void allocation();
    void receiptNumbers();

    void receiptSaveSettlesBillsAndDeleteReopens();
    void concurrentSettlementIsRefused();
    void clashingReceiptNumberMovesItsBills();
    void renumberedAgreementTakesItsBills();
    void agreementWithBillsIsNotDeleted();
    void billingDay_data();
    void billingDay();
    void generateRefusal_data();
    void generateRefusal();
    void agreementSaveAlignsAndRechecksBills();
    void nothingIsSavedWithoutANumber();

private:
    // Every dataset, query and rule call in these tests goes through this named connection.
    static QSqlDatabase db() { return QSqlDatabase::database("CUSConnection1"); }
    // Saves an agreement dated on date for member, with its generated bills. It returns the number
    // the agreement was finally saved under, which saveAgreement may have moved on a clash.
    static QString newAgreement(const QString &date, const QString &member, qint64 joining, qint64 fee,
                                const QString &periods, bool taxable);
    // Opens the member's fee bills that still have an open amount, ordered by bill number so row
    // positions are stable.
    static std::unique_ptr<Dataset> openBills(const QString &member);
    // The two out pointers go together: headerOut is written whenever billsOut is given.
    static QString collect(const QString &member, const QString &date, int take,
                           QHash<qint64, qint64> *loaded = nullptr, std::unique_ptr<Dataset> *billsOut = nullptr,
                           std::unique_ptr<Dataset> *headerOut = nullptr);
    // Fails the current test and lists every fault found between bills, receipts and agreements of
    // the company.
    static void checkInvariants();
};

void TestFeesRules::init()
{
    session().company = initialCompanyName();
    session().userName = QStringLiteral("王小明");
}

// The rows expect five percent of the amount, rounded half up, and nothing when exempt. For
// example, 1234 gives 61.7, so 62; 10 gives 0.5, rounded up to 1; 9 gives 0.45, so 0.
void TestFeesRules::tax_data()
{
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<bool>("taxable");
    QTest::addColumn<qint64>("tax");
    QTest::newRow("taxable 1000") << qint64(1000) << true << qint64(50);
    QTest::newRow("exempt 1000") << qint64(1000) << false << qint64(0);
    QTest::newRow("half rounds up") << qint64(10) << true << qint64(1);
    QTest::newRow("below half") << qint64(9) << true << qint64(0);
    QTest::newRow("odd amount") << qint64(1234) << true << qint64(62);
    QTest::newRow("zero") << qint64(0) << true << qint64(0);
}

void TestFeesRules::tax()
{
    QFETCH(qint64, amount);
    QFETCH(bool, taxable);
    QFETCH(qint64, tax);
    QCOMPARE(businessTax(amount, taxable), tax);
}

// Expiry is the start plus periods × months per period. The defaults give 10 × 12 = 120 months.
// 1.5 × 3 = 4.5 months is rounded to 5. A start on a 31st moved one month lands on the last day of
// the shorter month. A blank date mask or empty periods give an empty expiry rather than a date.
void TestFeesRules::expiry_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("periods");
    QTest::addColumn<QString>("months");
    QTest::addColumn<QString>("expiry");
    QTest::newRow("defaults") << "2023/05/10"
                              << "10"
                              << "12"
                              << "2033/05/10";
    QTest::newRow("month end reduced") << "2024/01/31"
                                       << "1"
                                       << "1"
                                       << "2024/02/29";
    QTest::newRow("fraction rounded") << "2024/01/15"
                                      << "1.5"
                                      << "3"
                                      << "2024/06/15";
    QTest::newRow("no start") << "    /  /  "
                              << "10"
                              << "12"
                              << "";
    QTest::newRow("no periods") << "2024/01/15"
                                << ""
                                << "12"
                                << "";
}

void TestFeesRules::expiry()
{
    QFETCH(QString, start);
    QFETCH(QString, periods);
    QFETCH(QString, months);
    QFETCH(QString, expiry);
    QCOMPARE(expiryDate(start, periods, months), expiry);
}

// Whenever there is a start, the joining fee comes first as bill 00 of period 01, dated on the
// start. Periodic bill n is numbered n and dated on the billing day of the month start + (n−1) ×
// months. The day is kept as written even where the month lacks it, so February's bill carries 31.
// A billing day before the start puts bill 01 earlier in the start month. Taxable rows add 500 →
// 25 and 1000 → 50.
void TestFeesRules::billGeneration_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("periods");
    QTest::addColumn<QString>("months");
    QTest::addColumn<bool>("taxable");
    // number|date|period|sum|tax|total for each bill
    QTest::addColumn<QStringList>("bills");
    QTest::newRow("month ends keep the billing day")
        << "2024/01/31"
        << "31"
        << "3"
        << "1" << false
        << QStringList{"2401310100|2024/01/31|01|500|0|500", "2401310101|2024/01/31|01|1000|0|1000",
                       "2401310102|2024/02/31|02|1000|0|1000", "2401310103|2024/03/31|03|1000|0|1000"};
    QTest::newRow("taxable, two yearly periods")
        << "2023/05/10"
        << "10"
        << "2"
        << "12" << true
        << QStringList{"2401310100|2023/05/10|01|500|25|525", "2401310101|2023/05/10|01|1000|50|1050",
                       "2401310102|2024/05/10|02|1000|50|1050"};
    QTest::newRow("billing day differs from start")
        << "2024/03/20"
        << "05"
        << "2"
        << "6" << false
        << QStringList{"2401310100|2024/03/20|01|500|0|500", "2401310101|2024/03/05|01|1000|0|1000",
                       "2401310102|2024/09/05|02|1000|0|1000"};
    QTest::newRow("no periods: joining fee only") << "2024/03/20"
                                                  << "20"
                                                  << ""
                                                  << "12" << true << QStringList{"2401310100|2024/03/20|01|500|25|525"};
    QTest::newRow("no start: nothing") << "    /  /  "
                                       << ""
                                       << "10"
                                       << "12" << false << QStringList{};
}

// Each generated bill is flattened to the same pipe-joined text as the expected rows. The whole
// list then compares at once, and a mismatch shows all of a bill's fields side by side.
void TestFeesRules::billGeneration()
{
    QFETCH(QString, start);
    QFETCH(QString, day);
    QFETCH(QString, periods);
    QFETCH(QString, months);
    QFETCH(bool, taxable);
    QFETCH(QStringList, bills);
    // The terms are built directly rather than read from a dataset, so only generateFeeBills is
    // under test. Joining fee 500 and periodic fee 1000 are the same for every row.
    AgreementTerms t;
    t.rentNo = "24013101";
    t.startDate = start;
    t.billingDay = day;
    t.periods = periods;
    t.monthsPerPeriod = months;
    t.joiningFee = 500;
    t.periodicFee = 1000;
    t.taxable = taxable;
    QStringList got;
    for (const FeeBill &b : generateFeeBills(t))
        got << QStringList{b.stockNo,
                           b.stockDate,
                           b.period,
                           QString::number(b.sum),
                           QString::number(b.tax),
                           QString::number(b.total)}
                   .join('|');
    QCOMPARE(got, bills);
}

// Money is spread over the bills in order. Each bill receives the lesser of its open amount and
// the money left (re2) and keeps the rest open (ar). With 1300 over 1050 and 500, the first bill
// takes 1050 and the second takes 250, keeping 250 open. With 300 over a single 1050, the bill
// takes 300 and keeps 750.
void TestFeesRules::allocation_data()
{
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<QList<qint64>>("open");
    QTest::addColumn<QList<qint64>>("re2");
    QTest::addColumn<QList<qint64>>("ar");
    QTest::newRow("exact") << qint64(1550) << QList<qint64>{1050, 500} << QList<qint64>{1050, 500}
                           << QList<qint64>{0, 0};
    QTest::newRow("partial last bill") << qint64(1300) << QList<qint64>{1050, 500} << QList<qint64>{1050, 250}
                                       << QList<qint64>{0, 250};
    QTest::newRow("more bills than money")
        << qint64(1050) << QList<qint64>{1050, 500, 500} << QList<qint64>{1050, 0, 0} << QList<qint64>{0, 500, 500};
    QTest::newRow("first bill partly") << qint64(300) << QList<qint64>{1050} << QList<qint64>{300}
                                       << QList<qint64>{750};
}

void TestFeesRules::allocation()
{
    QFETCH(qint64, amount);
    QFETCH(QList<qint64>, open);
    QFETCH(QList<qint64>, re2);
    QFETCH(QList<qint64>, ar);
    std::vector<SettleLine> lines;
    // Each line starts with its open amount in its first two places and zeros in the other two,
    // like a bill freshly loaded with nothing yet applied.
    for (qint64 o : open)
        lines.push_back({o, o, 0, 0});
    const Allocation a = allocateReceipt(amount, lines);
    QCOMPARE(QList<qint64>(a.re2.begin(), a.re2.end()), re2);
    QCOMPARE(QList<qint64>(a.ar.begin(), a.ar.end()), ar);
    // allocated must equal the sum of what the bills received, so no money is counted that no bill
    // took.
    QCOMPARE(a.allocated, std::accumulate(re2.begin(), re2.end(), qint64(0)));
}

// A receipt number is the rule's stem for the date followed by a two-digit sequence.
void TestFeesRules::receiptNumbers()
{
    ORL_FRESH_DB(fresh);
    const NumberingRule &rule = numberingRule(DocumentKind::Receipt);
    QCOMPARE(calnonum(db(), rule, session().company, "2024/03/05"), QString("A113030501"));
    exec(db(), "insert into acct_m (comp, acct_no, acct_type) values (?, 'A113030501', '應收')", {session().company});
    exec(db(), "insert into acct_m (comp, acct_no, acct_type) values ('分公司', 'A113030502', '應收')");
    // After the company's own 01 exists, the next number is 02, even though another company
    // already holds 02 under the same stem. Only the current company's numbers are counted.
    QCOMPARE(calnonum(db(), rule, session().company, "2024/03/05"), QString("A113030502"));
    // Another date has another stem, so its sequence starts again at 01.
    QCOMPARE(calnonum(db(), rule, session().company, "2024/01/15"), QString("A113011501"));
}

QString TestFeesRules::newAgreement(const QString &date, const QString &member, qint64 joining, qint64 fee,
                                    const QString &periods, bool taxable)
{
    // A query on rent_no is null returns no rows but still carries the table's columns, which
    // gives an empty set ready for append. The bill set below is opened the same way.
    Dataset head(db(), "rent_m");
    head.open("select * from rent_m where comp = ? and rent_no is null", {session().company});
    Dataset bills(db(), "stock_m");
    bills.open("select * from stock_m where comp = ? and rent_no is null", {session().company});
    // These defaults fill every bill that appendFeeBills adds: the company, the fee kind and
    // acct_type 1.
    bills.setFieldDefault("comp", session().company);
    bills.setFieldDefault("stock_type", kFeeKind);
    bills.setFieldDefault("acct_type", 1);
    head.append();
    // rent_time_save is the months per period, and 12 gives yearly bills. rent_day is derived from
    // the date, so the periodic bills fall on the start's day of the month.
    for (const auto &[field, value] : std::initializer_list<std::pair<const char *, QVariant>>{
             {"comp", session().company},
             {"rent_no", calnonum(db(), numberingRule(DocumentKind::Agreement), session().company, date)},
             {"rent_date", date},
             {"rent_ip", member},
             {"rent_sdate", date},
             {"rent_day", billingDayOf(date)},
             {"rent_time", periods},
             {"rent_time_save", "12"},
             {"rent_money", joining},
             {"rent_money1", fee},
             {"rent_invtype", taxable ? "應稅" : "免稅"}})
        head.setValue(field, value);
    head.post();
    // The bills come from the same generation the rule rows check. For 500 and 1000 over one
    // period the agreement gets bills 00 and 01. The empty map tells saveAgreement that no bills
    // were loaded earlier, so none is compared with a snapshot.
    appendFeeBills(bills, head, generateFeeBills(agreementTerms(head)));
    saveAgreement(session().company, head, bills, {});
    // The number is read back after the save because saveAgreement renumbers on a clash.
    return head.text("rent_no");
}

std::unique_ptr<Dataset> TestFeesRules::openBills(const QString &member)
{
    auto bills = std::make_unique<Dataset>(db(), "stock_m");
    // stock_ar <> 0 keeps only bills with something still open. The order by number makes
    // collect's take count from the lowest-numbered open bill.
    bills->open("select * from stock_m where comp = ? and stock_ar <> 0 and stock_ip = ? and stock_type = ? "
                "order by stock_no, stock_ar",
                {session().company, member, kFeeKind});
    return bills;
}

// Collects the first `take` open bills of a member on a new receipt; returns its number.
QString TestFeesRules::collect(const QString &member, const QString &date, int take, QHash<qint64, qint64> *loaded,
                               std::unique_ptr<Dataset> *billsOut, std::unique_ptr<Dataset> *headerOut)
{
    auto bills = openBills(member);
    // The filter hides every row past the first take, so recordCount, the snapshot and the
    // settlement below see only those bills.
    bills->setFilter([take](const Dataset &, int row) { return row < take; });
    auto head = std::make_unique<Dataset>(db(), "acct_m");
    head->open("select * from acct_m where comp = ? and acct_no is null", {session().company});
    // The open amounts, keyed by rid, are taken before settling. saveReceipt compares them with
    // the stored bills and refuses when any has changed in the meantime.
    QHash<qint64, qint64> open;
    for (int r = 0; r < bills->recordCount(); ++r)
        open.insert(bills->valueAt(r, bills->fieldIndex("rid")).toLongLong(),
                    bills->valueAt(r, bills->fieldIndex("stock_ar")).toLongLong());
    // The receipt is for exactly the open total, so settling pays every taken bill in full.
    const qint64 amount = openTotal(*bills);
    head->append();
    for (const auto &[k, v] : std::initializer_list<std::pair<const char *, QVariant>>{
             {"comp", session().company},
             {"acct_no", calnonum(db(), numberingRule(DocumentKind::Receipt), session().company, date)},
             {"acct_date", date},
             {"acct_ip", member},
             {"acct_type", "應收"},
             {"acct_cash", amount},
             {"acct_money", amount}})
        head->setValue(k, v);
    head->post();
    // Settling changes only the datasets. The database is written by saveReceipt, which is why a
    // settled but unsaved receipt can still be refused or renumbered.
    settleReceipt(*head, *bills);
    // Each settled bill is stamped with the receipt's date, which the settled rows are later
    // expected to carry as acct_date.
    for (int r = 0; r < bills->recordCount(); ++r) {
        bills->moveTo(r);
        bills->setValue("acct_date", date);
        bills->post();
    }
    if (loaded)
        *loaded = open;
    const QString no = head->text("acct_no");
    // When the caller asks for the datasets, the receipt is left unsaved, as a slower operator's
    // would be. The caller saves it later with the snapshot from loaded.
    if (billsOut) {
        *billsOut = std::move(bills);
        *headerOut = std::move(head);
        return no;
    }
    // The snapshot taken before settlement is what this save checks against.
    saveReceipt(session().company, *head, *bills, open);
    // Read again after the save, since the save may have moved the receipt to the next free
    // number.
    return head->text("acct_no");
}

void TestFeesRules::checkInvariants()
{
    const QStringList faults = test::feeInvariantFaults(db(), session().company);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

void TestFeesRules::receiptSaveSettlesBillsAndDeleteReopens()
{
    ORL_FRESH_DB(fresh);
    // The taxable joining fee 500 and one yearly fee 1000 become bills of 525 and 1050. Both are
    // collected on the day's first receipt, number ending 01.
    newAgreement("2024/03/05", "M001", 500, 1000, "1", true); // bills 525 and 1050
    const QString receipt = collect("M001", "2024/03/06", 2);
    QCOMPARE(receipt, QString("A113030601"));
    QStringList rows;
    QSqlQuery q = exec(db(), "select stock_no, stock_re2, stock_ar, acct_no, acct_date from stock_m order by stock_no");
    while (q.next())
        rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                            q.value(4).toString()}
                    .join('|');
    // Once settled, each bill's received amount equals its total and nothing stays open. The bill
    // also names the receipt and its date.
    QCOMPARE(rows, QStringList({"2403050100|525|0|A113030601|2024/03/06", "2403050101|1050|0|A113030601|2024/03/06"}));
    checkInvariants();

    // deleteReceipt returns how many bills it reopened, and the receipt row itself is removed.
    QCOMPARE(deleteReceipt(db(), session().company, receipt), 2);
    QCOMPARE(scalar(db(), "select count(*) from acct_m").toInt(), 0);
    rows.clear();
    q = exec(db(), "select stock_no, stock_re2, stock_ar, acct_no, acct_date from stock_m order by stock_no");
    while (q.next())
        rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                            q.value(4).toString()}
                    .join('|');
    // Reopened bills get their open amount back and lose what was received. They carry the
    // unsettled marker instead of a receipt number, while the collection date stays as it was.
    QCOMPARE(rows, QStringList({"2403050100|0|525|未結|2024/03/06", "2403050101|0|1050|未結|2024/03/06"}));
    QCOMPARE(openBills("M001")->recordCount(), 2);
    checkInvariants();
}

// The first collect keeps its datasets unsaved with the snapshot. The second loads the same two
// bills and saves them, so the first save meets changed bills.
void TestFeesRules::concurrentSettlementIsRefused()
{
    ORL_FRESH_DB(fresh);
    newAgreement("2024/03/05", "M001", 500, 1000, "1", false);
    // Two operators load the same open bills; the first saves.
    QHash<qint64, qint64> loaded;
    std::unique_ptr<Dataset> bills, head;
    collect("M001", "2024/03/06", 2, &loaded, &bills, &head);
    collect("M001", "2024/03/06", 2);
    try {
        saveReceipt(session().company, *head, *bills, loaded);
        QFAIL("second settlement of the same bills was written");
    } catch (const SettlementChanged &e) {
        // The refusal names bill 00, and its message carries that number for the operator.
        QCOMPARE(e.billNo(), QString("2403050100"));
        QVERIFY(e.message().contains("2403050100"));
    }
    // Nothing of the refused save is written. There is one receipt, and both bills stay on the
    // receipt saved by the second collect.
    QCOMPARE(scalar(db(), "select count(*) from acct_m").toInt(), 1);
    QCOMPARE(scalar(db(), "select count(*) from stock_m where acct_no = 'A113030601'").toInt(), 2);
    QVERIFY(head->hasPendingUpdates()); // the operator's receipt stays as entered
    checkInvariants();
}

void TestFeesRules::clashingReceiptNumberMovesItsBills()
{
    ORL_FRESH_DB(fresh);
    newAgreement("2024/03/05", "M001", 500, 1000, "1", false);
    newAgreement("2024/03/05", "M002", 500, 1000, "1", false);
    QHash<qint64, qint64> loaded;
    std::unique_ptr<Dataset> bills, head;
    // The first receipt takes the day's first number while unsaved. The second, for another
    // member, is saved under that same number.
    collect("M001", "2024/03/06", 2, &loaded, &bills, &head); // proposed A113030601
    collect("M002", "2024/03/06", 2);                         // saved first under A113030601
    // The clash is only on the number, not on the bills. The save succeeds under the next free
    // number, and the bills follow it.
    QVERIFY(saveReceipt(session().company, *head, *bills, loaded));
    QCOMPARE(head->text("acct_no"), QString("A113030602"));
    QCOMPARE(scalar(db(), "select count(*) from stock_m where acct_no = 'A113030602' and stock_ip = 'M001'").toInt(),
             2);
    // Deleting one receipt leaves the other receipt's bills alone.
    QCOMPARE(deleteReceipt(db(), session().company, "A113030601"), 2);
    QCOMPARE(scalar(db(), "select count(*) from stock_m where acct_no = 'A113030602'").toInt(), 2);
    checkInvariants();
}

void TestFeesRules::renumberedAgreementTakesItsBills()
{
    // The header and bills are built by hand under a number already stored. Saving therefore meets
    // the clash without going through the numbering.
    ORL_FRESH_DB(fresh);
    // Another operator saves the number this agreement was proposed.
    exec(db(), "insert into rent_m (comp, rent_no, rent_date) values (?, '24030501', '2024/03/05')",
         {session().company});
    Dataset head(db(), "rent_m");
    head.open("select * from rent_m where comp = ? and rent_no is null", {session().company});
    Dataset bills(db(), "stock_m");
    bills.open("select * from stock_m where comp = ? and rent_no is null", {session().company});
    head.append();
    head.setValue("comp", session().company);
    head.setValue("rent_no", "24030501");
    head.setValue("rent_date", "2024/03/05");
    head.post();
    for (const QString suffix : {"00", "01"}) {
        bills.append();
        bills.setValue("comp", session().company);
        bills.setValue("stock_type", kFeeKind);
        bills.setValue("rent_no", "24030501");
        bills.setValue("stock_no", "24030501" + suffix);
        bills.post();
    }
    QVERIFY(saveAgreement(session().company, head, bills, {}));
    // The clash moves the agreement to the next sequence. Bills whose number starts with the old
    // agreement number are renumbered with the new prefix, and no bill keeps the old rent_no.
    QCOMPARE(head.text("rent_no"), QString("24030502"));
    QCOMPARE(
        scalar(db(), "select count(*) from stock_m where rent_no = '24030502' and stock_no like '24030502%'").toInt(),
        2);
    QCOMPARE(scalar(db(), "select count(*) from stock_m where rent_no = '24030501'").toInt(), 0);
}

void TestFeesRules::agreementWithBillsIsNotDeleted()
{
    ORL_FRESH_DB(fresh);
    const QString no = newAgreement("2024/03/05", "M001", 500, 1000, "1", false);
    // deleteAgreement refuses while the agreement has bills, and the header stays. Once every bill
    // row is removed, the same call deletes it.
    QVERIFY(!deleteAgreement(db(), session().company, no));
    QCOMPARE(scalar(db(), "select count(*) from rent_m").toInt(), 1);
    exec(db(), "delete from stock_m");
    QVERIFY(deleteAgreement(db(), session().company, no));
    QCOMPARE(scalar(db(), "select count(*) from rent_m").toInt(), 0);
}

void TestFeesRules::billingDay_data()
{
    QTest::addColumn<QString>("day");
    QTest::addColumn<bool>("taken");
    // Accepted: one or two digits from 1 to 31, a leading space, and an empty day.
    for (const char *day : {"1", "05", "31", " 7", ""})
        QTest::newRow(day) << day << true;
    // Refused: zero in either form, days over 31, a trailing dot, letters, a sign and three
    // digits.
    for (const char *day : {"0", "00", "32", "45", "1.", "3a", "-1", "100"})
        QTest::newRow(day) << day << false;
}

void TestFeesRules::billingDay()
{
    QFETCH(QString, day);
    QFETCH(bool, taken);
    // billingDayRefusal returns an empty message when the day is accepted and the refusal text
    // otherwise.
    QCOMPARE(billingDayRefusal(day).isEmpty(), taken);
}

// Each row blanks or spoils one field of an otherwise ready header. The hasBills row alone gives
// the refusal against generating twice. Only one message comes back, so each row holds a single
// fault.
void TestFeesRules::generateRefusal_data()
{
    QTest::addColumn<QVariantMap>("changes");
    QTest::addColumn<bool>("hasBills");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("ready") << QVariantMap{} << false << "";
    QTest::newRow("bills exist") << QVariantMap{} << true << "已產生收費不可重複產生!";
    QTest::newRow("no member") << QVariantMap{{"rent_ip", ""}} << false << "請先輸入會員編號";
    QTest::newRow("no number") << QVariantMap{{"rent_no", ""}} << false << "單號不可以為空白!";
    QTest::newRow("bad billing day") << QVariantMap{{"rent_day", "45"}} << false << "帳款日只能是 1 到 31 日!";
    QTest::newRow("no start date") << QVariantMap{{"rent_sdate", ""}} << false << "請先選擇起始日!";
}

void TestFeesRules::generateRefusal()
{
    QFETCH(QVariantMap, changes);
    QFETCH(bool, hasBills);
    QFETCH(QString, refusal);
    ORL_FRESH_DB(fresh);
    Dataset head(db(), "rent_m");
    head.open("select * from rent_m where rent_no is null");
    head.append();
    const QVariantMap ready{
        {"rent_no", "24030501"}, {"rent_ip", "M001"}, {"rent_day", "05"}, {"rent_sdate", "2024/03/05"}};
    // Fields that changes does not mention keep their ready value, since value falls back to the
    // ready entry field by field.
    for (auto it = ready.begin(); it != ready.end(); ++it)
        head.setValue(it.key(), changes.value(it.key(), it.value()));
    QCOMPARE(orl::generateRefusal(head, hasBills), refusal);
}

void TestFeesRules::agreementSaveAlignsAndRechecksBills()
{
    ORL_FRESH_DB(fresh);
    // Three bills: 00 for joining, then 01 and 02. The following collect of one bill takes 00, the
    // lowest open one.
    const QString no = newAgreement("2024/03/05", "M001", 500, 1000, "2", false); // bills 00, 01, 02
    collect("M001", "2024/03/06", 1);                                             // 00 collected
    Dataset head(db(), "rent_m");
    head.open("select * from rent_m where comp = ? and rent_no = ?", {session().company, no});
    Dataset bills(db(), "stock_m");
    bills.open("select * from stock_m where comp = ? and rent_no = ? order by stock_no", {session().company, no});
    // The snapshot covers all three bills, including the collected 00, as they were loaded before
    // the edits.
    const LoadedBills loaded = loadedBills(bills);
    QCOMPARE(loaded.size(), 3);
    head.setValue("rent_ip", "M002");
    head.setValue("rent_name", "林志明");
    head.post();
    bills.moveTo(2);
    bills.setValue("stock_sum", 1200);
    // recalculateBill recomputes the row's derived amounts after its sum changes. The edit is
    // posted so it is pending when the save runs.
    recalculateBill(bills, false);
    bills.post();
    // Another operator collects bill 01 meanwhile: nothing of this save is written.
    collect("M001", "2024/03/07", 1);
    try {
        saveAgreement(session().company, head, bills, loaded);
        QFAIL("a bill collected meanwhile was written over");
    } catch (const SettlementChanged &e) {
        QCOMPARE(e.billNo(), no + "01");
    }
    // The whole save is refused. The header keeps the old member, bill 02 keeps its old sum, and
    // both collections stand.
    QCOMPARE(test::stored(db(), "select rent_ip from rent_m"), QStringList{"M001"});
    QCOMPARE(test::stored(db(), "select stock_ip, stock_sum, stock_ar from stock_m order by stock_no"),
             QStringList({"M001|500|0", "M001|1000|0", "M001|1000|1000"}));
    checkInvariants();
    // Loaded again: the open bill takes the new member, the collected ones keep theirs.
    bills.open("select * from stock_m where comp = ? and rent_no = ? order by stock_no", {session().company, no});
    head.refresh();
    head.setValue("rent_ip", "M002");
    head.post();
    // Only bill 02 is still open, so only it takes the new member. Bills already collected keep
    // the member they were collected for.
    saveAgreement(session().company, head, bills, loadedBills(bills));
    QCOMPARE(test::stored(db(), "select stock_ip from stock_m order by stock_no"),
             QStringList({"M001", "M001", "M002"}));
}

void TestFeesRules::nothingIsSavedWithoutANumber()
{
    // An empty receipt number and a header without rent_no each throw UserError before anything is
    // written. The counts show no receipt and only the agreement made at the start.
    ORL_FRESH_DB(fresh);
    newAgreement("2024/03/05", "M001", 500, 1000, "1", false);
    std::unique_ptr<Dataset> bills, head;
    QHash<qint64, qint64> loaded;
    collect("M001", "2024/03/06", 2, &loaded, &bills, &head);
    head->setValue("acct_no", QString());
    head->post();
    QVERIFY_THROWS_EXCEPTION(UserError, saveReceipt(session().company, *head, *bills, loaded));
    Dataset agreement(db(), "rent_m");
    agreement.open("select * from rent_m where rent_no is null");
    agreement.append();
    agreement.setValue("rent_ip", "M001");
    agreement.post();
    Dataset none(db(), "stock_m");
    none.open("select * from stock_m where rent_no is null");
    QVERIFY_THROWS_EXCEPTION(UserError, saveAgreement(session().company, agreement, none, {}));
    QCOMPARE(scalar(db(), "select count(*) from acct_m").toInt(), 0);
    QCOMPARE(scalar(db(), "select count(*) from rent_m").toInt(), 1);
    checkInvariants();
}

QTEST_GUILESS_MAIN(TestFeesRules)
#include "tst_fees_rules.moc"

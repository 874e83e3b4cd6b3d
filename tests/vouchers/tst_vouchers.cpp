/*
 * Tests how membership documents are turned into accounting vouchers. The rule tests call the pure
 * functions directly, and init skips the databases for them. The other tests get a fresh
 * membership database and a seeded accounting database in init, write documents with addFee or
 * insertRow, run a VoucherTransfer between the two databases and compare the stored rows. Failures
 * are injected through triggers from failWhen, and checkInvariants checks that the stamps on
 * documents agree with the voucher headers and lines. The window tests drive Tfinc_tranf while
 * ScriptedDialogs records its messages.
 */
#include "core/datamodule.h"
#include "core/referencedata.h"
#include "core/session.h"
#include "core/sqldialect.h"
#include "core/usererror.h"
#include "core/voucherrules.h"
#include "core/vouchertransfer.h"
#include "framework/dialogs.h"
#include "support/accountingdb.h"
#include "support/rows.h"
#include "support/testdb.h"
#include "support/windowcontext.h"
#include "vouchers/tfinc_tranf.h"

#include <QComboBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>
#include <memory>

using namespace orl;
using namespace orl::test;

// Needed so that QTest::addColumn<VoucherKind> and QFETCH can carry the kind in data rows.
Q_DECLARE_METATYPE(orl::VoucherKind)

namespace {

// The company of the reference data. It is the default company for documents and transfers
// throughout these tests.
QString comp()
{
    return initialCompanyName();
}

QSqlDatabase members()
{
    return TDataModule1::CUSConnection1();
}

// Uses max(rid), so if a number appears twice, the newest row is returned. A missing number gives
// a null value, which converts to 0.
qint64 ridOf(const QString &table, const QString &column, const QString &number, const QString &company = comp())
{
    return scalar(members(), QStringLiteral("select max(rid) from %1 where comp = ? and %2 = ?").arg(table, column),
                  {company, number})
        .toLongLong();
}

// Adds a fee document for member M001 with its total, sum and tax, the tax going into stock_text.
// An empty voucher means the document has not been transferred yet. Returns the new row's rid,
// which the transfer takes as input.
qint64 addFee(const QString &no, const QString &date, int total, int sum, int tax, const QString &company = comp(),
              const QString &voucher = {})
{
    insertRow(members(), QStringLiteral("stock_m"),
              {{QStringLiteral("comp"), company},
               {QStringLiteral("stock_type"), QStringLiteral("會費")},
               {QStringLiteral("stock_no"), no},
               {QStringLiteral("stock_date"), date},
               {QStringLiteral("stock_ip"), QStringLiteral("M001")},
               {QStringLiteral("stock_name"), QStringLiteral("王小明")},
               {QStringLiteral("stock_total"), total},
               {QStringLiteral("stock_sum"), sum},
               {QStringLiteral("stock_text"), tax},
               {QStringLiteral("finc_no"), voucher}});
    return ridOf(QStringLiteral("stock_m"), QStringLiteral("stock_no"), no, company);
}

// Returns the voucher number stamped on a document row. It is empty while the row has no voucher.
QString voucherOf(const QString &table, qint64 rid)
{
    return scalar(members(), QStringLiteral("select finc_no from %1 where rid = ?").arg(table), {rid}).toString();
}

int count(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    return scalar(db, sql, values).toInt();
}

// Runs SQL that makes the next write of a chosen row fail, on either backend.
void failWhen(const QSqlDatabase &db, const QString &name, const QString &table, const QString &condition)
{
    if (usingPostgres()) {
        exec(db, QStringLiteral("create function %1() returns trigger language plpgsql as $$ begin if %2 then raise "
                                "exception 'injected'; end if; return new; end $$")
                     .arg(name, condition));
        exec(db, QStringLiteral("create trigger %1 before insert or update on %2 for each row execute function %1()")
                     .arg(name, table));
    } else {
        exec(db, QStringLiteral("create trigger %1 before insert on %2 when %3 begin select raise(abort, 'injected'); "
                                "end")
                     .arg(name, table, condition));
        exec(db, QStringLiteral("create trigger %1_u before update on %2 when %3 begin select raise(abort, "
                                "'injected'); end")
                     .arg(name, table, condition));
    }
}

// Undoes failWhen for the same name and table, so the next write goes through.
void dropFailure(const QSqlDatabase &db, const QString &name, const QString &table)
{
    if (usingPostgres()) {
        exec(db, QStringLiteral("drop trigger %1 on %2").arg(name, table));
        exec(db, QStringLiteral("drop function %1()").arg(name));
    } else {
        exec(db, QStringLiteral("drop trigger %1").arg(name));
        exec(db, QStringLiteral("drop trigger %1_u").arg(name));
    }
}

// The membership tables whose finc_no stamps checkInvariants counts against the accounting
// vouchers.
const char *const kDocumentTables[] = {"stock_m", "service_m", "service_ar", "acct_m", "premoney"};

} // namespace

class TestVouchers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void numbering_data();
    void numbering();
    void amountCodes_data();
    void amountCodes();
    void voucherFromDocument();
    void dates_data();
    void dates();
    void texts_data();
    void texts();

    void transferWritesAndStamps();
    void documentsOfEveryKind();
    void refusalsChangeNothing_data();
    void refusalsChangeNothing();
    void injectedFailureChangesNeither_data();
    void injectedFailureChangesNeither();
    void failedMembershipCommitWithdrawsVouchers();
    void clearing();
    void randomSequenceKeepsTheBooksTogether();

    void windowOpening_data();
    void windowOpening();
    void windowFlow();

private:
    void checkInvariants(const QString &context);
    // The source connection is the main membership database and the target is the accounting
    // database. Vouchers are written for target, which is this company unless a test passes
    // another, and recorded under user "admin".
    VoucherTransfer transfer(const QString &target = comp()) const
    {
        return VoucherTransfer(members(), m_acct->db(), comp(), target, QStringLiteral("admin"));
    }

    // cleanup resets m_acct before m_fresh. The rule tests never fill either.
    std::unique_ptr<FreshDatabase> m_fresh;
    std::unique_ptr<AccountingDatabase> m_acct;
};

// The session is rebuilt for every test, so a company or user changed by one test does not leak
// into the next.
void TestVouchers::init()
{
    session() = Session();
    session().company = comp();
    session().userNo = session().loginUserNo = session().userName = QStringLiteral("admin");
    // Every right is granted. A window test that checks a missing right must clear it after init.
    windowRights() = RightsFlags{true, true, true, true, true, true};
    // The rules need no database.
    static const QSet<QString> rules{"numbering", "amountCodes", "voucherFromDocument", "dates", "texts"};
    // For the rule tests, m_fresh and m_acct stay empty, so those tests must not touch members()
    // or m_acct.
    if (rules.contains(QString::fromLatin1(QTest::currentTestFunction())))
        return;
    try {
        m_fresh = std::make_unique<FreshDatabase>();
        m_acct = std::make_unique<AccountingDatabase>(m_fresh->folder());
        // seed fills the accounting database, and its currency row is what the refusal tests
        // delete or spoil.
        m_acct->seed();
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    // The program folder is the fresh database's folder, so link files the window tests write
    // there are the ones the window reads.
    session().programFolder = m_fresh->folder();
}

void TestVouchers::cleanup()
{
    m_acct.reset();
    m_fresh.reset();
}

void TestVouchers::numbering_data()
{
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("expected"); // empty: refused
    const QString F = QStringLiteral("F"), YYMMDD = QStringLiteral("YYMMDD");
    // For 2024-05-01, mark F with YYMMDD gives the prefix F240501. With nothing stored, the first
    // of 3 digits is F240501001.
    QTest::newRow("first of the day") << F << YYMMDD << 3 << QStringList{} << "F240501001";
    QTest::newRow("next") << F << YYMMDD << 3 << QStringList{"F240501001"} << "F240501002";
    QTest::newRow("TR YYYYMMDD 4") << "TR"
                                   << "YYYYMMDD" << 4 << QStringList{} << "TR202405010001";
    // Only numbers made of the exact prefix followed by exactly the given count of digits take
    // part. These rows fail that test: an extra letter, 4 digits, 2 digits, a letter among the
    // digits, or the next day's prefix. So the count starts again at 001.
    QTest::newRow("other forms and days ignored")
        << F << YYMMDD << 3 << QStringList{"F240501009X", "F2405010099", "F24050100", "F240501a12", "F240502007"}
        << "F240501001";
    // The next number is one above the highest stored number, not the last one in the list: 010
    // gives 011 even though 002 comes after it.
    QTest::newRow("highest, not last") << F << YYMMDD << 3 << QStringList{"F240501010", "F240501002"} << "F240501011";
    // With 3 digits, 999 is the last number available, so the next request throws UserError
    // instead of producing F2405011000.
    QTest::newRow("digits run out") << F << YYMMDD << 3 << QStringList{"F240501999"} << "";
}

void TestVouchers::numbering()
{
    QFETCH(QString, mark);
    QFETCH(QString, pattern);
    QFETCH(int, digits);
    QFETCH(QStringList, stored);
    QFETCH(QString, expected);
    const QString prefix = voucherPrefix({mark, pattern, digits}, QDate(2024, 5, 1));
    if (expected.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(UserError, nextVoucherNumber(prefix, digits, stored));
        return;
    }
    QCOMPARE(nextVoucherNumber(prefix, digits, stored), expected);
}

// Each kind reads an amount from its own column for each code. Codes 10001 to 10004 take the stock
// total only on one side of zero, giving 0 otherwise. For example, 10002 with a total of 30 yields
// 0, and 10001 with -30 yields -30.
void TestVouchers::amountCodes_data()
{
    QTest::addColumn<VoucherKind>("kind");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("column");
    QTest::addColumn<double>("stored");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<double>("expected");
    using K = VoucherKind;
    QTest::newRow("S3 0001 total") << K::Fee << "0001"
                                   << "stock_total" << 1050.0 << true << 1050.0;
    QTest::newRow("S3 0003 tax") << K::Fee << "0003"
                                 << "stock_text" << 50.0 << true << 50.0;
    QTest::newRow("S3 0004 option") << K::Fee << "0004"
                                    << "stock_option" << 20.0 << true << 20.0;
    QTest::newRow("S3 0006 re1") << K::Fee << "0006"
                                 << "stock_re1" << 30.0 << true << 30.0;
    QTest::newRow("S3 10001 below 0") << K::Fee << "10001"
                                      << "stock_total" << -30.0 << true << -30.0;
    QTest::newRow("S3 10002 not below 0") << K::Fee << "10002"
                                          << "stock_total" << 30.0 << true << 0.0;
    QTest::newRow("S3 10004 above 0") << K::Fee << "10004"
                                      << "stock_total" << 30.0 << true << 30.0;
    QTest::newRow("S3 10003 not above 0") << K::Fee << "10003"
                                          << "stock_total" << -30.0 << true << 0.0;
    // An unlisted code gives no value at all, which is different from giving 0.
    QTest::newRow("S3 unknown") << K::Fee << "0007"
                                << "stock_total" << 30.0 << false << 0.0;
    QTest::newRow("S2 0004") << K::ServiceCharge << "0004"
                             << "ser_total" << 500.0 << true << 500.0;
    QTest::newRow("S1 0002") << K::ServiceReceipt << "0002"
                             << "ser_num" << 400.0 << true << 400.0;
    // Codes belong to a single kind: the fee code 10001 is unknown to a service receipt.
    QTest::newRow("S1 S3's code") << K::ServiceReceipt << "10001"
                                  << "ser_num" << -400.0 << false << 0.0;
    QTest::newRow("O2 000006") << K::Receipt << "000006"
                               << "acct_money" << 900.0 << true << 900.0;
    QTest::newRow("O2 000005") << K::Receipt << "000005"
                               << "acct_other" << 10.0 << true << 10.0;
    QTest::newRow("O2 000100") << K::Receipt << "000100"
                               << "acct_checknum" << 300.0 << true << 300.0;
    // Receipt codes have six digits, so the four-digit "0001" matches nothing.
    QTest::newRow("O2 short code") << K::Receipt << "0001"
                                   << "acct_money" << 900.0 << false << 0.0;
    QTest::newRow("B1 0002") << K::Prepayment << "0002"
                             << "par_ar" << 700.0 << true << 700.0;
}

void TestVouchers::amountCodes()
{
    QFETCH(VoucherKind, kind);
    QFETCH(QString, code);
    QFETCH(QString, column);
    QFETCH(double, stored);
    QFETCH(bool, listed);
    QFETCH(double, expected);
    VoucherDocument doc;
    // Every column is filled with 7777, so a code that reads the wrong column produces 7777 and
    // fails the comparison instead of passing by chance on 0.
    for (const QString &c : voucherAmountColumns(kind))
        doc.amounts.insert(c, 7777); // every other column holds something else
    doc.amounts.insert(column, stored);
    const std::optional<double> amount = amountForCode(kind, code, doc);
    // A listed code must give a value even when that value is 0.
    QCOMPARE(amount.has_value(), listed);
    if (!listed)
        return;
    QCOMPARE(*amount, expected);
}

// The 1,050 example: a debit of the total against the sum and the tax; a zero or unknown amount
// gives no line, and the rate is kept to two decimals.
void TestVouchers::voucherFromDocument()
{
    // The settings rows hold account, side, name and code. Code 0099 matches no amount column, so
    // it produces no line.
    VoucherDocument doc;
    doc.texts = {{"stock_no", "R01"}, {"stock_type", "會費"}, {"stock_ip", "M001"}};
    doc.amounts = {{"stock_total", 1050}, {"stock_sum", 1000}, {"stock_text", 50}};
    const std::vector<VoucherSetting> settings{{"4111", "C", "會費收入", "0002"},
                                               {"1123", "D", "應收帳款", "0001"},
                                               {"2171", "C", "銷項稅額", "0003"},
                                               {"9999", "C", "不明", "0099"}};
    // The debit line for 1123 comes first even though it is second in the settings. Lines are
    // numbered 1 to 3. The single debit of 1050 balances the credits of 1000 and 50.
    Voucher v = buildVoucher(VoucherKind::Fee, doc, settings, {"NT", 1, "新台幣"}, "F240501001", QDate(2024, 5, 1));
    QCOMPARE(v.lines.size(), size_t(3));
    QCOMPARE(v.lines[0].sn, 1);
    QCOMPARE(v.lines[0].account, QStringLiteral("1123"));
    QVERIFY(v.lines[0].debit);
    QCOMPARE(v.lines[0].converted, 1050.0);
    QCOMPARE(v.lines[1].account, QStringLiteral("4111"));
    QCOMPARE(v.lines[1].converted, 1000.0);
    QCOMPARE(v.lines[2].sn, 3);
    QCOMPARE(v.lines[2].converted, 50.0);
    QCOMPARE(v.debitCount, 1);
    QCOMPARE(v.debitTotal, 1050.0);
    QCOMPARE(v.creditCount, 2);
    QCOMPARE(v.creditTotal, 1050.0);

    doc.amounts[QStringLiteral("stock_text")] = 0;
    doc.amounts[QStringLiteral("stock_sum")] = 1050;
    // The rate 0.504 is kept as 0.5, so the converted amount is 525 while the amount itself stays
    // 1050.
    v = buildVoucher(VoucherKind::Fee, doc, settings, {"USD", voucherRate(0.504), ""}, "F1", QDate(2024, 5, 1));
    QCOMPARE(v.lines.size(), size_t(2)); // no tax line
    QCOMPARE(v.lines[0].amount, 1050.0);
    QCOMPARE(v.lines[0].converted, 1050.0 * 0.5);
}

// ROC years are counted from 1912, so year 113 is 2024. They are read only when roc is set. Only
// slashes are accepted, and impossible days give no date.
void TestVouchers::dates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("roc");
    QTest::addColumn<QString>("expected"); // empty: no real date
    QTest::newRow("plain") << "2024/05/01" << false << "2024/05/01";
    QTest::newRow("ROC receipt") << "113/05/01" << true << "2024/05/01";
    QTest::newRow("ROC elsewhere") << "113/05/01" << false << "";
    QTest::newRow("no such day") << "2024/02/30" << false << "";
    QTest::newRow("dashes") << "2024-05-01" << false << "";
    QTest::newRow("ROC no such day") << "113/13/01" << true << "";
    QTest::newRow("empty") << "" << true << "";
}

void TestVouchers::dates()
{
    QFETCH(QString, text);
    QFETCH(bool, roc);
    QFETCH(QString, expected);
    // A refused text yields an invalid QDate, which is compared here as an empty string.
    const QDate d = voucherDate(text, roc);
    QCOMPARE(d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : QString(), expected);
}

// The summary joins the document's type or kind with its number. The party columns are empty for
// service kinds. A prepayment's origin is the payer's name, not the document number.
void TestVouchers::texts_data()
{
    QTest::addColumn<VoucherKind>("kind");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("partyKind");
    QTest::addColumn<QString>("party");
    QTest::addColumn<QString>("origin");
    using K = VoucherKind;
    QTest::newRow("fee") << K::Fee << "會費 R01 轉入"
                         << "廠商"
                         << "M001"
                         << "R01";
    QTest::newRow("charge") << K::ServiceCharge << "服務費用 S01 轉入"
                            << ""
                            << ""
                            << "S01";
    QTest::newRow("service receipt") << K::ServiceReceipt << "服務收款 S01 轉入"
                                     << ""
                                     << ""
                                     << "S01";
    QTest::newRow("receipt") << K::Receipt << "應收沖帳 A01 轉入"
                             << "客戶"
                             << "M002"
                             << "A01";
    QTest::newRow("prepayment") << K::Prepayment << "預付費用 P01 轉入"
                                << "客戶"
                                << "M003"
                                << "陳大文";
}

void TestVouchers::texts()
{
    QFETCH(VoucherKind, kind);
    VoucherDocument doc;
    // The document carries the keys of every kind at once, so each kind must pick its own keys and
    // ignore the others.
    doc.texts = {{"stock_no", "R01"}, {"stock_type", "會費"}, {"stock_ip", "M001"}, {"ser_no", "S01"},
                 {"acct_no", "A01"},  {"acct_type", "應收"},  {"acct_ip", "M002"},  {"par_no", "P01"},
                 {"par_ip", "M003"},  {"par_name", "陳大文"}};
    QTEST(voucherSummary(kind, doc), "summary");
    QTEST(voucherPartyKind(kind), "partyKind");
    QTEST(voucherParty(kind, doc), "party");
    QTEST(voucherOrigin(kind, doc), "origin");
}

// a and b are new fees. done already carries a voucher and other belongs to another company, so
// neither gets one.
void TestVouchers::transferWritesAndStamps()
{
    const qint64 a = addFee(QStringLiteral("R01"), QStringLiteral("2024/05/01"), 1050, 1000, 50);
    const qint64 b = addFee(QStringLiteral("R02"), QStringLiteral("2024/05/01"), 2100, 2000, 100);
    const qint64 done =
        addFee(QStringLiteral("R03"), QStringLiteral("2024/05/01"), 500, 500, 0, comp(), QStringLiteral("F240401001"));
    const qint64 other =
        addFee(QStringLiteral("R09"), QStringLiteral("2024/05/01"), 500, 500, 0, QStringLiteral("分公司"));
    // A number of another form under the same letters, and the next day's.
    exec(m_acct->db(), QStringLiteral("insert into fincm (comp, finm_no) values (?, ?), (?, ?)"),
         {comp(), QStringLiteral("F2405019999"), comp(), QStringLiteral("F240502004")});

    const TransferOutcome out = transfer().run(VoucherKind::Fee, {a, b, done, other});
    QCOMPARE(out.vouchers, (QStringList{"F240501001", "F240501002"}));
    // Skipped rows are reported in the order they were passed in.
    QCOMPARE(out.skipped, (QList<qint64>{done, other}));
    QCOMPARE(voucherOf(QStringLiteral("stock_m"), a), QStringLiteral("F240501001"));
    QCOMPARE(voucherOf(QStringLiteral("stock_m"), b), QStringLiteral("F240501002"));
    QCOMPARE(voucherOf(QStringLiteral("stock_m"), done), QStringLiteral("F240401001"));
    QCOMPARE(voucherOf(QStringLiteral("stock_m"), other), QString());

    // The header carries the currency NT at rate 1, user admin, one debit of 1050 against two
    // credits totalling 1050, and the posting flag N.
    QCOMPARE(
        stored(m_acct->db(),
               QStringLiteral("select finm_dat, finm_dat2, finm_type, finm_pre, finm_cur, finm_num, finm_for, "
                              "finm_user, finm_dcou, finm_deb, finm_ccou, finm_cre, finm_memo1, finm_post from fincm "
                              "where comp = ? and finm_no = ?"),
               {comp(), QStringLiteral("F240501001")}),
        QStringList{"2024/05/01|2024/05/01|轉帳傳票|會費 R01 轉入|NT|1|新台幣|admin|1|1050|2|1050||N"});
    // Each line repeats the date and summary. find_mon is the first seven characters of the date
    // and find_acct the first four of the account. The party kind, party and origin come from the
    // fee.
    QCOMPARE(stored(m_acct->db(),
                    QStringLiteral("select find_sn, find_dat, find_mon, find_acc, find_acct, find_dec, find_tdec, "
                                   "find_cre, find_tcre, find_obj1, find_obj, find_orgn, find_pre from fincd "
                                   "where comp = ? and find_no = ? order by find_sn"),
                    {comp(), QStringLiteral("F240501001")}),
             (QStringList{"1|2024/05/01|2024/05|1123|1123|1050|1050|0|0|廠商|M001|R01|會費 R01 轉入",
                          "2|2024/05/01|2024/05|4111|4111|0|0|1000|1000|廠商|M001|R01|會費 R01 轉入",
                          "3|2024/05/01|2024/05|2171|2171|0|0|50|50|廠商|M001|R01|會費 R01 轉入"}));

    // Run again: everything already carries a voucher, nothing is written.
    const TransferOutcome again = transfer().run(VoucherKind::Fee, {a, b, done});
    // The second run only skips, so it writes no voucher.
    QVERIFY(again.vouchers.isEmpty());
    // The count is 4: the two new vouchers plus the two numbers inserted before the first run.
    QCOMPARE(count(m_acct->db(), QStringLiteral("select count(*) from fincm")), 4);
}

// Each kind reads its own table and amounts; receipts keep their ROC dates, and service receipts
// are stamped by their row, not by number and line.
void TestVouchers::documentsOfEveryKind()
{
    // service_m is read through ser_total for the service charge.
    insertRow(members(), QStringLiteral("service_m"),
              {{"comp", comp()}, {"ser_no", "S01"}, {"ser_date", "2024/05/02"}, {"ser_total", 800}, {"finc_no", ""}});
    // Two receipt rows share number S01 and line number 1, so only stamping by rid can tell them
    // apart. The first row must be stamped and the second left empty.
    for (const QString &sn : {QStringLiteral("1"), QStringLiteral("1")})
        insertRow(members(), QStringLiteral("service_ar"),
                  {{"comp", comp()}, {"ser_no", "S01"}, {"ser_date", "2024/05/02"}, {"ser_num", 400}, {"sn", sn}});
    // The receipt date is stored in ROC form, 113/05/03, and the voucher date becomes 2024/05/03.
    // acct_other is 0, so it gives no line.
    insertRow(members(), QStringLiteral("acct_m"),
              {{"comp", comp()},
               {"acct_no", "A01"},
               {"acct_type", "應收"},
               {"acct_date", "113/05/03"},
               {"acct_ip", "M002"},
               {"acct_money", 1000},
               {"acct_cash", 700},
               {"acct_checknum", 300},
               {"acct_other", 0}});
    insertRow(members(), QStringLiteral("premoney"),
              {{"comp", comp()},
               {"par_no", "P01"},
               {"par_date", "2024/05/04"},
               {"par_ip", "M003"},
               {"par_name", "陳大文"},
               {"par_ar", 600}});
    // Receipts are ordered by rid, so the first entry is the row inserted first.
    const QStringList receipts =
        stored(QStringLiteral("select rid from service_ar where comp = ? order by rid"), {comp()});
    const qint64 firstReceipt = receipts.first().toLongLong();

    VoucherTransfer t = transfer();
    QCOMPARE(t.run(VoucherKind::ServiceCharge, {ridOf("service_m", "ser_no", "S01")}).vouchers,
             QStringList{"F240502001"});
    // The charge and the receipt are both dated 2024/05/02 and take 001 and 002 from the same
    // daily F sequence.
    QCOMPARE(t.run(VoucherKind::ServiceReceipt, {firstReceipt}).vouchers, QStringList{"F240502002"});
    QCOMPARE(stored(QStringLiteral("select finc_no from service_ar where comp = ? order by rid"), {comp()}),
             (QStringList{"F240502002", ""}));
    QCOMPARE(t.run(VoucherKind::Receipt, {ridOf("acct_m", "acct_no", "A01")}).vouchers, QStringList{"F240503001"});
    QCOMPARE(t.run(VoucherKind::Prepayment, {ridOf("premoney", "par_no", "P01")}).vouchers, QStringList{"F240504001"});
    // The receipt credits 1123 with 1000 against debits of 300 on 1121 and 700 on 1111. The
    // prepayment moves 600 from 2131 to 1111. Its origin is the payer's name.
    QCOMPARE(stored(m_acct->db(),
                    QStringLiteral("select find_no, find_sn, find_dat, find_acc, find_tdec, find_tcre, find_obj1, "
                                   "find_obj, find_orgn from fincd where find_no in (?, ?) order by find_no, find_sn"),
                    {QStringLiteral("F240503001"), QStringLiteral("F240504001")}),
             (QStringList{"F240503001|1|2024/05/03|1123|0|1000|客戶|M002|A01",
                          "F240503001|2|2024/05/03|1121|300|0|客戶|M002|A01",
                          "F240503001|3|2024/05/03|1111|700|0|客戶|M002|A01",
                          "F240504001|1|2024/05/04|1111|600|0|客戶|M003|陳大文",
                          "F240504001|2|2024/05/04|2131|0|600|客戶|M003|陳大文"}));
    checkInvariants(QStringLiteral("every kind"));
}

void TestVouchers::refusalsChangeNothing_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    // The currency setup is checked before anything is written. Both a missing row and a rate of
    // 0.001 give the same refusal.
    QTest::newRow("no currency row") << "delete from cuery"
                                     << "沒有本國幣別";
    QTest::newRow("rate 0") << "update cuery set cuery_num = 0.001"
                            << "沒有本國幣別";
    // Only R02 has a bad date, yet R01 gets no voucher either, because the run is refused as a
    // whole.
    QTest::newRow("no real date") << "update stock_m set stock_date = '2024/02/30' where stock_no = 'R02'"
                                  << "會費 R02 的日期「2024/02/30」";
    // With 998 stored, R01 would take 999 and R02 would need 1000, which does not fit in 3 digits.
    // So the run is refused even though the first voucher would have fitted.
    QTest::newRow("digits run out") << "insert into fincm (comp, finm_no) values (?, 'F240501998')"
                                    << "流水號已用完";
}

void TestVouchers::refusalsChangeNothing()
{
    QFETCH(QString, setup);
    QFETCH(QString, message);
    const qint64 a = addFee(QStringLiteral("R01"), QStringLiteral("2024/05/01"), 1050, 1000, 50);
    const qint64 b = addFee(QStringLiteral("R02"), QStringLiteral("2024/05/01"), 1050, 1000, 50);
    // A placeholder in the setup stands for the company.
    exec(setup.contains(QLatin1String("stock_m")) ? members() : m_acct->db(), setup,
         setup.contains(QLatin1Char('?')) ? QVariantList{comp()} : QVariantList{});
    // The count is taken after the setup because one setup inserts a header itself.
    const int before = count(m_acct->db(), QStringLiteral("select count(*) from fincm"));
    try {
        transfer().run(VoucherKind::Fee, {a, b});
        QFAIL("the run was not refused");
    } catch (const UserError &e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
    // Neither database changes: no header or line is added in accounting, and no document is
    // stamped in membership.
    QCOMPARE(count(m_acct->db(), QStringLiteral("select count(*) from fincm")), before);
    QCOMPARE(count(m_acct->db(), QStringLiteral("select count(*) from fincd")), 0);
    QCOMPARE(count(members(), QStringLiteral("select count(*) from stock_m where finc_no <> ''")), 0);
}

void TestVouchers::injectedFailureChangesNeither_data()
{
    QTest::addColumn<bool>("inAccounting");
    QTest::addColumn<QString>("condition");
    // The failure hits after R01's voucher and part of R02's have been written in accounting.
    QTest::newRow("second line of the second voucher") << true << "new.find_no = 'F240501002' and new.find_sn = 2";
    // The failure hits in membership, after both vouchers exist in accounting, while R02 is being
    // stamped.
    QTest::newRow("stamp of the second document") << false << "new.stock_no = 'R02' and new.finc_no <> ''";
}

void TestVouchers::injectedFailureChangesNeither()
{
    QFETCH(bool, inAccounting);
    QFETCH(QString, condition);
    const qint64 a = addFee(QStringLiteral("R01"), QStringLiteral("2024/05/01"), 1050, 1000, 50);
    const qint64 b = addFee(QStringLiteral("R02"), QStringLiteral("2024/05/01"), 1050, 1000, 50);
    failWhen(inAccounting ? m_acct->db() : members(), QStringLiteral("inject_fail"),
             inAccounting ? QStringLiteral("fincd") : QStringLiteral("stock_m"), condition);
    try {
        transfer().run(VoucherKind::Fee, {a, b});
        QFAIL("the failure did not stop the run");
    } catch (const UserError &e) {
        // The message names the document that failed, R02, even when the failure came from a line
        // in the accounting database.
        QVERIFY2(e.message().contains(QStringLiteral("會費 R02")), qPrintable(e.message()));
    }
    // Zero headers means R01's complete voucher was also withdrawn: the run is undone in both
    // databases.
    QCOMPARE(count(m_acct->db(), QStringLiteral("select count(*) from fincm")), 0);
    QCOMPARE(count(m_acct->db(), QStringLiteral("select count(*) from fincd")), 0);
    QCOMPARE(voucherOf(QStringLiteral("stock_m"), a), QString());
}

void TestVouchers::failedMembershipCommitWithdrawsVouchers()
{
    const qint64 a = addFee(QStringLiteral("R01"), QStringLiteral("2024/05/01"), 1050, 1000, 50);
    VoucherTransfer t = transfer();
    // The hook throws after the vouchers are written, just before the membership side commits, so
    // the accounting side has to be rolled back too.
    t.beforeMembershipCommit = [] { throw UserError(QStringLiteral("commit failed")); };
    QVERIFY_THROWS_EXCEPTION(UserError, t.run(VoucherKind::Fee, {a}));
    QCOMPARE(count(m_acct->db(), QStringLiteral("select count(*) from fincm")), 0);
    QCOMPARE(count(m_acct->db(), QStringLiteral("select count(*) from fincd")), 0);
    QCOMPARE(voucherOf(QStringLiteral("stock_m"), a), QString());
}

// A voucher still held by any company keeps its number on the document; once it is deleted the
// number is cleared, and the document can be posted again.
void TestVouchers::clearing()
{
    const qint64 a = addFee(QStringLiteral("R01"), QStringLiteral("2024/05/01"), 1050, 1000, 50);
    transfer().run(VoucherKind::Fee, {a});
    // Moving the voucher to another company shows that clearing looks for the number under any
    // company, not just this one.
    exec(m_acct->db(), QStringLiteral("update fincm set comp = ? where finm_no = ?"),
         {QStringLiteral("分公司"), QStringLiteral("F240501001")});
    try {
        transfer().clearVoucher(VoucherKind::Fee, a);
        QFAIL("cleared while the voucher exists");
    } catch (const UserError &e) {
        QCOMPARE(e.message(), QStringLiteral("傳票存在不可清除, 請先刪除!"));
    }
    QCOMPARE(voucherOf(QStringLiteral("stock_m"), a), QStringLiteral("F240501001"));
    exec(m_acct->db(), QStringLiteral("delete from fincm"));
    exec(m_acct->db(), QStringLiteral("delete from fincd"));
    // clearVoucher returns true when it removed a stamp.
    QVERIFY(transfer().clearVoucher(VoucherKind::Fee, a));
    QCOMPARE(voucherOf(QStringLiteral("stock_m"), a), QString());
    QVERIFY(!transfer().clearVoucher(VoucherKind::Fee, a)); // nothing left to clear
    // Once the voucher is deleted, F240501001 is free, so transferring again reuses it.
    QCOMPARE(transfer().run(VoucherKind::Fee, {a}).vouchers, QStringList{"F240501001"});
}

// Failures are reported with the context string so that a step of the random test can be
// identified.
void TestVouchers::checkInvariants(const QString &context)
{
    const QSqlDatabase acct = m_acct->db();
    // QFAIL inside the lambda returns only from the lambda, so the remaining checks still run.
    // Callers that loop must check QTest::currentTestFailed themselves.
    const auto expect = [&](bool ok, const QString &what) {
        if (!ok)
            QFAIL(qPrintable(context + ": " + what));
    };
    // Every voucher number on a document is a voucher, and no voucher serves two documents.
    QHash<QString, int> uses;
    // Counts how often each voucher number is stamped across all document tables.
    for (const char *table : kDocumentTables)
        for (const QString &v : stored(QStringLiteral("select finc_no from %1 where finc_no <> ''").arg(table)))
            ++uses[v];
    // Each header becomes "comp|finm_no", so a repeated entry means two vouchers with the same
    // number in one company.
    const QStringList headers = stored(acct, QStringLiteral("select comp, finm_no from fincm order by comp, finm_no"));
    QSet<QString> seen;
    for (const QString &h : headers) {
        expect(!seen.contains(h), QStringLiteral("two vouchers ") + h);
        seen.insert(h);
    }
    for (auto it = uses.cbegin(); it != uses.cend(); ++it) {
        expect(it.value() == 1, QStringLiteral("voucher on two documents ") + it.key());
        // Every stamped number must be a voucher of this company, since all documents here are
        // transferred for comp().
        expect(seen.contains(comp() + QLatin1Char('|') + it.key()), QStringLiteral("no voucher ") + it.key());
    }
    // Each number is used once and exists as a header, so equal counts mean no header is left
    // without a document.
    expect(uses.size() == headers.size(), QStringLiteral("vouchers without their document"));
    // Totals, line numbers and the derived columns.
    expect(
        stored(acct, QStringLiteral("select m.finm_no from fincm m where m.finm_dcou <> (select count(*) from fincd d "
                                    "where d.comp = m.comp and d.find_no = m.finm_no and d.find_dec > 0) or "
                                    "m.finm_ccou <> (select count(*) from fincd d where d.comp = m.comp and "
                                    "d.find_no = m.finm_no and d.find_cre > 0) or m.finm_deb <> (select "
                                    "coalesce(sum(find_tdec), 0) from fincd d where d.comp = m.comp and d.find_no = "
                                    "m.finm_no and d.find_dec > 0) or m.finm_cre <> (select coalesce(sum(find_tcre), "
                                    "0) from fincd d where d.comp = m.comp and d.find_no = m.finm_no and d.find_cre "
                                    "> 0) or m.finm_deb <> m.finm_cre"))
            .isEmpty(),
        QStringLiteral("totals"));
    // Every line needs its header. Its month must be the first seven characters of its date, for
    // example 2024/05 from 2024/05/01, and its account group the first four characters of its
    // account.
    expect(
        stored(acct, QStringLiteral("select find_no from fincd d where not exists (select 1 from fincm m where "
                                    "m.comp = d.comp and m.finm_no = d.find_no) or find_mon <> substr(find_dat, 1, 7) "
                                    "or find_acct <> substr(find_acc, 1, 4)"))
            .isEmpty(),
        QStringLiteral("lines"));
    // Line numbers must run 1 to n without gaps or repeats. For example, 1,2,2 has a maximum of 2
    // but three lines and only two distinct numbers, so it is caught.
    expect(stored(acct, QStringLiteral("select find_no from fincd group by comp, find_no having min(find_sn) <> 1 or "
                                       "max(find_sn) <> count(*) or count(distinct find_sn) <> count(*)"))
               .isEmpty(),
           QStringLiteral("line numbers"));
}

// Loads, removals, transfers, deleted vouchers with their clears and injected failures in a random
// order: the two databases keep telling the same story.
void TestVouchers::randomSequenceKeepsTheBooksTogether()
{
    auto *rng = QRandomGenerator::global();
    // The seed is put into every context string, so a failing order can be replayed by seeding
    // with the same value.
    const quint32 seed = rng->generate();
    QRandomGenerator random(seed);
    // Adds 40 fees, R000 to R039, spread over 2024/05/01 to 2024/05/05 with slightly different
    // amounts.
    for (int i = 0; i < 40; ++i)
        addFee(QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0')),
               QStringLiteral("2024/05/%1").arg(1 + i % 5, 2, 10, QLatin1Char('0')), 1050 + i, 1000 + i, 50);
    bool failing = false;
    for (int step = 0; step < 30; ++step) {
        const QString context = QStringLiteral("seed %1 step %2").arg(seed).arg(step);
        // Load: the documents of the month, some taken out of the list again.
        std::vector<qint64> listed;
        // Each document stays in the list with a chance of two in three, standing in for rows an
        // operator removes.
        for (const QString &r : stored(QStringLiteral("select rid from stock_m where comp = ?"), {comp()}))
            if (random.bounded(3) != 0)
                listed.push_back(r.toLongLong());
        // Half of the steps transfer. A refusal is acceptable only while a failure trigger is in
        // place.
        switch (random.bounded(4)) {
        case 0:
        case 1:
            try {
                transfer().run(VoucherKind::Fee, listed);
            } catch (const UserError &) {
                QVERIFY2(failing, qPrintable(context));
            }
            break;
        // Clearing must be refused while the voucher exists. The voucher's lines and header are
        // then deleted, and clearing must succeed.
        case 2: { // a voucher deleted in the accounting system, then its number cleared here
            const QStringList stamped =
                stored(QStringLiteral("select rid, finc_no from stock_m where finc_no <> '' order by rid"));
            if (stamped.isEmpty())
                break;
            const QStringList pick = stamped[random.bounded(int(stamped.size()))].split(QLatin1Char('|'));
            QVERIFY_THROWS_EXCEPTION(UserError, transfer().clearVoucher(VoucherKind::Fee, pick[0].toLongLong()));
            exec(m_acct->db(), QStringLiteral("delete from fincd where find_no = ?"), {pick[1]});
            exec(m_acct->db(), QStringLiteral("delete from fincm where finm_no = ?"), {pick[1]});
            QVERIFY(transfer().clearVoucher(VoucherKind::Fee, pick[0].toLongLong()));
            break;
        }
        // Toggles the trigger. When on, it fails the line numbered 1, 2 or 3 of any voucher
        // written next.
        default: // a failure at a random line from now on, or no more
            if (failing)
                dropFailure(m_acct->db(), QStringLiteral("inject_fail"), QStringLiteral("fincd"));
            else
                failWhen(m_acct->db(), QStringLiteral("inject_fail"), QStringLiteral("fincd"),
                         QStringLiteral("new.find_sn = %1").arg(1 + random.bounded(3)));
            failing = !failing;
        }
        // The invariants must hold after every step, successful or failed.
        checkInvariants(context);
        // Stops at the first failure, because a failed check inside checkInvariants does not end
        // the test by itself.
        if (QTest::currentTestFailed())
            return;
    }
}

void TestVouchers::windowOpening_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("spoil"); // SQL run on the accounting database first
    QTest::addColumn<QString>("refusal");
    QTest::newRow("Alink.txt") << "Alink.txt"
                               << ""
                               << "";
    // The lower-case spelling of the file name is accepted as well.
    QTest::newRow("alink.txt") << "alink.txt"
                               << ""
                               << "";
    // With no link file, the refusal names the file the window looked for.
    QTest::newRow("no file") << ""
                             << ""
                             << "Alink.txt";
    QTest::newRow("missing table") << "Alink.txt"
                                   << "drop table nosetup"
                                   << "nosetup";
    // A missing column is named as table.column.
    QTest::newRow("missing column") << "Alink.txt"
                                    << "alter table finset1 rename column fmc07c to fmc07"
                                    << "finset1.fmc07c";
    // An embedded database that isn't there is named, not quietly made.
    QTest::newRow("missing database file") << "Alink.txt"
                                           << "line:2,,,,,,%1/nowhere/,,,"
                                           << "basedb.db";
}

// The window opens on the accounting database of either spelling of Alink.txt and keeps its
// settings to itself; anything missing there stops it with the database named.
void TestVouchers::windowOpening()
{
    QFETCH(QString, fileName);
    QFETCH(QString, spoil);
    QFETCH(QString, refusal);
    if (!fileName.isEmpty())
        m_acct->writeLinkFile(m_fresh->folder(), fileName);
    if (spoil.startsWith(QLatin1String("line:"))) {
        QFile f(QDir(m_fresh->folder()).filePath(fileName));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(spoil.mid(5).arg(m_fresh->folder()).toUtf8());
    } else if (!spoil.isEmpty()) {
        exec(m_acct->db(), spoil);
    }
    // The membership module's settings and raw line are set to known values, so the checks after
    // open show the window left them unchanged.
    TDataModule1 dm(m_fresh->folder());
    dm.settings().kind = QStringLiteral("2");
    dm.settings().databasePath = QStringLiteral(".\\database\\");
    dm.setRawLine(QStringLiteral("2,,,,,,.\\database\\,,\\temp\\,"));
    // ScriptedDialogs records each message instead of showing it, so the test can read the titles
    // and texts.
    ScriptedDialogs dialogs;
    std::unique_ptr<Tfinc_tranf> w(Tfinc_tranf::open(nullptr, windowContext()));
    QCOMPARE(dm.settings().toLine(), QStringLiteral("2,,,,,,.\\database\\,,\\temp\\,"));
    QCOMPARE(dm.rawLine(), QStringLiteral("2,,,,,,.\\database\\,,\\temp\\,"));
    if (!refusal.isEmpty()) {
        // On refusal, open returns no window and shows exactly one error dialog.
        QVERIFY(!w);
        QCOMPARE(dialogs.shown().size(), size_t(1));
        QCOMPARE(dialogs.shown()[0].title, QStringLiteral("資料錯誤"));
        QVERIFY(dialogs.lastText().startsWith(QStringLiteral("無法連結資料庫，請重新確認路徑！")));
        QVERIFY2(dialogs.lastText().contains(refusal), qPrintable(dialogs.lastText()));
        QVERIFY(!QFileInfo::exists(QDir(m_fresh->folder()).filePath(QStringLiteral("nowhere"))));
        return;
    }
    // If the window did not open, the recorded dialog texts explain why.
    QVERIFY2(w, qPrintable(dialogs.texts().join(';')));
    // The accounting kind matches the backend, 3 for PostgreSQL and 2 for the embedded file, as in
    // linkLine.
    QCOMPARE(w->accountingSettings().kind, usingPostgres() ? QStringLiteral("3") : QStringLiteral("2"));
    QCOMPARE(w->ComboBox1->count(), 2);
    QCOMPARE(w->ComboBox1->currentText(), comp());
    // The start date defaults to today.
    QCOMPARE(w->Edit1->text(), QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));
    QVERIFY(!w->toolbar->SpeedButton10->isEnabled()); // no search
    QVERIFY(w->toolbar->sbexit->isEnabled());
}

// An operator loads May's fee bills, takes one out, transfers, and clears a number only once its
// voucher is gone.
void TestVouchers::windowFlow()
{
    m_acct->writeLinkFile(m_fresh->folder());
    const qint64 a = addFee(QStringLiteral("R01"), QStringLiteral("2024/05/01"), 1050, 1000, 50);
    const qint64 b = addFee(QStringLiteral("R02"), QStringLiteral("2024/05/02"), 1050, 1000, 50);
    // R03 falls in June, outside the range loaded below, so only two rows are listed.
    addFee(QStringLiteral("R03"), QStringLiteral("2024/06/01"), 1050, 1000, 50);
    ScriptedDialogs dialogs;
    std::unique_ptr<Tfinc_tranf> w(Tfinc_tranf::open(nullptr, windowContext()));
    QVERIFY(w);
    Tfinc_tranf::Tab &fees = w->tabs[Tfinc_tranf::FeePage];
    // Transfer stays disabled until something has been loaded.
    QVERIFY(!fees.transfer->isEnabled());

    // With no company selected, loading stops with a message and leaves the list closed.
    w->ComboBox1->setCurrentIndex(-1);
    w->loadClick(Tfinc_tranf::FeePage);
    QCOMPARE(dialogs.lastText(), QStringLiteral("請先選擇拋轉公司！"));
    QVERIFY(!fees.list->isOpen());

    w->ComboBox1->setCurrentText(comp());
    w->Edit1->setText(QStringLiteral("2024/05/01"));
    w->Edit2->setText(QStringLiteral("2024/05/31"));
    w->loadClick(Tfinc_tranf::FeePage);
    QCOMPARE(fees.list->recordCount(), 2);
    QVERIFY(fees.transfer->isEnabled() && fees.remove->isEnabled() && fees.clear->isEnabled());
    // The second listed row, b, is removed, so only a is transferred.
    fees.list->moveTo(1);
    w->removeClick(Tfinc_tranf::FeePage);
    QCOMPARE(fees.list->recordCount(), 1);
    dialogs.clear();
    w->transferClick(Tfinc_tranf::FeePage);
    QCOMPARE(dialogs.shown().size(), size_t(1));
    QCOMPARE(dialogs.shown()[0].title, QStringLiteral("資料完成"));
    QCOMPARE(dialogs.lastText(), QStringLiteral("拋轉完畢!\n1 張單據轉成 1 張傳票."));
    QCOMPARE(fees.list->text(QStringLiteral("finc_no")), QStringLiteral("F240501001"));
    QCOMPARE(voucherOf(QStringLiteral("stock_m"), a), QStringLiteral("F240501001"));
    QCOMPARE(voucherOf(QStringLiteral("stock_m"), b), QString());
    // Again: nothing is left without a voucher, and the message says so.
    w->transferClick(Tfinc_tranf::FeePage);
    QCOMPARE(dialogs.lastText(), QStringLiteral("拋轉完畢!\n沒有未拋轉的單據, 未產生傳票."));
    QCOMPARE(count(m_acct->db(), QStringLiteral("select count(*) from fincm")), 1);

    // Clearing is refused while the voucher still exists in the accounting database.
    w->clearClick(Tfinc_tranf::FeePage);
    QCOMPARE(dialogs.lastText(), QStringLiteral("傳票存在不可清除, 請先刪除!"));
    exec(m_acct->db(), QStringLiteral("delete from fincd"));
    exec(m_acct->db(), QStringLiteral("delete from fincm"));
    // A successful clear reloads the list from the database, so the row removed earlier appears
    // again.
    w->clearClick(Tfinc_tranf::FeePage);
    QCOMPARE(voucherOf(QStringLiteral("stock_m"), a), QString());
    QCOMPARE(fees.list->recordCount(), 2); // loaded again, the removed row with it

    // The service tab lists what its kind box names.
    insertRow(members(), QStringLiteral("service_ar"),
              {{"comp", comp()}, {"ser_no", "S01"}, {"ser_date", "2024/05/02"}, {"ser_num", 400}, {"sn", "1"}});
    Tfinc_tranf::Tab &service = w->tabs[Tfinc_tranf::ServicePage];
    // The kind box chooses which service table the tab loads. The receipt row dated 2024/05/02
    // falls inside the loaded range.
    service.kindBox->setCurrentIndex(1);
    w->loadClick(Tfinc_tranf::ServicePage);
    QCOMPARE(service.list->recordCount(), 1);
    w->transferClick(Tfinc_tranf::ServicePage);
    QCOMPARE(service.list->text(QStringLiteral("finc_no")), QStringLiteral("F240502001"));
}

// Provides main(), which runs every private slot of TestVouchers with init and cleanup around
// each.
QTEST_MAIN(TestVouchers)
#include "tst_vouchers.moc"

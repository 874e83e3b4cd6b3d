// Times the stock lists and the vendor payment on the stock bench data (a million lines in one
// company, 200,000 in another) against the raw queries they need: the stock on hand of every
// product, of one warehouse and of one product, one product's movement, and loading and settling
// 1,000 open documents of one vendor. Runs on the embedded database and, when ORLENTA_TEST_PG names
// a server, on PostgreSQL too.
//
//   bench_stocklists [scale]   scale (default 1) multiplies the data sizes: 0.05 for a quick run.
#include "benchdata.h"
#include "core/docnumber.h"
#include "core/session.h"
#include "core/sqldialect.h"
#include "core/stocklists.h"
#include "core/transaction.h"
#include "core/vendorpayments.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <cstdio>

using namespace orl;
using namespace orl::bench;

namespace {

// The company that fillStock gives the larger share of documents and lines. Every list call and
// raw statement below filters on it, so the other company's rows only add to what the queries must
// skip.
const QString kCompany = QStringLiteral("總公司");
// The cut-off for stock on hand. The raw statements count lines with stock_date up to and
// including it. It lies after every date fillStock writes, so each on-hand case sums a product's
// whole history.
const QString kDay = QStringLiteral("2024/12/31");

// The least a stock on hand can cost: the sum per product, stepped into a vector.
double rawOnHandMs(const QSqlDatabase &db, const QString &where, const QVariantList &values)
{
    // The where text is spliced into the statement and the values are bound to its placeholders.
    // Every group is read into a vector, so the raw time includes fetching and converting each
    // row, as the list must.
    return timedMs([&] {
        QSqlQuery q = exec(
            db, QStringLiteral("select item_no, sum(stock_num) from stock_item where %1 group by item_no").arg(where),
            values);
        std::vector<std::pair<QString, qint64>> rows;
        while (q.next())
            rows.emplace_back(q.value(0).toString(), q.value(1).toLongLong());
    });
}

// Only the number of rows stockOnHand returns is kept, in rows, for the caller to print. The time
// covers the whole call, including whatever the list builds from its query.
double onHandMs(const QSqlDatabase &db, const StockOnHandFilter &filter, size_t &rows)
{
    return timedMs([&] { rows = stockOnHand(db, kCompany, filter).size(); });
}

// Opens 1,000 purchases and returns of one vendor, as the purchase windows leave them unpaid.
QString openVendorDocuments(const QSqlDatabase &db)
{
    const QString vendor = QStringLiteral("V0007");
    // All the reads and updates run in one transaction. The guard commits only after every
    // document has been rewritten.
    TransactionGuard guard(db);
    // The bench documents of one vendor are fewer: others' are taken over.
    QSqlQuery q = exec(db,
                       QStringLiteral("select rid, stock_type from stock_m where comp = ? and stock_type in (?, ?) "
                                      "order by rid"),
                       {kCompany, payableKinds()[0], payableKinds()[1]});
    // Each entry holds a rid and a sign: -1 for the second of payableKinds(), 1 otherwise. At most
    // 1,000 entries are taken, in rid order.
    std::vector<std::pair<qint64, int>> docs;
    while (q.next() && docs.size() < 1000)
        docs.emplace_back(q.value(0).toLongLong(), q.value(1).toString() == payableKinds()[1] ? -1 : 1);
    // Each document becomes an open item of the vendor. stock_acct and stock_ar get 1000 times the
    // sign, so a document of the second kind carries -1000. The two paid fields are zeroed,
    // acct_type gets the sign, and acct_no is set to kUnsettled.
    for (const auto &[rid, sign] : docs)
        exec(db,
             QStringLiteral("update stock_m set stock_ip = ?, stock_acct = ?, stock_ar = ?, stock_re1 = 0, "
                            "stock_re2 = 0, acct_type = ?, acct_no = ? where rid = ?"),
             {vendor, 1000 * sign, 1000 * sign, sign, kUnsettled, rid});
    guard.commit();
    std::printf("(%zu open documents of %s)\n", docs.size(), qPrintable(vendor));
    return vendor;
}

// Fills the stock data, opens the vendor documents, and then times each case against its raw
// statements. Every time printed is the best of several rounds.
void run(const QSqlDatabase &db, const char *backend, const StockSizes &sizes)
{
    std::printf("--- %s\n", backend);
    const double filled = timedMs([&] { fillStock(db, sizes); });
    std::printf("%d lines (+%d of another company) written in %.1f s\n", sizes.lines, sizes.otherLines, filled / 1000);
    const QString vendor = openVendorDocuments(db);
    // This refreshes PostgreSQL's planner statistics after the bulk load, so the timed statements
    // are planned on the real table sizes.
    if (db.driverName() == QLatin1String("QPSQL"))
        exec(db, QStringLiteral("vacuum analyze"));
    session().company = kCompany;

    size_t rows = 0;
    // The minimums start at 1e18, so the first round's time always replaces them.
    double took = 1e18;
    double raw = 1e18;
    for (int i = 0; i < 3; ++i) {
        // The filter has no store and no product. Its raw counterpart filters on company and date
        // only.
        took = std::min(took, onHandMs(db, {kDay, {}, {}}, rows));
        raw = std::min(raw, rawOnHandMs(db, QStringLiteral("comp = ? and stock_date <= ?"), {kCompany, kDay}));
    }
    std::printf("(%zu products on hand)\n", rows);
    // printTiming also prints the best engine time kept since the last print. rawOnHandMs makes no
    // engine read, so the on-hand cases print no engine line.
    printTiming("stock on hand of every product", took, raw, 1000);

    const QString store = QStringLiteral("門市");
    took = raw = 1e18;
    for (int i = 0; i < 3; ++i) {
        took = std::min(took, onHandMs(db, {kDay, store, {}}, rows));
        raw = std::min(raw, rawOnHandMs(db, QStringLiteral("comp = ? and stock_date <= ? and stock_store = ?"),
                                        {kCompany, kDay, store}));
    }
    printTiming("stock on hand of one warehouse", took, raw, 100);

    // The lowest product number is the single product used for the one-product and movement cases.
    const QString item = scalar(db, QStringLiteral("select min(item_no) from item")).toString();
    took = raw = 1e18;
    for (int i = 0; i < 5; ++i) {
        took = std::min(took, onHandMs(db, {kDay, {}, item}, rows));
        raw = std::min(raw, rawOnHandMs(db, QStringLiteral("comp = ? and stock_date <= ? and item_no = ?"),
                                        {kCompany, kDay, item}));
    }
    printTiming("stock on hand of one product", took, raw, 100);

    const stats::Period year{QStringLiteral("2023/01/01"), QStringLiteral("2023/12/31")};
    // The round first runs the statement movementLines builds through rawQueryMs, then the full
    // stockMovement call. bestMs removes the time of rawQueryMs's engine read from each round, so
    // the round counts its Qt fetch plus stockMovement.
    took = bestMs(5, [&] {
        const stats::Statement s = movementLines(kCompany, item, year);
        rawQueryMs(db, s.sql, s.values);
        stockMovement(db, kCompany, item, year);
    });
    // The raw counterpart is two statements: the year's lines of the product, and the sum of its
    // quantities dated before the year begins.
    raw = bestMs(5, [&] {
        rawQueryMs(db,
                   QStringLiteral("select * from stock_item where comp = ? and item_no = ? and stock_date >= ? and "
                                  "stock_date <= ?"),
                   {kCompany, item, year.from, year.to});
        rawQueryMs(db,
                   QStringLiteral("select sum(stock_num) from stock_item where comp = ? and item_no = ? and "
                                  "stock_date < ?"),
                   {kCompany, item, year.from});
    });
    printTiming("one product's movement in a year", took, raw, 100);

    // Load, settle and save a payment of the vendor's open documents; undone after each round.
    double pay = 1e18;
    for (int round = 0; round < 3; ++round) {
        // Fresh datasets are made each round. head is opened on rid = -1 only to get acct_m's
        // columns with no rows, so append() starts a new record.
        Dataset head(db, QStringLiteral("acct_m"));
        Dataset docs(db, QStringLiteral("stock_m"));
        head.open(QStringLiteral("select * from acct_m where rid = -1"));
        pay = std::min(pay, timedMs([&] {
                           head.append();
                           head.setValue(QStringLiteral("comp"), kCompany);
                           head.setValue(QStringLiteral("acct_type"), kPaymentKind);
                           head.setValue(QStringLiteral("acct_date"), kDay);
                           // Drawing the payment number from the numbering rule is part of the
                           // timed work.
                           head.setValue(QStringLiteral("acct_no"),
                                         calnonum(db, numberingRule(DocumentKind::VendorPayment), kCompany, kDay));
                           head.setValue(QStringLiteral("acct_ip"), vendor);
                           const stats::Statement s = openDocuments(kCompany, vendor, {});
                           docs.open(s.sql, s.values);
                           // Cash and amount are both set to the open total of the loaded
                           // documents, so the payment equals their whole balance.
                           head.setValue(QStringLiteral("acct_cash"), openTotal(docs));
                           head.setValue(QStringLiteral("acct_money"), openTotal(docs));
                           settlePayment(head, docs);
                           savePayment(kCompany, head, docs);
                       }));
        // The payment is deleted by the number read back from head, outside the timer.
        deletePayment(db, kCompany, head.text(QStringLiteral("acct_no")));
    }
    const double rawPay = bestMs(3, [&] {
        const stats::Statement s = openDocuments(kCompany, vendor, {});
        rawQueryMs(db, s.sql, s.values);
        TransactionGuard guard(db);
        // This is the least a settlement writes. Each open document's balance moves to stock_re2
        // and stock_ar is zeroed, one update per row, and then one header row is inserted.
        QSqlQuery q = exec(db,
                           QStringLiteral("select rid, stock_ar from stock_m where comp = ? and stock_ip = ? and "
                                          "stock_ar <> 0"),
                           {kCompany, vendor});
        std::vector<std::pair<qint64, qint64>> open;
        while (q.next())
            open.emplace_back(q.value(0).toLongLong(), q.value(1).toLongLong());
        for (const auto &[rid, ar] : open)
            exec(db, QStringLiteral("update stock_m set acct_no = 'X', stock_re2 = ?, stock_ar = 0 where rid = ?"),
                 {ar, rid});
        exec(db, QStringLiteral("insert into acct_m (comp, acct_no, acct_type) values (?, 'X', ?)"),
             {kCompany, kPaymentKind});
        // Measured, not kept: the guard rolls back.
    });
    // The target for the whole load, settle and save is 300 ms.
    printTiming("load and settle 1,000 open documents", pay, rawPay, 300);
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The optional argument scales every size. With 0.05, one million lines become 50,000. A text
    // that is not a number reads as 0, which leaves every size at its floor of 1.
    const StockSizes sizes = StockSizes().scaled(argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 1.0);
    return runOnBothBackends(QStringLiteral("orl_bench_stocklists"),
                             [&](const QSqlDatabase &db, const char *backend) { run(db, backend, sizes); });
}

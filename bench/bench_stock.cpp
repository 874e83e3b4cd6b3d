// Times the purchase window on the stock bench data (40,000 purchases among returns and
// adjustments, a million lines) against the raw queries it runs: opening it, moving to another
// document, and saving a purchase of 50 lines. Runs on the embedded database and, when
// ORLENTA_TEST_PG names a server, on PostgreSQL too.
//
//   bench_stock [scale]   scale (default 1) multiplies the data sizes: 0.05 for a quick run.
#include "benchdata.h"
#include "core/migrations.h"
#include "core/session.h"
#include "core/sqldialect.h"
#include "core/stockdocuments.h"
#include "core/transaction.h"
#include "framework/frmcolordbgrid.h"
#include "inventory/tstock_3.h"

#include <QApplication>
#include <QSqlQuery>
#include <cstdio>
#include <memory>

using namespace orl;
using namespace orl::bench;

namespace {

// The window's document list, newest number first.
const char *const kList = "select rid, stock_no from stock_m where comp = ? and stock_type = ? order by stock_no desc";
const char *const kLines =
    "select * from stock_item where comp = ? and stock_no = ? and stock_type = ? order by stock_sn, rid";

// What showing one document reads: its header and its lines.
double rawDocument(const QSqlDatabase &db, const QString &company, const QString &no)
{
    // The header query binds type before number and the lines query number before type, matching
    // each query's placeholders.
    return rawQueryMs(db, QStringLiteral("select * from stock_m where comp = ? and stock_type = ? and stock_no = ?"),
                      {company, purchaseKind().stockType, no}) +
           rawQueryMs(db, QLatin1String(kLines), {company, no, purchaseKind().stockType});
}

void run(const QSqlDatabase &db, const char *backend, const StockSizes &sizes)
{
    std::printf("--- %s\n", backend);
    const double filled = timedMs([&] { fillStock(db, sizes); });
    const QString company = QStringLiteral("總公司");
    // Purchases are counted after the fill because the data mixes them with returns and
    // adjustments.
    const int purchases = scalar(db, QStringLiteral("select count(*) from stock_m where comp = ? and stock_type = ?"),
                                 {company, purchaseKind().stockType})
                              .toInt();
    std::printf("%d documents (%d purchases) with %d lines written in %.1f s\n", sizes.documents, purchases,
                sizes.lines, filled / 1000);
    // Planner statistics are refreshed only on PostgreSQL.
    if (db.driverName() == QLatin1String("QPSQL"))
        exec(db, QStringLiteral("analyze"));
    session().company = company;
    session().userName = QStringLiteral("王小明");

    // All six rights flags are set so insert and save are not refused.
    const ModuleContext context{
        QStringLiteral("stock_3"), QStringLiteral("D03"), {}, RightsFlags{true, true, true, true, true, true}, {}};
    std::unique_ptr<Tstock_3> w;
    const double open = bestMs(3, [&] {
        w.reset();
        w = std::make_unique<Tstock_3>(purchaseKind(), nullptr, context);
    });
    const double rawOpen = bestMs(3, [&] {
        rawQueryMs(db, QLatin1String(kList), {company, purchaseKind().stockType});
        rawDocument(db, company, w->number());
    });
    printTiming("open the purchase window", open, rawOpen, 1000);

    // Starting mid-list gives both a next and a prior purchase to move to.
    w->list()->moveTo(purchases / 2);
    const double move = bestMs(20,
                               [&] {
                                   w->toolbarsbnextClick();
                                   w->toolbarsbpriorClick();
                               }) /
                        2;
    const double rawMove = bestMs(20, [&] { rawDocument(db, company, w->number()); });
    // The line count shows how big the document the move lands on is.
    std::printf("(document %s: %d lines)\n", qPrintable(w->number()), w->itemQuery->recordCount());
    printTiming("move to another purchase", move, rawMove, 50);

    // The first 50 products by number, or every product if there are fewer.
    QStringList products;
    QSqlQuery q = exec(db, QStringLiteral("select item_no from item order by item_no"));
    while (q.next() && products.size() < 50)
        products << q.value(0).toString();
    // The supplier with the lowest number in custom1 is used for every saved purchase.
    const QString vendor = scalar(db, QStringLiteral("select min(cus_no) from custom1")).toString();
    // A purchase of 50 lines entered in the window; the save alone is timed.
    double save = 1e18;
    // Three rounds each enter a new purchase, and only the save click is timed; if the window is
    // still adding or lost lines, the rest of the run is skipped.
    for (int round = 0; round < 3; ++round) {
        w->toolbarsbinsertClick();
        w->stockQuery->setValue(QStringLiteral("stock_ip"), vendor);
        w->stockQuery->setValue(QStringLiteral("stock_invtype"), QStringLiteral("外加"));
        for (const QString &p : products) {
            w->itemQuery->append();
            w->itemQuery->setValue(QStringLiteral("item_no"), p);
            w->itemQuery->setValue(QStringLiteral("item_q"), 3);
            w->itemQuery->setValue(QStringLiteral("item_p"), 70);
            w->itemQuery->post();
        }
        save = std::min(save, timedMs([&] { w->toolbarsbpostClick(); }));
        if (w->isAdding() || w->itemQuery->recordCount() != products.size()) {
            std::printf("the save did not go through\n");
            return;
        }
    }
    // The counter gives each raw round its own document number: X1, X2, X3.
    int round = 0;
    const double rawSave = bestMs(3, [&] {
        TransactionGuard guard(db);
        const QString no = QStringLiteral("X%1").arg(++round);
        // The total is 50 lines × 210, and each line's 210 is 3 × 70.
        exec(db, QStringLiteral("insert into stock_m (comp, stock_type, stock_no, stock_total) values (?, ?, ?, ?)"),
             {company, purchaseKind().stockType, no, 10500});
        for (int i = 0; i < products.size(); ++i)
            exec(
                db,
                QStringLiteral("insert into stock_item (comp, stock_type, stock_no, stock_sn, item_no, item_q, item_p, "
                               "item_s) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                {company, purchaseKind().stockType, no, lineNumber(i + 1), products[i], 3, 70, 210});
        guard.commit();
    });
    printTiming("save a purchase of 50 lines", save, rawSave, 200);
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // 40,000 purchases: the bench data makes three of every five documents purchases.
    StockSizes sizes;
    sizes.documents = 66667;
    // The optional first argument scales every size; without one the scale is 1.
    sizes = sizes.scaled(argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 1.0);
    // The same run is repeated on each backend runOnBothBackends opens, under the given database
    // name.
    return runOnBothBackends(QStringLiteral("orl_bench_stock"),
                             [&](const QSqlDatabase &db, const char *backend) { run(db, backend, sizes); });
}

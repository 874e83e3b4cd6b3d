// Times the prepayment window on 50,000 prepayments with 150,000 usage rows of one company against the
// raw database work: opening the window, moving to another prepayment (its usage rows), and a save
// (the row locked, written, its balance summed and written). On the embedded database, and on
// PostgreSQL when ORLENTA_TEST_PG names a server.
#include "benchdata.h"
#include "charges/tpremon.h"
#include "core/migrations.h"
#include "core/prepayments.h"
#include "core/session.h"
#include "core/sqldialect.h"
#include "core/transaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

using namespace orl;
using namespace orl::bench;

namespace {

// Prints one result row: the time, the raw time, their ratio, and "ok" only when the time is
// strictly under the target.
void line(const char *what, double took, double raw, double target)
{
    std::printf("%-44s %9.1f ms   raw %8.1f ms   %6.2fx raw   target < %.0f ms %s\n", what, took, raw, took / raw,
                target, took < target ? "ok" : "MISSED");
}

void run(const QSqlDatabase &db, const char *backend)
{
    std::printf("--- %s\n", backend);
    QElapsedTimer fill;
    fill.start();
    fillPrepayments(db);
    std::printf("%d prepayments, %d usage rows written in %.1f s\n", kPrepayments, kUsageRows,
                fill.nsecsElapsed() / 1e9);
    session().company = QStringLiteral("總公司");
    session().userName = QStringLiteral("王小明");
    const QString company = session().company;
    const ModuleContext context{
        QStringLiteral("premon"), QStringLiteral("B03"), {}, RightsFlags{true, true, true, true, true, true}, {}};
    // A prepayment's usage rows in date, document and sn order. The raw open and the raw move both
    // run it for the prepayment the window shows.
    const QString usage = QStringLiteral("select * from service_par where comp = ? and par_no = ? "
                                         "order by par_date, ser_no, sn");

    std::unique_ptr<Tpremon> w;
    const double open = bestMs(3, [&] {
        // Dropping the previous window inside the timed block means every round after the first
        // also times that window's teardown.
        w.reset();
        w = std::make_unique<Tpremon>(nullptr, context);
    });
    const double rawOpen = bestMs(3, [&] {
        rawQueryMs(db, QStringLiteral("select * from premoney where comp = ? order by par_no desc"), {company});
        rawQueryMs(db, usage, {company, w->number()});
    });
    line("open the window", open, rawOpen, 1000);

    // Standing on the middle prepayment leaves room to step both forward and back.
    w->list()->moveTo(kPrepayments / 2);
    // Each round moves next and then prior, back to the start. The best round is halved to give
    // the time of one move.
    const double move = bestMs(20,
                               [&] {
                                   w->toolbarsbnextClick();
                                   w->toolbarsbpriorClick();
                               }) /
                        2;
    const double rawMove = bestMs(20, [&] { rawQueryMs(db, usage, {company, w->number()}); });
    line("move to another prepayment (usage rows)", move, rawMove, 30);

    // The save of the rules: one prepayment loaded, its amount changed, written with its balance.
    const QString no = w->number();
    // One dataset is reused. Each round reopens it on the same prepayment, so every change starts
    // from the row the last round saved.
    Dataset one(db, QStringLiteral("premoney"));
    int round = 0;
    const double save = bestMs(10, [&] {
        one.open(QStringLiteral("select * from premoney where comp = ? and par_no = ?"), {company, no});
        // The amount becomes 5000 plus the counter, so it differs every round: the first round
        // writes 5001. The raw save and the window save keep counting from there.
        one.setValue(QStringLiteral("par_ar"), 5000 + ++round);
        savePrepayment(company, one);
    });
    // The raw side reads the row, then in one transaction writes the amount, sums the prepayment's
    // portions and writes amount minus that sum as the balance.
    const double rawSave = bestMs(10, [&] {
        rawQueryMs(db, QStringLiteral("select * from premoney where comp = ? and par_no = ?"), {company, no});
        TransactionGuard guard(db);
        exec(db, QStringLiteral("update premoney set par_ar = ? where comp = ? and par_no = ?"),
             {5000 + ++round, company, no});
        // A prepayment with no portions sums to null, which reads here as 0 and leaves the balance
        // equal to the amount.
        const qint64 used =
            scalar(db, QStringLiteral("select sum(par_mon) from service_par where comp = ? and par_no = ?"),
                   {company, no})
                .toLongLong();
        exec(db, QStringLiteral("update premoney set par_armon = par_ar - ? where comp = ? and par_no = ?"),
             {used, company, no});
        guard.commit();
    });
    line("save a prepayment (rules)", save, rawSave, 50);

    // The window's save: the same, then the saved row read again (raw: the whole list instead).
    const double windowSave = bestMs(3, [&] {
        // The memo changes on every round so there is always a change to save.
        w->premonQuery->setValue(QStringLiteral("par_memo"), QStringLiteral("第 %1 次").arg(++round));
        w->toolbarsbpostClick();
    });
    line("save in the window", windowSave, rawSave + rawOpen, 50);
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    // Forces the offscreen platform so the window can be built without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        QTemporaryDir dir;
        {
            // The SQLite file is created here and given the membership schema before run fills it.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("CUSConnection1"));
            db.setDatabaseName(dir.filePath(QStringLiteral("bench.db")));
            if (!db.open())
                return 1;
            ensureSchema(db, SchemaSet::Membership);
            run(db, "SQLite");
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("CUSConnection1"));
        if (!qEnvironmentVariableIsEmpty("ORLENTA_TEST_PG")) {
            {
                QSqlDatabase db =
                    createBenchPostgres(QStringLiteral("CUSConnection1"), QStringLiteral("orl_bench_premon"));
                if (!db.isOpen())
                    return 1;
                run(db, "PostgreSQL");
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("CUSConnection1"));
        }
    } catch (const std::exception &e) {
        // Any std::exception from either backend prints its text and ends the program with code 1.
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

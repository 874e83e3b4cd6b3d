// Times the charging window on 300,000 charge documents of one company (two lines and a receipt each)
// and 50,000 prepayments against the raw database work: opening the window, moving to another document
// (its lines, receipts and portions), the number box, and saving a document of 10 lines, 2 receipts and
// 2 portions. On the embedded database, and on PostgreSQL when ORLENTA_TEST_PG names a server.
// ORLENTA_BENCH_DOCUMENTS sets the number of documents for a quick run.
#include "benchdata.h"
#include "charges/tnumservice.h"
#include "core/migrations.h"
#include "core/services.h"
#include "core/session.h"
#include "core/sqldialect.h"
#include "core/transaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

using namespace orl;
using namespace orl::bench;

namespace {

// Prints one result row: the window's time, the raw time, their ratio, and "ok" only when the time
// is strictly under the target.
void line(const char *what, double took, double raw, double target)
{
    std::printf("%-44s %9.1f ms   raw %8.1f ms   %6.2fx raw   target < %.0f ms %s\n", what, took, raw, took / raw,
                target, took < target ? "ok" : "MISSED");
}

// The three pages of one document: its lines, its receipts and its portions, each filtered by
// company, number and type and ordered by sn, then rid.
const char *const kPages[] = {
    "select * from service_item where comp = ? and ser_no = ? and ser_type = ? order by sn, rid",
    "select * from service_ar where comp = ? and ser_no = ? and ser_type = ? order by sn, rid",
    "select * from service_par where comp = ? and ser_no = ? and ser_type = ? order by sn, rid"};

// Runs each page query once for the given document and returns the sum of the three times, which
// stands for the raw cost of showing that document.
double rawPages(const QSqlDatabase &db, const QString &company, const QString &no)
{
    double ms = 0;
    for (const char *sql : kPages)
        ms += rawQueryMs(db, QLatin1String(sql), {company, no, QStringLiteral("銷售")});
    return ms;
}

// A new document of the member: 10 lines, 2 receipts of 100 and 2 portions of 10.
void fillDocument(ServiceDocument &doc, const QString &company, const QString &member, const QStringList &prepayments)
{
    const QString date = QStringLiteral("2030/01/01");
    // Each dataset is opened on a condition that matches no row, which gives it the table's
    // columns with nothing loaded, ready for append.
    doc.header.open(QStringLiteral("select * from service_m where 1 = 0"));
    for (Dataset *d : {&doc.lines, &doc.receipts, &doc.deductions})
        d->open(QStringLiteral("select * from %1 where 1 = 0").arg(d->table()->name));
    doc.header.append();
    doc.header.setValue(QStringLiteral("comp"), company);
    doc.header.setValue(QStringLiteral("ser_date"), date);
    doc.header.setValue(QStringLiteral("ser_ip"), member);
    doc.header.setValue(QStringLiteral("ser_invtype"), QStringLiteral("外加"));
    // The number comes from the charge numbering rule for this company and date, using the
    // header's own database connection.
    doc.header.setValue(QStringLiteral("ser_no"),
                        calnonum(doc.header.database(), numberingRule(DocumentKind::Charge), company, date));
    // Ten lines of 100 each, so the lines add up to 1000.
    for (int i = 0; i < 10; ++i) {
        doc.lines.append();
        doc.lines.setValue(QStringLiteral("item_cat"), QStringLiteral("課程"));
        doc.lines.setValue(QStringLiteral("item_name"), QStringLiteral("素描"));
        doc.lines.setValue(QStringLiteral("item_p"), 100);
    }
    // Receipts and portions are filled in pairs: receipt i of 100 and portion i of 10 drawn on
    // prepayments[i]. prepayments must therefore hold at least two numbers.
    for (int i = 0; i < 2; ++i) {
        doc.receipts.append();
        doc.receipts.setValue(QStringLiteral("ser_num"), 100);
        doc.deductions.append();
        doc.deductions.setValue(QStringLiteral("par_no"), prepayments[i]);
        doc.deductions.setValue(QStringLiteral("par_mon"), 10);
    }
    doc.header.post();
}

void run(const QSqlDatabase &db, const char *backend)
{
    std::printf("--- %s\n", backend);
    // qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number, so only a
    // positive value replaces kServiceDocuments. "5000" runs 5000 documents; "abc" or "-3" runs
    // the default.
    const int documents = qEnvironmentVariableIntValue("ORLENTA_BENCH_DOCUMENTS") > 0
                              ? qEnvironmentVariableIntValue("ORLENTA_BENCH_DOCUMENTS")
                              : kServiceDocuments;
    QElapsedTimer fill;
    fill.start();
    fillServiceDocuments(db, documents);
    fillPrepayments(db);
    // The fill time is measured in nanoseconds and printed in seconds.
    std::printf("%d charge documents, %d prepayments written in %.1f s\n", documents, kPrepayments,
                fill.nsecsElapsed() / 1e9);
    session().company = QStringLiteral("總公司");
    session().userName = QStringLiteral("王小明");
    const QString company = session().company;
    // The member of the first prepayment gets a second one, so that a save takes two portions.
    const QString member =
        scalar(db, QStringLiteral("select par_ip from premoney where comp = ? order by par_no"), {company}).toString();
    // Both reads order by prepayment number, so member and first describe the same lowest-numbered
    // prepayment.
    const QString first =
        scalar(db, QStringLiteral("select par_no from premoney where comp = ? order by par_no"), {company}).toString();
    // The added prepayment has both amount and balance of 1,000,000, far more than the 10 each
    // save draws from it.
    exec(db,
         QStringLiteral("insert into premoney (comp, par_no, par_date, par_ip, par_ar, par_armon) "
                        "values (?, 'P99123101', '2099/12/31', ?, 1000000, 1000000)"),
         {company, member});
    const QStringList prepayments{first, QStringLiteral("P99123101")};

    // All six rights flags are set, so the window's save and navigation actions are available to
    // the timed steps.
    const ModuleContext context{
        QStringLiteral("numservice"), QStringLiteral("G02"), {}, RightsFlags{true, true, true, true, true, true}, {}};
    std::unique_ptr<Tnumservice> w;
    const double open = bestMs(3, [&] {
        // Dropping the previous window inside the timed block means every round after the first
        // also times that window's teardown.
        w.reset();
        w = std::make_unique<Tnumservice>(nullptr, context);
    });
    const double rawOpen = bestMs(3, [&] {
        rawQueryMs(db, QStringLiteral("select * from service_m where comp = ? and ser_type = ? order by ser_no desc"),
                   {company, QStringLiteral("銷售")});
        // w->number() is the document the window has just opened, so the raw side loads the same
        // pages.
        rawPages(db, company, w->number());
    });
    line("open the window", open, rawOpen, 1000);

    // Standing on the middle document leaves room to step both forward and back.
    w->list()->moveTo(documents / 2);
    // Each round moves next and then prior, ending where it began. The best round is halved to
    // give the time of one move.
    const double move = bestMs(20,
                               [&] {
                                   w->toolbarsbnextClick();
                                   w->toolbarsbpriorClick();
                               }) /
                        2;
    const double rawMove = bestMs(20, [&] { rawPages(db, company, w->number()); });
    line("move to another document (its pages)", move, rawMove, 30);

    // The company's lowest document number, far from the middle document where the window stands.
    const QString far =
        scalar(db, QStringLiteral("select min(ser_no) from service_m where comp = ?"), {company}).toString();
    const double box = bestMs(5, [&] {
        w->toolbar->Edit1->setText(far);
        w->toolbarEdit1KeyDown();
        w->toolbarsbnextClick(); // away again for the next round
    });
    const double rawBox = bestMs(5, [&] {
        // The raw side reads the header row by its exact number, plus that document's three pages.
        rawQueryMs(db, QStringLiteral("select * from service_m where comp = ? and ser_no = ?"), {company, far});
        rawPages(db, company, far);
    });
    line("number box (exact number)", box, rawBox, 100);

    const double save = bestMs(10, [&] {
        // Fresh datasets in every round, so no round sees rows left over from the previous save.
        Dataset head(db, QStringLiteral("service_m")), lines(db, QStringLiteral("service_item")),
            ar(db, QStringLiteral("service_ar")), par(db, QStringLiteral("service_par"));
        ServiceDocument doc{chargeKind(), head, lines, ar, par};
        fillDocument(doc, company, member, prepayments);
        saveServiceDocument(company, doc);
    });
    // round numbers the raw documents X1, X2 and so on. It keeps counting in the window save
    // below, so that memo also differs on every round.
    int round = 0;
    const double rawSave = bestMs(10, [&] {
        TransactionGuard guard(db);
        const QString no = QStringLiteral("X%1").arg(++round);
        // Each prepayment row is written with its own value before any insert, which takes the row
        // inside the transaction without changing it.
        for (const QString &p : prepayments)
            exec(db, QStringLiteral("update premoney set par_armon = par_armon where comp = ? and par_no = ?"),
                 {company, p});
        exec(db, QStringLiteral("insert into service_m (comp, ser_no, ser_type, ser_total) values (?, ?, ?, ?)"),
             {company, no, QStringLiteral("銷售"), 1050});
        for (int i = 0; i < 10; ++i)
            exec(db, QStringLiteral("insert into service_item (comp, ser_no, item_cat, item_p) values (?, ?, ?, ?)"),
                 {company, no, QStringLiteral("課程"), 100});
        for (int i = 0; i < 2; ++i) {
            exec(db, QStringLiteral("insert into service_ar (comp, ser_no, ser_num) values (?, ?, ?)"),
                 {company, no, 100});
            exec(db, QStringLiteral("insert into service_par (comp, ser_no, par_no, par_mon) values (?, ?, ?, ?)"),
                 {company, no, prepayments[i], 10});
        }
        // Each balance is rebuilt as the prepayment's amount minus all its portions. For example,
        // an amount of 1,000,000 with three portions of 10 gives 999,970.
        for (const QString &p : prepayments)
            exec(db,
                 QStringLiteral("update premoney set par_armon = par_ar - (select sum(par_mon) from service_par "
                                "where comp = ? and par_no = ?) where comp = ? and par_no = ?"),
                 {company, p, company, p});
        guard.commit();
    });
    line("save 10 lines, 2 receipts, 2 portions (rules)", save, rawSave, 100);

    // The window's save: the same rules, then the saved row read again (raw: the whole list instead).
    const double windowSave = bestMs(3, [&] {
        // The memo changes on every round so there is always a change to save.
        w->serviceQuery->setValue(QStringLiteral("ser_memo"), QStringLiteral("第 %1 次").arg(++round));
        w->toolbarsbpostClick();
    });
    line("save in the window", windowSave, rawSave + rawOpen, 100);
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
            // The SQLite file is created here and given the membership schema before run fills it;
            // the PostgreSQL database comes from createBenchPostgres instead.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("CUSConnection1"));
            db.setDatabaseName(dir.filePath(QStringLiteral("bench.db")));
            if (!db.open())
                return 1;
            ensureSchema(db, SchemaSet::Membership);
            run(db, "SQLite");
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("CUSConnection1"));
        // The PostgreSQL round runs only when ORLENTA_TEST_PG is set.
        if (!qEnvironmentVariableIsEmpty("ORLENTA_TEST_PG")) {
            {
                QSqlDatabase db =
                    createBenchPostgres(QStringLiteral("CUSConnection1"), QStringLiteral("orl_bench_numservice"));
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

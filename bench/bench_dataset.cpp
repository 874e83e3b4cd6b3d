// Times the dataset against the raw database work on 100,000 members of one company:
// opening (and showing in the grid model), a client-side sort, a locate, writing changes back; and
// against the engine's own read of the same rows; on SQLite and, with ORLENTA_TEST_PG, PostgreSQL.
#include "benchdata.h"
#include "core/dataset.h"
#include "core/migrations.h"
#include "core/sqldialect.h"
#include "core/transaction.h"
#include "framework/datasetmodel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <unistd.h>

using namespace orl;
using namespace orl::bench;

namespace {

constexpr int kRounds = 3;

// Reads the resident set from Linux's /proc/self/statm, whose second field counts resident pages,
// and multiplies it by the page size. For example, "5000 1200 ..." with 4096-byte pages gives 1200
// × 4096 = 4,915,200 bytes. It returns 0 when the file cannot be opened or has fewer than two
// fields.
long residentBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * sysconf(_SC_PAGESIZE) : 0;
}

// Best of a few rounds, in milliseconds.
double best(const std::function<void()> &work)
{
    // Starts far above any real time so that the first round always replaces it.
    double out = 1e18;
    for (int i = 0; i < kRounds; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        // Nanoseconds divided by 1e6 give milliseconds with a fraction: 12,345,678 ns becomes
        // 12.35 ms. Only the fastest round survives, so one slow round from a cold cache or a busy
        // machine does not set the figure.
        out = std::min(out, t.nsecsElapsed() / 1e6);
    }
    return out;
}

// malloc_trim(0) first returns freed heap pages to the system. Without it, memory released by
// earlier steps would stay resident and would be charged to the next measurement taken from this
// baseline.
long settledResidentBytes()
{
    malloc_trim(0);
    return residentBytes();
}

// With a raw time above zero it also prints the ratio: 30 ms against 20 ms raw prints 1.50x. The
// raw baselines pass 0, so they print only their own time.
void report(const char *what, double ms, double rawMs)
{
    if (rawMs > 0)
        std::printf("%-42s %9.1f ms   %5.2fx raw\n", what, ms, ms / rawMs);
    else
        std::printf("%-42s %9.1f ms\n", what, ms);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Every read in this file runs this one statement, with the company bound to its single
    // placeholder. That way the raw read, the engine read, the dataset and the memory test all
    // fetch the same rows.
    const QString sql = QStringLiteral("select * from custom where comp = ?");
    const QVariantList company{QStringLiteral("總公司")};
    // Everything below runs inside the callback given to runOnBothBackends. The callback receives
    // the open connection and the backend label that heads each section of the output.
    return runOnBothBackends(QStringLiteral("orl_bench_dataset"), [&](const QSqlDatabase &db, const char *backend) {
        std::printf("\n== %s ==\n", backend);
        const double fill = timedMs([&] { fillMembers(db); });
        std::printf("writing %d members: %.0f ms\n", kMembers + kOthers, fill);

        // The raw read below sets both values. fields is reused by the QVariant memory test and in
        // the printed field count, and rawRows appears only in the final memory line.
        int fields = 0;
        size_t rawRows = 0;
        std::vector<QVariant> cells; // kept between rounds, as the dataset keeps its storage
        const double raw = best([&] {
            // clear() keeps the vector's capacity, so from the second round on the cells go into
            // storage that is already allocated.
            cells.clear();
            QSqlQuery q(db);
            // A forward-only query need not keep earlier rows for scrolling back, so it is the
            // cheapest way to step through them once.
            q.setForwardOnly(true);
            q.prepare(sql);
            q.addBindValue(company.front());
            q.exec();
            fields = q.record().count();
            while (q.next())
                for (int i = 0; i < fields; ++i)
                    cells.push_back(q.value(i));
            // The row count is the cell count divided by the columns: 4,000,000 cells over 40
            // fields give 100,000 rows.
            rawRows = cells.size() / size_t(fields);
        });
        // Assigning an empty vector releases the storage, which clear() would have kept. This
        // keeps those cells from staying resident through the later measurements.
        cells = {};
        report("raw QSqlQuery into a vector", raw, 0);
        // The ratio printed next is raw divided by engine, so 1.50x means the QSqlQuery read took
        // half again as long as the engine's read.
        const double engine = best([&] { engineQueryMs(db, sql, company); });
        std::printf("%-42s %9.1f ms   QSqlQuery %.2fx engine\n", "engine's own read (C interface / libpq)", engine,
                    raw / engine);

        // This one dataset serves the opening, the sorts, the locates and both write-backs. Each
        // step therefore works on the rows, order and position that the step before it left.
        Dataset ds(db, QStringLiteral("custom"));
        // Sets the read path once and then times the open. A fresh model is built each round, so
        // setting up the model counts in the open time, and the model is destroyed when the round
        // ends.
        auto openWith = [&](bool native) {
            ds.setNativeReads(native);
            return best([&] {
                ds.open(sql, company);
                DatasetModel model(&ds);
                // What a grid asks for its first screen.
                for (int r = 0; r < 40; ++r)
                    for (int c = 0; c < model.columnCount(); ++c)
                        model.index(r, c).data();
                // A row count other than kMembers is reported on stderr, but the time is still
                // reported as measured.
                if (model.rowCount() != kMembers)
                    std::fprintf(stderr, "row count %d\n", model.rowCount());
            });
        };
        // The QSqlQuery path runs first and the native path second. The dataset is left holding
        // natively read rows in native mode for everything after this.
        const double openPlain = openWith(false);
        report("Dataset open through QSqlQuery + grid", openPlain, raw);
        const double open = openWith(true);
        report("Dataset open + grid model", open, raw);
        // Asking for native reads does not guarantee them. When readNatively() is false, both open
        // figures above measured the QSqlQuery path.
        if (!ds.readNatively())
            std::printf("(the dataset read through QSqlQuery)\n");
        // The 2.0 here is the same factor that the open-against-engine target checks at the end.
        printEngine(open, engine, 2.0);

        // Rounds two and three repeat the same key on rows that are already in that order. The
        // worst of these three sorts and the rid sort must stay under 300 ms in the targets line.
        const double sortName = best([&] { ds.setSort(QStringLiteral("cus_name DESC")); });
        report("sort by cus_name DESC", sortName, 0);
        const double sortNo = best([&] { ds.setSort(QStringLiteral("cus_no ASC")); });
        report("sort by cus_no ASC", sortNo, 0);
        const double sortDate = best([&] { ds.setSort(QStringLiteral("cus_date ASC")); });
        report("sort by cus_date ASC", sortDate, 0);

        // The raw equivalent of a locate: walking the loaded rows for the value.
        const double locate = best([&] {
            // first() resets the position each round, so every round searches from the same
            // starting row.
            ds.first();
            if (!ds.locate(QStringLiteral("cus_no"), QStringLiteral("M099999")))
                std::fprintf(stderr, "locate missed\n");
        });
        report("locate cus_no (last row)", locate, 0);
        const double partial = best([&] {
            ds.first();
            // With these flags, the uppercase text matches any cus_mail value that begins with it
            // in any case.
            if (!ds.locate(QStringLiteral("cus_mail"), QStringLiteral("MEMBER99999@"),
                           Dataset::PartialKey | Dataset::CaseInsensitive))
                std::fprintf(stderr, "partial locate missed\n");
        });
        report("locate cus_mail starts with, any case", partial, 0);
        const double sortRid = best([&] { ds.setSort(QStringLiteral("rid DESC")); });
        report("sort by rid DESC", sortRid, 0);

        // Writing back: the dataset finds each row by rid and as it was read, the raw work by rid alone.
        constexpr int kChanged = 10000;
        constexpr int kDeleted = 2000;
        // The empty sort is set before any positions are read through valueAt and storageRowAt.
        // Those positions then follow this setting, not the rid DESC order just timed.
        ds.setSort(QString());
        // The column indexes are looked up once, outside every timed loop.
        const int ridField = ds.fieldIndex(QStringLiteral("rid"));
        const int telField = ds.fieldIndex(QStringLiteral("cus_tel1"));
        // Binds the optional value first and then the rid of each position from..from+count-1, all
        // in one transaction. A null value leaves only the rid placeholder bound, which is how the
        // delete statement uses it. For example, from = 10,000 and count = 10,000 covers positions
        // 10,000 to 19,999.
        auto rawWrite = [&](const QString &statement, int from, int count, const QString &value) {
            TransactionGuard guard(db);
            QSqlQuery q(db);
            q.prepare(statement);
            for (int r = from; r < from + count; ++r) {
                if (!value.isNull())
                    q.addBindValue(value);
                q.addBindValue(ds.valueAt(r, ridField));
                q.exec();
            }
            guard.commit();
        };
        // Unlike best, this runs prepare outside the timer in every round, so only work is
        // measured. The dataset's edits are made untimed, and only applyUpdates is measured.
        auto timed = [](const std::function<void()> &prepare, const std::function<void()> &work) {
            double out = 1e18;
            for (int i = 0; i < kRounds; ++i) {
                prepare();
                QElapsedTimer t;
                t.start();
                work();
                out = std::min(out, t.nsecsElapsed() / 1e6);
            }
            return out;
        };
        // One counter is shared by the raw and dataset updates, so every round writes text that
        // differs from what the rows already hold.
        int round = 0;
        // The raw update writes positions 10,000 to 19,999, and the dataset changes positions 0 to
        // 9,999. The two therefore never write over each other's rows.
        const double rawUpdate = best([&] {
            rawWrite(QStringLiteral("update custom set cus_tel1 = ? where rid = ?"), kChanged, kChanged,
                     QStringLiteral("raw %1").arg(++round));
        });
        report("raw update of 10,000 rows by rid", rawUpdate, 0);
        // Each round first changes cus_tel1 at view positions 0 to 9,999, mapping each through
        // storageRowAt to the stored row that setStoredValue expects, and then times the apply.
        const double update = timed(
            [&] {
                ++round;
                for (int r = 0; r < kChanged; ++r)
                    ds.setStoredValue(ds.storageRowAt(r), telField, QStringLiteral("ds %1").arg(round));
            },
            [&] { ds.applyUpdates(); });
        report("Dataset apply of 10,000 changed rows", update, rawUpdate);

        // The deletes start at 3 × 10,000 = 30,000, past both updated ranges, and advance 2,000
        // each round: 30,000–31,999, then 32,000–33,999, then 34,000–35,999.
        int next = 3 * kChanged;
        const double rawDelete = best([&] {
            rawWrite(QStringLiteral("delete from custom where rid = ?"), next, kDeleted, QString());
            next += kDeleted;
        });
        report("raw delete of 2,000 rows by rid", rawDelete, 0);
        // Each round calls deleteRecord 2,000 times after moving to the first position, and only
        // applyUpdates is timed.
        const double remove = timed(
            [&] {
                ds.moveTo(0);
                for (int r = 0; r < kDeleted; ++r)
                    ds.deleteRecord();
            },
            [&] { ds.applyUpdates(); });
        report("Dataset apply of 2,000 deleted rows", remove, rawDelete);
        // The timed dataset is closed here, and the memory step opens its own dataset.
        ds.close();

        // Memory a row costs: the dataset's cells, and the same rows held as QVariants (as rows were
        // held before), each measured from a settled resident set.
        long before = settledResidentBytes();
        // The dataset lives in its own scope so that it is destroyed before the QVariant
        // measurement takes its baseline. The growth is measured while it is still open. For
        // example, 60,000,000 bytes over 100,000 records gives 600 bytes per row.
        double perRow = 0;
        {
            Dataset mem(db, QStringLiteral("custom"));
            mem.open(sql, company);
            perRow = double(residentBytes() - before) / mem.recordCount();
        }
        // The baseline is settled again after the dataset is gone, so the QVariant figure starts
        // from a fresh resident set.
        before = settledResidentBytes();
        double variantRow = 0;
        {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.prepare(sql);
            q.addBindValue(company.front());
            q.exec();
            std::vector<QVariant> held;
            while (q.next())
                for (int i = 0; i < fields; ++i)
                    held.push_back(q.value(i));
            // The number of rows held is the number of cells divided by the fields, as in the raw
            // read.
            variantRow = double(residentBytes() - before) / double(held.size() / size_t(fields));
        }
        // 850 bytes is half of 1,700, the bound printed in this line.
        std::printf("\nmemory: %.0f bytes per row (%d fields, %zu rows); held as QVariants %.0f bytes; "
                    "target <= half of 1,700 bytes: %s\n",
                    perRow, fields, rawRows, variantRow, perRow <= 850 ? "met" : "not met");
        // Each target compares times measured above: open against the engine and against raw, the
        // slowest of the four sorts, and both applies against their raw write-backs.
        std::printf("targets: open <= 2x engine: %s; open <= 1.5x raw: %s; sort < 300 ms: %s; apply <= 2x raw: "
                    "%s\n",
                    open <= 2 * engine ? "met" : "not met", open <= 1.5 * raw ? "met" : "not met",
                    std::max({sortName, sortNo, sortDate, sortRid}) < 300 ? "met" : "not met",
                    update <= 2 * rawUpdate && remove <= 2 * rawDelete ? "met" : "not met");
    });
}

// Times the dataset against the raw database work on 100,000 members of one company:
// opening (and showing in the grid model), a client-side sort, a locate.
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
#include <unistd.h>

using namespace orl;
using namespace orl::bench;

namespace {

constexpr int kRounds = 3;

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
    double out = 1e18;
    for (int i = 0; i < kRounds; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        out = std::min(out, t.nsecsElapsed() / 1e6);
    }
    return out;
}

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
    QTemporaryDir dir;
    const QString sql = QStringLiteral("select * from custom where comp = ?");
    const QVariantList company{QStringLiteral("總公司")};
    {
        QSqlDatabase db = createBenchDatabase(QStringLiteral("bench"), dir.filePath(QStringLiteral("bench.db")));
        if (!db.isOpen())
            return 1;
        try {

            int fields = 0;
            size_t rawRows = 0;
            std::vector<QVariant> cells; // kept between rounds, as the dataset keeps its storage
            const double raw = best([&] {
                cells.clear();
                QSqlQuery q(db);
                q.setForwardOnly(true);
                q.prepare(sql);
                q.addBindValue(company.front());
                q.exec();
                fields = q.record().count();
                while (q.next())
                    for (int i = 0; i < fields; ++i)
                        cells.push_back(q.value(i));
                rawRows = cells.size() / size_t(fields);
            });
            report("raw QSqlQuery into a vector", raw, 0);

            Dataset ds(db, QStringLiteral("custom"));
            const double open = best([&] {
                ds.open(sql, company);
                DatasetModel model(&ds);
                // What a grid asks for its first screen.
                for (int r = 0; r < 40; ++r)
                    for (int c = 0; c < model.columnCount(); ++c)
                        model.index(r, c).data();
                if (model.rowCount() != kMembers)
                    std::fprintf(stderr, "row count %d\n", model.rowCount());
            });
            report("Dataset open + grid model", open, raw);

            const double sortName = best([&] { ds.setSort(QStringLiteral("cus_name DESC")); });
            report("sort by cus_name DESC", sortName, 0);
            const double sortNo = best([&] { ds.setSort(QStringLiteral("cus_no ASC")); });
            report("sort by cus_no ASC", sortNo, 0);
            const double sortDate = best([&] { ds.setSort(QStringLiteral("cus_date ASC")); });
            report("sort by cus_date ASC", sortDate, 0);

            // The raw equivalent of a locate: walking the loaded rows for the value.
            const double locate = best([&] {
                ds.first();
                if (!ds.locate(QStringLiteral("cus_no"), QStringLiteral("M099999")))
                    std::fprintf(stderr, "locate missed\n");
            });
            report("locate cus_no (last row)", locate, 0);
            const double partial = best([&] {
                ds.first();
                if (!ds.locate(QStringLiteral("cus_mail"), QStringLiteral("MEMBER99999@"),
                               Dataset::PartialKey | Dataset::CaseInsensitive))
                    std::fprintf(stderr, "partial locate missed\n");
            });
            report("locate cus_mail starts with, any case", partial, 0);

            ds.close();
            const long before = residentBytes();
            Dataset mem(db, QStringLiteral("custom"));
            mem.open(sql, company);
            const long after = residentBytes();
            std::printf("\nmemory: %.0f bytes per row (%d fields, %zu rows, resident set grew %.1f MB)\n",
                        double(after - before) / kMembers, fields, rawRows, (after - before) / 1048576.0);
            std::printf("targets: open <= 1.5x raw: %s; sort < 300 ms: %s\n", open <= 1.5 * raw ? "met" : "MISSED",
                        std::max({sortName, sortNo, sortDate}) < 300 ? "met" : "MISSED");
        } catch (const DbError &e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.message()));
            return 1;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return 0;
}

// Times the dataset against the raw database work on 100,000 members of one company:
// opening (and showing in the grid model), a client-side sort, a locate.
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

namespace {

constexpr int kMembers = 100000;
constexpr int kOthers = 20000; // another company's members, which the query must pass over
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

void fill(const QSqlDatabase &db)
{
    static const char *const family[] = {"陳", "林", "黃", "張", "李", "王", "吳", "劉", "蔡", "楊"};
    static const char *const given[] = {"志明", "春嬌", "美玲", "家豪", "雅婷", "冠宇", "怡君", "承恩", "Amy", "Kevin"};
    TransactionGuard guard(db);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into custom (comp, cus_no, cus_name, cus_tel1, cus_add, cus_date, cus_birth, "
                             "cus_mail, cus_level, cus_school, cus_class) values (?,?,?,?,?,?,?,?,?,?,?)"));
    for (int i = 0; i < kMembers + kOthers; ++i) {
        const bool ours = i < kMembers;
        q.addBindValue(ours ? QStringLiteral("總公司") : QStringLiteral("分公司"));
        q.addBindValue(QStringLiteral("M%1").arg(i, 6, 10, QLatin1Char('0')));
        q.addBindValue(QString::fromUtf8(family[(i * 7) % 10]) + QString::fromUtf8(given[(i * 13) % 10]) +
                       QString::number(i % 97));
        q.addBindValue(QStringLiteral("09%1").arg((i * 7919) % 100000000, 8, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("台北市中正區重慶南路一段%1號").arg(i % 300));
        q.addBindValue(QStringLiteral("20%1/%2/%3")
                           .arg(10 + i % 15)
                           .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                           .arg(1 + i % 28, 2, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("19%1/05/06").arg(60 + i % 40));
        q.addBindValue(QStringLiteral("member%1@example.tw").arg(i));
        q.addBindValue(i % 5 ? QStringLiteral("一般") : QStringLiteral("VIP"));
        q.addBindValue(QStringLiteral("第%1中學").arg(i % 40));
        q.addBindValue(QStringLiteral("%1年%2班").arg(1 + i % 6).arg(1 + i % 9));
        if (!q.exec())
            throw DbError(q.lastError(), q.lastQuery());
    }
    guard.commit();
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
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(dir.filePath(QStringLiteral("bench.db")));
        if (!db.open()) {
            std::fprintf(stderr, "cannot open the database\n");
            return 1;
        }
        try {
            ensureSchema(db, SchemaSet::Membership);
            QElapsedTimer t;
            t.start();
            fill(db);
            std::printf("%d members (+%d of another company) written in %.1f s\n\n", kMembers, kOthers,
                        t.nsecsElapsed() / 1e9);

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

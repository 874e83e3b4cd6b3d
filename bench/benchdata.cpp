#include "benchdata.h"

#include "core/migrations.h"
#include "core/sqldialect.h"
#include "core/transaction.h"

#include <QDate>
#include <QElapsedTimer>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>
#include <vector>

namespace orl::bench {

void fillMembers(const QSqlDatabase &db)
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

QSqlDatabase createBenchDatabase(const QString &connection, const QString &file)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(file);
    if (!db.open()) {
        std::fprintf(stderr, "cannot open the database\n");
        return db;
    }
    try {
        ensureSchema(db, SchemaSet::Membership);
        QElapsedTimer t;
        t.start();
        fillMembers(db);
        std::printf("%d members (+%d of another company) written in %.1f s\n\n", kMembers, kOthers,
                    t.nsecsElapsed() / 1e9);
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        db.close();
    }
    return db;
}

} // namespace orl::bench

namespace orl::bench {

double timedMs(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

double bestMs(int rounds, const std::function<void()> &work)
{
    double out = 1e18;
    for (int i = 0; i < rounds; ++i)
        out = std::min(out, timedMs(work));
    return out;
}

double rawQueryMs(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    return timedMs([&] {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec())
            throw DbError(q.lastError(), sql);
        std::vector<QVariant> cells;
        const int n = q.record().count();
        while (q.next())
            for (int i = 0; i < n; ++i)
                cells.push_back(q.value(i));
    });
}

QSqlDatabase createBenchPostgres(const QString &connection, const QString &name)
{
    QHash<QString, QString> p;
    for (const QString &part : qEnvironmentVariable("ORLENTA_TEST_PG").split(QLatin1Char(';'), Qt::SkipEmptyParts))
        p.insert(part.section(QLatin1Char('='), 0, 0).trimmed(), part.section(QLatin1Char('='), 1));
    const auto open = [&](const QString &conn, const QString &database) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), conn);
        db.setHostName(p.value(QStringLiteral("host"), QStringLiteral("127.0.0.1")));
        db.setPort(p.value(QStringLiteral("port"), QStringLiteral("5432")).toInt());
        db.setUserName(p.value(QStringLiteral("user"), QStringLiteral("postgres")));
        db.setPassword(p.value(QStringLiteral("password")));
        db.setDatabaseName(database);
        if (!db.open())
            std::fprintf(stderr, "cannot open PostgreSQL database %s\n", qPrintable(database));
        return db;
    };
    try {
        {
            QSqlDatabase admin = open(QStringLiteral("bench-admin"), QStringLiteral("postgres"));
            exec(admin, QStringLiteral("drop database if exists %1").arg(name));
            exec(admin, QStringLiteral("create database %1 encoding 'UTF8' template template0").arg(name));
            admin.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench-admin"));
        QSqlDatabase db = open(connection, name);
        if (db.isOpen())
            ensureSchema(db, SchemaSet::Membership);
        return db;
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return QSqlDatabase::database(connection, false);
    }
}

namespace {

// Inserts rows of one table many at a time; what is left is written by flush().
class RowWriter
{
public:
    RowWriter(const QSqlDatabase &db, const QString &table, const QStringList &columns)
        : m_db(db)
        , m_head(QStringLiteral("insert into %1 (%2) values ").arg(table, columns.join(QLatin1Char(','))))
        , m_row(QLatin1Char('(') + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                QLatin1Char(')'))
        , m_full(m_db)
    {
    }
    void add(const QVariantList &row)
    {
        m_values += row;
        if (++m_rows == kBatch)
            flush();
    }
    void flush()
    {
        if (m_rows == 0)
            return;
        const bool full = m_rows == kBatch;
        QSqlQuery other(m_db);
        QSqlQuery &q = full ? m_full : other;
        if (!full || !m_prepared) {
            q.prepare(m_head + QStringList(m_rows, m_row).join(QLatin1Char(',')));
            m_prepared = m_prepared || full;
        }
        for (const QVariant &v : std::as_const(m_values))
            q.addBindValue(v);
        if (!q.exec())
            throw DbError(q.lastError(), q.lastQuery());
        m_values.clear();
        m_rows = 0;
    }

private:
    static constexpr int kBatch = 100;
    QSqlDatabase m_db;
    QString m_head;
    QString m_row;
    QSqlQuery m_full;
    bool m_prepared = false;
    QVariantList m_values;
    int m_rows = 0;
};

} // namespace

void fillPrepayments(const QSqlDatabase &db)
{
    const QString company = QStringLiteral("總公司");
    const int perPrepayment = kUsageRows / kPrepayments;
    TransactionGuard guard(db);
    RowWriter pre(db, QStringLiteral("premoney"),
                  {QStringLiteral("comp"), QStringLiteral("par_no"), QStringLiteral("par_date"),
                   QStringLiteral("par_ip"), QStringLiteral("par_name"), QStringLiteral("par_ar"),
                   QStringLiteral("par_armon"), QStringLiteral("par_user")});
    RowWriter use(db, QStringLiteral("service_par"),
                  {QStringLiteral("comp"), QStringLiteral("ser_no"), QStringLiteral("ser_type"),
                   QStringLiteral("par_no"), QStringLiteral("par_mon"), QStringLiteral("par_date"),
                   QStringLiteral("par_meno"), QStringLiteral("sn")});
    const QDate start(2022, 1, 1);
    for (int i = 0; i < kPrepayments; ++i) {
        // 90 a day, numbered as the window numbers them.
        const QDate day = start.addDays(i / 90);
        const QString date = day.toString(QStringLiteral("yyyy/MM/dd"));
        const QString no = QStringLiteral("P%1%2%3")
                               .arg(day.year() - 2000)
                               .arg(day.toString(QStringLiteral("MMdd")))
                               .arg(i % 90 + 1, 2, 10, QLatin1Char('0'));
        const qint64 amount = 1000 + (i % 20) * 500;
        pre.add({company, no, date, QStringLiteral("M%1").arg(i % kMembers, 6, 10, QLatin1Char('0')),
                 QStringLiteral("會員%1").arg(i % 997), amount, amount - perPrepayment * 100,
                 QStringLiteral("王小明")});
        for (int k = 0; k < perPrepayment; ++k)
            use.add({company, QStringLiteral("R%1%2").arg(i, 6, 10, QLatin1Char('0')).arg(k),
                     k % 2 ? QStringLiteral("報名") : QStringLiteral("銷售"), no, 100, date, QStringLiteral("月費扣抵"),
                     QString::number(k + 1)});
    }
    pre.flush();
    use.flush();
    guard.commit();
}

void writeRows(const QSqlDatabase &db, const QString &table, const QStringList &columns, int rows,
               const std::function<QVariantList(int row)> &values)
{
    RowWriter w(db, table, columns);
    for (int r = 0; r < rows; ++r)
        w.add(values(r));
    w.flush();
}

} // namespace orl::bench

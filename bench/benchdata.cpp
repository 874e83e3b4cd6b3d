#include "benchdata.h"

#include "core/migrations.h"
#include "core/sqldialect.h"
#include "core/transaction.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <cstdio>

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

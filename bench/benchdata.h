#pragma once

// The member data the benchmarks run on: 100,000 members of one company and 20,000 of another.
#include "core/sqldialect.h"
#include "core/transaction.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

using orl::DbError;
using orl::TransactionGuard;

constexpr int kMembers = 100000;
constexpr int kOthers = 20000; // another company's members, which the query must pass over

inline void fill(const QSqlDatabase &db)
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

} // namespace

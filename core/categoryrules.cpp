/*
 * Helpers for the common-data window's category tabs and order numbers. categoryTabs is the fixed
 * caption-to-kind table that categoryKindOfTab searches. nextOrderNumber and dropBlankRows work on
 * the rows a Dataset currently holds, and phraseGroups lists catlog groups from the database.
 */
#include "categoryrules.h"

#include "dataset.h"
#include "sqldialect.h"

#include <algorithm>

namespace orl {

const std::vector<std::pair<QString, QString>> &categoryTabs()
{
    // Built once on first call and shared afterwards; the order of the entries is the tab order.
    static const std::vector<std::pair<QString, QString>> tabs{{QStringLiteral("學員類別"), QStringLiteral("CC")},
                                                               {QStringLiteral("電訪類別"), QStringLiteral("CT")},
                                                               {QStringLiteral("參加方式"), QStringLiteral("TY")},
                                                               {QStringLiteral("學歷"), QStringLiteral("SC")},
                                                               {QStringLiteral("關係"), QStringLiteral("RE")}};
    return tabs;
}

QString categoryKindOfTab(const QString &caption)
{
    for (const auto &[text, kind] : categoryTabs())
        if (text == caption)
            return kind;
    return {};
}

QString nextOrderNumber(const QStringList &orders)
{
    // Example: {" 7 ", "3", "x"} gives "8", since trimming makes 7 and "x" counts as 0.
    qlonglong highest = 0;
    for (const QString &o : orders)
        highest = std::max(highest, o.trimmed().toLongLong());
    return QString::number(highest + 1);
}

QString nextOrderNumber(const Dataset &list, const QString &field)
{
    const int f = list.fieldIndex(field);
    QStringList orders;
    // An unknown field leaves the list empty, giving "1".
    for (int r = 0; f >= 0 && r < list.recordCount(); ++r)
        orders << list.valueAt(r, f).toString();
    return nextOrderNumber(orders);
}

int dropBlankRows(Dataset &list, const QString &field)
{
    const int f = list.fieldIndex(field);
    int dropped = 0;
    for (int r = 0; f >= 0 && r < list.recordCount();) {
        // r stays put after a deletion, since the loop counts on the following row taking that
        // index; an unknown field drops nothing and returns 0.
        if (list.valueAt(r, f).toString().trimmed().isEmpty()) {
            list.moveTo(r);
            list.deleteRecord();
            ++dropped;
        } else {
            ++r;
        }
    }
    return dropped;
}

QStringList phraseGroups(const QSqlDatabase &db, const QString &company, bool allKinds)
{
    // Empty groups are excluded, and the group by lists each group once.
    QString sql = QStringLiteral("select cat_log from catlog where cat_log <> '' and comp = ?");
    QVariantList values{company};
    if (!allKinds) {
        sql += QStringLiteral(" and cat_type = ?");
        values << kPhraseKind;
    }
    sql += QStringLiteral(" group by cat_log order by cat_log");
    QSqlQuery q = exec(db, sql, values);
    QStringList groups;
    while (q.next())
        groups << q.value(0).toString();
    return groups;
}

} // namespace orl

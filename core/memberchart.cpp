/*
 * Counts a company's members per value of one of four attributes for the analysis chart. A caption
 * maps to its column through a fixed table, so only those column names are put into SQL text. The
 * distinct values across all companies give the points and their order. A grouped count for the
 * company fills in the numbers, with 0 where the company has none.
 */
#include "memberchart.h"

#include "sqldialect.h"
#include "usererror.h"

#include <QSet>

namespace orl {

const std::vector<ChartAttribute> &chartAttributes()
{
    static const std::vector<ChartAttribute> table{{QStringLiteral("類別"), QStringLiteral("cus_type")},
                                                   {QStringLiteral("學校"), QStringLiteral("cus_school")},
                                                   {QStringLiteral("血型"), QStringLiteral("cus_blod")},
                                                   {QStringLiteral("性別"), QStringLiteral("cus_sex")}};
    return table;
}

QString chartColumn(const QString &caption)
{
    for (const ChartAttribute &a : chartAttributes())
        if (a.caption == caption)
            return a.column;
    return {};
}

std::vector<ChartPoint> mergeChartPoints(const QVariantList &values, const QHash<QString, int> &counts)
{
    std::vector<ChartPoint> points;
    QSet<QString> seen;
    for (const QVariant &v : values) {
        // A NULL reads as a null text: make it the same (non-null) empty label as ''.
        const QString label = v.isNull() ? QStringLiteral("") : v.toString();
        if (seen.contains(label))
            continue;
        seen.insert(label);
        // For example, values [NULL, "", "A"] with counts {"": 2} give ("", 2) and ("A", 0).
        points.push_back({label.isNull() ? QStringLiteral("") : label, counts.value(label, 0)});
    }
    return points;
}

std::vector<ChartPoint> countMembers(const QSqlDatabase &db, const QString &company, const QString &caption)
{
    const QString column = chartColumn(caption);
    if (column.isEmpty())
        throw UserError(QStringLiteral("統計的類型不正確: %1").arg(caption));
    QVariantList values;
    // Not filtered by company, so values only other companies hold still appear, with count 0.
    QSqlQuery distinct = exec(db, QStringLiteral("select distinct %1 from custom").arg(column));
    while (distinct.next())
        values << distinct.value(0);
    QHash<QString, int> counts;
    QSqlQuery grouped = exec(
        db, QStringLiteral("select %1, count(*) from custom where comp = ? and %1 is not null group by %1").arg(column),
        {company});
    while (grouped.next())
        counts.insert(grouped.value(0).toString(), grouped.value(1).toInt());
    return mergeChartPoints(values, counts);
}

} // namespace orl

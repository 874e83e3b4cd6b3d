#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <vector>

namespace orl {

// A member attribute the analysis chart counts by: the caption of its choice and its column.
struct ChartAttribute {
    QString caption;
    QString column;
};
// The four choices in screen order; the first is the default.
const std::vector<ChartAttribute> &chartAttributes();
// The column of a choice's caption; empty for any other text, so nothing else reaches a query.
QString chartColumn(const QString &caption);

// One point of the chart: a value and how many members of the company hold it.
struct ChartPoint {
    QString label;
    int count = 0;
    bool operator==(const ChartPoint &o) const { return label == o.label && count == o.count; }
};

// The distinct values (in the order given) merged with the company's counts per value. A NULL
// and an empty value make one empty label, counted from the rows holding an empty text only.
std::vector<ChartPoint> mergeChartPoints(const QVariantList &values, const QHash<QString, int> &counts);

// Counts the company's members per value of the attribute chosen by its caption: the distinct
// values of every company, then one grouped count of the company. Throws UserError for an
// unknown caption, DbError when the database fails.
std::vector<ChartPoint> countMembers(const QSqlDatabase &db, const QString &company, const QString &caption);

} // namespace orl

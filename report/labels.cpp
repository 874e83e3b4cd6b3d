/*
 * Builds the label rows of the label dialogs in memory and turns them into report data. LabelList
 * copies chosen fields of members, bills and products into P-numbered columns, and source() hands
 * the rows to a RowListSource that declares all eleven labelColumns. For product labels,
 * expandProductLabels repeats each row by its count. productLabelData then adds the expanded rows
 * as the label dataset, together with a follower dataset that looks up each label's item row.
 */
#include "labels.h"

#include <QSqlError>
#include <QSqlQuery>

namespace orl {

QStringList labelColumns()
{
    QStringList cols;
    // Zero-padded to two digits: i = 3 gives "P03", so the list runs from P00 to P10.
    for (int i = 0; i <= 10; ++i)
        cols << QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'));
    return cols;
}

// Matches the column name ignoring case, so "CUS_NO" is found for "cus_no". A missing column gives
// an invalid QVariant, which the callers still insert under its P key.
static QVariant field(const QVariantMap &row, const char *name)
{
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        if (it.key().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

void LabelList::setValue(int row, const QString &column, const QVariant &value)
{
    // Out-of-range rows are ignored; the column need not be one of labelColumns.
    if (row >= 0 && row < m_rows.size())
        m_rows[row].insert(column, value);
}

void LabelList::removeAt(int row)
{
    if (row >= 0 && row < m_rows.size())
        m_rows.removeAt(row);
}

void LabelList::addMember(const QVariantMap &m)
{
    m_rows << QVariantMap{{QStringLiteral("P01"), field(m, "cus_no")},    {QStringLiteral("P02"), field(m, "cus_name")},
                          {QStringLiteral("P03"), field(m, "cus_att")},   {QStringLiteral("P04"), field(m, "cus_add")},
                          {QStringLiteral("P06"), field(m, "cus_ename")}, {QStringLiteral("P07"), field(m, "cus_pic")}};
}

void LabelList::addBill(const QVariantMap &bill, const QVariantMap &member)
{
    m_rows << QVariantMap{{QStringLiteral("P01"), field(bill, "stock_ip")},
                          {QStringLiteral("P02"), field(bill, "stock_name")},
                          {QStringLiteral("P03"), field(bill, "stock_name")},
                          {QStringLiteral("P04"), field(member, "cus_add")},
                          {QStringLiteral("P05"), field(member, "cus_tel1")}};
}

bool LabelList::addProduct(const QVariantMap &item, const QString &copies)
{
    const QString no = field(item, "item_no").toString();
    // The item number is compared with P02 of every listed row, whatever added it.
    for (const QVariantMap &r : std::as_const(m_rows))
        if (r.value(QStringLiteral("P02")).toString() == no)
            return false;
    // P01 keeps the count text unchecked; it is parsed only in expandProductLabels.
    m_rows << QVariantMap{{QStringLiteral("P00"), QStringLiteral("O")},
                          {QStringLiteral("P01"), copies},
                          {QStringLiteral("P02"), no},
                          {QStringLiteral("P03"), field(item, "item_name")},
                          {QStringLiteral("P04"), field(item, "item_p0")},
                          {QStringLiteral("P07"), field(item, "item_pt")},
                          {QStringLiteral("P08"), field(item, "item_ps")}};
    return true;
}

std::shared_ptr<RowListSource> LabelList::source() const
{
    // Each call builds a fresh source with all eleven columns declared, even when the rows leave
    // some unset.
    auto src = std::make_shared<RowListSource>(labelColumns());
    for (const QVariantMap &r : m_rows)
        src->appendRow(r);
    return src;
}

std::shared_ptr<RowListSource> expandProductLabels(const RowListSource &list, QString *error)
{
    auto out = std::make_shared<RowListSource>(labelColumns());
    // Only P02 to P06 reach the printed rows; P00 and P01 are dropped.
    static const QStringList copied = {QStringLiteral("P02"), QStringLiteral("P03"), QStringLiteral("P04"),
                                       QStringLiteral("P05"), QStringLiteral("P06")};
    for (int r = 0; r < list.rowCount(); ++r) {
        const QString count = list.value(r, QStringLiteral("P01")).toString().trimmed();
        bool ok = false;
        // The count is trimmed first, so " 3 " gives 3 copies. A count of 0 or below adds no rows
        // for that product but is not an error.
        const int copies = count.toInt(&ok);
        if (!ok) {
            if (error)
                *error = QStringLiteral("產品 %1 的數量「%2」不是整數，無法列印標籤。")
                             .arg(list.value(r, QStringLiteral("P02")).toString(), count);
            // The first bad count aborts the whole expansion, and rows already built are
            // discarded.
            return nullptr;
        }
        QVariantMap row;
        for (const QString &c : copied)
            row.insert(c, list.value(r, c));
        for (int i = 0; i < copies; ++i)
            out->appendRow(row);
    }
    return out;
}

ReportData memberLabelData(std::shared_ptr<const RowListSource> list, int blanks)
{
    ReportData data;
    data.addDataset(QLatin1String(kLabelDataset), std::move(list));
    data.setBlankLabels(blanks);
    return data;
}

ReportData productLabelData(const QSqlDatabase &db, std::shared_ptr<const RowListSource> expanded, bool printPrice,
                            int blanks)
{
    ReportData data;
    data.addDataset(QLatin1String(kLabelDataset), expanded);
    data.setVariable(QStringLiteral("prt"), printPrice);
    data.setBlankLabels(blanks);
    // Consecutive labels of one product share its row; read it once per product.
    auto cache = std::make_shared<QHash<QString, ReportData::SourcePtr>>();
    data.addFollower(QLatin1String(kLabelProductDataset), QLatin1String(kLabelDataset),
                     [db, expanded, cache](int row) -> ReportData::SourcePtr {
                         // The label dataset's row index selects the item number in P02, which is
                         // also the cache key.
                         const QString itemNo = expanded->value(row, QStringLiteral("P02")).toString();
                         if (const auto it = cache->constFind(itemNo); it != cache->constEnd())
                             return it.value();
                         QSqlQuery q(db);
                         q.prepare(QStringLiteral("select * from item where item_no = ?"));
                         q.addBindValue(itemNo);
                         ReportData::SourcePtr src;
                         // An empty item number or a failed query yields an empty source rather
                         // than null. That result is cached too, so a failing number is queried
                         // only once per print.
                         if (!itemNo.isEmpty() && q.exec())
                             src = RowListSource::fromQuery(q);
                         else
                             src = std::make_shared<RowListSource>();
                         cache->insert(itemNo, src);
                         return src;
                     });
    return data;
}

} // namespace orl

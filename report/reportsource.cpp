/*
 * Implements the sources a template reads and the bundle a window passes in. RowListSource keeps
 * rows as value lists in column order, with a lower-case name index. ModelSource reads a live item
 * model through its header names. Both return an invalid QVariant for an unknown row or field.
 * ReportData keys datasets by lower-case name while keeping first spellings in order, records
 * followers with their refill callbacks, and looks up variables without regard to case.
 */
#include "reportsource.h"

#include <QAbstractItemModel>
#include <QSqlQuery>
#include <QSqlRecord>

namespace orl {

bool ReportSource::hasField(const QString &field) const
{
    const QStringList names = fieldNames();
    for (const QString &n : names)
        if (n.compare(field, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

RowListSource::RowListSource(const QStringList &fields)
    : m_fields(fields)
{
    // Names that differ only in case share one key, so the later column wins the lookup.
    for (int i = 0; i < fields.size(); ++i)
        m_index.insert(fields.at(i).toLower(), i);
}

std::shared_ptr<RowListSource> RowListSource::fromQuery(QSqlQuery &query)
{
    const QSqlRecord rec = query.record();
    QStringList fields;
    for (int i = 0; i < rec.count(); ++i)
        fields << rec.fieldName(i);
    auto source = std::make_shared<RowListSource>(fields);
    while (query.next()) {
        QVariantList values;
        values.reserve(fields.size());
        for (int i = 0; i < fields.size(); ++i)
            values << query.value(i);
        source->m_rows << values;
    }
    return source;
}

std::shared_ptr<RowListSource> RowListSource::fromMaps(const QList<QVariantMap> &rows)
{
    QStringList fields;
    // Fields are the union of the keys of all rows, and the first spelling is kept. For example,
    // {a:1} and {A:2, b:3} give fields a and b, with rows [1, empty] and [2, 3].
    for (const QVariantMap &row : rows)
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            if (!fields.contains(it.key(), Qt::CaseInsensitive))
                fields << it.key();
    auto source = std::make_shared<RowListSource>(fields);
    for (const QVariantMap &row : rows)
        source->appendRow(row);
    return source;
}

void RowListSource::appendRow(const QVariantList &values)
{
    QVariantList row = values;
    // Short rows are padded with invalid values and long ones are cut, so every row holds exactly
    // one value per field.
    while (row.size() < m_fields.size())
        row << QVariant();
    row.resize(m_fields.size());
    m_rows << row;
}

void RowListSource::appendRow(const QVariantMap &values)
{
    QVariantList row(m_fields.size());
    // Keys match without regard to case; keys that name no field are dropped.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const int i = fieldIndex(it.key());
        if (i >= 0)
            row[i] = it.value();
    }
    m_rows << row;
}

QVariantMap RowListSource::rowMap(int row) const
{
    QVariantMap map;
    if (row < 0 || row >= m_rows.size())
        return map;
    for (int i = 0; i < m_fields.size(); ++i)
        map.insert(m_fields.at(i), m_rows.at(row).at(i));
    return map;
}

int RowListSource::fieldIndex(const QString &field) const
{
    return m_index.value(field.toLower(), -1);
}

QVariant RowListSource::value(int row, const QString &field) const
{
    const int i = fieldIndex(field);
    if (i < 0 || row < 0 || row >= m_rows.size())
        return {};
    return m_rows.at(row).at(i);
}

ModelSource::ModelSource(const QAbstractItemModel *model)
    : m_model(model)
{
    for (int c = 0; c < model->columnCount(); ++c) {
        // Uses the EditRole header first, then the display text. Columns with the same lower-case
        // name resolve to the last one.
        QVariant name = model->headerData(c, Qt::Horizontal, Qt::EditRole);
        if (!name.isValid())
            name = model->headerData(c, Qt::Horizontal, Qt::DisplayRole);
        m_fields << name.toString();
        m_index.insert(name.toString().toLower(), c);
    }
}

int ModelSource::rowCount() const
{
    return m_model->rowCount();
}

QVariant ModelSource::value(int row, const QString &field) const
{
    const int c = m_index.value(field.toLower(), -1);
    if (c < 0 || row < 0 || row >= m_model->rowCount())
        return {};
    return m_model->data(m_model->index(row, c), Qt::EditRole);
}

void ReportData::addDataset(const QString &name, SourcePtr source)
{
    // Adding a name again (in any case) replaces its source but keeps its first spelling and
    // position in datasetNames().
    if (!m_datasets.contains(name.toLower()))
        m_names << name;
    m_datasets.insert(name.toLower(), std::move(source));
}

void ReportData::addFollower(const QString &name, const QString &master, Refill refill)
{
    // Every call appends a follower, even for a name already followed. An empty placeholder
    // dataset is added only when none of that name exists yet.
    m_followers << Follower{name, master, std::move(refill)};
    if (!hasDataset(name))
        addDataset(name, std::make_shared<RowListSource>());
}

void ReportData::setVariables(const QVariantMap &values)
{
    // Merges into the existing variables. An identical key is overwritten; keys that differ only
    // in case are kept side by side.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        m_variables.insert(it.key(), it.value());
}

ReportData::SourcePtr ReportData::dataset(const QString &name) const
{
    return m_datasets.value(name.toLower());
}

bool ReportData::hasDataset(const QString &name) const
{
    return m_datasets.contains(name.toLower());
}

QStringList ReportData::datasetNames() const
{
    return m_names;
}

bool ReportData::hasVariable(const QString &name) const
{
    for (auto it = m_variables.cbegin(); it != m_variables.cend(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QVariant ReportData::variable(const QString &name) const
{
    // Returns the first case-insensitive match in the map's key order, or an invalid QVariant.
    for (auto it = m_variables.cbegin(); it != m_variables.cend(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

} // namespace orl

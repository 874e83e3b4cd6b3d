/*
 * Adapts a Dataset to the report source interface, passing field names, row count and cell reads
 * straight through to it.
 */
#include "datasetsource.h"

#include "core/dataset.h"

namespace orl {

DatasetSource::DatasetSource(const Dataset *dataset)
    : m_dataset(dataset)
{
}

QStringList DatasetSource::fieldNames() const
{
    return m_dataset->fieldNames();
}

int DatasetSource::rowCount() const
{
    return m_dataset->recordCount();
}

QVariant DatasetSource::value(int row, const QString &field) const
{
    const int index = m_dataset->fieldIndex(field);
    // An unknown field or a row outside 0 to recordCount() - 1 gives a null QVariant and never
    // reaches valueAt.
    if (index < 0 || row < 0 || row >= m_dataset->recordCount())
        return {};
    return m_dataset->valueAt(row, index);
}

} // namespace orl

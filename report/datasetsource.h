#pragma once

#include "reportsource.h"

namespace orl {

class Dataset;

// A window's dataset as a report source: its visible rows in the order shown, the row being
// edited with its pending values. The dataset must outlive the report run.
class DatasetSource : public ReportSource
{
public:
    explicit DatasetSource(const Dataset *dataset);
    QStringList fieldNames() const override;
    int rowCount() const override;
    QVariant value(int row, const QString &field) const override;

private:
    const Dataset *m_dataset;
};

} // namespace orl

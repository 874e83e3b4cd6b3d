#pragma once

#include "reportsource.h"

#include <QSqlDatabase>

namespace orl {

// Label rows have the columns of the label scratch tables: P00 to P10 (see the label dialogs).
QStringList labelColumns();

// The rows a product label print lays out: `blanks` empty labels first (so a half-used sheet can
// be fed again), then each listed product repeated by its count in P01. The list is the
// operator's own copy in memory: unlike the shared scratch table it cannot be emptied by a print
// on another workstation. Null with a message when a count is not a whole number.
std::shared_ptr<RowListSource> expandProductLabels(int blanks, const RowListSource &list, QString *error);

// Dataset name of the label rows in every label template.
inline constexpr const char *kLabelDataset = "frxDBDataset1";
// Dataset name of the product row behind the current label (product label templates).
inline constexpr const char *kLabelProductDataset = "product";

// Member labels: the list itself is the label dataset.
ReportData memberLabelData(std::shared_ptr<const RowListSource> list);
// Product labels: the expanded rows, the current product's `item` row of the company (read with
// bound values whenever the labels move on) and the variable "prt" (print the price).
ReportData productLabelData(const QSqlDatabase &db, const QString &company,
                            std::shared_ptr<const RowListSource> expanded, bool printPrice);

} // namespace orl

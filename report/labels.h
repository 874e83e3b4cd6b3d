#pragma once

#include "reportsource.h"

#include <QSqlDatabase>

namespace orl {

// Label rows have the columns of the label scratch tables: P00 to P10 (see the label dialogs).
QStringList labelColumns();

// The working list of a label dialog. Each dialog keeps its own list in memory, so operators
// printing labels at the same time never empty each other's list (the scratch tables are shared
// by every workstation and are not used for it).
class LabelList
{
public:
    int rowCount() const { return int(m_rows.size()); }
    QVariantMap row(int index) const { return m_rows.value(index); }
    void setValue(int row, const QString &column, const QVariant &value);
    void removeAt(int row);
    void clear() { m_rows.clear(); }

    // A member picked in the member browser: P01 number, P02 name, P03 contact, P04 address,
    // P06 alias, P07 picture file.
    void addMember(const QVariantMap &member);
    // A listed fee bill with its member (annual-fee statistics): P01 member number, P02 and P03
    // the name on the bill, P04 address, P05 telephone.
    void addBill(const QVariantMap &bill, const QVariantMap &member);
    // A product picked in the product browser with the labels-per-product count; a product that is
    // already listed is not added again (its count stays). False then.
    bool addProduct(const QVariantMap &item, const QString &copies);

    std::shared_ptr<RowListSource> source() const;

private:
    QList<QVariantMap> m_rows;
};

// The rows a product label print lays out: each listed product repeated by its count in P01. The
// list is the operator's own copy in memory: unlike the shared scratch table it cannot be emptied
// by a print on another workstation. Null with a message when a count is not a whole number.
std::shared_ptr<RowListSource> expandProductLabels(const RowListSource &list, QString *error);

// Dataset name of the label rows in every label template.
inline constexpr const char *kLabelDataset = "frxDBDataset1";
// Dataset name of the product row behind the current label (product label templates).
inline constexpr const char *kLabelProductDataset = "product";

// Member labels: the list itself is the label dataset, after `blanks` empty positions (so that a
// half-used sheet can be fed again).
ReportData memberLabelData(std::shared_ptr<const RowListSource> list, int blanks = 0);
// Product labels: the expanded rows after `blanks` empty positions, the current product's `item`
// row (products are shared by the companies, so found by number alone; read with bound values
// whenever the labels move on) and the variable "prt" (print the price).
ReportData productLabelData(const QSqlDatabase &db, std::shared_ptr<const RowListSource> expanded, bool printPrice,
                            int blanks = 0);

} // namespace orl

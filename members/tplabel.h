#pragma once

#include "tclabel.h"

class QCheckBox;

namespace orl {

// "產品標籤列印": collects products in a list of its own, each with its number of labels, and
// prints them through a product label layout ("xr*.fr3" in the report folder). Opened by the
// product window's print button.
class TTplabel : public TLabelDialog
{
    Q_OBJECT
public:
    explicit TTplabel(QWidget *parent);

    const LabelList &list() const { return m_list; }

    // Adds products (rows of `item`) with the labels-per-product count; products already listed
    // keep their row and count. Then the first row becomes current.
    void addProducts(const QList<QVariantMap> &items);

    QSpinBox *SpinBox1;        // 前面留空白 … 張
    QSpinBox *SpinBox2;        // 每種各 … 張
    QCheckBox *CheckBox1;      // 是否列印金額
    QPushButton *SpeedButton1; // 多筆選取產品

    void SpeedButton1Click(); // 多筆選取產品: products picked in the product browser
    void SpeedButton2Click(); // 刪除產品
    void SpeedButton3Click(); // 列印標籤
    void Button1Click();      // 轉 EXCEL
    void Button2Click();      // 轉 TXT
    void Label1Click() override;

private:
    // The labels as printed: blank ones first, then each product its count times. Null with a
    // message when a count is not a whole number.
    std::shared_ptr<RowListSource> expandedLabels();
    // False with a message when the list is empty.
    bool hasRows();
};

} // namespace orl

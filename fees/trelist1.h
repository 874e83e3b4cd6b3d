#pragma once

#include "report/labels.h"
#include "report/treportlist.h"

class QComboBox;
class QLineEdit;

namespace orl {

// "會員年費統計": fee bills by due date, member range and collection state with their totals,
// printed through "rlist1.fr3"; "列印標籤" hands one address label per listed bill to the label
// dialog. The bills are only read.
class Trelist1 : public TReportList
{
    Q_OBJECT
public:
    explicit Trelist1(QWidget *parent = nullptr, const ModuleContext &context = {});

    QLineEdit *Edit3;     // 客戶編號 from
    QLineEdit *Edit4;     // to
    QPushButton *Button3; // 瀏覽 (from)
    QPushButton *Button4; // 瀏覽 (to)
    QComboBox *ComboBox1; // 選取
    QPushButton *Button5; // 列印標籤
    QPushButton *Button6; // 匯出EXCEL
    QPushButton *Button7; // 發送電子報
    QLineEdit *Edit5;     // 總未收金額 (not shown)
    QLineEdit *Edit6;     // 已收金額 (not shown)
    QLineEdit *Edit7;     // 總金額 (not shown)

    stats::FeeTotals totals() const { return m_totals; }
    // One label row per listed bill, in list order, with its member's address and telephone.
    LabelList labelRows() const;

    void Button3Click();
    void Button4Click();
    void Button5Click();
    // Hands the listed bills' members to the mail window, each with its listed bills, and opens it.
    void Button7Click();
    ReportData reportData() const override;

protected:
    void runQuery() override;
    void queried() override;

private:
    stats::FeeBillFilter m_filter; // of the listed bills
    stats::FeeTotals m_totals;
};

} // namespace orl

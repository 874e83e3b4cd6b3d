#pragma once

#include "report/treportlist.h"

class QLineEdit;

namespace orl {

// "會員收費統計": charge and enrolment documents by member and date with their totals, printed
// through "slist3.fr3"; "調閱單據" opens the document in the window of its kind.
class Tserlist3 : public TReportList
{
    Q_OBJECT
public:
    explicit Tserlist3(QWidget *parent = nullptr, const ModuleContext &context = {});

    QLineEdit *Edit3;     // 會員編號
    QPushButton *Button3; // 瀏覽
    QPushButton *Button4; // 調閱單據
    QPushButton *Button5; // 匯出 EXCEL
    QLineEdit *Edit4;     // 總金額
    QLineEdit *Edit5;     // 已收金額
    QLineEdit *Edit6;     // 未收金額

    stats::MemberChargeTotals totals() const { return m_totals; }

    void Button3Click();
    void Button4Click();
    ReportData reportData() const override;

protected:
    void runQuery() override;
    void queried() override;

private:
    void openWideEnough(const QWidget *area);

    stats::MemberChargeTotals m_totals;
    QStringList m_shown; // cusno, date1, date2 as they were queried
};

} // namespace orl

#pragma once

#include "report/treportlist.h"

namespace orl {

// "會員到期統計": agreements whose expiry falls in a period, printed through "rlist3.fr3";
// "調閱單據" opens the current agreement in the fee window. The agreements are only read.
class Trelist3 : public TReportList
{
    Q_OBJECT
public:
    explicit Trelist3(QWidget *parent = nullptr, const ModuleContext &context = {});

    QPushButton *Button3; // 調閱單據
    QPushButton *Button4; // 匯出 EXCEL

    void Button3Click();
    ReportData reportData() const override;

protected:
    void runQuery() override;
    void queried() override;

private:
    stats::Period m_period; // of the listed agreements
};

} // namespace orl

#pragma once

#include "report/treportlist.h"

class QComboBox;

namespace orl {

// "收費項目統計": the lines of the company's charge documents by category and date, printed
// through "slist1.fr3"; "查詢單據" opens the charging window on the current line's document.
class Tserlist1 : public TReportList
{
    Q_OBJECT
public:
    explicit Tserlist1(QWidget *parent = nullptr, const ModuleContext &context = {});

    QComboBox *ComboBox1; // 服務類別
    QPushButton *Button3; // 查詢單據
    QPushButton *Button4; // 匯出EXCEL

    void Button3Click();
    ReportData reportData() const override;

protected:
    void runQuery() override;
    void queried() override;

private:
    QStringList m_shown; // date1, date2, stype as they were queried
};

} // namespace orl

#pragma once

#include "framework/dbwidgets.h"
#include "framework/documentwindow.h"
#include "framework/frmcolordbgrid.h"

class QPushButton;
class QTabWidget;

namespace orl {

class ReportData;

// Member prepayments: money a member pays in advance, one document each, with the portions charge
// and enrolment documents took from it and the balance left.
class Tpremon : public DocumentWindow
{
    Q_OBJECT
public:
    explicit Tpremon(QWidget *parent = nullptr, const ModuleContext &context = {});

    Dataset *const premonQuery;
    Dataset *const serparQuery;

    DBEdit *DBEdit1;          // 日期 par_date
    DBEdit *DBEdit2;          // 單號 par_no
    DBEdit *DBEdit3;          // 會員編號 par_ip
    DBEdit *DBEdit4;          // 會員名稱 par_name
    DBEdit *DBEdit5;          // 收款金額 par_ar
    DBEdit *DBEdit6;          // 預收餘額 par_armon
    DBComboBox *DBComboBox1;  // 經辦人 par_user
    QPushButton *Button1;     // 日期
    QPushButton *Button2;     // 瀏覽 (prepayments)
    QPushButton *Button3;     // 瀏覽 (members)
    QPushButton *Button4;     // 查詢單據
    QTabWidget *PageControl1; // 取用紀錄
    TfrmColorDBGrid *const TfrmColorDBGrid1;
    MonthCalendar *const MonthCalendar1;

    std::vector<ButtonRule> buttonRules() const override;

    void toolbarsbprintClick() override;
    void Button1Click();
    void Button2Click() { browseDocuments(); }
    void Button3Click() { browseParties(); }
    void Button4Click();
    // What a closed lookup handed back (the dialogs are modal; tests hand over a dialog they drove).
    void prepaymentPicked(const Tsbase &lookup) { documentPicked(lookup); }
    void memberPicked(const Tsbase &lookup) { partyPicked(lookup); }
    void calendarPicked(const QString &field, const QString &date);

    bool showPrepayment(const QString &parNo) { return showDocument(parNo); }
    // What the print hands to "premon1.fr3": the prepayment, its usage rows and the company, as stored.
    ReportData prepaymentReportData(const QString &parNo) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void setDefaults() override;
    QString saveRefusal() override;
    QString deleteRefusal() override;
    bool saveDocument() override;
    void deleteDocument() override;
    void linesReloaded() override;
    void updateControls() override;

private:
    void buildLayout();

    std::vector<QWidget *> m_headerBoxes; // typed or picked fields, locked while approved
};

} // namespace orl

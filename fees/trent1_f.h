#pragma once

#include "framework/dbwidgets.h"
#include "framework/documentwindow.h"
#include "framework/frmcolordbgrid.h"

#include "feerules.h"

class QPushButton;
class QTabWidget;

namespace orl {

// Membership agreements: who joined when, for how many periods, at which fees; each agreement
// generates its fee bills (kind "會費"), which the fee collection settles.
class Trent1_F : public DocumentWindow
{
    Q_OBJECT
public:
    explicit Trent1_F(QWidget *parent = nullptr, const ModuleContext &context = {});

    Dataset *const rentQuery;
    Dataset *const stockQuery;

    DBEdit *DBEdit1;               // 日期 rent_date
    DBEdit *DBEdit2;               // 單號 rent_no
    DBEdit *DBEdit3;               // 會員編號 rent_ip
    DBEdit *DBEdit4;               // 會員名稱
    DBEdit *DBEdit5;               // 聯絡人
    DBEdit *DBEdit6;               // 電話
    DBEdit *DBEdit7;               // 連絡地址
    DBEdit *DBEdit8;               // 單位名稱
    DBEdit *DBEdit9;               // 統編
    DBComboBox *DBComboBox1;       // 經辦人
    DBMemo *DBMemo1;               // 備註
    DBDateEdit *DBEdit10;          // 起始日
    DBDateEdit *DBEdit11;          // 到期日
    DBEdit *DBEdit12;              // 期數
    DBEdit *DBEdit13;              // 每期各 … 個月
    DBEdit *DBEdit14;              // 帳款日
    DBEdit *DBEdit15;              // 入會金額
    DBEdit *DBEdit16;              // 年費金額
    DBLookupComboBox *DBComboBox2; // 稅別
    QPushButton *Button1;          // 日期 (agreement date)
    QPushButton *Button2;          // 日期 (start date)
    QPushButton *Button3;          // 日期 (expiry date)
    QPushButton *btnAddress;       // address wizard
    QPushButton *Button4;          // 產生會費
    QPushButton *Button5;          // 刪除 (bill)
    QPushButton *Button6;          // 瀏覽 (agreements)
    QPushButton *Button7;          // 瀏覽 (members)
    QTabWidget *PageControl1;
    TfrmColorDBGrid *const TfrmColorDBGrid1;
    MonthCalendar *const MonthCalendar1;

    std::vector<ButtonRule> buttonRules() const override;

    // 單號 typed: the bills follow the number.
    void numberTyped();
    // 帳款日 typed: a day other than 1–31 is refused (and refused again at generating and saving).
    bool billingDayTyped();
    // 期數 or 每期各 set: the expiry date follows. False when refused.
    bool periodsChange();
    void startDateChange();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void btnAddressClick();
    void Button4Click(); // 產生會費
    void Button5Click(); // 刪除 bill
    // The 帳款日期 ellipsis: the calendar for the current bill's due date.
    void billDateClick();
    void Button6Click() { browseDocuments(); }
    void Button7Click() { browseParties(); }
    // What a closed lookup handed back (the dialogs are modal; tests hand over a dialog they drove).
    void agreementPicked(const Tsbase &lookup) { documentPicked(lookup); }
    void memberPicked(const Tsbase &lookup) { partyPicked(lookup); }
    void calendarPicked(const QString &field, const QString &date);

    // Moves to the agreement of this number; false when there is none.
    bool showAgreement(const QString &rentNo) { return showDocument(rentNo); }
    bool isNew() const { return isAdding(); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void setDefaults() override;
    void newDocument() override;
    QString saveRefusal() override;
    QString deleteRefusal() override;
    bool saveDocument() override;
    void deleteDocument() override;
    void linesReloaded() override;
    void updateControls() override;

private:
    void buildLayout();
    void renumber();
    bool billChange(int row);

    Dataset *m_calendarDataset = nullptr;
    LoadedBills m_loaded; // the bills as loaded, checked again when they are written
    bool m_inBillChange = false;
};

} // namespace orl

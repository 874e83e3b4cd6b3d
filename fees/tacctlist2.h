#pragma once

#include "framework/dbwidgets.h"
#include "framework/documentwindow.h"
#include "framework/frmcolordbgrid.h"

#include <QHash>
#include <QSet>

class QPushButton;

namespace orl {

class ReportData;
class Tsbase;

// Fee collection: a receipt names the paying member and the money received (cash, cheque, transfer,
// allowance) and settles that member's open fee bills; deleting it opens the bills again.
class Tacctlist2 : public DocumentWindow
{
    Q_OBJECT
public:
    explicit Tacctlist2(QWidget *parent = nullptr, const ModuleContext &context = {});

    Dataset *const acctQuery;
    Dataset *const stockQuery;

    DBEdit *DBEdit1;      // 日期 acct_date
    DBEdit *DBEdit2;      // 單號 acct_no
    DBEdit *DBEdit3;      // 會員編號 acct_ip
    DBEdit *DBEdit4;      // 會員姓名
    DBEdit *DBEdit5;      // 備註
    DBEdit *DBEdit6;      // 現金
    DBEdit *DBEdit7;      // 折讓
    DBEdit *DBEdit8;      // 支票金額
    DBEdit *DBEdit9;      // 支票日期
    DBEdit *DBEdit10;     // 支票號碼
    DBEdit *DBEdit11;     // 匯款金額
    DBEdit *DBEdit12;     // 匯款帳號
    DBEdit *DBEdit13;     // 本次結帳金額
    QPushButton *Button1; // 日期 (receipt date)
    QPushButton *Button2; // 日期 (cheque date)
    QPushButton *Button3; // 結帳
    QPushButton *Button4; // 載入未收款
    QPushButton *Button5; // 刪除明細
    QPushButton *Button6; // 日曆 (period from)
    QPushButton *Button7; // 日曆 (period to)
    QPushButton *Button8; // 瀏覽 (receipts)
    QPushButton *Button9; // 瀏覽 (members)
    DateMaskEdit *Edit2;  // 期間從
    DateMaskEdit *Edit3;  // 到
    QLabel *Label1;       // 未結帳款
    QLineEdit *Edit1;     // the open total
    TfrmColorDBGrid *const TfrmColorDBGrid1;
    MonthCalendar *const MonthCalendar1;

    std::vector<ButtonRule> buttonRules() const override;

    // Offers "寄送收據" when the member has an e-mail address, else (or when declined) previews.
    void toolbarsbprintClick() override;
    // The member's address when it is one a message can go to; empty otherwise.
    QString memberMailAddress() const;
    // Hands the receipt, as a PDF of "acct2.fr3", to the mail window and opens it.
    void mailReceipt();
    void amountChange(); // 本次結帳金額 follows the four amounts
    void Button1Click();
    void Button2Click();
    void Button3Click(); // 結帳
    void Button4Click(); // 載入未收款
    void Button5Click(); // 刪除明細
    void Button6Click();
    void Button7Click();
    void Button8Click() { browseDocuments(); }
    void Button9Click() { browseParties(); }
    // What a closed lookup handed back (the dialogs are modal; tests hand over a dialog they drove).
    void receiptPicked(const Tsbase &lookup) { documentPicked(lookup); }
    void memberPicked(const Tsbase &lookup) { partyPicked(lookup); }
    void calendarPicked(const QString &field, const QString &date);

    bool showReceipt(const QString &acctNo) { return showDocument(acctNo); }
    bool isNew() const { return isAdding(); }
    bool isSettled() const { return m_settled; }
    // What the receipt print hands to "acct2.fr3".
    ReportData receiptReportData(const QString &acctNo) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void setDefaults() override;
    void newDocument() override;
    QString saveRefusal() override;
    void beforeSave() override;
    bool saveDocument() override;
    void deleteDocument() override;
    void linesReloaded() override;
    void updateControls() override;
    bool canChangeParty() const override { return isAdding() && !m_settled; }
    void partyChanged() override;

private:
    void buildLayout();
    void updateTotal();
    void renumber();
    Dataset::Filter keptLines();

    QString m_calendarTarget;
    QString m_member;                   // whose bills are loaded
    QHash<qint64, qint64> m_loadedOpen; // rid -> open amount as loaded
    QSet<qint64> m_removed;             // lines taken out of this receipt
    bool m_loaded = false;
    bool m_settled = false;
};

} // namespace orl

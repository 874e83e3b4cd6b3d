#pragma once

#include "framework/dbwidgets.h"
#include "framework/documentwindow.h"
#include "framework/frmcolordbgrid.h"

#include <QSet>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orl {

class Tsbase;

// Vendor payments: a payment names the vendor and the money paid (cash, cheque, allowance) and
// settles that vendor's open purchases and returns at once; deleting it opens them again.
class Tacctlist21 : public DocumentWindow
{
    Q_OBJECT
public:
    explicit Tacctlist21(QWidget *parent = nullptr, const ModuleContext &context = {});

    Dataset *const acctQuery;
    Dataset *const stockQuery;

    DBEdit *DBEdit1;      // 日期 acct_date
    DBEdit *DBEdit2;      // 單號 acct_no
    DBEdit *DBEdit3;      // 廠商編號 acct_ip
    DBEdit *DBEdit4;      // 廠商名稱
    DBEdit *DBEdit5;      // 支票金額
    DBEdit *DBEdit6;      // 支票日期
    DBEdit *DBEdit7;      // 支票號碼
    DBEdit *DBEdit8;      // 現金
    DBEdit *DBEdit9;      // 折讓
    DBEdit *DBEdit10;     // 本次結帳金額
    DBEdit *DBEdit11;     // 備註
    QPushButton *Button1; // 日期 (payment date)
    QPushButton *Button2; // 日期 (cheque date)
    QPushButton *Button3; // 結帳
    QPushButton *Button4; // 載入未收款
    QPushButton *Button5; // 刪除明細
    QPushButton *Button6; // 日曆 (period from)
    QPushButton *Button7; // 日曆 (period to)
    QPushButton *Button8; // 瀏覽 (payments)
    QPushButton *Button9; // 瀏覽 (vendors)
    DateMaskEdit *Edit2;  // 期間從
    DateMaskEdit *Edit3;  // 到
    QLabel *Label1;       // 未結帳款
    QLineEdit *Edit1;     // the open total
    TfrmColorDBGrid *const TfrmColorDBGrid1;
    MonthCalendar *const MonthCalendar1;

    std::vector<ButtonRule> buttonRules() const override;

    void amountChange(); // 本次結帳金額 follows cash, cheque and allowance
    void Button1Click();
    void Button2Click();
    void Button3Click(); // 結帳
    void Button4Click(); // 載入未收款
    void Button5Click(); // 刪除明細
    void Button6Click();
    void Button7Click();
    void Button8Click() { browseDocuments(); }
    void Button9Click() { browseParties(); }
    void calendarPicked(const QString &field, const QString &date);

    bool isNew() const { return isAdding(); }
    bool isSettled() const { return m_settled; }

protected:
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

    QString m_vendor;       // whose documents are loaded
    QSet<qint64> m_removed; // documents taken out of this payment
    bool m_loaded = false;
    bool m_settled = false;
};

} // namespace orl

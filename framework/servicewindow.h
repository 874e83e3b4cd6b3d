#pragma once

#include "dbwidgets.h"
#include "documentwindow.h"
#include "formkit.h"
#include "frmcolordbgrid.h"

#include "core/services.h"

class QPushButton;
class QTabWidget;

namespace orl {

class FormBoxes;

// The window of one kind of service document (charges, enrolments): the header with member, tax
// kind and clerk, a first page of the kind's own lines, the receipts and the prepayment portions,
// the totals, and the save and delete of core/services. The kind's window fills its lines page and
// gives the line table and amount column through its ServiceKind and DocumentSpec.
class ServiceWindow : public DocumentWindow
{
    Q_OBJECT
public:
    ServiceWindow(DocumentSpec definition, const ServiceKind &kind, const QString &linesPage, QWidget *parent,
                  const ModuleContext &context);

    const ServiceKind &kind() const { return m_kind; }
    ServiceDocument document() const { return {m_kind, *header(), *lines(), *arQuery, *parQuery}; }

    Dataset *const arQuery;  // receipts
    Dataset *const parQuery; // prepayment portions

    DBEdit *DBEdit1;               // 日期 ser_date
    DBEdit *DBEdit2;               // 單號 ser_no
    DBEdit *DBEdit3;               // 會員編號 ser_ip
    DBEdit *DBEdit4;               // 會員名稱 ser_att
    DBEdit *DBEdit5;               // 地址 ser_add
    DBLookupComboBox *DBComboBox1; // 稅別 ser_invtype
    OperatorComboBox *DBComboBox2; // 經辦人 ser_user
    QPushButton *Button1;          // 日期
    QPushButton *Button2;          // 瀏覽 (documents)
    QPushButton *Button3;          // 瀏覽 (members)
    QPushButton *Button4;          // address wizard
    QTabWidget *PageControl1;
    QWidget *linesPage;                // the kind's lines: its grid and buttons
    QPushButton *Button5;              // 刪除 (line)
    QPushButton *Button6;              // 選取 (lines)
    TfrmColorDBGrid *TfrmColorDBGrid2; // receipts
    QPushButton *Button7;              // 新增 (receipt)
    QPushButton *Button8;              // 刪除 (receipt)
    TfrmColorDBGrid *TfrmColorDBGrid3; // portions
    QPushButton *Button9;              // 刪除 (portion: set to 0)
    QPushButton *Button10;             // 載入預收款
    QWidget *totalsPanel;
    MonthCalendar *const MonthCalendar1;

    std::vector<Dataset *> lineDatasets() const override { return {lines(), arQuery, parQuery}; }

    void toolbarsbpostClick() override;
    void Button1Click();
    void Button2Click() { browseDocuments(); }
    void Button3Click() { browseParties(); }
    void Button4Click();
    void DBComboBox1Change(); // tax kind: the totals again
    void Button5Click();
    void Button7Click();
    void Button8Click();
    void Button9Click();
    void Button10Click();
    // The prepayment lookup in member mode handed back (tests hand over a dialog they drove).
    void prepaymentPicked(const Tsbase &lookup);
    void memberPicked(const Tsbase &lookup) { partyPicked(lookup); }
    void documentPickedFrom(const Tsbase &lookup) { documentPicked(lookup); }
    // The "…" of the receipt grid's date column.
    void receiptDateClick();
    void calendarPicked(const QString &field, const QString &date);
    bool showService(const QString &serNo) { return showDocument(serNo); }
    // The totals of what is shown; reported, false when a value is refused.
    bool recompute();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void setDefaults() override;
    void newDocument() override;
    QString saveRefusal() override;
    bool saveDocument() override;
    void deleteDocument() override;
    void linesReloaded() override;
    void updateControls() override;
    void partyChanged() override;

private:
    void buildLayout(const QString &linesPageTitle);
    void checkPortion(int row);
    bool pageEditable() const;

    const ServiceKind &m_kind;
    std::vector<QWidget *> m_headerBoxes; // typed or picked header fields, locked while approved
    bool m_calendarOnReceipt = false;
    bool m_checking = false;
};

} // namespace orl

#pragma once

#include "stockwindow.h"

#include "framework/dbwidgets.h"
#include "framework/formkit.h"

class QLineEdit;

namespace orl {

// Purchases ("進貨單") and purchase returns ("進退單"): one window over the kind, which gives the
// money sign and the stock direction. The header with the vendor, warehouse and invoice kind, the
// lines of products with their prices, and the totals with the cash paid at once.
class Tstock_3 : public StockWindow
{
    Q_OBJECT
public:
    Tstock_3(const StockKind &kind, QWidget *parent = nullptr, const ModuleContext &context = {});

    Dataset *const stockQuery; // header
    Dataset *const itemQuery;  // lines
    FormBoxes boxes;           // the header's and the totals' boxes, by field
    QPushButton *Button1;      // 日期
    QPushButton *Button2;      // 瀏覽 (documents)
    QPushButton *Button3;      // 瀏覽 (vendors)
    QPushButton *Button4;      // address wizard
    QPushButton *queryButton;  // 交易查詢
    OperatorComboBox *userBox; // 負責業務
    QWidget *cashPanel;        // 現收款 and 找零, while a new document is entered
    QWidget *openPanel;        // 未結帳款, otherwise
    QLineEdit *changeBox;      // 找零
    DBEdit *optionBox;         // 加扣款
    DBEdit *cashBox;           // 現收款
    DBEdit *openBox;           // 未結帳款

    void Button2Click() { browseDocuments(); }
    void Button3Click() { browseParties(); }
    void Button4Click();
    void queryButtonClick();
    // The totals of what is shown (the invoice kind, surcharge, cash or a line changed).
    void recompute();
    // Enter in the line grid; true when handled.
    bool gridEnter();
    // The document is settled by a vendor payment: only remark, invoice number and clerk may change.
    bool isSettled() const;
    // The warehouse list read again (a warehouse was added or renamed).
    void refillWarehouses();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void setDefaults() override;
    void newDocument() override;
    void linesReloaded() override;
    void updateControls() override;
    bool linesEditable() const override;
    bool productSet(const QVariantMap &product) override;
    void figuresChanged(const LineFigures &was) override;
    void linesChanged() override { recompute(); }

private:
    void buildLayout();
    void headerChanged();
    QString m_totalsKey;
};

} // namespace orl

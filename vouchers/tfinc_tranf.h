#pragma once

#include "core/linksettings.h"
#include "core/voucherrules.h"
#include "framework/dbwidgets.h"
#include "framework/frmcolordbgrid.h"
#include "framework/tbase.h"

#include <QSet>
#include <array>

class QComboBox;
class QPushButton;
class QTabWidget;

namespace orl {

// Posts fee bills, service charges and receipts, fee receipts and prepayments as vouchers into
// the accounting database named by Alink.txt, and clears a document's voucher number again.
class Tfinc_tranf : public Tbase
{
    Q_OBJECT
public:
    // The window, connected to the accounting database; nullptr (the operator told why) when
    // that database can't be reached or lacks what the transfer uses.
    static Tfinc_tranf *open(QWidget *parent, const ModuleContext &context);

    enum Page { FeePage, ServicePage, ReceiptPage, PrepaymentPage };
    struct Tab {
        QWidget *page = nullptr;
        QComboBox *kindBox = nullptr; // 單據別
        QPushButton *load = nullptr;  // 載入
        QPushButton *transfer = nullptr;
        QPushButton *remove = nullptr;
        QPushButton *clear = nullptr;
        TfrmColorDBGrid *grid = nullptr;
        Dataset *list = nullptr;
        VoucherKind loadedKind = VoucherKind::Fee;
        QSet<qint64> removed; // taken out of the list, not to be posted
    };

    QComboBox *ComboBox1; // 拋轉公司
    DateMaskEdit *Edit1;  // 日期從
    DateMaskEdit *Edit2;  // 到
    QPushButton *Button1; // 日曆 (from)
    QPushButton *Button2; // 日曆 (to)
    QTabWidget *PageControl1;
    MonthCalendar *const MonthCalendar1;
    std::array<Tab, 4> tabs;

    // The accounting connection's settings, kept apart from the program's own connection record.
    const LinkSettings &accountingSettings() const { return m_link; }

    std::vector<ButtonRule> buttonRules() const override { return exitOnlyButtonRules(); }

    void Button1Click();
    void Button2Click();
    void calendarPicked(const QString &field, const QString &date);
    void loadClick(int page);
    void transferClick(int page);
    void removeClick(int page);
    void clearClick(int page);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Tfinc_tranf(QWidget *parent, const ModuleContext &context);
    bool connectAccounting(QString *error);
    void buildTab(int page, const QString &caption, const QStringList &kinds);
    VoucherKind kindOf(int page) const;
    bool load(int page);
    QString documentName(const Tab &tab, int row) const;

    LinkSettings m_link;
};

} // namespace orl

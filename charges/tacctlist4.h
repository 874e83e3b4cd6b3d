#pragma once

#include "framework/tstatlist.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace orl {

class Tsbase;

// "課程收費統計": the per-period charges of one class. The amount columns take the item names of
// the first listed charge and are hidden where it has none. The list is only read.
class Tacctlist4 : public TStatList
{
    Q_OBJECT
public:
    explicit Tacctlist4(QWidget *parent = nullptr, const ModuleContext &context = {});

    QPushButton *classButton; // 選取班別
    QLineEdit *Edit3;         // class code
    QLineEdit *Edit4;         // class name
    QComboBox *ComboBox1;     // 指定期別
    QLabel *Label3;           // 不指定期別代表查詢全部

    void classButtonClick();
    // What the course lookup handed back (tests hand over a lookup they drove).
    void coursePicked(const Tsbase &lookup);
    // Shows the class and offers its periods.
    void setClass(const QString &number, const QString &name);
    // The caption of an amount column (1 to 8); empty while it is hidden.
    QString amountCaption(int item) const;

protected:
    void runQuery() override;
    void queried() override;

private:
    void setAmountColumns(const QStringList &captions);
    QStringList m_captions;
};

} // namespace orl

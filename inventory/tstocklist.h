#pragma once

#include "framework/tstatlist.h"

#include "core/stocklists.h"

class QComboBox;
class QLineEdit;

namespace orl {

class ReportData;
class Tsbase;

// What the two stock lists share: a product box with its "瀏覽" (the product search), printing
// through a template of the rep folder once queried, and the company row for the template.
class StockList : public TStatList
{
    Q_OBJECT
public:
    QLineEdit *productEdit; // 產品編號
    QPushButton *browseButton;

    void browseButtonClick();
    // What the closed product search handed back: the number of its current row, when it lists any.
    void productPicked(const Tsbase &lookup);
    // The datasets and variables the template prints from.
    virtual ReportData reportData() const = 0;

    ButtonContext buttonContext() const override;
    void toolbarsbprintClick() override;

protected:
    StockList(QWidget *parent, const ModuleContext &context, int gridWidth, const QString &templateFile);
    // The product box with its button, on the given row.
    void addProduct(QHBoxLayout *row);
    void addCompany(ReportData &report, const QString &name) const;

private:
    QString m_template;
};

// "庫存異動": one product's lines in a period with its balances before, within and at the end of it,
// printed through "stocklist.fr3".
class Tstocklist : public StockList
{
    Q_OBJECT
public:
    explicit Tstocklist(QWidget *parent = nullptr, const ModuleContext &context = {});

    QLineEdit *Edit3; // 上期結存
    QLineEdit *Edit4; // 本期異動
    QLineEdit *Edit5; // 本期結存

    StockMovement movement() const { return m_movement; }
    ReportData reportData() const override;

protected:
    void runQuery() override;
    void queried() override;

private:
    StockMovement m_movement;
    QStringList m_shown; // product, from, to as queried
};

// "庫存現量": the quantity on hand and its value per product up to a reference date, printed through
// "stocklist2.fr3".
class Tstocklist2 : public StockList
{
    Q_OBJECT
public:
    explicit Tstocklist2(QWidget *parent = nullptr, const ModuleContext &context = {});

    DateMaskEdit *Edit3;  // 庫存基準日
    QPushButton *Button3; // 日期
    QComboBox *ComboBox1; // 倉庫
    QPushButton *Button5; // 轉 EXCEL

    void Button3Click();
    void datePicked(const QString &field, const QString &date);
    ReportData reportData() const override;

protected:
    void runQuery() override;
    void queried() override;

private:
    QStringList m_shown; // date, warehouse, product as queried
};

} // namespace orl

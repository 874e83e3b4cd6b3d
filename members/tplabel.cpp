/*
 * Product label dialog built on TLabelDialog, which supplies DBGrid1, ComboBox1, m_list and the
 * template helpers. The constructor adds the blank-label count, labels-per-product count and price
 * checkbox, and wires each button to its handler. Products go into m_list with the current
 * per-product count as text. Printing and designing both expand the list through
 * expandProductLabels and pass the price flag and blank count to productLabelData, so the preview
 * and the designer get the same data.
 */
#include "tplabel.h"

#include "core/datamodule.h"
#include "framework/dialogs.h"
#include "framework/frmcolordbgrid.h"
#include "framework/lookups.h"
#include "framework/uifonts.h"
#include "report/reportdesigner.h"
#include "report/reportfiles.h"
#include "report/reportpreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

namespace orl {

namespace {

// Each entry gives a column code, caption and width; only P05 and P06 set the fourth flag. P07
// sits between P04 and P05, so screen order differs from code order.
const std::vector<LabelColumn> kColumns = {
    {"P01", "數量", 60}, {"P02", "編號", 120},      {"P03", "名稱", 220},      {"P04", "定價", 80},
    {"P07", "特價", 80}, {"P05", "顏色", 80, true}, {"P06", "尺寸", 80, true},
};

const QString kErrorTitle = QStringLiteral("資料錯誤");

QLabel *buddyLabel(const QString &text, QWidget *buddy)
{
    auto *label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

} // namespace

TTplabel::TTplabel(QWidget *parent)
    : TLabelDialog(parent, QStringLiteral("產品標籤列印"), ReportFolder::kProductLabelPrefix, kColumns)
{
    SpinBox1 = new QSpinBox;
    // Zero blanks by default; the labels before the first product are left empty.
    SpinBox1->setRange(0, 999);
    SpinBox1->setAccessibleName(QStringLiteral("前面留空白"));
    SpinBox2 = new QSpinBox;
    // Minimum 1, so each added product gets at least one label.
    SpinBox2->setRange(1, 999);
    SpinBox2->setValue(1);
    SpinBox2->setAccessibleName(QStringLiteral("每種各"));
    CheckBox1 = new QCheckBox(QStringLiteral("是否列印金額"));
    CheckBox1->setChecked(true);

    auto *options = new QHBoxLayout;
    options->addWidget(buddyLabel(QStringLiteral("前面留空白"), SpinBox1));
    options->addWidget(SpinBox1);
    options->addWidget(buddyLabel(QStringLiteral("張,每種各"), SpinBox2));
    options->addWidget(SpinBox2);
    // ComboBox1 belongs to the base dialog; it is only placed in this row here.
    options->addWidget(buddyLabel(QStringLiteral("張,格式"), ComboBox1));
    options->addWidget(ComboBox1);
    options->addSpacing(12);
    options->addWidget(CheckBox1);
    options->addStretch();

    SpeedButton1 = new QPushButton(QStringLiteral("多筆選取產品"));
    auto *remove = new QPushButton(QStringLiteral("刪除產品"));
    auto *excel = new QPushButton(QStringLiteral("轉 EXCEL "));
    auto *text = new QPushButton(QStringLiteral("轉 TXT"));
    auto *print = new QPushButton(QStringLiteral("列印標籤"));
    connect(SpeedButton1, &QPushButton::clicked, this, &TTplabel::SpeedButton1Click);
    connect(remove, &QPushButton::clicked, this, &TTplabel::SpeedButton2Click);
    connect(excel, &QPushButton::clicked, this, &TTplabel::Button1Click);
    connect(text, &QPushButton::clicked, this, &TTplabel::Button2Click);
    connect(print, &QPushButton::clicked, this, &TTplabel::SpeedButton3Click);

    auto *bar = new QHBoxLayout;
    bar->addWidget(SpeedButton1);
    bar->addWidget(remove);
    bar->addSpacing(12);
    bar->addWidget(excel);
    bar->addWidget(text);
    bar->addStretch();
    bar->addWidget(print);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(headingRow());
    layout->addLayout(options);
    layout->addLayout(bar);
    // Stretch factor 1 gives the grid all leftover height.
    layout->addWidget(DBGrid1, 1);
}

void TTplabel::addProducts(const QList<QVariantMap> &items)
{
    // The count is read once for the whole batch; changing the spin box later does not touch rows
    // already added.
    const QString copies = QString::number(SpinBox2->value());
    for (const QVariantMap &item : items)
        m_list.addProduct(item, copies);
    // The model reloads once after the batch rather than per product.
    m_model->reload();
    if (m_list.rowCount() > 0)
        DBGrid1->selectRow(0);
}

void TTplabel::SpeedButton1Click()
{
    Tshprod2 browser(this);
    // The dialog's result code is not checked; whatever rows the browser reports as picked are
    // added, and an empty pick adds nothing.
    browser.exec();
    const std::vector<QVariantMap> picked = browser.pickedRows();
    if (!picked.empty())
        addProducts(QList<QVariantMap>(picked.begin(), picked.end()));
}

void TTplabel::SpeedButton2Click()
{
    removeCurrentRow();
}

bool TTplabel::hasRows()
{
    if (m_list.rowCount() > 0)
        return true;
    // Export and print refuse an empty list with this message.
    dialogs().message(this, kErrorTitle, QStringLiteral("沒有資料!"), MsgIcon::Error);
    return false;
}

void TTplabel::Button1Click()
{
    if (hasRows())
        TfrmColorDBGrid::exportXlsx(this, DBGrid1);
}

void TTplabel::Button2Click()
{
    if (hasRows())
        TfrmColorDBGrid::exportCsv(this, DBGrid1);
}

std::shared_ptr<RowListSource> TTplabel::expandedLabels()
{
    QString error;
    auto rows = expandProductLabels(*m_list.source(), &error);
    // A null result already carries its message, so callers just stop.
    if (!rows)
        dialogs().message(this, kErrorTitle, error, MsgIcon::Error);
    return rows;
}

void TTplabel::SpeedButton3Click()
{
    // Order: empty list, then template choice (an empty choice stops silently), then expansion.
    if (!hasRows())
        return;
    const QString file = chosenTemplate();
    if (file.isEmpty())
        return;
    if (auto rows = expandedLabels())
        showReport(this, file,
                   productLabelData(TDataModule1::CUSConnection1(), rows, CheckBox1->isChecked(), SpinBox1->value()));
}

void TTplabel::Label1Click()
{
    // Unlike printing, the designer is opened without the empty-list check.
    const QString file = chosenTemplate();
    if (file.isEmpty())
        return;
    if (auto rows = expandedLabels())
        designReport(this, file,
                     productLabelData(TDataModule1::CUSConnection1(), rows, CheckBox1->isChecked(), SpinBox1->value()));
}

} // namespace orl

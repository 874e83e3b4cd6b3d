/*
 * Builds the 庫存調整 window on StockWindow: lines of product number, read-only name and adjustment
 * quantity, a header of read-only date and number with their buttons plus a memo, and the line
 * grid below. New lines start with a quantity of 1. The date button works only while a document is
 * being added, and browsing documents works only otherwise.
 */
#include "tstore.h"

#include "framework/frmcolordbgrid.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace orl {

namespace {

DocumentSpec adjustmentSpec()
{
    DocumentSpec s;
    s.windowName = QStringLiteral("store");
    s.title = QStringLiteral("庫存調整");
    std::vector<GridColumn> columns{{QStringLiteral("item_no"), QStringLiteral("產品編號"), 130},
                                    {QStringLiteral("item_name"), QStringLiteral("產品名稱"), 260},
                                    {QStringLiteral("stock_num"), QStringLiteral("調整數量"), 90}};
    columns[0].ellipsis = true;
    columns[1].readOnly = true;
    s.lineColumns = columns;
    return s;
}

} // namespace

Tstore::Tstore(QWidget *parent, const ModuleContext &context)
    : StockWindow(adjustmentSpec(), adjustmentKind(), parent, context)
    , stockQuery(header())
    , itemQuery(lines())
{
    resize(1000, 600);
    QFrame *panel = headerPanel(body, definition().panelColour);
    using F = FormField;
    boxes = layoutForm(static_cast<QGridLayout *>(panel->layout()), header(),
                       {{{QStringLiteral("日期"), QStringLiteral("stock_date"), F::ReadOnly, 1, QStringLiteral("日期")},
                         {QStringLiteral("單號"),
                          QStringLiteral("stock_no"),
                          F::ReadOnly,
                          1,
                          QStringLiteral("瀏覽"),
                          {},
                          QStringLiteral("瀏覽單據")}},
                        {{QStringLiteral("備註"), QStringLiteral("stock_memo1"), F::Text, 3}}});
    Button1 = boxes.button(QStringLiteral("stock_date"));
    Button2 = boxes.button(QStringLiteral("stock_no"));
    bodyLayout()->addWidget(panel);
    QHBoxLayout *row = lineButtons();
    row->addStretch(1);
    bodyLayout()->addLayout(row);
    bodyLayout()->addWidget(linesGrid(), 1);
    connect(Button1, &QPushButton::clicked, this, &StockWindow::dateButtonClick);
    connect(Button2, &QPushButton::clicked, this, &Tstore::Button2Click);
    // FormCreate comes last, after the boxes and buttons exist and are connected.
    FormCreate();
}

void Tstore::setDefaults()
{
    StockWindow::setDefaults();
    // New lines start at a quantity of 1 in both stock_num and item_q.
    lines()->setFieldDefault(QStringLiteral("stock_num"), 1);
    lines()->setFieldDefault(QStringLiteral("item_q"), 1);
    lines()->setDisplayLabel(QStringLiteral("stock_num"), QStringLiteral("調整數量"));
}

void Tstore::updateControls()
{
    StockWindow::updateControls();
    // The date may be picked only for a document being added; browsing other documents is offered
    // only when none is being added.
    Button1->setEnabled(isAdding());
    Button2->setEnabled(!isAdding());
}

} // namespace orl

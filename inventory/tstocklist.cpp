/*
 * Builds the two stock query windows on the shared StockList base. 庫存異動 lists one product's
 * movement lines over a period with three balance boxes, and 庫存現量 lists the quantity on hand up to
 * a reference date with a cost and a worked-out value per row. Each window's runQuery opens
 * ADOQuery1 from a statement built elsewhere and keeps in m_shown the filters it actually ran
 * with. queried then fills the boxes or enables export, and reportData hands the template those
 * kept filters, so editing the boxes after a query does not change what is printed. Printing is
 * offered and run only once a query has listed.
 */
#include "tstocklist.h"

#include "framework/formkit.h"
#include "framework/lookups.h"
#include "framework/reporting.h"

#include "core/sqldialect.h"
#include "core/stockdocuments.h"
#include "report/datasetsource.h"
#include "report/reportpreview.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orl {

namespace {

// A read-only, right-aligned figure box starting at 0; its accessible name is also the caption the
// constructor reads back to label it.
QLineEdit *balanceBox(const QString &caption, QWidget *parent)
{
    auto *box = new QLineEdit(QStringLiteral("0"), parent);
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignRight);
    box->setFixedWidth(100);
    box->setAccessibleName(caption);
    return box;
}

// A plain hint label whose text doubles as its accessible name.
QLabel *note(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAccessibleName(text);
    return label;
}

} // namespace

StockList::StockList(QWidget *parent, const ModuleContext &context, int gridWidth, const QString &templateFile)
    : TStatList(parent, context, Options{gridWidth, false})
    , m_template(templateFile)
{
}

void StockList::addProduct(QHBoxLayout *row)
{
    // The new widgets take the query button's parent so they sit with the other controls of the
    // query bar.
    QWidget *owner = queryButton->parentWidget();
    productEdit = new QLineEdit(owner);
    productEdit->setAccessibleName(QStringLiteral("產品編號"));
    productEdit->setFixedWidth(120);
    row->addWidget(captionFor(QStringLiteral("產品編號"), productEdit, owner));
    row->addWidget(productEdit);
    browseButton = addButton(row, QStringLiteral("瀏覽"));
    browseButton->setAccessibleName(QStringLiteral("瀏覽產品"));
    connect(browseButton, &QPushButton::clicked, this, &StockList::browseButtonClick);
}

void StockList::browseButtonClick()
{
    // The product search runs modally; productPicked then reads its current row and leaves the box
    // unchanged when the search lists nothing.
    Tshprod lookup(this);
    lookup.exec();
    productPicked(lookup);
}

void StockList::productPicked(const Tsbase &lookup)
{
    if (lookup.hasRows())
        productEdit->setText(lookup.currentRow().value(QStringLiteral("item_no")).toString());
}

ButtonContext StockList::buttonContext() const
{
    // Printing is offered once a query has listed, without asking after each query.
    ButtonContext c = TStatList::buttonContext();
    c.canPrint = isQueried();
    return c;
}

void StockList::toolbarsbprintClick()
{
    // Does nothing before the first query, matching canPrint; building and showing the report run
    // inside reportFailures with this window's template.
    if (isQueried())
        reportFailures(this, [&] { showReport(this, m_template, reportData()); });
}

void StockList::addCompany(ReportData &report, const QString &name) const
{
    // The company row is picked by the session's company name, so the template gets the heading of
    // the company whose documents are listed.
    QSqlQuery q =
        exec(ADOQuery1->database(), QStringLiteral("select * from company where comp_name = ?"), {session().company});
    report.addDataset(name, RowListSource::fromQuery(q));
}

Tstocklist::Tstocklist(QWidget *parent, const ModuleContext &context)
    : StockList(parent, context, 760, QStringLiteral("stocklist.fr3"))
{
    setWindowName(QStringLiteral("stocklist"));
    setWindowTitle(QStringLiteral("庫存異動"));
    title->setText(QStringLiteral("庫存異動查詢"));
    QHBoxLayout *row = firstRow();
    addProduct(row);
    addPeriod(row);
    row->addWidget(queryButton);
    // Both period boxes start at today, so a first query with no edits covers only today's lines.
    Edit1->setText(Session::today());
    Edit2->setText(Session::today());
    QHBoxLayout *sums = addControlRow();
    QWidget *owner = queryButton->parentWidget();
    Edit3 = balanceBox(QStringLiteral("上期結存"), owner);
    Edit4 = balanceBox(QStringLiteral("本期異動"), owner);
    Edit5 = balanceBox(QStringLiteral("本期結存"), owner);
    // Each box is labelled from its accessible name, which balanceBox set from its caption.
    for (QLineEdit *box : {Edit3, Edit4, Edit5}) {
        sums->addWidget(captionFor(box->accessibleName(), box, owner));
        sums->addWidget(box);
    }
    TfrmColorDBGrid1->setAccessibleName(QStringLiteral("庫存異動明細"));
    TfrmColorDBGrid1->setDataset(ADOQuery1, {{QStringLiteral("stock_date"), QStringLiteral("日期"), 95},
                                             {QStringLiteral("stock_type"), QStringLiteral("單別"), 90},
                                             {QStringLiteral("stock_no"), QStringLiteral("單號"), 115},
                                             {QStringLiteral("item_no"), QStringLiteral("產品編號"), 120},
                                             {QStringLiteral("item_name"), QStringLiteral("產品名稱"), 220},
                                             {QStringLiteral("stock_num"), QStringLiteral("數量"), 80}});
    finishControls();
}

void Tstocklist::runQuery()
{
    // The balances go back to 0 before anything is read, so if reading fails the boxes do not keep
    // the previous query's figures.
    for (QLineEdit *box : {Edit3, Edit4, Edit5})
        box->setText(QStringLiteral("0"));
    const stats::Period p = period();
    const QString item = productEdit->text().trimmed();
    // The lines and the balances come from two separate reads with the same company, product and
    // period, so the grid and the three boxes describe the same span.
    const stats::Statement s = movementLines(session().company, item, p);
    ADOQuery1->open(s.sql, s.values);
    m_movement = stockMovement(ADOQuery1->database(), session().company, item, p);
    // Kept as queried: reportData prints these, not whatever the boxes hold later.
    m_shown = {item, p.from, p.to};
}

void Tstocklist::queried()
{
    // Fills the boxes from the figures runQuery kept: opening, movement and closing go to 上期結存,
    // 本期異動 and 本期結存.
    Edit3->setText(QString::number(m_movement.opening));
    Edit4->setText(QString::number(m_movement.movement));
    Edit5->setText(QString::number(m_movement.closing));
}

ReportData Tstocklist::reportData() const
{
    ReportData report;
    // The grid's own dataset is handed over, so the printed lines are exactly the listed rows.
    report.addDataset(QStringLiteral("stocklistrep1"), std::make_shared<DatasetSource>(ADOQuery1));
    addCompany(report, QStringLiteral("stocklistrep7"));
    // The product name is read again by the queried number; m_shown.value gives an empty string if
    // nothing was queried yet.
    const QVariantMap product = productRow(ADOQuery1->database(), m_shown.value(0));
    report.setVariables({{QStringLiteral("itemno"), m_shown.value(0)},
                         {QStringLiteral("itemname"), product.value(QStringLiteral("item_name"))},
                         {QStringLiteral("date1"), m_shown.value(1)},
                         {QStringLiteral("date2"), m_shown.value(2)},
                         {QStringLiteral("num1"), m_movement.opening},
                         {QStringLiteral("num2"), m_movement.movement},
                         {QStringLiteral("num3"), m_movement.closing}});
    return report;
}

Tstocklist2::Tstocklist2(QWidget *parent, const ModuleContext &context)
    : StockList(parent, context, 780, QStringLiteral("stocklist2.fr3"))
{
    setWindowName(QStringLiteral("stocklist2"));
    setWindowTitle(QStringLiteral("庫存現量"));
    title->setText(QStringLiteral("庫存現量查詢"));
    QWidget *owner = queryButton->parentWidget();
    QHBoxLayout *row = firstRow();
    Edit3 = new DateMaskEdit(owner);
    Edit3->setAccessibleName(QStringLiteral("庫存基準日"));
    Edit3->setFixedWidth(100);
    Edit3->setText(Session::today());
    row->addWidget(captionFor(QStringLiteral("庫存基準日"), Edit3, owner));
    row->addWidget(Edit3);
    // The calendar button; its picks come back through datePicked.
    Button3 = addButton(row, QStringLiteral("日期"));
    Button3->setAccessibleName(QStringLiteral("庫存基準日日曆"));
    ComboBox1 = new QComboBox(owner);
    ComboBox1->setAccessibleName(QStringLiteral("倉庫"));
    ComboBox1->setMinimumWidth(110);
    // The blank first entry stands for every warehouse, as the note beside it says; it is added
    // before the stores are read, so it is there even if that read fails.
    ComboBox1->addItem(QString());
    reportFailures(this, [&] { ComboBox1->addItems(companyStores(ADOQuery1->database(), session().company)); });
    row->addWidget(captionFor(QStringLiteral("倉庫"), ComboBox1, owner));
    row->addWidget(ComboBox1);
    row->addWidget(note(QStringLiteral("倉庫空白代表全部"), owner));
    QHBoxLayout *second = addControlRow();
    addProduct(second);
    second->addWidget(note(QStringLiteral("產品空白代表全部"), owner));
    second->addWidget(queryButton);
    Button5 = addExportButton(second, QStringLiteral("轉 EXCEL"));
    Button5->setFixedWidth(80);
    // Export stays off until queried enables it after a listing.
    Button5->setEnabled(false);
    TfrmColorDBGrid1->setAccessibleName(QStringLiteral("庫存現量"));
    GridColumn value(QStringLiteral("stock_qty"), QStringLiteral("小計"), 100);
    // 小計 is worked out from the row: the cost is kept as text, and one that is not whole has none.
    value.shown = [this](int at, const QVariant &quantity) -> QVariant {
        // The quantity and the same row's item_cost go to stockValue; when it yields no value the
        // cell is left empty instead of showing 0.
        const std::optional<qint64> v = stockValue(
            quantity.toLongLong(), ADOQuery1->valueAt(at, ADOQuery1->fieldIndex(QStringLiteral("item_cost"))));
        return v ? QVariant(*v) : QVariant();
    };
    // The cost is kept as text; it is still a figure.
    GridColumn cost(QStringLiteral("item_cost"), QStringLiteral("成本"), 80);
    cost.alignment = Qt::AlignRight | Qt::AlignVCenter;
    TfrmColorDBGrid1->setDataset(ADOQuery1, {{QStringLiteral("item_no"), QStringLiteral("產品編號"), 150},
                                             {QStringLiteral("item_name"), QStringLiteral("產品名稱"), 300},
                                             {QStringLiteral("stock_qty"), QStringLiteral("數量"), 80},
                                             cost,
                                             value});
    connect(Button3, &QPushButton::clicked, this, &Tstocklist2::Button3Click);
    connect(MonthCalendar1, &MonthCalendar::datePicked, this, &Tstocklist2::datePicked);
    finishControls();
}

void Tstocklist2::Button3Click()
{
    // The calendar is tagged "date" and anchored at the button; datePicked ignores picks for any
    // other field.
    MonthCalendar1->showFor(nullptr, QStringLiteral("date"), Button3);
}

void Tstocklist2::datePicked(const QString &field, const QString &date)
{
    if (field != QLatin1String("date"))
        return;
    Edit3->setText(date);
    MonthCalendar1->hide();
}

void Tstocklist2::runQuery()
{
    // periodOf is given only an end date and the caption 庫存基準日, and the period's end becomes the
    // reference date.
    const stats::Period day = stats::periodOf(QString(), Edit3->text(), QString(), QStringLiteral("庫存基準日"));
    // Warehouse and product are trimmed; the notes beside their boxes say a blank one means all.
    StockOnHandFilter f{day.to, ComboBox1->currentText().trimmed(), productEdit->text().trimmed()};
    const stats::Statement s = stockOnHandStatement(session().company, f);
    ADOQuery1->open(s.sql, s.values);
    m_shown = {f.date, f.store, f.itemNo};
}

void Tstocklist2::queried()
{
    Button5->setEnabled(true);
}

ReportData Tstocklist2::reportData() const
{
    ReportData report;
    // The report gets its own row list rather than the grid's dataset, because stock_value is not
    // a field of the query but is worked out here as in the grid's 小計 column.
    auto rows = std::make_shared<RowListSource>(QStringList{QStringLiteral("item_no"), QStringLiteral("item_name"),
                                                            QStringLiteral("stock_qty"), QStringLiteral("item_cost"),
                                                            QStringLiteral("stock_value")});
    // Column positions are looked up once, before the loop over every row.
    const int no = ADOQuery1->fieldIndex(QStringLiteral("item_no"));
    const int name = ADOQuery1->fieldIndex(QStringLiteral("item_name"));
    const int qty = ADOQuery1->fieldIndex(QStringLiteral("stock_qty"));
    const int cost = ADOQuery1->fieldIndex(QStringLiteral("item_cost"));
    qint64 total = 0;
    for (int r = 0; r < ADOQuery1->recordCount(); ++r) {
        const qint64 q = ADOQuery1->valueAt(r, qty).toLongLong();
        const std::optional<qint64> v = stockValue(q, ADOQuery1->valueAt(r, cost));
        // Rows without a value add nothing: with values 36 and none, num1 is 36.
        total += v.value_or(0);
        rows->appendRow(QVariantList{ADOQuery1->valueAt(r, no), ADOQuery1->valueAt(r, name), q,
                                     ADOQuery1->valueAt(r, cost), v ? QVariant(*v) : QVariant()});
    }
    report.addDataset(QStringLiteral("stocklist2rep1"), rows);
    addCompany(report, QStringLiteral("stocklist2rep7"));
    // The variables come from m_shown, the filters as queried.
    report.setVariables({{QStringLiteral("date1"), m_shown.value(0)},
                         {QStringLiteral("store"), m_shown.value(1)},
                         {QStringLiteral("itemno"), m_shown.value(2)},
                         {QStringLiteral("num1"), total}});
    return report;
}

} // namespace orl

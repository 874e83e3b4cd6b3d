/*
 * Charging window built on ServiceWindow, which supplies the header and charged-item datasets.
 * This file adds the category and item pick lists of the lines grid, the price filled in when a
 * line's item changes, the multi-select item lookup and the print data. setDefaults loads the
 * company's categories once. lineMoved rebuilds both pick lists whenever the current line moves or
 * the lines reset, and lineChanged reacts to edits of the current row. m_filling marks writes made
 * by this code, so the rowChanged they raise is ignored.
 */
#include "tnumservice.h"

#include "framework/formkit.h"
#include "framework/lookups.h"
#include "framework/reporting.h"

#include "core/datamodule.h"
#include "core/session.h"
#include "report/reportpreview.h"
#include "report/reportsource.h"

#include <QPushButton>

namespace orl {

namespace {

DocumentSpec chargeSpec()
{
    DocumentSpec s;
    s.windowName = QStringLiteral("numservice");
    s.title = QStringLiteral("收費作業");
    s.lineColumns = {{QStringLiteral("item_cat"), QStringLiteral("類別"), 161},
                     {QStringLiteral("item_name"), QStringLiteral("項目"), 220},
                     {QStringLiteral("item_p"), QStringLiteral("費用"), 100}};
    return s;
}

// Returns the item names of one category of the session's company, ordered by sn and then by name.
QStringList itemNames(const QString &category)
{
    QStringList names;
    reportFailures(nullptr, [&] {
        QSqlQuery q = exec(TDataModule1::CUSConnection1(),
                           QStringLiteral("select item_name from service_list where comp = ? and item_cat = ? "
                                          "order by sn, item_name"),
                           {session().company, category});
        while (q.next())
            names << q.value(0).toString();
    });
    return names;
}

} // namespace

Tnumservice::Tnumservice(QWidget *parent, const ModuleContext &context)
    : ServiceWindow(chargeSpec(), chargeKind(), QStringLiteral("收費明細"), parent, context)
    , serviceQuery(header())
    , itemQuery(lines())
    , TfrmColorDBGrid1(linesGrid())
{
    resize(1040, 680);
    connect(Button6, &QPushButton::clicked, this, &Tnumservice::Button6Click);
    // Edits go to lineChanged, while scrolling and a reset of the rows both go to lineMoved, so
    // the pick lists follow the current line.
    connect(itemQuery, &Dataset::rowChanged, this, &Tnumservice::lineChanged);
    connect(itemQuery, &Dataset::afterScroll, this, &Tnumservice::lineMoved);
    connect(itemQuery, &Dataset::rowsReset, this, &Tnumservice::lineMoved);
    FormCreate();
}

void Tnumservice::setDefaults()
{
    // The base defaults run first, then the category list is filled for the first pick-list
    // column.
    ServiceWindow::setDefaults();
    // Read once, as the window opens.
    reportFailures(this, [&] {
        QSqlQuery q =
            exec(serviceQuery->database(),
                 QStringLiteral("select distinct item_cat from service_list where comp = ? order by item_cat"),
                 {session().company});
        while (q.next())
            m_categories << q.value(0).toString();
    });
}

void Tnumservice::updateControls()
{
    ServiceWindow::updateControls();
    // After the base has set its controls, the pick lists are rebuilt for the current line.
    lineMoved();
}

QStringList Tnumservice::itemsOfLine() const
{
    // An empty lines dataset offers no items rather than querying with an empty category.
    return itemQuery->isEmpty() ? QStringList() : itemNames(itemQuery->text(QStringLiteral("item_cat")));
}

void Tnumservice::lineMoved()
{
    // The grid gets its columns once the window is made.
    if (!TfrmColorDBGrid1->model() || TfrmColorDBGrid1->model()->columnCount() < 2)
        return;
    // Columns 0 and 1 are the category and item columns of the lines grid.
    TfrmColorDBGrid1->setPickList(0, m_categories);
    // The remembered category and item are what lineChanged compares against, so moving onto a
    // line is not taken as an edit of it.
    m_lineCategory = itemQuery->isEmpty() ? QString() : itemQuery->text(QStringLiteral("item_cat"));
    m_lineItem = itemQuery->isEmpty() ? QString() : itemQuery->text(QStringLiteral("item_name"));
    TfrmColorDBGrid1->setPickList(1, itemsOfLine());
}

void Tnumservice::lineChanged(int row)
{
    // Only an edit of the current row in edit state counts; writes made while m_filling is set
    // never start a second lookup.
    if (m_filling || row < 0 || row != itemQuery->recNo() || !itemQuery->isEditing())
        return;
    const QString category = itemQuery->text(QStringLiteral("item_cat"));
    const QString item = itemQuery->text(QStringLiteral("item_name"));
    // A new category first rebuilds the item list: changing A to B lists B's items before the item
    // check below.
    if (category != m_lineCategory) {
        m_lineCategory = category;
        TfrmColorDBGrid1->setPickList(1, itemNames(category));
    }
    // If only the category changed and the item name stayed the same, no price is looked up.
    if (item == m_lineItem)
        return;
    m_lineItem = item;
    // The amount of the chosen charge item; none matching leaves it empty.
    m_filling = true;
    // The flag is set before setValue, which raises rowChanged again; without it lineChanged would
    // run once more for its own write.
    reportFailures(this, [&] {
        const QVariant amount =
            scalar(serviceQuery->database(),
                   QStringLiteral("select item_p from service_list where comp = ? and item_cat = ? and item_name = ?"),
                   {session().company, category, item});
        itemQuery->setValue(QStringLiteral("item_p"), amount.isValid() ? amount : QVariant());
    });
    m_filling = false;
}

void Tnumservice::Button6Click()
{
    // With no header row there is no document to add lines to, so the lookup is not opened.
    if (serviceQuery->isEmpty())
        return;
    Tshsitem2 lookup(this);
    lookup.exec();
    itemsPicked(lookup);
}

void Tnumservice::itemsPicked(const Tsbase &lookup)
{
    const std::vector<QVariantMap> rows = lookup.pickedRows();
    if (rows.empty())
        return;
    m_filling = true;
    reportFailures(this, [&] {
        // A line still being edited is posted first, so its pending edit is stored before new rows
        // are appended.
        if (itemQuery->isEditing())
            itemQuery->post();
        // Each picked row becomes one appended and posted line with its own category, name and
        // price; picking the same item twice gives two lines.
        for (const QVariantMap &r : rows) {
            itemQuery->append();
            itemQuery->setValue(QStringLiteral("item_cat"), r.value(QStringLiteral("item_cat")));
            itemQuery->setValue(QStringLiteral("item_name"), r.value(QStringLiteral("item_name")));
            itemQuery->setValue(QStringLiteral("item_p"), r.value(QStringLiteral("item_p")));
            itemQuery->post();
        }
    });
    m_filling = false;
    // lineMoved runs after m_filling is cleared, so the remembered category and item match the
    // current line.
    lineMoved();
    // As the enrolment window does: what was picked shows in the totals at once.
    recompute();
}

ReportData Tnumservice::serviceReportData(const QString &serNo) const
{
    ReportData report;
    // readServicePrint calls back once per stored part with its rows, and each part becomes a
    // dataset named "nservice1" followed by the part.
    const ServicePaid paid = readServicePrint(
        serviceQuery->database(), session().company, kind(), serNo, [&](const QString &part, QSqlQuery &rows) {
            report.addDataset(QStringLiteral("nservice1") + part, RowListSource::fromQuery(rows));
        });
    report.setVariable(QStringLiteral("par_mon"), paid.prepaid);
    report.setVariable(QStringLiteral("ser_num"), paid.received);
    return report;
}

void Tnumservice::toolbarsbprintClick()
{
    // Printing reads the document stored under the current number.
    reportFailures(this, [&] { showReport(this, QStringLiteral("nservice1.fr3"), serviceReportData(number())); });
}

} // namespace orl

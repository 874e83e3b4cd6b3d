/*
 * Charge-item list built on TReportList. The constructor fills the category box from the company's
 * charge categories and binds the grid to ADOQuery1. runQuery opens the lines of the chosen period
 * and category and remembers those inputs. queried enables the document button once a query has
 * run. reportData hands the dataset, the company and the remembered inputs to slist1.fr3.
 */
#include "tserlist1.h"

#include "framework/formkit.h"
#include "framework/opendocument.h"
#include "framework/reporting.h"

#include "core/sqldialect.h"
#include "report/datasetsource.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orl {

Tserlist1::Tserlist1(QWidget *parent, const ModuleContext &context)
    : TReportList(parent, context, 961, QStringLiteral("slist1.fr3"))
{
    setWindowName(QStringLiteral("serlist1"));
    setWindowTitle(QStringLiteral("收費項目統計"));
    title->setText(QStringLiteral("收費項目統計"));
    QHBoxLayout *row = firstRow();
    addPeriod(row);
    ComboBox1 = new QComboBox(body);
    ComboBox1->setEditable(true);
    ComboBox1->setAccessibleName(QStringLiteral("服務類別"));
    ComboBox1->setMinimumWidth(140);
    // If loading the categories fails, the failure is reported; the box stays editable, so a
    // category can still be typed.
    reportFailures(this, [&] {
        const stats::Statement cats = stats::chargeCategories(session().company);
        QSqlQuery q = exec(ADOQuery1->database(), cats.sql, cats.values);
        while (q.next())
            ComboBox1->addItem(q.value(0).toString());
    });
    // No category is selected at the start, so the box's text begins empty.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(QString());
    row->addWidget(captionFor(QStringLiteral("服務類別"), ComboBox1, body));
    row->addWidget(ComboBox1);
    row->addWidget(queryButton);
    Button3 = addButton(row, QStringLiteral("查詢單據"));
    // The button stays disabled until queried runs, so it cannot act before any rows have been
    // fetched.
    Button3->setEnabled(false);
    Button4 = addExportButton(row, QStringLiteral("匯出EXCEL"));
    connect(Button3, &QPushButton::clicked, this, &Tserlist1::Button3Click);
    TfrmColorDBGrid1->setAccessibleName(QStringLiteral("收費項目"));
    TfrmColorDBGrid1->setDataset(ADOQuery1, {{QStringLiteral("ser_no"), QStringLiteral("單號"), 84},
                                             {QStringLiteral("ser_date"), QStringLiteral("日期"), 84},
                                             {QStringLiteral("item_cat"), QStringLiteral("類別"), 100},
                                             {QStringLiteral("item_name"), QStringLiteral("項目"), 211},
                                             {QStringLiteral("item_p"), QStringLiteral("費用"), 80},
                                             {QStringLiteral("ser_ip"), QStringLiteral("客戶編號"), 107},
                                             {QStringLiteral("ser_att"), QStringLiteral("會員名稱"), 103},
                                             {QStringLiteral("ser_tel1"), QStringLiteral("電話"), 159}});
    finishControls();
}

void Tserlist1::runQuery()
{
    const stats::Period p = period();
    // Surrounding spaces are trimmed from the category before it is passed to the statement.
    const QString category = ComboBox1->currentText().trimmed();
    const stats::Statement s = stats::chargeItemLines(session().company, p, category);
    ADOQuery1->open(s.sql, s.values);
    // The inputs are stored as they were queried, so anything typed into the boxes afterwards does
    // not change date1, date2 or stype on the print.
    m_shown = {p.from, p.to, category};
}

void Tserlist1::queried()
{
    Button3->setEnabled(true);
}

void Tserlist1::Button3Click()
{
    // An empty result has no current line and so no document to open.
    if (ADOQuery1->isEmpty())
        return;
    // Lines are of charge documents only; the charging window opens under its own code and rights.
    openServiceDocument(this, QStringLiteral("查詢單據"), QStringLiteral("銷售"),
                        ADOQuery1->text(QStringLiteral("ser_no")).trimmed());
}

ReportData Tserlist1::reportData() const
{
    ReportData report;
    // The report reads its rows straight from ADOQuery1, so it prints what the grid holds.
    report.addDataset(QStringLiteral("slist1rep1"), std::make_shared<DatasetSource>(ADOQuery1));
    addCompany(report, QStringLiteral("slist1rep7"));
    // Before any query m_shown is empty, and value returns an empty string, so all three variables
    // are then empty.
    report.setVariable(QStringLiteral("date1"), m_shown.value(0));
    report.setVariable(QStringLiteral("date2"), m_shown.value(1));
    report.setVariable(QStringLiteral("stype"), m_shown.value(2));
    return report;
}

} // namespace orl

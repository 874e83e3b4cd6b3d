/*
 * A report list of agreements whose expiry date falls in a chosen period. runQuery opens ADOQuery1
 * with the stats::expiringAgreements statement and keeps the period it used. queried enables the
 * button that opens the current agreement in the rent1_F window. reportData passes that kept
 * period to the report.
 */
#include "trelist3.h"

#include "framework/shellservices.h"

#include "report/datasetsource.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace orl {

Trelist3::Trelist3(QWidget *parent, const ModuleContext &context)
    : TReportList(parent, context, 953, QStringLiteral("rlist3.fr3"))
{
    setWindowName(QStringLiteral("relist3"));
    setWindowTitle(QStringLiteral("會員到期統計"));
    title->setText(QStringLiteral("會員到期統計"));
    QHBoxLayout *row = firstRow();
    addPeriod(row);
    row->addWidget(queryButton);
    Button3 = addButton(row, QStringLiteral("調閱單據"));
    // Off until the first query has run.
    Button3->setEnabled(false);
    Button4 = addExportButton(row, QStringLiteral("匯出 EXCEL"));
    connect(Button3, &QPushButton::clicked, this, &Trelist3::Button3Click);
    TfrmColorDBGrid1->setAccessibleName(QStringLiteral("入會單"));
    TfrmColorDBGrid1->setDataset(ADOQuery1, {{QStringLiteral("rent_fdate"), QStringLiteral("到期日"), 90},
                                             {QStringLiteral("rent_no"), QStringLiteral("入會單號"), 110},
                                             {QStringLiteral("rent_ip"), QStringLiteral("客戶編號"), 100},
                                             {QStringLiteral("rent_name"), QStringLiteral("客戶名稱"), 160},
                                             {QStringLiteral("rent_money"), QStringLiteral("會費"), 90}});
    finishControls();
}

void Trelist3::runQuery()
{
    const stats::Period p = period();
    const stats::Statement s = stats::expiringAgreements(session().company, p);
    ADOQuery1->open(s.sql, s.values);
    // Stored after open, so the report's dates belong to the listed rows.
    m_period = p;
}

void Trelist3::queried()
{
    Button3->setEnabled(true);
}

void Trelist3::Button3Click()
{
    // With no rows there is no agreement number to open.
    if (ADOQuery1->isEmpty())
        return;
    // The fee window opens under its own code, so its own rights apply.
    openDocumentModule(this, QStringLiteral("調閱單據"), QStringLiteral("rent1_F"), QStringLiteral("F01"),
                       ADOQuery1->text(QStringLiteral("rent_no")).trimmed());
}

ReportData Trelist3::reportData() const
{
    ReportData report;
    report.addDataset(QStringLiteral("rlist3rep1"), std::make_shared<DatasetSource>(ADOQuery1));
    addMemberFollower(report, QStringLiteral("rlist3rep2"), QStringLiteral("rlist3rep1"), QStringLiteral("rent_ip"));
    addCompany(report, QStringLiteral("rlist3rep7"));
    // This list has no member range, so both member bounds are blank.
    report.setVariables({{QStringLiteral("cusno1"), QString()},
                         {QStringLiteral("cusno2"), QString()},
                         {QStringLiteral("date1"), m_period.from},
                         {QStringLiteral("date2"), m_period.to}});
    return report;
}

} // namespace orl

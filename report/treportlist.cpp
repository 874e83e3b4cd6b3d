/*
 * Wires a statistics list to its report template. Printing and the design button both pass the
 * same template path together with a fresh call of reportData(), so each one sees the data as it
 * stands at that moment. The two helpers let a subclass's reportData() add the current company's
 * row, and a follower dataset that runs one member query for each master row.
 */
#include "treportlist.h"

#include "datasetsource.h"
#include "reportdesigner.h"
#include "reportpreview.h"

#include "framework/formkit.h"
#include "framework/reporting.h"

#include "core/session.h"
#include "core/sqldialect.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace orl {

TReportList::TReportList(QWidget *parent, const ModuleContext &context, int gridWidth, const QString &templateFile)
    : TStatList(parent, context, Options{gridWidth, true})
    , m_template(templateFile)
{
    // A fixed 14 by 14 button with no caption and no focus, so its accessible name is its only
    // label. setAutoDefault(false) keeps it from becoming the default button when Enter is
    // pressed.
    designButton = new QPushButton(this);
    designButton->setObjectName(QStringLiteral("designButton"));
    designButton->setAccessibleName(QStringLiteral("報表設計"));
    designButton->setFixedSize(14, 14);
    designButton->setAutoDefault(false);
    designButton->setFocusPolicy(Qt::NoFocus);
    firstRow()->addWidget(designButton, 0, Qt::AlignTop);
    connect(designButton, &QPushButton::clicked, this, &TReportList::designButtonClick);
}

void TReportList::designButtonClick()
{
    // The designer edits the template printing loads, so a change shows in the next print.
    designReport(this, m_template, reportData());
}

void TReportList::printReport()
{
    reportFailures(this, [&] { showReport(this, m_template, reportData()); });
}

void TReportList::addCompany(ReportData &report, const QString &name) const
{
    // The company comes from the session when the report data is built, not when the report
    // prints.
    QSqlQuery q =
        exec(ADOQuery1->database(), QStringLiteral("select * from company where comp_name = ?"), {session().company});
    report.addDataset(name, RowListSource::fromQuery(q));
}

void TReportList::addMemberFollower(ReportData &report, const QString &name, const QString &master,
                                    const QString &memberField) const
{
    const QSqlDatabase db = ADOQuery1->database();
    const QString company = session().company;
    const std::shared_ptr<const ReportSource> rows = report.dataset(master);
    // The lambda holds copies of the connection, the company and the master source, so it can
    // still run after this method returns. For each master row it reads memberField from that row
    // and runs the member statement built from the value.
    report.addFollower(name, master, [db, company, rows, memberField](int masterRow) -> ReportData::SourcePtr {
        const stats::Statement s = stats::memberOf(company, rows->value(masterRow, memberField).toString());
        QSqlQuery q = exec(db, s.sql, s.values);
        return RowListSource::fromQuery(q);
    });
}

} // namespace orl

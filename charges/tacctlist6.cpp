/*
 * Daily receipts list built on TStatList. The constructor sets both ends of the period to today's
 * date and binds the grid's eight columns to ADOQuery1. runQuery then reopens that dataset with
 * the statement stats::dailyReceipts builds from the session's company and the chosen period, so
 * each query replaces the rows shown.
 */
#include "tacctlist6.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace orl {

Tacctlist6::Tacctlist6(QWidget *parent, const ModuleContext &context)
    : TStatList(parent, context, Options{961, false})
{
    setWindowName(QStringLiteral("acctlist6"));
    setWindowTitle(QStringLiteral("每日收款統計表"));
    title->setText(QStringLiteral("每日收款統計表"));
    addPeriod(firstRow(), QStringLiteral("統計期間從"));
    // Both date boxes start at today's date, so a query made at once covers today alone.
    Edit1->setText(Session::today());
    Edit2->setText(Session::today());
    firstRow()->addWidget(queryButton);
    TfrmColorDBGrid1->setAccessibleName(QStringLiteral("收款單據"));
    TfrmColorDBGrid1->setDataset(ADOQuery1, {{QStringLiteral("acct_date"), QStringLiteral("日期"), 81},
                                             {QStringLiteral("acct_no"), QStringLiteral("單號"), 82},
                                             {QStringLiteral("acct_ip"), QStringLiteral("對象編號"), 101},
                                             {QStringLiteral("acct_name"), QStringLiteral("對象名稱"), 213},
                                             {QStringLiteral("acct_cash"), QStringLiteral("現金金額"), 83},
                                             {QStringLiteral("acct_checknum"), QStringLiteral("支票金額"), 82},
                                             {QStringLiteral("acct_other"), QStringLiteral("匯款金額"), 81},
                                             {QStringLiteral("acct_money"), QStringLiteral("收款金額"), 77}});
    finishControls();
}

void Tacctlist6::runQuery()
{
    // The statement keeps its SQL and its bound values apart, and open takes both, so the company
    // and dates travel as values rather than as text inside the SQL.
    const stats::Statement s = stats::dailyReceipts(session().company, period());
    ADOQuery1->open(s.sql, s.values);
}

} // namespace orl

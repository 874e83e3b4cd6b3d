/*
 * A report list of fee bills, filtered by period, member number range and collection state and
 * shown in a grid that also feeds the printed report, address labels and the mail window. runQuery
 * builds a stats::FeeBillFilter from the controls, opens ADOQuery1 with the statement it yields
 * and keeps that filter in m_filter. queried then reads the totals from the listed rows and
 * enables the label and mail buttons when their services exist. labelRows and Button7Click both
 * walk the rows of ADOQuery1, and labelRows and reportData reuse m_filter and m_totals, so they
 * describe the listed bills rather than what the controls hold now.
 */
#include "trelist1.h"

#include "framework/formkit.h"
#include "framework/reporting.h"
#include "framework/shellservices.h"

#include "core/mailhandoff.h"
#include "core/sqldialect.h"
#include "framework/moduleregistry.h"
#include "report/datasetsource.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orl {

Trelist1::Trelist1(QWidget *parent, const ModuleContext &context)
    : TReportList(parent, context, 961, QStringLiteral("rlist1.fr3"))
{
    setWindowName(QStringLiteral("relist1"));
    setWindowTitle(QStringLiteral("會員年費統計"));
    title->setText(QStringLiteral("會員年費統計"));
    QHBoxLayout *row = firstRow();
    addPeriod(row);
    Edit3 = new QLineEdit(body);
    Edit4 = new QLineEdit(body);
    Edit3->setAccessibleName(QStringLiteral("客戶編號從"));
    Edit4->setAccessibleName(QStringLiteral("客戶編號到"));
    row->addWidget(captionFor(QStringLiteral("客戶編號"), Edit3, body));
    row->addWidget(Edit3);
    Button3 = addButton(row, QStringLiteral("瀏覽"));
    row->addWidget(captionFor(QStringLiteral("到"), Edit4, body));
    row->addWidget(Edit4);
    Button4 = addButton(row, QStringLiteral("瀏覽"));
    for (QLineEdit *box : {Edit3, Edit4})
        box->setFixedWidth(100);
    Button3->setAccessibleName(QStringLiteral("瀏覽客戶編號從"));
    Button4->setAccessibleName(QStringLiteral("瀏覽客戶編號到"));
    // The browse buttons work only when the shell offers pickMember; Button3Click and Button4Click
    // check for it again before calling it.
    for (QPushButton *b : {Button3, Button4})
        b->setEnabled(bool(shellServices().pickMember));
    QHBoxLayout *second = addControlRow();
    ComboBox1 = new QComboBox(body);
    ComboBox1->setAccessibleName(QStringLiteral("選取"));
    ComboBox1->addItems({QStringLiteral("未收"), QStringLiteral("已收"), QStringLiteral("全部")});
    second->addWidget(captionFor(QStringLiteral("選取"), ComboBox1, body));
    second->addWidget(ComboBox1);
    second->addWidget(queryButton);
    Button5 = addButton(second, QStringLiteral("列印標籤"));
    // Stays off until queried finds the memberLabelRows service.
    Button5->setEnabled(false);
    Button6 = addExportButton(second, QStringLiteral("匯出EXCEL"));
    Button7 = addButton(second, QStringLiteral("發送電子報"));
    // Stays off until queried finds both the sendmail module and the openModule service.
    Button7->setEnabled(false);
    // The totals go to the report only.
    Edit5 = new QLineEdit(body);
    Edit6 = new QLineEdit(body);
    Edit7 = new QLineEdit(body);
    // The boxes are never shown or typed into; queried writes the three totals into them.
    for (QLineEdit *box : {Edit5, Edit6, Edit7}) {
        box->setReadOnly(true);
        box->hide();
    }
    connect(Button3, &QPushButton::clicked, this, &Trelist1::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &Trelist1::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &Trelist1::Button5Click);
    connect(Button7, &QPushButton::clicked, this, &Trelist1::Button7Click);
    // The receipt number is a hidden grid column, so it is in the grid's column list without
    // taking screen space.
    GridColumn receipt{QStringLiteral("acct_no"), QStringLiteral("收款單號"), 100};
    receipt.visible = false;
    TfrmColorDBGrid1->setAccessibleName(QStringLiteral("會費單"));
    TfrmColorDBGrid1->setDataset(ADOQuery1, {{QStringLiteral("stock_type"), QStringLiteral("單別"), 60},
                                             {QStringLiteral("stock_no"), QStringLiteral("單號"), 110},
                                             {QStringLiteral("stock_date"), QStringLiteral("日期"), 90},
                                             {QStringLiteral("stock_ip"), QStringLiteral("客戶編號"), 100},
                                             {QStringLiteral("stock_sum"), QStringLiteral("會費"), 90},
                                             {QStringLiteral("stock_text"), QStringLiteral("稅金"), 80},
                                             {QStringLiteral("stock_total"), QStringLiteral("合計"), 90},
                                             {QStringLiteral("stock_ar"), QStringLiteral("未收金額"), 90},
                                             {QStringLiteral("stock_ivno"), QStringLiteral("發票號碼"), 120},
                                             receipt});
    finishControls();
}

void Trelist1::Button3Click()
{
    // When the picker yields no member, the box keeps its text.
    if (const auto &pick = shellServices().pickMember)
        if (const std::optional<PickedMember> m = pick(this))
            Edit3->setText(m->number);
}

void Trelist1::Button4Click()
{
    if (const auto &pick = shellServices().pickMember)
        if (const std::optional<PickedMember> m = pick(this))
            Edit4->setText(m->number);
}

void Trelist1::runQuery()
{
    // Both member numbers are trimmed, so padded input filters the same as unpadded input; either
    // may be empty.
    stats::FeeBillFilter f;
    f.period = period();
    f.memberFrom = Edit3->text().trimmed();
    f.memberTo = Edit4->text().trimmed();
    f.collection = stats::collectionOf(ComboBox1->currentText());
    const stats::Statement s = stats::feeBills(session().company, f);
    ADOQuery1->open(s.sql, s.values);
    // The filter is stored only after open returns. If open throws, m_filter keeps the filter of
    // the rows already listed.
    m_filter = f;
}

void Trelist1::queried()
{
    // Totals come from the listed rows, so they follow the last query and not the current state of
    // the controls.
    m_totals = stats::feeTotals(*ADOQuery1);
    Edit5->setText(QString::number(m_totals.outstanding));
    Edit6->setText(QString::number(m_totals.collected));
    Edit7->setText(QString::number(m_totals.total));
    Button5->setEnabled(bool(shellServices().memberLabelRows));
    // Mail needs both the sendmail module and a way to open it.
    Button7->setEnabled(modules().has(QStringLiteral("sendmail")) && bool(shellServices().openModule));
}

void Trelist1::Button7Click()
{
    // Without a query there are no rows to hand over.
    if (!isQueried())
        return;
    MailDraft draft;
    QHash<QString, qsizetype> at; // member number: its entry
    const int ip = ADOQuery1->fieldIndex(QStringLiteral("stock_ip"));
    const int no = ADOQuery1->fieldIndex(QStringLiteral("stock_no"));
    // Groups bills by trimmed member number, keeping members in first-seen order. For example,
    // rows (A,1), (B,2), (A,3) give A with bills 1 and 3, then B with bill 2. Rows whose member
    // number is blank are skipped.
    for (int r = 0; r < ADOQuery1->recordCount(); ++r) {
        const QString member = ADOQuery1->valueAt(r, ip).toString().trimmed();
        if (member.isEmpty())
            continue;
        if (!at.contains(member)) {
            at.insert(member, draft.members.size());
            draft.members << MailHandoffEntry{member, {}};
        }
        draft.members[at.value(member)].bills << ADOQuery1->valueAt(r, no).toString().trimmed();
    }
    MailHandoff::instance().hand(draft);
    // The empty last argument opens the mail window without a document to show.
    openDocumentModule(this, QStringLiteral("發送電子報"), QStringLiteral("sendmail"), QStringLiteral("B07"),
                       QString());
}

LabelList Trelist1::labelRows() const
{
    // The members of all listed bills in one read, not one read per bill.
    QHash<QString, QVariantMap> members;
    // Reads with m_filter, the filter of the listed bills, so members match the grid even if the
    // boxes changed since the query.
    const stats::Statement s = stats::feeBillMembers(session().company, m_filter);
    QSqlQuery q = exec(ADOQuery1->database(), s.sql, s.values);
    // Keys are trimmed, the same way the bill rows are trimmed below. If a member number comes
    // back twice, the later row replaces the earlier one.
    while (q.next())
        members.insert(q.value(0).toString().trimmed(),
                       {{QStringLiteral("cus_add"), q.value(1)}, {QStringLiteral("cus_tel1"), q.value(2)}});
    LabelList list;
    const int ip = ADOQuery1->fieldIndex(QStringLiteral("stock_ip"));
    const int name = ADOQuery1->fieldIndex(QStringLiteral("stock_name"));
    // One label per row, so a member with three listed bills gets three labels. A member missing
    // from the read gets an empty map.
    for (int r = 0; r < ADOQuery1->recordCount(); ++r) {
        const QVariant no = ADOQuery1->valueAt(r, ip);
        list.addBill({{QStringLiteral("stock_ip"), no}, {QStringLiteral("stock_name"), ADOQuery1->valueAt(r, name)}},
                     members.value(no.toString().trimmed()));
    }
    return list;
}

void Trelist1::Button5Click()
{
    const auto &labels = shellServices().memberLabelRows;
    if (!isQueried() || !labels)
        return;
    LabelList rows;
    // The rows reach the label service only when building them raised no failure.
    if (reportFailures(this, [&] { rows = labelRows(); }))
        labels(this, rows);
}

ReportData Trelist1::reportData() const
{
    ReportData report;
    report.addDataset(QStringLiteral("rlist1rep1"), std::make_shared<DatasetSource>(ADOQuery1));
    // The member dataset follows rlist1rep1 through stock_ip.
    addMemberFollower(report, QStringLiteral("rlist1rep2"), QStringLiteral("rlist1rep1"), QStringLiteral("stock_ip"));
    addCompany(report, QStringLiteral("rlist1rep7"));
    // num1 to num3 are the outstanding, collected and total amounts. The member bounds and dates
    // come from m_filter, so the report header shows what was queried.
    report.setVariables({{QStringLiteral("num1"), m_totals.outstanding},
                         {QStringLiteral("num2"), m_totals.collected},
                         {QStringLiteral("num3"), m_totals.total},
                         {QStringLiteral("cusno1"), m_filter.memberFrom},
                         {QStringLiteral("cusno2"), m_filter.memberTo},
                         {QStringLiteral("date1"), m_filter.period.from},
                         {QStringLiteral("date2"), m_filter.period.to}});
    return report;
}

} // namespace orl

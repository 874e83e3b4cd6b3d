/*
 * Prepayment window built on DocumentWindow from prepaymentSpec. It shows a header row in premoney
 * and, for display only, the usage rows in service_par. buildLayout lays out the header form and
 * the usage tab and wires the buttons. updateControls keeps the member field writable only while
 * adding and locks the typed fields once the document is approved. Saving and deleting go to
 * savePrepayment and deletePrepayment, each preceded by a refusal check. Printing reads the
 * prepayment, its usage and the company rows again from the database under the current number.
 */
#include "tpremon.h"

#include "framework/docsave.h"
#include "framework/formkit.h"
#include "framework/lookups.h"
#include "framework/opendocument.h"
#include "framework/reporting.h"

#include "core/datamodule.h"
#include "core/prepayments.h"
#include "core/sqldialect.h"
#include "report/reportpreview.h"
#include "report/reportsource.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orl {

namespace {

// Both the window's lines and the print's second dataset use this statement, so both order the
// usage rows by date, then charge document number, then sn.
const char *const kUsage = "select * from service_par where comp = ? and par_no = ? order by par_date, ser_no, sn";

DocumentSpec prepaymentSpec()
{
    DocumentSpec s;
    s.windowName = QStringLiteral("premon");
    s.title = QStringLiteral("會員預收款");
    s.kind = DocumentKind::Prepayment;
    s.headerTable = QStringLiteral("premoney");
    // par_no sorts descending, so the newest numbers come first in the document list.
    s.listSql = QStringLiteral("select rid, par_no from premoney where comp = ? order by par_no desc");
    // The usage rows are written by the charging and enrolment windows; here they are only shown.
    s.linesTable = QStringLiteral("service_par");
    s.linesSql = QLatin1String(kUsage);
    s.lineColumns = {{QStringLiteral("ser_type"), QStringLiteral("單別"), 65},
                     {QStringLiteral("ser_no"), QStringLiteral("單號"), 75},
                     {QStringLiteral("par_date"), QStringLiteral("日期"), 109},
                     {QStringLiteral("par_mon"), QStringLiteral("取用金額"), 80},
                     {QStringLiteral("par_meno"), QStringLiteral("備註"), 362}};
    s.party = {{QStringLiteral("par_ip"), QStringLiteral("cus_no")},
               {QStringLiteral("par_name"), QStringLiteral("cus_name")}};
    s.panelColour = moduleColours().moneyGreen;
    s.documentLookup = [](QWidget *parent, const QString &search) {
        return std::make_unique<Tshpre>(parent, LookupArgs{QString(), search, {}, {}, {}});
    };
    s.partyLookup = [](QWidget *parent, const QString &search) {
        return std::make_unique<Tshcus>(parent, LookupArgs{QString(), search, {}, {}, {}});
    };
    return s;
}

} // namespace

Tpremon::Tpremon(QWidget *parent, const ModuleContext &context)
    : DocumentWindow(prepaymentSpec(), parent, context)
    , premonQuery(header())
    , serparQuery(lines())
    , TfrmColorDBGrid1(linesGrid())
    , MonthCalendar1(calendar())
{
    resize(1040, 680);
    buildLayout();
    FormCreate();
}

void Tpremon::buildLayout()
{
    QFrame *panel = headerPanel(body, definition().panelColour);
    auto *grid = static_cast<QGridLayout *>(panel->layout());
    using F = FormField;
    // Each inner list is one form row, and the memo spans five columns. par_date and par_no are
    // read-only because the date comes from the calendar and the number is proposed from it; the
    // balance par_armon is read-only as well.
    const FormBoxes head = layoutForm(
        grid, premonQuery,
        {{{QStringLiteral("日期"), QStringLiteral("par_date"), F::ReadOnly, 1, QStringLiteral("日期"),
           QStringLiteral("DBEdit1")},
          {QStringLiteral("單號"), QStringLiteral("par_no"), F::ReadOnly, 1, QStringLiteral("瀏覽"),
           QStringLiteral("DBEdit2"), QStringLiteral("瀏覽預收款")},
          {QStringLiteral("會員編號"), QStringLiteral("par_ip"), F::Text, 1, QStringLiteral("瀏覽"),
           QStringLiteral("DBEdit3"), QStringLiteral("瀏覽會員")}},
         {{QStringLiteral("會員名稱"), QStringLiteral("par_name"), F::ReadOnly, 1, {}, QStringLiteral("DBEdit4")},
          {QStringLiteral("電話"), QStringLiteral("par_tel"), F::Text, 1, {}, QStringLiteral("DBEdit7")}},
         {{QStringLiteral("收款金額"), QStringLiteral("par_ar"), F::Amount, 1, {}, QStringLiteral("DBEdit5")},
          {QStringLiteral("預收餘額"), QStringLiteral("par_armon"), F::ReadOnly, 1, {}, QStringLiteral("DBEdit6")},
          {QStringLiteral("稅別"),
           QStringLiteral("par_invtype"),
           F::Choice,
           1,
           {},
           QStringLiteral("DBComboBox2"),
           {},
           {QStringLiteral("免稅"), QStringLiteral("內含"), QStringLiteral("外加")}}},
         {{QStringLiteral("統編"), QStringLiteral("par_invname"), F::Text, 1, {}, QStringLiteral("DBEdit8")},
          {QStringLiteral("單位名稱"), QStringLiteral("par_invtitle"), F::Text, 1, {}, QStringLiteral("DBEdit9")},
          {QStringLiteral("發票號碼"), QStringLiteral("par_ivno"), F::Text, 1, {}, QStringLiteral("DBEdit10")}},
         {{QStringLiteral("備註"), QStringLiteral("par_memo"), F::Text, 5, {}, QStringLiteral("DBEdit11")}}});
    // These seven boxes and the operator combo added below are the ones updateControls locks on an
    // approved prepayment; date, number, member and balance are handled apart.
    for (const char *f : {"par_tel", "par_ar", "par_invtype", "par_invname", "par_invtitle", "par_ivno", "par_memo"})
        m_headerBoxes.push_back(head.box(QLatin1String(f)));
    DBEdit1 = head.edit(QStringLiteral("par_date"));
    DBEdit2 = head.edit(QStringLiteral("par_no"));
    DBEdit3 = head.edit(QStringLiteral("par_ip"));
    DBEdit4 = head.edit(QStringLiteral("par_name"));
    DBEdit5 = head.edit(QStringLiteral("par_ar"));
    DBEdit6 = head.edit(QStringLiteral("par_armon"));
    DBEdit6->setAlignment(Qt::AlignRight);
    Button1 = head.button(QStringLiteral("par_date"));
    Button2 = head.button(QStringLiteral("par_no"));
    Button3 = head.button(QStringLiteral("par_ip"));
    // The operator box is built by hand rather than through layoutForm, and it is editable, so a
    // name outside its list can be typed.
    DBComboBox1 = new OperatorComboBox(panel);
    DBComboBox1->setObjectName(QStringLiteral("DBComboBox1"));
    DBComboBox1->setEditable(true);
    DBComboBox1->setDataSource(premonQuery, QStringLiteral("par_user"));
    addField(grid, 1, 4, QStringLiteral("經辦人"), DBComboBox1);
    m_headerBoxes.push_back(DBComboBox1);
    for (int c : {1, 3, 5})
        grid->setColumnStretch(c, 1);
    bodyLayout()->addWidget(panel);

    PageControl1 = new QTabWidget(body);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto *usage = new QWidget;
    auto *ul = new QVBoxLayout(usage);
    auto *buttons = new QHBoxLayout;
    Button4 = smallButton(QStringLiteral("查詢單據"), usage, 90);
    buttons->addWidget(Button4);
    buttons->addStretch(1);
    ul->addLayout(buttons);
    // The base's lines grid is moved into the usage tab under the button row, and stretch 1 gives
    // it the tab's free height.
    TfrmColorDBGrid1->setParent(usage);
    ul->addWidget(TfrmColorDBGrid1, 1);
    PageControl1->addTab(usage, QStringLiteral("取用紀錄"));
    bodyLayout()->addWidget(PageControl1, 1);

    connect(Button1, &QPushButton::clicked, this, &Tpremon::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tpremon::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &Tpremon::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &Tpremon::Button4Click);
    watchPartyBox(DBEdit3, Button3);
    connect(MonthCalendar1, &MonthCalendar::datePicked, this, &Tpremon::calendarPicked);
}

void Tpremon::setDefaults()
{
    // The default is given as a function, so the session's user name is read each time it is taken
    // rather than fixed here.
    premonQuery->setFieldDefault(QStringLiteral("par_user"), [] { return QVariant(session().userName); });
}

std::vector<ButtonRule> Tpremon::buttonRules() const
{
    // The statement prints the stored prepayment: there is none to print while a new one is entered.
    return replacingRule(DocumentWindow::buttonRules(),
                         {ToolButton::Print, InAnyState, Right::Print, false, false, true, Approval::Any, false, true});
}

void Tpremon::updateControls()
{
    // The member number is writable only while adding, so a saved prepayment keeps its member.
    const bool fresh = isAdding();
    DBEdit3->setReadOnly(!fresh);
    // An approved prepayment takes no typing: its edits could be neither saved nor unlocked.
    const bool locked =
        !fresh && !premonQuery->isEmpty() && !premonQuery->text(QStringLiteral("rec_lock")).trimmed().isEmpty();
    // Line edits become read-only, which still lets their text be selected; other boxes, such as
    // the tax choice and the operator combo, are disabled instead.
    for (QWidget *box : m_headerBoxes)
        if (auto *edit = qobject_cast<QLineEdit *>(box))
            edit->setReadOnly(locked);
        else
            box->setEnabled(!locked);
    // The date and member buttons serve only a new document, and browsing prepayments works only
    // when not adding.
    Button1->setEnabled(fresh);
    Button2->setEnabled(!fresh);
    Button3->setEnabled(fresh);
    // 查詢單據 needs a usage row to open.
    Button4->setEnabled(!serparQuery->isEmpty());
}

void Tpremon::linesReloaded()
{
    // A reload of the lines alone does not pass through updateControls, so the button is refreshed
    // here as well.
    Button4->setEnabled(!serparQuery->isEmpty());
}

QString Tpremon::saveRefusal()
{
    return prepaymentSaveRefusal(*premonQuery);
}

bool Tpremon::saveDocument()
{
    return savePrepayment(session().company, *premonQuery);
}

QString Tpremon::deleteRefusal()
{
    // What is shown refuses at once; the delete itself counts again in the database.
    return serparQuery->isEmpty() ? QString() : PrepaymentDrawn().message();
}

void Tpremon::deleteDocument()
{
    // The header's own connection and the number shown are handed to deletePrepayment.
    deletePrepayment(premonQuery->database(), session().company, number());
}

void Tpremon::Button1Click()
{
    MonthCalendar1->showFor(premonQuery, QStringLiteral("par_date"), Button1);
}

void Tpremon::calendarPicked(const QString &field, const QString &)
{
    // Only a date picked for par_date leads to a new number proposal, drawn from the header row.
    if (field == QLatin1String("par_date"))
        proposeNumber(this, numbering(), *premonQuery);
}

void Tpremon::Button4Click()
{
    if (serparQuery->isEmpty())
        return;
    // The row's document type and number decide which charge or enrolment document is opened.
    openServiceDocument(this, QStringLiteral("查詢單據"), serparQuery->text(QStringLiteral("ser_type")),
                        serparQuery->text(QStringLiteral("ser_no")));
}

// It reads from the database, so it prints what is stored for parNo rather than edits still open
// in the window. The company row is matched by comp_name against the session's company.
ReportData Tpremon::prepaymentReportData(const QString &parNo) const
{
    ReportData report;
    const QSqlDatabase db = premonQuery->database();
    QSqlQuery head =
        exec(db, QStringLiteral("select * from premoney where comp = ? and par_no = ?"), {session().company, parNo});
    report.addDataset(QStringLiteral("premon1rep1"), RowListSource::fromQuery(head));
    QSqlQuery usage = exec(db, QLatin1String(kUsage), {session().company, parNo});
    report.addDataset(QStringLiteral("premon1rep2"), RowListSource::fromQuery(usage));
    QSqlQuery company = exec(db, QStringLiteral("select * from company where comp_name = ?"), {session().company});
    report.addDataset(QStringLiteral("premon1rep3"), RowListSource::fromQuery(company));
    return report;
}

void Tpremon::toolbarsbprintClick()
{
    reportFailures(this, [&] { showReport(this, QStringLiteral("premon1.fr3"), prepaymentReportData(number())); });
}

void Tpremon::resizeEvent(QResizeEvent *event)
{
    DocumentWindow::resizeEvent(event);
    // Up to 1050 wide the tab stays at 950. Beyond that it is 80 less than the window: 1200 gives
    // a tab of 1120 and a grid of 1050.
    const int page = width() <= 1050 ? 950 : width() - 80;
    PageControl1->setMaximumWidth(page);
    TfrmColorDBGrid1->setMaximumWidth(page - 70);
}

} // namespace orl

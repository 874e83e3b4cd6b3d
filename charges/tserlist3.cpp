/*
 * Member charge list built on TReportList. The constructor adds a member-number filter with an
 * optional member picker, three read-only total boxes and a fourteen-column grid over ADOQuery1,
 * then widens the window when the main area has room. runQuery opens the member's charge documents
 * for the period and stores the inputs. queried computes the totals from the rows and shows them.
 * reportData passes the rows, the totals and the stored inputs to slist3.fr3, so the print matches
 * the last query.
 */
#include "tserlist3.h"

#include "framework/formkit.h"
#include "framework/opendocument.h"
#include "framework/shellservices.h"

#include "report/datasetsource.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace orl {

namespace {

// Each box starts at "0" and is filled only by queried. The caption also becomes the accessible
// name, which the constructor reads back for the box's label.
QLineEdit *totalBox(const QString &caption, QWidget *parent)
{
    auto *box = new QLineEdit(QStringLiteral("0"), parent);
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignRight);
    box->setFixedWidth(100);
    box->setAccessibleName(caption);
    return box;
}

// Beside the columns: the grid's offsets on either side, its frames, row indicator and scroll bar.
const int kColumnsMargin = 2 * 12 + 48;
// What a window inside the main window's area leaves for its own frame.
const int kAreaMargin = 16;
// Windows up to this width are not widened: at a width of 1000, the wanted width must exceed 1024
// before a resize.
const int kFixedGridUpTo = 1024;

} // namespace

Tserlist3::Tserlist3(QWidget *parent, const ModuleContext &context)
    : TReportList(parent, context, 953, QStringLiteral("slist3.fr3"))
{
    setWindowName(QStringLiteral("serlist3"));
    setWindowTitle(QStringLiteral("會員收費統計"));
    title->setText(QStringLiteral("會員收費統計"));
    QHBoxLayout *row = firstRow();
    addPeriod(row);
    Edit3 = new QLineEdit(body);
    Edit3->setAccessibleName(QStringLiteral("會員編號"));
    Edit3->setFixedWidth(110);
    row->addWidget(captionFor(QStringLiteral("會員編號"), Edit3, body));
    row->addWidget(Edit3);
    Button3 = addButton(row, QStringLiteral("瀏覽"));
    Button3->setAccessibleName(QStringLiteral("瀏覽會員"));
    // The picker exists only when the shell supplies pickMember; otherwise the button stays
    // disabled and the number must be typed.
    Button3->setEnabled(bool(shellServices().pickMember));
    row->addWidget(queryButton);
    Button4 = addButton(row, QStringLiteral("調閱單據"));
    Button4->setEnabled(false);
    Button5 = addExportButton(row, QStringLiteral("匯出 EXCEL"));
    QHBoxLayout *sums = addControlRow();
    Edit4 = totalBox(QStringLiteral("總金額"), body);
    Edit5 = totalBox(QStringLiteral("已收金額"), body);
    Edit6 = totalBox(QStringLiteral("未收金額"), body);
    for (QLineEdit *box : {Edit4, Edit5, Edit6}) {
        sums->addWidget(captionFor(box->accessibleName(), box, body));
        sums->addWidget(box);
    }
    connect(Button3, &QPushButton::clicked, this, &Tserlist3::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &Tserlist3::Button4Click);
    TfrmColorDBGrid1->setAccessibleName(QStringLiteral("收費單據"));
    TfrmColorDBGrid1->setDataset(ADOQuery1, {{QStringLiteral("ser_type"), QStringLiteral("單別"), 100},
                                             {QStringLiteral("ser_date"), QStringLiteral("日期"), 90},
                                             {QStringLiteral("ser_no"), QStringLiteral("單號"), 94},
                                             {QStringLiteral("ser_ip"), QStringLiteral("會員編號"), 100},
                                             {QStringLiteral("ser_att"), QStringLiteral("會員名稱"), 88},
                                             {QStringLiteral("ser_tel1"), QStringLiteral("電話"), 144},
                                             {QStringLiteral("ser_invtype"), QStringLiteral("稅別"), 55},
                                             {QStringLiteral("ser_sum"), QStringLiteral("小計"), 70},
                                             {QStringLiteral("ser_text"), QStringLiteral("稅金"), 60},
                                             {QStringLiteral("ser_total"), QStringLiteral("合計"), 70},
                                             {QStringLiteral("ser_re"), QStringLiteral("已收金額"), 75},
                                             {QStringLiteral("ser_ar"), QStringLiteral("未收金額"), 75},
                                             {QStringLiteral("ser_invname"), QStringLiteral("統編"), 98},
                                             {QStringLiteral("ser_ivno"), QStringLiteral("發票號碼"), 111}});
    finishControls();
    // This runs last, once setDataset has given the grid the columns whose widths it sums.
    openWideEnough(parent);
}

void Tserlist3::openWideEnough(const QWidget *area)
{
    // The grid is 953 wide on a window of the usual width, and its amounts (已收, 未收) would sit
    // behind the scroll bar: where the main window has room, the list opens wide enough for every
    // column, and the grid follows the window.
    const QTableView *grid = TfrmColorDBGrid1->DBGrid1;
    // Only visible columns count. With the constructor's widths the fourteen columns sum to 1230,
    // and adding the 72 margin gives 1302.
    int columns = 0;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            columns += grid->columnWidth(c);
    // Without an area the limit is 0, so the check below fails and the size stays. With an area
    // 1200 wide the limit is 1184, so min(1302, 1184) gives 1184.
    const int wanted = std::min(columns + kColumnsMargin, area ? area->width() - kAreaMargin : 0);
    // Up to 1024 wide the grid keeps its 953: a little wider gains nothing.
    if (wanted > std::max(width(), kFixedGridUpTo))
        resize(wanted, height());
}

void Tserlist3::Button3Click()
{
    // A cancelled pick returns no member and leaves the typed number as it was.
    if (const auto &pick = shellServices().pickMember)
        if (const std::optional<PickedMember> m = pick(this))
            Edit3->setText(m->number);
}

void Tserlist3::runQuery()
{
    const stats::Period p = period();
    const QString member = Edit3->text().trimmed();
    const stats::Statement s = stats::memberCharges(session().company, p, member);
    ADOQuery1->open(s.sql, s.values);
    // The order member, from, to is what reportData reads back as cusno, date1 and date2.
    m_shown = {member, p.from, p.to};
}

void Tserlist3::queried()
{
    // The totals are computed from the dataset's rows after the query and kept for the print.
    m_totals = stats::memberChargeTotals(*ADOQuery1);
    Edit4->setText(QString::number(m_totals.gross));
    Edit5->setText(QString::number(m_totals.received));
    Edit6->setText(QString::number(m_totals.outstanding));
    // The button stays disabled until the first query, so it cannot act before any rows have been
    // fetched.
    Button4->setEnabled(true);
}

void Tserlist3::Button4Click()
{
    if (ADOQuery1->isEmpty())
        return;
    // The row's own document type is passed, so each row opens the document of its type.
    openServiceDocument(this, QStringLiteral("調閱單據"), ADOQuery1->text(QStringLiteral("ser_type")).trimmed(),
                        ADOQuery1->text(QStringLiteral("ser_no")).trimmed());
}

ReportData Tserlist3::reportData() const
{
    ReportData report;
    report.addDataset(QStringLiteral("slist3rep1"), std::make_shared<DatasetSource>(ADOQuery1));
    addCompany(report, QStringLiteral("slist3rep7"));
    // num1 carries the outstanding amount, num2 the received and num3 the gross, the reverse of
    // the boxes' order on screen.
    report.setVariables({{QStringLiteral("num1"), m_totals.outstanding},
                         {QStringLiteral("num2"), m_totals.received},
                         {QStringLiteral("num3"), m_totals.gross},
                         {QStringLiteral("cusno"), m_shown.value(0)},
                         {QStringLiteral("date1"), m_shown.value(1)},
                         {QStringLiteral("date2"), m_shown.value(2)}});
    return report;
}

} // namespace orl

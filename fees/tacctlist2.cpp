/*
 * Runs the fee receipt window, which collects money from a member and settles that member's open
 * fee bills. A new receipt names a member, loads that member's open fee bills (optionally within a
 * date range), and can drop lines from the view. It takes the four payment amounts and settles
 * them against the bills with 結帳. Saving stamps the bills with the receipt's number and date and
 * hands them, with the open amounts recorded at load time, to saveReceipt. The flags m_loaded and
 * m_settled gate which controls are live, in that order: load first, then settle, then save.
 * Printing either mails a PDF to the member or opens a preview.
 */
#include "tacctlist2.h"

#include "feerules.h"

#include "framework/dialogs.h"
#include "framework/docsave.h"
#include "framework/formkit.h"
#include "framework/lookups.h"
#include "framework/reporting.h"

#include "core/mailhandoff.h"
#include "core/session.h"
#include "core/sqldialect.h"
#include "framework/moduleregistry.h"
#include "framework/shellservices.h"
#include "report/reportpreview.h"
#include "report/reportsource.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace orl {

namespace {

// The acct_type of fee receipts: it filters the receipt list, is the default type of a new receipt
// and selects the header in the printout.
const QString kReceivable = QStringLiteral("應收");
// The bills stamped with a receipt's number, by date then number; the lines view and the printout
// share it, so both show the same rows in the same order.
const char *const kReceiptBills = "select * from stock_m where comp = ? and acct_no = ? order by stock_date, stock_no";

DocumentSpec receiptSpec()
{
    DocumentSpec s;
    s.windowName = QStringLiteral("acctlist2");
    s.title = QStringLiteral("會費收款");
    s.kind = DocumentKind::Receipt;
    s.headerTable = QStringLiteral("acct_m");
    // Vendor payments share acct_m; this window keeps to the fee receipts.
    s.listSql =
        QStringLiteral("select rid, acct_no from acct_m where comp = ? and acct_type = ? order by acct_no desc");
    s.listValues = {kReceivable};
    s.linesTable = QStringLiteral("stock_m");
    s.linesSql = QLatin1String(kReceiptBills);
    // Each column is a stock_m field, its caption and its width; stock_text is shown under the tax
    // caption as it stands.
    s.lineColumns = {{QStringLiteral("stock_type"), QStringLiteral("單別"), 70},
                     {QStringLiteral("stock_date"), QStringLiteral("日期"), 95},
                     {QStringLiteral("stock_no"), QStringLiteral("單號"), 115},
                     {QStringLiteral("stock_option"), QStringLiteral("加扣款"), 70},
                     {QStringLiteral("stock_sum"), QStringLiteral("合計"), 80},
                     {QStringLiteral("stock_text"), QStringLiteral("稅金"), 70},
                     {QStringLiteral("stock_total"), QStringLiteral("總計"), 80},
                     {QStringLiteral("stock_re1"), QStringLiteral("現結"), 70},
                     {QStringLiteral("stock_ar"), QStringLiteral("未結款"), 80},
                     {QStringLiteral("stock_re2"), QStringLiteral("結帳金額"), 80}};
    // Pairs each receipt field with the member field it corresponds to.
    s.party = {{QStringLiteral("acct_ip"), QStringLiteral("cus_no")},
               {QStringLiteral("acct_name"), QStringLiteral("cus_name")},
               {QStringLiteral("acct_bank1"), QStringLiteral("cus_bank1")},
               {QStringLiteral("acct_bank2"), QStringLiteral("cus_bank2")},
               {QStringLiteral("acct_bank3"), QStringLiteral("cus_bank3")}};
    s.panelColour = moduleColours().moneyGreen;
    s.documentLookup = [](QWidget *parent, const QString &search) {
        return std::make_unique<Tshacct>(parent, LookupArgs{QString(), search, {}, {}, {}});
    };
    s.partyLookup = [](QWidget *parent, const QString &search) {
        return std::make_unique<Tshcus>(parent, LookupArgs{QString(), search, {}, {}, {}});
    };
    return s;
}

} // namespace

// Every pointer member is bound to a part the base window already owns. buildLayout needs them, so
// they are bound before it runs. The lines filter is installed before FormCreate.
Tacctlist2::Tacctlist2(QWidget *parent, const ModuleContext &context)
    : DocumentWindow(receiptSpec(), parent, context)
    , acctQuery(header())
    , stockQuery(lines())
    , TfrmColorDBGrid1(linesGrid())
    , MonthCalendar1(calendar())
{
    resize(1040, 700);
    buildLayout();
    stockQuery->setFilter(keptLines());
    FormCreate();
}

void Tacctlist2::buildLayout()
{
    QFrame *panel = headerPanel(body, definition().panelColour);
    auto *grid = static_cast<QGridLayout *>(panel->layout());
    using F = FormField;
    const FormBoxes head = layoutForm(
        grid, acctQuery,
        {{{QStringLiteral("日期"), QStringLiteral("acct_date"), F::ReadOnly, 1, QStringLiteral("日期"),
           QStringLiteral("DBEdit1")},
          {QStringLiteral("單號"), QStringLiteral("acct_no"), F::ReadOnly, 1, QStringLiteral("瀏覽"),
           QStringLiteral("DBEdit2"), QStringLiteral("瀏覽收款單")},
          {QStringLiteral("會員編號"), QStringLiteral("acct_ip"), F::Text, 1, QStringLiteral("瀏覽"),
           QStringLiteral("DBEdit3"), QStringLiteral("瀏覽會員")}},
         {{QStringLiteral("會員姓名"), QStringLiteral("acct_name"), F::ReadOnly, 1, {}, QStringLiteral("DBEdit4")},
          {QStringLiteral("備註"), QStringLiteral("acct_memo1"), F::Text, 3, {}, QStringLiteral("DBEdit5")}},
         {{QStringLiteral("現金"), QStringLiteral("acct_cash"), F::Amount, 1, {}, QStringLiteral("DBEdit6")},
          {QStringLiteral("折讓"), QStringLiteral("acct_other"), F::Amount, 1, {}, QStringLiteral("DBEdit7")}},
         {{QStringLiteral("支票金額"), QStringLiteral("acct_checknum"), F::Amount, 1, {}, QStringLiteral("DBEdit8")},
          {QStringLiteral("支票日期"), QStringLiteral("acct_checkdate"), F::Text, 1, QStringLiteral("日期"),
           QStringLiteral("DBEdit9")},
          {QStringLiteral("支票號碼"), QStringLiteral("acct_check"), F::Text, 1, {}, QStringLiteral("DBEdit10")}},
         {{QStringLiteral("匯款金額"), QStringLiteral("acct_bank"), F::Amount, 1, {}, QStringLiteral("DBEdit11")},
          {QStringLiteral("匯款帳號"), QStringLiteral("acct_bank3"), F::Text, 3, {}, QStringLiteral("DBEdit12")}},
         {{QStringLiteral("本次結帳金額"), QStringLiteral("acct_money"), F::Amount, 1, QStringLiteral("結帳"),
           QStringLiteral("DBEdit13")}}});
    // The edits and buttons are fetched by field name from the form just built; a button is keyed
    // by the field whose row it sits on.
    DBEdit1 = head.edit(QStringLiteral("acct_date"));
    DBEdit2 = head.edit(QStringLiteral("acct_no"));
    DBEdit3 = head.edit(QStringLiteral("acct_ip"));
    DBEdit4 = head.edit(QStringLiteral("acct_name"));
    DBEdit5 = head.edit(QStringLiteral("acct_memo1"));
    DBEdit6 = head.edit(QStringLiteral("acct_cash"));
    DBEdit7 = head.edit(QStringLiteral("acct_other"));
    DBEdit8 = head.edit(QStringLiteral("acct_checknum"));
    DBEdit9 = head.edit(QStringLiteral("acct_checkdate"));
    DBEdit10 = head.edit(QStringLiteral("acct_check"));
    DBEdit11 = head.edit(QStringLiteral("acct_bank"));
    DBEdit12 = head.edit(QStringLiteral("acct_bank3"));
    DBEdit13 = head.edit(QStringLiteral("acct_money"));
    // 本次結帳金額 is never typed: amountChange derives it from the four payment amounts.
    DBEdit13->setReadOnly(true);
    Button1 = head.button(QStringLiteral("acct_date"));
    Button8 = head.button(QStringLiteral("acct_no"));
    Button9 = head.button(QStringLiteral("acct_ip"));
    Button2 = head.button(QStringLiteral("acct_checkdate"));
    Button3 = head.button(QStringLiteral("acct_money"));
    Button3->setFixedWidth(60);
    bodyLayout()->addWidget(panel);

    auto *row = new QHBoxLayout;
    Edit2 = new DateMaskEdit(body);
    Edit3 = new DateMaskEdit(body);
    Button6 = smallButton(QStringLiteral("日曆"), body);
    Button7 = smallButton(QStringLiteral("日曆"), body);
    Button4 = smallButton(QStringLiteral("載入未收款"), body, 100);
    Button5 = smallButton(QStringLiteral("刪除明細"), body, 80);
    Edit1 = new QLineEdit(body);
    // Edit1 shows the open total of the loaded bills; Button3Click reads its text back as the
    // ceiling for settling.
    Edit1->setReadOnly(true);
    Edit1->setAlignment(Qt::AlignRight);
    Edit1->setFixedWidth(110);
    Label1 = captionFor(QStringLiteral("未結帳款"), Edit1, body);
    QLabel *from = captionFor(QStringLiteral("期間從"), Edit2, body);
    QLabel *to = captionFor(QStringLiteral("到"), Edit3, body);
    for (QWidget *w : std::initializer_list<QWidget *>{from, Edit2, Button6, to, Edit3, Button7, Button4, Button5})
        row->addWidget(w);
    row->addStretch(1);
    row->addWidget(Label1);
    row->addWidget(Edit1);
    bodyLayout()->addLayout(row);
    bodyLayout()->addWidget(TfrmColorDBGrid1, 1);

    connect(Button1, &QPushButton::clicked, this, &Tacctlist2::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tacctlist2::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &Tacctlist2::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &Tacctlist2::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &Tacctlist2::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &Tacctlist2::Button6Click);
    connect(Button7, &QPushButton::clicked, this, &Tacctlist2::Button7Click);
    connect(Button8, &QPushButton::clicked, this, &Tacctlist2::Button8Click);
    connect(Button9, &QPushButton::clicked, this, &Tacctlist2::Button9Click);
    watchPartyBox(DBEdit3, Button9);
    // textEdited fires only on typing, not on setText, so recalculating acct_money does not set
    // off another round.
    for (DBEdit *e : {DBEdit6, DBEdit7, DBEdit8, DBEdit11})
        connect(e, &QLineEdit::textEdited, this, &Tacctlist2::amountChange);
    connect(MonthCalendar1, &MonthCalendar::datePicked, this, &Tacctlist2::calendarPicked);
}

void Tacctlist2::setDefaults()
{
    // New receipts are fee receivables and start with zero amounts, so amountChange always sums
    // numbers.
    acctQuery->setFieldDefault(QStringLiteral("acct_type"), QVariant(kReceivable));
    for (const char *f : {"acct_cash", "acct_other", "acct_checknum", "acct_bank", "acct_money"})
        acctQuery->setFieldDefault(QString::fromLatin1(f), QVariant(0));
}

std::vector<ButtonRule> Tacctlist2::buttonRules() const
{
    // Save is offered while editing or inserting. Print is offered only while browsing.
    auto rules = replacingRule(DocumentWindow::buttonRules(), {ToolButton::Post, InEdit | InInsert, Right::Save, false,
                                                               false, false, Approval::NotApproved, false});
    return replacingRule(std::move(rules), {ToolButton::Print, InBrowse, Right::Print, false, false, true});
}

// Filters by rid rather than row position, because rows move when the view is filtered or
// reloaded.
Dataset::Filter Tacctlist2::keptLines()
{
    // Lines taken out with "刪除明細" stay loaded but are no part of the receipt.
    return [this](const Dataset &ds, int row) {
        return !m_removed.contains(ds.storedValue(row, ds.fieldIndex(QStringLiteral("rid"))).toLongLong());
    };
}

// Removed rids and loaded open amounts refer to the old rows, so they go. While adding, the flags
// are left to the caller (partyChanged resets m_loaded itself). Any other reload shows a stored
// receipt, which is neither loaded nor settled.
void Tacctlist2::linesReloaded()
{
    m_removed.clear();
    m_loadedOpen.clear();
    if (!isAdding())
        m_loaded = m_settled = false;
}

void Tacctlist2::newDocument()
{
    m_loaded = m_settled = false;
    m_member.clear();
    Edit1->setText(QStringLiteral("0"));
}

// Only a new, unsettled receipt can change its member or amounts. Once settled, they freeze, so
// acct_money keeps matching what was allocated. 結帳 additionally needs bills loaded. Browsing
// receipts is offered only for stored ones.
void Tacctlist2::updateControls()
{
    const bool fresh = isNew();
    for (DBEdit *e : {DBEdit6, DBEdit7, DBEdit8, DBEdit11})
        e->setReadOnly(!fresh || m_settled);
    DBEdit3->setReadOnly(!fresh || m_settled);
    Button1->setEnabled(fresh);
    Button8->setEnabled(!fresh);
    Button9->setEnabled(fresh && !m_settled);
    Button4->setEnabled(fresh && !m_settled);
    Button5->setVisible(fresh && !m_settled);
    Button3->setEnabled(fresh && m_loaded && !m_settled);
    Label1->setVisible(fresh);
    Edit1->setVisible(fresh);
}

void Tacctlist2::updateTotal()
{
    Edit1->setText(QString::number(openTotal(*stockQuery)));
}

// For example, with member A's bills loaded, switching to B reloads the lines and zeroes the open
// total, so B's bills must be loaded anew. m_member is updated even when nothing was loaded.
void Tacctlist2::partyChanged()
{
    const QString member = acctQuery->text(QStringLiteral("acct_ip"));
    // Bills loaded for another member don't belong to this one.
    if (m_member != member && m_loaded) {
        reloadLines();
        m_loaded = false;
        Edit1->setText(QStringLiteral("0"));
        updateControls();
    }
    m_member = member;
}

void Tacctlist2::amountChange()
{
    // Blank amounts read as 0. For example, cash 1000 + cheque 2000 + transfer 0 + allowance 500
    // gives 3500.
    qint64 sum = 0;
    for (const char *f : {"acct_bank", "acct_cash", "acct_checknum", "acct_other"})
        sum += acctQuery->value(QString::fromLatin1(f)).toLongLong();
    acctQuery->setValue(QStringLiteral("acct_money"), sum);
}

void Tacctlist2::Button4Click()
{
    if (!checkTypedParty())
        return;
    const QString member = acctQuery->text(QStringLiteral("acct_ip")).trimmed();
    if (member.isEmpty()) {
        refuse(this, QStringLiteral("請指定對象!"));
        return;
    }
    QString sql = QStringLiteral("select * from stock_m where comp = ? and stock_ar <> 0 and stock_ip = ? "
                                 "and stock_type = ?");
    QVariantList values{session().company, member, kFeeKind};
    // A bound is added only when its edit is filled, so a blank edit leaves that side of the range
    // open.
    if (Edit2->isFilled()) {
        sql += QStringLiteral(" and stock_date >= ?");
        values << Edit2->text();
    }
    if (Edit3->isFilled()) {
        sql += QStringLiteral(" and stock_date <= ?");
        values << Edit3->text();
    }
    sql += QStringLiteral(" order by stock_no, stock_ar");
    // Cleared before the load, so a failed load leaves no stale removals or open amounts behind;
    // m_loaded is then left as it was.
    m_removed.clear();
    m_loadedOpen.clear();
    if (!openReporting(this, *stockQuery, sql, values))
        return;
    const int rid = stockQuery->fieldIndex(QStringLiteral("rid"));
    const int ar = stockQuery->fieldIndex(QStringLiteral("stock_ar"));
    // Records each bill's open amount as loaded. For example, rid 7 loaded with 3000 open must
    // still show 3000 open when saveReceipt runs, or the save throws SettlementChanged.
    for (int r = 0; r < stockQuery->recordCount(); ++r)
        m_loadedOpen.insert(stockQuery->valueAt(r, rid).toLongLong(), stockQuery->valueAt(r, ar).toLongLong());
    m_loaded = true;
    m_member = member;
    updateTotal();
    updateControls();
    CheckBtnState();
}

// The line stays in the dataset; only its rid is remembered, and the filter is reapplied so the
// view and the open total drop it.
void Tacctlist2::Button5Click()
{
    if (stockQuery->isEmpty())
        return;
    m_removed.insert(stockQuery->value(QStringLiteral("rid")).toLongLong());
    stockQuery->setFilter(keptLines());
    updateTotal();
    CheckBtnState();
}

void Tacctlist2::Button3Click()
{
    // Typed amounts are posted first, so the refusals and the settlement read them and not stale
    // values.
    if (!postEdits())
        return;
    // The open total counts as known only when bills were loaded and Edit1 holds text.
    QString why = settleRefusal(acctQuery->value(QStringLiteral("acct_money")).toLongLong(),
                                m_loaded && !Edit1->text().isEmpty(), Edit1->text().toLongLong());
    if (why.isEmpty())
        why =
            paymentPartsRefusal(receiptParts(*acctQuery), acctQuery->value(QStringLiteral("acct_money")).toLongLong());
    if (!why.isEmpty()) {
        refuse(this, why);
        return;
    }
    // reportFailures shows any exception from settleReceipt, and m_settled stays false when it
    // fails.
    if (!reportFailures(this, [&] { settleReceipt(*acctQuery, *stockQuery); }))
        return;
    m_settled = true;
    updateControls();
    CheckBtnState();
}

QString Tacctlist2::saveRefusal()
{
    return receiptSaveRefusal(*acctQuery, *stockQuery, isNew(), m_settled);
}

// Stored receipts keep their lines as saved. A new receipt's lines in view take its number and
// date as they stand now, since either may have changed after settling.
void Tacctlist2::beforeSave()
{
    if (!isNew())
        return;
    // The bills take the receipt's number and date as they are now (the date may have changed).
    for (int r = 0; r < stockQuery->recordCount(); ++r) {
        stockQuery->moveTo(r);
        stockQuery->setValue(QStringLiteral("acct_no"), acctQuery->text(QStringLiteral("acct_no")));
        stockQuery->setValue(QStringLiteral("acct_date"), acctQuery->text(QStringLiteral("acct_date")));
        stockQuery->post();
    }
}

bool Tacctlist2::saveDocument()
{
    // If saveReceipt throws, the next line is skipped, so the flags stay set and the receipt can
    // be saved again.
    const bool renumbered = saveReceipt(session().company, *acctQuery, *stockQuery, m_loadedOpen);
    m_loaded = m_settled = false;
    return renumbered;
}

void Tacctlist2::deleteDocument()
{
    // The count of reopened bills that deleteReceipt returns is not used here.
    deleteReceipt(acctQuery->database(), session().company, number());
}

// Builds the three named datasets the report reads: the receipt header, its bills (the same query
// as the lines view) and the session company's row.
ReportData Tacctlist2::receiptReportData(const QString &acctNo) const
{
    ReportData report;
    const QSqlDatabase db = acctQuery->database();
    QSqlQuery head = exec(db, QStringLiteral("select * from acct_m where comp = ? and acct_type = ? and acct_no = ?"),
                          {session().company, kReceivable, acctNo});
    report.addDataset(QStringLiteral("acct2rep1"), RowListSource::fromQuery(head));
    QSqlQuery bills = exec(db, QLatin1String(kReceiptBills), {session().company, acctNo});
    report.addDataset(QStringLiteral("acct2rep2"), RowListSource::fromQuery(bills));
    QSqlQuery company = exec(db, QStringLiteral("select * from company where comp_name = ?"), {session().company});
    report.addDataset(QStringLiteral("acct2rep3"), RowListSource::fromQuery(company));
    return report;
}

// A blank member gives an empty result without querying; a stored address that isMailAddress
// rejects counts as none.
QString Tacctlist2::memberMailAddress() const
{
    const QString member = acctQuery->text(QStringLiteral("acct_ip")).trimmed();
    if (member.isEmpty())
        return QString();
    const QString address =
        scalar(acctQuery->database(), QStringLiteral("select cus_mail from custom where comp = ? and cus_no = ?"),
               {session().company, member})
            .toString()
            .trimmed();
    return isMailAddress(address) ? address : QString();
}

// Mailing is offered only when there is an address, a sendmail module is registered and the user
// answers yes. Otherwise the preview opens. If the address lookup fails, nothing happens.
void Tacctlist2::toolbarsbprintClick()
{
    QString address;
    if (!reportFailures(this, [&] { address = memberMailAddress(); }))
        return;
    if (!address.isEmpty() && modules().has(QStringLiteral("sendmail")) &&
        dialogs().question(this, QStringLiteral("寄送收據"),
                           QStringLiteral("會員的電子郵件是 %1。\n要寄送收據嗎?\n(選「否」開啟列印預覽)").arg(address),
                           MsgIcon::Question)) {
        mailReceipt();
        return;
    }
    reportFailures(this, [&] { showReport(this, QStringLiteral("acct2.fr3"), receiptReportData(number())); });
}

// An empty PDF is reported together with the error text from reportPdf. Otherwise the draft is
// handed to MailHandoff before the sendmail window opens.
void Tacctlist2::mailReceipt()
{
    const QString acctNo = number();
    QByteArray pdf;
    QString error;
    if (!reportFailures(this, [&] { pdf = reportPdf(QStringLiteral("acct2.fr3"), receiptReportData(acctNo), &error); }))
        return;
    if (pdf.isEmpty()) {
        dialogs().message(this, QStringLiteral("寄送收據"), QStringLiteral("無法產生收據：") + error, MsgIcon::Error);
        return;
    }
    MailDraft draft;
    const QString member = acctQuery->text(QStringLiteral("acct_ip")).trimmed();
    draft.members << MailHandoffEntry{member, {}};
    draft.subject = QStringLiteral("收據 %1").arg(acctNo);
    draft.text =
        QStringLiteral("[姓名] 您好:\n\n附件是您 %1 的收據 (單號 %2, 金額 %3 元), 請查收。\n\n[公司名稱]")
            .arg(acctQuery->text(QStringLiteral("acct_date")), acctNo, acctQuery->text(QStringLiteral("acct_money")));
    draft.attachments << MailAttachment{QStringLiteral("收據%1.pdf").arg(acctNo), "application/pdf", pdf, member};
    MailHandoff::instance().hand(draft);
    openDocumentModule(this, QStringLiteral("寄送收據"), QStringLiteral("sendmail"), QStringLiteral("B07"), QString());
}

// m_calendarTarget names the field being picked for; calendarPicked dispatches on it.
void Tacctlist2::Button1Click()
{
    m_calendarTarget = QStringLiteral("acct_date");
    MonthCalendar1->showFor(acctQuery, m_calendarTarget, Button1);
}

void Tacctlist2::Button2Click()
{
    // The cheque date can be picked on a stored receipt, so it is put into edit first. Button1 is
    // enabled only while adding, so it needs no such step.
    if (acctQuery->state() == Dataset::State::Browse)
        acctQuery->edit();
    m_calendarTarget = QStringLiteral("acct_checkdate");
    MonthCalendar1->showFor(acctQuery, m_calendarTarget, Button2);
}

// The period edits are not dataset fields, so no dataset is passed and the pseudo-names "from" and
// "to" identify them.
void Tacctlist2::Button6Click()
{
    m_calendarTarget = QStringLiteral("from");
    MonthCalendar1->showFor(nullptr, m_calendarTarget, Button6);
}

void Tacctlist2::Button7Click()
{
    m_calendarTarget = QStringLiteral("to");
    MonthCalendar1->showFor(nullptr, m_calendarTarget, Button7);
}

void Tacctlist2::calendarPicked(const QString &field, const QString &date)
{
    // Picking a start date also sets the end date to the same day. One pick thus loads a single
    // day's bills until the end date is changed.
    if (field == QLatin1String("from")) {
        Edit2->setText(date);
        Edit3->setText(date);
    } else if (field == QLatin1String("to")) {
        Edit3->setText(date);
    } else if (field == QLatin1String("acct_date")) {
        // A new receipt's number depends on its day, so a new date proposes a new number.
        renumber();
    }
}

void Tacctlist2::renumber()
{
    // If no number is accepted, the lines keep their current one.
    if (!proposeNumber(this, numbering(), *acctQuery))
        return;
    // Settled lines carry the receipt number; they follow it.
    const int acctNo = stockQuery->fieldIndex(QStringLiteral("acct_no"));
    // Walks the stored rows, hidden ones included, because settled lines are the modified ones and
    // carry the old receipt number.
    for (int r = 0; r < stockQuery->storageRowCount(); ++r)
        if (stockQuery->rowStatus(r) == Dataset::RowStatus::Modified)
            stockQuery->setStoredValue(r, acctNo, number());
}

void Tacctlist2::resizeEvent(QResizeEvent *event)
{
    DocumentWindow::resizeEvent(event);
    // The grid is capped at 945 up to a window width of 1050; beyond that it is the width minus
    // 80, so 1200 gives 1120.
    TfrmColorDBGrid1->setMaximumWidth(width() <= 1050 ? 945 : width() - 80);
}

} // namespace orl

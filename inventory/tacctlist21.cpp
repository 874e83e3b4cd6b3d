/*
 * Implements the vendor payment window. Its headers are acct_m rows of the payment type, and its
 * lines are the vendor's payable stock_m documents that the payment settles. A new payment goes in
 * order: type a vendor, load its open documents (Button4), optionally drop some (Button5), enter
 * the cheque, cash and discount amounts from which paymentAmount derives acct_money, settle
 * (Button3), and save. Before saving, beforeSave stamps the payment number on the modified
 * documents. The fields m_loaded, m_settled, m_vendor and m_removed gate these steps and are reset
 * on reload, on a new document and on save. The amount and document logic lives in
 * core/vendorpayments.
 */
#include "tacctlist21.h"

#include "framework/docsave.h"
#include "framework/formkit.h"
#include "framework/lookups.h"
#include "framework/reporting.h"

#include "core/session.h"
#include "core/vendorpayments.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orl {

namespace {

DocumentSpec paymentSpec()
{
    DocumentSpec s;
    s.windowName = QStringLiteral("acctlist21");
    s.title = QStringLiteral("廠商付款管理");
    s.kind = DocumentKind::VendorPayment;
    s.headerTable = QStringLiteral("acct_m");
    // Fee receipts share acct_m; this window keeps to the vendor payments.
    s.listSql =
        QStringLiteral("select rid, acct_no from acct_m where comp = ? and acct_type = ? order by acct_no desc");
    s.listValues = {kPaymentKind};
    s.linesTable = QStringLiteral("stock_m");
    // The lines statement comes from paymentDocuments with no vendor and no dates; its two type
    // parameters are the first two payable kinds.
    s.linesSql = paymentDocuments(QString(), QString()).sql;
    s.linesValues = {payableKinds()[0], payableKinds()[1]};
    s.lineColumns = {{QStringLiteral("stock_type"), QStringLiteral("單別"), 80},
                     {QStringLiteral("stock_date"), QStringLiteral("日期"), 95},
                     {QStringLiteral("stock_no"), QStringLiteral("單號"), 115},
                     {QStringLiteral("stock_option"), QStringLiteral("加扣款"), 70},
                     {QStringLiteral("stock_sum"), QStringLiteral("合計"), 80},
                     {QStringLiteral("stock_text"), QStringLiteral("稅金"), 70},
                     {QStringLiteral("stock_total"), QStringLiteral("總計"), 80},
                     {QStringLiteral("stock_re1"), QStringLiteral("現結"), 70},
                     {QStringLiteral("stock_ar"), QStringLiteral("未結款"), 80},
                     {QStringLiteral("stock_re2"), QStringLiteral("結帳金額"), 80}};
    // Vendors are shared by the companies; a typed number is looked up among them.
    s.partyTable = QStringLiteral("custom1");
    s.partyPerCompany = false;
    s.party = {{QStringLiteral("acct_ip"), QStringLiteral("cus_no")},
               {QStringLiteral("acct_name"), QStringLiteral("cus_name")}};
    s.panelColour = moduleColours().moneyGreen;
    s.documentLookup = [](QWidget *parent, const QString &search) {
        return std::make_unique<Tshacct2>(parent, LookupArgs{QString(), search, {}, {}, {}});
    };
    s.partyLookup = [](QWidget *parent, const QString &search) {
        return std::make_unique<Tshsup>(parent, LookupArgs{QString(), search, {}, {}, {}});
    };
    return s;
}

} // namespace

Tacctlist21::Tacctlist21(QWidget *parent, const ModuleContext &context)
    : DocumentWindow(paymentSpec(), parent, context)
    , acctQuery(header())
    , stockQuery(lines())
    , TfrmColorDBGrid1(linesGrid())
    , MonthCalendar1(calendar())
{
    resize(1040, 680);
    buildLayout();
    // Every line passes through keptLines from the start; while m_removed is empty, all of them
    // show.
    stockQuery->setFilter(keptLines());
    FormCreate();
}

void Tacctlist21::buildLayout()
{
    QFrame *panel = headerPanel(body, definition().panelColour);
    auto *grid = static_cast<QGridLayout *>(panel->layout());
    using F = FormField;
    const FormBoxes head = layoutForm(
        grid, acctQuery,
        {{{QStringLiteral("日期"), QStringLiteral("acct_date"), F::ReadOnly, 1, QStringLiteral("日期"),
           QStringLiteral("DBEdit1")},
          {QStringLiteral("單號"), QStringLiteral("acct_no"), F::ReadOnly, 1, QStringLiteral("瀏覽"),
           QStringLiteral("DBEdit2"), QStringLiteral("瀏覽付款單")}},
         {{QStringLiteral("廠商編號"), QStringLiteral("acct_ip"), F::Text, 1, QStringLiteral("瀏覽"),
           QStringLiteral("DBEdit3"), QStringLiteral("瀏覽廠商")},
          {QStringLiteral("廠商名稱"), QStringLiteral("acct_name"), F::ReadOnly, 1, {}, QStringLiteral("DBEdit4")}},
         {{QStringLiteral("支票金額"), QStringLiteral("acct_checknum"), F::Amount, 1, {}, QStringLiteral("DBEdit5")},
          {QStringLiteral("支票日期"), QStringLiteral("acct_checkdate"), F::ReadOnly, 1, QStringLiteral("日期"),
           QStringLiteral("DBEdit6"), QStringLiteral("支票日期日曆")},
          {QStringLiteral("支票號碼"), QStringLiteral("acct_check"), F::Text, 1, {}, QStringLiteral("DBEdit7")}},
         {{QStringLiteral("現金"), QStringLiteral("acct_cash"), F::Amount, 1, {}, QStringLiteral("DBEdit8")},
          {QStringLiteral("折讓"), QStringLiteral("acct_other"), F::Amount, 1, {}, QStringLiteral("DBEdit9")},
          {QStringLiteral("本次結帳金額"), QStringLiteral("acct_money"), F::Amount, 1, QStringLiteral("結帳"),
           QStringLiteral("DBEdit10")}},
         {{QStringLiteral("備註"), QStringLiteral("acct_memo1"), F::Text, 5, {}, QStringLiteral("DBEdit11")}}});
    DBEdit1 = head.edit(QStringLiteral("acct_date"));
    DBEdit2 = head.edit(QStringLiteral("acct_no"));
    DBEdit3 = head.edit(QStringLiteral("acct_ip"));
    DBEdit4 = head.edit(QStringLiteral("acct_name"));
    DBEdit5 = head.edit(QStringLiteral("acct_checknum"));
    DBEdit6 = head.edit(QStringLiteral("acct_checkdate"));
    DBEdit7 = head.edit(QStringLiteral("acct_check"));
    DBEdit8 = head.edit(QStringLiteral("acct_cash"));
    DBEdit9 = head.edit(QStringLiteral("acct_other"));
    DBEdit10 = head.edit(QStringLiteral("acct_money"));
    DBEdit11 = head.edit(QStringLiteral("acct_memo1"));
    // acct_money is not typed by the user: amountChange writes it from the three amount boxes.
    DBEdit10->setReadOnly(true);
    Button1 = head.button(QStringLiteral("acct_date"));
    Button8 = head.button(QStringLiteral("acct_no"));
    Button9 = head.button(QStringLiteral("acct_ip"));
    Button2 = head.button(QStringLiteral("acct_checkdate"));
    Button3 = head.button(QStringLiteral("acct_money"));
    Button3->setFixedWidth(60);
    auto *note = new QLabel(QStringLiteral("結帳前可以現按下載入未收款查詢帳款"), panel);
    note->setAccessibleName(note->text());
    // The hint sits in row 0, columns 4 and 5, of the header grid.
    grid->addWidget(note, 0, 4, 1, 2);
    bodyLayout()->addWidget(panel);

    auto *row = new QHBoxLayout;
    Edit2 = new DateMaskEdit(body);
    Edit3 = new DateMaskEdit(body);
    // The period boxes are filled only through their calendar buttons, in calendarPicked.
    Edit2->setReadOnly(true);
    Edit3->setReadOnly(true);
    Button6 = smallButton(QStringLiteral("日曆"), body);
    Button7 = smallButton(QStringLiteral("日曆"), body);
    Button6->setAccessibleName(QStringLiteral("期間從日曆"));
    Button7->setAccessibleName(QStringLiteral("到日曆"));
    Button4 = smallButton(QStringLiteral("載入未收款"), body, 100);
    Button5 = smallButton(QStringLiteral("刪除明細"), body, 80);
    Edit1 = new QLineEdit(body);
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
    TfrmColorDBGrid1->setAccessibleName(QStringLiteral("沖帳明細"));
    bodyLayout()->addWidget(TfrmColorDBGrid1, 1);

    connect(Button1, &QPushButton::clicked, this, &Tacctlist21::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tacctlist21::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &Tacctlist21::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &Tacctlist21::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &Tacctlist21::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &Tacctlist21::Button6Click);
    connect(Button7, &QPushButton::clicked, this, &Tacctlist21::Button7Click);
    connect(Button8, &QPushButton::clicked, this, &Tacctlist21::Button8Click);
    connect(Button9, &QPushButton::clicked, this, &Tacctlist21::Button9Click);
    watchPartyBox(DBEdit3, Button9);
    // textEdited fires only on user typing, so the setValue in amountChange does not loop back
    // here.
    for (DBEdit *e : {DBEdit5, DBEdit8, DBEdit9})
        connect(e, &QLineEdit::textEdited, this, &Tacctlist21::amountChange);
    connect(MonthCalendar1, &MonthCalendar::datePicked, this, &Tacctlist21::calendarPicked);
}

void Tacctlist21::setDefaults()
{
    acctQuery->setFieldDefault(QStringLiteral("acct_type"), QVariant(kPaymentKind));
    // The amount fields start at 0 rather than null, so a new payment's amounts are numbers from
    // the start.
    for (const char *f : {"acct_cash", "acct_other", "acct_checknum", "acct_money"})
        acctQuery->setFieldDefault(QString::fromLatin1(f), QVariant(0));
}

std::vector<ButtonRule> Tacctlist21::buttonRules() const
{
    // A payment prints nothing: the toolbar's print stays off.
    auto rules = replacingRule(DocumentWindow::buttonRules(), {ToolButton::Post, InEdit | InInsert, Right::Save, false,
                                                               false, false, Approval::NotApproved, false});
    return replacingRule(std::move(rules), {ToolButton::Print, 0, Right::Print});
}

Dataset::Filter Tacctlist21::keptLines()
{
    // Documents taken out with "刪除明細" stay loaded but are no part of the payment.
    return [this](const Dataset &ds, int row) {
        // A line is hidden when its stored rid is in m_removed.
        return !m_removed.contains(ds.storedValue(row, ds.fieldIndex(QStringLiteral("rid"))).toLongLong());
    };
}

void Tacctlist21::linesReloaded()
{
    // A reload brings back every document, so the dropped set is forgotten. A payment being added
    // keeps its loaded and settled flags here.
    m_removed.clear();
    if (!isAdding())
        m_loaded = m_settled = false;
}

void Tacctlist21::newDocument()
{
    m_loaded = m_settled = false;
    m_vendor.clear();
    Edit1->setText(QStringLiteral("0"));
}

void Tacctlist21::updateControls()
{
    const bool fresh = isNew();
    // Only a new, unsettled payment is editable; once it is settled, the amounts, the vendor and
    // the load and drop buttons are frozen until the save.
    const bool open = fresh && !m_settled;
    for (DBEdit *e : {DBEdit5, DBEdit8, DBEdit9, DBEdit3})
        e->setReadOnly(!open);
    Button1->setEnabled(open);
    // Browsing other payments is possible only when the window is not on a new one.
    Button8->setEnabled(!fresh);
    Button2->setEnabled(!acctQuery->isEmpty());
    Button9->setEnabled(open);
    Button4->setEnabled(open);
    Button5->setVisible(open);
    // Settling needs documents to have been loaded.
    Button3->setEnabled(open && m_loaded);
    Label1->setVisible(fresh);
    Edit1->setVisible(fresh);
}

void Tacctlist21::updateTotal()
{
    // The shown balance is openTotal over the lines and is recomputed after loading and after each
    // drop.
    Edit1->setText(QString::number(openTotal(*stockQuery)));
}

void Tacctlist21::partyChanged()
{
    const QString vendor = acctQuery->text(QStringLiteral("acct_ip"));
    // Documents loaded for another vendor are no debt to this one.
    if (m_vendor != vendor && m_loaded) {
        // For a payment being added, linesReloaded leaves m_loaded alone, so it is cleared here,
        // and the balance goes back to 0.
        reloadLines();
        m_loaded = false;
        Edit1->setText(QStringLiteral("0"));
        updateControls();
    }
    m_vendor = vendor;
}

void Tacctlist21::amountChange()
{
    acctQuery->setValue(QStringLiteral("acct_money"), paymentAmount(*acctQuery));
}

void Tacctlist21::Button4Click()
{
    // checkTypedParty must accept the vendor before anything is loaded.
    if (!isNew() || m_settled || !checkTypedParty())
        return;
    const QString vendor = acctQuery->text(QStringLiteral("acct_ip")).trimmed();
    if (const QString why = loadRefusal(vendor); !why.isEmpty()) {
        refuse(this, why);
        return;
    }
    const stats::Statement s =
        openDocuments(session().company, vendor,
                      {Edit2->isFilled() ? Edit2->text() : QString(), Edit3->isFilled() ? Edit3->text() : QString()});
    // Cleared before loading, because the fresh rows include any documents dropped earlier.
    m_removed.clear();
    // On a failed load, m_loaded and m_vendor keep their previous values.
    if (!openReporting(this, *stockQuery, s.sql, s.values))
        return;
    m_loaded = true;
    m_vendor = vendor;
    updateTotal();
    updateControls();
    CheckBtnState();
}

void Tacctlist21::Button5Click()
{
    if (!isNew() || m_settled || stockQuery->isEmpty())
        return;
    // The current document's rid is remembered, and the same filter is set again so the new entry
    // applies.
    m_removed.insert(stockQuery->value(QStringLiteral("rid")).toLongLong());
    stockQuery->setFilter(keptLines());
    updateTotal();
    CheckBtnState();
}

void Tacctlist21::Button3Click()
{
    // postEdits must succeed first, so the amounts are read as posted.
    if (!isNew() || m_settled || !postEdits())
        return;
    // The amount is checked against the loaded balance first, then the payment's parts against the
    // amount; the first non-empty message is the one shown.
    QString why = settleRefusal(acctQuery->value(QStringLiteral("acct_money")).toLongLong(),
                                m_loaded && !stockQuery->isEmpty(), openTotal(*stockQuery));
    if (why.isEmpty())
        why =
            paymentPartsRefusal(paymentParts(*acctQuery), acctQuery->value(QStringLiteral("acct_money")).toLongLong());
    if (!why.isEmpty()) {
        refuse(this, why);
        return;
    }
    // Only a successful settlePayment marks the payment as settled.
    if (!reportFailures(this, [&] { settlePayment(*acctQuery, *stockQuery); }))
        return;
    m_settled = true;
    updateControls();
    CheckBtnState();
    // Settling ends by posting through the toolbar, as if the button there had been pressed.
    toolbarsbpostClick();
}

QString Tacctlist21::saveRefusal()
{
    return paymentSaveRefusal(*acctQuery, *stockQuery, isNew(), m_settled);
}

void Tacctlist21::beforeSave()
{
    // Existing payments leave their loaded documents untouched.
    if (!isNew())
        return;
    // The documents take the payment's number as it is now (a date pick may have renumbered it).
    const int acctNo = stockQuery->fieldIndex(QStringLiteral("acct_no"));
    // Rows are chosen by their storage status, not by the filter, so a hidden row is stamped as
    // well if it is Modified.
    for (int r = 0; r < stockQuery->storageRowCount(); ++r)
        if (stockQuery->rowStatus(r) == Dataset::RowStatus::Modified)
            stockQuery->setStoredValue(r, acctNo, number());
}

bool Tacctlist21::saveDocument()
{
    const bool renumbered = savePayment(session().company, *acctQuery, *stockQuery);
    // Both flags are reset after the save, so the next new payment starts unloaded.
    m_loaded = m_settled = false;
    return renumbered;
}

void Tacctlist21::deleteDocument()
{
    deletePayment(acctQuery->database(), session().company, number());
}

void Tacctlist21::Button1Click()
{
    MonthCalendar1->showFor(acctQuery, QStringLiteral("acct_date"), Button1);
}

void Tacctlist21::Button2Click()
{
    if (acctQuery->isEmpty())
        return;
    if (acctQuery->state() == Dataset::State::Browse)
        acctQuery->edit();
    MonthCalendar1->showFor(acctQuery, QStringLiteral("acct_checkdate"), Button2);
}

void Tacctlist21::Button6Click()
{
    // The period pickers have no dataset, and calendarPicked writes their dates into the boxes.
    MonthCalendar1->showFor(nullptr, QStringLiteral("from"), Button6);
}

void Tacctlist21::Button7Click()
{
    MonthCalendar1->showFor(nullptr, QStringLiteral("to"), Button7);
}

void Tacctlist21::calendarPicked(const QString &field, const QString &date)
{
    if (field == QLatin1String("from")) {
        // Picking the start also sets the end to the same day, so a one-day period needs only one
        // pick; a later "to" pick widens it.
        Edit2->setText(date);
        Edit3->setText(date);
    } else if (field == QLatin1String("to")) {
        Edit3->setText(date);
    } else if (field == QLatin1String("acct_date")) {
        // A new payment date may bring a new number.
        renumber();
    }
}

void Tacctlist21::renumber()
{
    // When no number is proposed, nothing is restamped.
    if (!proposeNumber(this, numbering(), *acctQuery))
        return;
    // Settled documents carry the payment's number; they follow it.
    beforeSave();
}

} // namespace orl

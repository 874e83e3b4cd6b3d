/*
 * An editing window for a membership agreement (rent_m) and its fee bills (stock_m rows of
 * kFeeKind), built on DocumentWindow from the spec in agreementSpec. The constructor binds
 * rentQuery and stockQuery to the base's header and lines datasets and builds the form. It routes
 * every bill row change to billChange, which refuses edits to collected bills and recalculates the
 * rest. newDocument, periodsChange and startDateChange keep the expiry date and billing day
 * consistent with the start date and terms. Button4Click generates the bills from those terms, and
 * updateControls freezes the terms once bills exist or the agreement is locked. One calendar
 * serves header and bill dates, so m_calendarDataset records which dataset it was opened for.
 */
#include "trent1_f.h"

#include "feerules.h"

#include "framework/docsave.h"
#include "framework/formkit.h"
#include "framework/lookups.h"
#include "framework/reporting.h"
#include "framework/shellservices.h"

#include "core/datamodule.h"
#include "core/sqldialect.h"

#include <QAbstractItemView>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orl {

namespace {

DocumentSpec agreementSpec()
{
    DocumentSpec s;
    s.windowName = QStringLiteral("rent1_F");
    s.title = QStringLiteral("會費管理");
    s.kind = DocumentKind::Agreement;
    s.headerTable = QStringLiteral("rent_m");
    s.listSql = QStringLiteral(
        "select rid, rent_no, rent_date from rent_m where comp = ? order by rent_date desc, rent_no desc");
    s.listOrder = {{QStringLiteral("rent_date"), true}, {QStringLiteral("rent_no"), true}};
    s.linesTable = QStringLiteral("stock_m");
    // The lines are an agreement's stock_m rows with the fee kind. linesValues carries kFeeKind
    // for the stock_type condition.
    s.linesSql = QStringLiteral("select * from stock_m where comp = ? and rent_no = ? and stock_type = ? "
                                "order by stock_date, stock_no");
    s.linesValues = {kFeeKind};
    s.linesKey = QStringLiteral("rent_no");
    s.lineColumns = {{QStringLiteral("stock_no"), QStringLiteral("帳單編號"), 110},
                     {QStringLiteral("stock_date"), QStringLiteral("帳款日期"), 95},
                     {QStringLiteral("stock_sum"), QStringLiteral("費用"), 80},
                     {QStringLiteral("stock_text"), QStringLiteral("稅金"), 70},
                     {QStringLiteral("stock_total"), QStringLiteral("會費"), 80},
                     {QStringLiteral("stock_ar"), QStringLiteral("未收金額"), 80},
                     {QStringLiteral("rent_time_save"), QStringLiteral("期數"), 50},
                     {QStringLiteral("stock_ivno"), QStringLiteral("發票號碼"), 110},
                     {QStringLiteral("acct_no"), QStringLiteral("收款單號"), 110}};
    // Columns 0, 3, 4, 5 and 8 are stock_no, stock_text, stock_total, stock_ar and acct_no. Of the
    // grid, only the date, fee, periods and invoice number can be typed into.
    for (int c : {0, 3, 4, 5, 8})
        s.lineColumns[size_t(c)].readOnly = true;
    s.linesEditable = true;
    // Each pair maps an agreement field to the member field it is filled from.
    s.party = {{QStringLiteral("rent_ip"), QStringLiteral("cus_no")},
               {QStringLiteral("rent_name"), QStringLiteral("cus_name")},
               {QStringLiteral("rent_tel1"), QStringLiteral("cus_tel1")},
               {QStringLiteral("rent_add"), QStringLiteral("cus_add")},
               {QStringLiteral("rent_att"), QStringLiteral("cus_att"), true},
               {QStringLiteral("rent_mail"), QStringLiteral("cus_mail")},
               {QStringLiteral("rent_bank1"), QStringLiteral("cus_bank1")},
               {QStringLiteral("rent_bank2"), QStringLiteral("cus_bank2")},
               {QStringLiteral("rent_bank3"), QStringLiteral("cus_bank3")}};
    s.panelColour = moduleColours().skyBlue2;
    // Both lookups receive the text already typed as their search.
    s.documentLookup = [](QWidget *parent, const QString &search) {
        return std::make_unique<Tshrent>(parent, LookupArgs{QString(), search, {}, {}, {}});
    };
    s.partyLookup = [](QWidget *parent, const QString &search) {
        return std::make_unique<Tshcus>(parent, LookupArgs{QString(), search, {}, {}, {}});
    };
    return s;
}

bool taxable(const Dataset &agreement)
{
    // Only the exact text 應稅 counts as taxable; 免稅, blank or any other value does not.
    return agreement.text(QStringLiteral("rent_invtype")) == QStringLiteral("應稅");
}

bool locked(const Dataset &agreement)
{
    // Any non-empty rec_lock marks the agreement as locked.
    return !agreement.text(QStringLiteral("rec_lock")).isEmpty();
}

} // namespace

Trent1_F::Trent1_F(QWidget *parent, const ModuleContext &context)
    : DocumentWindow(agreementSpec(), parent, context)
    , rentQuery(header())
    , stockQuery(lines())
    , TfrmColorDBGrid1(linesGrid())
    , MonthCalendar1(calendar())
{
    resize(1040, 700);
    buildLayout();
    connect(stockQuery, &Dataset::rowChanged, this, &Trent1_F::billChange);
    FormCreate();
}

void Trent1_F::setDefaults()
{
    // Every new bill row starts as the fee kind with acct_type 1.
    stockQuery->setFieldDefault(QStringLiteral("stock_type"), QVariant(kFeeKind));
    stockQuery->setFieldDefault(QStringLiteral("acct_type"), QVariant(1));
    // The clerk default is a function, so it takes the session's user name at the moment a record
    // is added.
    rentQuery->setFieldDefault(QStringLiteral("rent_user"), [] { return QVariant(session().userName); });
}

void Trent1_F::buildLayout()
{
    QFrame *panel = headerPanel(body, definition().panelColour);
    auto *grid = static_cast<QGridLayout *>(panel->layout());
    const FormBoxes head = layoutForm(
        grid, rentQuery,
        {{{QStringLiteral("日期"), QStringLiteral("rent_date"), FormField::ReadOnly, 1, QStringLiteral("日期"),
           QStringLiteral("DBEdit1")},
          {QStringLiteral("單號"), QStringLiteral("rent_no"), FormField::Text, 1, QStringLiteral("瀏覽"),
           QStringLiteral("DBEdit2"), QStringLiteral("瀏覽合約")},
          {QStringLiteral("會員編號"), QStringLiteral("rent_ip"), FormField::Text, 1, QStringLiteral("瀏覽"),
           QStringLiteral("DBEdit3"), QStringLiteral("瀏覽會員")}},
         {{QStringLiteral("會員名稱"), QStringLiteral("rent_name"), FormField::Text, 1, {}, QStringLiteral("DBEdit4")},
          {QStringLiteral("聯絡人"), QStringLiteral("rent_att"), FormField::Text, 1, {}, QStringLiteral("DBEdit5")},
          {QStringLiteral("電話"), QStringLiteral("rent_tel1"), FormField::Text, 1, {}, QStringLiteral("DBEdit6")}},
         {{QStringLiteral("連絡地址"), QStringLiteral("rent_add"), FormField::Text, 3, QStringLiteral("地址"),
           QStringLiteral("DBEdit7"), QStringLiteral("地址精靈")},
          {QStringLiteral("經辦人"),
           QStringLiteral("rent_user"),
           FormField::Combo,
           1,
           {},
           QStringLiteral("DBComboBox1")}},
         {{QStringLiteral("單位名稱"),
           QStringLiteral("rent_invtitle"),
           FormField::Text,
           3,
           {},
           QStringLiteral("DBEdit8")},
          {QStringLiteral("統編"),
           QStringLiteral("rent_invname"),
           FormField::Text,
           1,
           {},
           QStringLiteral("DBEdit9")}}});
    DBEdit1 = head.edit(QStringLiteral("rent_date"));
    DBEdit2 = head.edit(QStringLiteral("rent_no"));
    DBEdit3 = head.edit(QStringLiteral("rent_ip"));
    DBEdit4 = head.edit(QStringLiteral("rent_name"));
    DBEdit5 = head.edit(QStringLiteral("rent_att"));
    DBEdit6 = head.edit(QStringLiteral("rent_tel1"));
    DBEdit7 = head.edit(QStringLiteral("rent_add"));
    DBEdit8 = head.edit(QStringLiteral("rent_invtitle"));
    DBEdit9 = head.edit(QStringLiteral("rent_invname"));
    DBComboBox1 = head.as<DBComboBox>(QStringLiteral("rent_user"));
    Button1 = head.button(QStringLiteral("rent_date"));
    Button6 = head.button(QStringLiteral("rent_no"));
    Button7 = head.button(QStringLiteral("rent_ip"));
    btnAddress = head.button(QStringLiteral("rent_add"));
    bodyLayout()->addWidget(panel);

    PageControl1 = new QTabWidget(body);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto *basic = new QWidget;
    auto *basicLayout = new QGridLayout(basic);
    DBMemo1 = new DBMemo(basic);
    DBMemo1->setDataSource(rentQuery, QStringLiteral("rent_memo"));
    DBMemo1->setMaximumHeight(70);
    addField(basicLayout, 0, 0, QStringLiteral("備註"), DBMemo1);
    auto *join = new QGroupBox(QStringLiteral("入會資料"), basic);
    auto *jg = new QGridLayout(join);
    const FormBoxes terms = layoutForm(
        jg, rentQuery,
        {{{QStringLiteral("起始日"), QStringLiteral("rent_sdate"), FormField::Date, 1, QStringLiteral("日期"),
           QStringLiteral("DBEdit10")},
          {QStringLiteral("到期日"), QStringLiteral("rent_fdate"), FormField::Date, 1, QStringLiteral("日期"),
           QStringLiteral("DBEdit11")}},
         {{QStringLiteral("期數"), QStringLiteral("rent_time"), FormField::Digits, 1, {}, QStringLiteral("DBEdit12")},
          {QStringLiteral("每期各"),
           QStringLiteral("rent_time_save"),
           FormField::Digits,
           1,
           {},
           QStringLiteral("DBEdit13")}},
         {{QStringLiteral("帳款日"), QStringLiteral("rent_day"), FormField::Digits, 1, {}, QStringLiteral("DBEdit14")}},
         {{QStringLiteral("入會金額"),
           QStringLiteral("rent_money"),
           FormField::Digits,
           1,
           {},
           QStringLiteral("DBEdit15")},
          {QStringLiteral("年費金額"),
           QStringLiteral("rent_money1"),
           FormField::Digits,
           1,
           {},
           QStringLiteral("DBEdit16")}},
         {{QStringLiteral("稅別"),
           QStringLiteral("rent_invtype"),
           FormField::Choice,
           1,
           {},
           QStringLiteral("DBComboBox2"),
           {},
           {QStringLiteral("應稅"), QStringLiteral("免稅")}}}});
    DBEdit10 = terms.as<DBDateEdit>(QStringLiteral("rent_sdate"));
    DBEdit11 = terms.as<DBDateEdit>(QStringLiteral("rent_fdate"));
    DBEdit12 = terms.edit(QStringLiteral("rent_time"));
    DBEdit13 = terms.edit(QStringLiteral("rent_time_save"));
    DBEdit14 = terms.edit(QStringLiteral("rent_day"));
    // The billing day is a day of the month, so at most two characters.
    DBEdit14->setMaxLength(2);
    DBEdit15 = terms.edit(QStringLiteral("rent_money"));
    DBEdit16 = terms.edit(QStringLiteral("rent_money1"));
    DBComboBox2 = terms.as<DBLookupComboBox>(QStringLiteral("rent_invtype"));
    Button2 = terms.button(QStringLiteral("rent_sdate"));
    Button3 = terms.button(QStringLiteral("rent_fdate"));
    // The 個月 label sits after 每期各 in row 1 and reads as months per period.
    jg->addWidget(new QLabel(QStringLiteral("個月"), join), 1, 4);
    jg->setColumnStretch(5, 1);
    basicLayout->addWidget(join, 1, 0, 1, 2);
    basicLayout->setRowStretch(2, 1);
    PageControl1->addTab(basic, QStringLiteral("基本資料"));

    auto *details = new QWidget;
    auto *dl = new QVBoxLayout(details);
    auto *buttons = new QHBoxLayout;
    Button4 = smallButton(QStringLiteral("產生會費"), details, 90);
    Button5 = smallButton(QStringLiteral("刪除"), details, 60);
    auto *notice = new QLabel(QStringLiteral("已有收款紀錄不可以刪除或修改金額發票等"), details);
    notice->setStyleSheet(QStringLiteral("color: rgb(139, 13, 13);"));
    buttons->addWidget(Button4);
    buttons->addWidget(notice);
    buttons->addWidget(Button5);
    buttons->addStretch(1);
    dl->addLayout(buttons);
    TfrmColorDBGrid1->setParent(details);
    dl->addWidget(TfrmColorDBGrid1, 1);
    PageControl1->addTab(details, QStringLiteral("會費明細"));
    bodyLayout()->addWidget(PageControl1, 1);

    // The clerk is picked from the company's operators or typed.
    reportFailures(this, [&] {
        // Filling is wrapped so a failed read leaves the clerk list empty without stopping the
        // window from being built.
        QSqlQuery q = exec(rentQuery->database(),
                           QStringLiteral("select distinct user_name from account where comp = ? order by user_name"),
                           {session().company});
        while (q.next())
            DBComboBox1->addItem(q.value(0).toString());
    });

    connect(Button1, &QPushButton::clicked, this, &Trent1_F::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Trent1_F::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &Trent1_F::Button3Click);
    connect(btnAddress, &QPushButton::clicked, this, &Trent1_F::btnAddressClick);
    connect(Button4, &QPushButton::clicked, this, &Trent1_F::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &Trent1_F::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &Trent1_F::Button6Click);
    connect(Button7, &QPushButton::clicked, this, &Trent1_F::Button7Click);
    watchPartyBox(DBEdit3, Button7);
    onTypedExit(DBEdit2, [this] { numberTyped(); });
    onTypedExit(DBEdit14, [this] { billingDayTyped(); });
    // textEdited fires only for typing, not for setValue, so calendar picks reach startDateChange
    // through calendarPicked instead.
    connect(DBEdit10, &QLineEdit::textEdited, this, &Trent1_F::startDateChange);
    for (DBEdit *e : {DBEdit12, DBEdit13})
        onTypedExit(e, [this] { periodsChange(); });
    connect(MonthCalendar1, &MonthCalendar::datePicked, this, &Trent1_F::calendarPicked);
    // Only a double-click on column 1, the bill date, opens the calendar.
    connect(TfrmColorDBGrid1->DBGrid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.column() == 1)
            billDateClick();
    });
}

std::vector<ButtonRule> Trent1_F::buttonRules() const
{
    // The print rule is replaced with one that keeps its right, and a lock rule is added for
    // browse and edit states.
    auto rules = replacingRule(DocumentWindow::buttonRules(), {ToolButton::Print, 0, Right::Print});
    // Approving a saved agreement writes its pending changes with the approval.
    return replacingRule(std::move(rules), {ToolButton::Lock, InBrowse | InEdit, Right::Lock, false, false, true,
                                            Approval::Open, false, true});
}

void Trent1_F::newDocument()
{
    // New agreements default to 免稅, 10 periods of 12 months, starting today. The billing day and
    // expiry are derived from that same date, so the three stay consistent.
    const QString today = Session::today();
    rentQuery->setValue(QStringLiteral("rent_invtype"), QStringLiteral("免稅"));
    rentQuery->setValue(QStringLiteral("rent_rservice"), QStringLiteral("Y"));
    rentQuery->setValue(QStringLiteral("rent_sdate"), today);
    rentQuery->setValue(QStringLiteral("rent_day"), billingDayOf(today));
    rentQuery->setValue(QStringLiteral("rent_time_save"), QStringLiteral("12"));
    rentQuery->setValue(QStringLiteral("rent_time"), QStringLiteral("10"));
    rentQuery->setValue(QStringLiteral("rent_fdate"), expiryDate(today, QStringLiteral("10"), QStringLiteral("12")));
}

void Trent1_F::updateControls()
{
    const bool inserting = isNew();
    // Number, member and name are typed only for a new agreement. Afterwards they are fixed, and
    // the agreement browse button takes over.
    for (DBEdit *e : {DBEdit2, DBEdit3, DBEdit4})
        e->setReadOnly(!inserting);
    Button1->setEnabled(inserting);
    Button6->setEnabled(!inserting);
    Button7->setEnabled(inserting);
    btnAddress->setEnabled(bool(shellServices().pickAddress));
    // The start date, billing day and joining fee make the bills: fixed once they exist.
    const bool noBills = stockQuery->isEmpty();
    DBEdit10->setReadOnly(!noBills);
    Button2->setEnabled(noBills);
    DBEdit14->setReadOnly(!noBills);
    DBEdit15->setReadOnly(!noBills);
    // An approved agreement's bills are neither generated, changed nor deleted.
    const bool open = !locked(*rentQuery);
    Button4->setEnabled(open);
    TfrmColorDBGrid1->setReadOnly(!open);
    // Deleting a bill needs either a new agreement, or the save right on an unlocked one.
    Button5->setEnabled(inserting || (rights().save && open));
}

QString Trent1_F::saveRefusal()
{
    return agreementSaveRefusal(*rentQuery);
}

bool Trent1_F::saveDocument()
{
    // m_loaded holds the bills as they stood at the last reload and is passed alongside the edited
    // ones.
    return saveAgreement(session().company, *rentQuery, *stockQuery, m_loaded);
}

void Trent1_F::linesReloaded()
{
    m_loaded = loadedBills(*stockQuery);
}

void Trent1_F::numberTyped()
{
    // Bills generated before the number changed carry the new one.
    reportFailures(this, [&] { alignBills(*stockQuery, *rentQuery); });
}

bool Trent1_F::billingDayTyped()
{
    // An empty refusal means the typed day is accepted; otherwise the message is shown and false
    // is returned.
    if (const QString why = billingDayRefusal(rentQuery->text(QStringLiteral("rent_day"))); !why.isEmpty()) {
        refuse(this, why);
        return false;
    }
    return true;
}

QString Trent1_F::deleteRefusal()
{
    // Any bill at all blocks deletion, whether collected or not.
    return stockQuery->isEmpty() ? QString() : QStringLiteral("已有收款紀錄不可刪除!");
}

void Trent1_F::deleteDocument()
{
    // deleteAgreement can still decline, and that becomes a UserError with the same message.
    if (!deleteAgreement(rentQuery->database(), session().company, number()))
        throw UserError(QStringLiteral("已有收款紀錄不可刪除!"));
}

bool Trent1_F::periodsChange()
{
    const QString periods = rentQuery->text(QStringLiteral("rent_time"));
    const QString months = rentQuery->text(QStringLiteral("rent_time_save"));
    // Until both numbers are present the expiry stays as it is, and the edit is accepted.
    if (periods.isEmpty() || months.isEmpty())
        return true;
    const QString expiry = expiryDate(rentQuery->text(QStringLiteral("rent_sdate")), periods, months);
    // An empty expiry is read as a missing start date.
    if (expiry.isEmpty()) {
        refuse(this, QStringLiteral("請先選擇起始日!"));
        return false;
    }
    rentQuery->setValue(QStringLiteral("rent_fdate"), expiry);
    return true;
}

void Trent1_F::startDateChange()
{
    // The billing day follows the start date only while there are no bills, matching the freeze in
    // updateControls.
    if (const QString day = billingDayOf(rentQuery->text(QStringLiteral("rent_sdate")));
        !day.isEmpty() && stockQuery->isEmpty())
        rentQuery->setValue(QStringLiteral("rent_day"), day);
}

void Trent1_F::Button1Click()
{
    // Recorded before showing, so calendarPicked knows the pick is for a header field.
    m_calendarDataset = rentQuery;
    MonthCalendar1->showFor(rentQuery, QStringLiteral("rent_date"), Button1);
}

void Trent1_F::Button2Click()
{
    m_calendarDataset = rentQuery;
    MonthCalendar1->showFor(rentQuery, QStringLiteral("rent_sdate"), Button2);
}

void Trent1_F::Button3Click()
{
    m_calendarDataset = rentQuery;
    MonthCalendar1->showFor(rentQuery, QStringLiteral("rent_fdate"), Button3);
}

void Trent1_F::billDateClick()
{
    // Commits the grid's pending edit first, so the checks see the typed value.
    TfrmColorDBGrid1->commitEdit();
    if (stockQuery->isEmpty() || TfrmColorDBGrid1->isReadOnly())
        return;
    if (isCollected(stockQuery->text(QStringLiteral("acct_no")))) {
        refuse(this, QStringLiteral("已有收款紀錄不可修改!"));
        return;
    }
    // Recorded as stockQuery, so calendarPicked ignores the pick and the bill change goes through
    // billChange.
    m_calendarDataset = stockQuery;
    MonthCalendar1->showFor(stockQuery, QStringLiteral("stock_date"), TfrmColorDBGrid1);
}

void Trent1_F::calendarPicked(const QString &field, const QString &)
{
    // Bill date picks, and picks of rent_fdate, need nothing more here.
    if (m_calendarDataset != rentQuery)
        return;
    if (field == QLatin1String("rent_date"))
        renumber();
    else if (field == QLatin1String("rent_sdate"))
        startDateChange();
}

void Trent1_F::renumber()
{
    // Stops if pending edits cannot be posted or no new number is accepted.
    if (!postEdits() || !proposeNumber(this, numbering(), *rentQuery))
        return;
    // Bills generated before the date was changed carry the new number too.
    reportFailures(this, [&] { alignBills(*stockQuery, *rentQuery); });
}

void Trent1_F::btnAddressClick()
{
    const auto &pick = shellServices().pickAddress;
    if (!pick)
        return;
    const AddressPick chosen = pick(this);
    // An empty pick, such as a cancelled dialog, leaves the address unchanged.
    if (!chosen.address.isEmpty())
        reportFailures(this, [&] { rentQuery->setValue(QStringLiteral("rent_add"), chosen.address); });
}

void Trent1_F::Button4Click()
{
    // Edits are posted and the typed member is checked before the terms are read. The refusal
    // check also knows whether bills already exist.
    if (!postEdits() || !checkTypedParty())
        return;
    if (const QString why = generateRefusal(*rentQuery, !stockQuery->isEmpty()); !why.isEmpty()) {
        refuse(this, why);
        return;
    }
    const std::vector<FeeBill> bills = generateFeeBills(agreementTerms(*rentQuery));
    // The flag stops billChange from recalculating or refusing the rows being appended.
    m_inBillChange = true;
    reportFailures(this, [&] { appendFeeBills(*stockQuery, *rentQuery, bills); });
    m_inBillChange = false;
    stockQuery->first();
    // Puts the agreement in edit state so the new bills are saved with it. updateControls then
    // freezes the start date, billing day and joining fee.
    if (rentQuery->state() == Dataset::State::Browse)
        rentQuery->edit();
    updateControls();
    CheckBtnState();
}

void Trent1_F::Button5Click()
{
    // Commits any pending grid edit before checking which bill is current.
    TfrmColorDBGrid1->commitEdit();
    if (stockQuery->isEmpty())
        return;
    if (isCollected(stockQuery->text(QStringLiteral("acct_no")))) {
        refuse(this, QStringLiteral("已有收款紀錄不可刪除!"));
        return;
    }
    stockQuery->deleteRecord();
    // The deletion waits for save, so the agreement counts as being edited.
    if (rentQuery->state() == Dataset::State::Browse)
        rentQuery->edit();
    CheckBtnState();
}

bool Trent1_F::billChange(int row)
{
    // Only an edit of the current row is handled. The flag also stops re-entry, because cancel and
    // recalculateBill change the row again.
    if (m_inBillChange || row != stockQuery->recNo() || stockQuery->state() != Dataset::State::Edit)
        return true;
    m_inBillChange = true;
    bool ok = true;
    // A bill with a receipt number has its edit cancelled and is refused. Any other edited bill is
    // recalculated by the agreement's tax setting, and a failure there makes the result false.
    if (isCollected(stockQuery->text(QStringLiteral("acct_no")))) {
        stockQuery->cancel();
        refuse(this, QStringLiteral("已有收款紀錄不可修改!"));
        ok = false;
    } else {
        ok = reportFailures(this, [&] { recalculateBill(*stockQuery, taxable(*rentQuery)); });
    }
    m_inBillChange = false;
    CheckBtnState();
    return ok;
}

void Trent1_F::resizeEvent(QResizeEvent *event)
{
    DocumentWindow::resizeEvent(event);
    // Up to a width of 1050 the tabs are capped at 950; wider windows leave 80 spare, so a width
    // of 1200 allows 1120.
    PageControl1->setMaximumWidth(width() <= 1050 ? 950 : width() - 80);
}

} // namespace orl

/*
 * Builds the document window shared by charging and enrolment documents. It has a header form over
 * service_m, three tab pages (lines, receipts from service_ar, and prepayment portions from
 * service_par) and a strip of read-only totals. serviceSpec fills the DocumentSpec that
 * DocumentWindow runs on; the constructor lays out the widgets; setDefaults ties each child
 * dataset's company, number and type to the header. linesReloaded reopens receipts and portions
 * for the current number. Edits go through recompute, which posts pending rows and recomputes the
 * totals; saving and deleting announce the touched line keys to other windows.
 */
#include "servicewindow.h"

#include "datachanges.h"
#include "dialogs.h"
#include "docsave.h"
#include "formkit.h"
#include "lookups.h"
#include "reporting.h"
#include "shellservices.h"

#include "core/session.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orl {

namespace {

// What both kinds share: the header table and its list, the member and the lookups.
DocumentSpec serviceSpec(DocumentSpec s, const ServiceKind &kind)
{
    // Only the type equal to chargeKind's is a Charge; every other kind becomes Enrolment.
    s.kind = kind.serType == chargeKind().serType ? DocumentKind::Charge : DocumentKind::Enrolment;
    s.headerTable = QStringLiteral("service_m");
    s.listSql =
        QStringLiteral("select rid, ser_no from service_m where comp = ? and ser_type = ? order by ser_no desc");
    s.listValues = {kind.serType};
    s.linesTable = kind.linesTable;
    s.linesSql = QStringLiteral("select * from %1 where comp = ? and ser_no = ? and ser_type = ? order by sn, rid")
                     .arg(kind.linesTable);
    s.linesValues = {kind.serType};
    s.linesKey = QStringLiteral("ser_no");
    s.linesEditable = true;
    // Each pair names a header field and the member field it is tied to; ser_name and ser_att both
    // draw on cus_name.
    s.party = {{QStringLiteral("ser_ip"), QStringLiteral("cus_no")},
               {QStringLiteral("ser_name"), QStringLiteral("cus_name")},
               {QStringLiteral("ser_att"), QStringLiteral("cus_name")},
               {QStringLiteral("ser_tel1"), QStringLiteral("cus_tel1")},
               {QStringLiteral("ser_add"), QStringLiteral("cus_add")},
               {QStringLiteral("ser_invname"), QStringLiteral("cus_inv")},
               {QStringLiteral("ser_mail"), QStringLiteral("cus_mail")}};
    s.panelColour = moduleColours().moneyGreen;
    // The type is copied into the lambda because kind is a reference parameter, and the lookup may
    // run long after serviceSpec returns.
    const QString type = kind.serType;
    s.documentLookup = [type](QWidget *parent, const QString &search) {
        // The document lookup lists only this window's service type, and the search text starts
        // its box.
        return std::make_unique<Tshrec3>(parent, LookupArgs{type, search, {}, {}, {}});
    };
    s.partyLookup = [](QWidget *parent, const QString &search) {
        return std::make_unique<Tshcus>(parent, LookupArgs{QString(), search, {}, {}, {}});
    };
    return s;
}

// The query behind both the receipts page and the portions page: %1 takes the table name, and the
// placeholders are bound as company, number, type.
const char *const kPageSql = "select * from %1 where comp = ? and ser_no = ? and ser_type = ? order by sn, rid";

} // namespace

ServiceWindow::ServiceWindow(DocumentSpec definition, const ServiceKind &kind, const QString &linesPageTitle,
                             QWidget *parent, const ModuleContext &context)
    : DocumentWindow(serviceSpec(std::move(definition), kind), parent, context)
    , arQuery(new Dataset(header()->database(), QStringLiteral("service_ar"), this))
    , parQuery(new Dataset(header()->database(), QStringLiteral("service_par"), this))
    , MonthCalendar1(calendar())
    , m_kind(kind)
{
    buildLayout(linesPageTitle);
}

void ServiceWindow::buildLayout(const QString &linesPageTitle)
{
    QFrame *panel = headerPanel(body, definition().panelColour);
    auto *grid = static_cast<QGridLayout *>(panel->layout());
    using F = FormField;
    // Each inner list is one grid row. An entry gives caption, field, kind, column span, button
    // text, object name, optional accessible name and, for a choice, its items.
    const FormBoxes head = layoutForm(
        grid, header(),
        {{{QStringLiteral("日期"), QStringLiteral("ser_date"), F::ReadOnly, 1, QStringLiteral("日期"),
           QStringLiteral("DBEdit1")},
          {QStringLiteral("單號"), QStringLiteral("ser_no"), F::ReadOnly, 1, QStringLiteral("瀏覽"),
           QStringLiteral("DBEdit2"), QStringLiteral("瀏覽單據")},
          {QStringLiteral("會員編號"), QStringLiteral("ser_ip"), F::Text, 1, QStringLiteral("瀏覽"),
           QStringLiteral("DBEdit3"), QStringLiteral("瀏覽會員")}},
         {{QStringLiteral("會員名稱"), QStringLiteral("ser_att"), F::Text, 1, {}, QStringLiteral("DBEdit4")},
          {QStringLiteral("電話"), QStringLiteral("ser_tel1"), F::Text, 1, {}, QStringLiteral("DBEdit6")}},
         {{QStringLiteral("地址"), QStringLiteral("ser_add"), F::Text, 3, QStringLiteral("…"),
           QStringLiteral("DBEdit5"), QStringLiteral("地址精靈")},
          {QStringLiteral("稅別"),
           QStringLiteral("ser_invtype"),
           F::Choice,
           1,
           {},
           QStringLiteral("DBComboBox1"),
           {},
           {QStringLiteral("免稅"), QStringLiteral("內含"), QStringLiteral("外加")}}},
         {{QStringLiteral("統編"), QStringLiteral("ser_invname"), F::Text, 1, {}, QStringLiteral("DBEdit7")},
          {QStringLiteral("單位名稱"), QStringLiteral("ser_invtitle"), F::Text, 1, {}, QStringLiteral("DBEdit8")},
          {QStringLiteral("發票號碼"), QStringLiteral("ser_ivno"), F::Text, 1, {}, QStringLiteral("DBEdit9")}},
         {{QStringLiteral("備註"), QStringLiteral("ser_memo"), F::Text, 5, {}, QStringLiteral("DBEdit10")}}});
    // These boxes, together with the two combo boxes added below, are the ones updateControls
    // locks on an approved document. Date, number and member are handled separately there.
    for (const char *f : {"ser_att", "ser_tel1", "ser_add", "ser_invname", "ser_invtitle", "ser_ivno", "ser_memo"})
        m_headerBoxes.push_back(head.edit(QLatin1String(f)));
    DBEdit1 = head.edit(QStringLiteral("ser_date"));
    DBEdit2 = head.edit(QStringLiteral("ser_no"));
    DBEdit3 = head.edit(QStringLiteral("ser_ip"));
    DBEdit4 = head.edit(QStringLiteral("ser_att"));
    DBEdit5 = head.edit(QStringLiteral("ser_add"));
    DBComboBox1 = head.as<DBLookupComboBox>(QStringLiteral("ser_invtype"));
    Button1 = head.button(QStringLiteral("ser_date"));
    Button2 = head.button(QStringLiteral("ser_no"));
    Button3 = head.button(QStringLiteral("ser_ip"));
    Button4 = head.button(QStringLiteral("ser_add"));
    // The operator box is not made by layoutForm: it is bound to ser_user by hand and placed in
    // grid row 1, column 4.
    DBComboBox2 = new OperatorComboBox(panel);
    DBComboBox2->setObjectName(QStringLiteral("DBComboBox2"));
    DBComboBox2->setEditable(true);
    DBComboBox2->setDataSource(header(), QStringLiteral("ser_user"));
    addField(grid, 1, 4, QStringLiteral("經辦人"), DBComboBox2);
    m_headerBoxes.push_back(DBComboBox1);
    m_headerBoxes.push_back(DBComboBox2);
    // Only the odd grid columns take spare width; the others keep their natural width.
    for (int c : {1, 3, 5})
        grid->setColumnStretch(c, 1);
    bodyLayout()->addWidget(panel);

    PageControl1 = new QTabWidget(body);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Each page puts its buttons in a row above the grid, with a stretch after them. The grid gets
    // stretch 1 so it takes the page's spare height. Buttons and grid are reparented onto the new
    // page.
    const auto page = [&](const QString &caption, QWidget *gridWidget, std::vector<QPushButton *> buttons) {
        auto *w = new QWidget;
        auto *l = new QVBoxLayout(w);
        auto *row = new QHBoxLayout;
        for (QPushButton *b : buttons) {
            b->setParent(w);
            row->addWidget(b);
        }
        row->addStretch(1);
        l->addLayout(row);
        gridWidget->setParent(w);
        l->addWidget(gridWidget, 1);
        PageControl1->addTab(w, caption);
        return w;
    };
    Button5 = namedButton(QStringLiteral("Button5"), QStringLiteral("刪除"), body);
    Button5->setAccessibleName(QStringLiteral("刪除明細"));
    Button6 = namedButton(QStringLiteral("Button6"), QStringLiteral("選取"), body);
    linesPage = page(linesPageTitle, linesGrid(), {Button5, Button6});

    TfrmColorDBGrid2 = new TfrmColorDBGrid(body);
    TfrmColorDBGrid2->setObjectName(QStringLiteral("TfrmColorDBGrid2"));
    Button7 = namedButton(QStringLiteral("Button7"), QStringLiteral("新增"), body);
    Button7->setAccessibleName(QStringLiteral("新增收款"));
    Button8 = namedButton(QStringLiteral("Button8"), QStringLiteral("刪除"), body);
    Button8->setAccessibleName(QStringLiteral("刪除收款"));
    page(QStringLiteral("收款明細"), TfrmColorDBGrid2, {Button7, Button8});

    TfrmColorDBGrid3 = new TfrmColorDBGrid(body);
    TfrmColorDBGrid3->setObjectName(QStringLiteral("TfrmColorDBGrid3"));
    Button9 = namedButton(QStringLiteral("Button9"), QStringLiteral("刪除"), body);
    Button9->setAccessibleName(QStringLiteral("刪除扣抵"));
    Button10 = namedButton(QStringLiteral("Button10"), QStringLiteral("載入預收款"), body);
    page(QStringLiteral("扣抵預收"), TfrmColorDBGrid3, {Button9, Button10});
    // Stretch 1 gives the tabs all the height the header and totals leave over.
    bodyLayout()->addWidget(PageControl1, 1);

    totalsPanel = headerPanel(body, definition().panelColour);
    totalsPanel->setObjectName(QStringLiteral("totalsPanel"));
    layoutForm(
        static_cast<QGridLayout *>(totalsPanel->layout()), header(),
        {{{QStringLiteral("合計"), QStringLiteral("ser_sum"), F::ReadOnly, 1, {}, QStringLiteral("DBEdit11")},
          {QStringLiteral("稅金"), QStringLiteral("ser_text"), F::ReadOnly, 1, {}, QStringLiteral("DBEdit12")},
          {QStringLiteral("總計"), QStringLiteral("ser_total"), F::ReadOnly, 1, {}, QStringLiteral("DBEdit13")},
          {QStringLiteral("已收款"), QStringLiteral("ser_re"), F::ReadOnly, 1, {}, QStringLiteral("DBEdit14")},
          {QStringLiteral("未收款"), QStringLiteral("ser_ar"), F::ReadOnly, 1, {}, QStringLiteral("DBEdit15")}}});
    // Every edit in the totals strip is right-aligned, so the amounts line up.
    for (DBEdit *e : totalsPanel->findChildren<DBEdit *>())
        e->setAlignment(Qt::AlignRight);
    bodyLayout()->addWidget(totalsPanel);

    connect(Button1, &QPushButton::clicked, this, &ServiceWindow::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &ServiceWindow::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &ServiceWindow::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &ServiceWindow::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &ServiceWindow::Button5Click);
    connect(Button7, &QPushButton::clicked, this, &ServiceWindow::Button7Click);
    connect(Button8, &QPushButton::clicked, this, &ServiceWindow::Button8Click);
    connect(Button9, &QPushButton::clicked, this, &ServiceWindow::Button9Click);
    connect(Button10, &QPushButton::clicked, this, &ServiceWindow::Button10Click);
    connect(DBComboBox1, &QComboBox::activated, this, &ServiceWindow::DBComboBox1Change);
    // Only the ellipsis of column 0, the receipt date, opens the calendar.
    connect(TfrmColorDBGrid2, &TfrmColorDBGrid::ellipsisClicked, this, [this](int column) {
        if (column == 0)
            receiptDateClick();
    });
    // Each row change in the portions runs checkPortion, which undoes an amount taken above the
    // balance.
    connect(parQuery, &Dataset::rowChanged, this, &ServiceWindow::checkPortion);
    connect(arQuery, &Dataset::stateChanged, this, &Tbase::CheckBtnState);
    connect(parQuery, &Dataset::stateChanged, this, &Tbase::CheckBtnState);
    watchPartyBox(DBEdit3, Button3);
    connect(MonthCalendar1, &MonthCalendar::datePicked, this, &ServiceWindow::calendarPicked);
}

void ServiceWindow::setDefaults()
{
    // Each default reads the header when a row is added, not when the default is set. A row added
    // after the number or date changes therefore gets the new value.
    const auto fromHeader = [this](const char *field) {
        return [this, field] { return header()->value(QLatin1String(field)); };
    };
    const auto user = [] { return QVariant(session().userName); };
    const QString type = m_kind.serType;
    header()->setFieldDefault(QStringLiteral("ser_user"), user);
    header()->setFieldDefault(QStringLiteral("ser_type"), type);
    header()->setFieldDefault(QStringLiteral("ser_invtype"), QStringLiteral("內含"));
    // All three child sets take comp, ser_no and ser_type from here, so every new row matches the
    // filter that kPageSql and the lines query reload by.
    for (Dataset *set : {lines(), arQuery, parQuery}) {
        set->setFieldDefault(QStringLiteral("comp"), [] { return QVariant(session().company); });
        set->setFieldDefault(QStringLiteral("ser_no"), fromHeader("ser_no"));
        set->setFieldDefault(QStringLiteral("ser_type"), type);
    }
    // Charge lines carry the document date; enrolment lines have their own.
    if (lines()->fieldIndex(QStringLiteral("ser_date")) >= 0)
        lines()->setFieldDefault(QStringLiteral("ser_date"), fromHeader("ser_date"));
    // A receipt is dated today, not with the document date.
    arQuery->setFieldDefault(QStringLiteral("ser_date"), [] { return QVariant(Session::today()); });
    arQuery->setFieldDefault(QStringLiteral("ser_user"), user);
    // What is due as the document stands, also when the totals shown were made before the last
    // line or portion came in (typing does not make them again).
    arQuery->setFieldDefault(QStringLiteral("ser_num"),
                             [this] { return QVariant(std::max<qint64>(0, currentOutstanding(document()))); });
    parQuery->setFieldDefault(QStringLiteral("par_user"), user);
    // A portion takes the document date as it stands when the row is added.
    parQuery->setFieldDefault(QStringLiteral("par_date"), fromHeader("ser_date"));

    const QStringList clerks = operatorNames();
    std::vector<GridColumn> receipts{{QStringLiteral("ser_date"), QStringLiteral("收款日期"), 83},
                                     {QStringLiteral("ser_num"), QStringLiteral("收款金額"), 103},
                                     {QStringLiteral("ser_user"), QStringLiteral("收款人"), 118},
                                     {QStringLiteral("ser_memo"), QStringLiteral("備註"), 367}};
    receipts[0].ellipsis = true;
    receipts[2].pickList = clerks;
    TfrmColorDBGrid2->setDataset(arQuery, receipts);
    std::vector<GridColumn> portions{{QStringLiteral("par_date"), QStringLiteral("日期"), 98},
                                     {QStringLiteral("par_no"), QStringLiteral("預收單號"), 95},
                                     {QStringLiteral("par_ar"), QStringLiteral("預收金額"), 91},
                                     {QStringLiteral("par_armon"), QStringLiteral("預收餘額"), 91},
                                     {QStringLiteral("par_mon"), QStringLiteral("取用金額"), 91},
                                     {QStringLiteral("par_user"), QStringLiteral("經辦人"), 85},
                                     {QStringLiteral("par_meno"), QStringLiteral("備註"), 218}};
    // Date, number, amount and balance come from the loaded prepayment and stay read-only; only
    // the amount taken, the clerk and the memo are typed.
    for (int c = 0; c < 4; ++c)
        portions[size_t(c)].readOnly = true;
    portions[5].pickList = clerks;
    TfrmColorDBGrid3->setDataset(parQuery, portions);
    arQuery->setDisplayLabel(QStringLiteral("ser_num"), QStringLiteral("收款金額"));
    parQuery->setDisplayLabel(QStringLiteral("par_mon"), QStringLiteral("取用金額"));
}

void ServiceWindow::newDocument()
{
    header()->setValue(QStringLiteral("ser_invtype"), QStringLiteral("內含"));
}

void ServiceWindow::linesReloaded()
{
    // With no header row, or a blank number, a newline is bound as the key. Receipts and portions
    // are then still opened, with a key that is never empty.
    QString key = header()->isEmpty() ? QString() : number();
    if (key.isEmpty())
        key = QStringLiteral("\n");
    // These values follow kPageSql's placeholders in order: company, number, type.
    const QVariantList values{session().company, key, m_kind.serType};
    openReporting(this, *arQuery, QLatin1String(kPageSql).arg(QStringLiteral("service_ar")), values);
    openReporting(this, *parQuery, QLatin1String(kPageSql).arg(QStringLiteral("service_par")), values);
}

bool ServiceWindow::pageEditable() const
{
    // A document being added is always editable. A stored one is editable only with the save
    // right, a header row and a blank rec_lock; spaces alone count as blank.
    if (isAdding())
        return true;
    return rights().save && !header()->isEmpty() && header()->text(QStringLiteral("rec_lock")).trimmed().isEmpty();
}

void ServiceWindow::updateControls()
{
    const bool fresh = isAdding();
    // The date and member can be set only while adding, and the browse-documents button works only
    // when not adding.
    DBEdit3->setReadOnly(!fresh);
    Button1->setEnabled(fresh);
    Button2->setEnabled(!fresh);
    Button3->setEnabled(fresh);
    const bool editable = pageEditable();
    // An approved document takes no typing: its edits could be neither saved nor unlocked.
    const bool locked =
        !fresh && !header()->isEmpty() && !header()->text(QStringLiteral("rec_lock")).trimmed().isEmpty();
    for (QWidget *box : m_headerBoxes)
        if (auto *edit = qobject_cast<QLineEdit *>(box))
            edit->setReadOnly(locked);
        else
            box->setEnabled(!locked);
    // The address button needs the shell's pickAddress hook, a header row and an unlocked
    // document.
    Button4->setEnabled(bool(shellServices().pickAddress) && !header()->isEmpty() && !locked);
    for (QPushButton *b : {Button5, Button6, Button7, Button8, Button9, Button10})
        b->setEnabled(editable);
    for (TfrmColorDBGrid *g : {linesGrid(), TfrmColorDBGrid2, TfrmColorDBGrid3})
        g->setReadOnly(!editable);
}

QString ServiceWindow::saveRefusal()
{
    // Both values are trimmed, so a member or number of spaces only is refused. An empty return
    // lets the save go on.
    if (header()->text(QStringLiteral("ser_ip")).trimmed().isEmpty() || number().trimmed().isEmpty())
        return QStringLiteral("客戶及單據編號不可以為空!");
    return {};
}

void ServiceWindow::toolbarsbpostClick()
{
    // The base post may end adding, so the controls are refreshed afterwards for the new state.
    DocumentWindow::toolbarsbpostClick();
    updateControls();
}

bool ServiceWindow::saveDocument()
{
    ServiceDocument doc = document();
    // The touched keys are gathered before the save. If saving throws, announceChange is never
    // reached and no change is announced.
    const QStringList keys = touchedKeys(*lines(), m_kind.category);
    // The return value reports whether saving gave the document a different number.
    const bool renumbered = saveServiceDocument(session().company, doc);
    announceChange(this, {m_kind.linesTable, session().company, keys});
    return renumbered;
}

void ServiceWindow::deleteDocument()
{
    const QStringList keys = touchedKeys(*lines(), m_kind.category);
    // As with saving, the keys are read first, and a failed delete announces nothing.
    deleteServiceDocument(header()->database(), session().company, m_kind, number());
    announceChange(this, {m_kind.linesTable, session().company, keys});
}

void ServiceWindow::partyChanged()
{
    // Portions are of one member: a new member drops those not yet saved.
    for (int row = parQuery->recordCount() - 1; row >= 0; --row) {
        if (parQuery->rowStatus(parQuery->storageRowAt(row)) != Dataset::RowStatus::Inserted)
            continue;
        parQuery->moveTo(row);
        parQuery->deleteRecord();
    }
}

bool ServiceWindow::recompute()
{
    // Cell edits are committed first, so that typed values reach the datasets before they are
    // posted.
    for (TfrmColorDBGrid *g : {linesGrid(), TfrmColorDBGrid2, TfrmColorDBGrid3})
        g->commitEdit();
    // A failure in posting or in recomputing is reported and returns false; CheckBtnState runs
    // either way.
    const bool done = reportFailures(this, [&] {
        ServiceDocument doc = document();
        for (Dataset *set : {lines(), arQuery, parQuery})
            if (set->isEditing())
                set->post();
        recomputeServiceTotals(doc);
    });
    CheckBtnState();
    return done;
}

void ServiceWindow::DBComboBox1Change()
{
    recompute();
}

void ServiceWindow::Button1Click()
{
    // The flag tells calendarPicked that this pick is for the header date.
    m_calendarOnReceipt = false;
    MonthCalendar1->showFor(header(), QStringLiteral("ser_date"), Button1);
}

void ServiceWindow::receiptDateClick()
{
    // With no receipt row, or a page that cannot be edited, the calendar does not open.
    if (arQuery->isEmpty() || !pageEditable())
        return;
    TfrmColorDBGrid2->commitEdit();
    // The receipt row is put into edit so that the calendar can write the picked date into it.
    arQuery->edit();
    m_calendarOnReceipt = true;
    MonthCalendar1->showFor(arQuery, QStringLiteral("ser_date"), TfrmColorDBGrid2);
}

void ServiceWindow::calendarPicked(const QString &field, const QString &)
{
    // Only a new header date makes proposeNumber offer a number; a receipt date leaves the number
    // alone.
    if (m_calendarOnReceipt || field != QLatin1String("ser_date"))
        return;
    proposeNumber(this, numbering(), *header());
}

void ServiceWindow::Button4Click()
{
    if (!shellServices().pickAddress || header()->isEmpty())
        return;
    const AddressPick pick = shellServices().pickAddress(this);
    // An empty address from the picker leaves ser_add as it was.
    if (!pick.address.isEmpty())
        reportFailures(this, [&] { header()->setValue(QStringLiteral("ser_add"), pick.address); });
}

void ServiceWindow::Button5Click()
{
    linesGrid()->commitEdit();
    if (lines()->isEmpty())
        return;
    // The current line is removed and the totals are recomputed at once.
    lines()->deleteRecord();
    recompute();
}

void ServiceWindow::Button7Click()
{
    TfrmColorDBGrid2->commitEdit();
    if (header()->isEmpty())
        return;
    reportFailures(this, [&] {
        // A receipt still being edited is posted before a new one is appended. A failing post
        // stops the append and is reported.
        if (arQuery->isEditing())
            arQuery->post();
        arQuery->append();
    });
    // Column 1 is the receipt amount, which already holds its default: the outstanding sum, never
    // below 0.
    TfrmColorDBGrid2->setFocusedColumn(1);
    CheckBtnState();
}

void ServiceWindow::Button8Click()
{
    TfrmColorDBGrid2->commitEdit();
    if (arQuery->isEmpty())
        return;
    arQuery->deleteRecord();
    recompute();
}

void ServiceWindow::Button9Click()
{
    TfrmColorDBGrid3->commitEdit();
    if (parQuery->isEmpty())
        return;
    reportFailures(this, [&] {
        // The portion row is kept; only its amount taken is set to 0 and posted.
        parQuery->setValue(QStringLiteral("par_mon"), 0);
        parQuery->post();
    });
    CheckBtnState();
}

void ServiceWindow::Button10Click()
{
    const QString member = header()->text(QStringLiteral("ser_ip")).trimmed();
    // Nothing happens without a member on the header, or when checkTypedParty returns false.
    if (member.isEmpty() || !checkTypedParty())
        return;
    // Passing the member limits the lookup to that member's prepayments with a balance.
    Tshpre lookup(this, LookupArgs{QString(), QString(), member, {}, {}});
    lookup.exec();
    prepaymentPicked(lookup);
}

void ServiceWindow::prepaymentPicked(const Tsbase &lookup)
{
    // When the lookup has no rows, nothing is loaded and the page stays as it is.
    if (!lookup.hasRows())
        return;
    const QVariantMap row = lookup.currentRow();
    reportFailures(this, [&] {
        ServiceDocument doc = document();
        loadPrepaymentPortion(doc, row);
    });
    // Index 2 is the third tab, 扣抵預收, where the loaded portion shows.
    PageControl1->setCurrentIndex(2);
    CheckBtnState();
}

void ServiceWindow::checkPortion(int row)
{
    // m_checking stops the setValue below from re-entering through rowChanged. Only the current
    // row, while it is being edited, is checked.
    if (m_checking || row < 0 || !parQuery->isEditing() || row != parQuery->recNo())
        return;
    const qint64 amount = amountOf(parQuery->value(QStringLiteral("par_mon")));
    // Example: with a balance of 500, an amount of 500 passes; 600 is refused.
    if (amount <= amountOf(parQuery->value(QStringLiteral("par_armon"))))
        return;
    // Refused: the amount goes back to what it was before this edit.
    m_checking = true;
    const int f = parQuery->fieldIndex(QStringLiteral("par_mon"));
    // The restored value is the one held in storage for this row, not the edit buffer. The amount
    // therefore returns to what was there before this edit.
    const QVariant before = parQuery->storedValue(parQuery->storageRowAt(row), f);
    reportFailures(this, [&] { parQuery->setValue(f, before); });
    m_checking = false;
    // The message comes only after the flag is cleared, so later edits are checked again.
    refuse(this, QStringLiteral("取用金額不得大於預收餘額!"));
}

void ServiceWindow::resizeEvent(QResizeEvent *event)
{
    DocumentWindow::resizeEvent(event);
    // Example: at a width of 1000, the tabs and totals are capped at 950 and the grids at 900. At
    // 1200, they are capped at 1120 and the grids at 1070.
    const int page = width() <= 1050 ? 950 : width() - 80;
    PageControl1->setMaximumWidth(page);
    totalsPanel->setMaximumWidth(page);
    for (TfrmColorDBGrid *g : {linesGrid(), TfrmColorDBGrid2, TfrmColorDBGrid3})
        g->setMaximumWidth(page - 50);
}

} // namespace orl

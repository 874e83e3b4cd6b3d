/*
 * Handles purchase and purchase-return documents: a StockKind with a positive moneySign gives the
 * purchase window, any other gives the return window, both over StockWindow's header and lines
 * datasets. The header names the vendor and warehouse, and the lines grid holds products. The
 * totals panel shows sums and tax, plus either the cash received (new documents) or the open
 * amount (saved ones). Totals are recomputed from the lines and three header fields whenever those
 * change. Writing them back is guarded so the header's own change signal doesn't start another
 * pass. A document settled by a payment, recorded in acct_no, keeps its figures and most of its
 * fields read-only.
 */
#include "tstock_3.h"

#include "framework/datachanges.h"
#include "framework/frmcolordbgrid.h"
#include "framework/lookups.h"
#include "framework/reporting.h"
#include "framework/shellservices.h"

#include "core/datamodule.h"
#include "core/fees.h"
#include "core/services.h"
#include "core/session.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace orl {

namespace {

// The two kinds differ only in window name and title. The product number column gets an ellipsis
// button, while name, list price and subtotal are read-only because they are filled from the
// product and the line's figures.
DocumentSpec purchaseSpec(const StockKind &kind)
{
    const bool purchase = kind.moneySign > 0;
    DocumentSpec s;
    s.windowName = purchase ? QStringLiteral("stock_3") : QStringLiteral("stock_4");
    s.title = purchase ? QStringLiteral("進貨單") : QStringLiteral("進退單");
    std::vector<GridColumn> columns{{QStringLiteral("item_no"), QStringLiteral("產品編號"), 110},
                                    {QStringLiteral("item_name"), QStringLiteral("產品名稱"), 220},
                                    {QStringLiteral("item_q"), QStringLiteral("數量"), 70},
                                    {QStringLiteral("item_p0"), QStringLiteral("定價"), 80},
                                    {QStringLiteral("item_dis"), QStringLiteral("折數"), 60},
                                    {QStringLiteral("item_p"), QStringLiteral("單價"), 80},
                                    {QStringLiteral("item_s"), QStringLiteral("小計"), 100}};
    columns[0].ellipsis = true;
    columns[1].readOnly = true;
    columns[3].readOnly = true;
    columns[6].readOnly = true;
    s.lineColumns = columns;
    s.partyTable = QStringLiteral("custom1");
    // Vendors come from custom1 with no per-company filter. Each pair maps a header field (first)
    // to the vendor field (second) it is filled from.
    s.partyPerCompany = false;
    s.party = {{QStringLiteral("stock_ip"), QStringLiteral("cus_no")},
               {QStringLiteral("stock_name"), QStringLiteral("cus_name")},
               {QStringLiteral("stock_tel1"), QStringLiteral("cus_tel1")},
               {QStringLiteral("stock_add"), QStringLiteral("cus_add")},
               {QStringLiteral("stock_att"), QStringLiteral("cus_att")},
               {QStringLiteral("stock_invname"), QStringLiteral("cus_inv")}};
    s.partyLookup = [](QWidget *parent, const QString &search) {
        return std::make_unique<Tshsup>(parent, LookupArgs{QString(), search, {}, {}, {}});
    };
    return s;
}

// Returns the current company's warehouse numbers in order. A failed query is reported, and the
// numbers read so far, possibly none, are returned.
QStringList warehouses()
{
    QStringList names;
    reportFailures(nullptr, [&] {
        QSqlQuery q =
            exec(TDataModule1::CUSConnection1(),
                 QStringLiteral("select store_no from store where comp = ? order by store_no"), {session().company});
        while (q.next())
            names << q.value(0).toString();
    });
    return names;
}

} // namespace

// stockQuery and itemQuery are the base's header and lines datasets under other names. buildLayout
// creates the widgets before FormCreate runs.
Tstock_3::Tstock_3(const StockKind &kind, QWidget *parent, const ModuleContext &context)
    : StockWindow(purchaseSpec(kind), kind, parent, context)
    , stockQuery(header())
    , itemQuery(lines())
{
    resize(1060, 700);
    buildLayout();
    FormCreate();
}

void Tstock_3::buildLayout()
{
    QFrame *panel = headerPanel(body, definition().panelColour);
    auto *grid = static_cast<QGridLayout *>(panel->layout());
    using F = FormField;
    // The warehouse choices are read once here; refillWarehouses rebuilds them when the store
    // table changes.
    const QStringList stores = warehouses();
    boxes =
        layoutForm(grid, header(),
                   {{{QStringLiteral("倉庫"), QStringLiteral("stock_store"), F::Choice, 1, {}, {}, {}, stores},
                     {QStringLiteral("發票總類"),
                      QStringLiteral("stock_invtype"),
                      F::Choice,
                      1,
                      {},
                      {},
                      {},
                      {QStringLiteral("免開"), QStringLiteral("內含"), QStringLiteral("外加")}},
                     {QStringLiteral("日期"), QStringLiteral("stock_date"), F::ReadOnly, 1, QStringLiteral("日期")}},
                    {{QStringLiteral("對象編號"),
                      QStringLiteral("stock_ip"),
                      F::Text,
                      1,
                      QStringLiteral("瀏覽"),
                      {},
                      QStringLiteral("瀏覽廠商")},
                     {QStringLiteral("連絡人"), QStringLiteral("stock_att"), F::Text},
                     {QStringLiteral("統編"), QStringLiteral("stock_invname"), F::Text}},
                    {{QStringLiteral("單號"),
                      QStringLiteral("stock_no"),
                      F::ReadOnly,
                      1,
                      QStringLiteral("瀏覽"),
                      {},
                      QStringLiteral("瀏覽單據")},
                     {QStringLiteral("名稱"), QStringLiteral("stock_name"), F::Text},
                     {QStringLiteral("發票號碼"), QStringLiteral("stock_ivno"), F::Text}},
                    {{QStringLiteral("電話"), QStringLiteral("stock_tel1"), F::Text},
                     {QStringLiteral("地址"),
                      QStringLiteral("stock_add"),
                      F::Text,
                      3,
                      QStringLiteral("…"),
                      {},
                      QStringLiteral("地址精靈")}},
                    {{QStringLiteral("備註"), QStringLiteral("stock_memo1"), F::Text, 3}}});
    // The buttons layoutForm placed beside date, number, vendor and address are fetched by field
    // name for the connections below and for updateControls.
    Button1 = boxes.button(QStringLiteral("stock_date"));
    Button2 = boxes.button(QStringLiteral("stock_no"));
    Button3 = boxes.button(QStringLiteral("stock_ip"));
    Button4 = boxes.button(QStringLiteral("stock_add"));
    userBox = new OperatorComboBox(panel);
    userBox->setObjectName(QStringLiteral("userBox"));
    userBox->setEditable(true);
    userBox->setDataSource(header(), QStringLiteral("stock_user"));
    addField(grid, 4, 4, QStringLiteral("負責業務"), userBox);
    for (int c : {1, 3, 5})
        grid->setColumnStretch(c, 1);
    bodyLayout()->addWidget(panel);

    queryButton = namedButton(QStringLiteral("queryButton"), QStringLiteral("交易查詢"), body);
    QHBoxLayout *row = lineButtons();
    row->insertWidget(1, queryButton);
    row->addStretch(1);
    bodyLayout()->addLayout(row);
    bodyLayout()->addWidget(linesGrid(), 1);

    QFrame *totals = headerPanel(body, definition().panelColour);
    totals->setObjectName(QStringLiteral("totalsPanel"));
    auto *totalsGrid = static_cast<QGridLayout *>(totals->layout());
    const FormBoxes sums = layoutForm(totalsGrid, header(),
                                      {{{QStringLiteral("加扣款"), QStringLiteral("stock_option"), F::Amount},
                                        {QStringLiteral("金額小計"), QStringLiteral("stock_sum"), F::ReadOnly},
                                        {QStringLiteral("營業稅"), QStringLiteral("stock_text"), F::ReadOnly},
                                        {QStringLiteral("總計"), QStringLiteral("stock_total"), F::ReadOnly}}});
    // Cash received with its change, and the open amount, share row 1 of the totals.
    // updateControls shows the cash panel only for a new document and the open panel only for a
    // saved one.
    cashPanel = new QWidget(totals);
    auto *cashGrid = new QGridLayout(cashPanel);
    cashGrid->setContentsMargins(0, 0, 0, 0);
    const FormBoxes cash =
        layoutForm(cashGrid, header(), {{{QStringLiteral("現收款"), QStringLiteral("stock_re"), F::Amount}}});
    changeBox = new QLineEdit(cashPanel);
    changeBox->setObjectName(QStringLiteral("changeBox"));
    changeBox->setReadOnly(true);
    changeBox->setAlignment(Qt::AlignRight);
    addField(cashGrid, 0, 2, QStringLiteral("找零"), changeBox);
    openPanel = new QWidget(totals);
    auto *openGrid = new QGridLayout(openPanel);
    openGrid->setContentsMargins(0, 0, 0, 0);
    const FormBoxes open =
        layoutForm(openGrid, header(), {{{QStringLiteral("未結帳款"), QStringLiteral("stock_ar"), F::ReadOnly}}});
    totalsGrid->addWidget(cashPanel, 1, 0, 1, 4);
    totalsGrid->addWidget(openPanel, 1, 4, 1, 4);
    optionBox = sums.edit(QStringLiteral("stock_option"));
    cashBox = cash.edit(QStringLiteral("stock_re"));
    openBox = open.edit(QStringLiteral("stock_ar"));
    // A FormBoxes gives no edit for a field it doesn't hold, so this right-aligns each amount box
    // once, whichever group made it.
    for (const FormBoxes *b : {&sums, &cash, &open})
        for (const char *f : {"stock_option", "stock_sum", "stock_text", "stock_total", "stock_re", "stock_ar"})
            if (QLineEdit *e = b->edit(QLatin1String(f)))
                e->setAlignment(Qt::AlignRight);
    bodyLayout()->addWidget(totals);

    connect(Button1, &QPushButton::clicked, this, &StockWindow::dateButtonClick);
    connect(Button2, &QPushButton::clicked, this, &Tstock_3::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &Tstock_3::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &Tstock_3::Button4Click);
    connect(queryButton, &QPushButton::clicked, this, &Tstock_3::queryButtonClick);
    // Every header change reaches headerChanged, which keeps only those that move the totals.
    connect(header(), &Dataset::rowChanged, this, &Tstock_3::headerChanged);
    watchPartyBox(boxes.edit(QStringLiteral("stock_ip")), Button3);
    // Enter keys in the lines grid pass through eventFilter first.
    linesGrid()->DBGrid1->installEventFilter(this);
    // Warehouses added or renamed in the company settings are offered at once.
    watchChanges(this, {QStringLiteral("store")}, [this](const DataChange &) { refillWarehouses(); });
}

void Tstock_3::refillWarehouses()
{
    // The shown warehouse is remembered before the box is emptied, and the box's signals are
    // blocked while it is cleared and refilled. If that warehouse no longer exists, findData gives
    // -1 and the box shows no choice.
    auto *box = boxes.as<DBLookupComboBox>(QStringLiteral("stock_store"));
    const QString shown = header()->isEmpty() ? QString() : header()->text(QStringLiteral("stock_store"));
    const QSignalBlocker quiet(box);
    box->clear();
    for (const QString &store : warehouses())
        box->addChoice(store, store);
    box->setCurrentIndex(box->findData(shown));
}

void Tstock_3::setDefaults()
{
    StockWindow::setDefaults();
    // These defaults apply to rows the dataset adds itself. The user is given as a function, so it
    // is read when the default is taken.
    header()->setFieldDefault(QStringLiteral("stock_invtype"), QStringLiteral("免開"));
    header()->setFieldDefault(QStringLiteral("acct_no"), kUnsettled);
    header()->setFieldDefault(QStringLiteral("acct_type"), kind().moneySign);
    header()->setFieldDefault(QStringLiteral("stock_user"), [] { return QVariant(session().userName); });
    header()->setDisplayLabel(QStringLiteral("stock_option"), QStringLiteral("加扣款"));
    header()->setDisplayLabel(QStringLiteral("stock_re"), QStringLiteral("現收款"));
}

void Tstock_3::newDocument()
{
    StockWindow::newDocument();
    // The same values are written explicitly on the new header row, and the change display starts
    // at 0.
    header()->setValue(QStringLiteral("stock_invtype"), QStringLiteral("免開"));
    header()->setValue(QStringLiteral("acct_no"), kUnsettled);
    header()->setValue(QStringLiteral("acct_type"), kind().moneySign);
    header()->setValue(QStringLiteral("stock_user"), session().userName);
    changeBox->setText(QStringLiteral("0"));
}

void Tstock_3::linesReloaded()
{
    StockWindow::linesReloaded();
    // The header of a new document is filled while the lines of the one shown before are still
    // loaded, and its totals follow them; now that its own (none) are there, they follow those.
    if (isAdding())
        recompute();
}

bool Tstock_3::isSettled() const
{
    // A new document is never settled. A saved one is settled when settledByPayment accepts its
    // acct_no.
    return !isAdding() && !header()->isEmpty() && settledByPayment(header()->value(QStringLiteral("acct_no")));
}

bool Tstock_3::linesEditable() const
{
    return StockWindow::linesEditable() && !isSettled();
}

void Tstock_3::updateControls()
{
    StockWindow::updateControls();
    const bool fresh = isAdding();
    const bool free = !isSettled();
    // Date and vendor can be chosen only for a new document, and the number browsed only for a
    // saved one; a settled document freezes warehouse, invoice kind, surcharge and vendor details.
    // Clearing m_totalsKey lets the next totals edit recompute even if its values equal those of
    // the document shown before.
    Button1->setEnabled(fresh);
    Button2->setEnabled(!fresh);
    Button3->setEnabled(fresh);
    Button4->setEnabled(bool(shellServices().pickAddress) && !header()->isEmpty() && free);
    boxes.edit(QStringLiteral("stock_ip"))->setReadOnly(!fresh);
    for (const char *f : {"stock_store", "stock_invtype"})
        boxes.box(QLatin1String(f))->setEnabled(free);
    optionBox->setReadOnly(!free);
    for (const char *f : {"stock_name", "stock_tel1", "stock_add", "stock_att", "stock_invname"})
        boxes.edit(QLatin1String(f))->setReadOnly(!free);
    cashPanel->setVisible(fresh);
    openPanel->setVisible(!fresh);
    m_totalsKey.clear();
}

void Tstock_3::headerChanged()
{
    // Posting and cancelling tell of the row as well, with its edit already gone.
    if (m_filling || !header()->isEditing() || !header()->isModified())
        return;
    // The invoice kind, the surcharge and the cash decide the totals.
    const QString key = header()->text(QStringLiteral("stock_invtype")) + QLatin1Char('|') +
                        header()->text(QStringLiteral("stock_option")) + QLatin1Char('|') +
                        header()->text(QStringLiteral("stock_re"));
    if (key == m_totalsKey)
        return;
    m_totalsKey = key;
    recompute();
}

void Tstock_3::recompute()
{
    // Nothing is computed without a header row or for a settled document, whose stored figures
    // stand.
    if (header()->isEmpty() || isSettled())
        return;
    m_filling = true;
    StockTotals t;
    reportFailures(this, [&] {
        // Lines being typed stay; the save drops those without a product.
        qint64 sum = 0;
        const int amount = lines()->fieldIndex(QStringLiteral("item_s"));
        // Sums item_s over every line in the dataset: lines of 150 and 250 give 400 before
        // stockTotals applies the invoice kind, surcharge and cash.
        for (int row = 0; row < lines()->recordCount(); ++row)
            sum += amountOf(lines()->valueAt(row, amount));
        t = stockTotals(kind(), sum, header()->text(QStringLiteral("stock_invtype")),
                        amountOf(header()->value(QStringLiteral("stock_option"))),
                        amountOf(header()->value(QStringLiteral("stock_re"))));
        const std::pair<const char *, qint64> fields[] = {{"stock_sum", t.sum},     {"stock_text", t.tax},
                                                          {"stock_total", t.total}, {"stock_re1", t.settledAtOnce},
                                                          {"stock_acct", t.acct},   {"stock_ar", t.open}};
        // A field is written only when it is null or holds another amount, so recomputing
        // unchanged totals leaves the row unmodified.
        for (const auto &[field, value] : fields)
            if (header()->value(QLatin1String(field)).isNull() ||
                amountOf(header()->value(QLatin1String(field))) != value)
                header()->setValue(QLatin1String(field), value);
    });
    m_filling = false;
    // The change is not stored in the header; it goes only to changeBox.
    changeBox->setText(QString::number(t.change));
    CheckBtnState();
}

bool Tstock_3::productSet(const QVariantMap &product)
{
    // The base sets the product first and may refuse it. Only an accepted product fills quantity,
    // price and discount from its cost and list price for this kind.
    if (!StockWindow::productSet(product))
        return false;
    reportFailures(this, [&] {
        setLineFigures(*lines(), productLine(kind(), product.value(QStringLiteral("item_cost")),
                                             product.value(QStringLiteral("item_p0"))));
    });
    return true;
}

void Tstock_3::figuresChanged(const LineFigures &was)
{
    LineFigures now = lineFigures(*lines());
    // Compares the line's figures with those before the edit, and a changed discount wins. A new
    // discount together with a new quantity is handled as a discount change, and a line whose
    // figures all match is left unwritten.
    if (now.discount != was.discount)
        discountChanged(kind(), now);
    else if (now.quantity != was.quantity || now.price != was.price)
        quantityOrPriceChanged(kind(), now);
    else
        return;
    setLineFigures(*lines(), now);
}

bool Tstock_3::gridEnter()
{
    TfrmColorDBGrid *g = linesGrid();
    // Commits the typed value first so the checks and recompute below read it. The method returns
    // false, letting Enter go on to normal handling, when there are no lines or the grid is
    // read-only.
    g->commitEdit();
    if (lines()->isEmpty() || g->isReadOnly())
        return false;
    // focusedColumn is clamped to at least 0 before it indexes the column list.
    const QString field = definition().lineColumns[size_t(std::max(0, g->focusedColumn()))].field;
    if (field == QLatin1String("item_q") || field == QLatin1String("item_p") || field == QLatin1String("item_dis"))
        recompute();
    // The grid's own key handler then moves the focus as for a plain Return.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    g->DBGrid1KeyPress(&enter);
    // Arrived at the name: the product was typed, the next line starts at its product number.
    if (g->focusedColumn() == 1 && !lines()->text(QStringLiteral("item_no")).trimmed().isEmpty()) {
        // The line being edited is posted before a new one is appended, and focus moves to the new
        // line's product number column.
        reportFailures(this, [&] {
            if (lines()->isEditing())
                lines()->post();
            lines()->append();
        });
        g->setFocusedColumn(0);
        CheckBtnState();
    }
    return true;
}

bool Tstock_3::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == linesGrid()->DBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Both the main and keypad Enter keys go to gridEnter; when it handles them, the event
        // stops here.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && gridEnter())
            return true;
    }
    return StockWindow::eventFilter(watched, event);
}

void Tstock_3::queryButtonClick()
{
    const QString product = lines()->isEmpty() ? QString() : lines()->text(QStringLiteral("item_no")).trimmed();
    // Opens the transaction lookup modally with this kind's stock type, the current line's product
    // and the header's vendor; each is empty when its dataset has no row.
    Tshowitem3 lookup(this, LookupArgs{kind().stockType,
                                       {},
                                       {},
                                       product,
                                       header()->isEmpty() ? QString() : header()->text(QStringLiteral("stock_ip"))});
    lookup.exec();
}

void Tstock_3::Button4Click()
{
    // Checks again the conditions that enable Button4 in updateControls. An empty address from the
    // picker leaves stock_add unchanged.
    if (!shellServices().pickAddress || header()->isEmpty() || isSettled())
        return;
    const AddressPick pick = shellServices().pickAddress(this);
    if (!pick.address.isEmpty())
        reportFailures(this, [&] { header()->setValue(QStringLiteral("stock_add"), pick.address); });
}

} // namespace orl

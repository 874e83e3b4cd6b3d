/*
 * Builds the voucher-posting window: a company picker and date range on top, and four tabs, each
 * listing one kind of document from the program's database with buttons to load, post, remove and
 * clear. open first reaches the accounting database named by the link file and only then hands out
 * the window; the company list comes from that database. A tab must be loaded before its other
 * buttons work, and loading records the kind shown. Posting and clearing go through
 * VoucherTransfer with both connections, after which the list is stamped or reloaded in place.
 * Each tab's removed set hides rows through a dataset filter, so they are neither shown nor
 * posted.
 */
#include "tfinc_tranf.h"

#include "core/datamodule.h"
#include "core/session.h"
#include "core/vouchertransfer.h"
#include "framework/dialogs.h"
#include "framework/formkit.h"
#include "framework/reporting.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orl {

namespace {

// Field keys handed to the shared calendar and echoed back through datePicked, so calendarPicked
// knows which button opened it.
const QString kFrom = QStringLiteral("from");
const QString kTo = QStringLiteral("to");

// Grid columns per document kind, as field, caption and width. The finc_no column holds the
// voucher number, which transferClick reads to decide what is still unposted.
std::vector<GridColumn> listColumns(VoucherKind kind)
{
    switch (kind) {
    case VoucherKind::Fee:
        return {{QStringLiteral("stock_date"), QStringLiteral("日期"), 90},
                {QStringLiteral("stock_no"), QStringLiteral("單號"), 120},
                {QStringLiteral("stock_ip"), QStringLiteral("對象編號"), 90},
                {QStringLiteral("stock_name"), QStringLiteral("對象名稱"), 120},
                {QStringLiteral("stock_sum"), QStringLiteral("金額"), 80},
                {QStringLiteral("stock_text"), QStringLiteral("稅金"), 70},
                {QStringLiteral("stock_total"), QStringLiteral("總計"), 80},
                {QStringLiteral("finc_no"), QStringLiteral("傳票號碼"), 120}};
    case VoucherKind::ServiceCharge:
        return {{QStringLiteral("ser_date"), QStringLiteral("日期"), 100},
                {QStringLiteral("ser_no"), QStringLiteral("單號"), 100},
                {QStringLiteral("ser_sum"), QStringLiteral("金額"), 50},
                {QStringLiteral("ser_text"), QStringLiteral("稅金"), 60},
                {QStringLiteral("ser_total"), QStringLiteral("總計"), 80},
                {QStringLiteral("finc_no"), QStringLiteral("傳票編號"), 100}};
    case VoucherKind::ServiceReceipt:
        return {{QStringLiteral("sn"), QStringLiteral("序號"), 50},
                {QStringLiteral("ser_date"), QStringLiteral("日期"), 100},
                {QStringLiteral("ser_no"), QStringLiteral("單號"), 100},
                {QStringLiteral("ser_num"), QStringLiteral("總計"), 80},
                {QStringLiteral("finc_no"), QStringLiteral("傳票編號"), 100}};
    case VoucherKind::Receipt:
        return {{QStringLiteral("acct_type"), QStringLiteral("單別"), 60},
                {QStringLiteral("acct_date"), QStringLiteral("日期"), 90},
                {QStringLiteral("acct_no"), QStringLiteral("單號"), 110},
                {QStringLiteral("acct_ip"), QStringLiteral("對象編號"), 90},
                {QStringLiteral("acct_other"), QStringLiteral("折讓"), 70},
                {QStringLiteral("acct_name"), QStringLiteral("對象名稱"), 110},
                {QStringLiteral("acct_money"), QStringLiteral("沖帳金額"), 80},
                {QStringLiteral("acct_cash"), QStringLiteral("現金"), 70},
                {QStringLiteral("acct_checknum"), QStringLiteral("支票"), 70},
                {QStringLiteral("finc_no"), QStringLiteral("傳票號碼"), 110}};
    case VoucherKind::Prepayment:
        return {{QStringLiteral("par_no"), QStringLiteral("單號"), 100},
                {QStringLiteral("par_date"), QStringLiteral("日期"), 100},
                {QStringLiteral("par_ip"), QStringLiteral("編號"), 100},
                {QStringLiteral("par_name"), QStringLiteral("對象名稱"), 100},
                {QStringLiteral("par_ar"), QStringLiteral("金額"), 100},
                {QStringLiteral("finc_no"), QStringLiteral("傳票編號"), 100}};
    }
    // Reached only for a value outside the listed kinds, giving an empty column list.
    return {};
}

// Rows taken out with "刪除" stay loaded but are not shown or posted; rid is the first field.
Dataset::Filter keptRows(const Tfinc_tranf::Tab &t)
{
    // The filter holds a reference to the tab, so it reads the removed set as it stands each time
    // the dataset re-evaluates. tabs is a fixed array member, so that reference stays valid for
    // the window's life.
    return [&t](const Dataset &ds, int storageRow) {
        return !t.removed.contains(ds.storedValue(storageRow, 0).toLongLong());
    };
}

} // namespace

Tfinc_tranf *Tfinc_tranf::open(QWidget *parent, const ModuleContext &context)
{
    auto *w = new Tfinc_tranf(parent, context);
    QString error;
    // On failure the half-built window is destroyed before the operator is told why, so the caller
    // gets nullptr and never a window without its accounting connection.
    if (!w->connectAccounting(&error)) {
        delete w;
        refuse(parent, QStringLiteral("無法連結資料庫，請重新確認路徑！\n") + error);
        return nullptr;
    }
    return w;
}

Tfinc_tranf::Tfinc_tranf(QWidget *parent, const ModuleContext &context)
    : Tbase(parent, context)
    , MonthCalendar1(new MonthCalendar(this))
{
    setWindowName(QStringLiteral("finc_tranf"));
    setWindowTitle(QStringLiteral("拋轉傳票"));
    title->setText(QStringLiteral("拋轉傳票"));
    resize(1050, 640);
    toolbar->Edit1->hide();

    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(12, 0, 12, 8);
    QFrame *panel = headerPanel(body, moduleColours().skyBlue1);
    auto *row = new QHBoxLayout;
    ComboBox1 = new QComboBox(panel);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    ComboBox1->setMinimumWidth(220);
    Edit1 = new DateMaskEdit(panel);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new DateMaskEdit(panel);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Button1 = smallButton(QStringLiteral("日曆"), panel);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAccessibleName(QStringLiteral("日期從 日曆"));
    Button2 = smallButton(QStringLiteral("日曆"), panel);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAccessibleName(QStringLiteral("到 日曆"));
    row->addWidget(captionFor(QStringLiteral("拋轉公司"), ComboBox1, panel));
    row->addWidget(ComboBox1);
    row->addSpacing(20);
    for (QWidget *w :
         std::initializer_list<QWidget *>{captionFor(QStringLiteral("日期從"), Edit1, panel), Edit1, Button1,
                                          captionFor(QStringLiteral("到"), Edit2, panel), Edit2, Button2})
        row->addWidget(w);
    row->addStretch(1);
    static_cast<QGridLayout *>(panel->layout())->addLayout(row, 0, 0);
    column->addWidget(panel);

    PageControl1 = new QTabWidget(body);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    column->addWidget(PageControl1, 1, Qt::AlignLeft);
    // Only the service tab gets two kinds, so only its 單據別 box is enabled; kindOf reads that box
    // to choose between charge and receipt.
    buildTab(FeePage, QStringLiteral("會費"), {QStringLiteral("會費")});
    buildTab(ServicePage, QStringLiteral("服務帳款"), {QStringLiteral("服務費用"), QStringLiteral("服務收款")});
    buildTab(ReceiptPage, QStringLiteral("帳款單據"), {QStringLiteral("應收")});
    buildTab(PrepaymentPage, QStringLiteral("預收費用"), {QStringLiteral("預付費用")});
    PageControl1->setCurrentIndex(FeePage);

    // Both dates start at today, so a first load lists only today's documents.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
    Edit1->setText(today);
    Edit2->setText(today);

    connect(Button1, &QPushButton::clicked, this, &Tfinc_tranf::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tfinc_tranf::Button2Click);
    connect(MonthCalendar1, &MonthCalendar::datePicked, this, &Tfinc_tranf::calendarPicked);
    FormCreate();
    installKeyPreview(this);
    CheckBtnState();
    // Nothing to search here: the toolbar only leaves.
    toolbar->SpeedButton10->setEnabled(false);
}

void Tfinc_tranf::buildTab(int page, const QString &caption, const QStringList &kinds)
{
    // A reference into the fixed array, so the widgets and dataset built here stay where keptRows
    // and the button lambdas find them.
    Tab &t = tabs[size_t(page)];
    t.page = new QWidget(PageControl1);
    t.page->setObjectName(QStringLiteral("TabSheet%1").arg(page + 1));
    auto *layout = new QVBoxLayout(t.page);
    auto *row = new QHBoxLayout;
    t.kindBox = new QComboBox(t.page);
    t.kindBox->addItems(kinds);
    t.kindBox->setEnabled(kinds.size() > 1);
    t.kindBox->setMinimumWidth(110);
    t.load = smallButton(QStringLiteral("載入"), t.page, 70);
    t.transfer = smallButton(QStringLiteral("拋轉"), t.page, 70);
    t.remove = smallButton(QStringLiteral("刪除"), t.page, 70);
    t.clear = smallButton(QStringLiteral("清除傳票編號"), t.page, 110);
    row->addWidget(captionFor(QStringLiteral("單據別"), t.kindBox, t.page));
    for (QWidget *w : std::initializer_list<QWidget *>{t.kindBox, t.load, t.transfer, t.remove, t.clear})
        row->addWidget(w);
    row->addStretch(1);
    layout->addLayout(row);
    // Each control's accessible name gets the tab caption in front, so the four tabs' like-named
    // buttons can be told apart.
    for (QWidget *w : std::initializer_list<QWidget *>{t.kindBox, t.load, t.transfer, t.remove, t.clear})
        w->setAccessibleName(caption + QLatin1Char(' ') + w->accessibleName());
    // Posting, removing and clearing need a loaded list; load enables them.
    for (QPushButton *b : {t.transfer, t.remove, t.clear})
        b->setEnabled(false);

    t.list = new Dataset(TDataModule1::CUSConnection1(), QString(), this);
    t.list->setFilter(keptRows(t));
    t.grid = new TfrmColorDBGrid(t.page);
    t.grid->setObjectName(QStringLiteral("TfrmColorDBGrid%1").arg(page + 1));
    // kindOf runs while the tabs are still being built. For the fee tab the service tab's box does
    // not exist yet, which kindOf's null check covers.
    t.grid->setDataset(t.list, listColumns(kindOf(page)));
    t.grid->setReadOnly(true);
    layout->addWidget(t.grid, 1, Qt::AlignLeft);
    PageControl1->addTab(t.page, caption);

    // Each lambda captures its page number, so the shared handlers know which Tab entry to use.
    connect(t.load, &QPushButton::clicked, this, [this, page] { loadClick(page); });
    connect(t.transfer, &QPushButton::clicked, this, [this, page] { transferClick(page); });
    connect(t.remove, &QPushButton::clicked, this, [this, page] { removeClick(page); });
    connect(t.clear, &QPushButton::clicked, this, [this, page] { clearClick(page); });
}

bool Tfinc_tranf::connectAccounting(QString *error)
{
    const QString file = accountingLinkFile(session().programFolder);
    // When no link file is found, the file name becomes the error text shown after the refusal
    // message.
    if (file.isEmpty()) {
        *error = QStringLiteral("Alink.txt");
        return false;
    }
    const LinkReadResult read = readLinkFile(file);
    if (!read.settings) {
        *error = read.error;
        return false;
    }
    m_link = *read.settings;
    // The connection opens with the password still present; only afterwards is it dropped from
    // m_link.
    if (!openConnection(QLatin1String(TDataModule1::kAccounting), m_link, session().programFolder, error))
        return false;
    // Kept in memory only without its password, as the program's own record is.
    m_link.password.clear();
    try {
        const QSqlDatabase db = TDataModule1::CUSConnection2();
        // The accounting database must have every part VoucherTransfer uses. The first missing one
        // is reported and the window refused.
        if (const QString missing = VoucherTransfer::missingPart(db); !missing.isEmpty()) {
            *error = missing;
            return false;
        }
        const QStringList names = VoucherTransfer::companies(db);
        ComboBox1->addItems(names);
        // indexOf gives -1 when the session's company is not in the list, leaving no company
        // picked. load and transferClick then refuse until one is chosen.
        ComboBox1->setCurrentIndex(int(names.indexOf(session().company)));
    } catch (const DbError &e) {
        *error = e.message();
        return false;
    }
    return true;
}

VoucherKind Tfinc_tranf::kindOf(int page) const
{
    switch (page) {
    case FeePage:
        return VoucherKind::Fee;
    case ServicePage:
        // Index 1 of the service box is 服務收款; any other index, or a box not built yet, means
        // service charges.
        return tabs[ServicePage].kindBox && tabs[ServicePage].kindBox->currentIndex() == 1 ? VoucherKind::ServiceReceipt
                                                                                           : VoucherKind::ServiceCharge;
    case ReceiptPage:
        return VoucherKind::Receipt;
    default:
        return VoucherKind::Prepayment;
    }
}

void Tfinc_tranf::Button1Click()
{
    MonthCalendar1->showFor(nullptr, kFrom, Button1);
}

void Tfinc_tranf::Button2Click()
{
    MonthCalendar1->showFor(nullptr, kTo, Button2);
}

void Tfinc_tranf::calendarPicked(const QString &field, const QString &date)
{
    // The field key tells which button opened the calendar; a pick for kFrom writes the start
    // date.
    if (field == kFrom)
        Edit1->setText(date);
    Edit2->setText(date);
}

bool Tfinc_tranf::load(int page)
{
    if (ComboBox1->currentText().isEmpty()) {
        refuse(this, QStringLiteral("請先選擇拋轉公司！"));
        return false;
    }
    Tab &t = tabs[size_t(page)];
    const VoucherKind kind = kindOf(page);
    const VoucherListQuery q = voucherListQuery(kind, session().company, Edit1->dateText(), Edit2->dateText());
    // The removed set is emptied before the query runs, so a reload shows every matching document
    // again, even if the query then fails.
    t.removed.clear();
    if (!openReporting(this, *t.list, q.sql, q.values))
        return false;
    // loadedKind is recorded only after a successful open. Posting, clearing and document names
    // use it rather than the service box, which may have been switched since.
    t.loadedKind = kind;
    // The columns are set again because the service tab's kind may differ from the one the grid
    // was built with.
    t.grid->setDataset(t.list, listColumns(kind));
    t.grid->setReadOnly(true);
    for (QPushButton *b : {t.transfer, t.remove, t.clear})
        b->setEnabled(true);
    return true;
}

void Tfinc_tranf::loadClick(int page)
{
    load(page);
}

QString Tfinc_tranf::documentName(const Tab &tab, int row) const
{
    VoucherDocument doc;
    // Only the kind's text columns present in the list are collected, trimmed, into the document
    // that voucherDocumentName names.
    for (const QString &c : voucherTextColumns(tab.loadedKind))
        if (const int f = tab.list->fieldIndex(c); f >= 0)
            doc.texts.insert(c, tab.list->valueAt(row, f).toString().trimmed());
    return voucherDocumentName(tab.loadedKind, doc);
}

void Tfinc_tranf::transferClick(int page)
{
    Tab &t = tabs[size_t(page)];
    if (ComboBox1->currentText().isEmpty()) {
        refuse(this, QStringLiteral("請先選擇拋轉公司！"));
        return;
    }
    const int voucherField = t.list->fieldIndex(QStringLiteral("finc_no"));
    std::vector<qint64> rids;
    QHash<qint64, int> rows; // rid -> visible row
    // Every visible row is mapped from rid to row, but only rows with a blank voucher number are
    // sent. Rows hidden by 刪除 fall outside recordCount, so they are neither mapped nor posted.
    for (int r = 0; r < t.list->recordCount(); ++r) {
        const qint64 rid = t.list->valueAt(r, 0).toLongLong();
        rows.insert(rid, r);
        if (t.list->valueAt(r, voucherField).toString().trimmed().isEmpty())
            rids.push_back(rid);
    }
    reportFailures(this, [&] {
        VoucherTransfer transfer(TDataModule1::CUSConnection1(), TDataModule1::CUSConnection2(), session().company,
                                 ComboBox1->currentText(), session().userName);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        TransferOutcome outcome;
        // The wait cursor is restored on both paths. An exception is rethrown so reportFailures
        // reports it.
        try {
            outcome = transfer.run(t.loadedKind, rids);
        } catch (...) {
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
        // stamped maps each rid to its new voucher number. Each number is written into the stored
        // row behind its visible row, so the grid shows it without a reload.
        for (auto it = outcome.stamped.cbegin(); it != outcome.stamped.cend(); ++it)
            t.list->setStoredValue(t.list->storageRowAt(rows.value(it.key())), voucherField, it.value());
        // The message counts both the stamped documents and the vouchers made for them.
        QString text = voucherTransferDoneText(outcome.stamped.size(), outcome.vouchers.size());
        if (!outcome.skipped.isEmpty()) {
            QStringList names;
            // Skipped rids are named from their still-loaded rows so the operator sees which
            // documents another user posted or deleted first.
            for (const qint64 rid : std::as_const(outcome.skipped))
                names << documentName(t, rows.value(rid));
            text += QStringLiteral("\n已被他人拋轉或刪除, 未拋轉:\n") + names.join(QLatin1Char('\n'));
        }
        dialogs().message(this, QStringLiteral("資料完成"), text, MsgIcon::Information);
    });
}

void Tfinc_tranf::removeClick(int page)
{
    Tab &t = tabs[size_t(page)];
    // An empty list leaves nothing to remove.
    if (t.list->isEmpty())
        return;
    const int row = t.list->recNo();
    // The current row is hidden by its rid. Setting the filter again makes the dataset re-evaluate
    // every row against the grown set.
    t.removed.insert(t.list->valueAt(row, 0).toLongLong());
    t.list->setFilter(keptRows(t));
    // The cursor stays at the same position or moves to the new last row: removing row 5 of 6
    // leaves 5 rows and moves to row 4.
    if (!t.list->isEmpty())
        t.list->moveTo(std::min(row, t.list->recordCount() - 1));
}

void Tfinc_tranf::clearClick(int page)
{
    Tab &t = tabs[size_t(page)];
    if (t.list->isEmpty())
        return;
    const qint64 rid = t.list->valueAt(t.list->recNo(), 0).toLongLong();
    // done is true only when reportFailures saw no failure.
    const bool done = reportFailures(this, [&] {
        VoucherTransfer transfer(TDataModule1::CUSConnection1(), TDataModule1::CUSConnection2(), session().company,
                                 ComboBox1->currentText(), session().userName);
        transfer.clearVoucher(t.loadedKind, rid);
    });
    // After clearing, the tab is reloaded and the cursor returned to the same rid. The reload
    // needs a company picked and a successful query.
    if (done && ComboBox1->currentIndex() >= 0 && load(page))
        t.list->locate(QStringLiteral("rid"), rid);
}

void Tfinc_tranf::resizeEvent(QResizeEvent *event)
{
    Tbase::resizeEvent(event);
    // The tabs keep their width on a small window and follow a wide one; their height follows the window.
    const int width = event->size().width() <= 1050 ? 953 : event->size().width() - 80;
    PageControl1->setFixedWidth(width);
    for (Tab &t : tabs)
        t.grid->setFixedWidth(width - 50);
}

} // namespace orl

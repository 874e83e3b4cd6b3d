#include "tacctlist2.h"

#include "feeform.h"

#include "framework/dialogs.h"
#include "framework/docsave.h"
#include "framework/lookups.h"

#include "core/datamodule.h"
#include "core/docnumber.h"
#include "core/fees.h"
#include "core/sqldialect.h"
#include "report/reportpreview.h"
#include "report/reportsource.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace orl {

using feeform::refuse;

namespace {

// Vendor payments share acct_m; this window keeps to the fee receipts.
const char *const kReceipts = "select * from acct_m where comp = ? and acct_type = ? order by acct_no desc";
const char *const kReceiptBills = "select * from stock_m where acct_no = ? and comp = ? order by stock_date, stock_no";
const QString kReceivable = QStringLiteral("應收");

const NumberingRule &rule()
{
    return numberingRule(DocumentKind::Receipt);
}

} // namespace

Tacctlist2::Tacctlist2(QWidget *parent)
    : Tbase(parent)
{
    setWindowName(QStringLiteral("acctlist2"));
    setWindowTitle(QStringLiteral("會費收款"));
    title->setText(QStringLiteral("會費收款"));
    resize(1040, 700);

    acctQuery = new Dataset(TDataModule1::CUSConnection1(), QStringLiteral("acct_m"), this);
    stockQuery = new Dataset(TDataModule1::CUSConnection1(), QStringLiteral("stock_m"), this);
    MonthCalendar1 = new MonthCalendar(this);
    buildLayout();
    FormCreate();
}

void Tacctlist2::buildLayout()
{
    auto *outer = new QVBoxLayout(body);
    outer->setContentsMargins(22, 0, 22, 6);
    outer->addWidget(feeform::auditStrip(body, acctQuery));

    QFrame *panel = feeform::headerPanel(body, session().moneyGreen);
    auto *grid = static_cast<QGridLayout *>(panel->layout());
    auto edit = [&](const QString &name, const QString &field) {
        auto *e = new DBEdit(panel);
        e->setObjectName(name);
        e->setDataSource(acctQuery, field);
        return e;
    };
    auto amount = [&](const QString &name, const QString &field) {
        DBEdit *e = edit(name, field);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*")), e));
        e->setAlignment(Qt::AlignRight);
        return e;
    };
    auto withButton = [&](QWidget *box, QPushButton *button) { return feeform::withButton(panel, box, button); };
    DBEdit1 = edit(QStringLiteral("DBEdit1"), QStringLiteral("acct_date"));
    DBEdit1->setReadOnly(true);
    Button1 = feeform::smallButton(QStringLiteral("日期"), panel);
    DBEdit2 = edit(QStringLiteral("DBEdit2"), QStringLiteral("acct_no"));
    DBEdit2->setReadOnly(true);
    DBEdit3 = edit(QStringLiteral("DBEdit3"), QStringLiteral("acct_ip"));
    Button8 = feeform::smallButton(QStringLiteral("瀏覽"), panel);
    Button8->setAccessibleName(QStringLiteral("瀏覽收款單"));
    Button9 = feeform::smallButton(QStringLiteral("瀏覽"), panel);
    Button9->setAccessibleName(QStringLiteral("瀏覽會員"));
    DBEdit4 = edit(QStringLiteral("DBEdit4"), QStringLiteral("acct_name"));
    DBEdit4->setReadOnly(true);
    DBEdit5 = edit(QStringLiteral("DBEdit5"), QStringLiteral("acct_memo1"));
    DBEdit6 = amount(QStringLiteral("DBEdit6"), QStringLiteral("acct_cash"));
    DBEdit7 = amount(QStringLiteral("DBEdit7"), QStringLiteral("acct_other"));
    DBEdit8 = amount(QStringLiteral("DBEdit8"), QStringLiteral("acct_checknum"));
    DBEdit9 = edit(QStringLiteral("DBEdit9"), QStringLiteral("acct_checkdate"));
    Button2 = feeform::smallButton(QStringLiteral("日期"), panel);
    DBEdit10 = edit(QStringLiteral("DBEdit10"), QStringLiteral("acct_check"));
    DBEdit11 = amount(QStringLiteral("DBEdit11"), QStringLiteral("acct_bank"));
    DBEdit12 = edit(QStringLiteral("DBEdit12"), QStringLiteral("acct_bank3"));
    DBEdit13 = amount(QStringLiteral("DBEdit13"), QStringLiteral("acct_money"));
    DBEdit13->setReadOnly(true);
    Button3 = feeform::smallButton(QStringLiteral("結帳"), panel, 60);

    feeform::addField(grid, 0, 0, QStringLiteral("日期"), withButton(DBEdit1, Button1));
    DBEdit1->setAccessibleName(QStringLiteral("日期"));
    feeform::addField(grid, 0, 2, QStringLiteral("單號"), withButton(DBEdit2, Button8));
    DBEdit2->setAccessibleName(QStringLiteral("單號"));
    feeform::addField(grid, 0, 4, QStringLiteral("會員編號"), withButton(DBEdit3, Button9));
    DBEdit3->setAccessibleName(QStringLiteral("會員編號"));
    feeform::addField(grid, 1, 0, QStringLiteral("會員姓名"), DBEdit4);
    feeform::addField(grid, 1, 2, QStringLiteral("備註"), DBEdit5, 3);
    feeform::addField(grid, 2, 0, QStringLiteral("現金"), DBEdit6);
    feeform::addField(grid, 2, 2, QStringLiteral("折讓"), DBEdit7);
    feeform::addField(grid, 3, 0, QStringLiteral("支票金額"), DBEdit8);
    feeform::addField(grid, 3, 2, QStringLiteral("支票日期"), withButton(DBEdit9, Button2));
    DBEdit9->setAccessibleName(QStringLiteral("支票日期"));
    feeform::addField(grid, 3, 4, QStringLiteral("支票號碼"), DBEdit10);
    feeform::addField(grid, 4, 0, QStringLiteral("匯款金額"), DBEdit11);
    feeform::addField(grid, 4, 2, QStringLiteral("匯款帳號"), DBEdit12, 3);
    feeform::addField(grid, 5, 0, QStringLiteral("本次結帳金額"), withButton(DBEdit13, Button3));
    DBEdit13->setAccessibleName(QStringLiteral("本次結帳金額"));
    outer->addWidget(panel);

    auto *row = new QHBoxLayout;
    Edit2 = new DateMaskEdit(body);
    Edit3 = new DateMaskEdit(body);
    Button6 = feeform::smallButton(QStringLiteral("日曆"), body);
    Button7 = feeform::smallButton(QStringLiteral("日曆"), body);
    Button4 = feeform::smallButton(QStringLiteral("載入未收款"), body, 100);
    Button5 = feeform::smallButton(QStringLiteral("刪除明細"), body, 80);
    Label1 = new QLabel(QStringLiteral("未結帳款"), body);
    Edit1 = new QLineEdit(body);
    Edit1->setReadOnly(true);
    Edit1->setAlignment(Qt::AlignRight);
    Edit1->setFixedWidth(110);
    Edit1->setAccessibleName(QStringLiteral("未結帳款"));
    Label1->setBuddy(Edit1);
    auto *from = new QLabel(QStringLiteral("期間從"), body);
    from->setBuddy(Edit2);
    Edit2->setAccessibleName(QStringLiteral("期間從"));
    Edit3->setAccessibleName(QStringLiteral("到"));
    for (QWidget *w : std::initializer_list<QWidget *>{from, Edit2, Button6, new QLabel(QStringLiteral("到"), body),
                                                       Edit3, Button7, Button4, Button5})
        row->addWidget(w);
    row->addStretch(1);
    row->addWidget(Label1);
    row->addWidget(Edit1);
    outer->addLayout(row);

    TfrmColorDBGrid1 = new TfrmColorDBGrid(body);
    TfrmColorDBGrid1->setObjectName(QStringLiteral("TfrmColorDBGrid1"));
    outer->addWidget(TfrmColorDBGrid1, 1);

    connect(Button1, &QPushButton::clicked, this, &Tacctlist2::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tacctlist2::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &Tacctlist2::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &Tacctlist2::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &Tacctlist2::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &Tacctlist2::Button6Click);
    connect(Button7, &QPushButton::clicked, this, &Tacctlist2::Button7Click);
    connect(Button8, &QPushButton::clicked, this, &Tacctlist2::Button8Click);
    connect(Button9, &QPushButton::clicked, this, &Tacctlist2::Button9Click);
    feeform::onTypedExit(DBEdit3, [this] { DBEdit3Exit(); });
    for (DBEdit *e : {DBEdit6, DBEdit7, DBEdit8, DBEdit11})
        connect(e, &QLineEdit::textEdited, this, &Tacctlist2::amountChange);
    connect(MonthCalendar1, &MonthCalendar::datePicked, this, &Tacctlist2::calendarPicked);
    connect(toolbar->Edit1, &QLineEdit::textEdited, this, &Tacctlist2::toolbarEdit1KeyDown);
}

void Tacctlist2::FormCreate()
{
    Tbase::FormCreate();
    // Defaults are set once the datasets know their fields.
    openReceipts();
    reloadBills();
    acctQuery->setFieldDefault(QStringLiteral("comp"), [] { return QVariant(session().company); });
    acctQuery->setFieldDefault(QStringLiteral("acct_type"), QVariant(kReceivable));
    for (const char *f : {"acct_cash", "acct_other", "acct_checknum", "acct_bank", "acct_money"})
        acctQuery->setFieldDefault(QString::fromLatin1(f), QVariant(0));
    TfrmColorDBGrid1->setDataset(stockQuery, {{QStringLiteral("stock_type"), QStringLiteral("單別"), 70},
                                              {QStringLiteral("stock_date"), QStringLiteral("日期"), 95},
                                              {QStringLiteral("stock_no"), QStringLiteral("單號"), 115},
                                              {QStringLiteral("stock_option"), QStringLiteral("加扣款"), 70},
                                              {QStringLiteral("stock_sum"), QStringLiteral("合計"), 80},
                                              {QStringLiteral("stock_text"), QStringLiteral("稅金"), 70},
                                              {QStringLiteral("stock_total"), QStringLiteral("總計"), 80},
                                              {QStringLiteral("stock_re1"), QStringLiteral("現結"), 70},
                                              {QStringLiteral("stock_ar"), QStringLiteral("未結款"), 80},
                                              {QStringLiteral("stock_re2"), QStringLiteral("結帳金額"), 80}});
    stockQuery->setFilter(keptLines());
    connect(acctQuery, &Dataset::stateChanged, this, &Tbase::CheckBtnState);
    connect(acctQuery, &Dataset::afterScroll, this, &Tacctlist2::afterMove);
    // An empty list starts a new document, for an operator who may add one.
    if (acctQuery->isEmpty() && rights().add)
        toolbarsbinsertClick();
    else
        afterMove();
    if (!session().documentToOpen.isEmpty()) {
        showReceipt(session().documentToOpen);
        session().documentToOpen.clear();
    }
    installKeyPreview(this);
    updateControls();
    CheckBtnState();
}

std::vector<ButtonRule> Tacctlist2::buttonRules() const
{
    auto rules = replacingRule(commonButtonRules(), {ToolButton::Post, InEdit | InInsert, Right::Save, false, false,
                                                     false, Approval::NotApproved, false});
    return replacingRule(std::move(rules), {ToolButton::Print, InBrowse, Right::Print, false, false, true});
}

Dataset::Filter Tacctlist2::keptLines()
{
    // Lines taken out with "刪除明細" stay loaded but are no part of the receipt.
    return [this](const Dataset &ds, int row) {
        return !m_removed.contains(ds.storedValue(row, ds.fieldIndex(QStringLiteral("rid"))).toLongLong());
    };
}

void Tacctlist2::openReceipts()
{
    try {
        acctQuery->open(QLatin1String(kReceipts), {session().company, kReceivable});
    } catch (const DbError &e) {
        dialogs().message(this, QString(), e.message(), MsgIcon::Error);
    }
}

bool Tacctlist2::showReceipt(const QString &acctNo)
{
    if (acctNo.isEmpty() || !acctQuery->locate(QStringLiteral("acct_no"), acctNo))
        return false;
    afterMove();
    return true;
}

void Tacctlist2::reloadBills()
{
    m_removed.clear();
    m_loadedOpen.clear();
    // No receipt shown: no bills either (unsettled bills carry an empty receipt number).
    const QString acctNo = acctQuery->isEmpty() ? QStringLiteral("\n") : acctQuery->text(QStringLiteral("acct_no"));
    try {
        stockQuery->open(QLatin1String(kReceiptBills), {acctNo, session().company});
    } catch (const DbError &e) {
        dialogs().message(this, QString(), e.message(), MsgIcon::Error);
    }
}

void Tacctlist2::afterMove()
{
    if (acctQuery->state() != Dataset::State::Insert) {
        setMode(QString());
        m_loaded = m_settled = false;
        reloadBills();
    }
    m_acceptedMember = acctQuery->text(QStringLiteral("acct_ip"));
    updateControls();
    CheckBtnState();
}

void Tacctlist2::updateControls()
{
    const bool fresh = isNew();
    for (DBEdit *e : {DBEdit6, DBEdit7, DBEdit8, DBEdit11})
        e->setReadOnly(!fresh || m_settled);
    DBEdit3->setReadOnly(!fresh || m_settled);
    Button1->setEnabled(fresh);
    Button8->setEnabled(!fresh);
    toolbar->SpeedButton10->setEnabled(!fresh);
    Button9->setEnabled(fresh && !m_settled);
    Button4->setEnabled(fresh && !m_settled);
    Button5->setVisible(fresh && !m_settled);
    Button3->setEnabled(fresh && m_loaded && !m_settled);
    Label1->setVisible(fresh);
    Edit1->setVisible(fresh);
}

void Tacctlist2::updateTotal()
{
    qint64 total = 0;
    const int ar = stockQuery->fieldIndex(QStringLiteral("stock_ar"));
    for (int r = 0; r < stockQuery->recordCount(); ++r)
        total += stockQuery->valueAt(r, ar).toLongLong();
    Edit1->setText(QString::number(total));
}

bool Tacctlist2::post()
{
    try {
        if (acctQuery->isEditing())
            acctQuery->post();
    } catch (const FieldError &e) {
        refuse(this, e.message());
        return false;
    }
    return true;
}

void Tacctlist2::toolbarsbinsertClick()
{
    if (!post())
        return;
    acctQuery->append();
    acctQuery->setValue(QStringLiteral("acct_date"), Session::today());
    proposeNumber(this, rule(), *acctQuery);
    setMode(QStringLiteral("add"));
    m_loaded = m_settled = false;
    m_acceptedMember.clear();
    reloadBills();
    Edit1->setText(QStringLiteral("0"));
    updateControls();
    CheckBtnState();
}

bool Tacctlist2::DBEdit3Exit()
{
    const QString typed = DBEdit3->text().trimmed();
    if (typed.isEmpty())
        return true;
    QSqlQuery q;
    try {
        q = exec(acctQuery->database(),
                 QStringLiteral("select cus_no, cus_name from custom where comp = ? and cus_no = ?"),
                 {session().company, typed});
    } catch (const DbError &e) {
        dialogs().message(this, QString(), e.message(), MsgIcon::Error);
        return false;
    }
    if (!q.next()) {
        refuse(this, QStringLiteral("客戶不存在!"));
        acctQuery->setValue(QStringLiteral("acct_ip"), m_acceptedMember);
        return false;
    }
    acctQuery->setValue(QStringLiteral("acct_ip"), q.value(0));
    acctQuery->setValue(QStringLiteral("acct_name"), q.value(1));
    memberChanged();
    return true;
}

void Tacctlist2::memberChanged()
{
    const QString member = acctQuery->text(QStringLiteral("acct_ip"));
    // Bills loaded for another member don't belong to this one.
    if (m_acceptedMember != member && m_loaded) {
        reloadBills();
        m_loaded = false;
        Edit1->setText(QStringLiteral("0"));
        updateControls();
    }
    m_acceptedMember = member;
}

void Tacctlist2::amountChange()
{
    qint64 sum = 0;
    for (const char *f : {"acct_bank", "acct_cash", "acct_checknum", "acct_other"})
        sum += acctQuery->value(QString::fromLatin1(f)).toLongLong();
    acctQuery->setValue(QStringLiteral("acct_money"), sum);
}

void Tacctlist2::Button4Click()
{
    const QString member = acctQuery->text(QStringLiteral("acct_ip")).trimmed();
    if (member.isEmpty()) {
        refuse(this, QStringLiteral("請指定對象!"));
        return;
    }
    QString sql = QStringLiteral("select * from stock_m where comp = ? and stock_ar <> 0 and stock_ip = ? "
                                 "and stock_type = ?");
    QVariantList values{session().company, member, kFeeKind};
    if (Edit2->isFilled()) {
        sql += QStringLiteral(" and stock_date >= ?");
        values << Edit2->text();
    }
    if (Edit3->isFilled()) {
        sql += QStringLiteral(" and stock_date <= ?");
        values << Edit3->text();
    }
    sql += QStringLiteral(" order by stock_no, stock_ar");
    m_removed.clear();
    m_loadedOpen.clear();
    try {
        stockQuery->open(sql, values);
    } catch (const DbError &e) {
        dialogs().message(this, QString(), e.message(), MsgIcon::Error);
        return;
    }
    const int rid = stockQuery->fieldIndex(QStringLiteral("rid"));
    const int ar = stockQuery->fieldIndex(QStringLiteral("stock_ar"));
    for (int r = 0; r < stockQuery->recordCount(); ++r)
        m_loadedOpen.insert(stockQuery->valueAt(r, rid).toLongLong(), stockQuery->valueAt(r, ar).toLongLong());
    m_loaded = true;
    updateTotal();
    updateControls();
    CheckBtnState();
}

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
    if (!post())
        return;
    const qint64 amount = acctQuery->value(QStringLiteral("acct_money")).toLongLong();
    if (amount == 0) {
        refuse(this, QStringLiteral("請輸入收款金額!"));
        return;
    }
    if (!m_loaded || Edit1->text().isEmpty()) {
        refuse(this, QStringLiteral("請載入帳款以便結帳!"));
        return;
    }
    if (amount != Edit1->text().toLongLong()) {
        refuse(this, QStringLiteral("收款金額與未收款金額不符!"));
        return;
    }
    std::vector<SettleLine> lines;
    for (int r = 0; r < stockQuery->recordCount(); ++r) {
        stockQuery->moveTo(r);
        lines.push_back({stockQuery->value(QStringLiteral("stock_acct")).toLongLong(),
                         stockQuery->value(QStringLiteral("stock_ar")).toLongLong(),
                         stockQuery->value(QStringLiteral("stock_re1")).toLongLong(),
                         stockQuery->value(QStringLiteral("stock_re2")).toLongLong()});
    }
    const Allocation a = allocateReceipt(amount, lines);
    for (int r = 0; r < stockQuery->recordCount(); ++r) {
        stockQuery->moveTo(r);
        stockQuery->setValue(QStringLiteral("acct_no"), acctQuery->text(QStringLiteral("acct_no")));
        stockQuery->setValue(QStringLiteral("stock_re2"), a.re2[size_t(r)]);
        stockQuery->setValue(QStringLiteral("stock_ar"), a.ar[size_t(r)]);
        stockQuery->post();
    }
    stockQuery->first();
    acctQuery->setValue(QStringLiteral("acct_re"), a.allocated);
    m_settled = true;
    updateControls();
    CheckBtnState();
}

void Tacctlist2::toolbarsbpostClick()
{
    if (!post())
        return;
    if (acctQuery->text(QStringLiteral("acct_ip")).trimmed().isEmpty()) {
        refuse(this, QStringLiteral("客戶編號不可以為空!"));
        return;
    }
    if (stockQuery->isEmpty()) {
        refuse(this, QStringLiteral("沖帳明細不可以為空白!"));
        return;
    }
    if (acctQuery->value(QStringLiteral("acct_re")).isNull() || (isNew() && !m_settled)) {
        refuse(this, QStringLiteral("請按下結帳鈕結帳!"));
        return;
    }
    if (!isNew() && !acctQuery->text(QStringLiteral("finc_no")).trimmed().isEmpty() &&
        !feeform::confirmPosted(this, false))
        return;
    acctQuery->setValue(QStringLiteral("rec_save"), session().userName);
    acctQuery->setValue(QStringLiteral("rec_savetime"), Session::today());
    if (!post())
        return;
    if (isNew()) {
        // The bills take the receipt's number and date as they are now (the date may have changed).
        for (int r = 0; r < stockQuery->recordCount(); ++r) {
            stockQuery->moveTo(r);
            stockQuery->setValue(QStringLiteral("acct_no"), acctQuery->text(QStringLiteral("acct_no")));
            stockQuery->setValue(QStringLiteral("acct_date"), acctQuery->text(QStringLiteral("acct_date")));
            stockQuery->post();
        }
    }
    try {
        saveReceipt(session().company, *acctQuery, *stockQuery, m_loadedOpen);
    } catch (const SettlementChanged &e) {
        refuse(this, e.message());
        return;
    } catch (const NumberingError &e) {
        refuse(this, e.message());
        return;
    } catch (const FieldError &e) {
        refuse(this, e.message());
        return;
    } catch (const DbError &e) {
        dialogs().message(this, QString(), e.message(), MsgIcon::Error);
        return;
    }
    const QString saved = acctQuery->text(QStringLiteral("acct_no"));
    setMode(QStringLiteral("save"));
    m_loaded = m_settled = false;
    openReceipts();
    showReceipt(saved);
}

void Tacctlist2::toolbarsbcancelClick()
{
    acctQuery->cancel();
    acctQuery->cancelUpdates();
    stockQuery->cancelUpdates();
    setMode(QString());
    m_loaded = m_settled = false;
    afterMove();
}

void Tacctlist2::toolbarsbdeleteClick()
{
    if (!dialogs().question(this, QStringLiteral("刪除確認"), QStringLiteral("確定要刪除嗎?"), MsgIcon::Question))
        return;
    if (!acctQuery->text(QStringLiteral("finc_no")).trimmed().isEmpty() && !feeform::confirmPosted(this, true))
        return;
    try {
        deleteReceipt(acctQuery->database(), session().company, acctQuery->text(QStringLiteral("acct_no")));
    } catch (const DbError &e) {
        dialogs().message(this, QString(), e.message(), MsgIcon::Error);
        return;
    }
    openReceipts();
    if (acctQuery->isEmpty())
        toolbarsbinsertClick();
    else
        afterMove();
}

ReportData Tacctlist2::receiptReportData(const QString &acctNo) const
{
    ReportData data;
    const QSqlDatabase db = acctQuery->database();
    QSqlQuery head = exec(db, QStringLiteral("select * from acct_m where comp = ? and acct_type = ? and acct_no = ?"),
                          {session().company, kReceivable, acctNo});
    data.addDataset(QStringLiteral("acct2rep1"), RowListSource::fromQuery(head));
    QSqlQuery bills = exec(db, QLatin1String(kReceiptBills), {acctNo, session().company});
    data.addDataset(QStringLiteral("acct2rep2"), RowListSource::fromQuery(bills));
    QSqlQuery company = exec(db, QStringLiteral("select * from company where comp_name = ?"), {session().company});
    data.addDataset(QStringLiteral("acct2rep3"), RowListSource::fromQuery(company));
    return data;
}

void Tacctlist2::toolbarsbprintClick()
{
    try {
        showReport(this, QStringLiteral("acct2.fr3"), receiptReportData(acctQuery->text(QStringLiteral("acct_no"))));
    } catch (const DbError &e) {
        dialogs().message(this, QString(), e.message(), MsgIcon::Error);
    }
}

void Tacctlist2::toolbarsblockClick()
{
    feeform::setApproval(this, *acctQuery, true);
    CheckBtnState();
}

void Tacctlist2::toolbarsbunlockClick()
{
    feeform::setApproval(this, *acctQuery, false);
    CheckBtnState();
}

void Tacctlist2::toolbarSpeedButton10Click()
{
    if (isNew() || acctQuery->isEditing())
        return;
    Tshacct lookup(this, LookupArgs{QString(), toolbar->Edit1->text().trimmed(), {}, {}, {}});
    lookup.exec();
    receiptPicked(lookup);
}

void Tacctlist2::Button8Click()
{
    if (isNew() || acctQuery->isEditing())
        return;
    Tshacct lookup(this);
    lookup.exec();
    receiptPicked(lookup);
}

void Tacctlist2::receiptPicked(const Tsbase &lookup)
{
    showReceipt(lookup.picked().value(QStringLiteral("acct_no")).toString());
}

void Tacctlist2::Button9Click()
{
    Tshcus lookup(this);
    lookup.exec();
    memberPicked(lookup);
}

void Tacctlist2::memberPicked(const Tsbase &lookup)
{
    if (!lookup.hasRows() || !isNew() || m_settled)
        return;
    const QVariantMap row = lookup.currentRow();
    const std::pair<const char *, const char *> copied[] = {{"acct_ip", "cus_no"},
                                                            {"acct_name", "cus_name"},
                                                            {"acct_bank1", "cus_bank1"},
                                                            {"acct_bank2", "cus_bank2"},
                                                            {"acct_bank3", "cus_bank3"}};
    try {
        for (const auto &[to, from] : copied)
            acctQuery->setValue(QString::fromLatin1(to), row.value(QString::fromLatin1(from)));
    } catch (const FieldError &e) {
        refuse(this, e.message());
        return;
    }
    memberChanged();
}

void Tacctlist2::toolbarEdit1KeyDown()
{
    if (acctQuery->state() == Dataset::State::Browse)
        showReceipt(toolbar->Edit1->text().trimmed());
}

void Tacctlist2::toolbarsbexitClick()
{
    if ((acctQuery->isEditing() || stockQuery->hasPendingUpdates()) &&
        !dialogs().question(this, QStringLiteral("離開確認"), QStringLiteral("確定要離開嗎?"), MsgIcon::Warning))
        return;
    closeWindow();
}

void Tacctlist2::Button1Click()
{
    m_calendarTarget = QStringLiteral("acct_date");
    MonthCalendar1->showFor(acctQuery, m_calendarTarget, Button1);
}

void Tacctlist2::Button2Click()
{
    if (acctQuery->state() == Dataset::State::Browse)
        acctQuery->edit();
    m_calendarTarget = QStringLiteral("acct_checkdate");
    MonthCalendar1->showFor(acctQuery, m_calendarTarget, Button2);
}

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
    if (field == QLatin1String("from")) {
        Edit2->setText(date);
        Edit3->setText(date);
    } else if (field == QLatin1String("to")) {
        Edit3->setText(date);
    } else if (field == QLatin1String("acct_date")) {
        renumber();
    }
}

void Tacctlist2::renumber()
{
    if (!proposeNumber(this, rule(), *acctQuery))
        return;
    // Settled lines carry the receipt number; they follow it.
    const int acctNo = stockQuery->fieldIndex(QStringLiteral("acct_no"));
    for (int r = 0; r < stockQuery->storageRowCount(); ++r)
        if (stockQuery->rowStatus(r) == Dataset::RowStatus::Modified)
            stockQuery->setStoredValue(r, acctNo, acctQuery->text(QStringLiteral("acct_no")));
}

void Tacctlist2::resizeEvent(QResizeEvent *event)
{
    Tbase::resizeEvent(event);
    TfrmColorDBGrid1->setMaximumWidth(width() <= 1050 ? 945 : width() - 80);
}

} // namespace orl

#include "trent1_f.h"

#include "feeform.h"

#include "framework/dialogs.h"
#include "framework/docsave.h"
#include "framework/lookups.h"
#include "framework/moduleregistry.h"

#include "core/datamodule.h"
#include "core/docnumber.h"
#include "core/fees.h"
#include "core/sqldialect.h"

#include <QAbstractItemView>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orl {

using feeform::refuse;

namespace {

const char *const kAgreements = "select * from rent_m where comp = ? order by rent_date desc, rent_no desc";
const char *const kBills = "select * from stock_m where comp = ? and rent_no = ? and stock_type = ? "
                           "order by stock_date, stock_no";

const NumberingRule &rule()
{
    return numberingRule(DocumentKind::Agreement);
}

} // namespace

Trent1_F::Trent1_F(QWidget *parent)
    : Tbase(parent)
{
    setWindowName(QStringLiteral("rent1_F"));
    setWindowTitle(QStringLiteral("會費管理"));
    title->setText(QStringLiteral("會費管理"));
    resize(1040, 700);

    rentQuery = new Dataset(TDataModule1::CUSConnection1(), QStringLiteral("rent_m"), this);
    stockQuery = new Dataset(TDataModule1::CUSConnection1(), QStringLiteral("stock_m"), this);
    MonthCalendar1 = new MonthCalendar(this);
    buildLayout();
    FormCreate();
}

void Trent1_F::buildLayout()
{
    auto *outer = new QVBoxLayout(body);
    outer->setContentsMargins(22, 0, 22, 6);
    outer->addWidget(feeform::auditStrip(body, rentQuery));

    QFrame *panel = feeform::headerPanel(body, session().skyBlue2);
    auto *grid = static_cast<QGridLayout *>(panel->layout());
    auto edit = [&](const QString &name, const QString &field, Dataset *ds) {
        auto *e = new DBEdit(panel);
        e->setObjectName(name);
        e->setDataSource(ds, field);
        return e;
    };
    DBEdit1 = edit(QStringLiteral("DBEdit1"), QStringLiteral("rent_date"), rentQuery);
    DBEdit1->setReadOnly(true);
    Button1 = feeform::smallButton(QStringLiteral("日期"), panel);
    DBEdit2 = edit(QStringLiteral("DBEdit2"), QStringLiteral("rent_no"), rentQuery);
    Button6 = feeform::smallButton(QStringLiteral("瀏覽"), panel);
    Button6->setAccessibleName(QStringLiteral("瀏覽合約"));
    DBEdit3 = edit(QStringLiteral("DBEdit3"), QStringLiteral("rent_ip"), rentQuery);
    Button7 = feeform::smallButton(QStringLiteral("瀏覽"), panel);
    Button7->setAccessibleName(QStringLiteral("瀏覽會員"));
    DBEdit4 = edit(QStringLiteral("DBEdit4"), QStringLiteral("rent_name"), rentQuery);
    DBEdit5 = edit(QStringLiteral("DBEdit5"), QStringLiteral("rent_att"), rentQuery);
    DBEdit6 = edit(QStringLiteral("DBEdit6"), QStringLiteral("rent_tel1"), rentQuery);
    DBEdit7 = edit(QStringLiteral("DBEdit7"), QStringLiteral("rent_add"), rentQuery);
    btnAddress = feeform::smallButton(QStringLiteral("地址"), panel);
    btnAddress->setAccessibleName(QStringLiteral("地址精靈"));
    DBEdit8 = edit(QStringLiteral("DBEdit8"), QStringLiteral("rent_invtitle"), rentQuery);
    DBEdit9 = edit(QStringLiteral("DBEdit9"), QStringLiteral("rent_invname"), rentQuery);
    DBComboBox1 = new DBComboBox(panel);
    DBComboBox1->setEditable(true);
    DBComboBox1->setDataSource(rentQuery, QStringLiteral("rent_user"));

    auto withButton = [&](QWidget *box, QPushButton *button) { return feeform::withButton(panel, box, button); };
    feeform::addField(grid, 0, 0, QStringLiteral("日期"), withButton(DBEdit1, Button1));
    DBEdit1->setAccessibleName(QStringLiteral("日期"));
    feeform::addField(grid, 0, 2, QStringLiteral("單號"), withButton(DBEdit2, Button6));
    DBEdit2->setAccessibleName(QStringLiteral("單號"));
    feeform::addField(grid, 0, 4, QStringLiteral("會員編號"), withButton(DBEdit3, Button7));
    DBEdit3->setAccessibleName(QStringLiteral("會員編號"));
    feeform::addField(grid, 1, 0, QStringLiteral("會員名稱"), DBEdit4);
    feeform::addField(grid, 1, 2, QStringLiteral("聯絡人"), DBEdit5);
    feeform::addField(grid, 1, 4, QStringLiteral("電話"), DBEdit6);
    feeform::addField(grid, 2, 0, QStringLiteral("連絡地址"), withButton(DBEdit7, btnAddress), 3);
    DBEdit7->setAccessibleName(QStringLiteral("連絡地址"));
    feeform::addField(grid, 2, 4, QStringLiteral("經辦人"), DBComboBox1);
    feeform::addField(grid, 3, 0, QStringLiteral("單位名稱"), DBEdit8, 3);
    feeform::addField(grid, 3, 4, QStringLiteral("統編"), DBEdit9);
    outer->addWidget(panel);

    PageControl1 = new QTabWidget(body);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto *basic = new QWidget;
    auto *basicLayout = new QGridLayout(basic);
    DBMemo1 = new DBMemo(basic);
    DBMemo1->setDataSource(rentQuery, QStringLiteral("rent_memo"));
    DBMemo1->setMaximumHeight(70);
    feeform::addField(basicLayout, 0, 0, QStringLiteral("備註"), DBMemo1);
    auto *join = new QGroupBox(QStringLiteral("入會資料"), basic);
    auto *jg = new QGridLayout(join);
    DBEdit10 = new DBDateEdit(join);
    DBEdit10->setDataSource(rentQuery, QStringLiteral("rent_sdate"));
    DBEdit11 = new DBDateEdit(join);
    DBEdit11->setDataSource(rentQuery, QStringLiteral("rent_fdate"));
    Button2 = feeform::smallButton(QStringLiteral("日期"), join);
    Button3 = feeform::smallButton(QStringLiteral("日期"), join);
    auto numberBox = [&](const QString &field) {
        auto *e = new DBEdit(join);
        e->setDataSource(rentQuery, field);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), e));
        return e;
    };
    DBEdit12 = numberBox(QStringLiteral("rent_time"));
    DBEdit13 = numberBox(QStringLiteral("rent_time_save"));
    DBEdit14 = numberBox(QStringLiteral("rent_day"));
    DBEdit14->setMaxLength(2);
    DBEdit15 = numberBox(QStringLiteral("rent_money"));
    DBEdit16 = numberBox(QStringLiteral("rent_money1"));
    DBComboBox2 = new DBLookupComboBox(join);
    DBComboBox2->addChoice(QStringLiteral("應稅"), QStringLiteral("應稅"));
    DBComboBox2->addChoice(QStringLiteral("免稅"), QStringLiteral("免稅"));
    DBComboBox2->setDataSource(rentQuery, QStringLiteral("rent_invtype"));
    auto dateRow = [&](DBDateEdit *box, QPushButton *b) { return feeform::withButton(join, box, b); };
    feeform::addField(jg, 0, 0, QStringLiteral("起始日"), dateRow(DBEdit10, Button2));
    DBEdit10->setAccessibleName(QStringLiteral("起始日"));
    feeform::addField(jg, 0, 2, QStringLiteral("到期日"), dateRow(DBEdit11, Button3));
    DBEdit11->setAccessibleName(QStringLiteral("到期日"));
    feeform::addField(jg, 1, 0, QStringLiteral("期數"), DBEdit12);
    feeform::addField(jg, 1, 2, QStringLiteral("每期各"), DBEdit13);
    jg->addWidget(new QLabel(QStringLiteral("個月"), join), 1, 4);
    feeform::addField(jg, 2, 0, QStringLiteral("帳款日"), DBEdit14);
    feeform::addField(jg, 3, 0, QStringLiteral("入會金額"), DBEdit15);
    feeform::addField(jg, 3, 2, QStringLiteral("年費金額"), DBEdit16);
    feeform::addField(jg, 4, 0, QStringLiteral("稅別"), DBComboBox2);
    jg->setColumnStretch(5, 1);
    basicLayout->addWidget(join, 1, 0, 1, 2);
    basicLayout->setRowStretch(2, 1);
    PageControl1->addTab(basic, QStringLiteral("基本資料"));

    auto *details = new QWidget;
    auto *dl = new QVBoxLayout(details);
    auto *buttons = new QHBoxLayout;
    Button4 = feeform::smallButton(QStringLiteral("產生會費"), details, 90);
    Button5 = feeform::smallButton(QStringLiteral("刪除"), details, 60);
    auto *notice = new QLabel(QStringLiteral("已有收款紀錄不可以刪除或修改金額發票等"), details);
    notice->setStyleSheet(QStringLiteral("color: rgb(139, 13, 13);"));
    buttons->addWidget(Button4);
    buttons->addWidget(notice);
    buttons->addWidget(Button5);
    buttons->addStretch(1);
    dl->addLayout(buttons);
    TfrmColorDBGrid1 = new TfrmColorDBGrid(details);
    TfrmColorDBGrid1->setObjectName(QStringLiteral("TfrmColorDBGrid1"));
    dl->addWidget(TfrmColorDBGrid1, 1);
    PageControl1->addTab(details, QStringLiteral("會費明細"));
    outer->addWidget(PageControl1, 1);

    connect(Button1, &QPushButton::clicked, this, &Trent1_F::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Trent1_F::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &Trent1_F::Button3Click);
    connect(btnAddress, &QPushButton::clicked, this, &Trent1_F::btnAddressClick);
    connect(Button4, &QPushButton::clicked, this, &Trent1_F::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &Trent1_F::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &Trent1_F::Button6Click);
    connect(Button7, &QPushButton::clicked, this, &Trent1_F::Button7Click);
    feeform::onTypedExit(DBEdit3, [this] { DBEdit3Exit(); });
    connect(DBEdit10, &QLineEdit::textEdited, this, &Trent1_F::startDateChange);
    for (DBEdit *e : {DBEdit12, DBEdit13})
        feeform::onTypedExit(e, [this] { periodsChange(); });
    connect(MonthCalendar1, &MonthCalendar::datePicked, this, &Trent1_F::calendarPicked);
    connect(TfrmColorDBGrid1->DBGrid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.column() == 1)
            billDateClick();
    });
    connect(toolbar->Edit1, &QLineEdit::textEdited, this, &Trent1_F::toolbarEdit1KeyDown);
}

void Trent1_F::FormCreate()
{
    Tbase::FormCreate();
    btnAddress->setEnabled(bool(addressPicker()));

    QStringList clerks;
    try {
        QSqlQuery q = exec(rentQuery->database(),
                           QStringLiteral("select distinct user_name from account where comp = ? order by user_name"),
                           {session().company});
        while (q.next())
            clerks << q.value(0).toString();
    } catch (const DbError &) {
        // Without the list the clerk is typed.
    }
    DBComboBox1->addItems(clerks);
    // Defaults are set once the datasets know their fields.
    openAgreements();
    reloadBills();
    rentQuery->setFieldDefault(QStringLiteral("comp"), [] { return QVariant(session().company); });
    rentQuery->setFieldDefault(QStringLiteral("rent_user"), [] { return QVariant(session().userName); });
    stockQuery->setFieldDefault(QStringLiteral("comp"), [] { return QVariant(session().company); });
    stockQuery->setFieldDefault(QStringLiteral("stock_type"), QVariant(kFeeKind));
    stockQuery->setFieldDefault(QStringLiteral("acct_type"), QVariant(1));
    TfrmColorDBGrid1->setDataset(stockQuery, {{QStringLiteral("stock_no"), QStringLiteral("帳單編號"), 110},
                                              {QStringLiteral("stock_date"), QStringLiteral("帳款日期"), 95},
                                              {QStringLiteral("stock_sum"), QStringLiteral("費用"), 80},
                                              {QStringLiteral("stock_text"), QStringLiteral("稅金"), 70},
                                              {QStringLiteral("stock_total"), QStringLiteral("會費"), 80},
                                              {QStringLiteral("stock_ar"), QStringLiteral("未收金額"), 80},
                                              {QStringLiteral("rent_time_save"), QStringLiteral("期數"), 50},
                                              {QStringLiteral("stock_ivno"), QStringLiteral("發票號碼"), 110},
                                              {QStringLiteral("acct_no"), QStringLiteral("收款單號"), 110}});
    for (int c : {0, 3, 4, 5, 8})
        TfrmColorDBGrid1->model()->column(c).readOnly = true;
    TfrmColorDBGrid1->setReadOnly(false);
    connect(stockQuery, &Dataset::rowChanged, this, &Trent1_F::billChange);
    connect(stockQuery, &Dataset::stateChanged, this, &Tbase::CheckBtnState);
    connect(rentQuery, &Dataset::stateChanged, this, &Tbase::CheckBtnState);
    connect(rentQuery, &Dataset::afterScroll, this, &Trent1_F::afterMove);

    // An empty list starts a new document, for an operator who may add one.
    if (rentQuery->isEmpty() && rights().add)
        toolbarsbinsertClick();
    else
        afterMove();
    if (!session().documentToOpen.isEmpty()) {
        showAgreement(session().documentToOpen);
        session().documentToOpen.clear();
    }
    installKeyPreview(this);
    CheckBtnState();
}

std::vector<ButtonRule> Trent1_F::buttonRules() const
{
    return replacingRule(commonButtonRules(), {ToolButton::Print, 0, Right::Print});
}

void Trent1_F::openAgreements()
{
    try {
        rentQuery->open(QLatin1String(kAgreements), {session().company});
    } catch (const DbError &e) {
        dialogs().message(this, QString(), e.message(), MsgIcon::Error);
    }
}

bool Trent1_F::showAgreement(const QString &rentNo)
{
    if (rentNo.isEmpty() || !rentQuery->locate(QStringLiteral("rent_no"), rentNo))
        return false;
    afterMove();
    return true;
}

void Trent1_F::reloadBills()
{
    try {
        stockQuery->open(QLatin1String(kBills),
                         {session().company, rentQuery->text(QStringLiteral("rent_no")), kFeeKind});
    } catch (const DbError &e) {
        dialogs().message(this, QString(), e.message(), MsgIcon::Error);
    }
}

void Trent1_F::afterMove()
{
    if (rentQuery->state() != Dataset::State::Insert) {
        setMode(QString());
        reloadBills();
    }
    m_acceptedMember = rentQuery->text(QStringLiteral("rent_ip"));
    updateEditable();
    CheckBtnState();
}

void Trent1_F::updateEditable()
{
    const bool inserting = isNew();
    for (DBEdit *e : {DBEdit2, DBEdit3, DBEdit4})
        e->setReadOnly(!inserting);
    Button1->setEnabled(inserting);
    Button6->setEnabled(!inserting);
    toolbar->SpeedButton10->setEnabled(!inserting);
    Button7->setEnabled(inserting);
    const bool noBills = stockQuery->isEmpty();
    DBEdit14->setReadOnly(!noBills);
    DBEdit15->setReadOnly(!noBills);
    Button5->setEnabled(isNew() || (rights().save && rentQuery->text(QStringLiteral("rec_lock")).isEmpty()));
}

void Trent1_F::toolbarsbinsertClick()
{
    if (!post())
        return;
    rentQuery->append();
    const QString today = Session::today();
    rentQuery->setValue(QStringLiteral("rent_date"), today);
    rentQuery->setValue(QStringLiteral("rent_invtype"), QStringLiteral("免稅"));
    rentQuery->setValue(QStringLiteral("rent_rservice"), QStringLiteral("Y"));
    rentQuery->setValue(QStringLiteral("rent_sdate"), today);
    rentQuery->setValue(QStringLiteral("rent_day"), billingDayOf(today));
    rentQuery->setValue(QStringLiteral("rent_time_save"), QStringLiteral("12"));
    rentQuery->setValue(QStringLiteral("rent_time"), QStringLiteral("10"));
    rentQuery->setValue(QStringLiteral("rent_fdate"), expiryDate(today, QStringLiteral("10"), QStringLiteral("12")));
    proposeNumber(this, rule(), *rentQuery);
    setMode(QStringLiteral("add"));
    m_acceptedMember.clear();
    reloadBills();
    updateEditable();
    CheckBtnState();
}

bool Trent1_F::post()
{
    TfrmColorDBGrid1->commitEdit();
    try {
        if (stockQuery->isEditing())
            stockQuery->post();
        if (rentQuery->isEditing())
            rentQuery->post();
    } catch (const FieldError &e) {
        refuse(this, e.message());
        return false;
    }
    return true;
}

void Trent1_F::toolbarsbpostClick()
{
    TfrmColorDBGrid1->commitEdit();
    if (rentQuery->text(QStringLiteral("rent_ip")).trimmed().isEmpty()) {
        refuse(this, QStringLiteral("客戶不得為空白!"));
        return;
    }
    // A bill already posted as a voucher is changed only on a second word.
    bool posted = false;
    const int finc = stockQuery->fieldIndex(QStringLiteral("finc_no"));
    for (int r = 0; r < stockQuery->storageRowCount(); ++r) {
        const auto s = stockQuery->rowStatus(r);
        if ((s == Dataset::RowStatus::Modified || s == Dataset::RowStatus::Deleted) &&
            !stockQuery->storedValue(r, finc).toString().trimmed().isEmpty())
            posted = true;
    }
    if (stockQuery->isEditing() && !stockQuery->text(QStringLiteral("finc_no")).trimmed().isEmpty())
        posted = true;
    if (posted && !feeform::confirmPosted(this, false))
        return;
    const bool wasNew = isNew();
    try {
        rentQuery->setValue(QStringLiteral("rec_save"), session().userName);
        rentQuery->setValue(QStringLiteral("rec_savetime"), Session::today());
    } catch (const FieldError &e) {
        refuse(this, e.message());
        return;
    }
    if (!post())
        return;
    bool renumbered = false;
    try {
        renumbered = saveAgreement(session().company, *rentQuery, *stockQuery);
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
    if (renumbered && wasNew)
        dialogs().message(this, renumberedTitle(), renumberedMessage(), MsgIcon::Question);
    const QString saved = rentQuery->text(QStringLiteral("rent_no"));
    setMode(QStringLiteral("save"));
    openAgreements();
    showAgreement(saved);
    // The start date is fixed once the agreement is saved.
    DBEdit10->setReadOnly(true);
    Button2->setEnabled(false);
    CheckBtnState();
}

void Trent1_F::toolbarsbcancelClick()
{
    TfrmColorDBGrid1->commitEdit();
    rentQuery->cancel();
    rentQuery->cancelUpdates();
    stockQuery->cancelUpdates();
    const QString current = rentQuery->text(QStringLiteral("rent_no"));
    setMode(QString());
    openAgreements();
    if (!showAgreement(current))
        afterMove();
    CheckBtnState();
}

void Trent1_F::toolbarsbdeleteClick()
{
    if (!stockQuery->isEmpty()) {
        refuse(this, QStringLiteral("已有收款紀錄不可刪除!"));
        return;
    }
    if (!dialogs().question(this, QStringLiteral("刪除確認"), QStringLiteral("確定要刪除嗎?"), MsgIcon::Question))
        return;
    try {
        if (!deleteAgreement(rentQuery->database(), session().company, rentQuery->text(QStringLiteral("rent_no")))) {
            refuse(this, QStringLiteral("已有收款紀錄不可刪除!"));
            reloadBills();
            CheckBtnState();
            return;
        }
    } catch (const DbError &e) {
        dialogs().message(this, QString(), e.message(), MsgIcon::Error);
        return;
    }
    openAgreements();
    afterMove();
}

void Trent1_F::toolbarsblockClick()
{
    feeform::setApproval(this, *rentQuery, true);
    updateEditable();
    CheckBtnState();
}

void Trent1_F::toolbarsbunlockClick()
{
    feeform::setApproval(this, *rentQuery, false);
    updateEditable();
    CheckBtnState();
}

void Trent1_F::toolbarSpeedButton2Click()
{
    reloadBills();
    updateEditable();
    CheckBtnState();
}

void Trent1_F::toolbarSpeedButton10Click()
{
    if (isNew() || rentQuery->isEditing())
        return;
    Tshrent lookup(this, LookupArgs{QString(), toolbar->Edit1->text().trimmed(), {}, {}, {}});
    lookup.exec();
    agreementPicked(lookup);
}

void Trent1_F::Button6Click()
{
    if (isNew() || rentQuery->isEditing())
        return;
    Tshrent lookup(this);
    lookup.exec();
    agreementPicked(lookup);
}

void Trent1_F::agreementPicked(const Tsbase &lookup)
{
    showAgreement(lookup.picked().value(QStringLiteral("rent_no")).toString());
}

void Trent1_F::Button7Click()
{
    Tshcus lookup(this);
    lookup.exec();
    memberPicked(lookup);
}

void Trent1_F::memberPicked(const Tsbase &lookup)
{
    if (!lookup.hasRows())
        return;
    const QVariantMap row = lookup.currentRow();
    const std::pair<const char *, const char *> copied[] = {{"rent_ip", "cus_no"},       {"rent_name", "cus_name"},
                                                            {"rent_tel1", "cus_tel1"},   {"rent_add", "cus_add"},
                                                            {"rent_mail", "cus_mail"},   {"rent_bank1", "cus_bank1"},
                                                            {"rent_bank2", "cus_bank2"}, {"rent_bank3", "cus_bank3"}};
    try {
        for (const auto &[to, from] : copied)
            rentQuery->setValue(QString::fromLatin1(to), row.value(QString::fromLatin1(from)));
        rentQuery->setValue(QStringLiteral("rent_att"), QString());
    } catch (const FieldError &e) {
        refuse(this, e.message());
    }
    m_acceptedMember = rentQuery->text(QStringLiteral("rent_ip"));
}

void Trent1_F::toolbarEdit1KeyDown()
{
    if (rentQuery->state() == Dataset::State::Browse)
        showAgreement(toolbar->Edit1->text().trimmed());
}

void Trent1_F::toolbarsbexitClick()
{
    if ((rentQuery->isEditing() || stockQuery->isEditing() || stockQuery->hasPendingUpdates()) &&
        !dialogs().question(this, QStringLiteral("離開確認"), QStringLiteral("確定要離開嗎?"), MsgIcon::Warning))
        return;
    closeWindow();
}

bool Trent1_F::DBEdit3Exit()
{
    const QString typed = DBEdit3->text().trimmed();
    if (typed.isEmpty())
        return true;
    QSqlQuery q;
    try {
        q = exec(rentQuery->database(),
                 QStringLiteral("select cus_no, cus_name, cus_tel1, cus_add, cus_att, cus_mail from custom "
                                "where comp = ? and cus_no = ?"),
                 {session().company, typed});
    } catch (const DbError &e) {
        dialogs().message(this, QString(), e.message(), MsgIcon::Error);
        return false;
    }
    if (!q.next()) {
        refuse(this, QStringLiteral("客戶不存在!"));
        rentQuery->setValue(QStringLiteral("rent_ip"), m_acceptedMember);
        return false;
    }
    const char *const fields[] = {"rent_ip", "rent_name", "rent_tel1", "rent_add", "rent_att", "rent_mail"};
    for (int i = 0; i < 6; ++i)
        rentQuery->setValue(QString::fromLatin1(fields[i]), q.value(i));
    m_acceptedMember = q.value(0).toString();
    return true;
}

bool Trent1_F::periodsChange()
{
    const QString periods = rentQuery->text(QStringLiteral("rent_time"));
    const QString months = rentQuery->text(QStringLiteral("rent_time_save"));
    if (periods.isEmpty() || months.isEmpty())
        return true;
    const QString expiry = expiryDate(rentQuery->text(QStringLiteral("rent_sdate")), periods, months);
    if (expiry.isEmpty()) {
        refuse(this, QStringLiteral("請先選擇起始日!"));
        return false;
    }
    rentQuery->setValue(QStringLiteral("rent_fdate"), expiry);
    return true;
}

void Trent1_F::startDateChange()
{
    if (const QString day = billingDayOf(rentQuery->text(QStringLiteral("rent_sdate")));
        !day.isEmpty() && stockQuery->isEmpty())
        rentQuery->setValue(QStringLiteral("rent_day"), day);
}

void Trent1_F::Button1Click()
{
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
    TfrmColorDBGrid1->commitEdit();
    if (stockQuery->isEmpty())
        return;
    if (isCollected(stockQuery->text(QStringLiteral("acct_no")))) {
        refuse(this, QStringLiteral("已有收款紀錄不可修改!"));
        return;
    }
    m_calendarDataset = stockQuery;
    MonthCalendar1->showFor(stockQuery, QStringLiteral("stock_date"), TfrmColorDBGrid1);
}

void Trent1_F::calendarPicked(const QString &field, const QString &)
{
    if (m_calendarDataset != rentQuery)
        return;
    if (field == QLatin1String("rent_date"))
        renumber();
    else if (field == QLatin1String("rent_sdate"))
        startDateChange();
}

void Trent1_F::renumber()
{
    const QString old = rentQuery->text(QStringLiteral("rent_no"));
    if (!post() || !proposeNumber(this, rule(), *rentQuery))
        return;
    // Bills generated before the date was changed carry the new number too.
    renumberBills(*stockQuery, old, rentQuery->text(QStringLiteral("rent_no")));
}

void Trent1_F::btnAddressClick()
{
    if (!addressPicker())
        return;
    const AddressPick pick = addressPicker()(this);
    if (!pick.address.isEmpty())
        rentQuery->setValue(QStringLiteral("rent_add"), pick.address);
}

void Trent1_F::Button4Click()
{
    if (!post())
        return;
    if (!stockQuery->isEmpty()) {
        refuse(this, QStringLiteral("已產生收費不可重複產生!"));
        return;
    }
    AgreementTerms t;
    t.rentNo = rentQuery->text(QStringLiteral("rent_no"));
    t.startDate = rentQuery->text(QStringLiteral("rent_sdate"));
    t.billingDay = rentQuery->text(QStringLiteral("rent_day"));
    t.periods = rentQuery->text(QStringLiteral("rent_time"));
    t.monthsPerPeriod = rentQuery->text(QStringLiteral("rent_time_save"));
    t.joiningFee = rentQuery->value(QStringLiteral("rent_money")).toLongLong();
    t.periodicFee = rentQuery->value(QStringLiteral("rent_money1")).toLongLong();
    t.taxable = rentQuery->text(QStringLiteral("rent_invtype")) == QStringLiteral("應稅");
    const std::vector<FeeBill> bills = generateFeeBills(t);
    if (bills.empty()) {
        refuse(this, QStringLiteral("請先選擇起始日!"));
        return;
    }
    m_inBillChange = true;
    for (const FeeBill &b : bills) {
        stockQuery->append();
        const std::pair<const char *, QVariant> values[] = {
            {"rent_no", t.rentNo},
            {"stock_ip", rentQuery->value(QStringLiteral("rent_ip"))},
            {"stock_no", b.stockNo},
            {"stock_date", b.stockDate},
            {"stock_name", rentQuery->value(QStringLiteral("rent_name"))},
            {"stock_sum", b.sum},
            {"stock_text", b.tax},
            {"stock_total", b.total},
            {"stock_acct", b.total},
            {"stock_ar", b.total},
            {"stock_re2", 0},
            {"rent_time_save", b.period},
            {"stock_ivno", QString()},
            {"acct_no", QString()}};
        for (const auto &[field, value] : values)
            stockQuery->setValue(QString::fromLatin1(field), value);
        stockQuery->post();
    }
    m_inBillChange = false;
    stockQuery->first();
    if (rentQuery->state() == Dataset::State::Browse)
        rentQuery->edit();
    updateEditable();
    CheckBtnState();
}

void Trent1_F::Button5Click()
{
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
    if (m_inBillChange || row != stockQuery->recNo() || stockQuery->state() != Dataset::State::Edit)
        return true;
    m_inBillChange = true;
    bool ok = true;
    if (isCollected(stockQuery->text(QStringLiteral("acct_no")))) {
        stockQuery->cancel();
        refuse(this, QStringLiteral("已有收款紀錄不可修改!"));
        ok = false;
    } else {
        const qint64 sum = stockQuery->value(QStringLiteral("stock_sum")).toLongLong();
        const qint64 tax = businessTax(sum, rentQuery->text(QStringLiteral("rent_invtype")) == QStringLiteral("應稅"));
        stockQuery->setValue(QStringLiteral("stock_text"), tax);
        stockQuery->setValue(QStringLiteral("stock_total"), sum + tax);
        stockQuery->setValue(QStringLiteral("stock_acct"), sum + tax);
        stockQuery->setValue(QStringLiteral("stock_ar"), sum + tax);
    }
    m_inBillChange = false;
    CheckBtnState();
    return ok;
}

void Trent1_F::resizeEvent(QResizeEvent *event)
{
    Tbase::resizeEvent(event);
    PageControl1->setMaximumWidth(width() <= 1050 ? 950 : width() - 80);
}

} // namespace orl

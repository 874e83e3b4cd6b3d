/*
 * Edits the company records and what hangs off each company: a grid lists the companies, eight
 * boxes edit the current one, and tab pages hold its stores, the common lists of one chosen kind,
 * and the mail settings. Moving to another company reopens its stores and points the mail page at
 * it; the toolbar's insert, save, cancel and delete act on the company and its stores together,
 * while the common lists have their own add, delete and save buttons. refreshControls runs after
 * each state change, locking the company grid while anything is unsaved and unlocking the name box
 * only during an insert.
 */
#include "tsysset.h"

#include "framework/datachanges.h"
#include "framework/formkit.h"
#include "mailsetpage.h"
#include "shellrules.h"

#include "core/datamodule.h"
#include "core/sqldialect.h"
#include "framework/dialogs.h"
#include "framework/reporting.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orl {

namespace {

// The company's boxes in screen order: field and caption.
const std::pair<const char *, const char *> kCompanyFields[8] = {
    {"comp_name", "公司名稱"}, {"comp_title", "公司抬頭"}, {"comp_tel", "公司電話"},  {"comp_add", "公司地址"},
    {"comp_fax", "公司傳真"},  {"comp_web", "公司網址"},   {"comp_mail", "電子郵件"}, {"comp_ivno", "統一編號"}};

void focusCell(TfrmColorDBGrid *grid, int column)
{
    const Dataset *ds = grid->dataset();
    // A negative recNo means there is no current row, so no cell is selected.
    if (!ds || ds->recNo() < 0)
        return;
    grid->DBGrid1->setCurrentIndex(grid->model()->index(ds->recNo(), column));
    grid->DBGrid1->setFocus();
}

} // namespace

const std::vector<std::pair<QString, QString>> &Tsysset::categoryKinds()
{
    // The caption shown in the combo box and the cat_type code stored as its item data, which
    // currentKind reads back.
    static const std::vector<std::pair<QString, QString>> kinds{{QStringLiteral("會員類別"), QStringLiteral("M")},
                                                                {QStringLiteral("產品類別"), QStringLiteral("C")},
                                                                {QStringLiteral("產品品牌"), QStringLiteral("L")},
                                                                {QStringLiteral("單位"), QStringLiteral("P")},
                                                                {QStringLiteral("處理狀況"), QStringLiteral("S")}};
    return kinds;
}

QString Tsysset::dateFormatNote()
{
    return QStringLiteral("本系統自行以「yyyy/mm/dd」格式顯示、輸入及存放所有日期,\n"
                          "不受作業系統的日期格式影響, 因此在這台電腦上不需要修正.");
}

Tsysset::Tsysset(QWidget *parent, const ModuleContext &context)
    : Tbase(parent, context)
{
    setWindowName(QStringLiteral("sysset"));
    setWindowTitle(QStringLiteral("公司設定"));
    title->setText(QStringLiteral("公司資料設定"));
    resize(1000, 640);
    // Nothing here is searched for.
    toolbar->Edit1->hide();
    toolbar->SpeedButton10->hide();

    const QSqlDatabase db = TDataModule1::CUSConnection1();
    compTable = new Dataset(db, QStringLiteral("company"), this);
    storeQuery = new Dataset(db, QStringLiteral("store"), this);
    catQuery = new Dataset(db, QStringLiteral("catlog"), this);

    auto *outer = new QVBoxLayout(body);
    outer->setContentsMargins(22, 0, 22, 90);
    Label1 = new QLabel(QStringLiteral("僅可以建立5家公司資料"), body);
    Label1->setObjectName(QStringLiteral("Label1"));
    outer->addWidget(Label1);
    auto *row = new QHBoxLayout;
    outer->addLayout(row, 1);
    TfrmColorDBGrid1 = new TfrmColorDBGrid(body);
    TfrmColorDBGrid1->setObjectName(QStringLiteral("TfrmColorDBGrid1"));
    TfrmColorDBGrid1->setFixedWidth(320);
    row->addWidget(TfrmColorDBGrid1);

    auto *right = new QVBoxLayout;
    row->addLayout(right, 1);
    Panel1 = new QFrame(body);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAutoFillBackground(true);
    auto *form = new QGridLayout(Panel1);
    DBEdit *boxes[8];
    for (int i = 0; i < 8; ++i) {
        boxes[i] = new DBEdit(Panel1);
        boxes[i]->setObjectName(QStringLiteral("DBEdit%1").arg(i + 1));
        form->addWidget(captionFor(QString::fromUtf8(kCompanyFields[i].second), boxes[i], Panel1), i / 2, (i % 2) * 2);
        form->addWidget(boxes[i], i / 2, (i % 2) * 2 + 1);
    }
    DBEdit1 = boxes[0];
    DBEdit2 = boxes[1];
    DBEdit3 = boxes[2];
    DBEdit4 = boxes[3];
    DBEdit5 = boxes[4];
    DBEdit6 = boxes[5];
    DBEdit7 = boxes[6];
    DBEdit8 = boxes[7];
    // Read-only and silver, white while a new company is being named.
    DBEdit1->setStyleSheet(
        QStringLiteral("QLineEdit { background: white; } QLineEdit:read-only { background: silver; }"));
    right->addWidget(Panel1);

    auto *dateRow = new QHBoxLayout;
    Button1 = namedButton(QStringLiteral("Button1"), QStringLiteral("修正日期格式"), body);
    Button1->setToolTip(dateFormatNote());
    dateRow->addWidget(Button1);
    dateRow->addStretch(1);
    right->addLayout(dateRow);

    PageControl1 = new QTabWidget(body);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    right->addWidget(PageControl1, 1);

    auto *storePage = new QWidget;
    auto *storeLayout = new QVBoxLayout(storePage);
    storeLayout->setContentsMargins(6, 6, 6, 6);
    auto *storeButtons = new QHBoxLayout;
    Button2 = namedButton(QStringLiteral("Button2"), QStringLiteral("新增"), storePage);
    Button3 = namedButton(QStringLiteral("Button3"), QStringLiteral("刪除"), storePage);
    storeButtons->addWidget(Button2);
    storeButtons->addWidget(Button3);
    storeButtons->addStretch(1);
    storeLayout->addLayout(storeButtons);
    TfrmColorDBGrid2 = new TfrmColorDBGrid(storePage);
    TfrmColorDBGrid2->setObjectName(QStringLiteral("TfrmColorDBGrid2"));
    storeLayout->addWidget(TfrmColorDBGrid2, 1);
    PageControl1->addTab(storePage, QStringLiteral("地區設定"));

    auto *catPage = new QWidget;
    auto *catLayout = new QVBoxLayout(catPage);
    catLayout->setContentsMargins(6, 6, 6, 6);
    auto *catButtons = new QHBoxLayout;
    ComboBox1 = new QComboBox(catPage);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    for (const auto &[text, code] : categoryKinds())
        ComboBox1->addItem(text, code);
    // No kind is chosen at first, so currentKind is empty and openCategories opens an empty list.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setPlaceholderText(QStringLiteral("請選擇資料類別"));
    ComboBox1->setAccessibleName(QStringLiteral("資料類別"));
    Button4 = namedButton(QStringLiteral("Button4"), QStringLiteral("新增"), catPage);
    Button5 = namedButton(QStringLiteral("Button5"), QStringLiteral("刪除"), catPage);
    Button8 = namedButton(QStringLiteral("Button8"), QStringLiteral("存檔"), catPage);
    catButtons->addWidget(ComboBox1);
    catButtons->addWidget(Button4);
    catButtons->addWidget(Button5);
    catButtons->addWidget(Button8);
    catButtons->addStretch(1);
    catLayout->addLayout(catButtons);
    TfrmColorDBGrid3 = new TfrmColorDBGrid(catPage);
    TfrmColorDBGrid3->setObjectName(QStringLiteral("TfrmColorDBGrid3"));
    catLayout->addWidget(TfrmColorDBGrid3, 1);
    PageControl1->addTab(catPage, QStringLiteral("常用資料"));
    mailPage = new MailSetPage;
    PageControl1->addTab(mailPage, QStringLiteral("郵件設定"));

    connect(Button1, &QPushButton::clicked, this, &Tsysset::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tsysset::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &Tsysset::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &Tsysset::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &Tsysset::Button5Click);
    connect(Button8, &QPushButton::clicked, this, &Tsysset::Button8Click);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &Tsysset::ComboBox1Change);
    // Checks the name as soon as typing ends, but only for a new company; in other states the box
    // is read-only.
    connect(DBEdit1, &QLineEdit::editingFinished, this, [this] {
        if (compTable->state() == Dataset::State::Insert)
            compTablecomp_nameSetText(DBEdit1->text());
    });

    FormCreate();
}

void Tsysset::FormCreate()
{
    Tbase::FormCreate();
    paintPanel(Panel1, moduleColours().moneyGreen);

    openCompanies(QString());
    TfrmColorDBGrid1->setDataset(compTable, {{QStringLiteral("comp_name"), QStringLiteral("公司名稱"), 140},
                                             {QStringLiteral("comp_title"), QStringLiteral("公司抬頭"), 150}});
    DBEdit *boxes[8] = {DBEdit1, DBEdit2, DBEdit3, DBEdit4, DBEdit5, DBEdit6, DBEdit7, DBEdit8};
    for (int i = 0; i < 8; ++i) {
        const QString field = QLatin1String(kCompanyFields[i].first);
        compTable->setDisplayLabel(field, QString::fromUtf8(kCompanyFields[i].second));
        boxes[i]->setDataSource(compTable, field);
    }

    storeQuery->setDisplayLabel(QStringLiteral("store_no"), QStringLiteral("地區名稱"));
    openStores();
    // Evaluated when a store row is appended, giving it the name of the company current at that
    // moment; saving rewrites it to the saved name anyway.
    storeQuery->setFieldDefault(QStringLiteral("comp"),
                                [this] { return compTable->value(QStringLiteral("comp_name")); });
    TfrmColorDBGrid2->setDataset(storeQuery, {{QStringLiteral("store_no"), QStringLiteral("地區名稱"), 200}});
    TfrmColorDBGrid2->setReadOnly(false);

    catQuery->setDisplayLabel(QStringLiteral("cat_name"), QStringLiteral("內容"));
    openCategories();
    catQuery->setFieldDefault(QStringLiteral("comp"), [] { return QVariant(session().company); });
    catQuery->setFieldDefault(QStringLiteral("cat_type"), [this] { return QVariant(currentKind()); });
    // Scans the rows now loaded, which are only the chosen kind's: with sn values "1", "3" and "2"
    // the new row gets "4", and a value that is not a number counts as 0.
    catQuery->setFieldDefault(QStringLiteral("sn"), [this] {
        // Next order number within the kind.
        int last = 0;
        const int sn = catQuery->fieldIndex(QStringLiteral("sn"));
        for (int r = 0; r < catQuery->recordCount(); ++r)
            last = std::max(last, catQuery->valueAt(r, sn).toString().toInt());
        return QVariant(QString::number(last + 1));
    });
    TfrmColorDBGrid3->setDataset(catQuery, {{QStringLiteral("cat_name"), QStringLiteral("內容"), 200}});
    TfrmColorDBGrid3->setReadOnly(false);
    // Adding and saving wait for a kind to be chosen; deleting needs only the save right.
    Button4->setEnabled(false);
    Button5->setEnabled(rights().save);
    Button8->setEnabled(false);

    connect(compTable, &Dataset::afterScroll, this, &Tsysset::compTableAfterScroll);
    connect(compTable, &Dataset::stateChanged, this, &Tsysset::refreshControls);
    connect(storeQuery, &Dataset::stateChanged, this, &Tsysset::refreshControls);
    connect(storeQuery, &Dataset::rowChanged, this, &Tsysset::refreshControls);
    installKeyPreview(this);
    // The afterScroll connection above came after the first open, so the first row's mail settings
    // are set here by hand.
    mailPage->setCompany(compTable->text(QStringLiteral("comp_name")), rights().save);
    refreshControls();
}

void Tsysset::openCompanies(const QString &keepName)
{
    // A failed open has been reported by openReporting and ends here.
    if (!openReporting(this, *compTable, QStringLiteral("select * from company order by comp_name")))
        return;
    // An empty keepName leaves the cursor wherever the open put it.
    if (!keepName.isEmpty())
        compTable->locate(QStringLiteral("comp_name"), keepName);
}

void Tsysset::openStores()
{
    // While inserting, the store query binds an empty name instead of the new row's unfinished
    // one.
    const QString company =
        compTable->state() == Dataset::State::Insert ? QString() : compTable->text(QStringLiteral("comp_name"));
    openReporting(this, *storeQuery, QStringLiteral("select * from store where comp = ? order by store_no"), {company});
}

QString Tsysset::currentKind() const
{
    return ComboBox1->currentData().toString();
}

void Tsysset::openCategories()
{
    if (currentKind().isEmpty()) {
        // Nothing chosen yet: an empty list of the right shape.
        openReporting(this, *catQuery, QStringLiteral("select * from catlog where 1 = 0"));
        return;
    }
    // Rows whose name is a single space are left out of the list.
    openReporting(this, *catQuery,
                  QStringLiteral("select * from catlog where cat_name <> ? and cat_type = ? and comp = ?"
                                 " order by rid"),
                  {QStringLiteral(" "), currentKind(), session().company});
}

void Tsysset::compTableAfterScroll()
{
    // The name accepted for this row, which compTablecomp_nameSetText puts back when a duplicate
    // is typed.
    m_acceptedName = compTable->text(QStringLiteral("comp_name"));
    openStores();
    // A company being entered has no settings yet: the page waits for its first save.
    mailPage->setCompany(compTable->state() == Dataset::State::Insert ? QString() : m_acceptedName, rights().save);
    refreshControls();
}

std::vector<ButtonRule> Tsysset::buttonRules() const
{
    using B = ToolButton;
    std::vector<ButtonRule> rules = commonButtonRules();
    // A store changed on another row is still a change of the company: save and cancel stay.
    const bool pending = compTable->hasPendingUpdates() || storeQuery->hasPendingUpdates();
    // With pending updates, save and cancel stay enabled in any dataset state; otherwise only
    // while editing or inserting.
    const unsigned changing = pending ? InAnyState : (InEdit | InInsert);
    rules = replacingRule(std::move(rules), {B::Post, changing, Right::Save});
    rules = replacingRule(std::move(rules), {B::Cancel, changing});
    // The list is used to move; nothing is printed here.
    rules = replacingRule(std::move(rules), {B::Prior, 0});
    rules = replacingRule(std::move(rules), {B::Next, 0});
    rules = replacingRule(std::move(rules), {B::Print, 0});
    return rules;
}

void Tsysset::refreshControls()
{
    CheckBtnState();
    const bool inserting = compTable->state() == Dataset::State::Insert;
    const bool changing = inserting || compTable->state() == Dataset::State::Edit ||
                          storeQuery->state() != Dataset::State::Browse || compTable->hasPendingUpdates() ||
                          storeQuery->hasPendingUpdates();
    // The company grid is locked while the company or its stores are changing, so the cursor stays
    // on the company the unsaved stores belong to.
    TfrmColorDBGrid1->setEnabled(!changing);
    // The name is the stores' link to their company, so it is typed only for a new company.
    DBEdit1->setReadOnly(!inserting);
}

bool Tsysset::compTablecomp_nameSetText(const QString &text)
{
    // Trimmed first, so " A01 " and "A01" count as the same name.
    const QString name = text.trimmed();
    bool taken = false;
    // A failed lookup is reported and counts as a refusal.
    if (!reportFailures(this, [&] { taken = companyNameTaken(compTable->database(), name); }))
        return false;
    if (taken) {
        dialogs().message(this, QStringLiteral(" 錯誤"), QStringLiteral("公司編號不可以重複"), MsgIcon::Error);
        // Puts back the last accepted name, so the duplicate does not stay in the box.
        compTable->setValue(QStringLiteral("comp_name"), m_acceptedName);
        return false;
    }
    m_acceptedName = name;
    return true;
}

void Tsysset::Button1Click()
{
    dialogs().message(this, QStringLiteral("修正日期格式"), dateFormatNote(), MsgIcon::Information);
}

void Tsysset::Button2Click()
{
    // A store needs a company to belong to.
    if (compTable->isEmpty())
        return;
    storeQuery->append();
    focusCell(TfrmColorDBGrid2, 0);
    refreshControls();
}

void Tsysset::Button3Click()
{
    if (storeQuery->isEmpty())
        return;
    // Ends any open cell edit first, so the delete acts on the row with its typed value settled.
    TfrmColorDBGrid2->commitEdit();
    storeQuery->deleteRecord();
    refreshControls();
}

void Tsysset::ComboBox1Change(int index)
{
    TfrmColorDBGrid3->commitEdit();
    // Asks only when the kind really changes and unsaved list rows would be lost.
    if (index != m_kindIndex && catQuery->hasPendingUpdates() &&
        !dialogs().question(this, QStringLiteral("常用資料"), QStringLiteral("常用資料尚未存檔, 確定要放棄這些修改嗎?"),
                            MsgIcon::Question)) {
        // Blocked so putting the old index back does not run this handler again.
        const QSignalBlocker block(ComboBox1);
        ComboBox1->setCurrentIndex(m_kindIndex);
        return;
    }
    // m_kindIndex is the kind last accepted, the one restored when the operator declines.
    m_kindIndex = index;
    openCategories();
    // The lists are changed only by someone who may save in this window.
    Button4->setEnabled(index >= 0 && rights().save);
    Button5->setEnabled(rights().save);
    Button8->setEnabled(index >= 0 && rights().save);
}

bool Tsysset::maySaveCategories()
{
    if (rights().save)
        return true;
    dialogs().message(this, QString(), QStringLiteral("\n\r沒有權限!"), MsgIcon::None);
    return false;
}

void Tsysset::Button4Click()
{
    if (currentKind().isEmpty() || !maySaveCategories())
        return;
    catQuery->append();
    focusCell(TfrmColorDBGrid3, 0);
}

void Tsysset::Button5Click()
{
    if (!maySaveCategories())
        return;
    TfrmColorDBGrid3->commitEdit();
    if (!catQuery->isEmpty())
        catQuery->deleteRecord();
}

void Tsysset::Button8Click()
{
    if (!maySaveCategories())
        return;
    TfrmColorDBGrid3->commitEdit();
    Dataset &ds = *catQuery;
    // Posts the row being edited before the scan, so its typed name is the one checked.
    if (!reportFailures(this, [&] { ds.post(); }))
        return;
    const int name = ds.fieldIndex(QStringLiteral("cat_name"));
    // Rows with a blank name are dropped before saving; r advances only when nothing was deleted,
    // as a delete moves the next row up: with names "A", "" and "B", row 1 is deleted and "B" is
    // then checked at row 1.
    for (int r = 0; r < ds.recordCount();) {
        if (ds.valueAt(r, name).toString().trimmed().isEmpty()) {
            ds.moveTo(r);
            ds.deleteRecord();
        } else {
            ++r;
        }
    }
    if (!reportFailures(this, [&] { ds.applyUpdates(); }))
        return;
    // Reopened so the list shows what was stored, in rid order.
    openCategories();
}

void Tsysset::toolbarsbinsertClick()
{
    bool full = false;
    // A failed check is reported and nothing is inserted.
    if (!reportFailures(this, [&] { full = companyLimitReached(compTable->database()); }))
        return;
    if (full) {
        dialogs().message(this, QString(), QStringLiteral("最多僅可以新增5家公司!"), MsgIcon::Warning);
        return;
    }
    // The company to go back to if the insert is cancelled.
    m_returnTo = compTable->text(QStringLiteral("comp_name"));
    compTable->append();
    refreshControls();
    // refreshControls has just made the name box writable for the insert.
    DBEdit1->setFocus();
}

void Tsysset::toolbarsbpostClick()
{
    // Ends an open store cell edit so its value is posted with the rest.
    TfrmColorDBGrid2->commitEdit();
    const QString errorTitle = QStringLiteral("資料錯誤");
    const bool inserting = compTable->state() == Dataset::State::Insert;
    const QString name = compTable->text(QStringLiteral("comp_name")).trimmed();
    if (name.isEmpty()) {
        dialogs().message(this, errorTitle, QStringLiteral("公司編號不可以為空!"), MsgIcon::Error);
        return;
    }
    // The uniqueness check runs again here, since the name box may never have lost focus.
    if (inserting && !compTablecomp_nameSetText(name))
        return;
    Dataset &stores = *storeQuery;
    try {
        // The trimmed name replaces what was typed.
        if (inserting)
            compTable->setValue(QStringLiteral("comp_name"), name);
        if (compTable->state() != Dataset::State::Browse)
            compTable->post();
        if (stores.state() != Dataset::State::Browse)
            stores.post();
    } catch (const FieldError &e) {
        dialogs().message(this, errorTitle, e.message(), MsgIcon::Error);
        return;
    }
    // Stores without a name are not kept; new ones belong to the company being saved.
    const int storeNo = stores.fieldIndex(QStringLiteral("store_no"));
    const int comp = stores.fieldIndex(QStringLiteral("comp"));
    // As in the list save, r stays put after a delete.
    for (int r = 0; r < stores.recordCount();) {
        if (stores.valueAt(r, storeNo).toString().trimmed().isEmpty()) {
            stores.moveTo(r);
            stores.deleteRecord();
            continue;
        }
        // Each store whose comp differs from the saved name is given it, such as rows appended
        // before the name was typed or trimmed; setStoredValue writes by storage row.
        if (stores.valueAt(r, comp).toString() != name)
            stores.setStoredValue(stores.storageRowAt(r), comp, name);
        ++r;
    }
    try {
        Dataset::applyUpdates({storeQuery, compTable});
    } catch (const DbError &e) {
        dialogs().message(this, errorTitle,
                          e.isUniqueViolation() ? QStringLiteral("同一公司的地區名稱不可以重複!") : e.message(),
                          MsgIcon::Error);
        refreshControls();
        return;
    }
    // Only after the write succeeds are other windows told that this company's stores changed, the
    // company's basic records ensured, and the list reopened on the saved name.
    announceChange(this, {QStringLiteral("store"), name});
    reportFailures(this, [&] { ensureCompanyBasics(compTable->database(), name); });
    openCompanies(name);
    refreshControls();
}

void Tsysset::toolbarsbcancelClick()
{
    TfrmColorDBGrid2->commitEdit();
    // Cancelling an insert goes back to the row that was current before it; otherwise the same
    // company is reopened, which drops its unsaved edits.
    const QString back =
        compTable->state() == Dataset::State::Insert ? m_returnTo : compTable->text(QStringLiteral("comp_name"));
    openCompanies(back);
    refreshControls();
}

void Tsysset::toolbarsbdeleteClick()
{
    // An unsaved new company has nothing stored to delete.
    if (compTable->isEmpty() || compTable->state() == Dataset::State::Insert)
        return;
    const QString errorTitle = QStringLiteral("資料錯誤");
    const QString name = compTable->text(QStringLiteral("comp_name"));
    const QSqlDatabase db = compTable->database();
    if (!reportFailures(this, [&] {
            // Checked here to refuse before asking, and again while deleting: another workstation
            // may add a member in between.
            QString refusal = companyDeleteRefusal(db, name, session().company);
            if (refusal.isEmpty()) {
                if (!dialogs().question(this, QStringLiteral("刪除確認"), QStringLiteral("確定要刪除嗎?"),
                                        MsgIcon::Question))
                    return;
                // deleteCompany checks again while deleting and returns a refusal text, empty when
                // nothing stopped it.
                refusal = deleteCompany(db, name, session().company);
            }
            if (!refusal.isEmpty()) {
                dialogs().message(this, errorTitle, refusal, MsgIcon::Error);
                return;
            }
        }))
        return;
    // The position before reopening, restored and clamped: deleting row 3 of 4 leaves 3 rows and
    // lands on row 2.
    const int at = compTable->recNo();
    openCompanies(QString());
    if (!compTable->isEmpty())
        compTable->moveTo(std::min(at, compTable->recordCount() - 1));
    refreshControls();
}

void Tsysset::toolbarsbexitClick()
{
    // Unsaved stores and categories count as much as a company being typed.
    const bool pending = compTable->state() != Dataset::State::Browse || compTable->hasPendingUpdates() ||
                         storeQuery->state() != Dataset::State::Browse || storeQuery->hasPendingUpdates() ||
                         catQuery->state() != Dataset::State::Browse || catQuery->hasPendingUpdates();
    // Any dataset that is not browsing or still holds pending updates makes the window ask first;
    // declining keeps it open.
    if (pending &&
        !dialogs().question(this, QStringLiteral("離開確認"), QStringLiteral("確定要離開嗎?"), MsgIcon::Warning))
        return;
    closeWindow();
}

} // namespace orl

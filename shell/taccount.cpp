/*
 * Edits the current company's operators in the left grid and the rights rows of the current
 * operator in the right grid. The two datasets share one connection. Moving to another operator
 * reloads its rights rows. Account edits, flag switches and rights-row deletions wait in the
 * datasets until the toolbar save posts and applies both. "載入權限" and operator deletion write to
 * the database at once and then reopen. After every state or row change, refreshControls
 * recomputes the toolbar rules and locks the operator list while anything is pending.
 */
#include "taccount.h"

#include "framework/formkit.h"
#include "shellrules.h"

#include "core/datamodule.h"
#include "core/password.h"
#include "core/sqldialect.h"
#include "framework/dialogs.h"
#include "framework/reporting.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orl {

// The order here must match flagCaptions in FormCreate, index for index. The batch drop-downs use
// a different order, so Button11Click keeps its own list.
const QStringList &TTaccount::flagFields()
{
    static const QStringList fields{QStringLiteral("u_view"),   QStringLiteral("u_add"),   QStringLiteral("u_save"),
                                    QStringLiteral("u_delete"), QStringLiteral("u_ptint"), QStringLiteral("u_lock")};
    return fields;
}

TTaccount::TTaccount(QWidget *parent, const ModuleContext &context)
    : Tbase(parent, context)
{
    setWindowName(QStringLiteral("Taccount"));
    setWindowTitle(QStringLiteral("使用者權限設定"));
    title->setText(QStringLiteral("使用者權限設定"));
    resize(1000, 640);
    // Nothing here is searched for.
    toolbar->Edit1->hide();
    toolbar->SpeedButton10->hide();

    const QSqlDatabase db = TDataModule1::CUSConnection1();
    accountQuery = new Dataset(db, QStringLiteral("account"), this);
    rightQuery = new Dataset(db, QStringLiteral("acctright"), this);

    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(22, 6, 22, 70);
    TfrmColorDBGrid1 = new TfrmColorDBGrid(body);
    TfrmColorDBGrid1->setObjectName(QStringLiteral("TfrmColorDBGrid1"));
    TfrmColorDBGrid1->setFixedWidth(260);
    row->addWidget(TfrmColorDBGrid1);

    auto *right = new QVBoxLayout;
    row->addLayout(right, 1);
    Panel1 = new QFrame(body);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAutoFillBackground(true);
    auto *form = new QGridLayout(Panel1);
    DBEdit1 = new DBEdit(Panel1);
    DBEdit2 = new DBEdit(Panel1);
    Edit1 = new QLineEdit(Panel1);
    Edit1->setEchoMode(QLineEdit::Password);
    Edit1->setPlaceholderText(QStringLiteral("輸入新密碼; 空白表示不變更"));
    DBEdit4 = new DBEdit(Panel1);
    DBEdit5 = new DBEdit(Panel1);
    DBEdit6 = new DBEdit(Panel1);
    // Each entry is a caption and its editor; the loop below depends on there being exactly six.
    const std::pair<const char *, QWidget *> rows[] = {{"帳號", DBEdit1}, {"姓名", DBEdit2},  {"密碼", Edit1},
                                                       {"電話", DBEdit4}, {"Email", DBEdit5}, {"地址", DBEdit6}};
    // Two caption-editor pairs per grid row: i/2 is the row and (i%2)*2 the caption column. For
    // example, i=3 (電話) lands in row 1, columns 2 and 3.
    for (int i = 0; i < 6; ++i) {
        form->addWidget(captionFor(QString::fromUtf8(rows[i].first), rows[i].second, Panel1), i / 2, (i % 2) * 2);
        form->addWidget(rows[i].second, i / 2, (i % 2) * 2 + 1);
    }
    right->addWidget(Panel1);

    auto *buttons = new QHBoxLayout;
    Button7 = namedButton(QStringLiteral("Button7"), QStringLiteral("刪除權限"), body);
    Button6 = namedButton(QStringLiteral("Button6"), QStringLiteral("載入權限"), body);
    Button10 = namedButton(QStringLiteral("Button10"), QStringLiteral("整批設定"), body);
    buttons->addWidget(Button7);
    buttons->addWidget(Button6);
    buttons->addWidget(Button10);
    buttons->addStretch(1);
    right->addLayout(buttons);

    Panel2 = new QFrame(body);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::StyledPanel);
    auto *batch = new QHBoxLayout(Panel2);
    const QStringList batchCaptions{QStringLiteral("使用"), QStringLiteral("新增"), QStringLiteral("刪除"),
                                    QStringLiteral("存檔"), QStringLiteral("列印"), QStringLiteral("審核")};
    for (int i = 0; i < 6; ++i) {
        ComboBox[i] = new QComboBox(Panel2);
        // With "Y" added first, each drop-down starts at "Y".
        ComboBox[i]->addItems({QStringLiteral("Y"), QStringLiteral("N")});
        batch->addWidget(captionFor(batchCaptions[i], ComboBox[i], Panel2));
        batch->addWidget(ComboBox[i]);
    }
    Button11 = namedButton(QStringLiteral("Button11"), QStringLiteral("整批載入"), Panel2);
    Button12 = namedButton(QStringLiteral("Button12"), QStringLiteral("關閉"), Panel2);
    batch->addWidget(Button11);
    batch->addWidget(Button12);
    batch->addStretch(1);
    // Hidden until Button10 opens it; Button11 and Button12 hide it again.
    Panel2->hide();
    right->addWidget(Panel2);

    TfrmColorDBGrid2 = new TfrmColorDBGrid(body);
    TfrmColorDBGrid2->setObjectName(QStringLiteral("TfrmColorDBGrid2"));
    right->addWidget(TfrmColorDBGrid2, 1);

    connect(Button7, &QPushButton::clicked, this, &TTaccount::Button7Click);
    connect(Button6, &QPushButton::clicked, this, &TTaccount::Button6Click);
    connect(Button10, &QPushButton::clicked, this, &TTaccount::Button10Click);
    connect(Button11, &QPushButton::clicked, this, &TTaccount::Button11Click);
    connect(Button12, &QPushButton::clicked, this, &TTaccount::Button12Click);
    connect(TfrmColorDBGrid2->DBGrid1, &QAbstractItemView::doubleClicked, this, &TTaccount::TfrmColorDBGrid2DblClick);
    // textEdited fires only on typing, not on the clear() calls elsewhere, so clearing the box
    // never puts the operator into edit.
    connect(Edit1, &QLineEdit::textEdited, this, [this] {
        // A new password changes the operator: save and cancel follow.
        if (accountQuery->state() == Dataset::State::Browse && !accountQuery->isEmpty())
            accountQuery->edit();
        refreshControls();
    });

    FormCreate();
}

void TTaccount::FormCreate()
{
    Tbase::FormCreate();
    paintPanel(Panel1, moduleColours().moneyGreen);

    openAccounts(QString());
    // The lambda runs at each append, so a new operator takes the company of the session at that
    // moment.
    accountQuery->setFieldDefault(QStringLiteral("comp"), [] { return QVariant(session().company); });
    // A new operator starts with an empty password field unless a password is typed before saving.
    accountQuery->setFieldDefault(QStringLiteral("user_pas"), QVariant(QString()));
    TfrmColorDBGrid1->setDataset(accountQuery, {{QStringLiteral("user_no"), QStringLiteral("帳號"), 110},
                                                {QStringLiteral("user_name"), QStringLiteral("名稱"), 110}});
    const std::pair<DBEdit *, const char *> boxes[] = {{DBEdit1, "user_no"},
                                                       {DBEdit2, "user_name"},
                                                       {DBEdit4, "user_tel"},
                                                       {DBEdit5, "user_mail"},
                                                       {DBEdit6, "user_add"}};
    for (const auto &[box, field] : boxes) {
        // The display label is taken from the edit's accessible name.
        accountQuery->setDisplayLabel(QLatin1String(field), box->accessibleName());
        box->setDataSource(accountQuery, QLatin1String(field));
    }

    // Called after openAccounts so that currentUserNo reads the operator now current.
    openRights();
    std::vector<GridColumn> columns{{QStringLiteral("u_progname"), QStringLiteral("程式"), 160}};
    const QStringList flagCaptions{QStringLiteral("使用"), QStringLiteral("新增"), QStringLiteral("存檔"),
                                   QStringLiteral("刪除"), QStringLiteral("列印"), QStringLiteral("審核")};
    for (int i = 0; i < flagFields().size(); ++i) {
        GridColumn c(flagFields()[i], flagCaptions[i], 60);
        c.alignment = Qt::AlignCenter;
        columns.push_back(c);
    }
    TfrmColorDBGrid2->setDataset(rightQuery, columns);
    // Flags are switched by a double click, not typed.
    TfrmColorDBGrid2->setReadOnly(true);
    // The program list runs past nine rows: room for two-digit row numbers.
    TfrmColorDBGrid2->DBGrid1->verticalHeader()->setFixedWidth(24);

    // These links are made only after both datasets are open and bound to their grids.
    connect(accountQuery, &Dataset::afterScroll, this, &TTaccount::accountQueryAfterScroll);
    connect(accountQuery, &Dataset::stateChanged, this, &TTaccount::refreshControls);
    connect(rightQuery, &Dataset::stateChanged, this, &TTaccount::refreshControls);
    connect(rightQuery, &Dataset::rowChanged, this, &TTaccount::refreshControls);
    installKeyPreview(this);
    refreshControls();
}

// Reopens the session company's operators ordered by user_no. If the open fails, it returns
// without locating. A non-empty keepUserNo makes that operator current again after the reopen.
void TTaccount::openAccounts(const QString &keepUserNo)
{
    if (!openReporting(this, *accountQuery, QStringLiteral("select * from account where comp = ? order by user_no"),
                       {session().company}))
        return;
    if (!keepUserNo.isEmpty())
        accountQuery->locate(QStringLiteral("user_no"), keepUserNo);
}

// While a new operator is being inserted this returns an empty text, so a typed but unsaved
// account number is never used to read rights, check protection or delete.
QString TTaccount::currentUserNo() const
{
    return accountQuery->state() == Dataset::State::Insert ? QString() : accountQuery->text(QStringLiteral("user_no"));
}

void TTaccount::openRights()
{
    // Rows whose u_prog is "000" are left out of the grid, so no edit in this window reaches them.
    openReporting(this, *rightQuery,
                  QStringLiteral("select * from acctright where comp = ? and user_no = ? and u_prog <> ?"
                                 " order by u_prog"),
                  {session().company, currentUserNo(), QStringLiteral("000")});
}

void TTaccount::accountQueryAfterScroll()
{
    // A password typed for one operator must not carry over to the next.
    Edit1->clear();
    openRights();
    refreshControls();
}

// True while the rights dataset is being edited or inserted, or while it holds posted changes not
// yet applied, such as switched flags or deleted rows.
bool TTaccount::rightsPending() const
{
    return rightQuery->state() != Dataset::State::Browse || rightQuery->hasPendingUpdates();
}

bool TTaccount::accountChanging() const
{
    return accountQuery->isEditing();
}

std::vector<ButtonRule> TTaccount::buttonRules() const
{
    using B = ToolButton;
    std::vector<ButtonRule> rules = commonButtonRules();
    // Rights switched on other rows are waiting too: they are saved or dropped with the operator.
    const bool pending = rightsPending() || accountQuery->hasPendingUpdates();
    // Flag switches and rights deletions can leave the account dataset in Browse, so Post and
    // Cancel are allowed in every state while anything is pending.
    const unsigned changing = pending ? InAnyState : (InEdit | InInsert);
    rules = replacingRule(std::move(rules), {B::Post, changing, Right::Save});
    rules = replacingRule(std::move(rules), {B::Cancel, changing});
    rules = replacingRule(std::move(rules), {B::Print, 0});
    if (rightsPending()) {
        // Moving to another operator would drop the rights being set.
        rules = replacingRule(std::move(rules), {B::Prior, 0});
        rules = replacingRule(std::move(rules), {B::Next, 0});
        rules = replacingRule(std::move(rules), {B::Insert, 0});
    }
    // The operator who administers the others stays.
    const bool admin =
        accountQuery->state() != Dataset::State::Insert && !operatorDeleteRefusal(currentUserNo()).isEmpty();
    rules = replacingRule(std::move(rules),
                          {B::Delete, admin ? 0u : unsigned(InBrowse | InEdit), Right::Delete, false, false, true});
    return rules;
}

void TTaccount::refreshControls()
{
    CheckBtnState();
    // Locking the operator list keeps the user from scrolling away, which would reload the rights
    // grid over the pending changes.
    TfrmColorDBGrid1->setEnabled(!accountChanging() && !rightsPending());
    // The account number can be typed only for a new operator; a saved operator keeps its number
    // here.
    DBEdit1->setReadOnly(accountQuery->state() != Dataset::State::Insert);
    // Rights are changed only by someone who may save them.
    for (QPushButton *b : {Button7, Button6, Button11})
        b->setEnabled(rights().save);
    // Button10 is enabled only while the batch panel is closed, so it cannot be opened twice.
    Button10->setEnabled(rights().save && Panel2->isHidden());
}

bool TTaccount::mayChangeRights()
{
    if (rights().save)
        return true;
    dialogs().message(this, QString(), QStringLiteral("\n\r沒有權限!"), MsgIcon::None);
    return false;
}

bool TTaccount::protectedRight(const QString &field, const QString &value)
{
    // The program code passed is the u_prog of the current rights row.
    const QString refusal =
        protectedRightRefusal(currentUserNo(), rightQuery->text(QStringLiteral("u_prog")), field, value);
    if (!refusal.isEmpty())
        dialogs().message(this, QStringLiteral("資料錯誤"), refusal, MsgIcon::Error);
    return !refusal.isEmpty();
}

// Only the six flag columns holding exactly "Y" or "N" are switched; for example, a click on
// u_progname does nothing. The save right is checked before protection, so a user without it sees
// only "沒有權限". For admin, switching u_save of program "A02" from "Y" to "N" is refused and the
// value stays "Y".
void TTaccount::changevalue(const QString &field)
{
    if (rightQuery->isEmpty() || !flagFields().contains(field))
        return;
    const QString now = rightQuery->text(field);
    if (now != QLatin1String("Y") && now != QLatin1String("N"))
        return;
    const QString flipped = now == QLatin1String("Y") ? QStringLiteral("N") : QStringLiteral("Y");
    if (!mayChangeRights() || protectedRight(field, flipped))
        return;
    rightQuery->setValue(field, flipped);
    // The switch is only cached. refreshControls then enables Post and Cancel and locks the
    // operator list.
    refreshControls();
}

void TTaccount::TfrmColorDBGrid2DblClick(const QModelIndex &cell)
{
    if (!cell.isValid())
        return;
    // changevalue works on the current row, so the clicked row is made current first.
    if (rightQuery->recNo() != cell.row())
        rightQuery->moveTo(cell.row());
    changevalue(TfrmColorDBGrid2->model()->columns()[size_t(cell.column())].field);
}

void TTaccount::Button7Click()
{
    // An empty field asks protectedRightRefusal about removing the whole row. The deletion stays
    // cached until the toolbar save.
    if (rightQuery->isEmpty() || !mayChangeRights() || protectedRight(QString(), QString()))
        return;
    rightQuery->deleteRecord();
    refreshControls();
}

void TTaccount::Button6Click()
{
    // Unlike the other rights buttons, this one writes at once through reloadRights, in its own
    // transaction.
    if (accountQuery->isEmpty() || !mayChangeRights())
        return;
    // A new operator has no saved account number yet, so there is nothing to attach rights rows
    // to.
    if (accountQuery->state() == Dataset::State::Insert) {
        dialogs().message(this, QStringLiteral("資料錯誤"), QStringLiteral("請先將新的使用者存檔, 再載入權限!"),
                          MsgIcon::Error);
        return;
    }
    if (!dialogs().question(this, QStringLiteral("載入確認"),
                            QStringLiteral("確定要重新載入所有權限嗎?載入後便自動存檔"), MsgIcon::Question))
        return;
    // If the reload fails, the grid is not reopened and stays as it was.
    if (!reportFailures(this, [&] { reloadRights(rightQuery->database(), session().company, currentUserNo()); }))
        return;
    // Reopened so the grid shows the rows reloadRights wrote.
    openRights();
    refreshControls();
}

void TTaccount::Button10Click()
{
    if (!mayChangeRights())
        return;
    Panel2->show();
    Button10->setEnabled(false);
}

void TTaccount::Button12Click()
{
    Panel2->hide();
    Button10->setEnabled(rights().save);
}

void TTaccount::Button11Click()
{
    // The panel closes and Button10 is re-enabled even when the save right check below refuses.
    Panel2->hide();
    Button10->setEnabled(rights().save);
    if (!mayChangeRights())
        return;
    // The drop-downs in the order of their captions: 使用, 新增, 刪除, 存檔, 列印, 審核.
    const QStringList fields{QStringLiteral("u_view"), QStringLiteral("u_add"),   QStringLiteral("u_delete"),
                             QStringLiteral("u_save"), QStringLiteral("u_ptint"), QStringLiteral("u_lock")};
    const int keep = rightQuery->recNo();
    QString refusal;
    // Only values that differ from the drop-down are touched. Protected flags are skipped, and
    // only the last refusal text is kept so that one message is shown after the loop.
    for (int r = 0; r < rightQuery->recordCount(); ++r) {
        rightQuery->moveTo(r);
        for (int i = 0; i < 6; ++i) {
            const QString value = ComboBox[i]->currentText();
            if (rightQuery->text(fields[i]) == value)
                continue;
            // The protected flags keep their "Y"; the operator hears of it once.
            const QString refused =
                protectedRightRefusal(currentUserNo(), rightQuery->text(QStringLiteral("u_prog")), fields[i], value);
            if (refused.isEmpty())
                rightQuery->setValue(fields[i], value);
            else
                refusal = refused;
        }
    }
    // A negative recNo means there was no current row to return to.
    if (keep >= 0)
        rightQuery->moveTo(keep);
    refreshControls();
    if (!refusal.isEmpty())
        dialogs().message(this, QStringLiteral("資料錯誤"), refusal, MsgIcon::Error);
}

void TTaccount::toolbarsbinsertClick()
{
    // Remembered so that Cancel can return to this operator instead of staying on the abandoned
    // new row.
    m_returnTo = currentUserNo();
    Edit1->clear();
    accountQuery->append();
    refreshControls();
    DBEdit1->setFocus();
}

void TTaccount::toolbarsbpostClick()
{
    // Pushes any value still open in a grid editor into the rights dataset before saving.
    TfrmColorDBGrid2->commitEdit();
    const QString userNo = accountQuery->text(QStringLiteral("user_no")).trimmed();
    const QString errorTitle = QStringLiteral("資料錯誤");
    // The account checks run only when the operator itself changed. A save that touches only
    // rights skips them.
    if (accountChanging()) {
        if (userNo.isEmpty()) {
            dialogs().message(this, errorTitle, QStringLiteral("帳號不可以為空!"), MsgIcon::Error);
            DBEdit1->setFocus();
            return;
        }
        // One account number per company: the login finds an operator by it.
        const int field = accountQuery->fieldIndex(QStringLiteral("user_no"));
        int same = 0;
        // The count includes the row being edited. For example, a new "u01" beside an existing
        // "u01" gives 2 and is refused. Trimmed values are compared, so "u01 " also collides.
        for (int r = 0; r < accountQuery->recordCount(); ++r)
            same += accountQuery->valueAt(r, field).toString().trimmed() == userNo;
        if (same > 1) {
            dialogs().message(this, errorTitle,
                              QStringLiteral("帳號「%1」已經存在, 同一公司的帳號不可以重複!").arg(userNo),
                              MsgIcon::Error);
            DBEdit1->setFocus();
            return;
        }
    }
    try {
        if (accountChanging()) {
            accountQuery->setValue(QStringLiteral("user_no"), userNo);
            if (!Edit1->text().isEmpty())
                accountQuery->setValue(QStringLiteral("user_pas"), hashPassword(Edit1->text()));
            accountQuery->post();
        }
        if (rightQuery->state() != Dataset::State::Browse)
            rightQuery->post();
    } catch (const FieldError &e) {
        dialogs().message(this, errorTitle, e.message(), MsgIcon::Error);
        return;
    }
    try {
        // Account and rights changes are applied in one call. A unique violation, such as another
        // workstation saving the same number meanwhile, gets the same message as the local check.
        Dataset::applyUpdates({accountQuery, rightQuery});
    } catch (const DbError &e) {
        if (e.isUniqueViolation())
            dialogs().message(this, errorTitle,
                              QStringLiteral("帳號「%1」已經存在, 同一公司的帳號不可以重複!").arg(userNo),
                              MsgIcon::Error);
        else
            dialogs().message(this, QString(), e.message(), MsgIcon::Error);
        refreshControls();
        return;
    }
    Edit1->clear();
    // The reopen reloads the list and locates the saved operator. The following afterScroll clears
    // the box and reloads its rights.
    openAccounts(userNo);
    refreshControls();
}

void TTaccount::toolbarsbcancelClick()
{
    TfrmColorDBGrid2->commitEdit();
    // During an insert the current row is the discarded new one, so the operator remembered at
    // insert is used instead.
    const QString back = accountQuery->state() == Dataset::State::Insert ? m_returnTo : currentUserNo();
    Edit1->clear();
    // Drops every cached change of both datasets, not only the current row's.
    accountQuery->cancelUpdates();
    rightQuery->cancelUpdates();
    if (!back.isEmpty() && currentUserNo() != back)
        accountQuery->locate(QStringLiteral("user_no"), back);
    // Reopened explicitly because the locate above runs only when the current operator changed.
    openRights();
    refreshControls();
}

void TTaccount::toolbarsbdeleteClick()
{
    const QString userNo = currentUserNo();
    if (accountQuery->isEmpty() || !operatorDeleteRefusal(userNo).isEmpty() ||
        accountQuery->state() == Dataset::State::Insert)
        return;
    if (!dialogs().question(this, QStringLiteral("刪除確認"), QStringLiteral("確定要刪除嗎?"), MsgIcon::Question))
        return;
    // The deletion is written at once, rights and account together, without waiting for the
    // toolbar save.
    if (!reportFailures(this, [&] { deleteOperator(accountQuery->database(), session().company, userNo); }))
        return;
    Edit1->clear();
    // The list is reopened at the same position, clamped to the new end. Deleting the last of five
    // operators (recNo 4) leaves four rows, so moveTo(min(4, 3)) selects row 3.
    const int at = accountQuery->recNo();
    openAccounts(QString());
    if (!accountQuery->isEmpty())
        accountQuery->moveTo(std::min(at, accountQuery->recordCount() - 1));
    refreshControls();
}

void TTaccount::toolbarsbexitClick()
{
    // Asks only when something is unsaved: an account edit, a pending rights change, or cached
    // account updates.
    if ((accountChanging() || rightsPending() || accountQuery->hasPendingUpdates()) &&
        !dialogs().question(this, QStringLiteral("離開確認"), QStringLiteral("確定要離開嗎?"), MsgIcon::Warning))
        return;
    closeWindow();
}

} // namespace orl

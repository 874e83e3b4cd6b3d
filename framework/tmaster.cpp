/*
 * Maintains a master table in one window: a sortable grid lists the rows of Query and the tabs
 * below edit the current row. openList fills Query from listSql and returns to a key. Scrolling
 * drives recordShown and the toolbar refresh, and this is muted while m_reopening or m_creating is
 * set. Insert appends a row in creating mode, where the key box can be typed into. Post checks
 * saveRefusal before saving and hands the same check to applyUpdates. Delete checks deleteRefusal
 * before asking the operator and again inside applyUpdates.
 */
#include "tmaster.h"

#include "dialogs.h"
#include "formkit.h"
#include "reporting.h"
#include "uifonts.h"

#include "core/datamodule.h"
#include "core/sqldialect.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orl {

Tmaster::Tmaster(QWidget *parent, const ModuleContext &context, const QString &table, const QString &keyField)
    : Tbase(parent, context)
    , m_keyField(keyField)
{
    // Query is a child of this window, so it is destroyed with it.
    Query = new Dataset(TDataModule1::CUSConnection1(), table, this);
    TfrmColorDBGrid1 = new TfrmColorDBGrid(body);
    TfrmColorDBGrid1->setObjectName(QStringLiteral("TfrmColorDBGrid1"));
    TfrmColorDBGrid1->setTitleSort(true);
    PageControl1 = new QTabWidget(body);
    PageControl1->setFont(uiFont(10));
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(22, 2, 22, 8);
    v->addWidget(TfrmColorDBGrid1, 1);
    v->addWidget(PageControl1);
    MonthCalendar1 = new MonthCalendar(this);
    MonthCalendar1->hide();

    // A pick reaches the date box whose accessible name matches the target, so every query bar
    // needs its own prefix.
    connect(MonthCalendar1, &MonthCalendar::datePicked, this, [this](const QString &target, const QString &date) {
        for (DateMaskEdit *box : m_dateBoxes)
            if (box->accessibleName() == target)
                box->setText(date);
    });
    // afterScroll shows the new row; state and row changes refresh the buttons, including the grid
    // lock in CheckBtnState.
    connect(Query, &Dataset::afterScroll, this, &Tmaster::listScrolled);
    connect(Query, &Dataset::stateChanged, this, &Tmaster::CheckBtnState);
    connect(Query, &Dataset::rowChanged, this, &Tmaster::CheckBtnState);
}

Tmaster::~Tmaster()
{
    // The dataset goes after the widgets: nothing may reach the window while it is being taken apart.
    disconnect(Query, nullptr, this, nullptr);
}

// Both date boxes are read-only, so dates come only from the calendar, and their accessible names
// are the calendar targets. The caller adds bar.row to a layout and connects query and openDoc.
Tmaster::QueryBar Tmaster::addQueryBar(QWidget *page, const QString &prefix)
{
    QueryBar bar;
    bar.row = new QHBoxLayout;
    bar.from = new DateMaskEdit(page);
    bar.to = new DateMaskEdit(page);
    bar.from->setAccessibleName(prefix + QStringLiteral("起日"));
    bar.to->setAccessibleName(prefix + QStringLiteral("迄日"));
    for (DateMaskEdit *box : {bar.from, bar.to}) {
        box->setReadOnly(true);
        box->setFixedWidth(100);
        m_dateBoxes.push_back(box);
    }
    bar.fromButton = smallButton(QStringLiteral("日曆"), page);
    bar.fromButton->setAccessibleName(prefix + QStringLiteral("起日日曆"));
    bar.toButton = smallButton(QStringLiteral("日曆"), page);
    bar.toButton->setAccessibleName(prefix + QStringLiteral("迄日日曆"));
    bar.query = namedButton(prefix + QStringLiteral("查詢"), QStringLiteral("查詢"), page);
    bar.openDoc = namedButton(prefix + QStringLiteral("調閱單據"), QStringLiteral("調閱單據"), page);
    bar.row->addWidget(captionFor(QStringLiteral("日期"), bar.from, page));
    bar.row->addWidget(bar.from);
    bar.row->addWidget(bar.fromButton);
    bar.row->addWidget(captionFor(QStringLiteral("至"), bar.to, page));
    bar.row->addWidget(bar.to);
    bar.row->addWidget(bar.toButton);
    bar.row->addWidget(bar.query);
    bar.row->addWidget(bar.openDoc);
    bar.row->addStretch();
    // Opens the calendar with no dataset, targeting the box by name and anchored to its button.
    for (auto [button, box] : {std::pair{bar.fromButton, bar.from}, std::pair{bar.toButton, bar.to}})
        connect(button, &QPushButton::clicked, this,
                [this, button, box] { MonthCalendar1->showFor(nullptr, box->accessibleName(), button); });
    return bar;
}

void Tmaster::showCalendar(QWidget *anchor, const QString &field)
{
    // With no rows there is nothing to date. Query goes into edit first so the picked date can be
    // written, and the refresh then enables post and cancel.
    if (Query->isEmpty())
        return;
    Query->edit();
    MonthCalendar1->showFor(Query, field, anchor);
    CheckBtnState();
}

void Tmaster::setKeyBox(QLineEdit *box)
{
    m_keyBox = box;
    // Leaving creating mode also gives the new key box its read-only browse look.
    setCreating(false);
}

QString Tmaster::key() const
{
    return Query->isEmpty() ? QString() : Query->text(m_keyField).trimmed();
}

void Tmaster::openList(const QString &search, const QString &keepKey)
{
    QVariantList values;
    // listSql returns the statement and fills values with its parameters.
    const QString sql = listSql(search, values);
    {
        // Muting stops every scroll during open, locate and first from showing a record; one
        // listScrolled follows. A failed open returns here, and the rollback still clears the
        // flag.
        const QScopedValueRollback<bool> quiet(m_reopening, true);
        if (!openReporting(this, *Query, sql, values))
            return;
        // An empty or missing key falls back to the first row.
        if (keepKey.isEmpty() || !Query->locate(m_keyField, keepKey))
            Query->first();
    }
    listScrolled();
}

void Tmaster::listScrolled()
{
    // While a new row is appended, scrolls do not show a record; toolbarsbinsertClick calls
    // recordShown itself.
    if (m_reopening || m_creating)
        return;
    recordShown();
    CheckBtnState();
}

void Tmaster::setCreating(bool creating)
{
    m_creating = creating;
    if (m_keyBox) {
        m_keyBox->setReadOnly(!creating);
        m_keyBox->setStyleSheet(creating ? QStringLiteral("background: white;")
                                         : QStringLiteral("background: silver;"));
    }
}

std::vector<ButtonRule> Tmaster::buttonRules() const
{
    using B = ToolButton;
    // A new row is saved or cancelled before another is added or one deleted; there is no approval.
    static const std::vector<ButtonRule> rules{
        {B::Prior, InBrowse, Right::None, true},
        {B::Next, InBrowse, Right::None, false, true},
        {B::Insert, InBrowse | InEdit, Right::Add, false, false, false, Approval::Any, false, true},
        {B::Delete, InBrowse | InEdit, Right::Delete, false, false, true, Approval::Any, false, true},
        {B::Post, InEdit | InInsert, Right::Save},
        {B::Cancel, InEdit | InInsert},
        {B::Print, InAnyState, Right::Print},
    };
    return rules;
}

ButtonContext Tmaster::buttonContext() const
{
    ButtonContext c = orl::buttonContext(Query, rights(), m_creating);
    // Master rows have no approval, and the adding state follows m_creating instead of the base
    // mode.
    c.hasApproval = false;
    c.canPrint = canPrint();
    return c;
}

void Tmaster::CheckBtnState()
{
    Tbase::CheckBtnState();
    // The list stays on a row until its changes are saved or cancelled.
    TfrmColorDBGrid1->setEnabled(!hasUnsavedChanges());
}

void Tmaster::toolbarsbinsertClick()
{
    if (!confirmLeaving())
        return;
    Query->cancelUpdates();
    PageControl1->setCurrentIndex(0);
    setCreating(true);
    Query->append();
    recordShown();
    CheckBtnState();
    if (m_keyBox)
        m_keyBox->setFocus();
}

void Tmaster::toolbarsbpostClick()
{
    // Pushes the value of an open cell editor into Query before the checks read it.
    TfrmColorDBGrid1->commitEdit();
    if (Query->isEmpty())
        return;
    // Captured before setCreating(false) changes the mode.
    const bool isNew = m_creating;
    QSqlDatabase db = Query->database();
    auto recheck = [this, &db, isNew] {
        if (const auto refusal = saveRefusal(db, isNew))
            throw UserError(*refusal);
    };
    // A UserError thrown by recheck is reported by reportFailures, which then returns false.
    const bool saved = reportFailures(this, [&] {
        recheck();
        completeRow();
        if (Query->isEditing())
            Query->post();
        try {
            Dataset::applyUpdates({Query}, {recheck, nullptr});
        } catch (const DbError &e) {
            // Another operator saved the same key meanwhile.
            if (e.isUniqueViolation())
                throw UserError(*saveRefusal(db, true));
            throw;
        }
    });
    // On failure the row stays edited and the mode stays as it was.
    if (!saved) {
        CheckBtnState();
        return;
    }
    const QString number = key();
    setCreating(false);
    // A new row is found again by reopening the list with the toolbar search text and locating the
    // saved key.
    if (isNew) {
        openList(toolbar->Edit1->text().trimmed(), number);
        return;
    }
    // Another operator may have changed other fields of the row meanwhile: show it as stored.
    {
        const QScopedValueRollback<bool> quiet(m_reopening, true);
        reportFailures(this, [&] { Query->refresh(); });
    }
    listScrolled();
}

void Tmaster::toolbarsbcancelClick()
{
    TfrmColorDBGrid1->commitEdit();
    // An appended row has no key to come back to; an existing row is located again after its
    // changes are dropped.
    const QString number = m_creating ? QString() : key();
    Query->cancelUpdates();
    setCreating(false);
    if (!number.isEmpty())
        Query->locate(m_keyField, number);
    listScrolled();
}

void Tmaster::toolbarsbdeleteClick()
{
    // The appended row of creating mode is never deleted through the database.
    if (Query->isEmpty() || m_creating)
        return;
    const QString number = key();
    QSqlDatabase db = Query->database();
    auto refuseUsed = [this, &db, &number] {
        if (const auto refusal = deleteRefusal(db, number))
            throw UserError(*refusal);
    };
    // Checked before asking, and again where it counts: inside the transaction that deletes.
    if (!reportFailures(this, refuseUsed))
        return;
    if (!dialogs().question(this, QStringLiteral("刪除確認"), QStringLiteral("確定要刪除嗎?"), MsgIcon::Question))
        return;
    const bool deleted = reportFailures(this, [&] {
        // Any open edit is dropped before the row is marked for deletion.
        Query->cancel();
        Query->deleteRecord();
        Dataset::applyUpdates({Query}, {refuseUsed, nullptr});
    });
    if (!deleted) {
        // The row comes back, and the cursor with it.
        Query->cancelUpdates();
        Query->locate(m_keyField, number);
    }
    listScrolled();
}

void Tmaster::toolbarsbpriorClick()
{
    // Changes are dropped only after the operator agrees; the afterScroll from the move refreshes
    // the record and the buttons.
    if (confirmLeaving()) {
        Query->cancelUpdates();
        Query->prior();
    }
}

void Tmaster::toolbarsbnextClick()
{
    if (confirmLeaving()) {
        Query->cancelUpdates();
        Query->next();
    }
}

// Runs the search again from the toolbar text and starts at the first row, since no key is kept.
void Tmaster::toolbarSpeedButton10Click()
{
    if (!confirmLeaving())
        return;
    Query->cancelUpdates();
    setCreating(false);
    openList(toolbar->Edit1->text().trimmed(), QString());
}

} // namespace orl

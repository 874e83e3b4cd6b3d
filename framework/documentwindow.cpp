#include "documentwindow.h"

#include "dbwidgets.h"
#include "dialogs.h"
#include "docsave.h"
#include "formkit.h"
#include "frmcolordbgrid.h"
#include "reporting.h"
#include "tsbase.h"

#include "core/datamodule.h"
#include "core/sqldialect.h"
#include "core/transaction.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace orl {

DocumentWindow::DocumentWindow(DocumentSpec spec, QWidget *parent, const ModuleContext &context)
    : Tbase(parent, context)
    , m_spec(std::move(spec))
{
    setWindowName(m_spec.windowName);
    setWindowTitle(m_spec.title);
    title->setText(m_spec.title);
    const QSqlDatabase db = TDataModule1::CUSConnection1();
    m_header = new Dataset(db, m_spec.headerTable, this);
    m_lines = new Dataset(db, m_spec.linesTable, this);
    m_calendar = new MonthCalendar(this);
    m_bodyLayout = new QVBoxLayout(body);
    m_bodyLayout->setContentsMargins(22, 0, 22, 6);
    if (m_spec.audit)
        m_bodyLayout->addWidget(auditStrip(body, m_header));
    m_grid = new TfrmColorDBGrid(body);
    m_grid->setObjectName(QStringLiteral("TfrmColorDBGrid1"));
    connect(toolbar->Edit1, &QLineEdit::textEdited, this, &DocumentWindow::toolbarEdit1KeyDown);
}

QString DocumentWindow::number() const
{
    return m_header->text(numbering().numberColumn);
}

std::vector<ButtonRule> DocumentWindow::buttonRules() const
{
    std::vector<ButtonRule> rules = commonButtonRules();
    if (!m_spec.approval) {
        rules = replacingRule(std::move(rules), {ToolButton::Lock, 0});
        rules = replacingRule(std::move(rules), {ToolButton::Unlock, 0});
    }
    return rules;
}

void DocumentWindow::FormCreate()
{
    Tbase::FormCreate();
    // Defaults are set once the datasets know their fields.
    openList();
    reloadLines();
    m_header->setFieldDefault(QStringLiteral("comp"), [] { return QVariant(session().company); });
    m_lines->setFieldDefault(QStringLiteral("comp"), [] { return QVariant(session().company); });
    setDefaults();
    m_grid->setDataset(m_lines, m_spec.lineColumns);
    m_grid->setReadOnly(!m_spec.linesEditable);
    connect(m_header, &Dataset::stateChanged, this, &Tbase::CheckBtnState);
    connect(m_lines, &Dataset::stateChanged, this, &Tbase::CheckBtnState);
    connect(m_header, &Dataset::afterScroll, this, &DocumentWindow::afterMove);

    // An empty list starts a new document, for an operator who may add one.
    if (m_header->isEmpty() && rights().add)
        toolbarsbinsertClick();
    else
        afterMove();
    if (const QString wanted = takeDocumentToOpen(); !wanted.isEmpty())
        showDocument(wanted);
    installKeyPreview(this);
    CheckBtnState();
}

void DocumentWindow::openList()
{
    QVariantList values{session().company};
    values += m_spec.listValues;
    openReporting(this, *m_header, m_spec.listSql, values);
}

void DocumentWindow::reloadLines()
{
    // No document, or one without a number yet: no lines (a blank key would match loose rows).
    QString key = m_header->isEmpty() ? QString() : number();
    if (key.isEmpty())
        key = QStringLiteral("\n");
    QVariantList values{session().company, key};
    values += m_spec.linesValues;
    openReporting(this, *m_lines, m_spec.linesSql, values);
    linesReloaded();
}

void DocumentWindow::afterMove()
{
    if (m_header->state() != Dataset::State::Insert) {
        setMode(Mode::Browse);
        reloadLines();
    }
    m_acceptedParty = m_spec.party.empty() ? QString() : m_header->text(m_spec.party.front().field);
    toolbar->SpeedButton10->setEnabled(!isAdding());
    updateControls();
    CheckBtnState();
}

bool DocumentWindow::showDocument(const QString &wanted)
{
    if (wanted.isEmpty())
        return false;
    if (hasUnsavedChanges()) {
        if (!confirmLeaving())
            return false;
        m_lines->cancel();
        m_header->cancel();
        m_header->cancelUpdates();
        m_lines->cancelUpdates();
    }
    const bool found = m_header->locate(numbering().numberColumn, wanted);
    afterMove();
    return found;
}

bool DocumentWindow::postEdits()
{
    m_grid->commitEdit();
    return reportFailures(this, [&] {
        if (m_lines->isEditing())
            m_lines->post();
        if (m_header->isEditing())
            m_header->post();
    });
}

void DocumentWindow::toolbarsbinsertClick()
{
    if (!postEdits())
        return;
    if (hasUnsavedChanges() && !confirmLeaving())
        return;
    m_header->cancelUpdates();
    m_lines->cancelUpdates();
    m_header->append();
    const bool numbered = reportFailures(this, [&] {
        m_header->setValue(numbering().dateColumn, Session::today());
        newDocument();
    }) && proposeNumber(this, numbering(), *m_header);
    if (!numbered) {
        // Without a number there is no document to enter.
        m_header->cancel();
        afterMove();
        return;
    }
    setMode(Mode::Adding);
    m_acceptedParty.clear();
    reloadLines();
    toolbar->SpeedButton10->setEnabled(false);
    updateControls();
    CheckBtnState();
}

bool DocumentWindow::touchesPosted() const
{
    if (!isAdding() && m_header->fieldIndex(QStringLiteral("finc_no")) >= 0 &&
        !m_header->text(QStringLiteral("finc_no")).trimmed().isEmpty() && hasUnsavedChanges())
        return true;
    const int finc = m_lines->fieldIndex(QStringLiteral("finc_no"));
    if (finc < 0)
        return false;
    for (int r = 0; r < m_lines->storageRowCount(); ++r) {
        const auto s = m_lines->rowStatus(r);
        if ((s == Dataset::RowStatus::Modified || s == Dataset::RowStatus::Deleted) &&
            !m_lines->storedValue(r, finc).toString().trimmed().isEmpty())
            return true;
    }
    return false;
}

void DocumentWindow::applyLineRules()
{
    const LineRules &rules = m_spec.lineRules;
    int sn = 0;
    for (int row = 0; row < m_lines->recordCount(); ++row) {
        const int r = m_lines->storageRowAt(row);
        for (const QString &field : rules.required)
            if (m_lines->storedValue(r, m_lines->fieldIndex(field)).toString().trimmed().isEmpty())
                throw UserError(QStringLiteral("第 %1 列的「%2」不可空白!").arg(row + 1).arg(m_lines->displayLabel(field)));
        auto set = [&](const QString &field, const QVariant &value) {
            const int f = m_lines->fieldIndex(field);
            if (m_lines->storedValue(r, f) == value)
                return;
            m_lines->checkValue(f, value);
            m_lines->setStoredValue(r, f, value);
        };
        for (const auto &[field, from] : rules.inherited)
            set(field, m_header->value(from));
        if (!rules.numbering.isEmpty())
            set(rules.numbering, QString::number(++sn));
    }
}

bool DocumentWindow::saveDocument()
{
    return applyNumbered(numbering(), session().company, *m_header, {m_lines});
}

void DocumentWindow::toolbarsbpostClick()
{
    if (!postEdits())
        return;
    if (const QString why = saveRefusal(); !why.isEmpty()) {
        refuse(this, why);
        return;
    }
    if (touchesPosted() && !confirmPosted(this, false))
        return;
    bool renumbered = false;
    const bool saved = reportFailures(this, [&] {
        if (m_spec.audit) {
            m_header->setValue(QStringLiteral("rec_save"), session().userName);
            m_header->setValue(QStringLiteral("rec_savetime"), Session::today());
        }
        beforeSave();
        if (m_header->isEditing())
            m_header->post();
        if (m_lines->isEditing())
            m_lines->post();
        applyLineRules();
        renumbered = saveDocument();
    });
    if (!saved)
        return;
    // Told after the transaction, so that no message holds the database while it waits.
    if (renumbered && isAdding() && numbering().checkAtSave)
        dialogs().message(this, renumberedTitle(), renumberedMessage(), MsgIcon::Question);
    const QString savedNo = number();
    openList();
    m_header->locate(numbering().numberColumn, savedNo);
    afterMove();
    setMode(Mode::Saved);
    CheckBtnState();
}

void DocumentWindow::toolbarsbcancelClick()
{
    m_grid->commitEdit();
    m_lines->cancel();
    m_header->cancel();
    m_header->cancelUpdates();
    m_lines->cancelUpdates();
    const QString current = number();
    setMode(Mode::Browse);
    openList();
    m_header->locate(numbering().numberColumn, current);
    afterMove();
}

void DocumentWindow::deleteDocument()
{
    const QSqlDatabase db = m_header->database();
    TransactionGuard guard(db);
    if (!m_spec.linesTable.isEmpty() && !m_spec.linesKey.isEmpty())
        exec(db, QStringLiteral("delete from %1 where comp = ? and %2 = ?").arg(m_spec.linesTable, m_spec.linesKey),
             {session().company, number()});
    exec(db, QStringLiteral("delete from %1 where comp = ? and %2 = ?").arg(m_spec.headerTable, numbering().numberColumn),
         {session().company, number()});
    guard.commit();
}

void DocumentWindow::toolbarsbdeleteClick()
{
    if (m_header->isEmpty() || isAdding())
        return;
    if (const QString why = deleteRefusal(); !why.isEmpty()) {
        refuse(this, why);
        return;
    }
    if (!dialogs().question(this, QStringLiteral("刪除確認"), QStringLiteral("確定要刪除嗎?"), MsgIcon::Question))
        return;
    if (m_header->fieldIndex(QStringLiteral("finc_no")) >= 0 &&
        !m_header->text(QStringLiteral("finc_no")).trimmed().isEmpty() && !confirmPosted(this, true))
        return;
    if (!reportFailures(this, [&] { deleteDocument(); })) {
        reloadLines();
        CheckBtnState();
        return;
    }
    m_header->cancelUpdates();
    m_lines->cancelUpdates();
    openList();
    if (m_header->isEmpty() && rights().add)
        toolbarsbinsertClick();
    else
        afterMove();
}

void DocumentWindow::approve(bool approved)
{
    // Whatever else of the document is pending is written with the approval.
    if (!postEdits())
        return;
    setApproval(this, *m_header, approved);
    updateControls();
    CheckBtnState();
}

void DocumentWindow::toolbarsblockClick()
{
    approve(true);
}

void DocumentWindow::toolbarsbunlockClick()
{
    approve(false);
}

void DocumentWindow::toolbarSpeedButton2Click()
{
    if (!confirmLeaving())
        return;
    m_lines->cancelUpdates();
    reloadLines();
    updateControls();
    CheckBtnState();
}

void DocumentWindow::toolbarEdit1KeyDown()
{
    if (m_header->state() != Dataset::State::Browse || hasUnsavedChanges())
        return;
    const QString typed = toolbar->Edit1->text().trimmed();
    if (!typed.isEmpty() && m_header->locate(numbering().numberColumn, typed))
        afterMove();
}

void DocumentWindow::lookUpDocument(const QString &search)
{
    if (isAdding() || !m_spec.documentLookup)
        return;
    const std::unique_ptr<Tsbase> lookup = m_spec.documentLookup(this, search);
    lookup->exec();
    documentPicked(*lookup);
}

void DocumentWindow::toolbarSpeedButton10Click()
{
    lookUpDocument(toolbar->Edit1->text().trimmed());
}

void DocumentWindow::browseDocuments()
{
    lookUpDocument(QString());
}

void DocumentWindow::documentPicked(const Tsbase &lookup)
{
    showDocument(lookup.picked().value(numbering().numberColumn).toString());
}

void DocumentWindow::browseParties()
{
    if (!m_spec.partyLookup)
        return;
    const std::unique_ptr<Tsbase> lookup = m_spec.partyLookup(this);
    lookup->exec();
    partyPicked(*lookup);
}

void DocumentWindow::copyParty(const QVariantMap &row, bool typed)
{
    for (const PartyField &f : m_spec.party)
        m_header->setValue(f.field, f.typedOnly && !typed ? QVariant(QString()) : row.value(f.from));
    m_acceptedParty = m_header->text(m_spec.party.front().field);
    partyChanged();
}

void DocumentWindow::partyPicked(const Tsbase &lookup)
{
    if (!lookup.hasRows() || !canChangeParty())
        return;
    const QVariantMap row = lookup.currentRow();
    reportFailures(this, [&] { copyParty(row, false); });
}

bool DocumentWindow::partyTyped(const QString &typed)
{
    if (typed.isEmpty() || m_spec.party.empty())
        return true;
    QStringList columns;
    for (const PartyField &f : m_spec.party)
        columns << f.from;
    QVariantMap row;
    const bool read = reportFailures(this, [&] {
        QSqlQuery q = exec(m_header->database(),
                           QStringLiteral("select %1 from %2 where comp = ? and %3 = ?")
                               .arg(columns.join(QStringLiteral(", ")), m_spec.partyTable, columns.front()),
                           {session().company, typed});
        if (q.next())
            for (int i = 0; i < columns.size(); ++i)
                row.insert(columns[i], q.value(i));
    });
    if (!read)
        return false;
    if (row.isEmpty()) {
        refuse(this, m_spec.partyUnknown);
        reportFailures(this, [&] { m_header->setValue(m_spec.party.front().field, m_acceptedParty); });
        return false;
    }
    return reportFailures(this, [&] { copyParty(row, true); });
}

} // namespace orl

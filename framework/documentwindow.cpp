/*
 * Runs a document window over three datasets: the list of documents, the header row read by its
 * rid, and the lines queried by the header's number. Moving through the list re-reads the header
 * and lines through afterScroll and showListed. A save posts the edits, applies the line rules and
 * writes header and lines through saveDocument, then reads the header again by its rid and puts
 * its list entry at its sorted place. FormCreate must run once the subclass's controls exist.
 * m_acceptedParty holds the last accepted party number, so a typed one can be compared with it or
 * put back.
 */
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
#include "core/values.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSqlRecord>
#include <QToolButton>
#include <QVBoxLayout>

namespace orl {

DocumentWindow::DocumentWindow(DocumentSpec definition, QWidget *parent, const ModuleContext &context)
    : Tbase(parent, context)
    , m_definition(std::move(definition))
{
    setWindowName(m_definition.windowName);
    setWindowTitle(m_definition.title);
    title->setText(m_definition.title);
    const QSqlDatabase db = TDataModule1::CUSConnection1();
    // With no order given, placeInList takes the list to be sorted by the number column,
    // descending (true marks descending).
    if (m_definition.listOrder.empty())
        m_definition.listOrder = {{numberingRule(m_definition.kind).numberColumn, true}};
    m_list = new Dataset(db, QString(), this);
    m_header = new Dataset(db, m_definition.headerTable, this);
    m_lines = new Dataset(db, m_definition.linesTable, this);
    m_calendar = new MonthCalendar(this);
    m_bodyLayout = new QVBoxLayout(body);
    m_bodyLayout->setContentsMargins(22, 0, 22, 6);
    if (m_definition.audit)
        m_bodyLayout->addWidget(auditStrip(body, m_header));
    m_grid = new TfrmColorDBGrid(body);
    m_grid->setObjectName(QStringLiteral("TfrmColorDBGrid1"));
    // textEdited fires only on the operator's typing, so the shown document follows the search box
    // keystroke by keystroke, never on text set by code.
    connect(toolbar->Edit1, &QLineEdit::textEdited, this, &DocumentWindow::toolbarEdit1KeyDown);
}

QString DocumentWindow::number() const
{
    return m_header->text(numbering().numberColumn);
}

ButtonContext DocumentWindow::buttonContext() const
{
    ButtonContext c = Tbase::buttonContext();
    // Where the document stands is a matter of the list; a new one stands after it.
    if (m_header->state() != Dataset::State::Insert && m_list->isOpen()) {
        c.atFirst = m_list->bof();
        c.atLast = m_list->eof();
    }
    return c;
}

std::vector<ButtonRule> DocumentWindow::buttonRules() const
{
    // A new document is not deleted, also when its edits are posted and it waits for save.
    std::vector<ButtonRule> rules =
        replacingRule(commonButtonRules(), {ToolButton::Delete, InBrowse | InEdit, Right::Delete, false, false, true,
                                            Approval::NotApproved, false, true});
    // Without approval, Lock and Unlock are replaced by rules with no modes (0).
    if (!m_definition.approval) {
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
    readHeader();
    reloadLines();
    // The lambdas read session().company each time a default is taken, not once here.
    m_header->setFieldDefault(QStringLiteral("comp"), [] { return QVariant(session().company); });
    m_lines->setFieldDefault(QStringLiteral("comp"), [] { return QVariant(session().company); });
    setDefaults();
    // Messages about a header field name it by its caption.
    for (DBEdit *e : findChildren<DBEdit *>())
        if (e->link()->dataset() == m_header && !e->accessibleName().isEmpty())
            m_header->setDisplayLabel(e->link()->field(), e->accessibleName());
    m_grid->setDataset(m_lines, m_definition.lineColumns);
    m_grid->setReadOnly(!m_definition.linesEditable);
    connect(m_header, &Dataset::stateChanged, this, &Tbase::CheckBtnState);
    connect(m_lines, &Dataset::stateChanged, this, &Tbase::CheckBtnState);
    // Connected only after the first reads, so openList and readHeader above ran without it; from
    // now on any list move not blocked re-reads the header through showListed.
    connect(m_list, &Dataset::afterScroll, this, &DocumentWindow::showListed);

    // An empty list starts a new document, for an operator who may add one.
    if (m_header->isEmpty() && rights().add)
        toolbarsbinsertClick();
    else
        afterMove();
    // A document handed over before the window was built is shown after the first one has been set
    // up.
    if (const QString wanted = takeDocumentToOpen(); !wanted.isEmpty())
        showDocument(wanted);
    installKeyPreview(this);
    CheckBtnState();
}

void DocumentWindow::openList()
{
    // Company first, then listValues: the order in which listSql binds its parameters.
    QVariantList values{session().company};
    values += m_definition.listValues;
    // Blocked so that opening the list does not trigger showListed; callers read the header
    // themselves.
    const QSignalBlocker quiet(m_list);
    openReporting(this, *m_list, m_definition.listSql, values);
}

void DocumentWindow::readHeader(QVariant rid)
{
    // With nothing listed the header is still opened, so that its fields are known.
    if (!rid.isValid())
        rid = m_list->isEmpty() ? QVariant(-1) : m_list->rowId();
    openReporting(this, *m_header,
                  QStringLiteral("select * from %1 where %2 = ?").arg(m_definition.headerTable, kRowIdColumn), {rid});
}

void DocumentWindow::showListed()
{
    // Moved through the list (prior, next, a caller moving it): the header follows.
    if (m_header->isEditing() || hasUnsavedChanges())
        return;
    readHeader();
    afterMove();
}

bool DocumentWindow::seekListed(const QString &wanted)
{
    // Blocked so that locate does not read the header; the caller decides whether to.
    const QSignalBlocker quiet(m_list);
    return m_list->isOpen() && m_list->locate(numbering().numberColumn, wanted);
}

namespace {

// Orders two key values: a null comes first, numbers compare by value and anything else by string.
// Example: a null and 5 give int(false) - int(true) = -1; 9 and 10 give -1 numerically, where the
// strings "9" and "10" would give 1.
int compareKeys(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return int(b.isNull()) - int(a.isNull());
    if (isNumeric(a) && isNumeric(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return a.toString().compare(b.toString());
}

} // namespace

void DocumentWindow::dropFromList(const QVariant &rid)
{
    // An invalid rid, a closed list or a rid not listed leaves the list untouched.
    const QSignalBlocker quiet(m_list);
    if (m_list->isOpen() && rid.isValid() && m_list->locate(QLatin1String(kRowIdColumn), rid))
        m_list->deleteRecord();
}

void DocumentWindow::placeInList()
{
    // Only a header holding a row with a valid rid has an entry to place.
    if (!m_header->isEmpty() && m_header->rowId().isValid())
        placeInList([this](const QString &field) { return m_header->value(field); });
}

bool DocumentWindow::fetchListed(const QString &wanted)
{
    // The list's own query narrowed to one number: a document saved elsewhere joins the list
    // only when it belongs there.
    QVariantList values{session().company};
    values += m_definition.listValues;
    values << wanted;
    // Without its order, which a subquery may not carry everywhere.
    QString listed = m_definition.listSql;
    // Example: "select ... where comp = ? order by no desc" is cut to "select ... where comp = ?";
    // the last " order by ", in any case, is the one removed.
    if (const qsizetype order = listed.lastIndexOf(QLatin1String(" order by "), -1, Qt::CaseInsensitive); order >= 0)
        listed.truncate(order);
    QVariantMap row;
    reportFailures(this, [&] {
        // Binds the company, the listValues, then the typed number last, matching the wrapped
        // listSql followed by the outer filter.
        QSqlQuery q = exec(
            m_list->database(),
            QStringLiteral("select * from (%1) listed where %2 = ?").arg(listed, numbering().numberColumn), values);
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                row.insert(q.record().fieldName(i).toLower(), q.value(i));
    });
    // No such row, or a query failure that was already reported, adds nothing.
    if (row.isEmpty())
        return false;
    placeInList([&](const QString &field) { return row.value(field.toLower()); });
    return true;
}

void DocumentWindow::placeInList(const std::function<QVariant(const QString &)> &valueOf)
{
    if (!m_list->isOpen())
        return;
    // An entry with the same rid is dropped first, so a saved document moves to its new place
    // instead of being listed twice.
    dropFromList(valueOf(QLatin1String(kRowIdColumn)));
    const QSignalBlocker quiet(m_list);
    std::vector<std::pair<int, QVariant>> keys; // list field, the document's value, in list order
    for (const auto &[field, descending] : m_definition.listOrder) {
        Q_ASSERT_X(m_list->fieldIndex(field) >= 0, "DocumentSpec", "listSql must select the listOrder fields");
        keys.emplace_back(m_list->fieldIndex(field), valueOf(field));
    }
    // Comes the listed row at `row` before the saved document (or with it)?
    const auto listedFirst = [&](int row) {
        // Keys are compared in listOrder; on a descending key the sign is flipped, so c < 0 always
        // means the listed row sorts first.
        for (size_t k = 0; k < keys.size(); ++k) {
            int c = compareKeys(m_list->valueAt(row, keys[k].first), keys[k].second);
            if (m_definition.listOrder[k].second)
                c = -c;
            if (c != 0)
                return c < 0;
        }
        // Rows equal on every key count as first, so the new entry goes after them.
        return true;
    };
    // Binary search for the first row that does not sort before the document; the list must
    // already be sorted by listOrder. Example: numbers descending 30, 20, 10 and a new 25: mid 1
    // (20) is not first, so high = 1; mid 0 (30) is first, so low = 1, and 25 goes between 30 and
    // 20.
    int low = 0, high = m_list->recordCount();
    while (low < high) {
        const int mid = (low + high) / 2;
        if (listedFirst(mid))
            low = mid + 1;
        else
            high = mid;
    }
    // Inserted at the found row, or appended when every listed row sorts first.
    if (low < m_list->recordCount()) {
        m_list->moveTo(low);
        m_list->insert();
    } else {
        m_list->append();
    }
    for (const QString &field : m_list->fieldNames())
        m_list->setValue(field, valueOf(field));
    // Signals are still blocked here, so the post does not read the header again.
    m_list->post();
}

void DocumentWindow::reloadLines()
{
    // No document, or one without a number yet: no lines (a blank key would match loose rows).
    QString key = m_header->isEmpty() ? QString() : number();
    if (key.isEmpty())
        key = QStringLiteral("\n");
    // Company, number, then linesValues: the order in which linesSql binds its parameters.
    QVariantList values{session().company, key};
    values += m_definition.linesValues;
    openReporting(this, *m_lines, m_definition.linesSql, values);
    linesReloaded();
}

void DocumentWindow::afterMove()
{
    // A document being inserted keeps its adding mode and the lines already prepared for it.
    if (m_header->state() != Dataset::State::Insert) {
        setMode(Mode::Browse);
        reloadLines();
    }
    // The party number shown becomes the accepted one, against which a typed number is later
    // compared.
    m_acceptedParty = m_definition.party.empty() ? QString() : m_header->text(m_definition.party.front().field);
    // SpeedButton10 (the document lookup) is off while a new document is entered.
    toolbar->SpeedButton10->setEnabled(!isAdding());
    updateControls();
    CheckBtnState();
}

bool DocumentWindow::showDocument(const QString &wanted)
{
    if (wanted.isEmpty())
        return false;
    // The operator is asked once; on yes both pending edits and cached updates of header and lines
    // are dropped.
    if (hasUnsavedChanges()) {
        if (!confirmLeaving())
            return false;
        m_lines->cancel();
        m_header->cancel();
        m_header->cancelUpdates();
        m_lines->cancelUpdates();
    }
    // First the list as read; then a fresh list, since the document may have been saved elsewhere.
    // If it is still missing, the list goes back to the document shown before instead of staying
    // at the first.
    bool found = seekListed(wanted);
    if (!found) {
        // Perhaps saved by another operator since the list was read.
        const QString shown = m_header->isEmpty() ? QString() : number();
        openList();
        found = seekListed(wanted);
        if (!found && !shown.isEmpty())
            seekListed(shown);
    }
    // The header follows wherever the list now stands: the wanted document, the one shown before,
    // or the first.
    readHeader();
    afterMove();
    return found;
}

void DocumentWindow::openHandedDocument(const QString &wanted)
{
    if (wanted.isEmpty())
        return;
    // Unlike showDocument, a handed-over number never discards work; the operator is told and
    // nothing moves.
    if (hasUnsavedChanges() || m_header->isEditing()) {
        dialogs().message(this, windowTitle(),
                          QStringLiteral("目前的單據尚未存檔，請先存檔或取消，再調閱單據 %1。").arg(wanted),
                          MsgIcon::Information);
        return;
    }
    showDocument(wanted);
}

bool DocumentWindow::postEdits()
{
    // Open cell editors are committed first, so their text reaches the datasets before posting.
    for (TfrmColorDBGrid *grid : findChildren<TfrmColorDBGrid *>())
        grid->commitEdit();
    return reportFailures(this, [&] {
        // Lines are posted before the header; the first refusal stops the rest and is reported,
        // giving false.
        for (Dataset *set : lineDatasets())
            if (set->isEditing())
                set->post();
        if (m_header->isEditing())
            m_header->post();
    });
}

void DocumentWindow::toolbarsbpriorClick()
{
    // The move itself reads the header, through afterScroll and showListed.
    if (!m_header->isEditing() && !hasUnsavedChanges())
        m_list->prior();
    CheckBtnState();
}

void DocumentWindow::toolbarsbnextClick()
{
    if (!m_header->isEditing() && !hasUnsavedChanges())
        m_list->next();
    CheckBtnState();
}

void DocumentWindow::toolbarsbinsertClick()
{
    // Posting first makes cell edits part of the unsaved changes checked next.
    if (!postEdits())
        return;
    if (hasUnsavedChanges() && !confirmLeaving())
        return;
    m_header->cancelUpdates();
    m_lines->cancelUpdates();
    m_header->append();
    // The date and the newDocument hook come before proposeNumber, which derives the number from
    // that date; proposeNumber runs only when they succeed.
    const bool numbered = reportFailures(this,
                                         [&] {
                                             m_header->setValue(numbering().dateColumn, Session::today());
                                             newDocument();
                                         }) &&
                          proposeNumber(this, numbering(), *m_header);
    if (!numbered) {
        // Without a number there is no document to enter; the one shown before stays.
        m_header->cancel();
        afterMove();
        return;
    }
    setMode(Mode::Adding);
    m_acceptedParty.clear();
    // The lines now follow the new document's number.
    reloadLines();
    toolbar->SpeedButton10->setEnabled(false);
    updateControls();
    CheckBtnState();
}

bool DocumentWindow::touchesPosted() const
{
    // The header counts only for a saved document with a voucher number in finc_no and changes
    // pending.
    if (!isAdding() && m_header->fieldIndex(QStringLiteral("finc_no")) >= 0 &&
        !m_header->text(QStringLiteral("finc_no")).trimmed().isEmpty() && hasUnsavedChanges())
        return true;
    // Changed or removed rows of any line dataset that carry a voucher number of their own.
    for (const Dataset *set : lineDatasets()) {
        const int finc = set->fieldIndex(QStringLiteral("finc_no"));
        // Storage rows are walked, so deleted lines are seen as well; a dataset without finc_no is
        // skipped.
        for (int r = 0; finc >= 0 && r < set->storageRowCount(); ++r) {
            const auto s = set->rowStatus(r);
            if ((s == Dataset::RowStatus::Modified || s == Dataset::RowStatus::Deleted) &&
                !set->loadedValue(r, finc).toString().trimmed().isEmpty())
                return true;
        }
    }
    return false;
}

void DocumentWindow::applyLineRules()
{
    const LineRules &rules = m_definition.lineRules;
    int sn = 0;
    // Visible rows in display order, each mapped to its storage row; row + 1 gives the 1-based row
    // named in messages.
    for (int row = 0; row < m_lines->recordCount(); ++row) {
        const int r = m_lines->storageRowAt(row);
        for (const QString &field : rules.required)
            if (m_lines->storedValue(r, m_lines->fieldIndex(field)).toString().trimmed().isEmpty())
                throw UserError(
                    QStringLiteral("第 %1 列的「%2」不可空白!").arg(row + 1).arg(m_lines->displayLabel(field)));
        // Writes only a changed value, after checkValue has checked it for the field.
        auto set = [&](const QString &field, const QVariant &value) {
            const int f = m_lines->fieldIndex(field);
            if (m_lines->storedValue(r, f) == value)
                return;
            m_lines->checkValue(f, value);
            m_lines->setStoredValue(r, f, value);
        };
        for (const auto &[field, from] : rules.inherited)
            set(field, m_header->value(from));
        // Example: three lines are numbered "1", "2", "3" in display order. A thrown UserError
        // stops the save before saveDocument runs.
        if (!rules.numbering.isEmpty())
            set(rules.numbering, QString::number(++sn));
    }
}

bool DocumentWindow::saveDocument()
{
    // By default the number rule, company, header and lines go to applyNumbered, whose result
    // tells whether the document was renumbered.
    return applyNumbered(numbering(), session().company, *m_header, {m_lines});
}

QLineEdit *DocumentWindow::boxOf(const QString &field) const
{
    // The first DBEdit bound to this header field; nullptr when no box shows it.
    for (DBEdit *e : findChildren<DBEdit *>())
        if (e->link()->dataset() == m_header && e->link()->field() == field)
            return e;
    return nullptr;
}

bool DocumentWindow::checkTypedParty()
{
    // Nothing to check when the document has no party or the party can't change (by default:
    // unless adding).
    if (m_definition.party.empty() || !canChangeParty())
        return true;
    const QString typed = m_header->text(m_definition.party.front().field).trimmed();
    if (typed == m_acceptedParty)
        return true;
    // Checked now, not again when the box is left.
    if (QLineEdit *box = boxOf(m_definition.party.front().field))
        box->setModified(false);
    return partyTyped(typed);
}

void DocumentWindow::watchPartyBox(QLineEdit *box, QAbstractButton *browse)
{
    onTypedExit(box, [this, box, browse] {
        // Pressing the button gives it the focus before it is clicked; its lookup takes the text.
        // Tabbing onto it leaves the box as any other move does.
        if (QApplication::focusWidget() == browse && QApplication::mouseButtons() != Qt::NoButton)
            return;
        partyTyped(box->text().trimmed());
    });
}

bool DocumentWindow::writeDocument(const std::function<void()> &stamp)
{
    // Order matters: edits posted and the party checked, then the refusal hook, then the voucher
    // confirmation, all before anything is written.
    if (!postEdits() || !checkTypedParty())
        return false;
    if (const QString why = saveRefusal(); !why.isEmpty()) {
        refuse(this, why);
        return false;
    }
    if (touchesPosted() && !confirmPosted(this, false))
        return false;
    bool renumbered = false;
    const bool saved = reportFailures(this, [&] {
        if (m_definition.audit) {
            m_header->setValue(QStringLiteral("rec_save"), session().userName);
            m_header->setValue(QStringLiteral("rec_savetime"), Session::today());
        }
        if (stamp)
            stamp();
        beforeSave();
        // The stamps and beforeSave may have put header or lines back in edit, so they are posted
        // again before the line rules read stored values.
        if (m_header->isEditing())
            m_header->post();
        if (m_lines->isEditing())
            m_lines->post();
        applyLineRules();
        renumbered = saveDocument();
    });
    // A failure has already been reported; the document stays as the operator left it.
    if (!saved)
        return false;
    // Told after the transaction, so that no message holds the database while it waits.
    if (renumbered && isAdding() && numbering().checkAtSave)
        dialogs().message(this, renumberedTitle(), renumberedMessage(), MsgIcon::Question);
    // The saved row again, with what the server computed; its list entry follows its number.
    readHeader(m_header->rowId());
    placeInList();
    afterMove();
    return true;
}

void DocumentWindow::toolbarsbpostClick()
{
    if (!writeDocument({}))
        return;
    // Saved is set only after a successful write.
    setMode(Mode::Saved);
    CheckBtnState();
}

void DocumentWindow::toolbarsbcancelClick()
{
    // The open cell editor is ended first, so its text is cancelled with the rest rather than left
    // in the editor.
    m_grid->commitEdit();
    m_lines->cancel();
    m_header->cancel();
    m_header->cancelUpdates();
    m_lines->cancelUpdates();
    setMode(Mode::Browse);
    // Re-read from the list's current entry, which also drops a new document that was being
    // entered.
    readHeader();
    afterMove();
}

void DocumentWindow::deleteDocument()
{
    const QSqlDatabase db = m_header->database();
    TransactionGuard guard(db);
    // Lines are deleted only when both their table and key are given; lines go first, then the
    // header, with the commit only after both statements ran.
    if (!m_definition.linesTable.isEmpty() && !m_definition.linesKey.isEmpty())
        exec(db,
             QStringLiteral("delete from %1 where comp = ? and %2 = ?")
                 .arg(m_definition.linesTable, m_definition.linesKey),
             {session().company, number()});
    exec(db,
         QStringLiteral("delete from %1 where comp = ? and %2 = ?")
             .arg(m_definition.headerTable, numbering().numberColumn),
         {session().company, number()});
    guard.commit();
}

void DocumentWindow::toolbarsbdeleteClick()
{
    // An empty header or a document not yet saved has nothing to delete.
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
    // On failure the document stays shown and its lines are read again.
    if (!reportFailures(this, [&] { deleteDocument(); })) {
        reloadLines();
        CheckBtnState();
        return;
    }
    m_header->cancelUpdates();
    m_lines->cancelUpdates();
    // Its list entry goes; the list moves to the first entry with signals blocked, and the header
    // is read once below.
    dropFromList(m_header->rowId());
    {
        const QSignalBlocker quiet(m_list);
        m_list->first();
    }
    readHeader();
    // As in FormCreate, an emptied list starts a new document for an operator who may add.
    if (m_header->isEmpty() && rights().add)
        toolbarsbinsertClick();
    else
        afterMove();
}

void DocumentWindow::approve(bool approved)
{
    if (!postEdits())
        return;
    // With nothing pending, only the approval itself is written by setApproval.
    if (!hasUnsavedChanges()) {
        setApproval(this, *m_header, approved);
        updateControls();
        CheckBtnState();
        return;
    }
    // Whatever else of the document is pending is written with the approval, as a save writes it.
    const QString fields[] = {QStringLiteral("rec_lock"), QStringLiteral("rec_locktime")};
    // The lock fields as they were, to restore if the save fails.
    const QVariant was[] = {m_header->value(fields[0]), m_header->value(fields[1])};
    bool stamped = false;
    const auto stamp = [&] {
        stamped = true;
        m_header->setValue(fields[0], approved ? session().userName : QString());
        m_header->setValue(fields[1], approved ? Session::today() : QString());
    };
    // stamped stays false when writeDocument stopped before its transaction (edits, party,
    // refusal, confirmation), so there is nothing to undo then.
    if (!writeDocument(stamp) && stamped) {
        // Not written: the approval is dropped, the operator's other changes stay.
        reportFailures(this, [&] {
            for (int i = 0; i < 2; ++i)
                m_header->setValue(fields[i], was[i]);
            m_header->post();
        });
    }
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
    // After the operator confirms, only the lines' cached updates are dropped and the lines read
    // again.
    m_lines->cancelUpdates();
    reloadLines();
    updateControls();
    CheckBtnState();
}

void DocumentWindow::toolbarEdit1KeyDown()
{
    // Only while browsing with nothing pending, so typing never replaces work.
    if (m_header->state() != Dataset::State::Browse || hasUnsavedChanges())
        return;
    const QString typed = toolbar->Edit1->text().trimmed();
    // A number saved elsewhere since the list was read is fetched on its own.
    if (!typed.isEmpty() && (seekListed(typed) || fetchListed(typed))) {
        readHeader();
        afterMove();
    }
}

void DocumentWindow::lookUpDocument(const QString &search)
{
    // A new document being entered keeps the window from moving elsewhere.
    if (isAdding() || !m_definition.documentLookup)
        return;
    // The lookup runs modally; what it picked is shown afterwards.
    const std::unique_ptr<Tsbase> lookup = m_definition.documentLookup(this, search);
    lookup->exec();
    documentPicked(*lookup);
}

void DocumentWindow::toolbarSpeedButton10Click()
{
    lookUpDocument(toolbar->Edit1->text().trimmed());
}

void DocumentWindow::browseDocuments()
{
    lookUpDocument(toolbar->Edit1->text().trimmed());
}

void DocumentWindow::documentPicked(const Tsbase &lookup)
{
    // A picked row without the number gives an empty string, which showDocument ignores.
    showDocument(lookup.picked().value(numbering().numberColumn).toString());
}

void DocumentWindow::browseParties()
{
    if (!m_definition.partyLookup || m_definition.party.empty())
        return;
    const QString field = m_definition.party.front().field;
    // The typed text becomes the lookup's search; it is not refused as a number while the lookup opens.
    if (QLineEdit *box = boxOf(field))
        box->setModified(false);
    const std::unique_ptr<Tsbase> lookup = m_definition.partyLookup(this, m_header->text(field).trimmed());
    lookup->exec();
    partyPicked(*lookup);
}

void DocumentWindow::copyParty(const QVariantMap &row, bool typed)
{
    for (const PartyField &f : m_definition.party)
        m_header->setValue(f.field, f.typedOnly && !typed ? QVariant(QString()) : row.value(f.from));
    m_acceptedParty = m_header->text(m_definition.party.front().field);
    partyChanged();
}

void DocumentWindow::partyPicked(const Tsbase &lookup)
{
    // An empty lookup, or a party that can't change, leaves the header as it is.
    if (!lookup.hasRows() || !canChangeParty())
        return;
    const QVariantMap row = lookup.currentRow();
    reportFailures(this, [&] { copyParty(row, false); });
}

bool DocumentWindow::partyTyped(const QString &typed)
{
    // An empty box is not checked and counts as accepted.
    if (typed.isEmpty() || m_definition.party.empty())
        return true;
    QStringList columns;
    for (const PartyField &f : m_definition.party)
        columns << f.from;
    QVariantMap row;
    const bool read = reportFailures(this, [&] {
        QVariantList values{typed};
        // The company is bound first, as the "comp = ? and " prefix comes first. Example with
        // columns no and name: "select no, name from custom where comp = ? and no = ?" bound
        // {company, typed}.
        if (m_definition.partyPerCompany)
            values.prepend(session().company);
        QSqlQuery q =
            exec(m_header->database(),
                 QStringLiteral("select %1 from %2 where %3%4 = ?")
                     .arg(columns.join(QStringLiteral(", ")), m_definition.partyTable,
                          m_definition.partyPerCompany ? QStringLiteral("comp = ? and ") : QString(), columns.front()),
                 values);
        if (q.next())
            for (int i = 0; i < columns.size(); ++i)
                row.insert(columns[i], q.value(i));
    });
    // A failed query has already been reported; the header is left as typed.
    if (!read)
        return false;
    // An unknown number is refused and the box returns to the last accepted party.
    if (row.isEmpty()) {
        refuse(this, m_definition.partyUnknown);
        reportFailures(this, [&] { m_header->setValue(m_definition.party.front().field, m_acceptedParty); });
        return false;
    }
    return reportFailures(this, [&] { copyParty(row, true); });
}

} // namespace orl

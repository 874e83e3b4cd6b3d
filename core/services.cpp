/*
 * Implements the service-document rules that both kinds share: the kind descriptors, the tax and
 * rounding arithmetic, the totals kept on the header, the loading of a prepayment portion, and the
 * save, delete and print reads. The totals and the save work on four cached datasets through
 * ServiceDocument. The save first posts pending edits, drops empty rows and recomputes the header.
 * It then builds the list of prepayments touched and hands the writing to applyNumbered, with
 * callbacks that lock and check rows before the write and rewrite prepayment balances after it.
 */
#include "services.h"

#include "courses.h"
#include "docnumber.h"
#include "prepayments.h"
#include "transaction.h"

#include <QSet>
#include <cmath>
#include <map>

namespace orl {

namespace {

// Zero-pads to at least two digits: 3 gives "03", while 123 stays "123" because the width is only
// a minimum.
QString position(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Drops the visible rows the test picks, from the last up, keeping the cursor on the row it was on.
void dropRows(Dataset &set, const std::function<bool(int row)> &drop)
{
    // Posting first puts the row being edited into the cache, so the test and the delete see what
    // was typed.
    if (set.isEditing())
        set.post();
    // The cursor is remembered by its storage row, because visible row numbers shift as rows are
    // deleted.
    const int current = set.isEmpty() ? -1 : set.storageRowAt(set.recNo());
    bool dropped = false;
    // Walking from the last row up keeps the visible indexes of rows not yet tested valid after
    // each delete.
    for (int row = set.recordCount() - 1; row >= 0; --row) {
        if (!drop(row))
            continue;
        set.moveTo(row);
        set.deleteRecord();
        dropped = true;
    }
    // If the current row was itself dropped, no visible row matches it, and the cursor stays
    // wherever the deletes left it.
    if (!dropped || current < 0)
        return;
    for (int row = 0; row < set.recordCount(); ++row)
        if (set.storageRowAt(row) == current) {
            set.moveTo(row);
            return;
        }
}

qint64 sumOf(const Dataset &set, const QString &field)
{
    // Sums only the visible rows; amountOf counts an empty or null cell as 0.
    const int f = set.fieldIndex(field);
    qint64 sum = 0;
    for (int row = 0; row < set.recordCount(); ++row)
        sum += amountOf(set.valueAt(row, f));
    return sum;
}

// Treats a row as still part of the document unless it is Deleted or Discarded; the save uses this
// to skip rows it must not count.
bool isLive(Dataset::RowStatus s)
{
    return s != Dataset::RowStatus::Deleted && s != Dataset::RowStatus::Discarded;
}

// Sets a cached row's field unless it holds the value already.
void setCell(Dataset &set, int storageRow, const QString &field, const QVariant &value)
{
    const int f = set.fieldIndex(field);
    // A field the dataset lacks is ignored. Rows already holding the value are not written to
    // again.
    if (f < 0 || set.storedValue(storageRow, f) == value)
        return;
    set.checkValue(f, value);
    set.setStoredValue(storageRow, f, value);
}

// Gives the visible rows the header's number and kind, and their positions 01, 02 …
void numberRows(Dataset &set, const QString &company, const QString &serNo, const QString &serType)
{
    // Positions follow the visible order, so a renumbered document always runs 01, 02 … with no
    // gaps left by dropped rows.
    for (int row = 0; row < set.recordCount(); ++row) {
        const int r = set.storageRowAt(row);
        setCell(set, r, QStringLiteral("comp"), company);
        setCell(set, r, QStringLiteral("ser_no"), serNo);
        setCell(set, r, QStringLiteral("ser_type"), serType);
        setCell(set, r, QStringLiteral("sn"), position(row + 1));
    }
}

void setHeader(Dataset &header, const QString &field, qint64 value)
{
    // A null header cell is written even when the value is 0, so a computed total is never left
    // empty.
    if (header.value(field).isNull() || amountOf(header.value(field)) != value)
        header.setValue(field, value);
}

} // namespace

// A charge has no member fields to copy, no removal check and no mobile field; the defaults cover
// those.
const ServiceKind &chargeKind()
{
    static const ServiceKind kind{QStringLiteral("銷售"), QStringLiteral("service_item"), QStringLiteral("item_cat"),
                                  QStringLiteral("item_p")};
    return kind;
}

const ServiceKind &enrolmentKind()
{
    // An enrolment copies three member fields from the header onto each line. It lets the courses
    // code refuse line removals, and it fills class_tel with the member's mobile number.
    static const ServiceKind kind{QStringLiteral("報名"),
                                  QStringLiteral("student_class"),
                                  QStringLiteral("class_no"),
                                  QStringLiteral("class_p"),
                                  {{QStringLiteral("class_userno"), QStringLiteral("ser_ip")},
                                   {QStringLiteral("class_username"), QStringLiteral("ser_name")},
                                   {QStringLiteral("class_mail"), QStringLiteral("ser_mail")}},
                                  &courses::enrolmentRemovalRefusal,
                                  QStringLiteral("class_tel")};
    return kind;
}

QVariant memberMobile(const QSqlDatabase &db, const QString &company, const QString &memberNo)
{
    QSqlQuery q =
        exec(db, QStringLiteral("select cus_tel2 from custom where comp = ? and cus_no = ?"), {company, memberNo});
    // Only the first matching row is read.
    return q.next() ? q.value(0) : QVariant();
}

qint64 roundHalfAway(qint64 numerator, qint64 denominator)
{
    // Adds half the denominator before the integer division. For example, 7/2 gives (14 + 2) / 4 =
    // 4, and 5/3 gives (10 + 3) / 6 = 2. The denominator must be positive, and the doubled
    // numerator must fit in 64 bits.
    if (numerator >= 0)
        return (2 * numerator + denominator) / (2 * denominator);
    // Negative values are rounded as their magnitude and then negated, so -7/2 gives -4 rather
    // than -3.
    return -((-2 * numerator + denominator) / (2 * denominator));
}

ServiceTotals serviceTotals(qint64 linesSum, const QString &taxKind)
{
    // With the tax added, the net is exact, so the gross always equals net plus tax. For example,
    // a sum of 1010 gives a tax of 51 (from 50.5) and a gross of 1061.
    if (taxKind == QStringLiteral("外加"))
        return {linesSum, roundHalfAway(linesSum * 5, 100), roundHalfAway(linesSum * 105, 100)};
    // With the tax included, a sum of 1000 gives a net of 952 (from 952.38) and a tax of 48 (from
    // 47.62), and the gross stays 1000.
    if (taxKind == QStringLiteral("內含"))
        return {roundHalfAway(linesSum * 20, 21), roundHalfAway(linesSum, 21), linesSum};
    return {linesSum, 0, linesSum};
}

qint64 prepaymentPortion(qint64 balance, qint64 outstanding)
{
    // For example, a balance of 500 against 300 outstanding gives 300, and against 800 outstanding
    // it gives 500. A negative balance or a negative outstanding amount gives 0.
    return std::max<qint64>(0, outstanding >= balance ? balance : outstanding);
}

QString receiptAmountRefusal(qint64 amount, qint64 documentTotal)
{
    // A total of 0 counts as non-negative, so a negative receipt is refused on it.
    if (documentTotal >= 0 && amount < 0)
        return QStringLiteral("收款金額不可以小於 0!");
    if (documentTotal < 0 && amount > 0)
        return QStringLiteral("總計為負數的單據，收款金額不可以大於 0!");
    return {};
}

qint64 amountOf(const QVariant &value)
{
    if (value.isNull())
        return 0;
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return 0;
    // Text that does not parse as a number gives 0. A fractional value is rounded half away from
    // zero, so 12.5 becomes 13.
    return std::llround(text.toDouble());
}

QString overdrawMessage(const QString &parNo, qint64 balance)
{
    return QStringLiteral("取用金額不得大於預收餘額!\n預收款 %1 的餘額是 %2。").arg(parNo).arg(balance);
}

void copyMemberIntoLines(const ServiceKind &kind, const Dataset &header, Dataset &lines)
{
    if (lines.isEditing())
        lines.post();
    // A null header value is copied too, which clears the line field.
    for (const auto &[line, head] : kind.memberCopy) {
        const QVariant value = header.value(head);
        for (int row = 0; row < lines.recordCount(); ++row)
            setCell(lines, lines.storageRowAt(row), line, value);
    }
}

namespace {

// A row counts towards the totals only with something in this field (a line's category, a
// portion's prepayment number); the totals drop the others.
bool counts(const Dataset &set, int field, int row)
{
    return !set.valueAt(row, field).toString().trimmed().isEmpty();
}

// A missing amount field adds nothing, because amountOf of an invalid value is 0.
qint64 countedSum(const Dataset &set, const QString &filled, const QString &amount)
{
    const int f = set.fieldIndex(filled);
    const int a = set.fieldIndex(amount);
    qint64 sum = 0;
    for (int row = 0; row < set.recordCount(); ++row)
        if (counts(set, f, row))
            sum += amountOf(set.valueAt(row, a));
    return sum;
}

} // namespace

qint64 currentOutstanding(const ServiceDocument &doc)
{
    // Mirrors recomputeServiceTotals without dropping rows: lines without a category and portions
    // without a prepayment number are skipped instead of deleted. Receipts are all summed, since
    // the ones the totals would drop have an amount of 0.
    const qint64 gross = serviceTotals(countedSum(doc.lines, doc.kind.category, doc.kind.amount),
                                       doc.header.text(QStringLiteral("ser_invtype")))
                             .gross;
    return gross - sumOf(doc.receipts, QStringLiteral("ser_num")) -
           countedSum(doc.deductions, QStringLiteral("par_no"), QStringLiteral("par_mon"));
}

void recomputeServiceTotals(ServiceDocument &doc)
{
    Dataset &lines = doc.lines;
    const int category = lines.fieldIndex(doc.kind.category);
    // Rows are dropped before anything is summed, so the totals and the rows left behind always
    // agree.
    dropRows(lines, [&](int row) { return !counts(lines, category, row); });
    const ServiceTotals t =
        serviceTotals(sumOf(lines, doc.kind.amount), doc.header.text(QStringLiteral("ser_invtype")));

    const int num = doc.receipts.fieldIndex(QStringLiteral("ser_num"));
    // An empty amount counts as 0 here, so blank receipt rows go too.
    dropRows(doc.receipts, [&](int row) { return amountOf(doc.receipts.valueAt(row, num)) == 0; });
    const int parNo = doc.deductions.fieldIndex(QStringLiteral("par_no"));
    dropRows(doc.deductions, [&](int row) { return !counts(doc.deductions, parNo, row); });
    const qint64 received =
        sumOf(doc.receipts, QStringLiteral("ser_num")) + sumOf(doc.deductions, QStringLiteral("par_mon"));

    setHeader(doc.header, QStringLiteral("ser_sum"), t.net);
    setHeader(doc.header, QStringLiteral("ser_text"), t.tax);
    setHeader(doc.header, QStringLiteral("ser_total"), t.gross);
    setHeader(doc.header, QStringLiteral("ser_re"), received);
    // For example, a gross of 1050 against 600 received and 300 from portions leaves 150 due.
    setHeader(doc.header, QStringLiteral("ser_ar"), t.gross - received);
}

bool loadPrepaymentPortion(ServiceDocument &doc, const QVariantMap &prepayment)
{
    // A row without a prepayment number is never loaded. The comparison trims spaces, like the
    // duplicate check below.
    const QString parNo = prepayment.value(QStringLiteral("par_no")).toString().trimmed();
    if (parNo.isEmpty())
        return false;
    Dataset &d = doc.deductions;
    if (d.isEditing())
        d.post();
    const int f = d.fieldIndex(QStringLiteral("par_no"));
    // Only visible rows are compared, so a portion deleted earlier in this editing session can be
    // loaded again.
    for (int row = 0; row < d.recordCount(); ++row)
        if (d.valueAt(row, f).toString().trimmed() == parNo)
            return false;
    const qint64 balance = amountOf(prepayment.value(QStringLiteral("par_armon")));
    // What is due now: lines picked or typed since the totals were last made count too.
    const qint64 due = currentOutstanding(doc);
    // The outstanding amount is taken before this append, so the new row is not counted in it.
    d.append();
    d.setValue(QStringLiteral("ser_no"), doc.header.value(QStringLiteral("ser_no")));
    d.setValue(QStringLiteral("ser_type"), doc.kind.serType);
    d.setValue(QStringLiteral("par_date"), doc.header.value(QStringLiteral("ser_date")));
    d.setValue(QStringLiteral("par_no"), parNo);
    d.setValue(QStringLiteral("par_ar"), amountOf(prepayment.value(QStringLiteral("par_ar"))));
    d.setValue(QStringLiteral("par_armon"), balance);
    d.setValue(QStringLiteral("par_mon"), prepaymentPortion(balance, due));
    d.post();
    return true;
}

bool saveServiceDocument(const QString &company, ServiceDocument &doc)
{
    Dataset &header = doc.header;
    // Every pending edit, the header's included, is posted so that the checks and sums below read
    // what was typed.
    for (Dataset *set : {&doc.lines, &doc.receipts, &doc.deductions, &header})
        if (set->isEditing())
            set->post();
    if (header.text(QStringLiteral("ser_ip")).trimmed().isEmpty() ||
        header.text(QStringLiteral("ser_no")).trimmed().isEmpty())
        throw UserError(QStringLiteral("客戶及單據編號不可以為空!"));
    if (header.text(QStringLiteral("ser_type")) != doc.kind.serType)
        header.setValue(QStringLiteral("ser_type"), doc.kind.serType);
    // The receipt-sign check and the ser_ar check below read the totals written here, after the
    // empty rows have gone.
    recomputeServiceTotals(doc);
    const qint64 total = amountOf(header.value(QStringLiteral("ser_total")));
    const int num = doc.receipts.fieldIndex(QStringLiteral("ser_num"));
    for (int row = 0; row < doc.receipts.recordCount(); ++row)
        if (const QString why = receiptAmountRefusal(amountOf(doc.receipts.valueAt(row, num)), total); !why.isEmpty())
            throw UserError(why);
    // A negative amount due means more was received than the total. For example, a total of 1000
    // with 600 received and a portion of 500 leaves -100, which is refused.
    if (amountOf(header.value(QStringLiteral("ser_ar"))) < 0)
        throw UserError(QStringLiteral("收款金額不得大於未收金額!"));
    copyMemberIntoLines(doc.kind, header, doc.lines);
    if (!doc.kind.memberMobile.isEmpty()) {
        // The lines' 手機 is the member's mobile, not the document's telephone.
        const QVariant mobile =
            memberMobile(header.database(), company, header.text(QStringLiteral("ser_ip")).trimmed());
        for (int row = 0; row < doc.lines.recordCount(); ++row)
            setCell(doc.lines, doc.lines.storageRowAt(row), doc.kind.memberMobile, mobile);
    }
    // The stored lines this save removes.
    QVariantList removedLines;
    // The rids are collected after recomputeServiceTotals, so stored lines it dropped for lacking
    // a category are checked for removal as well.
    for (int r = 0; r < doc.lines.storageRowCount(); ++r)
        if (doc.lines.rowStatus(r) == Dataset::RowStatus::Deleted)
            removedLines << doc.lines.storedValue(r, doc.lines.fieldIndex(QLatin1String(kRowIdColumn)));

    Dataset &d = doc.deductions;
    const int parField = d.fieldIndex(QStringLiteral("par_no"));
    const int monField = d.fieldIndex(QStringLiteral("par_mon"));
    // What the document takes from each prepayment it names now or named when read.
    std::map<QString, qint64> taken;
    for (int r = 0; r < d.storageRowCount(); ++r) {
        const QString was = d.loadedValue(r, parField).toString().trimmed();
        // Each prepayment the row named when read enters the map with 0, and emplace leaves an
        // existing entry as it is. A portion that was removed or re-pointed therefore stays in the
        // map and gets its balance rewritten. For example, a row read as P1 of 100 and changed to
        // P2 gives {P1: 0, P2: 100}.
        if (!was.isEmpty() && d.rowStatus(r) != Dataset::RowStatus::Inserted)
            taken.emplace(was, 0);
        const QString no = d.storedValue(r, parField).toString().trimmed();
        if (!isLive(d.rowStatus(r)) || no.isEmpty())
            continue;
        const qint64 amount = amountOf(d.storedValue(r, monField));
        if (amount < 0)
            throw UserError(QStringLiteral("預收款 %1 的取用金額不可以小於 0!").arg(no));
        taken[no] += amount;
    }
    // Zero portions are dropped only after the map is built, so the prepayments they named are
    // still locked and recomputed.
    dropRows(d, [&](int row) { return amountOf(d.valueAt(row, monField)) == 0; });

    const int headerRow = header.storageRowAt(header.recNo());
    const bool isNew = header.rowStatus(headerRow) == Dataset::RowStatus::Inserted;
    // The number, total and amount received as read let the write find and compare the stored
    // header even if ser_no was edited.
    const QString loadedNo = header.loadedValue(headerRow, header.fieldIndex(QStringLiteral("ser_no"))).toString();
    const QVariant loadedTotal = header.loadedValue(headerRow, header.fieldIndex(QStringLiteral("ser_total")));
    const QVariant loadedRe = header.loadedValue(headerRow, header.fieldIndex(QStringLiteral("ser_re")));
    const QString member = header.text(QStringLiteral("ser_ip")).trimmed();
    const auto numberAll = [&](const QString &no) {
        for (Dataset *set : {&doc.lines, &doc.receipts, &doc.deductions})
            numberRows(*set, company, no, doc.kind.serType);
    };
    // Rows are numbered under the current number now; follow numbers them again with its second
    // argument when applyNumbered calls it.
    numberAll(header.text(QStringLiteral("ser_no")));

    const QSqlDatabase db = header.database();
    NumberedSave how;
    how.follow = [&](const QString &, const QString &fresh) { numberAll(fresh); };
    how.beforeWrite = [&] {
        if (!isNew) {
            // Held from here on, and only while it is what this save started from.
            QSqlQuery held = exec(db,
                                  QStringLiteral("update service_m set ser_re = ser_re where comp = ? and ser_no = ? "
                                                 "and coalesce(ser_total, 0) = ? and coalesce(ser_re, 0) = ?"),
                                  {company, loadedNo, amountOf(loadedTotal), amountOf(loadedRe)});
            // No row affected means the header is gone or its total or amount received changed
            // since it was read. amountOf turns a null into 0, to match the coalesce.
            if (held.numRowsAffected() == 0)
                throw RowChangedError(QStringLiteral("單據 %1").arg(loadedNo));
            if (doc.kind.removalRefusal && !removedLines.isEmpty()) {
                const QString refusal = doc.kind.removalRefusal(db, company, loadedNo, removedLines);
                if (!refusal.isEmpty())
                    throw UserError(refusal);
            }
        }
        // In par_no order, so that two saves drawing on the same prepayments wait rather than deadlock.
        for (const auto &[parNo, amount] : taken) {
            // A prepayment whose amount is 0 is still locked, so that its balance can be rewritten
            // after the write even though nothing is drawn from it.
            const bool there = lockPrepayment(db, company, parNo);
            if (amount == 0)
                continue;
            if (!there)
                throw UserError(overdrawMessage(parNo, 0));
            const QString owner =
                scalar(db, QStringLiteral("select par_ip from premoney where comp = ? and par_no = ?"),
                       {company, parNo})
                    .toString()
                    .trimmed();
            if (owner != member)
                throw UserError(QStringLiteral("預收款 %1 不是會員 %2 的預收款!").arg(parNo, member));
            // The amount this document already takes from the prepayment as stored. Only the
            // growth beyond it is checked against the balance.
            const qint64 before =
                isNew ? 0
                      : scalar(db,
                               QStringLiteral("select coalesce(sum(par_mon), 0) from service_par where comp = ? "
                                              "and ser_no = ? and par_no = ?"),
                               {company, loadedNo, parNo})
                            .toLongLong();
            const qint64 balance = prepaymentBalance(db, company, parNo);
            // For example, a stored portion of 300 raised to 500 grows by 200. That is refused
            // against a balance of 150 and accepted against one of 250.
            if (amount - before > balance)
                throw UserError(overdrawMessage(parNo, balance));
        }
    };
    how.afterWrite = [&] {
        // Runs for every entry, zeros included, so a prepayment a portion stopped drawing on gets
        // its amount back.
        for (const auto &entry : taken)
            rewritePrepaymentBalance(db, company, entry.first);
    };
    // Any serType other than the charge's is numbered as an enrolment.
    return applyNumbered(
        numberingRule(doc.kind.serType == chargeKind().serType ? DocumentKind::Charge : DocumentKind::Enrolment),
        company, header, {&doc.lines, &doc.receipts, &doc.deductions}, how);
}

void deleteServiceDocument(const QSqlDatabase &db, const QString &company, const ServiceKind &kind,
                           const QString &serNo)
{
    TransactionGuard guard(db);
    // The update changes nothing, but it locks the header row for the transaction. It matches only
    // a document of this kind.
    QSqlQuery held =
        exec(db, QStringLiteral("update service_m set ser_no = ser_no where comp = ? and ser_no = ? and ser_type = ?"),
             {company, serNo, kind.serType});
    if (held.numRowsAffected() == 0)
        throw RowChangedError(QStringLiteral("單據 %1").arg(serNo));
    // Receipts and portions are counted after the header row is locked.
    const qint64 paid =
        scalar(db, QStringLiteral("select count(*) from service_ar where comp = ? and ser_no = ?"), {company, serNo})
            .toLongLong() +
        scalar(db, QStringLiteral("select count(*) from service_par where comp = ? and ser_no = ?"), {company, serNo})
            .toLongLong();
    if (paid > 0)
        throw UserError(QStringLiteral("已有收款紀錄不可刪除!"));
    if (kind.removalRefusal) {
        // The empty rid list passed here stands for all the document's lines.
        const QString refusal = kind.removalRefusal(db, company, serNo, {});
        if (!refusal.isEmpty())
            throw UserError(refusal);
    }
    // The lines are deleted before the header, and both deletes are inside the guarded
    // transaction; nothing is final until commit.
    exec(db, QStringLiteral("delete from %1 where comp = ? and ser_no = ?").arg(kind.linesTable), {company, serNo});
    exec(db, QStringLiteral("delete from service_m where comp = ? and ser_no = ?"), {company, serNo});
    guard.commit();
}

ServicePaid readServicePrint(const QSqlDatabase &db, const QString &company, const ServiceKind &kind,
                             const QString &serNo,
                             const std::function<void(const QString &part, QSqlQuery &rows)> &take)
{
    // Each query is handed to take before the next one runs, as only one query at a time is
    // active.
    QSqlQuery header =
        exec(db, QStringLiteral("select * from service_m where comp = ? and ser_no = ?"), {company, serNo});
    take(QStringLiteral("rep1"), header);
    QSqlQuery lines =
        exec(db,
             QStringLiteral("select * from %1 where comp = ? and ser_no = ? and ser_type = ? order by sn, rid")
                 .arg(kind.linesTable),
             {company, serNo, kind.serType});
    take(QStringLiteral("rep2"), lines);
    QSqlQuery row = exec(db, QStringLiteral("select * from company where comp_name = ?"), {company});
    take(QStringLiteral("rep3"), row);
    ServicePaid paid;
    // Both sums come back as 0 when the document has no receipts or no portions.
    paid.received =
        scalar(db, QStringLiteral("select coalesce(sum(ser_num), 0) from service_ar where comp = ? and ser_no = ?"),
               {company, serNo})
            .toLongLong();
    paid.prepaid =
        scalar(db, QStringLiteral("select coalesce(sum(par_mon), 0) from service_par where comp = ? and ser_no = ?"),
               {company, serNo})
            .toLongLong();
    return paid;
}

} // namespace orl

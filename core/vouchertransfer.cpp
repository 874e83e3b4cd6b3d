/*
 * Posts chosen membership documents as vouchers in the accounting database and stamps each
 * document's finc_no with its voucher number. run opens the accounting transaction, locks fincm on
 * PostgreSQL and reads the target company's numbering, rate and settings into a Plan. It then
 * opens the membership transaction and, batch by batch, rereads the documents under lock, builds
 * vouchers, inserts header and line rows in multi-row statements and stamps the documents.
 * Accounting commits first; if the membership commit then fails, withdraw deletes the new
 * vouchers. clearVoucher removes a stamp whose voucher no longer exists.
 */
#include "vouchertransfer.h"

#include "sqldialect.h"
#include "transaction.h"
#include "usererror.h"

#include <QCoreApplication>
#include <QSqlQuery>

namespace orl {

namespace {

// no_type of the nosetup row that holds the voucher numbering.
const char *const kVoucherType = "傳票";
// Columns left empty are written as empty text, not as null.
const QString kEmpty = QStringLiteral("");

// The accounting system's tables: only these columns are read or written.
struct AccountingTable {
    const char *name;
    // Names are separated by exactly ", " because missingPart splits on it and columnCount counts
    // commas. The values insertRows receives must follow this order.
    const char *columns;
};
// fincm takes 18 values per row and fincd 21, matching the lists built in writeVouchers.
const AccountingTable kAccountingTables[] = {
    {"company", "comp_name"},
    {"cuery", "comp, cuery_no, cuery_num, cuery_for"},
    {"nosetup", "comp, no_type, no_mark, no_date, no_num"},
    {"finset1", "comp, fmc01c, fmc02c, fmc04c, fmc05c, fmc07c"},
    {"fincm", "comp, finm_no, finm_dat, finm_dat2, finm_type, finm_pre, finm_cur, finm_num, finm_for, finm_user, "
              "finm_dcou, finm_deb, finm_ccou, finm_cre, finm_memo1, finm_memo2, finm_memo3, finm_temp"},
    {"fincd", "comp, find_no, find_sn, find_dat, find_mon, find_acc, find_acct, find_name, find_cur, find_num, "
              "find_for, find_dec, find_tdec, find_cre, find_tcre, find_obj1, find_obj, find_orgn, find_pre, find_dep, "
              "find_temp"},
};

QString columnsOf(const char *table)
{
    for (const AccountingTable &t : kAccountingTables)
        if (qstrcmp(t.name, table) == 0)
            return QString::fromLatin1(t.columns);
    return QString();
}

QString marks(qsizetype count)
{
    // marks(3) gives "?, ?, ?".
    return QStringList(count, QStringLiteral("?")).join(QStringLiteral(", "));
}

qsizetype columnCount(const QString &columns)
{
    // "comp, cuery_no, cuery_num, cuery_for" has three commas and so four columns.
    return columns.count(QLatin1Char(',')) + 1;
}

// Documents are read and written in batches: a few statements per batch, not per document, keep a
// database server's round trips down. 90 rows of 21 values stay below SQL Server's 2,100 parameters.
constexpr size_t kBatch = 90;

// A batch failed to write; the run is repeated a document at a time to name the one that fails.
struct BatchFailed {
};

// Rows read to be written on are locked until the commit: SQL Server by a table hint, PostgreSQL
// by "for update"; the embedded database holds its write lock from the start.
QString lockHint(Dialect d)
{
    return d == Dialect::SQLServer ? QStringLiteral(" with (updlock, holdlock)") : QString();
}

QString forUpdate(Dialect d)
{
    return d == Dialect::PostgreSQL ? QStringLiteral(" for update") : QString();
}

// Prepares once so insertRows can rerun the same statement. A failed prepare becomes a DbError
// carrying the statement text.
QSqlQuery prepared(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        throw DbError(q.lastError(), sql);
    return q;
}

void runPrepared(QSqlQuery &q, const QVariantList &values)
{
    // Values are bound by position, so their order must match the placeholders.
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    // A DbError here is what run turns into a retry with single documents.
    if (!q.exec())
        throw DbError(q.lastError(), q.lastQuery());
}

} // namespace

// State of one run: readSettings fills it and every batch then reads it. A fresh Plan per run
// means a retried run starts its number cache and prepared statements anew.
struct VoucherTransfer::Plan {
    VoucherNumbering numbering;
    VoucherCurrency currency;
    std::vector<VoucherSetting> settings;
    // Filled from the database the first time a prefix is met and only incremented afterwards, so
    // vouchers made in this run need not be reread.
    QHash<QString, qint64> lastSequence;  // prefix -> the last number taken in this run
    // Each distinct row count has its own statement text. The 90-row statement is reused across
    // batches, and shorter tails are reused when their counts recur.
    QHash<QString, QSqlQuery> statements; // multi-row inserts, by their text
};

VoucherTransfer::VoucherTransfer(QSqlDatabase membership, QSqlDatabase accounting, QString company, QString target,
                                 QString user)
    : m_membership(std::move(membership))
    , m_accounting(std::move(accounting))
    , m_company(std::move(company))
    , m_target(std::move(target))
    , m_user(std::move(user))
{
}

QStringList VoucherTransfer::companies(const QSqlDatabase &accounting)
{
    QStringList names;
    // Empty names are left out and duplicates collapse, so each name appears once, sorted.
    QSqlQuery q = exec(
        accounting, QStringLiteral("select distinct comp_name from company where comp_name <> '' order by comp_name"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QString VoucherTransfer::missingPart(const QSqlDatabase &accounting)
{
    // Returns the first missing table, or table.column, in kAccountingTables order, and empty text
    // when every probe succeeds.
    for (const AccountingTable &t : kAccountingTables) {
        const QString table = QString::fromLatin1(t.name);
        QSqlQuery probe(accounting);
        // where 1 = 0 checks that the statement runs without reading a row, and one query for all
        // columns settles the usual case.
        if (probe.exec(QStringLiteral("select %1 from %2 where 1 = 0").arg(QString::fromLatin1(t.columns), table)))
            continue;
        // If even select * fails, the table itself is missing.
        if (!probe.exec(QStringLiteral("select * from %1 where 1 = 0").arg(table)))
            return table;
        // Otherwise each column is tried alone to name the one that is missing.
        for (const QString &c : QString::fromLatin1(t.columns).split(QStringLiteral(", ")))
            if (!probe.exec(QStringLiteral("select %1 from %2 where 1 = 0").arg(c, table)))
                return table + QLatin1Char('.') + c;
    }
    return QString();
}

void VoucherTransfer::readSettings(VoucherKind kind, Plan &plan) const
{
    // Each statement's result is let go before the next runs: a server connection runs one at a time.
    const Dialect d = dialectOf(m_accounting);
    {
        QSqlQuery q = exec(m_accounting,
                           firstRowSelect(d, QStringLiteral("no_mark, no_date, no_num"),
                                          QStringLiteral("from nosetup where comp = ? and no_type = ?")),
                           {m_target, QString::fromUtf8(kVoucherType)});
        if (q.next()) {
            // When no nosetup row exists, the defaults F, YYMMDD and 3 digits stay.
            plan.numbering.mark = q.value(0).toString().trimmed();
            plan.numbering.datePattern = q.value(1).toString().trimmed();
            bool ok = false;
            const int digits = q.value(2).toString().trimmed().toInt(&ok);
            // Digit counts outside 1 to 17 keep the default. With at most 17 digits, sequences
            // stay far below the qint64 limit.
            if (ok && digits > 0 && digits < 18)
                plan.numbering.digits = digits;
        }
    }
    {
        QSqlQuery q =
            exec(m_accounting,
                 firstRowSelect(d, QStringLiteral("cuery_no, cuery_num, cuery_for"),
                                QStringLiteral("from cuery where comp = ? and (cuery_no = ? or cuery_no = ?)")),
                 {m_target, QStringLiteral("NT"), QStringLiteral("NT$")});
        // Only the first row found for NT or NT$ is used, and its rate is rounded to two decimals.
        if (q.next()) {
            plan.currency.code = q.value(0).toString();
            plan.currency.rate = voucherRate(q.value(1).toDouble());
            plan.currency.foreign = q.value(2).toString();
        }
    }
    // Without a rate every amount would come out as 0: empty vouchers on stamped documents.
    if (plan.currency.rate == 0)
        throw UserError(
            QCoreApplication::translate("orl", "拋轉公司 %1 沒有本國幣別 (NT 或 NT$) 的匯率, 無法拋轉!").arg(m_target));

    QSqlQuery q =
        exec(m_accounting,
             QStringLiteral("select fmc02c, fmc04c, fmc05c, fmc07c from finset1 where comp = ? and fmc01c = ? "
                            "order by fmc07c"),
             {m_target, QString::fromLatin1(voucherSource(kind).code)});
    // Account, side and code are trimmed so comparisons with D, C and the amount codes match
    // padded columns; the account name is kept as stored.
    while (q.next())
        plan.settings.push_back({q.value(0).toString().trimmed(), q.value(1).toString().trimmed(),
                                 q.value(2).toString(), q.value(3).toString().trimmed()});
}

// Returns documents by rid. A rid that is missing, belongs to another company or is of another
// type is simply absent, which run treats as skipped.
QHash<qint64, VoucherDocument> VoucherTransfer::readDocuments(VoucherKind kind, const std::vector<qint64> &rids,
                                                              bool lock) const
{
    const VoucherSourceDef &s = voucherSource(kind);
    const Dialect d = dialectOf(m_membership);
    const QStringList texts = voucherTextColumns(kind);
    const QStringList amounts = voucherAmountColumns(kind);
    // Result columns are rid, then texts, then amounts, and the index arithmetic below relies on
    // that order. The SQL Server hint follows the table name.
    QString sql = QStringLiteral("select rid, %1 from %2%3 where comp = ?")
                      .arg((texts + amounts).join(QStringLiteral(", ")), QString::fromLatin1(s.table),
                           lock ? lockHint(d) : QString());
    QVariantList values{m_company};
    if (s.typeColumn) {
        sql += QStringLiteral(" and %1 = ?").arg(QString::fromLatin1(s.typeColumn));
        values << QString::fromUtf8(s.typeValue);
    }
    // One placeholder per rid; rids must not be empty, since that would give "in ()".
    sql += QStringLiteral(" and rid in (%1)").arg(marks(qsizetype(rids.size())));
    for (const qint64 rid : rids)
        values << rid;
    // On PostgreSQL "for update" ends the statement.
    if (lock)
        sql += forUpdate(d);
    QHash<qint64, VoucherDocument> docs;
    QSqlQuery q = exec(m_membership, sql, values);
    while (q.next()) {
        VoucherDocument doc;
        doc.rid = q.value(0).toLongLong();
        // Texts are trimmed, so a finc_no made only of blanks reads as empty.
        for (int i = 0; i < texts.size(); ++i)
            doc.texts.insert(texts[i], q.value(i + 1).toString().trimmed());
        for (int i = 0; i < amounts.size(); ++i)
            doc.amounts.insert(amounts[i], q.value(int(texts.size()) + i + 1).toDouble());
        docs.insert(doc.rid, doc);
    }
    return docs;
}

QString VoucherTransfer::takeNumber(Plan &plan, const QString &prefix) const
{
    const int digits = plan.numbering.digits;
    // Only the first use of a prefix in a run reads fincm. Its rows are locked by the hint on SQL
    // Server, and on PostgreSQL by the table lock taken in run.
    if (!plan.lastSequence.contains(prefix)) {
        // Other forms under the same letters (another pattern, a typed number) are no part of the sequence.
        QSqlQuery q = exec(m_accounting,
                           QStringLiteral("select finm_no from fincm%1 where comp = ? and finm_no like ?")
                                   .arg(lockHint(dialectOf(m_accounting))) +
                               QLatin1String(kLikeEscape),
                           {m_target, likeStartsWith(prefix)});
        // Rows that match the like but not the exact form give -1 and are ignored: with P007 and
        // P012 stored, the cache starts at 12.
        qint64 highest = 0;
        while (q.next())
            highest = std::max(highest, voucherSequence(q.value(0).toString().trimmed(), prefix, digits));
        plan.lastSequence.insert(prefix, highest);
    }
    const qint64 next = plan.lastSequence.value(prefix) + 1;
    const QString number = voucherNumber(prefix, digits, next);
    // The cache advances only after voucherNumber succeeds, so a UserError for exhausted digits
    // leaves it unchanged.
    plan.lastSequence.insert(prefix, next);
    return number;
}

void VoucherTransfer::insertRows(Plan &plan, const char *table, const std::vector<QVariantList> &rows) const
{
    const QString columns = columnsOf(table);
    const QString row = QLatin1Char('(') + marks(columnCount(columns)) + QLatin1Char(')');
    // Rows go in chunks of kBatch whatever run's batch size, so a batch of documents with many
    // lines splits into several inserts: 200 lines become 90, 90 and 20.
    for (size_t from = 0; from < rows.size(); from += kBatch) {
        const size_t n = std::min(kBatch, rows.size() - from);
        const QString sql =
            QStringLiteral("insert into %1 (%2) values %3")
                .arg(QString::fromLatin1(table), columns, QStringList(qsizetype(n), row).join(QStringLiteral(", ")));
        auto it = plan.statements.find(sql);
        if (it == plan.statements.end())
            it = plan.statements.insert(sql, prepared(m_accounting, sql));
        QVariantList values;
        // The values of all rows in the chunk are joined row after row, in the placeholders'
        // order.
        for (size_t i = from; i < from + n; ++i)
            values += rows[i];
        runPrepared(*it, values);
    }
}

void VoucherTransfer::writeVouchers(Plan &plan, VoucherKind kind, const std::vector<Voucher> &vouchers,
                                    const std::vector<qint64> &rids) const
{
    const VoucherCurrency &c = plan.currency;
    std::vector<QVariantList> headers, lines;
    for (const Voucher &v : vouchers) {
        // The date fills both finm_dat and finm_dat2. The four trailing empties are finm_memo1 to
        // finm_memo3 and finm_temp.
        headers.push_back({m_target, v.number, v.date, v.date, QStringLiteral("轉帳傳票"), v.summary, c.code, c.rate,
                           c.foreign, m_user, v.debitCount, v.debitTotal, v.creditCount, v.creditTotal, kEmpty, kEmpty,
                           kEmpty, kEmpty});
        for (const VoucherLine &line : v.lines) {
            // Each line fills only its own side's amount and converted columns and writes 0 on the
            // other side.
            const double dec = line.debit ? line.amount : 0;
            const double tdec = line.debit ? line.converted : 0;
            const double cre = line.debit ? 0 : line.amount;
            const double tcre = line.debit ? 0 : line.converted;
            // v.date.left(7) gives yyyy/mm for find_mon and account.left(4) gives find_acct. The
            // summary fills find_pre, and the two trailing empties are find_dep and find_temp.
            lines.push_back({m_target,
                             v.number,
                             line.sn,
                             v.date,
                             v.date.left(7),
                             line.account,
                             line.account.left(4),
                             line.accountName,
                             c.code,
                             c.rate,
                             c.foreign,
                             dec,
                             tdec,
                             cre,
                             tcre,
                             v.partyKind,
                             v.party,
                             v.origin,
                             v.summary,
                             kEmpty,
                             kEmpty});
        }
    }
    // Every insert runs before any stamp, so a DbError here leaves this batch's membership rows
    // untouched.
    insertRows(plan, "fincm", headers);
    insertRows(plan, "fincd", lines);

    // Stamps go only where the document still has no number; the documents were read under lock.
    QStringList cases;
    QVariantList values;
    // The values hold rid and number pairs for the case first, then the rids again for the in
    // list, matching the placeholders. rids[i] and vouchers[i] belong together.
    for (size_t i = 0; i < rids.size(); ++i) {
        cases << QStringLiteral("when ? then ?");
        values << rids[i] << vouchers[i].number;
    }
    for (const qint64 rid : rids)
        values << rid;
    QSqlQuery q = exec(m_membership,
                       QStringLiteral("update %1 set finc_no = case rid %2 end where rid in (%3) and "
                                      "coalesce(finc_no, '') = ''")
                           .arg(QString::fromLatin1(voucherSource(kind).table), cases.join(QLatin1Char(' ')),
                                marks(qsizetype(rids.size()))),
                       values);
    // Fewer rows than documents means one of them gained a number meanwhile. This is a UserError,
    // not a DbError, so it ends the run instead of causing a retry.
    if (q.numRowsAffected() != qsizetype(rids.size()))
        throw UserError(QCoreApplication::translate("orl", "單據已被他人變更, 請重新載入!"));
}

// Conditional single-row update: expected is the number that was read, and voucher is the new
// text.
void VoucherTransfer::stamp(VoucherKind kind, qint64 rid, const QString &voucher, const QString &expected) const
{
    // Only a document still holding what was read is written; the caller read it under lock.
    QSqlQuery q = exec(m_membership,
                       QStringLiteral("update %1 set finc_no = ? where rid = ? and coalesce(finc_no, '') = ?")
                           .arg(QString::fromLatin1(voucherSource(kind).table)),
                       {voucher, rid, expected});
    // Zero rows means the document changed or vanished since it was read.
    if (q.numRowsAffected() != 1)
        throw UserError(QCoreApplication::translate("orl", "單據已被他人變更, 請重新載入!"));
}

// Runs with batches of kBatch. A BatchFailed repeats the whole run with single documents, so the
// message can name the document whose write fails.
TransferOutcome VoucherTransfer::run(VoucherKind kind, const std::vector<qint64> &rids)
{
    try {
        return run(kind, rids, kBatch);
    } catch (const BatchFailed &) {
        return run(kind, rids, 1);
    }
}

TransferOutcome VoucherTransfer::run(VoucherKind kind, const std::vector<qint64> &rids, size_t batch)
{
    TransferOutcome outcome;
    Plan plan;
    // The accounting transaction is opened first and committed first, and readSettings and number
    // taking run inside it.
    TransactionGuard accounting(m_accounting, true);
    // Numbers are taken under a lock that keeps another transfer from taking the same one.
    if (dialectOf(m_accounting) == Dialect::PostgreSQL)
        exec(m_accounting, QStringLiteral("lock table fincm in share row exclusive mode"));
    readSettings(kind, plan);
    // Membership is opened only after readSettings, so a missing rate fails before the membership
    // side is touched.
    TransactionGuard membership(m_membership, true);
    const bool roc = voucherSource(kind).rocDates;
    const char *dateColumn = voucherSource(kind).dateColumn;
    // rids are taken in the given order, one batch at a time, and part is never empty.
    for (size_t from = 0; from < rids.size(); from += batch) {
        const std::vector<qint64> part(rids.begin() + qsizetype(from),
                                       rids.begin() + qsizetype(std::min(rids.size(), from + batch)));
        const QHash<qint64, VoucherDocument> docs = readDocuments(kind, part, true);
        std::vector<Voucher> vouchers;
        std::vector<qint64> written;
        for (const qint64 rid : part) {
            const auto doc = docs.constFind(rid);
            // A rid is skipped when no row came back for it, when it already has a voucher number,
            // or when it appears twice in one batch. A rid repeated in a later batch reads its own
            // stamp inside this transaction and is skipped too.
            if (doc == docs.cend() || !doc->text("finc_no").isEmpty() ||
                written.end() != std::find(written.begin(), written.end(), rid)) {
                outcome.skipped << rid;
                continue;
            }
            const QDate date = voucherDate(doc->text(dateColumn), roc);
            // One bad date ends the whole run before any commit, naming the document and its date
            // text.
            if (!date.isValid())
                throw UserError(
                    QCoreApplication::translate("orl", "%1 的日期「%2」不是正確的日期 (yyyy/mm/dd), 無法拋轉!")
                        .arg(voucherDocumentName(kind, *doc), doc->text(dateColumn)));
            // Numbers are taken in rid order, so documents sharing a prefix get consecutive
            // numbers.
            const QString number = takeNumber(plan, voucherPrefix(plan.numbering, date));
            vouchers.push_back(buildVoucher(kind, *doc, plan.settings, plan.currency, number, date));
            written.push_back(rid);
        }
        // A batch in which every rid was skipped writes nothing.
        if (written.empty())
            continue;
        try {
            writeVouchers(plan, kind, vouchers, written);
        } catch (const DbError &e) {
            // With larger batches any DbError restarts the run. With batch 1, the single written
            // document is the one that failed.
            if (batch > 1)
                throw BatchFailed{};
            // Nothing stays written; the operator learns which document could not be posted.
            throw UserError(QCoreApplication::translate("orl", "%1 無法拋轉, 沒有寫入任何傳票:\n%2")
                                .arg(voucherDocumentName(kind, docs.value(written.front())), e.message()));
        }
        // Only written documents are reported; skipped ones are already in outcome.skipped.
        for (size_t i = 0; i < written.size(); ++i) {
            outcome.vouchers << vouchers[i].number;
            outcome.stamped.insert(written[i], vouchers[i].number);
        }
    }
    // Vouchers are committed before the stamps. After this point, a failure in the hook or in the
    // membership commit triggers withdraw.
    accounting.commit();
    try {
        if (beforeMembershipCommit)
            beforeMembershipCommit();
        membership.commit();
    } catch (const std::exception &) {
        // withdraw deletes this run's vouchers, and then the original exception is rethrown.
        withdraw(outcome.vouchers);
        throw;
    }
    return outcome;
}

void VoucherTransfer::withdraw(const QStringList &vouchers) const
{
    // The stamps were not kept: the vouchers must not stay behind without their documents.
    try {
        // Uses a transaction of its own, since run's accounting transaction has already committed.
        TransactionGuard accounting(m_accounting);
        QSqlQuery lines = prepared(m_accounting, QStringLiteral("delete from fincd where comp = ? and find_no = ?"));
        QSqlQuery headers = prepared(m_accounting, QStringLiteral("delete from fincm where comp = ? and finm_no = ?"));
        for (const QString &v : vouchers) {
            // For each voucher, its lines are deleted before its header.
            runPrepared(lines, {m_target, v});
            runPrepared(headers, {m_target, v});
        }
        accounting.commit();
    } catch (const DbError &) {
        // If deletion fails too, the message lists the company and every voucher so they can be
        // removed by hand.
        throw UserError(QCoreApplication::translate("orl", "單據無法寫入傳票編號, 會計資料庫中 %1 的傳票 %2 請刪除!")
                            .arg(m_target, vouchers.join(QStringLiteral(", "))));
    }
}

bool VoucherTransfer::clearVoucher(VoucherKind kind, qint64 rid)
{
    // Read without a lock; the conditional update in stamp checks the number again.
    const QHash<qint64, VoucherDocument> docs = readDocuments(kind, {rid}, false);
    const QString voucher = docs.value(rid).text("finc_no");
    // Returns false when there is nothing to clear, including for a rid that was not found.
    if (voucher.isEmpty())
        return false;
    // The document doesn't record which company it went to: any company holding it refuses.
    if (scalar(m_accounting,
               firstRowSelect(dialectOf(m_accounting), QStringLiteral("finm_no"),
                              QStringLiteral("from fincm where finm_no = ?")),
               {voucher})
            .isValid())
        throw UserError(QStringLiteral("傳票存在不可清除, 請先刪除!"));
    // Writes empty text only while finc_no still holds the number just read.
    stamp(kind, rid, kEmpty, voucher);
    return true;
}

} // namespace orl

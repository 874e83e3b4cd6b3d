/*
 * Keeps a prepayment's stored balance, par_armon, equal to its amount par_ar minus the sum of its
 * usage rows in service_par, for one company. savePrepayment checks the row and locks an existing
 * prepayment by updating it onto itself. applyNumbered then writes it, the balance is recomputed
 * from the database, and the result is copied back into the dataset. deletePrepayment locks the
 * row first and refuses with PrepaymentDrawn when any usage row exists.
 */
#include "prepayments.h"

#include "docnumber.h"
#include "transaction.h"

namespace orl {

namespace {

const char *const kUsedSql = "select coalesce(sum(par_mon), 0) from service_par where comp = ? and par_no = ?";

} // namespace

PrepaymentDrawn::PrepaymentDrawn()
    : UserError(QStringLiteral("已經取用預收款不得刪除!"))
{
}

QString prepaymentSaveRefusal(const Dataset &prepayment)
{
    // A blank member number, a null amount and an amount that is only spaces are all refused.
    if (prepayment.text(QStringLiteral("par_ip")).trimmed().isEmpty() ||
        prepayment.value(QStringLiteral("par_ar")).isNull() ||
        prepayment.text(QStringLiteral("par_ar")).trimmed().isEmpty())
        return QStringLiteral("會員編號及收款金額不可以為空!");
    return {};
}

qint64 prepaymentUsed(const QSqlDatabase &db, const QString &company, const QString &parNo)
{
    return scalar(db, QLatin1String(kUsedSql), {company, parNo}).toLongLong();
}

qint64 prepaymentBalance(const QSqlDatabase &db, const QString &company, const QString &parNo)
{
    // Example: par_ar 1000 with usage rows of 300 and 200 gives 1000 - 500 = 500.
    return scalar(
               db,
               QStringLiteral("select coalesce(p.par_ar, 0) - (select coalesce(sum(s.par_mon), 0) from service_par s "
                              "where s.comp = p.comp and s.par_no = p.par_no) from premoney p "
                              "where p.comp = ? and p.par_no = ?"),
               {company, parNo})
        .toLongLong();
}

int prepaymentUsageCount(const QSqlDatabase &db, const QString &company, const QString &parNo)
{
    return scalar(db, QStringLiteral("select count(*) from service_par where comp = ? and par_no = ?"),
                  {company, parNo})
        .toInt();
}

bool lockPrepayment(const QSqlDatabase &db, const QString &company, const QString &parNo)
{
    QSqlQuery q = exec(db, QStringLiteral("update premoney set par_armon = par_armon where comp = ? and par_no = ?"),
                       {company, parNo});
    // Zero rows affected means the company has no prepayment with that number.
    return q.numRowsAffected() > 0;
}

qint64 rewritePrepaymentBalance(const QSqlDatabase &db, const QString &company, const QString &parNo)
{
    // Read first, then written as a value: the same sum on every backend, whatever its rules for a
    // subquery over another table inside an update.
    const qint64 used = prepaymentUsed(db, company, parNo);
    exec(db, QStringLiteral("update premoney set par_armon = coalesce(par_ar, 0) - ? where comp = ? and par_no = ?"),
         {used, company, parNo});
    return prepaymentBalance(db, company, parNo);
}

bool savePrepayment(const QString &company, Dataset &prepayment)
{
    if (prepayment.isEditing())
        prepayment.post();
    if (const QString why = prepaymentSaveRefusal(prepayment); !why.isEmpty())
        throw UserError(why);
    const NumberingRule &rule = numberingRule(DocumentKind::Prepayment);
    // The storage row and field indexes are fetched once here; the lambdas use them after
    // applyNumbered may have changed the number.
    const int row = prepayment.storageRowAt(prepayment.recNo());
    const int numberField = prepayment.fieldIndex(rule.numberColumn);
    const int balanceField = prepayment.fieldIndex(QStringLiteral("par_armon"));
    const bool isNew = prepayment.rowStatus(row) == Dataset::RowStatus::Inserted;
    // The number as loaded, so a saved prepayment is locked under the number it has in the
    // database.
    const QString loadedNo = prepayment.storedValue(row, numberField).toString();
    // A save writes the balance even when nothing else changed: the row takes part in the transaction.
    if (prepayment.rowStatus(row) == Dataset::RowStatus::Unchanged)
        prepayment.setStoredValue(row, balanceField, prepayment.storedValue(row, balanceField));
    // A new prepayment starts with its whole amount as its balance, so par_ar 1000 gives par_armon
    // 1000 until the usage is summed.
    if (isNew)
        prepayment.setStoredValue(row, balanceField,
                                  prepayment.storedValue(row, prepayment.fieldIndex(QStringLiteral("par_ar"))));
    NumberedSave how;
    how.beforeWrite = [&] {
        // A saved prepayment is held before its usage is summed; a deleted one is not written again.
        if (!isNew && !lockPrepayment(prepayment.database(), company, loadedNo))
            throw RowChangedError(QStringLiteral("預收款 %1").arg(loadedNo));
    };
    how.afterWrite = [&] {
        // The number is read again after the write, because a new prepayment may have been
        // renumbered.
        const QString no = prepayment.storedValue(row, numberField).toString();
        const qint64 balance = rewritePrepaymentBalance(prepayment.database(), company, no);
        prepayment.setStoredValue(row, balanceField, balance);
    };
    return applyNumbered(rule, company, prepayment, {}, how);
}

void deletePrepayment(const QSqlDatabase &db, const QString &company, const QString &parNo)
{
    TransactionGuard guard(db);
    // The lock comes before the count, so a usage row being saved at the same time is either
    // counted or waits for this transaction.
    lockPrepayment(db, company, parNo);
    if (prepaymentUsageCount(db, company, parNo) > 0)
        throw PrepaymentDrawn();
    exec(db, QStringLiteral("delete from premoney where comp = ? and par_no = ?"), {company, parNo});
    guard.commit();
}

} // namespace orl

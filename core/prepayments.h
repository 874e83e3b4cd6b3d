#pragma once

#include "dataset.h"
#include "usererror.h"

#include <QSqlDatabase>
#include <QString>

namespace orl {

// Member prepayments (premoney) and the portions service documents take from them (service_par).
// A prepayment's balance, par_armon, is its amount par_ar less every par_mon of the company's usage
// rows with its number; whatever changes either side rewrites it inside its own transaction.

// The portions taken from a prepayment are counted in the database, not in a window's rows.
class PrepaymentDrawn : public UserError
{
public:
    PrepaymentDrawn();
};

// Why a prepayment can't be saved as it stands (member or amount missing); empty when it can.
QString prepaymentSaveRefusal(const Dataset &prepayment);

// Σ par_mon of the company's usage rows of the prepayment, 0 when there are none. Throws DbError.
qint64 prepaymentUsed(const QSqlDatabase &db, const QString &company, const QString &parNo);
// par_ar less what was taken, both as stored; 0 when there is no such prepayment. Throws DbError.
qint64 prepaymentBalance(const QSqlDatabase &db, const QString &company, const QString &parNo);
// How many usage rows name the prepayment. Throws DbError.
int prepaymentUsageCount(const QSqlDatabase &db, const QString &company, const QString &parNo);

// Inside a transaction: holds the prepayment's row until the transaction ends (an update of the row
// onto itself), so that usage rows another operator is saving are either in the sums taken after it or
// wait for it. False when the company has no prepayment of that number. Throws DbError.
bool lockPrepayment(const QSqlDatabase &db, const QString &company, const QString &parNo);
// Inside a transaction, after the prepayment is locked and the usage rows are written: par_armon is
// set from the stored amount and the stored usage rows. Returns the balance. Throws DbError.
qint64 rewritePrepaymentBalance(const QSqlDatabase &db, const QString &company, const QString &parNo);

// Saves the current prepayment of the dataset in one transaction: a saved one is locked first, then
// its row is written and its balance set from the database. A new one whose number is taken meanwhile
// gets the next number of its day. The dataset's par_armon follows. Returns true when it renumbered.
// Throws UserError (refused), RowChangedError, DbError, NumberingError.
bool savePrepayment(const QString &company, Dataset &prepayment);

// Deletes a prepayment in one transaction: its row is locked, then its usage rows are counted; with
// any, PrepaymentDrawn and nothing is deleted. Throws PrepaymentDrawn, DbError.
void deletePrepayment(const QSqlDatabase &db, const QString &company, const QString &parNo);

} // namespace orl

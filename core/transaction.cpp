/*
 * Ties one database transaction to a scope: the constructor begins it, commit() ends it, and the
 * destructor rolls back whatever is still open.
 */
#include "transaction.h"

#include "sqldialect.h"

namespace orl {

TransactionGuard::TransactionGuard(QSqlDatabase db)
    : m_db(std::move(db))
{
    if (!m_db.transaction())
        throw DbError(m_db.lastError(), QStringLiteral("begin transaction"));
    m_open = true;
}

TransactionGuard::TransactionGuard(QSqlDatabase db, bool writeLock)
    : m_db(std::move(db))
{
    if (writeLock && dialectOf(m_db) == Dialect::SQLite)
        exec(m_db, QStringLiteral("begin immediate"));
    else if (!m_db.transaction())
        throw DbError(m_db.lastError(), QStringLiteral("begin transaction"));
    m_open = true;
}

TransactionGuard::~TransactionGuard()
{
    if (m_open)
        m_db.rollback();
}

void TransactionGuard::commit()
{
    // A failed commit leaves m_open set, so the destructor still rolls back.
    if (!m_db.commit())
        throw DbError(m_db.lastError(), QStringLiteral("commit"));
    m_open = false;
}

} // namespace orl

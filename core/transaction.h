#pragma once

#include <QSqlDatabase>

namespace orl {

// Begins a transaction; commit() makes it permanent, leaving the scope without it rolls back.
class TransactionGuard
{
public:
    explicit TransactionGuard(QSqlDatabase db);
    // writeLock: the embedded database takes its write lock at once ("begin immediate"), so that
    // what is read inside stays current until the commit; servers lock the rows read for update.
    TransactionGuard(QSqlDatabase db, bool writeLock);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard &) = delete;
    TransactionGuard &operator=(const TransactionGuard &) = delete;

    void commit(); // throws DbError

private:
    QSqlDatabase m_db;
    bool m_open = false;
};

} // namespace orl

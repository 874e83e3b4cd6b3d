#pragma once

#include "voucherrules.h"

#include <QHash>
#include <QSqlDatabase>
#include <functional>

namespace orl {

// What one transfer did.
struct TransferOutcome {
    QStringList vouchers;           // numbers written, in order
    QHash<qint64, QString> stamped; // document rid -> its voucher
    QList<qint64> skipped;          // documents (rid) stamped or removed since they were listed
};

// Posts documents of the membership database as vouchers into the accounting database, and
// clears a document's voucher number again. The window and the tests run it alike.
class VoucherTransfer
{
public:
    // company: the membership company the documents belong to; target: the accounting company.
    VoucherTransfer(QSqlDatabase membership, QSqlDatabase accounting, QString company, QString target, QString user);

    // Writes a voucher for each listed document (by rid) still without one and stamps it. All or
    // nothing: a refusal (UserError) or a database error (DbError) leaves both databases as they were.
    TransferOutcome run(VoucherKind kind, const std::vector<qint64> &rids);

    // Empties the voucher number of one document; refused while any accounting company still has
    // that voucher. False when the document holds no voucher number (or is gone).
    bool clearVoucher(VoucherKind kind, qint64 rid);

    // Accounting companies a transfer can go to.
    static QStringList companies(const QSqlDatabase &accounting);
    // The first table or column the transfer uses that the accounting database lacks, or empty.
    static QString missingPart(const QSqlDatabase &accounting);

    // Runs after the accounting commit, before the membership one (a test makes that commit fail).
    std::function<void()> beforeMembershipCommit;

private:
    struct Plan;
    void readSettings(VoucherKind kind, Plan &plan) const;
    TransferOutcome run(VoucherKind kind, const std::vector<qint64> &rids, size_t batch);
    QHash<qint64, VoucherDocument> readDocuments(VoucherKind kind, const std::vector<qint64> &rids, bool lock) const;
    QString takeNumber(Plan &plan, const QString &prefix) const;
    void insertRows(Plan &plan, const char *table, const std::vector<QVariantList> &rows) const;
    void writeVouchers(Plan &plan, VoucherKind kind, const std::vector<Voucher> &vouchers,
                       const std::vector<qint64> &rids) const;
    void stamp(VoucherKind kind, qint64 rid, const QString &voucher, const QString &expected) const;
    void withdraw(const QStringList &vouchers) const;

    QSqlDatabase m_membership;
    QSqlDatabase m_accounting;
    QString m_company;
    QString m_target;
    QString m_user;
};

} // namespace orl

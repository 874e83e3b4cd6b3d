/*
 * Money rules for settling documents: business tax rounding, splitting a received amount over open
 * documents, and the refusal texts shown before a settlement. saveSettlement saves the header
 * through applyNumbered with the settled documents as its lines. follow moves the acct_no of
 * modified documents to a renumbered header. beforeWrite locks each modified document and checks
 * that it still holds the values it was loaded with.
 */
#include "fees.h"

#include "sqldialect.h"
#include "usererror.h"

#include <algorithm>
#include <numeric>

namespace orl {

qint64 businessTax(qint64 amount, bool taxable)
{
    if (!taxable)
        return 0;
    // 5 % in whole numbers: amount × 5 / 100, a half going up (towards +infinity).
    const qint64 n = amount * 5 + 50;
    qint64 q = n / 100;
    if (n % 100 != 0 && n < 0)
        --q;
    return q;
}

Allocation allocateReceipt(qint64 amount, const std::vector<SettleLine> &lines)
{
    Allocation a;
    const qint64 open = std::accumulate(lines.begin(), lines.end(), qint64(0),
                                        [](qint64 sum, const SettleLine &l) { return sum + l.ar; });
    // The walk below only runs while money is left, so a total below zero (returns above purchases)
    // would mark the documents and leave them open; an exact amount settles each in full instead.
    const bool exact = !lines.empty() && amount == open;
    qint64 rest = amount;
    // Worked: amount 150 over two lines of ar 100 gives re2 100, then 50; lines reached after rest
    // hits zero keep their stored re2 and ar.
    for (const SettleLine &l : lines) {
        qint64 re2 = l.re2;
        qint64 ar = l.ar;
        if (exact) {
            re2 = l.ar;
            ar = 0;
        } else if (rest > 0) {
            if (rest < l.ar) {
                re2 = rest;
                rest = 0;
            } else {
                re2 = l.ar;
                rest -= l.ar;
            }
            // The open amount is recomputed from the document total minus both received parts, and
            // never goes below zero.
            ar = std::max<qint64>(l.acct - re2 - l.re1, 0);
        }
        a.re2.push_back(re2);
        a.ar.push_back(ar);
        // allocated also adds the re2 kept by lines the walk didn't reach.
        a.allocated += re2;
    }
    return a;
}

qint64 reopenedOpenAmount(qint64 total, qint64 re1, qint64 acctType)
{
    // The open amount after re1 is taken off, scaled by acctType.
    return (total - re1) * acctType;
}

QString settleRefusal(qint64 amount, bool loaded, qint64 open)
{
    // The checks are ordered: a zero amount first, then whether documents are loaded, then an
    // exact match with the open total.
    if (amount == 0)
        return QStringLiteral("請輸入收款金額!");
    if (!loaded)
        return QStringLiteral("請載入帳款以便結帳!");
    if (amount != open)
        return QStringLiteral("收款金額與未收款金額不符!");
    return {};
}

QString paymentPartsRefusal(const std::vector<PaymentPart> &parts, qint64 settled)
{
    // The sign of the settled amount decides the allowed sign of every part; the first part that
    // breaks it is named.
    for (const PaymentPart &p : parts) {
        if (settled >= 0 && p.amount < 0)
            return QStringLiteral("%1不可以小於 0!").arg(p.caption);
        if (settled < 0 && p.amount > 0)
            return QStringLiteral("結帳金額為負數時，%1不可以大於 0!").arg(p.caption);
    }
    return {};
}

qint64 openTotal(const Dataset &documents)
{
    qint64 total = 0;
    const int ar = documents.fieldIndex(QStringLiteral("stock_ar"));
    // Sums stock_ar over the records the dataset lists.
    for (int r = 0; r < documents.recordCount(); ++r)
        total += documents.valueAt(r, ar).toLongLong();
    return total;
}

bool saveSettlement(DocumentKind kind, const QString &company, Dataset &header, Dataset &documents,
                    const QHash<qint64, LoadedSettlement> &loaded,
                    const std::function<void(const QString &documentNo)> &changed)
{
    const NumberingRule &rule = numberingRule(kind);
    const int acctNoField = documents.fieldIndex(QStringLiteral("acct_no"));
    const int ridField = documents.fieldIndex(QStringLiteral("rid"));
    const int noField = documents.fieldIndex(QStringLiteral("stock_no"));
    NumberedSave how;
    // Only modified documents carrying the old number move to the renumbered header.
    how.follow = [&](const QString &old, const QString &fresh) {
        for (int r = 0; r < documents.storageRowCount(); ++r)
            if (documents.rowStatus(r) == Dataset::RowStatus::Modified &&
                documents.storedValue(r, acctNoField).toString() == old)
                documents.setStoredValue(r, acctNoField, fresh);
    };
    // changed() is meant to throw; should it return, the save still stops here.
    auto reject = [&](int row) {
        const QString no = documents.storedValue(row, noField).toString();
        changed(no);
        throw UserError(QStringLiteral("單據 %1 已被其他人員變更。").arg(no));
    };
    how.beforeWrite = [&] {
        for (int r = 0; r < documents.storageRowCount(); ++r) {
            if (documents.rowStatus(r) != Dataset::RowStatus::Modified)
                continue;
            const qint64 rid = documents.storedValue(r, ridField).toLongLong();
            const auto was = loaded.constFind(rid);
            // A modified document that wasn't among the loaded ones is refused like a changed one.
            if (was == loaded.constEnd())
                reject(r);
            // Touching the row with the loaded values as condition locks it until commit, so a
            // settlement saved meanwhile by another operator is seen here and not settled twice.
            QString sql = QStringLiteral("update stock_m set stock_ar = stock_ar where rid = ? and comp = ? "
                                         "and coalesce(stock_ar, 0) = ?");
            // The loaded open amount is the condition; a loaded acct_no, when there is one, is
            // added below.
            QVariantList values{rid, company, was->open};
            if (was->acctNo) {
                sql += QStringLiteral(" and coalesce(acct_no, '') = ?");
                values << *was->acctNo;
            }
            // Any count other than one means the row changed or vanished since loading.
            if (exec(documents.database(), sql, values).numRowsAffected() != 1)
                reject(r);
        }
    };
    // The settled documents are passed as the header's lines, so they are written in the same
    // transaction.
    return applyNumbered(rule, company, header, {&documents}, how);
}

} // namespace orl

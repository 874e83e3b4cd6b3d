/*
 * Reads fee bills of kind kFeeKind from stock_m, with their receipts in acct_m and agreements in
 * rent_m, and returns one text per broken rule. Bills are checked first, then receipts; the
 * function only reads.
 */
#pragma once

#include "core/sqldialect.h"
#include "fees/feerules.h"

#include <QSqlDatabase>
#include <QStringList>

namespace orl::test {

// What must hold between fee bills, receipts and agreements whatever was done to them; one line per
// broken rule, empty when all hold.
inline QStringList feeInvariantFaults(const QSqlDatabase &db, const QString &company)
{
    QStringList faults;
    // Each bill also counts the receipt it names and the agreements under its number with the same
    // member; coalesce lets an empty member match an empty member.
    QSqlQuery bills =
        exec(db,
             "select s.stock_no, s.stock_total, s.stock_sum, s.stock_text, s.stock_acct, s.stock_ar, "
             "s.acct_no, (select count(*) from acct_m a where a.comp = s.comp and a.acct_no = s.acct_no), "
             "s.rent_no, s.stock_ip, (select count(*) from rent_m r where r.comp = s.comp and "
             "r.rent_no = s.rent_no and coalesce(r.rent_ip, '') = coalesce(s.stock_ip, '')) "
             "from stock_m s where s.comp = ? and s.stock_type = ?",
             {company, kFeeKind});
    while (bills.next()) {
        const QString no = bills.value(0).toString();
        const auto amount = [&](int i) { return bills.value(i).toLongLong(); };
        // The total must equal before tax plus tax, and must also equal stock_acct.
        if (amount(1) != amount(2) + amount(3) || amount(1) != amount(4))
            faults << no + ": stock_total = stock_sum + stock_text = stock_acct broken";
        // isCollected decides from acct_no. A collected bill must have nothing open and name
        // exactly one existing receipt, and an uncollected one must still owe its whole
        // stock_acct.
        if (isCollected(bills.value(6).toString())) {
            if (amount(5) != 0)
                faults << no + ": collected but still open";
            if (bills.value(7).toInt() != 1)
                faults << no + ": names the missing receipt " + bills.value(6).toString();
        } else if (amount(5) != amount(4)) {
            faults << no + ": not collected but stock_ar differs from stock_acct";
        }
        const QString rentNo = bills.value(8).toString();
        // The bill number must start with its agreement number, the bill must have a member, and
        // exactly one agreement must have that number and member.
        if (rentNo.isEmpty() || !no.startsWith(rentNo) || bills.value(9).toString().isEmpty() ||
            bills.value(10).toInt() != 1)
            faults << no + ": not under its agreement " + rentNo + " and its member " + bills.value(9).toString();
    }
    // Payment methods are summed with nulls as 0, next to the stock_re2 of every bill naming the
    // receipt.
    QSqlQuery receipts =
        exec(db,
             "select a.acct_no, a.acct_money, coalesce(a.acct_cash, 0) + coalesce(a.acct_checknum, 0) + "
             "coalesce(a.acct_other, 0) + coalesce(a.acct_bank, 0), a.acct_re, "
             "(select coalesce(sum(s.stock_re2), 0) from stock_m s where s.comp = a.comp and "
             "s.acct_no = a.acct_no) from acct_m a where a.comp = ?",
             {company});
    while (receipts.next()) {
        const QString no = receipts.value(0).toString();
        if (no.trimmed().isEmpty())
            faults << "a receipt without a number";
        const qint64 money = receipts.value(1).toLongLong();
        // For example acct_money 300 needs the methods to sum to 300, acct_re 300, and the
        // stock_re2 of its bills to sum to 300.
        if (money != receipts.value(2).toLongLong() || money != receipts.value(3).toLongLong() ||
            money != receipts.value(4).toLongLong())
            faults << no + ": acct_money = cash + cheque + other + transfer = acct_re = sum of stock_re2 broken";
    }
    return faults;
}

} // namespace orl::test

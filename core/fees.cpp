#include "fees.h"

#include "docnumber.h"
#include "session.h"
#include "sqldialect.h"
#include "transaction.h"

#include <QDate>
#include <cmath>

namespace orl {

namespace {

QDate parseDate(const QString &text)
{
    if (text.size() != 10)
        return {};
    return QDate::fromString(text, QLatin1String(Session::kDateFormat));
}

bool parseCount(const QString &text, double &out)
{
    bool ok = false;
    out = text.trimmed().toDouble(&ok);
    return ok;
}

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

qint64 businessTax(qint64 amount, bool taxable)
{
    if (!taxable)
        return 0;
    // 5 % in whole numbers: amount × 5 / 100, a half going up.
    return floorDiv(amount * 5 + 50, 100);
}

QString addCalendarMonths(const QString &date, int months)
{
    const QDate d = parseDate(date);
    return d.isValid() ? Session::dateText(d.addMonths(months)) : QString();
}

QString expiryDate(const QString &startDate, const QString &periods, const QString &monthsPerPeriod)
{
    double p = 0;
    double m = 0;
    if (!parseCount(periods, p) || !parseCount(monthsPerPeriod, m))
        return {};
    return addCalendarMonths(startDate, int(std::lround(p * m)));
}

QString billingDayOf(const QString &startDate)
{
    const QDate d = parseDate(startDate);
    return d.isValid() ? twoDigits(d.day()) : QString();
}

bool isCollected(const QString &acctNo)
{
    const QString no = acctNo.trimmed();
    return !no.isEmpty() && no != kUnsettled;
}

std::vector<FeeBill> generateFeeBills(const AgreementTerms &t)
{
    std::vector<FeeBill> bills;
    if (!parseDate(t.startDate).isValid())
        return bills;
    auto bill = [&](const QString &suffix, const QString &date, const QString &period, qint64 sum) {
        FeeBill b;
        b.stockNo = t.rentNo + suffix;
        b.stockDate = date;
        b.period = period;
        b.sum = sum;
        b.tax = businessTax(sum, t.taxable);
        b.total = b.sum + b.tax;
        bills.push_back(b);
    };
    bill(QStringLiteral("00"), t.startDate, QStringLiteral("01"), t.joiningFee);
    double periods = 0;
    double months = 0;
    if (!parseCount(t.periods, periods))
        periods = 0;
    if (!parseCount(t.monthsPerPeriod, months))
        months = 0;
    bool dayOk = false;
    const int day = t.billingDay.trimmed().toInt(&dayOk);
    // The billing day is kept as typed even where the month is shorter: the bill is due on that day.
    const QString dayText = dayOk ? twoDigits(day) : t.startDate.right(2);
    const int count = int(std::floor(periods));
    for (int i = 0; i < count; ++i) {
        const QString month = addCalendarMonths(t.startDate, int(std::lround(i * months))).left(7);
        bill(twoDigits(i + 1), month + QLatin1Char('/') + dayText, twoDigits(i + 1), t.periodicFee);
    }
    return bills;
}

Allocation allocateReceipt(qint64 amount, const std::vector<SettleLine> &lines)
{
    Allocation a;
    qint64 rest = amount;
    for (const SettleLine &l : lines) {
        qint64 re2 = l.re2;
        qint64 ar = l.ar;
        if (rest > 0) {
            if (rest < l.ar) {
                re2 = rest;
                rest = 0;
            } else {
                re2 = l.ar;
                rest -= l.ar;
            }
            ar = std::max<qint64>(l.acct - re2 - l.re1, 0);
        }
        a.re2.push_back(re2);
        a.ar.push_back(ar);
        a.allocated += re2;
    }
    return a;
}

qint64 reopenedOpenAmount(qint64 total, qint64 re1, qint64 acctType)
{
    return (total - re1) * acctType;
}

SettlementChanged::SettlementChanged(const QString &billNo)
    : std::runtime_error(billNo.toStdString())
    , m_billNo(billNo)
{
}

QString SettlementChanged::message() const
{
    return QStringLiteral("帳單 %1 的未收金額已被其他人員變更(可能已由別張收款單結帳)，本單未存檔。\n"
                          "請取消後重新載入未收款再結帳。")
        .arg(m_billNo);
}

namespace {

// Gives a new header the next number of its day when its number is taken, and calls follow(old, new)
// so that its lines move with it. True when it renumbered.
bool renumberIfTaken(const NumberingRule &rule, const QString &company, Dataset &header,
                     const std::function<void(const QString &, const QString &)> &follow)
{
    const int numberField = header.fieldIndex(rule.numberColumn);
    const int dateField = header.fieldIndex(rule.dateColumn);
    bool changed = false;
    for (int r = 0; r < header.storageRowCount(); ++r) {
        if (header.rowStatus(r) != Dataset::RowStatus::Inserted)
            continue;
        const QString old = header.storedValue(r, numberField).toString();
        if (old.isEmpty() || !numberTaken(header.database(), rule, company, old))
            continue;
        const QString fresh = calnonum(header.database(), rule, company, header.storedValue(r, dateField).toString());
        header.setStoredValue(r, numberField, fresh);
        follow(old, fresh);
        changed = true;
    }
    return changed;
}

qint64 storedInt(const Dataset &ds, int row, int field)
{
    return field < 0 ? 0 : ds.storedValue(row, field).toLongLong();
}

} // namespace

bool saveReceipt(const QString &company, Dataset &receipt, Dataset &bills, const QHash<qint64, qint64> &loadedOpen)
{
    const NumberingRule &rule = numberingRule(DocumentKind::Receipt);
    const int acctNoField = bills.fieldIndex(QStringLiteral("acct_no"));
    auto follow = [&](const QString &old, const QString &fresh) {
        for (int r = 0; r < bills.storageRowCount(); ++r)
            if (bills.rowStatus(r) == Dataset::RowStatus::Modified &&
                bills.storedValue(r, acctNoField).toString() == old)
                bills.setStoredValue(r, acctNoField, fresh);
    };
    bool renumbered = false;
    Dataset::ApplyHooks hooks;
    hooks.beforeWrite = [&] {
        const int ridField = bills.fieldIndex(QStringLiteral("rid"));
        const int noField = bills.fieldIndex(QStringLiteral("stock_no"));
        for (int r = 0; r < bills.storageRowCount(); ++r) {
            if (bills.rowStatus(r) != Dataset::RowStatus::Modified)
                continue;
            const qint64 rid = storedInt(bills, r, ridField);
            // Touching the row with the loaded amount as condition locks it until commit, so a
            // receipt saved meanwhile by another operator is seen here and not settled twice.
            QSqlQuery q = exec(bills.database(),
                               QStringLiteral("update stock_m set stock_ar = stock_ar where rid = ? and comp = ? "
                                              "and stock_ar = ?"),
                               {rid, company, loadedOpen.value(rid, -1)});
            if (!loadedOpen.contains(rid) || q.numRowsAffected() != 1)
                throw SettlementChanged(bills.storedValue(r, noField).toString());
        }
        renumbered = renumberIfTaken(rule, company, receipt, follow) || renumbered;
    };
    hooks.onUniqueClash = [&](const DbError &) {
        const bool changed = renumberIfTaken(rule, company, receipt, follow);
        renumbered = changed || renumbered;
        return changed;
    };
    Dataset::applyUpdates({&receipt, &bills}, hooks);
    return renumbered;
}

int deleteReceipt(const QSqlDatabase &db, const QString &company, const QString &acctNo)
{
    // Unsettled bills carry an empty number or "未結": neither names a receipt.
    if (!isCollected(acctNo))
        return 0;
    TransactionGuard guard(db);
    // Charge documents settled through a bill of kind "維修" are opened again too.
    QSqlQuery repairs = exec(db,
                             QStringLiteral("select stock_no from stock_m where comp = ? and acct_no = ? "
                                            "and stock_type = ?"),
                             {company, acctNo, QStringLiteral("維修")});
    QStringList serNos;
    while (repairs.next())
        serNos << repairs.value(0).toString();
    for (const QString &serNo : serNos)
        exec(db,
             QStringLiteral("update service_m set ser_ar = coalesce(ser_total, 0) - coalesce(ser_re, 0) "
                            "where comp = ? and ser_no = ?"),
             {company, serNo});
    QSqlQuery q = exec(db,
                       QStringLiteral("update stock_m set stock_re2 = 0, acct_no = ?, "
                                      "stock_ar = (coalesce(stock_total, 0) - coalesce(stock_re1, 0)) * "
                                      "coalesce(acct_type, 1) where comp = ? and acct_no = ?"),
                       {kUnsettled, company, acctNo});
    const int reopened = q.numRowsAffected();
    exec(db, QStringLiteral("delete from acct_m where comp = ? and acct_no = ?"), {company, acctNo});
    guard.commit();
    return reopened;
}

void renumberBills(Dataset &bills, const QString &oldNo, const QString &newNo)
{
    if (oldNo == newNo)
        return;
    const int rentField = bills.fieldIndex(QStringLiteral("rent_no"));
    const int noField = bills.fieldIndex(QStringLiteral("stock_no"));
    for (int r = 0; r < bills.storageRowCount(); ++r) {
        if (bills.rowStatus(r) != Dataset::RowStatus::Inserted || bills.storedValue(r, rentField).toString() != oldNo)
            continue;
        const QString stockNo = bills.storedValue(r, noField).toString();
        bills.setStoredValue(r, rentField, newNo);
        if (stockNo.startsWith(oldNo))
            bills.setStoredValue(r, noField, newNo + stockNo.mid(oldNo.size()));
    }
}

bool saveAgreement(const QString &company, Dataset &agreement, Dataset &bills)
{
    const NumberingRule &rule = numberingRule(DocumentKind::Agreement);
    auto follow = [&](const QString &old, const QString &fresh) { renumberBills(bills, old, fresh); };
    bool renumbered = false;
    Dataset::ApplyHooks hooks;
    hooks.beforeWrite = [&] { renumbered = renumberIfTaken(rule, company, agreement, follow) || renumbered; };
    hooks.onUniqueClash = [&](const DbError &) {
        const bool changed = renumberIfTaken(rule, company, agreement, follow);
        renumbered = changed || renumbered;
        return changed;
    };
    // Bills first, as they were always written, then the agreement: one transaction either way.
    Dataset::applyUpdates({&bills, &agreement}, hooks);
    return renumbered;
}

bool deleteAgreement(const QSqlDatabase &db, const QString &company, const QString &rentNo)
{
    TransactionGuard guard(db);
    const int bills = scalar(db,
                             QStringLiteral("select count(*) from stock_m where comp = ? and rent_no = ? "
                                            "and stock_type = ?"),
                             {company, rentNo, kFeeKind})
                          .toInt();
    if (bills > 0)
        return false;
    exec(db, QStringLiteral("delete from rent_m where comp = ? and rent_no = ?"), {company, rentNo});
    guard.commit();
    return true;
}

} // namespace orl

/*
 * Business rules for fee agreements and receipts: date arithmetic in the session date format,
 * generation of a joining bill plus one bill per period, and the save and delete steps that keep
 * bills, receipts and agreements consistent. An agreement save aligns its open bills to the header
 * and renumbers them when the number changes; before writing, it checks that each modified or
 * deleted bill is still as loaded. A receipt save checks its number and payment parts, then hands
 * the loaded open amounts to saveSettlement. Refusal functions return an empty string when the
 * record may proceed. Deletes run inside a transaction guard.
 */
#include "feerules.h"

#include "core/docnumber.h"
#include "core/session.h"
#include "core/sqldialect.h"
#include "core/transaction.h"

#include <QDate>
#include <algorithm>
#include <cmath>

namespace orl {

namespace {

QDate parseDate(const QString &text)
{
    // A text of any other length gives an invalid date, which callers treat as no date.
    if (text.size() != 10)
        return {};
    return QDate::fromString(text, QLatin1String(Session::kDateFormat));
}

bool parseCount(const QString &text, double &out)
{
    bool ok = false;
    // Empty or non-numeric text gives false, and out is then 0.
    out = text.trimmed().toDouble(&ok);
    return ok;
}

QString twoDigits(int n)
{
    // Pads to two digits: 5 gives "05", while 123 stays "123".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

QString addCalendarMonths(const QString &date, int months)
{
    const QDate d = parseDate(date);
    // QDate::addMonths clamps to the month's last day, so the 31st of January plus one month lands
    // on the 28th or 29th of February.
    return d.isValid() ? Session::dateText(d.addMonths(months)) : QString();
}

QString expiryDate(const QString &startDate, const QString &periods, const QString &monthsPerPeriod)
{
    double p = 0;
    double m = 0;
    if (!parseCount(periods, p) || !parseCount(monthsPerPeriod, m))
        return {};
    // The month total is rounded half away from zero: 2.5 periods of 3 months is 7.5, which
    // becomes 8.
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
    // A bill counts as collected only when it carries a real receipt number, neither blank nor the
    // unsettled marker.
    return !no.isEmpty() && no != kUnsettled;
}

std::vector<FeeBill> generateFeeBills(const AgreementTerms &t)
{
    std::vector<FeeBill> bills;
    // An invalid start date gives no bills at all, not even the joining bill.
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
    // The joining bill takes suffix "00" and is dated on the start date, with period "01".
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
    // Partial periods are dropped: 2.7 periods gives 2 bills. With 1.5 months each, the month
    // offsets are 0, 2 and 3, since lround(1.5) is 2.
    const int count = int(std::floor(periods));
    for (int i = 0; i < count; ++i) {
        const QString month = addCalendarMonths(t.startDate, int(std::lround(i * months))).left(7);
        // Suffixes count from "01", so agreement "R1" yields "R101", "R102"; left(7) keeps the
        // year and month of the shifted date.
        bill(twoDigits(i + 1), month + QLatin1Char('/') + dayText, twoDigits(i + 1), t.periodicFee);
    }
    return bills;
}

SettlementChanged::SettlementChanged(const QString &billNo)
    : SettlementChanged(billNo,
                        QStringLiteral("帳單 %1 的未收金額已被其他人員變更(可能已由別張收款單結帳)，本單未存檔。\n"
                                       "請取消後重新載入未收款再結帳。")
                            .arg(billNo))
{
}

SettlementChanged::SettlementChanged(const QString &billNo, const QString &message)
    : UserError(message)
    , m_billNo(billNo)
{
}

// The same exception type carries a message worded for agreement saves.
SettlementChanged SettlementChanged::ofAgreement(const QString &billNo)
{
    return SettlementChanged(billNo, QStringLiteral("帳單 %1 已被其他人員收款或變更，本單未存檔。\n"
                                                    "請取消後重新載入帳單再修改。")
                                         .arg(billNo));
}

LoadedBills loadedBills(const Dataset &bills)
{
    LoadedBills loaded;
    const int rid = bills.fieldIndex(QStringLiteral("rid"));
    const int acctNo = bills.fieldIndex(QStringLiteral("acct_no"));
    const int open = bills.fieldIndex(QStringLiteral("stock_ar"));
    // Only rows unchanged since loading are recorded, keyed by rid, with their stored receipt
    // number and open amount; without a rid field the map stays empty.
    for (int r = 0; rid >= 0 && r < bills.storageRowCount(); ++r)
        if (bills.rowStatus(r) == Dataset::RowStatus::Unchanged)
            loaded.insert(bills.storedValue(r, rid).toLongLong(),
                          {bills.storedValue(r, acctNo).toString(), bills.storedValue(r, open).toLongLong()});
    return loaded;
}

namespace {

qint64 storedInt(const Dataset &ds, int row, int field)
{
    // A missing field reads as 0.
    return field < 0 ? 0 : ds.storedValue(row, field).toLongLong();
}

} // namespace

namespace {

const QString kNoNumber = QStringLiteral("單號不可以為空白!");

// These rows still exist after the save; deleted and discarded rows are not.
bool isWritten(Dataset::RowStatus s)
{
    return s != Dataset::RowStatus::Deleted && s != Dataset::RowStatus::Discarded;
}

} // namespace

bool saveReceipt(const QString &company, Dataset &receipt, Dataset &bills, const QHash<qint64, qint64> &loadedOpen)
{
    // Bills stamped with an empty number would count as open again while their money is gone.
    if (receipt.text(numberingRule(DocumentKind::Receipt).numberColumn).trimmed().isEmpty())
        throw UserError(kNoNumber);
    // The amounts a new receipt settles with are checked again here, whatever the window let through.
    if (receipt.isEditing())
        receipt.post();
    // Posting first makes the row's status final before it is read; only a new receipt has its
    // payment parts checked.
    if (!receipt.isEmpty() && receipt.rowStatus(receipt.storageRowAt(receipt.recNo())) == Dataset::RowStatus::Inserted)
        if (const QString why =
                paymentPartsRefusal(receiptParts(receipt), receipt.value(QStringLiteral("acct_money")).toLongLong());
            !why.isEmpty())
            throw UserError(why);
    // The loaded open amounts go in with no receipt number, and the callback throws
    // SettlementChanged naming the bill that no longer matches.
    QHash<qint64, LoadedSettlement> loaded;
    for (auto it = loadedOpen.constBegin(); it != loadedOpen.constEnd(); ++it)
        loaded.insert(it.key(), {it.value(), std::nullopt});
    return saveSettlement(DocumentKind::Receipt, company, receipt, bills, loaded,
                          [](const QString &billNo) { throw SettlementChanged(billNo); });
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
    // The repair numbers are read in full before any update is issued on the same connection.
    QStringList serNos;
    while (repairs.next())
        serNos << repairs.value(0).toString();
    // The repair document's open amount becomes its total minus what it received, with nulls read
    // as 0.
    for (const QString &serNo : serNos)
        exec(db,
             QStringLiteral("update service_m set ser_ar = coalesce(ser_total, 0) - coalesce(ser_re, 0) "
                            "where comp = ? and ser_no = ?"),
             {company, serNo});
    // Each bill reopens at (total − re1) × acct_type, with acct_type null read as 1: total 1000
    // and re1 200 give 800. re2 is cleared and the unsettled marker is set.
    QSqlQuery q = exec(db,
                       QStringLiteral("update stock_m set stock_re2 = 0, acct_no = ?, "
                                      "stock_ar = (coalesce(stock_total, 0) - coalesce(stock_re1, 0)) * "
                                      "coalesce(acct_type, 1) where comp = ? and acct_no = ?"),
                       {kUnsettled, company, acctNo});
    // The reopened count is taken before the receipt row is deleted.
    const int reopened = q.numRowsAffected();
    exec(db, QStringLiteral("delete from acct_m where comp = ? and acct_no = ?"), {company, acctNo});
    guard.commit();
    return reopened;
}

namespace {

// Walks the bills that are kept and not yet collected; a collected bill stays as its receipt left it.
void forOpenBills(Dataset &bills, const std::function<void(int row)> &visit)
{
    const int acctNo = bills.fieldIndex(QStringLiteral("acct_no"));
    for (int r = 0; r < bills.storageRowCount(); ++r)
        if (isWritten(bills.rowStatus(r)) && !isCollected(bills.storedValue(r, acctNo).toString()))
            visit(r);
}

void setIfDifferent(Dataset &ds, int row, int field, const QString &value)
{
    // The value is written only when it differs, so a bill that already matches is left as it is.
    if (ds.storedValue(row, field).toString() != value)
        ds.setStoredValue(row, field, value);
}

void moveBill(Dataset &bills, int row, const QString &newNo)
{
    const int rentField = bills.fieldIndex(QStringLiteral("rent_no"));
    const int noField = bills.fieldIndex(QStringLiteral("stock_no"));
    const QString oldNo = bills.storedValue(row, rentField).toString();
    const QString stockNo = bills.storedValue(row, noField).toString();
    if (oldNo == newNo)
        return;
    bills.setStoredValue(row, rentField, newNo);
    // The agreement-number prefix of the stock number is swapped: old "R1", new "R2" turns "R101"
    // into "R201"; a stock number without that prefix keeps its text.
    if (!oldNo.isEmpty() && stockNo.startsWith(oldNo))
        bills.setStoredValue(row, noField, newNo + stockNo.mid(oldNo.size()));
}

} // namespace

void renumberBills(Dataset &bills, const QString &oldNo, const QString &newNo)
{
    const int rentField = bills.fieldIndex(QStringLiteral("rent_no"));
    // Only open bills still under the old number follow it.
    forOpenBills(bills, [&](int r) {
        if (bills.storedValue(r, rentField).toString() == oldNo)
            moveBill(bills, r, newNo);
    });
}

void alignBills(Dataset &bills, const Dataset &agreement)
{
    const QString no = agreement.text(QStringLiteral("rent_no"));
    const QString member = agreement.text(QStringLiteral("rent_ip"));
    const QString name = agreement.text(QStringLiteral("rent_name"));
    const int ipField = bills.fieldIndex(QStringLiteral("stock_ip"));
    const int nameField = bills.fieldIndex(QStringLiteral("stock_name"));
    // Every open bill takes the agreement's number, member and name, so header edits reach bills
    // not yet collected.
    forOpenBills(bills, [&](int r) {
        moveBill(bills, r, no);
        setIfDifferent(bills, r, ipField, member);
        setIfDifferent(bills, r, nameField, name);
    });
}

bool saveAgreement(const QString &company, Dataset &agreement, Dataset &bills, const LoadedBills &loaded)
{
    const NumberingRule &rule = numberingRule(DocumentKind::Agreement);
    if (agreement.text(rule.numberColumn).trimmed().isEmpty())
        throw UserError(kNoNumber);
    // Bills are aligned to the typed number first; if applyNumbered assigns a fresh one, follow
    // moves them from that typed number.
    alignBills(bills, agreement);
    NumberedSave how;
    how.follow = [&](const QString &old, const QString &fresh) { renumberBills(bills, old, fresh); };
    how.beforeWrite = [&] {
        const int ridField = bills.fieldIndex(QStringLiteral("rid"));
        const int noField = bills.fieldIndex(QStringLiteral("stock_no"));
        for (int r = 0; r < bills.storageRowCount(); ++r) {
            const auto status = bills.rowStatus(r);
            // Only bills that existed and were changed or deleted are checked; inserted bills have
            // nothing to compare.
            if (status != Dataset::RowStatus::Modified && status != Dataset::RowStatus::Deleted)
                continue;
            const qint64 rid = storedInt(bills, r, ridField);
            const auto was = loaded.constFind(rid);
            // As at the receipt save: the touch locks the row, and a bill collected or changed since it
            // was loaded is neither reopened nor deleted from under its receipt.
            QSqlQuery q =
                exec(bills.database(),
                     QStringLiteral("update stock_m set stock_ar = stock_ar where rid = ? and comp = ? "
                                    "and coalesce(acct_no, '') = coalesce(?, '') and coalesce(stock_ar, 0) = ?"),
                     {rid, company, was == loaded.constEnd() ? QString() : was->acctNo,
                      was == loaded.constEnd() ? qint64(-1) : was->open});
            // A bill missing from the loaded map is checked with rid −1. Any bill whose receipt
            // number or open amount changed since loading then matches no row, so the whole save
            // is refused.
            if (was == loaded.constEnd() || q.numRowsAffected() != 1)
                throw SettlementChanged::ofAgreement(bills.storedValue(r, noField).toString());
        }
    };
    // The bills are written together with the agreement.
    return applyNumbered(rule, company, agreement, {&bills}, how);
}

bool deleteAgreement(const QSqlDatabase &db, const QString &company, const QString &rentNo)
{
    TransactionGuard guard(db);
    const int bills = scalar(db,
                             QStringLiteral("select count(*) from stock_m where comp = ? and rent_no = ? "
                                            "and stock_type = ?"),
                             {company, rentNo, kFeeKind})
                          .toInt();
    // While any fee bill names this agreement, false is returned and nothing is deleted or
    // committed.
    if (bills > 0)
        return false;
    exec(db, QStringLiteral("delete from rent_m where comp = ? and rent_no = ?"), {company, rentNo});
    guard.commit();
    return true;
}

QString billingDayRefusal(const QString &day)
{
    const QString d = day.trimmed();
    if (d.isEmpty())
        return {};
    // One or two digits from 1 to 31: "7" and "07" pass, while "0", "32", "7a" and "123" fail.
    bool ok = d.size() <= 2 && std::all_of(d.begin(), d.end(), [](QChar c) { return c.isDigit(); });
    const int n = ok ? d.toInt() : 0;
    ok = ok && n >= 1 && n <= 31;
    return ok ? QString() : QStringLiteral("帳款日只能是 1 到 31 日!");
}

QString agreementSaveRefusal(const Dataset &agreement)
{
    // The member is checked before the number, so a blank member is the message shown first.
    if (agreement.text(QStringLiteral("rent_ip")).trimmed().isEmpty())
        return QStringLiteral("客戶不得為空白!");
    if (agreement.text(QStringLiteral("rent_no")).trimmed().isEmpty())
        return kNoNumber;
    return billingDayRefusal(agreement.text(QStringLiteral("rent_day")));
}

QString generateRefusal(const Dataset &agreement, bool hasBills)
{
    if (hasBills)
        return QStringLiteral("已產生收費不可重複產生!");
    // Bills are collected by their member: none are made without one.
    if (agreement.text(QStringLiteral("rent_ip")).trimmed().isEmpty())
        return QStringLiteral("請先輸入會員編號");
    if (agreement.text(QStringLiteral("rent_no")).trimmed().isEmpty())
        return kNoNumber;
    if (const QString why = billingDayRefusal(agreement.text(QStringLiteral("rent_day"))); !why.isEmpty())
        return why;
    // billingDayOf is empty exactly when the start date does not parse.
    if (billingDayOf(agreement.text(QStringLiteral("rent_sdate"))).isEmpty())
        return QStringLiteral("請先選擇起始日!");
    return {};
}

AgreementTerms agreementTerms(const Dataset &agreement)
{
    AgreementTerms t;
    t.rentNo = agreement.text(QStringLiteral("rent_no"));
    t.startDate = agreement.text(QStringLiteral("rent_sdate"));
    t.billingDay = agreement.text(QStringLiteral("rent_day"));
    t.periods = agreement.text(QStringLiteral("rent_time"));
    t.monthsPerPeriod = agreement.text(QStringLiteral("rent_time_save"));
    t.joiningFee = agreement.value(QStringLiteral("rent_money")).toLongLong();
    t.periodicFee = agreement.value(QStringLiteral("rent_money1")).toLongLong();
    // Only the exact text "應稅" makes the bills taxable.
    t.taxable = agreement.text(QStringLiteral("rent_invtype")) == QStringLiteral("應稅");
    return t;
}

void appendFeeBills(Dataset &bills, const Dataset &agreement, const std::vector<FeeBill> &generated)
{
    for (const FeeBill &b : generated) {
        bills.append();
        // A new bill opens with its whole total owed, nothing received and no receipt number.
        const std::pair<const char *, QVariant> values[] = {
            {"rent_no", agreement.value(QStringLiteral("rent_no"))},
            {"stock_ip", agreement.value(QStringLiteral("rent_ip"))},
            {"stock_no", b.stockNo},
            {"stock_date", b.stockDate},
            {"stock_name", agreement.value(QStringLiteral("rent_name"))},
            {"stock_sum", b.sum},
            {"stock_text", b.tax},
            {"stock_total", b.total},
            {"stock_acct", b.total},
            {"stock_ar", b.total},
            {"stock_re2", 0},
            {"rent_time_save", b.period},
            {"stock_ivno", QString()},
            {"acct_no", QString()}};
        for (const auto &[field, value] : values)
            bills.setValue(QString::fromLatin1(field), value);
        bills.post();
    }
}

void recalculateBill(Dataset &bills, bool taxable)
{
    const qint64 sum = bills.value(QStringLiteral("stock_sum")).toLongLong();
    const qint64 tax = businessTax(sum, taxable);
    bills.setValue(QStringLiteral("stock_text"), tax);
    for (const char *f : {"stock_total", "stock_acct", "stock_ar"})
        bills.setValue(QString::fromLatin1(f), sum + tax);
}

void settleReceipt(Dataset &receipt, Dataset &bills)
{
    std::vector<SettleLine> lines;
    auto field = [&](int row, const char *name) {
        return bills.valueAt(row, bills.fieldIndex(QString::fromLatin1(name))).toLongLong();
    };
    for (int r = 0; r < bills.recordCount(); ++r)
        lines.push_back({field(r, "stock_acct"), field(r, "stock_ar"), field(r, "stock_re1"), field(r, "stock_re2")});
    const Allocation a = allocateReceipt(receipt.value(QStringLiteral("acct_money")).toLongLong(), lines);
    // Every row gets the receipt's number and its share, and the cursor goes back to the first row
    // afterwards.
    for (int r = 0; r < bills.recordCount(); ++r) {
        bills.moveTo(r);
        bills.setValue(QStringLiteral("acct_no"), receipt.text(QStringLiteral("acct_no")));
        bills.setValue(QStringLiteral("stock_re2"), a.re2[size_t(r)]);
        bills.setValue(QStringLiteral("stock_ar"), a.ar[size_t(r)]);
        bills.post();
    }
    bills.first();
    receipt.setValue(QStringLiteral("acct_re"), a.allocated);
}

std::vector<PaymentPart> receiptParts(const Dataset &receipt)
{
    std::vector<PaymentPart> parts;
    // The four parts come in a fixed order: cash, allowance, cheque and transfer.
    for (const auto &[field, caption] : {std::pair{"acct_cash", "現金"}, std::pair{"acct_other", "折讓"},
                                         std::pair{"acct_checknum", "支票金額"}, std::pair{"acct_bank", "匯款金額"}})
        parts.push_back({QString::fromUtf8(caption), receipt.value(QLatin1String(field)).toLongLong()});
    return parts;
}

QString receiptSaveRefusal(const Dataset &receipt, const Dataset &bills, bool isNew, bool settled)
{
    if (receipt.text(QStringLiteral("acct_ip")).trimmed().isEmpty())
        return QStringLiteral("客戶編號不可以為空!");
    if (receipt.text(QStringLiteral("acct_no")).trimmed().isEmpty())
        return kNoNumber;
    if (bills.isEmpty())
        return QStringLiteral("沖帳明細不可以為空白!");
    // A null acct_re means the receipt was never settled; a new receipt must also be settled
    // before it is saved.
    if (receipt.value(QStringLiteral("acct_re")).isNull() || (isNew && !settled))
        return QStringLiteral("請按下結帳鈕結帳!");
    // Only a new receipt has its payment parts checked against its amount.
    if (isNew)
        return paymentPartsRefusal(receiptParts(receipt), receipt.value(QStringLiteral("acct_money")).toLongLong());
    return {};
}

} // namespace orl

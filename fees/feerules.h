#pragma once

#include "core/dataset.h"
#include "core/fees.h"
#include "core/usererror.h"

#include <QHash>
#include <QString>
#include <stdexcept>
#include <vector>

namespace orl {

// Fee bills are stock_m rows of this kind; a bill whose receipt was deleted carries kUnsettled.
inline const QString kFeeKind = QStringLiteral("會費");

// A "yyyy/mm/dd" date plus whole calendar months, the day kept or reduced to the month's last day.
// Empty when the date is not complete.
QString addCalendarMonths(const QString &date, int months);

// The expiry date of an agreement: start + periods × months per period (rounded to whole months).
// Empty when the start date is not a complete date or a count is not a number.
QString expiryDate(const QString &startDate, const QString &periods, const QString &monthsPerPeriod);

// The billing day a start date gives: its day of month, two digits.
QString billingDayOf(const QString &startDate);

// True when a bill was collected by a receipt (its receipt number is set and not "未結").
bool isCollected(const QString &acctNo);

// What an agreement says about its bills.
struct AgreementTerms {
    QString rentNo;
    QString startDate; // "yyyy/mm/dd"
    QString billingDay;
    QString periods;         // 期數, digits
    QString monthsPerPeriod; // 每期各 … 個月
    qint64 joiningFee = 0;
    qint64 periodicFee = 0;
    bool taxable = false;
};

struct FeeBill {
    QString stockNo;
    QString stockDate;
    QString period; // "01", "02", …
    qint64 sum = 0;
    qint64 tax = 0;
    qint64 total = 0; // also the amount to collect and the amount open
};

// The joining-fee bill ("00") and one bill per period. Empty when the start date is not complete.
std::vector<FeeBill> generateFeeBills(const AgreementTerms &terms);

// Another operator settled or changed a bill after it was loaded; nothing was written.
class SettlementChanged : public UserError
{
public:
    // Told by the receipt save.
    explicit SettlementChanged(const QString &billNo);
    // Told by the agreement save.
    static SettlementChanged ofAgreement(const QString &billNo);
    QString billNo() const { return m_billNo; }

private:
    SettlementChanged(const QString &billNo, const QString &message);
    QString m_billNo;
};

// A bill as a window loaded it: the receipt that collected it and its open amount.
struct LoadedBill {
    QString acctNo;
    qint64 open = 0;
};
using LoadedBills = QHash<qint64, LoadedBill>; // by rid

// The loaded bills of a dataset just opened.
LoadedBills loadedBills(const Dataset &bills);

// Saves a receipt (acct_m header) and the bills it settles in one transaction. Inside it, every bill must
// still have the open amount it had when loaded (loadedOpen: rid -> stock_ar), else SettlementChanged.
// A new receipt whose number is taken gets the next number of its day, in the bills too. Returns true
// when it renumbered. Throws UserError (no number), DbError, NumberingError, SettlementChanged.
bool saveReceipt(const QString &company, Dataset &receipt, Dataset &bills, const QHash<qint64, qint64> &loadedOpen);

// Deletes a receipt and reopens its bills ("未結", nothing settled, open again) in one transaction.
// Returns the number of bills reopened. Throws DbError.
int deleteReceipt(const QSqlDatabase &db, const QString &company, const QString &acctNo);

// Saves an agreement (rent_m header) and its pending bill changes in one transaction. Every bill not yet
// collected first takes the agreement's number and member (alignBills). Inside the transaction each
// changed or deleted bill must still have the receipt number and open amount it was loaded with, else
// SettlementChanged and nothing is written. A new agreement whose number is taken gets the next number
// of its day, and its bills follow it. Returns true when it renumbered. Throws UserError (no number),
// DbError, NumberingError, SettlementChanged.
bool saveAgreement(const QString &company, Dataset &agreement, Dataset &bills, const LoadedBills &loaded);

// Moves the bills not yet collected of one agreement number to another (rent_no and the stock_no prefix).
void renumberBills(Dataset &bills, const QString &oldNo, const QString &newNo);
// Gives every bill not yet collected the agreement's number (its stock_no prefix too) and member.
void alignBills(Dataset &bills, const Dataset &agreement);

// Deletes an agreement that has no bill, in one transaction; false (nothing deleted) when it has bills.
bool deleteAgreement(const QSqlDatabase &db, const QString &company, const QString &rentNo);

// Decisions of the agreement window.

// Why a typed billing day is refused; empty for a day 1–31, or blank (the start date's day is taken).
QString billingDayRefusal(const QString &day);
// Why an agreement can't be saved as it stands; empty when it can.
QString agreementSaveRefusal(const Dataset &agreement);
// Why the bills of an agreement can't be generated now; empty when they can.
QString generateRefusal(const Dataset &agreement, bool hasBills);
// The terms an agreement's fields give for generating its bills.
AgreementTerms agreementTerms(const Dataset &agreement);
// Appends the generated bills to the agreement's bill lines, each carrying the agreement's member.
void appendFeeBills(Dataset &bills, const Dataset &agreement, const std::vector<FeeBill> &generated);
// A bill's fee was changed: its tax, total and open amounts follow (the current bill row).
void recalculateBill(Dataset &bills, bool taxable);

// Decisions of the receipt window.

// The receipt's ways of paying: 現金, 折讓, 支票金額, 匯款金額.
std::vector<PaymentPart> receiptParts(const Dataset &receipt);

// Allocates the receipt's amount to the visible bills in list order and stamps them with the
// receipt's number; the receipt's settled amount follows.
void settleReceipt(Dataset &receipt, Dataset &bills);
// Why a receipt can't be saved as it stands; empty when it can. A new receipt's ways of paying go
// the way of its amount (paymentPartsRefusal).
QString receiptSaveRefusal(const Dataset &receipt, const Dataset &bills, bool isNew, bool settled);

} // namespace orl

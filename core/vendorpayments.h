#pragma once

#include "dataset.h"
#include "fees.h"
#include "statlists.h"
#include "usererror.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>

namespace orl {

// Vendor payments: an acct_m row of kind "貨款" that settles a vendor's open purchases and purchase
// returns (stock_m) at once. Its documents carry its number in acct_no, their settled part in
// stock_re2 and nothing open (stock_ar 0); deleting the payment opens them again.

inline const QString kPaymentKind = QStringLiteral("貨款");

// The document kinds a payment settles: "進貨" and "進貨退回".
const QStringList &payableKinds();

// The documents a payment settled, by date.
stats::Statement paymentDocuments(const QString &company, const QString &acctNo);
// A vendor's open purchases and returns in the period (a blank side sets no limit), lowest open
// amount first, so that returns come before purchases.
stats::Statement openDocuments(const QString &company, const QString &vendor, const stats::Period &period);
// Why the open documents can't be loaded (no vendor); empty when they can.
QString loadRefusal(const QString &vendor);

// The payment's amount: cash + cheque + allowance.
qint64 paymentAmount(const Dataset &payment);

// The payment's ways of paying: 現金, 支票金額, 折讓.
std::vector<PaymentPart> paymentParts(const Dataset &payment);

// Settles the visible documents with the payment's amount, which settleRefusal has accepted: each
// gets the payment's number, its open amount as stock_re2 and nothing open. Returns the settled
// total (Σ stock_re2).
qint64 settlePayment(const Dataset &payment, Dataset &documents);

// Why a payment can't be saved as it stands; empty when it can. settled: a new payment went
// through settlePayment. A new payment's ways of paying go the way of its amount, which is negative
// when returns are above purchases (paymentPartsRefusal).
QString paymentSaveRefusal(const Dataset &payment, const Dataset &documents, bool isNew, bool settled);

// Another operator paid or changed a document after it was loaded; nothing was written.
class PaymentDocumentChanged : public UserError
{
public:
    explicit PaymentDocumentChanged(const QString &documentNo);
    QString documentNo() const { return m_documentNo; }

private:
    QString m_documentNo;
};

// Saves a payment and its documents in one transaction. A saved payment keeps its documents and
// amounts: only its remark and cheque number and date change. Inside the transaction each settled
// document must still hold the acct_no and stock_ar it was loaded with (PaymentDocumentChanged
// otherwise, nothing written). A new payment whose number is taken is renumbered, its documents
// following; returns true then. Throws UserError, DbError, NumberingError.
bool savePayment(const QString &company, Dataset &payment, Dataset &documents);

// Deletes a payment and opens its own purchases and returns again ("未結", nothing settled, the
// open amount from total and cash paid at once) in one transaction. Returns how many were opened.
// Throws UserError (the payment is gone), DbError.
int deletePayment(const QSqlDatabase &db, const QString &company, const QString &acctNo);

} // namespace orl

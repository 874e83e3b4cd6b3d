#pragma once

#include "dataset.h"
#include "docnumber.h"

#include <QHash>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace orl {

// A document (fee bill, purchase) whose settlement reference holds this is not settled yet.
inline const QString kUnsettled = QStringLiteral("未結");

// The business tax of an amount: 5 %, a half rounded up; 0 when the document is exempt.
qint64 businessTax(qint64 amount, bool taxable);

// Settling open documents (fee bills by a receipt, purchases and returns by a vendor payment).

// One document of a receipt or payment, as loaded.
struct SettleLine {
    qint64 acct = 0; // stock_acct
    qint64 ar = 0;   // stock_ar, open
    qint64 re1 = 0;  // stock_re1, settled on the spot
    qint64 re2 = 0;  // stock_re2, settled by a receipt
};

struct Allocation {
    std::vector<qint64> re2;
    std::vector<qint64> ar;
    qint64 allocated = 0; // the receipt's acct_re
};

// Allocates an amount to the documents in list order: each takes what is left up to its open amount;
// a document reached when nothing is left keeps its amounts. An amount equal to the documents' open
// total settles every one in full (its open amount, nothing left open), a negative total too.
Allocation allocateReceipt(qint64 amount, const std::vector<SettleLine> &lines);

// The open amount a document gets back when its receipt or payment is deleted.
qint64 reopenedOpenAmount(qint64 total, qint64 re1, qint64 acctType);

// Why the loaded documents can't be settled with the amount; empty when they can.
QString settleRefusal(qint64 amount, bool loaded, qint64 openTotal);
// One way of paying of a receipt or payment (現金, 支票金額, …) and its amount.
struct PaymentPart {
    QString caption;
    qint64 amount = 0;
};
// Why the ways of paying don't go together; empty when they do. Each goes the way the amount settled
// goes: money comes in (or goes out) for documents that are owed, and goes back for documents owed
// back (returns above purchases). A part against that way is no money but a typing error that
// another part makes up for.
QString paymentPartsRefusal(const std::vector<PaymentPart> &parts, qint64 settled);

// The open total of the visible documents.
qint64 openTotal(const Dataset &documents);

// A document as the window loaded it for settling.
struct LoadedSettlement {
    qint64 open = 0;               // stock_ar
    std::optional<QString> acctNo; // its settlement reference, when the save checks it too
};

// Saves a numbered header (receipt, payment) and the documents it settles in one transaction. Inside
// it, each changed document is updated by its rid within the company only while it still holds what
// it was loaded with; otherwise changed(its number) is called, which throws, and nothing is written.
// A new header whose number is taken gets the next number of its day, and its documents' acct_no
// follows. Returns true when it renumbered. Throws DbError, NumberingError and what changed throws.
bool saveSettlement(DocumentKind kind, const QString &company, Dataset &header, Dataset &documents,
                    const QHash<qint64, LoadedSettlement> &loaded,
                    const std::function<void(const QString &documentNo)> &changed);

} // namespace orl

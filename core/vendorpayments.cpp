/*
 * Handles vendor payments over stock_m documents and acct_m rows. openDocuments lists a vendor's
 * open purchases and returns; settlePayment spreads the payment's amount over them through
 * allocateReceipt and writes acct_no, stock_re2 and stock_ar on each; savePayment checks both
 * datasets and passes them, with each document's stock_ar and acct_no as loaded, to
 * saveSettlement. deletePayment removes the acct_m row and reopens its documents in one
 * transaction.
 */
#include "vendorpayments.h"

#include "sqldialect.h"
#include "stocklists.h"
#include "transaction.h"

namespace orl {

namespace {

const QString kNoNumber = QStringLiteral("單號不可以為空白!");

// Fields of a saved payment that may still change; its documents and amounts are fixed.
const QStringList &freeAfterSave()
{
    static const QStringList fields{QStringLiteral("acct_memo1"),     QStringLiteral("acct_check"),
                                    QStringLiteral("acct_checkdate"), QStringLiteral("rec_save"),
                                    QStringLiteral("rec_savetime"),   QStringLiteral("rec_lock"),
                                    QStringLiteral("rec_locktime")};
    return fields;
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    // Compared as text, so a number and its text form count as equal, and so do a null and an
    // empty string.
    return a.toString() == b.toString();
}

qint64 number(const Dataset &ds, int row, const char *field)
{
    // The stored value includes edits not yet saved; a blank or non-numeric cell reads as 0.
    return ds.storedValue(row, ds.fieldIndex(QLatin1String(field))).toLongLong();
}

} // namespace

const QStringList &payableKinds()
{
    // The order matters: both statements bind [0] and [1] to their two stock_type placeholders.
    static const QStringList kinds{QStringLiteral("進貨"), QStringLiteral("進貨退回")};
    return kinds;
}

stats::Statement paymentDocuments(const QString &company, const QString &acctNo)
{
    return {QStringLiteral("select * from stock_m where comp = ? and acct_no = ? and stock_type in (?, ?) "
                           "order by stock_date, stock_no"),
            {company, acctNo, payableKinds()[0], payableKinds()[1]}};
}

stats::Statement openDocuments(const QString &company, const QString &vendor, const stats::Period &period)
{
    // Only purchases and returns: a fee bill of a member who shares the vendor's number is no debt
    // to the vendor.
    stats::Statement s{QStringLiteral("select * from stock_m where comp = ? and stock_ar <> 0 and stock_ip = ? "
                                      "and stock_type in (?, ?)"),
                       {company, vendor.trimmed(), payableKinds()[0], payableKinds()[1]}};
    addStockDatePeriod(s, period);
    // Ordered by stock_ar ascending: returns carry a negative open amount, so they list first.
    s.sql += QStringLiteral(" order by stock_ar, stock_date, stock_no");
    return s;
}

QString loadRefusal(const QString &vendor)
{
    return vendor.trimmed().isEmpty() ? QStringLiteral("請指定對象!") : QString();
}

qint64 paymentAmount(const Dataset &payment)
{
    qint64 sum = 0;
    for (const char *f : {"acct_cash", "acct_checknum", "acct_other"})
        sum += payment.value(QLatin1String(f)).toLongLong();
    return sum;
}

std::vector<PaymentPart> paymentParts(const Dataset &payment)
{
    std::vector<PaymentPart> parts;
    for (const auto &[field, caption] :
         {std::pair{"acct_cash", "現金"}, std::pair{"acct_checknum", "支票金額"}, std::pair{"acct_other", "折讓"}})
        parts.push_back({QString::fromUtf8(caption), payment.value(QLatin1String(field)).toLongLong()});
    return parts;
}

qint64 settlePayment(const Dataset &payment, Dataset &documents)
{
    // Two passes over the visible records in the same order: the first gathers each document's
    // amounts, the second writes back by the same position r, since the allocation's re2 and ar
    // are indexed by it.
    std::vector<SettleLine> lines;
    for (int r = 0; r < documents.recordCount(); ++r) {
        const int row = documents.storageRowAt(r);
        lines.push_back({number(documents, row, "stock_acct"), number(documents, row, "stock_ar"),
                         number(documents, row, "stock_re1"), number(documents, row, "stock_re2")});
    }
    const Allocation a = allocateReceipt(payment.value(QStringLiteral("acct_money")).toLongLong(), lines);
    const QString no = payment.text(QStringLiteral("acct_no"));
    for (int r = 0; r < documents.recordCount(); ++r) {
        documents.moveTo(r);
        documents.setValue(QStringLiteral("acct_no"), no);
        documents.setValue(QStringLiteral("stock_re2"), a.re2[size_t(r)]);
        documents.setValue(QStringLiteral("stock_ar"), a.ar[size_t(r)]);
        documents.post();
    }
    documents.first();
    return a.allocated;
}

QString paymentSaveRefusal(const Dataset &payment, const Dataset &documents, bool isNew, bool settled)
{
    // Checked in this order: vendor, number, documents, then for a new payment its settlement and
    // its ways of paying; a saved payment passes here, and savePayment checks what may change.
    if (payment.text(QStringLiteral("acct_ip")).trimmed().isEmpty())
        return QStringLiteral("客戶編號不可以為空!");
    if (payment.text(QStringLiteral("acct_no")).trimmed().isEmpty())
        return kNoNumber;
    if (documents.isEmpty())
        return QStringLiteral("沖帳明細不可以為空白!");
    if (isNew && !settled)
        return QStringLiteral("請按下結帳鈕結帳!");
    if (isNew)
        return paymentPartsRefusal(paymentParts(payment), payment.value(QStringLiteral("acct_money")).toLongLong());
    return {};
}

// The document number goes into the message and is kept for documentNo().
PaymentDocumentChanged::PaymentDocumentChanged(const QString &documentNo)
    : UserError(QStringLiteral("單據 %1 已被其他人員付款或變更，本付款單未存檔。\n"
                               "請取消後重新載入未收款再結帳。")
                    .arg(documentNo))
    , m_documentNo(documentNo)
{
}

bool savePayment(const QString &company, Dataset &payment, Dataset &documents)
{
    // Posts a pending edit first, so the stored values read below include it.
    if (payment.isEditing())
        payment.post();
    if (payment.isEmpty())
        throw UserError(kNoNumber);
    const int head = payment.storageRowAt(payment.recNo());
    const bool isNew = payment.rowStatus(head) == Dataset::RowStatus::Inserted;
    const int acctNoField = documents.fieldIndex(QStringLiteral("acct_no"));
    const int arField = documents.fieldIndex(QStringLiteral("stock_ar"));
    const int ridField = documents.fieldIndex(QStringLiteral("rid"));
    const int typeField = documents.fieldIndex(QStringLiteral("stock_type"));
    // settled is passed as true: whether the documents were really settled is checked from their
    // rows below.
    if (const QString why = paymentSaveRefusal(payment, documents, isNew, true); !why.isEmpty())
        throw UserError(why);
    qint64 settled = 0;
    QHash<qint64, LoadedSettlement> loaded;
    for (int r = 0; r < documents.storageRowCount(); ++r) {
        const auto status = documents.rowStatus(r);
        if (status == Dataset::RowStatus::Unchanged)
            continue;
        // A changed document of a saved payment, a row changed any other way than modified, or a
        // kind other than 進貨 and 進貨退回 is refused.
        if (!isNew || status != Dataset::RowStatus::Modified ||
            !payableKinds().contains(documents.storedValue(r, typeField).toString()))
            throw UserError(QStringLiteral("已存檔的付款單不可變更沖帳明細!"));
        // What the window read: the save goes through only while the document still holds it.
        loaded.insert(
            documents.storedValue(r, ridField).toLongLong(),
            {documents.loadedValue(r, arField).toLongLong(), documents.loadedValue(r, acctNoField).toString()});
        // A document that missed settlePayment lacks the payment's number or still has something
        // open.
        if (documents.storedValue(r, acctNoField).toString() != payment.text(QStringLiteral("acct_no")) ||
            documents.storedValue(r, arField).toLongLong() != 0)
            throw UserError(QStringLiteral("請按下結帳鈕結帳!"));
        settled += number(documents, r, "stock_re2");
    }
    if (isNew) {
        // Example: cash 3000, cheque 2000, allowance 0 and acct_money 5000 pass only when the
        // changed documents' stock_re2 add up to 5000; with no changed document the payment is
        // refused.
        if (loaded.isEmpty() || settled != payment.value(QStringLiteral("acct_money")).toLongLong() ||
            settled != paymentAmount(payment))
            throw UserError(QStringLiteral("請按下結帳鈕結帳!"));
    } else {
        // A saved payment may differ from what was loaded only in the fields freeAfterSave lists.
        for (int f = 0; f < payment.fieldCount(); ++f)
            if (!freeAfterSave().contains(payment.fieldNames()[f]) &&
                !sameValue(payment.loadedValue(head, f), payment.storedValue(head, f)))
                throw UserError(QStringLiteral("已存檔的付款單只能修改備註與支票號碼、日期!"));
    }
    // The callback turns the document number it is handed into PaymentDocumentChanged.
    return saveSettlement(DocumentKind::VendorPayment, company, payment, documents, loaded,
                          [](const QString &documentNo) { throw PaymentDocumentChanged(documentNo); });
}

int deletePayment(const QSqlDatabase &db, const QString &company, const QString &acctNo)
{
    // Any throw below leaves the guard open, so the delete and the reopenings roll back together.
    TransactionGuard guard(db);
    QSqlQuery gone = exec(db, QStringLiteral("delete from acct_m where comp = ? and acct_no = ? and acct_type = ?"),
                          {company, acctNo, kPaymentKind});
    // Exactly one row must go; none means no payment of this kind is left with that number.
    if (gone.numRowsAffected() != 1)
        throw UserError(QStringLiteral("付款單 %1 已被其他人員刪除或變更。").arg(acctNo));
    const stats::Statement s = paymentDocuments(company, acctNo);
    // Reuses paymentDocuments' bound values: this select has the same placeholders in the same
    // order.
    QSqlQuery docs = exec(db,
                          QStringLiteral("select rid, stock_total, stock_re1, acct_type from stock_m where comp = ? "
                                         "and acct_no = ? and stock_type in (?, ?)"),
                          s.values);
    std::vector<std::pair<qint64, qint64>> reopened;
    // All rows are read before any update; a null acct_type counts as sign 1.
    while (docs.next())
        reopened.emplace_back(docs.value(0).toLongLong(),
                              reopenedOpenAmount(docs.value(1).toLongLong(), docs.value(2).toLongLong(),
                                                 docs.value(3).isNull() ? 1 : docs.value(3).toLongLong()));
    // rid and comp together pick the row; each goes back to 未結 with nothing settled.
    for (const auto &[rid, open] : reopened)
        exec(db,
             QStringLiteral("update stock_m set stock_re2 = 0, acct_no = ?, stock_ar = ? where rid = ? and comp = ?"),
             {kUnsettled, open, rid, company});
    guard.commit();
    return int(reopened.size());
}

} // namespace orl

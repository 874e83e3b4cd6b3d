/*
 * Computes and saves stock documents (purchases, purchase returns, adjustments) held in a header
 * Dataset and a lines Dataset. Line cells become LineFigures through wholeOf, are recomputed by
 * quantityOrPriceChanged or discountChanged, and go back through setLineFigures.
 * recomputeStockTotals drops product-less lines, sums item_s and writes the header totals from
 * stockTotals. saveStockDocument posts pending edits, lets a document settled by payment change
 * only a few header fields, numbers the lines and hands the write to applyNumbered, whose
 * beforeWrite hook re-checks the stored header through holdHeader. deleteStockDocument applies the
 * same refusal and check inside one transaction.
 */
#include "stockdocuments.h"

#include "fees.h"
#include "services.h"
#include "transaction.h"

#include <QSqlRecord>
#include <algorithm>
#include <cmath>

namespace orl {

// Turns a cell into a whole number or nothing. Null, blank, non-numeric, infinite and fractional
// values give nullopt; "12.0" gives 12 and "12.5" gives nothing.
std::optional<qint64> wholeOf(const QVariant &value)
{
    const QString text = value.isNull() ? QString() : value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double d = text.toDouble(&ok);
    if (!ok || !std::isfinite(d) || d != std::floor(d))
        return std::nullopt;
    return qint64(d);
}

namespace {

QVariant cell(const std::optional<qint64> &v)
{
    return v ? QVariant(*v) : QVariant();
}

// Header fields a save of a settled document may still change.
const QStringList &freeOfSettlement()
{
    static const QStringList fields{QStringLiteral("stock_memo1"), QStringLiteral("stock_ivno"),
                                    QStringLiteral("stock_user")};
    return fields;
}

bool changedBeyond(const Dataset &set, const QStringList &allowed)
{
    // Walks storage rows. Unchanged and Discarded rows are skipped, and any status other than
    // Modified, such as Inserted, counts as a change. A modified row counts only when a field
    // outside allowed differs from its loaded value.
    for (int r = 0; r < set.storageRowCount(); ++r) {
        const auto status = set.rowStatus(r);
        if (status == Dataset::RowStatus::Unchanged || status == Dataset::RowStatus::Discarded)
            continue;
        if (status != Dataset::RowStatus::Modified)
            return true;
        for (int f = 0; f < set.fieldCount(); ++f)
            if (!allowed.contains(set.fieldNames().at(f)) && set.storedValue(r, f) != set.loadedValue(r, f))
                return true;
    }
    return false;
}

void setIfDifferent(Dataset &set, int storageRow, const QString &field, const QVariant &value)
{
    const int f = set.fieldIndex(field);
    // A field the dataset lacks is ignored. An equal value is not written, so the stored cell of
    // an untouched row is left as it is.
    if (f < 0 || set.storedValue(storageRow, f) == value)
        return;
    set.checkValue(f, value);
    set.setStoredValue(storageRow, f, value);
}

void setHeaderAmount(Dataset &header, const QString &field, qint64 value)
{
    // Writes only on a real difference or an empty cell, so a recompute that lands on the same
    // figures leaves the header as it was.
    if (header.value(field).isNull() || amountOf(header.value(field)) != value)
        header.setValue(field, value);
}

// Holds the stored header for this transaction (locking it on servers) while it still has the
// settlement reference and open amount it was read with; tells why not otherwise.
void holdHeader(const QSqlDatabase &db, const StockKind &kind, const QString &company, const QString &number,
                const QVariant &acctNo, const QVariant &open)
{
    // A no-op update. It matches only while the row still exists and, for priced kinds, still
    // carries the loaded settlement reference and open amount (null read as '' and 0).
    QString sql = QStringLiteral("update stock_m set stock_no = stock_no where comp = ? and stock_type = ? "
                                 "and stock_no = ?");
    QVariantList values{company, kind.stockType, number};
    if (kind.priced) {
        sql += QStringLiteral(" and coalesce(acct_no, '') = ? and coalesce(stock_ar, 0) = ?");
        values << acctNo.toString() << amountOf(open);
    }
    if (exec(db, sql, values).numRowsAffected() > 0)
        return;
    // Nothing matched, so the row is gone or has changed. A settlement by payment since loading
    // gets the settled message; a vanished row (invalid value) or any other change gets
    // RowChangedError.
    const QVariant now = scalar(
        db,
        QStringLiteral("select coalesce(acct_no, '') from stock_m where comp = ? and stock_type = ? and stock_no = ?"),
        {company, kind.stockType, number});
    if (now.isValid() && settledByPayment(now))
        throw UserError(settledMessage(number, now.toString().trimmed()));
    throw RowChangedError(QStringLiteral("單據 %1").arg(number));
}

} // namespace

const StockKind &purchaseKind()
{
    static const StockKind kind{QStringLiteral("進貨"), 1, 1, DocumentKind::Purchase, true};
    return kind;
}

const StockKind &purchaseReturnKind()
{
    // Both signs are −1, so a return's quantities and amounts enter with the opposite sign of a
    // purchase.
    static const StockKind kind{QStringLiteral("進貨退回"), -1, -1, DocumentKind::Purchase, true};
    return kind;
}

const StockKind &adjustmentKind()
{
    static const StockKind kind{QStringLiteral("調整"), 0, 1, DocumentKind::StockAdjustment, false};
    return kind;
}

qint64 roundHalfEven(qint64 numerator, qint64 denominator)
{
    qint64 q = numerator / denominator;
    qint64 r = numerator % denominator;
    // Turns truncating division into floor division so that r is never negative: for -5/2, q=-2
    // and r=-1 become q=-3 and r=1. This assumes a positive denominator.
    if (r < 0) {
        --q;
        r += denominator;
    }
    // Now numerator = q × denominator + r with 0 <= r < denominator.
    if (2 * r > denominator || (2 * r == denominator && q % 2 != 0))
        ++q;
    return q;
}

LineFigures productLine(const StockKind &kind, const QVariant &cost, const QVariant &listPrice)
{
    LineFigures line;
    line.quantity = 1;
    line.listPrice = wholeOf(listPrice).value_or(0);
    line.price = wholeOf(cost);
    line.discount = 0;
    line.stockNum = kind.stockDirection;
    // With a non-whole cost the price stays empty and quantityOrPriceChanged returns early,
    // leaving the amount empty.
    quantityOrPriceChanged(kind, line);
    return line;
}

void quantityOrPriceChanged(const StockKind &kind, LineFigures &line)
{
    if (!line.quantity || !line.price)
        return;
    line.amount = *line.price * *line.quantity;
    const qint64 list = line.listPrice.value_or(0);
    // The discount is the price as a percentage of the list price. For example, a price of 85 on a
    // list of 120 is 8500/120 = 70.83, stored as 71. A zero or missing list price gives 0.
    line.discount = list == 0 ? 0 : roundHalfEven(*line.price * 100, list);
    line.stockNum = *line.quantity * kind.stockDirection;
    line.stockAcct = *line.amount * kind.moneySign;
}

void discountChanged(const StockKind &kind, LineFigures &line)
{
    const qint64 list = line.listPrice.value_or(0);
    if (list == 0) {
        line.discount = 0;
        return;
    }
    // The discount sets the price: a list of 250 at 85 gives 21250/100 = 212.5, rounded to the
    // even 212. An empty discount counts as 0.
    line.price = roundHalfEven(list * line.discount.value_or(0), 100);
    quantityOrPriceChanged(kind, line);
}

LineFigures lineFigures(const Dataset &lines)
{
    const auto get = [&](const char *field) { return wholeOf(lines.value(QLatin1String(field))); };
    // The braces fill LineFigures in member order, matching the field pairs that setLineFigures
    // uses.
    return {get("item_q"), get("item_p0"),   get("item_dis"),  get("item_p"),
            get("item_s"), get("stock_num"), get("stock_acct")};
}

void setLineFigures(Dataset &lines, const LineFigures &figures)
{
    const std::pair<const char *, const std::optional<qint64> *> cells[] = {
        {"item_q", &figures.quantity},     {"item_p0", &figures.listPrice}, {"item_dis", &figures.discount},
        {"item_p", &figures.price},        {"item_s", &figures.amount},     {"stock_num", &figures.stockNum},
        {"stock_acct", &figures.stockAcct}};
    const LineFigures was = lineFigures(lines);
    // Comparison is by whole values, so a cell holding "12.0" for 12 is not rewritten, and only
    // the cells that differ are set.
    if (was == figures)
        return;
    for (const auto &[field, value] : cells)
        if (wholeOf(lines.value(QLatin1String(field))) != *value)
            lines.setValue(QLatin1String(field), cell(*value));
}

StockTotals stockTotals(const StockKind &kind, qint64 linesSum, const QString &invoiceKind, qint64 option, qint64 cash)
{
    StockTotals t;
    t.option = option;
    t.sum = linesSum;
    if (invoiceKind == QStringLiteral("外加")) {
        t.tax = businessTax(linesSum, true);
    } else if (invoiceKind == QStringLiteral("內含")) {
        // 100/105 = 20/21: an odd denominator, so the net is never a half.
        t.sum = roundHalfAway(linesSum * 20, 21);
        t.tax = linesSum - t.sum;
    }
    t.total = t.option + t.sum + t.tax;
    // Negative cash counts as none. The amount settled at once is capped at the total and the
    // excess is change: a total of 1000 with 1200 paid settles 1000 and returns 200.
    const qint64 paid = std::max<qint64>(0, cash);
    t.settledAtOnce = std::max<qint64>(0, std::min(paid, t.total));
    t.change = paid - t.settledAtOnce;
    t.acct = t.total * kind.moneySign;
    t.open = (t.total - t.settledAtOnce) * kind.moneySign;
    return t;
}

QString lineNumber(int position)
{
    return QStringLiteral("%1").arg(position, 2, 10, QLatin1Char('0'));
}

bool settledByPayment(const QVariant &acctNo)
{
    const QString text = acctNo.toString().trimmed();
    // A blank reference or the kUnsettled marker means no payment has settled the document.
    return !text.isEmpty() && text != kUnsettled;
}

QString settledMessage(const QString &number, const QString &payment)
{
    return QStringLiteral("單據 %1 已由廠商付款 %2 結帳，只能修改備註、發票號碼及負責業務，也不可以刪除!")
        .arg(number, payment);
}

StockTotals recomputeStockTotals(const StockKind &kind, Dataset &header, Dataset &lines)
{
    if (lines.isEditing())
        lines.post();
    const int product = lines.fieldIndex(QStringLiteral("item_no"));
    // Remembers the current line by storage row, because deleting rows shifts the visible row
    // numbers.
    const int current = lines.isEmpty() ? -1 : lines.storageRowAt(lines.recNo());
    // Lines without a product are deleted from the end backwards, so the rows not yet visited keep
    // their numbers.
    for (int row = lines.recordCount() - 1; row >= 0; --row) {
        if (!lines.valueAt(row, product).toString().trimmed().isEmpty())
            continue;
        lines.moveTo(row);
        lines.deleteRecord();
    }
    qint64 sum = 0;
    const int amount = lines.fieldIndex(QStringLiteral("item_s"));
    for (int row = 0; row < lines.recordCount(); ++row) {
        sum += amountOf(lines.valueAt(row, amount));
        if (lines.storageRowAt(row) == current)
            lines.moveTo(row);
    }
    // Unpriced kinds return default totals and leave the header untouched.
    if (!kind.priced)
        return {};
    const StockTotals t = stockTotals(kind, sum, header.text(QStringLiteral("stock_invtype")),
                                      amountOf(header.value(QStringLiteral("stock_option"))),
                                      amountOf(header.value(QStringLiteral("stock_re"))));
    setHeaderAmount(header, QStringLiteral("stock_option"), t.option);
    setHeaderAmount(header, QStringLiteral("stock_sum"), t.sum);
    setHeaderAmount(header, QStringLiteral("stock_text"), t.tax);
    setHeaderAmount(header, QStringLiteral("stock_total"), t.total);
    setHeaderAmount(header, QStringLiteral("stock_re1"), t.settledAtOnce);
    setHeaderAmount(header, QStringLiteral("stock_acct"), t.acct);
    setHeaderAmount(header, QStringLiteral("stock_ar"), t.open);
    return t;
}

QVariantMap productRow(const QSqlDatabase &db, const QString &itemNo)
{
    QVariantMap row;
    if (itemNo.trimmed().isEmpty())
        return row;
    // Keys are the lowercased column names of the first row. A blank or unknown item leaves the
    // map empty.
    QSqlQuery q = exec(db, QStringLiteral("select item_no, item_name, item_cost, item_p0 from item where item_no = ?"),
                       {itemNo.trimmed()});
    if (q.next())
        for (int i = 0; i < 4; ++i)
            row.insert(q.record().fieldName(i).toLower(), q.value(i));
    return row;
}

QString listedWarehouse(const QSqlDatabase &db, const QString &company, const QString &store)
{
    // An unlisted store gives an invalid value and so an empty string.
    return scalar(db, QStringLiteral("select store_no from store where comp = ? and store_no = ?"), {company, store})
        .toString();
}

bool saveStockDocument(const StockKind &kind, const QString &company, Dataset &header, Dataset &lines)
{
    if (lines.isEditing())
        lines.post();
    if (header.isEditing())
        header.post();
    const int headerRow = header.storageRowAt(header.recNo());
    const bool isNew = header.rowStatus(headerRow) == Dataset::RowStatus::Inserted;
    // Loaded values, not edited ones, decide settlement and are what holdHeader later checks
    // against the database.
    const QVariant loadedAcctNo = header.loadedValue(headerRow, header.fieldIndex(QStringLiteral("acct_no")));
    const QVariant loadedOpen = header.loadedValue(headerRow, header.fieldIndex(QStringLiteral("stock_ar")));
    const QString loadedNo = header.loadedValue(headerRow, header.fieldIndex(QStringLiteral("stock_no"))).toString();
    // Only existing priced documents can be settled; a new document is checked and filled in as
    // usual.
    const bool settled = !isNew && kind.priced && settledByPayment(loadedAcctNo);
    const QSqlDatabase db = header.database();

    if (settled) {
        // A settled document may change only the free header fields. Any line insertion or edit
        // refuses the save.
        if (changedBeyond(header, freeOfSettlement()) || changedBeyond(lines, {}))
            throw UserError(settledMessage(loadedNo, loadedAcctNo.toString().trimmed()));
    } else {
        if (kind.priced && header.text(QStringLiteral("stock_ip")).trimmed().isEmpty())
            throw UserError(QStringLiteral("客戶編號不可以為空!"));
        if (header.text(QStringLiteral("stock_store")).trimmed().isEmpty())
            throw UserError(QStringLiteral("倉庫編號不可以為空!"));
        // Recomputing before the emptiness check drops product-less lines, so a document with only
        // blank lines is refused.
        recomputeStockTotals(kind, header, lines);
        if (lines.isEmpty())
            throw UserError(QStringLiteral("產品內容不可以為空!"));
        if (header.text(QStringLiteral("stock_type")) != kind.stockType)
            header.setValue(QStringLiteral("stock_type"), kind.stockType);
        if (kind.priced) {
            if (header.value(QStringLiteral("acct_type")).isNull() ||
                amountOf(header.value(QStringLiteral("acct_type"))) != kind.moneySign)
                header.setValue(QStringLiteral("acct_type"), kind.moneySign);
            // A new priced document starts with the kUnsettled marker rather than a blank
            // reference.
            if (isNew && header.text(QStringLiteral("acct_no")).trimmed().isEmpty())
                header.setValue(QStringLiteral("acct_no"), kUnsettled);
        }
        if (header.isEditing())
            header.post();
    }

    // Unpriced documents put only a warehouse listed for the company on their lines; an unlisted
    // one becomes empty.
    const QString warehouse = kind.priced ? header.text(QStringLiteral("stock_store"))
                                          : listedWarehouse(db, company, header.text(QStringLiteral("stock_store")));
    const auto numberLines = [&](const QString &number) {
        const int q = lines.fieldIndex(QStringLiteral("item_q"));
        const int p = lines.fieldIndex(QStringLiteral("item_p"));
        const int num = lines.fieldIndex(QStringLiteral("stock_num"));
        for (int row = 0; row < lines.recordCount(); ++row) {
            const int r = lines.storageRowAt(row);
            setIfDifferent(lines, r, QStringLiteral("comp"), company);
            setIfDifferent(lines, r, QStringLiteral("stock_type"), kind.stockType);
            setIfDifferent(lines, r, QStringLiteral("stock_no"), number);
            // Line numbers follow visible order, so after deletions they stay consecutive from
            // "01".
            setIfDifferent(lines, r, QStringLiteral("stock_sn"), lineNumber(row + 1));
            setIfDifferent(lines, r, QStringLiteral("stock_date"), header.value(QStringLiteral("stock_date")));
            setIfDifferent(lines, r, QStringLiteral("stock_store"), warehouse);
            if (kind.priced) {
                const qint64 quantity = amountOf(lines.storedValue(r, q));
                // Priced lines recompute their amount as price × quantity, with the stock and
                // money signs applied. Unpriced lines take their quantity from stock_num.
                const qint64 amount = amountOf(lines.storedValue(r, p)) * quantity;
                setIfDifferent(lines, r, QStringLiteral("item_s"), amount);
                setIfDifferent(lines, r, QStringLiteral("stock_num"), quantity * kind.stockDirection);
                setIfDifferent(lines, r, QStringLiteral("stock_acct"), amount * kind.moneySign);
            } else {
                setIfDifferent(lines, r, QStringLiteral("item_q"), amountOf(lines.storedValue(r, num)));
            }
        }
    };
    if (!settled) {
        // A settled save leaves the lines unnumbered and unchanged, as changedBeyond required.
        numberLines(header.text(QStringLiteral("stock_no")));
        // The totals again, from the amounts the lines now hold.
        recomputeStockTotals(kind, header, lines);
        if (header.isEditing())
            header.post();
    }

    QStringList products;
    for (int row = 0; row < lines.recordCount(); ++row)
        products << lines.valueAt(row, lines.fieldIndex(QStringLiteral("item_no"))).toString().trimmed();
    products.removeDuplicates();

    NumberedSave how;
    // Renumbers the lines with the fresh number passed in, so they carry the same key as their
    // header.
    how.follow = [&](const QString &, const QString &fresh) { numberLines(fresh); };
    how.beforeWrite = [&] {
        // Existing documents, settled ones included, are held and re-checked against their loaded
        // values before anything is written.
        if (!isNew)
            holdHeader(db, kind, company, loadedNo, loadedAcctNo, loadedOpen);
        else if (dialectOf(db) == Dialect::PostgreSQL)
            // Purchases and returns share a day's numbers but not a unique key: new documents of a
            // company's day are numbered one at a time. (The embedded database has one writer anyway.)
            exec(
                db, QStringLiteral("select pg_advisory_xact_lock(hashtext(?))"),
                {QStringLiteral("stock_m|%1|%2")
                     .arg(company, dayStem(numberingRule(kind.numbering), header.text(QStringLiteral("stock_date"))))});
        if (settled)
            return;
        for (const QString &product : products)
            if (!scalar(db, QStringLiteral("select count(*) from item where item_no = ?"), {product}).toInt())
                throw UserError(QStringLiteral("產品編號 %1 不存在，單據沒有存檔!").arg(product));
    };
    return applyNumbered(numberingRule(kind.numbering), company, header, {&lines}, how);
}

std::optional<QString> stockDeleteRefusal(const StockKind &kind, const QVariant &acctNo, const QVariant &openAmount,
                                          const QString &number)
{
    if (!kind.priced)
        return std::nullopt;
    // The payment reference is checked first, so its message names the payment. A zero open amount
    // without a payment is refused as already settled.
    if (settledByPayment(acctNo))
        return settledMessage(number, acctNo.toString().trimmed());
    if (amountOf(openAmount) == 0)
        return QStringLiteral("已結帳不可以刪除!");
    return std::nullopt;
}

void deleteStockDocument(const StockKind &kind, const QSqlDatabase &db, const QString &company, const QString &number,
                         const QVariant &loadedAcctNo, const QVariant &loadedOpen)
{
    if (const auto why = stockDeleteRefusal(kind, loadedAcctNo, loadedOpen, number))
        throw UserError(*why);
    TransactionGuard guard(db);
    // Inside the transaction the header must still match what was loaded, or the delete stops
    // before removing anything.
    holdHeader(db, kind, company, number, loadedAcctNo, loadedOpen);
    const QVariantList key{company, kind.stockType, number};
    // Lines are deleted before the header. A throw before commit leaves the guard uncommitted.
    exec(db, QStringLiteral("delete from stock_item where comp = ? and stock_type = ? and stock_no = ?"), key);
    exec(db, QStringLiteral("delete from stock_m where comp = ? and stock_type = ? and stock_no = ?"), key);
    guard.commit();
}

} // namespace orl

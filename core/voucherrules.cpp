/*
 * Turns a membership document into a voucher without touching a database. Per-kind descriptions
 * say which table and columns a kind reads, and the amount-code table maps a settings row's code
 * to one document column. The numbering helpers build a prefix from a date, then find or format
 * the running number after it. buildVoucher joins these: it takes the summary, party and origin
 * from the kind's columns and makes one line per settings row from amountForCode. The transfer
 * code supplies the rows, number and date and does all reading and writing.
 */
#include "voucherrules.h"

#include "usererror.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace orl {

namespace {

// clang-format off
const VoucherSourceDef kSources[] = {
    {VoucherKind::Fee, "S3", "會費", "stock_m", "stock_no", "stock_date", "stock_type", "會費", "stock_ip",
     "stock_no", nullptr, "廠商", false},
    {VoucherKind::ServiceCharge, "S2", "服務費用", "service_m", "ser_no", "ser_date", nullptr, nullptr, nullptr,
     "ser_no", nullptr, nullptr, false},
    {VoucherKind::ServiceReceipt, "S1", "服務收款", "service_ar", "ser_no", "ser_date", nullptr, nullptr, nullptr,
     "ser_no", "sn", nullptr, false},
    {VoucherKind::Receipt, "O2", "應收", "acct_m", "acct_no", "acct_date", "acct_type", "應收", "acct_ip",
     "acct_no", nullptr, "客戶", true},
    {VoucherKind::Prepayment, "B1", "預付費用", "premoney", "par_no", "par_date", nullptr, nullptr, "par_ip",
     "par_name", nullptr, "客戶", false},
};

// Entries are searched in order and the first whose kind code and code both match wins. One column
// can feed several codes, and voucherAmountColumns lists it once. A BelowZero or AboveZero entry
// yields the column's amount only when it has that sign, and 0 otherwise.
const std::vector<AmountCode> kAmountCodes = {
    {"S3", "0001", "stock_total", AmountCode::Any},
    {"S3", "0002", "stock_sum", AmountCode::Any},
    {"S3", "0003", "stock_text", AmountCode::Any},
    {"S3", "0004", "stock_option", AmountCode::Any},
    {"S3", "0005", "stock_re1", AmountCode::Any},
    {"S3", "0006", "stock_re1", AmountCode::Any},
    {"S3", "10001", "stock_total", AmountCode::BelowZero},
    {"S3", "10002", "stock_total", AmountCode::BelowZero},
    {"S3", "10003", "stock_total", AmountCode::AboveZero},
    {"S3", "10004", "stock_total", AmountCode::AboveZero},
    {"S2", "0001", "ser_total", AmountCode::Any},
    {"S2", "0002", "ser_total", AmountCode::Any},
    {"S2", "0003", "ser_total", AmountCode::Any},
    {"S2", "0004", "ser_total", AmountCode::Any},
    {"S1", "0001", "ser_num", AmountCode::Any},
    {"S1", "0002", "ser_num", AmountCode::Any},
    {"S1", "0003", "ser_num", AmountCode::Any},
    {"S1", "0004", "ser_num", AmountCode::Any},
    {"O2", "000006", "acct_money", AmountCode::Any},
    {"O2", "000005", "acct_other", AmountCode::Any},
    {"O2", "000200", "acct_cash", AmountCode::Any},
    {"O2", "000100", "acct_checknum", AmountCode::Any},
    {"B1", "0001", "par_ar", AmountCode::Any},
    {"B1", "0002", "par_ar", AmountCode::Any},
};

// The columns each tab lists, after rid.
const char *const kListColumns[] = {
    "stock_date, stock_no, stock_ip, stock_name, stock_sum, stock_text, stock_total, finc_no",
    "ser_date, ser_no, ser_sum, ser_text, ser_total, finc_no",
    "sn, ser_date, ser_no, ser_num, finc_no",
    "acct_type, acct_date, acct_no, acct_ip, acct_other, acct_name, acct_money, acct_cash, acct_checknum, finc_no",
    "par_no, par_date, par_ip, par_name, par_ar, finc_no",
};
// Like kListColumns, this is indexed by int(kind), so both arrays must keep the enum's order.
const char *const kListOrder[] = {
    "stock_type, stock_date, stock_no, stock_ip",
    "ser_date, ser_no",
    "ser_date, ser_no",
    "acct_date, acct_no, acct_ip",
    "par_no, par_date, par_ip",
};
// clang-format on

QString latin(const char *s)
{
    return QString::fromLatin1(s);
}

} // namespace

const VoucherSourceDef &voucherSource(VoucherKind kind)
{
    // kSources is indexed by the enum value, so its rows must stay in VoucherKind's order and kind
    // must be one of the five enumerators.
    return kSources[int(kind)];
}

QStringList voucherTextColumns(VoucherKind kind)
{
    const VoucherSourceDef &s = voucherSource(kind);
    // finc_no comes first so every read includes the stamp that tells whether a document was
    // already transferred.
    QStringList columns{QStringLiteral("finc_no")};
    // Null columns are skipped and a column used in two roles is listed once: for the fee kind
    // stock_no is both number and origin, giving finc_no, stock_no, stock_date, stock_type,
    // stock_ip.
    for (const char *c : {s.numberColumn, s.dateColumn, s.typeColumn, s.partyColumn, s.originColumn, s.lineColumn})
        if (c && !columns.contains(latin(c)))
            columns << latin(c);
    return columns;
}

QStringList voucherAmountColumns(VoucherKind kind)
{
    QStringList columns;
    // Keeps the table's order and drops repeats, so the ten S3 codes need only five columns.
    for (const AmountCode &a : kAmountCodes)
        if (a.kindCode == QLatin1String(voucherSource(kind).code) && !columns.contains(latin(a.column)))
            columns << latin(a.column);
    return columns;
}

QString voucherTransferDoneText(qsizetype documents, qsizetype vouchers)
{
    const QString done = QStringLiteral("拋轉完畢!\n");
    // Zero documents gets its own wording instead of a count of 0.
    if (documents == 0)
        return done + QStringLiteral("沒有未拋轉的單據, 未產生傳票.");
    return done + QStringLiteral("%1 張單據轉成 %2 張傳票.").arg(documents).arg(vouchers);
}

QString voucherDocumentName(VoucherKind kind, const VoucherDocument &doc)
{
    const VoucherSourceDef &s = voucherSource(kind);
    QString name = QStringLiteral("%1 %2").arg(QString::fromUtf8(s.caption), doc.text(s.numberColumn));
    // Only the service receipt sets lineColumn, so only its names carry the line number.
    if (s.lineColumn)
        name += QCoreApplication::translate("orl", " 第 %1 筆").arg(doc.text(s.lineColumn));
    return name;
}

VoucherListQuery voucherListQuery(VoucherKind kind, const QString &company, const QString &from, const QString &to)
{
    const VoucherSourceDef &s = voucherSource(kind);
    VoucherListQuery q;
    // Table and column names come from the constant arrays, never from the caller. The company,
    // type value and dates are bound as placeholders in the same order as q.values.
    q.sql = QStringLiteral("select rid, %1 from %2 where comp = ?").arg(latin(kListColumns[int(kind)]), latin(s.table));
    q.values << company;
    // Kinds whose table holds several document kinds are narrowed to the one the transfer takes,
    // e.g. stock_type = '會費' for fees.
    if (s.typeColumn) {
        q.sql += QStringLiteral(" and %1 = ?").arg(latin(s.typeColumn));
        q.values << QString::fromUtf8(s.typeValue);
    }
    // An empty bound leaves that side open. Bounds are compared as text, so they must be written
    // in the column's own format.
    if (!from.isEmpty()) {
        q.sql += QStringLiteral(" and %1 >= ?").arg(latin(s.dateColumn));
        q.values << from;
    }
    if (!to.isEmpty()) {
        q.sql += QStringLiteral(" and %1 <= ?").arg(latin(s.dateColumn));
        q.values << to;
    }
    q.sql += QStringLiteral(" order by ") + latin(kListOrder[int(kind)]);
    return q;
}

QString voucherPrefix(const VoucherNumbering &numbering, const QDate &date)
{
    QString pattern = numbering.datePattern;
    // YYYY is replaced before YY; otherwise YYYY would become the two-digit year written twice.
    // With mark F and pattern YYMMDD the prefix is F followed by six digits.
    pattern.replace(QLatin1String("YYYY"), date.toString(QStringLiteral("yyyy")));
    pattern.replace(QLatin1String("YY"), date.toString(QStringLiteral("yy")));
    pattern.replace(QLatin1String("MM"), date.toString(QStringLiteral("MM")));
    pattern.replace(QLatin1String("DD"), date.toString(QStringLiteral("dd")));
    return numbering.mark + pattern;
}

qint64 voucherSequence(const QString &number, const QString &prefix, int digits)
{
    // The number must be exactly the prefix plus digits characters. With prefix P and 3 digits,
    // P007 gives 7, while P07, P0007 and Q007 give -1.
    if (digits <= 0 || number.size() != prefix.size() + digits || !number.startsWith(prefix))
        return -1;
    qint64 value = 0;
    // Any non-digit in the tail, as in P0a7, also gives -1, so typed numbers of another form never
    // raise the sequence.
    for (const QChar ch : QStringView(number).mid(prefix.size())) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return -1;
        value = value * 10 + (ch.unicode() - '0');
    }
    return value;
}

QString voucherNumber(const QString &prefix, int digits, qint64 sequence)
{
    const QString text = QString::number(sequence);
    // Zero-padded to digits places: sequence 7 with 3 digits gives P007, while 1000 needs four
    // places and raises UserError instead of producing a longer number.
    if (digits <= 0 || text.size() > digits)
        throw UserError(
            QCoreApplication::translate("orl", "傳票號碼 %1 的 %2 位流水號已用完, 無法拋轉!").arg(prefix).arg(digits));
    return prefix + text.rightJustified(digits, QLatin1Char('0'));
}

QString nextVoucherNumber(const QString &prefix, int digits, const QStringList &stored)
{
    qint64 highest = 0;
    // Non-matching numbers give -1 and lose to the starting 0, so with none of the form the result
    // is sequence 1. Stored P007 and P012 give P013.
    for (const QString &n : stored)
        highest = std::max(highest, voucherSequence(n, prefix, digits));
    return voucherNumber(prefix, digits, highest + 1);
}

QDate voucherDate(const QString &text, bool rocYears)
{
    static const QString format = QStringLiteral("yyyy/MM/dd");
    // Ten characters are read as yyyy/MM/dd. QDate::fromString yields an invalid date for a day
    // that does not exist.
    if (text.size() == 10)
        return QDate::fromString(text, format);
    // With rocYears, a nine-character text takes its first three characters as the year and adds
    // 1911 before the same parse, so a leading 100 becomes 2011.
    if (rocYears && text.size() == 9) {
        bool ok = false;
        const int year = text.left(3).toInt(&ok);
        // toInt also accepts a leading sign, so the first character is checked to be a digit
        // itself.
        if (ok && text.at(0).isDigit())
            return QDate::fromString(QString::number(year + 1911) + text.mid(3), format);
    }
    // Any other length, or nine characters without rocYears, gives an invalid date, which the
    // transfer rejects.
    return QDate();
}

const std::vector<AmountCode> &amountCodes()
{
    return kAmountCodes;
}

std::optional<double> amountForCode(VoucherKind kind, const QString &code, const VoucherDocument &doc)
{
    for (const AmountCode &a : kAmountCodes) {
        if (a.kindCode != QLatin1String(voucherSource(kind).code) || code != QLatin1String(a.code))
            continue;
        // A column missing from the document reads as 0.
        const double amount = doc.amounts.value(latin(a.column));
        // A code with the wrong sign gives 0 rather than nothing. The code counts as known, but
        // buildVoucher drops its line because the converted amount is 0.
        if ((a.sign == AmountCode::BelowZero && !(amount < 0)) || (a.sign == AmountCode::AboveZero && !(amount > 0)))
            return 0.0;
        return amount;
    }
    // nullopt means the code is not listed for this kind at all.
    return std::nullopt;
}

QString voucherSummary(VoucherKind kind, const VoucherDocument &doc)
{
    const VoucherSourceDef &s = voucherSource(kind);
    const QString number = doc.text(s.numberColumn);
    switch (kind) {
    case VoucherKind::Fee:
        // Fees and receipts start with the document's type text, and for a receipt the type is
        // followed by 沖帳 with no space between. The other kinds use the kind's caption.
        return doc.text(s.typeColumn) + QLatin1Char(' ') + number + QStringLiteral(" 轉入");
    case VoucherKind::Receipt:
        return doc.text(s.typeColumn) + QStringLiteral("沖帳 ") + number + QStringLiteral(" 轉入");
    default:
        return QString::fromUtf8(s.caption) + QLatin1Char(' ') + number + QStringLiteral(" 轉入");
    }
}

QString voucherPartyKind(VoucherKind kind)
{
    return QString::fromUtf8(voucherSource(kind).partyKind);
}

QString voucherParty(VoucherKind kind, const VoucherDocument &doc)
{
    return doc.text(voucherSource(kind).partyColumn);
}

QString voucherOrigin(VoucherKind kind, const VoucherDocument &doc)
{
    return doc.text(voucherSource(kind).originColumn);
}

double voucherRate(double stored)
{
    // Rounds to two decimals: 31.456 becomes 3145.6, rounds to 3146 and returns 31.46.
    return std::round(stored * 100.0) / 100.0;
}

Voucher buildVoucher(VoucherKind kind, const VoucherDocument &doc, const std::vector<VoucherSetting> &settings,
                     const VoucherCurrency &currency, const QString &number, const QDate &date)
{
    Voucher v;
    v.number = number;
    v.date = date.toString(QStringLiteral("yyyy/MM/dd"));
    v.summary = voucherSummary(kind, doc);
    v.partyKind = voucherPartyKind(kind);
    v.party = voucherParty(kind, doc);
    v.origin = voucherOrigin(kind, doc);
    // Sorting pointers leaves the caller's settings untouched, and the pointers stay valid because
    // settings is not changed while v is built. stable_sort keeps rows with equal codes in their
    // given order.
    std::vector<const VoucherSetting *> ordered;
    for (const VoucherSetting &s : settings)
        ordered.push_back(&s);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const VoucherSetting *a, const VoucherSetting *b) { return a->code < b->code; });
    for (const VoucherSetting *s : ordered) {
        const bool debit = s->side == QLatin1String("D");
        if (!debit && s->side != QLatin1String("C"))
            continue; // a row of neither side has nowhere to put its amount
        const std::optional<double> amount = amountForCode(kind, s->code, doc);
        if (!amount)
            continue;
        // The line keeps both the document's amount and its value at the rate: an amount of 100 at
        // rate 30.5 converts to 3050.
        const double converted = *amount * currency.rate;
        // A zero converted amount, from a zero amount or a code filtered out by sign, produces no
        // line. sn stays consecutive because it is counted from the lines kept.
        if (converted == 0)
            continue;
        VoucherLine line;
        line.sn = int(v.lines.size()) + 1;
        line.account = s->account;
        line.accountName = s->accountName;
        line.debit = debit;
        line.amount = *amount;
        line.converted = converted;
        v.lines.push_back(line);
        // Negative lines are written but count in neither side's count nor total. At rate 1, a
        // debit of 100 and a debit of -40 give debitCount 1 and debitTotal 100.
        if (line.amount > 0) {
            (debit ? v.debitCount : v.creditCount) += 1;
            (debit ? v.debitTotal : v.creditTotal) += converted;
        }
    }
    return v;
}

} // namespace orl

#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <vector>

namespace orl {

// The documents posted as vouchers into the accounting database, each with its kind code there.
enum class VoucherKind { Fee, ServiceCharge, ServiceReceipt, Receipt, Prepayment };

// What the transfer reads of one kind of document; null columns are not part of it.
struct VoucherSourceDef {
    VoucherKind kind;
    const char *code;    // fmc01c of its settings rows
    const char *caption; // how messages and summaries name the kind
    const char *table;
    const char *numberColumn; // document number
    const char *dateColumn;
    const char *typeColumn; // document kind column, and the kind the transfer takes
    const char *typeValue;
    const char *partyColumn;  // find_obj
    const char *originColumn; // find_orgn
    const char *lineColumn;   // line number of a service receipt
    const char *partyKind;    // find_obj1
    bool rocDates;            // a 9-character date counts as a ROC year
};
const VoucherSourceDef &voucherSource(VoucherKind kind);

// A source document as the transfer reads it again inside its transaction.
struct VoucherDocument {
    qint64 rid = 0;
    QHash<QString, QString> texts;  // by column
    QHash<QString, double> amounts; // by column; an empty amount is 0
    QString text(const char *column) const { return column ? texts.value(QLatin1String(column)) : QString(); }
};

// The columns of a kind's table the transfer reads (rid first, then texts, then amounts).
QStringList voucherTextColumns(VoucherKind kind);
QStringList voucherAmountColumns(VoucherKind kind);
// How a message names a document: "會費 R2405010001", "服務收款 S001 第 2 筆".
QString voucherDocumentName(VoucherKind kind, const VoucherDocument &doc);

// What a finished transfer says: how many documents became how many vouchers, also when there
// was nothing left to transfer.
QString voucherTransferDoneText(qsizetype documents, qsizetype vouchers);

// The list a tab loads: rows of the membership company, dates compared as text when given.
struct VoucherListQuery {
    QString sql;
    QVariantList values;
};
VoucherListQuery voucherListQuery(VoucherKind kind, const QString &company, const QString &from, const QString &to);

// Voucher numbering of the accounting company ("傳票" row of nosetup).
struct VoucherNumbering {
    QString mark = QStringLiteral("F");
    QString datePattern = QStringLiteral("YYMMDD");
    int digits = 3;
};
// The mark followed by the date written by the pattern (YYYY, YY, MM, DD; other characters kept).
QString voucherPrefix(const VoucherNumbering &numbering, const QDate &date);
// The running number of prefix + exactly digits digits; -1 for any other form.
qint64 voucherSequence(const QString &number, const QString &prefix, int digits);
// prefix + sequence zero-padded; a UserError when the sequence needs more digits than there are.
QString voucherNumber(const QString &prefix, int digits, qint64 sequence);
// The number after the highest of the stored ones that has the form; the first when none has.
QString nextVoucherNumber(const QString &prefix, int digits, const QStringList &stored);

// The document's date: "yyyy/mm/dd", or with rocYears also "yyy/mm/dd" of the ROC calendar.
// Invalid when it names no real day.
QDate voucherDate(const QString &text, bool rocYears);

// One amount code of a kind: the column its amount comes from and when it counts.
struct AmountCode {
    const char *kindCode;
    const char *code;
    const char *column;
    enum Sign { Any, BelowZero, AboveZero } sign;
};
const std::vector<AmountCode> &amountCodes();
// The amount a settings row's code takes from the document; nothing for a code not listed for the kind.
std::optional<double> amountForCode(VoucherKind kind, const QString &code, const VoucherDocument &doc);

QString voucherSummary(VoucherKind kind, const VoucherDocument &doc);
QString voucherPartyKind(VoucherKind kind);
QString voucherParty(VoucherKind kind, const VoucherDocument &doc);
QString voucherOrigin(VoucherKind kind, const VoucherDocument &doc);

// A transfer settings row (finset1) of the accounting company.
struct VoucherSetting {
    QString account;     // fmc02c
    QString side;        // fmc04c: "D" debit, "C" credit
    QString accountName; // fmc05c
    QString code;        // fmc07c
};

// The local currency row of the accounting company; the rate as kept, to two decimals.
struct VoucherCurrency {
    QString code;
    double rate = 0;
    QString foreign;
};
double voucherRate(double stored);

struct VoucherLine {
    int sn = 0;
    QString account;
    QString accountName;
    bool debit = true;
    double amount = 0;    // as the document holds it
    double converted = 0; // amount x rate
};

struct Voucher {
    QString number;
    QString date; // yyyy/mm/dd
    QString summary;
    QString partyKind;
    QString party;
    QString origin;
    std::vector<VoucherLine> lines;
    // The sums of the accounting system: lines whose amount is above 0, on each side.
    int debitCount = 0;
    double debitTotal = 0;
    int creditCount = 0;
    double creditTotal = 0;
};

// One voucher from a document: a line per settings row (in code order) whose amount converts to
// something other than 0, numbered from 1, with the header's totals.
Voucher buildVoucher(VoucherKind kind, const VoucherDocument &doc, const std::vector<VoucherSetting> &settings,
                     const VoucherCurrency &currency, const QString &number, const QDate &date);

} // namespace orl

#pragma once

#include "dataset.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <stdexcept>
#include <vector>

namespace orl {

// How one kind of document is numbered: kind letter, date (year form), running number of the day.
struct NumberingRule {
    enum class Year { Minus2000, Minus1911 };
    enum class Match { Contains, StartsWith }; // how the lookup matches the day stem
    QString prefix;
    Year year = Year::Minus2000;
    QString table;
    QString numberColumn;
    QString dateColumn;
    Match match = Match::Contains;
    bool checkAtSave = false; // tell the operator when a save had to renumber
};

enum class DocumentKind { Purchase, StockAdjustment, Prepayment, Enrolment, Charge, Receipt, VendorPayment, Agreement };

const NumberingRule &numberingRule(DocumentKind kind);

// A number that can't be given: a date that isn't "yyyy/mm/dd", or a day whose 99 numbers are used.
class NumberingError : public UserError
{
public:
    using UserError::UserError;
};

// Kind letter + year + month + day of a "yyyy/mm/dd" date. Throws NumberingError.
QString dayStem(const NumberingRule &rule, const QString &date);

// The next number of the day: the stem + the highest running number of the company's documents
// of that stem and day + 1 ("01" for the first). Throws NumberingError, DbError.
QString calnonum(const QSqlDatabase &db, const NumberingRule &rule, const QString &company, const QString &date);

// True when the company already has a document with this number.
bool numberTaken(const QSqlDatabase &db, const NumberingRule &rule, const QString &company, const QString &number);

// What a numbered save does beyond writing the rows.
struct NumberedSave {
    // Carries the rows that depend on a renumbered header (lines, bills, receipts) from its old number
    // to the new one. Unset: the new rows of the lines whose number column held the old number follow.
    std::function<void(const QString &oldNo, const QString &newNo)> follow;
    // Checks made inside the transaction before anything is written, and again before a retry; a
    // throw writes nothing.
    std::function<void()> beforeWrite;
    // Runs inside the transaction once header and lines are written, under their final numbers.
    std::function<void()> afterWrite = {};
};

// Saves a document (header first, then its lines) in one transaction. A new header whose number is
// taken by the time it is written, by the check or by the unique key, gets the next number of its day,
// and its dependent rows follow it; the save goes on. Returns true when it renumbered; the caller
// tells the operator when the rule asks for it. Throws DbError, NumberingError and whatever
// beforeWrite throws.
bool applyNumbered(const NumberingRule &rule, const QString &company, Dataset &header,
                   const std::vector<Dataset *> &lines, const NumberedSave &how = {});

// The message a renumbered save shows in the modules that check at save.
QString renumberedMessage();
QString renumberedTitle();

} // namespace orl

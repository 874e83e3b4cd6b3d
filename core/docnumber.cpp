/*
 * Maps each document kind to its numbering rule, builds a day stem from a date, and finds the next
 * running number by scanning the company's stored numbers of that stem in the rule's table.
 * applyNumbered wraps Dataset::applyUpdates around the header and its lines. Before the write, and
 * again when the write reports a unique-key clash, it gives each inserted header whose number is
 * already taken a fresh number of its day. It then moves the dependent rows to that number,
 * through the caller's follow or the default walk over the lines.
 */
#include "docnumber.h"

#include "sqldialect.h"

#include <QDate>

namespace orl {

// The rules are function-local statics, so the returned reference stays valid for the whole run;
// Enrolment and Charge share one rule.
const NumberingRule &numberingRule(DocumentKind kind)
{
    using Y = NumberingRule::Year;
    using M = NumberingRule::Match;
    static const NumberingRule purchase{"I", Y::Minus2000, "stock_m", "stock_no", "stock_date", M::Contains, true};
    static const NumberingRule adjustment{"S", Y::Minus2000, "stock_m", "stock_no", "stock_date", M::Contains, false};
    static const NumberingRule prepayment{"P", Y::Minus2000, "premoney", "par_no", "par_date", M::Contains, false};
    static const NumberingRule service{"R", Y::Minus2000, "service_m", "ser_no", "ser_date", M::StartsWith, true};
    static const NumberingRule receipt{"A", Y::Minus1911, "acct_m", "acct_no", "acct_date", M::StartsWith, false};
    static const NumberingRule payment{"P", Y::Minus2000, "acct_m", "acct_no", "acct_date", M::Contains, false};
    static const NumberingRule agreement{"", Y::Minus2000, "rent_m", "rent_no", "rent_date", M::Contains, true};
    switch (kind) {
    case DocumentKind::Purchase:
        return purchase;
    case DocumentKind::StockAdjustment:
        return adjustment;
    case DocumentKind::Prepayment:
        return prepayment;
    case DocumentKind::Enrolment:
    case DocumentKind::Charge:
        return service;
    case DocumentKind::Receipt:
        return receipt;
    case DocumentKind::VendorPayment:
        return payment;
    case DocumentKind::Agreement:
        return agreement;
    }
    // Reached only for a value outside the listed enumerators.
    return service;
}

QString dayStem(const NumberingRule &rule, const QString &date)
{
    const QDate d = QDate::fromString(date, QStringLiteral("yyyy/MM/dd"));
    const int base = rule.year == NumberingRule::Year::Minus1911 ? 1911 : 2000;
    // The length check fixes the layout the slicing below relies on; a year at or below the base
    // is refused because it would give a year part of zero or less.
    if (date.size() != 10 || !d.isValid() || d.year() <= base)
        throw NumberingError(QStringLiteral("日期「%1」不是完整的 yyyy/mm/dd 日期，無法編單號。").arg(date));
    // Month and day are copied from the text; e.g. year 2013 under Minus2000 gives "13", so the
    // stem is prefix + "13" + MM + dd.
    return rule.prefix + QString::number(d.year() - base) + date.mid(5, 2) + date.mid(8, 2);
}

QString calnonum(const QSqlDatabase &db, const NumberingRule &rule, const QString &company, const QString &date)
{
    const QString stem = dayStem(rule, date);
    // The rule decides whether the stem may sit anywhere in a stored number or only at its start;
    // the loop below filters the rows again either way.
    const QString pattern = rule.match == NumberingRule::Match::Contains ? likeContains(stem) : likeStartsWith(stem);
    QSqlQuery q = exec(db,
                       QStringLiteral("select %1 from %2 where %1 like ?%3 and comp = ?")
                           .arg(rule.numberColumn, rule.table, QLatin1String(kLikeEscape)),
                       {pattern, company});
    // Only numbers of the form stem + two digits carry a running number of this day.
    int highest = 0;
    while (q.next()) {
        const QString number = q.value(0).toString();
        // With a 7-character stem, only 9-character numbers that begin with the stem count, so
        // longer or foreign numbers that merely contain the stem are skipped.
        if (number.size() != stem.size() + 2 || !number.startsWith(stem))
            continue;
        bool ok = false;
        const int running = number.right(2).toInt(&ok);
        if (ok && running > highest)
            highest = running;
    }
    // A running number of 100 would no longer fit the two-digit layout that the scan above depends
    // on.
    if (highest >= 99)
        throw NumberingError(QStringLiteral("%1 這一天的單號已編到 %2，一天最多 99 張，無法再編號。")
                                 .arg(date, stem + QStringLiteral("99")));
    // The running number is zero-padded to two digits: highest 7 gives "08", and no match gives
    // "01".
    return stem + QStringLiteral("%1").arg(highest + 1, 2, 10, QLatin1Char('0'));
}

bool numberTaken(const QSqlDatabase &db, const NumberingRule &rule, const QString &company, const QString &number)
{
    return scalar(
               db,
               QStringLiteral("select count(*) from %1 where %2 = ? and comp = ?").arg(rule.table, rule.numberColumn),
               {number, company})
               .toInt() > 0;
}

bool applyNumbered(const NumberingRule &rule, const QString &company, Dataset &header,
                   const std::vector<Dataset *> &lines, const NumberedSave &how)
{
    const QSqlDatabase db = header.database();
    const int numberField = header.fieldIndex(rule.numberColumn);
    const int dateField = header.fieldIndex(rule.dateColumn);
    // Only inserted lines follow the header, so rows already stored keep their number.
    auto followLines = [&](const QString &old, const QString &fresh) {
        for (Dataset *line : lines) {
            const int f = line->fieldIndex(rule.numberColumn);
            for (int r = 0; f >= 0 && r < line->storageRowCount(); ++r)
                if (line->rowStatus(r) == Dataset::RowStatus::Inserted && line->storedValue(r, f).toString() == old)
                    line->setStoredValue(r, f, fresh);
        }
    };
    bool renumbered = false;
    auto renumberTaken = [&]() {
        bool changed = false;
        for (int r = 0; r < header.storageRowCount(); ++r) {
            if (header.rowStatus(r) != Dataset::RowStatus::Inserted)
                continue;
            const QString old = header.storedValue(r, numberField).toString();
            // Headers not yet numbered, or whose number is still free, are left alone.
            if (old.isEmpty() || !numberTaken(db, rule, company, old))
                continue;
            // The fresh number is drawn from the header's own stored date, not from its old
            // number.
            const QString fresh = calnonum(db, rule, company, header.storedValue(r, dateField).toString());
            header.setStoredValue(r, numberField, fresh);
            if (how.follow)
                how.follow(old, fresh);
            else
                followLines(old, fresh);
            // changed reports this pass only; renumbered remembers any pass of the whole save for
            // the return value.
            changed = renumbered = true;
        }
        return changed;
    };
    // The header goes first in the list, ahead of its lines.
    std::vector<Dataset *> sets{&header};
    sets.insert(sets.end(), lines.begin(), lines.end());
    Dataset::ApplyHooks hooks;
    hooks.beforeWrite = [&] {
        if (how.beforeWrite)
            how.beforeWrite();
        // The caller's checks run before any renumbering, so a throw from them leaves every number
        // as it was.
        renumberTaken();
    };
    hooks.afterWrite = how.afterWrite;
    // The return is true only when some header got a new number.
    hooks.onUniqueClash = [&](const DbError &) { return renumberTaken(); };
    Dataset::applyUpdates(sets, hooks);
    return renumbered;
}

QString renumberedMessage()
{
    return QStringLiteral("單號重複自動續編!");
}

QString renumberedTitle()
{
    return QStringLiteral("警告");
}

} // namespace orl

#pragma once

#include "dataset.h"
#include "usererror.h"

#include <QString>
#include <QVariantList>

namespace orl::stats {

// What the statistics windows list and sum. Every statement reads only the columns its grid and
// its template show, keeps to one company, and takes what the operator typed as bound values.

struct Statement {
    QString sql;
    QVariantList values;
};

// A period of "yyyy/mm/dd" texts; an empty side sets no limit. Dates compare as text.
struct Period {
    QString from;
    QString to;
};

// The period of two date boxes as typed: a blank box (nothing but the mask) is no limit; a box that
// holds part of a date, or no real day, is refused with the caption of its box.
Period periodOf(const QString &fromText, const QString &toText, const QString &fromCaption = QStringLiteral("期間從"),
                const QString &toCaption = QStringLiteral("到"));

// Lines of charge documents with their header's member: by category, then date.
Statement chargeItemLines(const QString &company, const Period &period, const QString &category);
// The categories of the company's charge items, for the category box.
Statement chargeCategories(const QString &company);

// Charge and enrolment document headers: by member, then date.
Statement memberCharges(const QString &company, const Period &period, const QString &member);
struct MemberChargeTotals {
    qint64 outstanding = 0; // Σ ser_ar
    qint64 received = 0;    // Σ ser_re
    qint64 gross = 0;       // Σ ser_total
};
MemberChargeTotals memberChargeTotals(const Dataset &documents);

// The per-period charges of one class; an empty period lists all of them.
Statement classCharges(const QString &company, const QString &classNo, const QString &classPeriod);
// The periods the class has charges for, in order.
Statement classPeriods(const QString &company, const QString &classNo);
// What the period list offers before a class is picked.
QStringList monthPeriods();

// Tuition receipts ("學費") of a period.
Statement dailyReceipts(const QString &company, const Period &period);

// Fee bills by collection state.
enum class Collection { Open, Collected, All };
Collection collectionOf(const QString &caption); // "未收", "已收", "全部"
struct FeeBillFilter {
    Period period;
    QString memberFrom; // empty: no limit; member numbers compare as text
    QString memberTo;
    Collection collection = Collection::Open;
};
// The fee bills: by member, then due date.
Statement feeBills(const QString &company, const FeeBillFilter &filter);
// The members of those bills (cus_no, cus_add, cus_tel1), read at once for their labels.
Statement feeBillMembers(const QString &company, const FeeBillFilter &filter);
struct FeeTotals {
    qint64 outstanding = 0; // Σ stock_ar
    qint64 total = 0;       // Σ stock_total
    qint64 collected = 0;   // total − outstanding
};
FeeTotals feeTotals(const Dataset &bills);

// Agreements whose expiry date falls in the period, by number.
Statement expiringAgreements(const QString &company, const Period &period);

// The member row a template prints beside a bill or an agreement.
Statement memberOf(const QString &company, const QString &memberNo);

} // namespace orl::stats

#pragma once

#include <QString>
#include <QVariantList>

namespace orl {

// A statement with its bound values.
struct BoundQuery {
    QString sql;
    QVariantList values;
};

// What the member query's panel holds; empty boxes add nothing.
struct MemberCriteria {
    QString name; // matched against the contact name cus_att, labelled 姓名
    QString category;
    QString education;
    QString telephone;
    QString sex;
    QString address;
    QString job;
    QString birthdayFrom; // "mm/dd"; blank or the empty mask "  /  " adds nothing
    QString birthdayTo;
    QString ageFrom; // whole years
    QString ageTo;
};

// Columns the member query lists (cus_att is read for the hand-off, not shown).
extern const char *const kMemberQueryColumns;

// The member query of the company: each filled box narrows by contains, the birthday bounds compare
// "mm/dd", an age bound compares the birth year against year (the year the window opened). Age and
// birthday bounds need a birthday. Ordered by member number. Throws UserError for an age that is no
// whole number or a birthday that is no "mm/dd".
BoundQuery memberQuery(const QString &company, const MemberCriteria &criteria, int year);

// What the phone-visit statistics select: the two dates always bound (a blank date matches no
// visit date), the rest only when filled.
struct VisitCriteria {
    QString dateFrom;
    QString dateTo;
    QString memberCategory;
    QString visitCategory;
    QString memberFrom;
    QString memberTo;
};

// The phone visits of the company joined with their members, named columns only (both tables have
// rid, comp and cus_no), in date order.
BoundQuery visitQuery(const QString &company, const VisitCriteria &criteria);

} // namespace orl

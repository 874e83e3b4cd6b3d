/*
 * Builds parameterized member and visit searches: the SQL text grows by one condition per filled
 * criterion, and each bound value is appended to values. Month/day and age inputs are checked and
 * turned into text bounds, with a UserError naming the field's caption on bad input.
 */
#include "memberquery.h"

#include "sqldialect.h"
#include "telephonesearch.h"
#include "usererror.h"

#include <QDate>
#include <QRegularExpression>

namespace orl {

const char *const kMemberQueryColumns =
    "rid, cus_type, cus_no, cus_name, cus_ename, cus_tel1, cus_tel2, cus_tel3, cus_mail, cus_add, cus_add1, "
    "cus_birth, cus_job, cus_sex, cus_tech, cus_school, cus_id, cus_att";

namespace {

// Text with no digits, such as only separators " / ", counts as not filled in.
bool isBlankMonthDay(const QString &text)
{
    for (const QChar c : text)
        if (c.isDigit())
            return false;
    return true;
}

QString monthDay(const QString &text, const QString &caption)
{
    // Exactly two digits each, so "2/1" is rejected.
    static const QRegularExpression re(QStringLiteral(R"(^(\d\d)/(\d\d)$)"));
    const auto m = re.match(text.trimmed());
    // Any leap year: 02/29 is a birthday too.
    if (!m.hasMatch() || !QDate(2000, m.captured(1).toInt(), m.captured(2).toInt()).isValid())
        throw UserError(QStringLiteral("%1「%2」不是正確的月/日 (例如 12/01)").arg(caption, text));
    // Returned as "MM/dd" so that it compares as text against cus_birth1.
    return text.trimmed();
}

int wholeYears(const QString &text, const QString &caption)
{
    bool ok = false;
    const int years = text.trimmed().toInt(&ok);
    // Accepts whole numbers from 0 to 200 only.
    if (!ok || years < 0 || years > 200)
        throw UserError(QStringLiteral("%1「%2」必須是整數歲數").arg(caption, text));
    return years;
}

} // namespace

BoundQuery memberQuery(const QString &company, const MemberCriteria &c, int year)
{
    BoundQuery q;
    q.sql = QStringLiteral("select %1 from custom where comp = ?").arg(QLatin1String(kMemberQueryColumns));
    q.values << company;
    auto contains = [&](const char *column, const QString &text) {
        // Empty criteria add no condition.
        if (text.isEmpty())
            return;
        q.sql += QStringLiteral(" and ") + searchContains(QLatin1String(column), text, q.values);
    };
    contains("cus_att", c.name);
    contains("cus_type", c.category);
    contains("cus_tech", c.education);
    contains("cus_tel1", c.telephone);
    contains("cus_sex", c.sex);
    contains("cus_add", c.address);
    contains("cus_job", c.job);
    // An empty text sorts before every date, so a bound from above alone would take members
    // without a birthday for the oldest ones.
    const bool birthdayFrom = !isBlankMonthDay(c.birthdayFrom);
    const bool birthdayTo = !isBlankMonthDay(c.birthdayTo);
    if (birthdayFrom || birthdayTo)
        q.sql += QStringLiteral(" and cus_birth1 <> ''");
    if (birthdayFrom) {
        q.sql += QStringLiteral(" and cus_birth1 >= ?");
        q.values << monthDay(c.birthdayFrom, QStringLiteral("生日起"));
    }
    if (birthdayTo) {
        q.sql += QStringLiteral(" and cus_birth1 <= ?");
        q.values << monthDay(c.birthdayTo, QStringLiteral("生日迄"));
    }
    const bool ageFrom = !c.ageFrom.trimmed().isEmpty();
    const bool ageTo = !c.ageTo.trimmed().isEmpty();
    if (ageFrom || ageTo)
        q.sql += QStringLiteral(" and cus_birth <> ''");
    if (ageFrom) {
        q.sql += QStringLiteral(" and cus_birth <= ?");
        // At least N years old means born in or before year Y−N: with N = 30 the bound is
        // (Y−30)/12/31, zero-padded to four digits. Ages are judged by birth year alone, not by
        // the birthday.
        q.values << QStringLiteral("%1/12/31")
                        .arg(year - wholeYears(c.ageFrom, QStringLiteral("年齡起")), 4, 10, QLatin1Char('0'));
    }
    if (ageTo) {
        q.sql += QStringLiteral(" and cus_birth >= ?");
        // At most N years old means born on or after (Y−N)/01/01.
        q.values << QStringLiteral("%1/01/01")
                        .arg(year - wholeYears(c.ageTo, QStringLiteral("年齡迄")), 4, 10, QLatin1Char('0'));
    }
    q.sql += QStringLiteral(" order by cus_no");
    return q;
}

// The date bounds are always bound, even when empty. The left join keeps visits with no matching
// member row, but any member filter below then drops them, since comparisons with NULL are never
// true.
BoundQuery visitQuery(const QString &company, const VisitCriteria &c)
{
    BoundQuery q;
    q.sql = QStringLiteral(
        "select cushis.rid, cushis.his_date, custom.cus_no as cus_no1, custom.cus_name as cus_name1, cushis.his_att, "
        "cushis.his_type, cushis.his_memo, custom.cus_type, custom.cus_tel1, custom.cus_tel2 from cushis left join "
        "custom on (custom.cus_no = cushis.cus_no and custom.comp = cushis.comp) where cushis.comp = ? and "
        "cushis.his_date >= ? and cushis.his_date <= ?");
    q.values << company << c.dateFrom.trimmed() << c.dateTo.trimmed();
    auto equals = [&](const char *column, const char *op, const QString &text) {
        if (text.trimmed().isEmpty())
            return;
        q.sql += QStringLiteral(" and %1 %2 ?").arg(QLatin1String(column), QLatin1String(op));
        q.values << text.trimmed();
    };
    equals("custom.cus_type", "=", c.memberCategory);
    equals("cushis.his_type", "=", c.visitCategory);
    equals("custom.cus_no", ">=", c.memberFrom);
    equals("custom.cus_no", "<=", c.memberTo);
    // rid breaks ties within a date so the order is stable.
    q.sql += QStringLiteral(" order by cushis.his_date, cushis.rid");
    return q;
}

} // namespace orl

/*
 * Member rules over the custom table, with no window: the list query with its optional search, the
 * checks run before a save or a delete, and a two-stage sheet import. planImport reads the sheet
 * and the company's existing numbers and returns a plan without writing. importMembers then checks
 * those numbers again and inserts the plan inside one transaction. Every query here filters on
 * comp, so numbers and references are checked within one company. Column widths come from the
 * custom table's schema, so the checks follow its column definitions.
 */
#include "memberrules.h"

#include "core/schema.h"
#include "core/session.h"
#include "core/sqldialect.h"
#include "core/telephonesearch.h"
#include "core/transaction.h"
#include "core/usererror.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QSqlQuery>

namespace orl::memberrules {

const char *const kListColumns = "rid, cus_no, cus_name, cus_ename, cus_tel1, cus_tel2, cus_tel3, cus_add, "
                                 "cus_school, cus_date, cus_birth, cus_id, cus_type, cus_sex, cus_job, cus_add1, "
                                 "cus_mail";

QString listSql(const QString &search, QVariantList &values, const QString &company)
{
    // values is reset here, so anything the caller passed in is discarded; the company always
    // comes first, and searchContains gets the same list for each searched column after it.
    QString sql = QStringLiteral("select %1 from custom where comp = ?").arg(QLatin1String(kListColumns));
    values = {company};
    if (!search.isEmpty()) {
        // The mobile number too: members are often known by it, and the member browser searches it.
        static const char *const searched[] = {"cus_no",   "cus_name", "cus_birth", "cus_tel1",
                                               "cus_tel2", "cus_add",  "cus_ename"};
        QStringList parts;
        // Each column gives one condition and they are joined with or, so a row matches when any
        // one of the seven columns contains the text.
        for (const char *column : searched)
            parts << searchContains(QLatin1String(column), search, values);
        sql += QStringLiteral(" and (%1)").arg(parts.join(QStringLiteral(" or ")));
    }
    return sql + QStringLiteral(" order by cus_no");
}

QString birthDay(const QString &birth)
{
    // right(5) of "1980/03/15" is "03/15"; a text shorter than five characters comes back whole,
    // and an empty birthday gives an empty day.
    return birth.right(5);
}

bool isBlankDate(const QString &text)
{
    // The mask still holds its slashes, so trimming alone would not find it blank; it is compared
    // as a whole.
    return text.trimmed().isEmpty() || text == QLatin1String("    /  /  ");
}

bool isRealDate(const QString &text)
{
    // The length check comes first, so only a fully padded ten-character text can pass, whatever
    // the format alone would accept.
    return text.size() == 10 && QDate::fromString(text, QLatin1String(Session::kDateFormat)).isValid();
}

std::optional<QString> saveRefusal(const QSqlDatabase &db, const QString &company, const QString &number,
                                   const QString &birth, bool isNew)
{
    // Checks run cheapest first and stop at the first refusal, so the database is asked about
    // duplicates only once the number, its width and the birthday are acceptable.
    if (number.isEmpty())
        return QStringLiteral("客戶編號不可以為空!");
    const int width = findTable(QStringLiteral("custom"))->column(QStringLiteral("cus_no"))->width;
    if (number.size() > width)
        return QStringLiteral("會員編號最多只能輸入 %1 個字!").arg(width);
    if (!isBlankDate(birth) && !isRealDate(birth))
        return QStringLiteral("生日「%1」不是正確的日期，請以 yyyy/mm/dd 輸入!").arg(birth);
    // Only new rows are checked, since a saved member's own row would be counted against it.
    if (isNew &&
        scalar(db, QStringLiteral("select count(*) from custom where comp = ? and cus_no = ?"), {company, number})
                .toInt() > 0)
        return QStringLiteral("客戶編號重覆!");
    return std::nullopt;
}

std::optional<QString> deleteRefusal(const QSqlDatabase &db, const QString &company, const QString &number)
{
    // Everything that names a member by number: each kept row would be left pointing at no one.
    struct Referrer {
        const char *table;
        const char *column;
        const char *refusal;
        const char *feeKind = nullptr; // stock_m holds other documents as well
    };
    // Each entry becomes one count query; for stock_m, stock_type = ? is added with feeKind, so
    // other documents kept in stock_m do not block a delete.
    static const Referrer referrers[] = {
        {"student_class", "class_userno", "已有報名紀錄不可刪除!"},
        {"stock_m", "stock_ip", "已有會費不可刪除!", "會費"},
        {"rent_m", "rent_ip", "已有會費合約不可刪除!"},
        {"service_m", "ser_ip", "已有收費或報名單據不可刪除!"},
        {"premoney", "par_ip", "已有預收款不可刪除!"},
        {"student_active", "class_userno", "已有活動紀錄不可刪除!"},
    };
    QStringList found;
    // Every referrer is queried even after a hit, so all refusals appear at once, one per line: a
    // member with enrolments and prepayments gets two lines.
    for (const Referrer &r : referrers) {
        QString sql = QStringLiteral("select count(*) from %1 where comp = ? and %2 = ?")
                          .arg(QLatin1String(r.table), QLatin1String(r.column));
        QVariantList values{company, number};
        if (r.feeKind) {
            sql += QStringLiteral(" and stock_type = ?");
            values << QString::fromUtf8(r.feeKind);
        }
        if (scalar(db, sql, values).toInt() > 0)
            found << QString::fromUtf8(r.refusal);
    }
    if (found.isEmpty())
        return std::nullopt;
    return found.join(QLatin1Char('\n'));
}

const std::vector<ImportColumn> &importColumns()
{
    // Order matters: planImport reads the member number from the first entry and the birthday from
    // index 8, and each added row's values follow this order.
    static const std::vector<ImportColumn> columns{
        {"編號", "cus_no"},       {"姓名", "cus_name"},       {"法名", "cus_ename"},    {"連絡地址", "cus_add"},
        {"戶籍地址", "cus_add1"}, {"電話", "cus_tel1"},       {"手機", "cus_tel2"},     {"公司電話", "cus_tel3"},
        {"生日", "cus_birth"},    {"身份字號", "cus_id"},     {"教育程度", "cus_tech"}, {"類別", "cus_type"},
        {"性別", "cus_sex"},      {"服務單位", "cus_school"}, {"職稱", "cus_job"},      {"mail", "cus_mail"},
    };
    return columns;
}

namespace {

// A birthday as a sheet may hold it: "yyyy/mm/dd", "yyyy-mm-dd", or a day number of the sheet's calendar.
QString sheetDate(const QString &text)
{
    QString t = text.trimmed();
    bool isNumber = false;
    const int serial = t.toInt(&isNumber);
    // A positive whole number below the limit is taken as a day count from 1899/12/30, so 1 gives
    // 1899/12/31. Other text has its dashes turned into slashes and is parsed with one-digit month
    // and day allowed. Text that still fails comes back unchanged for isRealDate to reject.
    if (isNumber && serial > 0 && serial < 2958466)
        return Session::dateText(QDate(1899, 12, 30).addDays(serial));
    t.replace(QLatin1Char('-'), QLatin1Char('/'));
    const QDate d = QDate::fromString(t, QStringLiteral("yyyy/M/d"));
    return d.isValid() ? Session::dateText(d) : t;
}

QSet<QString> memberNumbers(const QSqlDatabase &db, const QString &company)
{
    QSet<QString> numbers;
    // Read once into a set, so each sheet row's duplicate check is a lookup, not a query.
    QSqlQuery q = exec(db, QStringLiteral("select cus_no from custom where comp = ?"), {company});
    while (q.next())
        numbers.insert(q.value(0).toString());
    return numbers;
}

} // namespace

ImportPlan planImport(const QSqlDatabase &db, const QString &company, const SheetTable &sheet)
{
    const auto &columns = importColumns();
    const TableDef *custom = findTable(QStringLiteral("custom"));
    std::vector<int> at;
    ImportPlan plan;
    // Every heading must be present, and the first missing one throws before any row is read.
    // at[i] holds the sheet column of importColumns()[i].
    for (const ImportColumn &c : columns) {
        const int i = sheet.column(QString::fromUtf8(c.heading));
        if (i < 0)
            throw SheetError(QStringLiteral("工作表 custom 缺少欄位「%1」").arg(QString::fromUtf8(c.heading)));
        at.push_back(i);
        plan.fields << QLatin1String(c.field);
    }
    // Three computed fields follow the sheet fields, and each accepted row gets its values in the
    // same order: the birthday's month and day, the company and "1".
    plan.fields << QStringLiteral("cus_birth1") << QStringLiteral("comp") << QStringLiteral("cus_level");
    const QSet<QString> known = memberNumbers(db, company);
    QHash<QString, int> firstRow; // numbers met in the sheet, with their first row

    for (const SheetRow &row : sheet.rows) {
        QStringList reasons;
        // The number reasons exclude each other: a number already in the company is not also
        // reported as repeated.
        const QString number = SheetTable::cell(row, at[0]).trimmed();
        if (number.isEmpty())
            reasons << QStringLiteral("編號空白");
        else if (known.contains(number))
            reasons << QStringLiteral("編號 %1 已有會員").arg(number);
        else if (firstRow.contains(number))
            reasons << QStringLiteral("編號 %1 與第 %2 列重複").arg(number).arg(firstRow.value(number));
        // The first row with a number is remembered even when that row is itself left out. So
        // number A01 on sheet rows 2 and 5 leaves row 5 out with a reference to row 2.
        if (!number.isEmpty() && !firstRow.contains(number))
            firstRow.insert(number, row.number);

        QVariantList values;
        // All columns are checked even after a reason is found, so one row can list several
        // reasons, joined by "；".
        for (size_t i = 0; i < columns.size(); ++i) {
            QString v = SheetTable::cell(row, at[i]).trimmed();
            const QString field = QLatin1String(columns[i].field);
            const QString heading = QString::fromUtf8(columns[i].heading);
            if (field == QLatin1String("cus_birth") && !v.isEmpty()) {
                // The converted birthday replaces the sheet text, so the width check and the
                // stored value both use it.
                v = sheetDate(v);
                if (!isRealDate(v))
                    reasons << QStringLiteral("生日「%1」不是日期").arg(v);
            }
            const int width = custom->column(field)->width;
            // A schema width of 0 is treated as no limit.
            if (width > 0 && v.size() > width)
                reasons << QStringLiteral("「%1」超過 %2 個字").arg(heading).arg(width);
            values << v;
        }
        if (!reasons.isEmpty()) {
            plan.problems.push_back({row.number, reasons.join(QStringLiteral("；"))});
            continue;
        }
        // values[8] is the converted birthday, since cus_birth is the ninth import column.
        values << birthDay(values[8].toString()) << company << QStringLiteral("1");
        plan.members.push_back(std::move(values));
    }
    return plan;
}

QStringList problemLines(const ImportPlan &plan)
{
    QStringList lines;
    for (const ImportProblem &p : plan.problems)
        lines << QStringLiteral("第 %1 列：%2").arg(p.row).arg(p.reason);
    return lines;
}

int importMembers(const QSqlDatabase &db, const QString &company, const ImportPlan &plan)
{
    if (plan.members.empty())
        return 0;
    TransactionGuard guard(db);
    // Another operator may have added one of the numbers since the sheet was checked.
    const QSet<QString> known = memberNumbers(db, company);
    // Every row is checked before any insert, so a clash refuses the whole import, not part of it.
    for (const QVariantList &m : plan.members)
        if (known.contains(m.front().toString()))
            throw UserError(
                QStringLiteral("編號 %1 剛由其他使用者新增，沒有匯入任何會員。請重新轉入。").arg(m.front().toString()));
    QSqlQuery insert(db);
    insert.prepare(insertStatement(*findTable(QStringLiteral("custom")), plan.fields));
    for (const QVariantList &m : plan.members) {
        for (const QVariant &v : m)
            insert.addBindValue(v);
        if (!insert.exec())
            throw DbError(insert.lastError(), insert.lastQuery());
    }
    // Commit is reached only after every insert has succeeded; any throw before it leaves the
    // guard uncommitted.
    guard.commit();
    return int(plan.members.size());
}

} // namespace orl::memberrules

/*
 * Helpers that the course windows share: a toolbar rule set, a button factory, and three passes
 * over datasets that Tclass_base's save runs. removeIncomplete runs after the pages post and
 * before the updates are applied. carryKey runs after the header has posted, so a new course's
 * code is already in it. checkEnrolmentRows runs as the check inside the save's transaction and
 * stops the save by throwing UserError.
 */
#include "coursewindows.h"

#include "framework/uifonts.h"

#include "core/courses.h"
#include "core/dataset.h"

#include <QPushButton>

namespace orl {

// Unlike Tclass_base::buttonRules, Insert and Delete carry an empty state set here, as Print does
// in both.
const std::vector<ButtonRule> &editOnlyButtonRules()
{
    using B = ToolButton;
    // Built once and returned by reference, so every caller shares the same vector.
    static const std::vector<ButtonRule> rules{
        {B::Prior, InBrowse, Right::None, true},
        {B::Next, InBrowse, Right::None, false, true},
        {B::Insert, 0},
        {B::Delete, 0},
        {B::Post, InEdit | InInsert, Right::Save},
        {B::Cancel, InEdit | InInsert},
        {B::Print, 0},
    };
    return rules;
}

QPushButton *courseButton(const QString &caption, QWidget *parent, const QString &accessible)
{
    auto *b = new QPushButton(caption, parent);
    // An empty accessible name falls back to the caption: courseButton("會員瀏覽", nullptr) is known
    // as 會員瀏覽, while courseButton("刪除", p, "刪除報名") is known as 刪除報名.
    b->setAccessibleName(accessible.isEmpty() ? caption : accessible);
    b->setFont(uiFont(9));
    return b;
}

void removeIncomplete(Dataset &rows, const QString &keyField)
{
    const int key = rows.fieldIndex(keyField);
    // Walking from the last row down means that deleting row r leaves the indexes of the rows
    // still to be checked unchanged.
    for (int r = rows.recordCount() - 1; r >= 0; --r) {
        // Whitespace counts as empty: a key of "  " trims to nothing, so that row is deleted.
        if (!rows.valueAt(r, key).toString().trimmed().isEmpty())
            continue;
        // deleteRecord works on the current row, so the row is made current first.
        rows.moveTo(r);
        rows.deleteRecord();
    }
}

void carryKey(Dataset &rows, const Dataset &header, const QStringList &fields)
{
    for (const QString &f : fields) {
        const int field = rows.fieldIndex(f);
        const QVariant value = header.value(f);
        // Only rows marked Inserted take the header's value. Rows already stored keep theirs, and
        // a value is written only where it differs.
        for (int r = 0; r < rows.storageRowCount(); ++r)
            if (rows.rowStatus(r) == Dataset::RowStatus::Inserted && rows.storedValue(r, field) != value)
                rows.setStoredValue(r, field, value);
    }
}

// For each Deleted or Modified row, the row is read again by rid and compared with its pending
// values. A deleted row, or one whose member or fee changed, must pass enrolmentRowRefusal. A row
// whose member changed, and each inserted row, must also pass memberRefusal. Unchanged rows are
// skipped.
void checkEnrolmentRows(Dataset &rows, const QString &comp)
{
    const QSqlDatabase db = rows.database();
    const int rid = rows.fieldIndex(QStringLiteral("rid"));
    const int member = rows.fieldIndex(QStringLiteral("class_userno"));
    const int fee = rows.fieldIndex(QStringLiteral("class_p"));
    const int charged = rows.fieldIndex(QStringLiteral("class_acct"));
    for (int r = 0; r < rows.storageRowCount(); ++r) {
        const Dataset::RowStatus status = rows.rowStatus(r);
        const QString number = rows.storedValue(r, member).toString().trimmed();
        if (status == Dataset::RowStatus::Deleted || status == Dataset::RowStatus::Modified) {
            QSqlQuery q = exec(db,
                               QStringLiteral("select ser_no, class_userno, class_p, class_acct from student_class "
                                              "where rid = ?"),
                               {rows.storedValue(r, rid)});
            if (!q.next())
                continue; // gone meanwhile: the write reports the changed row
            const bool memberChanged = q.value(1).toString().trimmed() != number;
            // A document's row keeps its fee as well: the document's totals were made from it.
            const bool feeChanged = q.value(2).toDouble() != rows.storedValue(r, fee).toDouble() ||
                                    q.value(3).toDouble() != rows.storedValue(r, charged).toDouble();
            if (status == Dataset::RowStatus::Deleted || memberChanged || feeChanged)
                if (const QString why = courses::enrolmentRowRefusal(q.value(0).toString()); !why.isEmpty())
                    throw UserError(why);
            // Deleted rows and rows that keep their member need no member check.
            if (status == Dataset::RowStatus::Deleted || !memberChanged)
                continue;
        } else if (status != Dataset::RowStatus::Inserted) {
            continue;
        }
        // In Tclass_base's save, removeIncomplete has already dropped inserted rows without a
        // member number before this runs.
        if (const QString why = courses::memberRefusal(db, comp, number); !why.isEmpty())
            throw UserError(why);
    }
}

} // namespace orl

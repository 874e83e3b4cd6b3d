#include "docsave.h"

#include "dialogs.h"

#include "core/session.h"

namespace orl {

namespace {

// Runs work; a refused value or number and a database error are reported and give false.
template <class Work> bool reporting(QWidget *parent, Work work)
{
    try {
        work();
    } catch (const NumberingError &e) {
        dialogs().message(parent, QStringLiteral("資料錯誤"), e.message(), MsgIcon::Error);
        return false;
    } catch (const FieldError &e) {
        dialogs().message(parent, QStringLiteral("資料錯誤"), e.message(), MsgIcon::Error);
        return false;
    } catch (const DbError &e) {
        dialogs().message(parent, QString(), e.message(), MsgIcon::Error);
        return false;
    }
    return true;
}

} // namespace

bool proposeNumber(QWidget *parent, const NumberingRule &rule, Dataset &header)
{
    return reporting(parent, [&] {
        header.setValue(rule.numberColumn,
                        calnonum(header.database(), rule, session().company, header.text(rule.dateColumn)));
    });
}

bool saveDocument(QWidget *parent, const NumberingRule &rule, Dataset &header, const std::vector<Dataset *> &lines)
{
    bool renumbered = false;
    if (!reporting(parent, [&] { renumbered = applyNumbered(rule, session().company, header, lines); }))
        return false;
    // Told after the transaction, so that no message holds the database while it waits.
    if (renumbered && rule.checkAtSave)
        dialogs().message(parent, renumberedTitle(), renumberedMessage(), MsgIcon::Question);
    return true;
}

} // namespace orl

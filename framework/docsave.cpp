#include "docsave.h"

#include "dialogs.h"

#include "core/session.h"

namespace orl {

bool proposeNumber(QWidget *parent, const NumberingRule &rule, Dataset &header)
{
    try {
        header.setValue(rule.numberColumn,
                        calnonum(header.database(), rule, session().company, header.text(rule.dateColumn)));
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

bool saveDocument(QWidget *parent, const NumberingRule &rule, Dataset &header, const std::vector<Dataset *> &lines)
{
    bool renumbered = false;
    try {
        renumbered = applyNumbered(rule, session().company, header, lines);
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
    // Told after the transaction, so that no question holds the database while it waits.
    if (renumbered && rule.checkAtSave)
        dialogs().message(parent, renumberedTitle(), renumberedMessage(), MsgIcon::Question);
    return true;
}

} // namespace orl

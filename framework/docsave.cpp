/*
 * Writes into the header's number column what calnonum gives for the session's company and the
 * header's date text, reporting any failure and returning false.
 */
#include "docsave.h"

#include "dialogs.h"
#include "reporting.h"

#include "core/session.h"

namespace orl {

bool proposeNumber(QWidget *parent, const NumberingRule &rule, Dataset &header)
{
    return reportFailures(parent, [&] {
        header.setValue(rule.numberColumn,
                        calnonum(header.database(), rule, session().company, header.text(rule.dateColumn)));
    });
}

} // namespace orl

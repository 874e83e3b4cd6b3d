#pragma once

#include "framework/buttonstate.h"

#include <QString>
#include <QStringList>

class QPushButton;
class QWidget;

namespace orl {

class Dataset;

// Pieces the course windows share.

// A push button known by its caption (or the accessible name given), sized to its text.
// The toolbar of the windows that edit rows they do not create or delete: move, save, cancel.
const std::vector<ButtonRule> &editOnlyButtonRules();

QPushButton *courseButton(const QString &caption, QWidget *parent, const QString &accessible = QString());
// Drops the rows whose key field is empty: a row left without its key is not kept.
void removeIncomplete(Dataset &rows, const QString &keyField);
// Rows being added take the header's values of these fields (a new course's code typed late).
void carryKey(Dataset &rows, const Dataset &header, const QStringList &fields);
// Inside a save's transaction: an enrolment row of an enrolment document is neither deleted nor given
// another member or fee, and a member number written names a member of the company. Throws UserError.
void checkEnrolmentRows(Dataset &rows, const QString &comp);

} // namespace orl

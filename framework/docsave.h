#pragma once

#include "core/docnumber.h"

class QWidget;

namespace orl {

// Proposes the next number of the header's current document from its date field and writes it into
// its number field. Reports a date that can't be numbered; false then.
bool proposeNumber(QWidget *parent, const NumberingRule &rule, Dataset &header);

} // namespace orl

#pragma once

#include "core/docnumber.h"

class QWidget;

namespace orl {

// Proposes the next number of the header's current document from its date field and writes it into
// its number field. Reports a date that can't be numbered; false then.
bool proposeNumber(QWidget *parent, const NumberingRule &rule, Dataset &header);

// Saves a document and its lines in one transaction, renumbering a new document whose number was
// taken meanwhile; in the kinds that check at save the operator is told "單號重複自動續編!".
// A failure is reported, the edits stay cached, and false is returned.
bool saveDocument(QWidget *parent, const NumberingRule &rule, Dataset &header, const std::vector<Dataset *> &lines);

} // namespace orl

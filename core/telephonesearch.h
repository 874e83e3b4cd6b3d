#pragma once

#include <QString>
#include <QVariantList>

namespace orl {

// Telephone numbers are written with dashes, spaces, brackets and the like, or without: a search
// compares them by their digits, both in the column and in what was typed.

// A telephone column by its name ("cus_tel1", "ser_tel1", "class_tel").
bool isTelephoneColumn(const QString &column);

// The digits of a search text that is a telephone number (digits and the separators numbers are
// written with, at least one digit); empty for any other text.
QString telephoneSearchDigits(const QString &text);

// "column like ? escape", bound to the text's contains-pattern; for a telephone column and a
// telephone number typed, the column's digits against the typed digits. like: " like ?" or
// " ilike ?".
QString searchContains(const QString &column, const QString &text, QVariantList &values,
                       const QString &like = QStringLiteral(" like ?"));

} // namespace orl

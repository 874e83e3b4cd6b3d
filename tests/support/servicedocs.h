#pragma once

#include <QSqlDatabase>
#include <QString>

namespace orl::test {

// Another operator's charge document, saved on a connection of its own through the service rules:
// one line of 100 on the date and a portion taken from the prepayment, for that prepayment's member.
// False when the rules refused it (nothing written).
bool saveChargeElsewhere(const QSqlDatabase &on, const QString &company, const QString &date, const QString &parNo,
                         qint64 taken);

} // namespace orl::test

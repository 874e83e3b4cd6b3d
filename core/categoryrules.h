#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace orl {

class Dataset;

// The category lists kept on the tabs of the common-data window, in tab order: caption and kind.
const std::vector<std::pair<QString, QString>> &categoryTabs();
// The kind a tab's caption stands for; empty for a caption that is none of them.
QString categoryKindOfTab(const QString &caption);

// The order number a new entry takes: the highest whole number among the list's numbers + 1,
// "1" for an empty list. Numbers that are not whole numbers count as 0.
QString nextOrderNumber(const QStringList &orders);
// The same over the rows a dataset holds (its visible rows, pending ones included).
QString nextOrderNumber(const Dataset &list, const QString &field = QStringLiteral("sn"));

// Deletes (held until saved) every visible row whose field is blank; how many were dropped.
int dropBlankRows(Dataset &list, const QString &field);

// The phrase kind of catlog.
inline const QString kPhraseKind = QStringLiteral("ot");
// The distinct non-empty phrase groups of a company, in order; with allKinds the groups of every
// kind (as the drop-down lists them when opened). Throws DbError.
QStringList phraseGroups(const QSqlDatabase &db, const QString &company, bool allKinds = false);

} // namespace orl

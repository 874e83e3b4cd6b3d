/*
 * Tells the other open windows of the program what a save changed, through the one shared
 * DataChanges object. A saving window calls announceChange, often with keys gathered by
 * touchedKeys. Watching windows register with watchChanges and receive only the changes that
 * concern them.
 */
#include "datachanges.h"

#include "reporting.h"
#include "shellservices.h"

#include "core/dataset.h"
#include "core/session.h"

#include <QWidget>

namespace orl {

void DataChanges::announce(const DataChange &change, const QObject *origin)
{
    emit changed(change, origin);
}

QStringList touchedKeys(const Dataset &rows, const QString &field)
{
    QStringList keys;
    const int f = rows.fieldIndex(field);
    // Reads every stored row, both its current and its loaded value, so a key changed from "A" to
    // "B" yields both. An unknown field gives an empty list, which DataChange::touches treats as
    // touching every row.
    for (int r = 0; f >= 0 && r < rows.storageRowCount(); ++r)
        for (const QVariant &v : {rows.storedValue(r, f), rows.loadedValue(r, f)})
            if (const QString key = v.toString().trimmed(); !key.isEmpty() && !keys.contains(key))
                keys << key;
    return keys;
}

void announceChange(const QObject *origin, const DataChange &change)
{
    if (DataChanges *changes = shellServices().dataChanges)
        changes->announce(change, origin);
}

void watchChanges(QWidget *window, const QStringList &tables, std::function<void(const DataChange &)> react)
{
    DataChanges *changes = shellServices().dataChanges;
    if (!changes)
        return;
    // Using window as the connection's context ends the connection when the window is destroyed.
    QObject::connect(changes, &DataChanges::changed, window,
                     [window, tables, react = std::move(react)](const DataChange &change, const QObject *origin) {
                         // Skips the window's own announcements, tables it did not ask for, and
                         // other companies' changes. A change with an empty company passes for
                         // every company.
                         if (origin == window || !tables.contains(change.table) ||
                             (!change.company.isEmpty() && change.company != session().company))
                             return;
                         reportFailures(window, [&] { react(change); });
                     });
}

} // namespace orl

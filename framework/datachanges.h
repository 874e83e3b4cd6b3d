#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace orl {

class Dataset;

// What one save changed: the table, the company, and the keys of the rows concerned (product
// numbers, class codes …). No keys: any row of the table may have changed.
struct DataChange {
    QString table;
    QString company;
    QStringList keys = {};

    // Whether a window showing the row of this key should read it again.
    bool touches(const QString &key) const { return keys.isEmpty() || keys.contains(key.trimmed()); }
};

// Tells the open windows of this program what a save changed, so that the ones showing it read it
// again without the operator moving or reopening. The program owns one for its run and offers it in
// ShellServices::dataChanges; windows announce and watch through the two functions below. Changes an
// operator of another program makes are not told: those show when a window reads next, and the saves
// check them again inside their transaction.
class DataChanges : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Delivered at once to the watchers; origin (the announcing window) is not told of its own change.
    void announce(const DataChange &change, const QObject *origin);

signals:
    void changed(const DataChange &change, const QObject *origin);
};

// The keys a save of these cached rows touches: the field's values as the rows hold them now and as
// they were read (a row moved to another key leaves the first one too), each once.
QStringList touchedKeys(const Dataset &rows, const QString &field);

// Announces a change made by the window origin; nothing when the program has no notifier.
void announceChange(const QObject *origin, const DataChange &change);

// While window lives, calls react for every change of one of the tables, in the current company,
// announced by another window. What react throws is shown over window as a failed read, never as
// the announcing save's failure.
void watchChanges(QWidget *window, const QStringList &tables, std::function<void(const DataChange &)> react);

} // namespace orl

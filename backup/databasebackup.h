#pragma once

#include <QDateTime>
#include <QString>

namespace orl {

struct BackupResult {
    bool ok = false;
    QString message; // what the operator is told: where the copy went, or why there is none
    QString file;    // the file written
};

// Backs up the database that link.txt in the program folder names: the embedded database with
// SQLite's online backup, a PostgreSQL database with pg_dump, into the database folder's
// "backup" folder under a name with the date and time.
BackupResult backupDatabase(const QString &programFolder, const QDateTime &when = QDateTime::currentDateTime());

// Copies an SQLite database file page by page while others may still read it.
bool copySqliteDatabase(const QString &source, const QString &target, QString *error);

} // namespace orl

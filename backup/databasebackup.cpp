/*
 * Writes a dated copy of the database that link.txt names into a private "backup" folder inside
 * the database folder. backupDatabase reads the link settings, makes that folder, clears what
 * interrupted copies left there, stamps the time and chooses by kind. Kind "2" goes through
 * copySqliteDatabase, which fills a ".part" file with SQLite's backup API and renames it only once
 * complete. Kind "3" runs pg_dump, and any other kind fails with a message. Each outcome is a
 * BackupResult whose message is ready to show.
 */
#include "databasebackup.h"

#include "core/linksettings.h"
#include "core/privatefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <sqlite3.h>

namespace orl {

namespace {

// Returns a path in dir whose name is still free: if "basedb-20240105-101500.db" exists it tries
// "basedb-20240105-101500-2.db", then "-3", and so on.
QString uniqueName(const QDir &dir, const QString &stem, const QString &suffix)
{
    QString name = stem + suffix;
    for (int n = 2; dir.exists(name); ++n)
        name = QStringLiteral("%1-%2%3").arg(stem).arg(n).arg(suffix);
    return dir.filePath(name);
}

BackupResult failed(const QString &why)
{
    return {false, QStringLiteral("備份失敗: %1").arg(why), {}};
}

BackupResult backupSqlite(const QString &databaseFolder, const QDir &target, const QString &stamp)
{
    const QString source = QDir(databaseFolder).filePath(QStringLiteral("basedb.db"));
    if (!QFileInfo::exists(source))
        return failed(QStringLiteral("找不到資料庫 %1").arg(QDir::toNativeSeparators(source)));
    const QString file = uniqueName(target, QStringLiteral("basedb-") + stamp, QStringLiteral(".db"));
    QString error;
    if (!copySqliteDatabase(source, file, &error))
        return failed(error);
    return {true, QStringLiteral("資料庫已備份到 %1").arg(QDir::toNativeSeparators(file)), file};
}

BackupResult backupPostgres(const LinkSettings &s, const QDir &target, const QString &stamp)
{
    const QString pgDump = QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
    if (pgDump.isEmpty())
        return failed(QStringLiteral("找不到 pg_dump, 請以資料庫伺服器的備份功能備份."));
    const QString file = uniqueName(target, s.database.trimmed() + QLatin1Char('-') + stamp, QStringLiteral(".dump"));
    QString error;
    // The dump file is created through preparePrivateFile before pg_dump writes to it; after
    // success it is set to kOwnerOnlyFile again.
    if (!preparePrivateFile(file, &error))
        return failed(error);
    QProcess dump;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password reaches pg_dump through PGPASSWORD rather than its arguments; an empty password
    // adds nothing.
    if (!s.password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), s.password);
    dump.setProcessEnvironment(env);
    QStringList args{QStringLiteral("--format=custom"), QStringLiteral("--file=") + file,
                     QStringLiteral("--host=") + s.host.trimmed(), QStringLiteral("--username=") + s.user.trimmed()};
    if (!s.port.isEmpty())
        args << QStringLiteral("--port=") + s.port;
    args << QStringLiteral("--dbname=") + s.database.trimmed();
    dump.start(pgDump, args);
    // waitForFinished(-1) waits with no time limit. A failure to start, a crash or a non-zero exit
    // removes the partial dump and reports pg_dump's own error text, or Qt's process error when
    // pg_dump wrote none.
    if (!dump.waitForFinished(-1) || dump.exitStatus() != QProcess::NormalExit || dump.exitCode() != 0) {
        QFile::remove(file);
        const QString why = QString::fromLocal8Bit(dump.readAllStandardError()).trimmed();
        return failed(why.isEmpty() ? dump.errorString() : why);
    }
    QFile::setPermissions(file, kOwnerOnlyFile);
    return {true, QStringLiteral("資料庫已備份到 %1").arg(QDir::toNativeSeparators(file)), file};
}

} // namespace

bool copySqliteDatabase(const QString &source, const QString &target, QString *error)
{
    sqlite3 *from = nullptr;
    sqlite3 *to = nullptr;
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    // Every failure path ends here: it takes the message of the connection that failed when one is
    // given, else the fallback path. It closes both connections (sqlite3_close accepts null) and
    // removes the partial file.
    auto fail = [&](sqlite3 *db, const QString &fallback) {
        if (error)
            *error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : fallback;
        sqlite3_close(from);
        sqlite3_close(to);
        QFile::remove(partial);
        return false;
    };
    if (sqlite3_open_v2(QFile::encodeName(source).constData(), &from, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return fail(from, source);
    // The copy (and its journal, which takes the file's mode) is readable by its owner only.
    if (!preparePrivateFile(partial, error))
        return fail(nullptr, partial);
    if (sqlite3_open_v2(QFile::encodeName(partial).constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK)
        return fail(to, partial);
    sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup)
        return fail(to, partial);
    int rc;
    do {
        // 256 pages a step keep each step short so other connections get in between. SQLITE_OK
        // means pages remain and SQLITE_DONE means all are copied; busy or locked waits, and any
        // other code ends the loop as an error.
        rc = sqlite3_backup_step(backup, 256);
        // Another program writing the database: wait a moment and go on.
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            QThread::msleep(50);
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        return fail(to, partial);
    // The copy is closed before the rename, and to is cleared so fail won't close it a second
    // time.
    if (sqlite3_close(to) != SQLITE_OK) {
        to = nullptr;
        return fail(nullptr, partial);
    }
    to = nullptr;
    sqlite3_close(from);
    from = nullptr;
    // Only a finished copy takes the target name; QFile::rename refuses a target that exists,
    // which uniqueName avoids for backups.
    if (!QFile::rename(partial, target)) {
        if (error)
            *error = QStringLiteral("無法寫入 %1").arg(QDir::toNativeSeparators(target));
        QFile::remove(partial);
        return false;
    }
    return true;
}

BackupResult backupDatabase(const QString &programFolder, const QDateTime &when)
{
    const LinkReadResult read = readLinkFile(QDir(programFolder).filePath(QStringLiteral("link.txt")));
    if (!read.settings)
        return failed(read.error);
    const LinkSettings &s = *read.settings;
    const QString databaseFolder = localFolder(s.databasePath, programFolder);
    // databaseFolder is joined to "backup" with no separator added, so it must already end in one.
    const QDir target(databaseFolder + QStringLiteral("backup"));
    if (!makePrivateFolder(target.path()))
        return failed(QStringLiteral("無法建立資料夾 %1").arg(QDir::toNativeSeparators(target.path())));
    // What a backup killed half-way left behind is of no use: it goes before the next one.
    for (const QString &left :
         target.entryList({QStringLiteral("*.part"), QStringLiteral("*.part-journal")}, QDir::Files | QDir::Hidden))
        QFile::remove(target.filePath(left));
    // For 5 January 2024 at 10:15:00 the stamp is "20240105-101500".
    const QString stamp = when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (s.kind == QLatin1String("2"))
        return backupSqlite(databaseFolder, target, stamp);
    if (s.kind == QLatin1String("3"))
        return backupPostgres(s, target, stamp);
    return failed(QStringLiteral("SQL Server 資料庫請以伺服器的備份功能備份."));
}

} // namespace orl

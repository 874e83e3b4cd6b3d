/*
 * Runs the backup program as a separate process against a prepared database folder and checks what
 * it leaves behind. runBackup starts the program in the given folder and waits for it, and each
 * test owns the process it returns. copiesTheDatabase writes link.txt, adds a company row and runs
 * a backup. It then checks that exactly one copy exists, its permissions, that the output names
 * it, and its contents: SQLite copies are read through a second connection and PostgreSQL dumps
 * through pg_restore. Finally it plants leftover .part files and backs up again.
 * missingSettingsAreReported runs in an empty folder and expects exit code 1 and a message naming
 * link.txt.
 */
#include "core/sqldialect.h"
#include "support/testdb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QtTest>

using namespace orl;

class TestBackup : public QObject
{
    Q_OBJECT

private slots:
    void copiesTheDatabase();
    void missingSettingsAreReported();

private:
    static QProcess *runBackup(const QString &folder);
};

// Allocated on the heap so callers can hold it in a unique_ptr and still read its output and exit
// code after the wait of up to 120000 ms.
QProcess *TestBackup::runBackup(const QString &folder)
{
    auto *p = new QProcess;
    // The working directory is where the program looks for link.txt: missingSettingsAreReported
    // relies on an empty folder to provoke the error.
    p->setWorkingDirectory(folder);
    p->start(QStringLiteral(BACKUP_PROGRAM), {QStringLiteral("--no-dialog")});
    p->waitForFinished(120000);
    return p;
}

void TestBackup::copiesTheDatabase()
{
    ORL_FRESH_DB(fresh);
    const QString folder = fresh->folder();
    {
        // The inner block closes the QFile, flushing link.txt before the backup process reads it.
        QFile link(QDir(folder).filePath(QStringLiteral("link.txt")));
        QVERIFY(link.open(QIODevice::WriteOnly));
        link.write(fresh->linkLine().toUtf8());
    }
    exec(fresh->db(), QStringLiteral("insert into company (comp_name, comp_tel) values (?, ?)"),
         {QStringLiteral("備份測試"), QStringLiteral("02-1234")});
    // The row count is taken before the backup so the SQLite copy can be checked for the same
    // number of sampleright rows.
    const int modules = scalar(fresh->db(), QStringLiteral("select count(*) from sampleright")).toInt();

    std::unique_ptr<QProcess> p(runBackup(folder));
    const QString out = QString::fromUtf8(p->readAllStandardOutput());
    // The failure message joins stdout and stderr so the program's own report shows in the test
    // log.
    QVERIFY2(p->exitCode() == 0, qPrintable(out + QString::fromUtf8(p->readAllStandardError())));
    const QDir backups(QDir(folder).filePath(QStringLiteral("database/backup")));
    const QStringList files = backups.entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    // The copy holds every member's data: the folder and the file are the operator's alone.
    const auto others = ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    QCOMPARE(QFile::permissions(backups.path()) & others,
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(QFile::permissions(backups.filePath(files[0])) & others, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QVERIFY(out.contains(QDir::toNativeSeparators(backups.filePath(files[0]))));

    if (!orl::test::usingPostgres()) {
        QVERIFY(files[0].startsWith(QLatin1String("basedb-")) && files[0].endsWith(QLatin1String(".db")));
        {
            // A named connection keeps the default connection used by fresh untouched;
            // removeDatabase runs only after the inner block has let the handle go out of scope.
            QSqlDatabase copy = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copy"));
            copy.setDatabaseName(backups.filePath(files[0]));
            QVERIFY(copy.open());
            QCOMPARE(scalar(copy, QStringLiteral("select comp_tel from company where comp_name = ?"),
                            {QStringLiteral("備份測試")})
                         .toString(),
                     QStringLiteral("02-1234"));
            QCOMPARE(scalar(copy, QStringLiteral("select count(*) from sampleright")).toInt(), modules);
            copy.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("copy"));
    } else {
        QVERIFY(files[0].endsWith(QLatin1String(".dump")));
        const QString restore = QStandardPaths::findExecutable(QStringLiteral("pg_restore"));
        QVERIFY(!restore.isEmpty());
        QProcess list;
        // --file=- sends the restored company data to stdout, where the test searches it for the
        // inserted name and phone.
        list.start(restore, {QStringLiteral("--data-only"), QStringLiteral("--table=company"),
                             QStringLiteral("--file=-"), backups.filePath(files[0])});
        QVERIFY(list.waitForFinished(60000));
        const QString data = QString::fromUtf8(list.readAllStandardOutput());
        QVERIFY2(data.contains(QStringLiteral("備份測試")) && data.contains(QStringLiteral("02-1234")),
                 qPrintable(data));
    }

    // A second backup in the same second gets a name of its own; what a killed backup left behind
    // is cleared away.
    for (const char *left : {"basedb-20240501-093000.db.part", "basedb-20240501-093000.db.part-journal"}) {
        QFile part(backups.filePath(QLatin1String(left)));
        QVERIFY(part.open(QIODevice::WriteOnly));
        part.write("half a copy");
    }
    std::unique_ptr<QProcess> again(runBackup(folder));
    QCOMPARE(again->exitCode(), 0);
    // Two files means the first copy plus the new one, with neither leftover counted.
    QCOMPARE(backups.entryList(QDir::Files).size(), 2);
    QCOMPARE(backups.entryList({QStringLiteral("*.part*")}, QDir::Files), QStringList());
}

void TestBackup::missingSettingsAreReported()
{
    // An empty temporary folder with no link.txt, removed when the test ends.
    QTemporaryDir folder;
    std::unique_ptr<QProcess> p(runBackup(folder.path()));
    QCOMPARE(p->exitCode(), 1);
    QVERIFY(QString::fromUtf8(p->readAllStandardOutput()).contains(QStringLiteral("link.txt")));
}

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"

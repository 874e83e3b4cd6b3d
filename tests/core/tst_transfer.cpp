// Moving a whole database between the embedded file and the server: every row and column arrives
// as it was, rid sequences continue, and a refused, failed or cancelled run leaves the target as it
// was. On the server backend both directions run; on the embedded one, file to file.
#include "core/databasetransfer.h"
#include "core/migrations.h"
#include "core/schema.h"
#include "core/sqldialect.h"
#include "core/usererror.h"
#include "support/testdb.h"
#include "transfer/transferjob.h"
#include "transfer/transferwindow.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSqlRecord>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace orl;
using namespace orl::test;

namespace {

using Dump = QList<QVariantList>;

// A value as stored, independent of how each driver hands it back.
QVariant plain(const QSqlQuery &q, int i, ColumnType type)
{
    if (q.isNull(i))
        return QVariant();
    switch (type) {
    case ColumnType::Integer:
        // Integers are widened to long long and floats to double so that the same stored value
        // compares equal whichever driver returned it and whatever width it chose; a NULL was
        // already caught above and stays an invalid QVariant, so it never turns into 0 or "".
        return q.value(i).toLongLong();
    case ColumnType::Float:
        return q.value(i).toDouble();
    default:
        return q.value(i).toString();
    }
}

// Builds one Dump per membership table, keyed by table name, with rows ordered by rid and each row
// laid out as rid followed by the table's columns in TableDef order. Two databases can then be
// compared whole with QHash equality, or table by table.
QHash<QString, Dump> dumpAll(const QSqlDatabase &db)
{
    QHash<QString, Dump> all;
    for (const TableDef &t : membershipTables()) {
        QSqlQuery q = exec(db, QStringLiteral("select rid, %1 from %2 order by rid")
                                   .arg(t.columnNames().join(QStringLiteral(", ")), t.name));
        Dump rows;
        while (q.next()) {
            QVariantList row{q.value(0).toLongLong()};
            // The query's column c + 1 is the table's column c because rid takes index 0.
            for (int c = 0; c < int(t.columns.size()); ++c)
                row << plain(q, c + 1, t.columns[size_t(c)].type);
            rows << row;
        }
        all.insert(t.name, rows);
    }
    return all;
}

// Text that fits the column: CJK (with a character outside the basic plane) where there is room.
QString textFor(const ColumnDef &c, int row)
{
    const QString number = QString::number(row + 1);
    // Memo columns and columns 16 or more wide get the CJK text with the row number; narrower ones
    // get only the number.
    QString s = c.type == ColumnType::Memo || c.width >= 16 ? QStringLiteral("中文「測」𠀀 %1").arg(number) : number;
    // The width is counted in UCS-4 code points, so the character outside the basic plane counts
    // as one and not as its two UTF-16 units. A Text column too narrow for the number keeps its
    // rightmost digits: width 1 and number "12" give "2".
    if (c.type == ColumnType::Text && s.toUcs4().size() > c.width)
        s = number.right(c.width);
    return s;
}

// Three rows in every table: two full ones and one of empty text, NULLs and large amounts.
void seedEveryTable(const QSqlDatabase &db)
{
    // Rows 0 and 1 are full and row 2 is sparse. The insert statement is built once per table from
    // all of its columns, and values are appended in the same column order.
    for (const TableDef &t : membershipTables()) {
        const QString sql = insertStatement(t, t.columnNames());
        for (int row = 0; row < 3; ++row) {
            QVariantList values;
            bool firstText = true;
            for (const ColumnDef &c : t.columns) {
                const bool sparse = row == 2;
                switch (c.type) {
                case ColumnType::Integer:
                    // Row 0 gets -7, row 1 gets 2147483647 (the largest 32-bit int) and row 2 gets
                    // a typed NULL int.
                    values << (sparse ? QVariant(QMetaType::fromType<int>()) : QVariant(row ? 2147483647 : -7));
                    break;
                case ColumnType::Float:
                    // The sparse row stores 12345678901.25, which copyCopiesEveryRow later reads
                    // back as the maximum; rows 0 and 1 store 0.1 and 0.2.
                    values << (sparse ? 12345678901.25 : 0.1 * (row + 1));
                    break;
                default:
                    if (sparse) {
                        // In the sparse row only the table's first text column gets an empty
                        // string and every later one gets NULL, so each table holds both '' and
                        // NULL.
                        values << (firstText ? QVariant(QStringLiteral("")) : QVariant(QMetaType::fromType<QString>()));
                        firstText = false;
                    } else {
                        values << textFor(c, row);
                    }
                }
            }
            exec(db, sql, values);
        }
    }
    // A date in the legacy text form.
    exec(db, QStringLiteral("update custom set cus_date = ? where cus_name = ?"), {"2024/05/01", "中文「測」𠀀 2"});
}

QSqlDatabase openFile(const QString &path, const QString &connection)
{
    // With the QSQLITE driver, opening a path that does not exist creates an empty file. qFatal
    // stops the run here, so later failures are never open errors.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    if (!db.open())
        qFatal("cannot open %s", qPrintable(path));
    return db;
}

// Names of every server database made by emptyServerDatabase; cleanupTestCase drops them.
QStringList serverDatabases;

QSqlDatabase emptyServerDatabase(const QString &connection)
{
    // The process id and the running count keep names apart across parallel runs and across calls
    // in one run: pid 4321 on its third call gives orl_xfer_4321_2.
    const QString name =
        QStringLiteral("orl_xfer_%1_%2").arg(QCoreApplication::applicationPid()).arg(serverDatabases.size());
    // Dropped first in case an earlier process with the same pid left one behind.
    pgAdminExec(QStringLiteral("drop database if exists %1").arg(name));
    pgAdminExec(QStringLiteral("create database %1").arg(name));
    serverDatabases << name;
    return openPgDatabase(connection, name);
}

void closeConnection(const QString &name)
{
    // database(name, false) looks the connection up without opening it. Callers let their own
    // QSqlDatabase copies go out of scope first, because Qt's removeDatabase warns while copies
    // are still alive.
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
}

bool hasOurTables(const QSqlDatabase &db)
{
    // Compared case-insensitively because the server backend may hand table names back in another
    // case.
    return db.tables().contains(QStringLiteral("custom"), Qt::CaseInsensitive);
}

qint64 allRows(const QSqlDatabase &db)
{
    // Total of count(*) over every membership table, used to show that a refused or failed run
    // changed nothing.
    qint64 n = 0;
    for (const TableDef &t : membershipTables())
        n += scalar(db, QStringLiteral("select count(*) from %1").arg(t.name)).toLongLong();
    return n;
}

} // namespace

class TestTransfer : public QObject
{
    Q_OBJECT
private slots:
    void copiesEveryRow_data();
    void copiesEveryRow();
    void refusals();
    void failureAndCancelLeaveTarget();
    void olderFileIsUpgradedOnACopy();
    void makesTheTargetFile();
    void windowToNewFolder();
    void cleanupTestCase();

private:
    // Source and target as the row asks: "file" or "server".
    static QSqlDatabase endpoint(const QString &kind, const QString &connection, QTemporaryDir &dir, bool seeded);
};

// "server" makes a fresh server database; any other kind opens <connection>.db in the temporary
// folder. A seeded endpoint gets the membership schema and then three rows per table.
QSqlDatabase TestTransfer::endpoint(const QString &kind, const QString &connection, QTemporaryDir &dir, bool seeded)
{
    QSqlDatabase db;
    if (kind == QLatin1String("server"))
        db = emptyServerDatabase(connection);
    else
        db = openFile(dir.filePath(connection + QStringLiteral(".db")), connection);
    if (seeded) {
        ensureSchema(db, SchemaSet::Membership);
        seedEveryTable(db);
    }
    return db;
}

void TestTransfer::copiesEveryRow_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    // Server runs test both directions between the file and the server; embedded runs have only
    // file to file.
    if (usingPostgres()) {
        QTest::newRow("file to server") << "file"
                                        << "server";
        QTest::newRow("server to file") << "server"
                                        << "file";
    } else {
        QTest::newRow("file to file") << "file"
                                      << "file";
    }
}

void TestTransfer::copiesEveryRow()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    // The folder outlives the inner block, so the file databases still exist until their
    // connections are removed.
    QTemporaryDir dir;
    {
        // The handles live in this block so that closeConnection below finds no copies still
        // alive.
        QSqlDatabase source = endpoint(from, QStringLiteral("src"), dir, true);
        QSqlDatabase target = endpoint(to, QStringLiteral("dst"), dir, false);
        // A target with no schema needs no confirmation to replace, so run(false) is expected to
        // go through.
        QCOMPARE(inspectTarget(target).state, TargetState::NoSchema);

        int reports = 0;
        DatabaseTransfer transfer(source, target);
        transfer.batchRows = 2; // several batches and a partial one per table
        transfer.onProgress = [&](const TransferProgress &) { ++reports; };
        // Returns one figure per membership table, and progress must have been reported at least
        // once per table.
        const std::vector<TransferTable> figures = transfer.run(false);
        QCOMPARE(figures.size(), membershipTables().size());
        QVERIFY(reports >= int(figures.size()));

        // Row counts are compared first so that a missing row fails with a clear count before the
        // full comparison.
        const auto before = dumpAll(source);
        const auto after = dumpAll(target);
        for (const TableDef &t : membershipTables()) {
            QCOMPARE(after.value(t.name).size(), before.value(t.name).size());
            QCOMPARE(after.value(t.name), before.value(t.name));
        }
        // The target is stamped with the current schema version.
        QCOMPARE(storedSchemaVersion(target), currentSchemaVersion());
        // Empty text and NULL stay apart; CJK outside the basic plane and amounts arrive whole.
        QCOMPARE(scalar(target, "select count(*) from custom where cus_no = ''").toInt(), 1);
        // The sparse row's second text column was NULL; it must not arrive as an empty string.
        QCOMPARE(scalar(target, "select count(*) from custom where cus_name is null").toInt(), 1);
        // Only rows 0 and 1 carry the character outside the basic plane; the sparse row has none.
        QCOMPARE(scalar(target, "select count(*) from custom where cus_mono like ?", {"%𠀀%"}).toInt(), 2);
        QCOMPARE(scalar(target, "select cus_date from custom where cus_name = ?", {"中文「測」𠀀 2"}).toString(),
                 QStringLiteral("2024/05/01"));
        // The sparse row's amount is the largest, and it must come back as this exact double.
        QCOMPARE(scalar(target, "select max(class_mon1) from class_m").toDouble(), 12345678901.25);

        // Keys made after the rows hold: a second member under a copied number is refused.
        bool refused = false;
        try {
            // Copies row 0's comp and cus_no into a new row. Only a unique key present on the
            // target raises the unique violation.
            exec(target, "insert into custom (comp, cus_no) select comp, cus_no from custom where cus_no = ?",
                 {textFor(*findTable("custom")->column("cus_no"), 0)});
        } catch (const DbError &e) {
            refused = e.isUniqueViolation();
        }
        QVERIFY(refused);

        // A row added afterwards gets a rid above every copied one.
        for (const TableDef &t : membershipTables()) {
            // Each table gets a row set only in its first column, given 99 or "新" to match its
            // type. The new rid must exceed the largest copied one, which shows the rid sequence
            // was moved past the copied values.
            const qint64 top = scalar(target, QStringLiteral("select max(rid) from %1").arg(t.name)).toLongLong();
            exec(target, QStringLiteral("insert into %1 (%2) values (?)").arg(t.name, t.columns.front().name),
                 {t.columns.front().type == ColumnType::Integer ? QVariant(99) : QVariant(QStringLiteral("新"))});
            QVERIFY2(scalar(target, QStringLiteral("select max(rid) from %1").arg(t.name)).toLongLong() > top,
                     qPrintable(t.name));
        }
    }
    // Runs after the block so that no QSqlDatabase copy of these connections is still alive.
    closeConnection(QStringLiteral("src"));
    closeConnection(QStringLiteral("dst"));
}

void TestTransfer::refusals()
{
    QTemporaryDir dir;
    const QString kind = usingPostgres() ? QStringLiteral("server") : QStringLiteral("file");
    {
        QSqlDatabase source = endpoint(QStringLiteral("file"), QStringLiteral("src"), dir, true);
        // The target is seeded like the source and then marked, so any replacement becomes
        // visible.
        QSqlDatabase target = endpoint(kind, QStringLiteral("dst"), dir, true);
        exec(target, "update custom set cus_name = ?", {"舊資料"});
        const qint64 rows = allRows(target);

        // A target with rows is refused unless replacing was confirmed.
        try {
            // false: replacing was not confirmed, and the target holds rows.
            DatabaseTransfer(source, target).run(false);
            QFAIL("a target with rows was overwritten");
        } catch (const UserError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("未確認取代")), qPrintable(e.message()));
        }
        // The row total is unchanged and every custom row still carries the mark.
        QCOMPARE(allRows(target), rows);
        QCOMPARE(scalar(target, "select count(*) from custom where cus_name = ?", {"舊資料"}).toLongLong(),
                 scalar(target, "select count(*) from custom").toLongLong());

        // With replacing confirmed, the target becomes an exact copy of the source.
        DatabaseTransfer(source, target).run(true);
        QCOMPARE(dumpAll(target), dumpAll(source));

        // A source of another schema version is refused, the target untouched.
        exec(source, "update schema_version set version = ?", {currentSchemaVersion() - 1});
        exec(source, "update custom set cus_name = ?", {"改過"});
        try {
            DatabaseTransfer(source, target).run(true);
            QFAIL("a source of another version was copied");
        } catch (const UserError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("結構版本")), qPrintable(e.message()));
        }
        QCOMPARE(scalar(target, "select count(*) from custom where cus_name = ?", {"改過"}).toInt(), 0);
    }
    closeConnection(QStringLiteral("src"));
    closeConnection(QStringLiteral("dst"));
}

void TestTransfer::failureAndCancelLeaveTarget()
{
    QTemporaryDir dir;
    const QString kind = usingPostgres() ? QStringLiteral("server") : QStringLiteral("file");
    {
        QSqlDatabase source = endpoint(QStringLiteral("file"), QStringLiteral("src"), dir, true);
        // Every custom row gets the same name, so the unique index added to the target below fails
        // on the second row.
        exec(source, "update custom set cus_name = ?", {"同名"});

        // An empty target whose own constraint refuses a row half-way: nothing stays.
        QSqlDatabase target = endpoint(kind, QStringLiteral("dst"), dir, false);
        // The target gets its schema but no rows, which puts it in the Empty state, so run(false)
        // is allowed to start.
        QVERIFY(target.transaction());
        createEmptySchema(target);
        QVERIFY(target.commit());
        // Added outside the transaction, after the schema is committed, so the copy meets it while
        // inserting.
        exec(target, "create unique index uq_test_name on custom (cus_name)");
        try {
            DatabaseTransfer(source, target).run(false);
            QFAIL("the constraint did not stop the copy");
        } catch (const UserError &e) {
            // The refusal names the table where the copy stopped.
            QVERIFY2(e.message().contains(QStringLiteral("custom")), qPrintable(e.message()));
        }
        // No rows remain, and the schema made before the run stays, so the target is still Empty.
        QCOMPARE(allRows(target), 0);
        QCOMPARE(inspectTarget(target).state, TargetState::Empty);

        // A cancel after the first table: a target without our schema keeps none.
        QSqlDatabase other = endpoint(kind, QStringLiteral("dst2"), dir, false);
        DatabaseTransfer transfer(source, other);
        int tables = 0;
        // tables holds the last reported tableIndex plus one, so cancelled turns true once a
        // report arrives for the second table (index 1) or a later one.
        transfer.onProgress = [&](const TransferProgress &p) { tables = p.tableIndex + 1; };
        transfer.cancelled = [&] { return tables >= 2; };
        try {
            transfer.run(false);
            QFAIL("the cancel was ignored");
        } catch (const UserError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("取消")), qPrintable(e.message()));
        }
        // This target had no schema before the run, so the cancelled run leaves neither tables nor
        // a stored version.
        QVERIFY(!hasOurTables(other));
        QCOMPARE(storedSchemaVersion(other), 0);
    }
    for (const char *name : {"src", "dst", "dst2"})
        closeConnection(QString::fromLatin1(name));
}

void TestTransfer::olderFileIsUpgradedOnACopy()
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("old"));
    QDir(dir.path()).mkpath(QStringLiteral("new"));
    {
        // Builds a file at schema version 1 holding one member, then closes it before the job
        // opens it.
        QSqlDatabase old = openFile(dir.filePath(QStringLiteral("old/basedb.db")), QStringLiteral("old"));
        ensureSchema(old, SchemaSet::Membership);
        exec(old, "insert into custom (comp, cus_no, cus_name) values (?, ?, ?)", {"總公司", "M1", "陳一"});
        rewindSchema(old, 1);
    }
    closeConnection(QStringLiteral("old"));

    LinkSettings source;
    // Kind "2" is the file kind in these tests; the file is basedb.db inside the folder, given
    // with a trailing slash.
    source.kind = QStringLiteral("2");
    source.databasePath = dir.filePath(QStringLiteral("old")) + QLatin1Char('/');
    // The target differs from the source only in its folder.
    LinkSettings target = source;
    target.databasePath = dir.filePath(QStringLiteral("new")) + QLatin1Char('/');
    // The target file does not exist yet: the job makes it only through its own schema step.
    {
        // Opening through SQLite creates new/basedb.db with no tables, so the target exists but
        // has no schema.
        QSqlDatabase made = openFile(dir.filePath(QStringLiteral("new/basedb.db")), QStringLiteral("made"));
        Q_UNUSED(made);
    }
    closeConnection(QStringLiteral("made"));

    const TransferJob job(source, target, dir.path());
    QCOMPARE(job.inspectTarget().state, TargetState::NoSchema);
    // Not confirmed; no progress callback and no cancel callback are passed.
    job.run(false, {}, {});
    {
        QSqlDatabase copied = openFile(dir.filePath(QStringLiteral("new/basedb.db")), QStringLiteral("copied"));
        // The copy is at the current version although its source was at 1, and the member arrives
        // intact.
        QCOMPARE(storedSchemaVersion(copied), currentSchemaVersion());
        QCOMPARE(scalar(copied, "select cus_name from custom where cus_no = 'M1'").toString(), QStringLiteral("陳一"));
        QSqlDatabase untouched = openFile(dir.filePath(QStringLiteral("old/basedb.db")), QStringLiteral("old"));
        // The source file itself keeps version 1: the upgrade happens only on the copy.
        QCOMPARE(storedSchemaVersion(untouched), 1);
    }
    closeConnection(QStringLiteral("copied"));
    closeConnection(QStringLiteral("old"));
}

// Back to a file in a new folder (a laptop's copy): the run makes the file with its schema; a run
// that does not finish leaves neither file nor folder behind.
void TestTransfer::makesTheTargetFile()
{
    ORL_FRESH_DB(fresh);
    exec(fresh->db(), "insert into custom (comp, cus_no, cus_name) values (?, ?, ?)", {"總公司", "M1", "陳一"});
    // The source settings come from the fresh database's link line; the target folder is a
    // CJK-named folder that does not yet exist under a temporary directory.
    const LinkSettings source = *parseLinkLine(fresh->linkLine()).settings;
    QTemporaryDir laptop;
    LinkSettings target;
    target.kind = QStringLiteral("2");
    const QString folder = laptop.filePath(QStringLiteral("資料"));
    target.databasePath = folder + QLatin1Char('/');
    const QString file = QDir(folder).filePath(QStringLiteral("basedb.db"));
    const TransferJob job(source, target, fresh->folder());

    QCOMPARE(job.inspectTarget().state, TargetState::NoSchema);
    QVERIFY(!QFileInfo::exists(folder));
    try {
        // A cancel callback that always returns true stops the run at its first check. The folder
        // must not exist afterwards, so whatever the run created has been removed.
        job.run(false, {}, [] { return true; });
        QFAIL("the cancel was ignored");
    } catch (const UserError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("取消")), qPrintable(e.message()));
    }
    QVERIFY(!QFileInfo::exists(folder));

    // Without a cancel callback the run makes the folder, the file and the schema, then copies
    // every table.
    const auto figures = job.run(false, {}, {});
    QCOMPARE(figures.size(), membershipTables().size());
    QVERIFY(QFileInfo::exists(file));
    {
        QSqlDatabase copied = openFile(file, QStringLiteral("copied"));
        QCOMPARE(storedSchemaVersion(copied), currentSchemaVersion());
        QCOMPARE(scalar(copied, "select cus_name from custom where cus_no = 'M1'").toString(), QStringLiteral("陳一"));
        // The new file matches the source row for row.
        QCOMPARE(dumpAll(copied), dumpAll(fresh->db()));
    }
    closeConnection(QStringLiteral("copied"));
    // Now it is there with rows: a second run asks to replace them.
    QCOMPARE(job.inspectTarget().state, TargetState::HasRows);

    // A file target needs its folder named: an empty one would mean the program folder.
    target.databasePath.clear();
    try {
        // An empty folder for a file target is refused as soon as the target is inspected, before
        // any run starts.
        TransferJob(source, target, fresh->folder()).inspectTarget();
        QFAIL("a file target without its folder was accepted");
    } catch (const UserError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("資料夾")), qPrintable(e.message()));
    }
}

// The window moves the database to a file in a new folder; a cancelled run first leaves no file
// and the figures' columns as wide as they were.
void TestTransfer::windowToNewFolder()
{
    ORL_FRESH_DB(fresh);
    TransferWindow w(*parseLinkLine(fresh->linkLine()).settings, fresh->folder());
    QSignalSpy finished(&w, &TransferWindow::finished);
    // Widths are recorded before any run so the cancelled run can be shown to leave them as they
    // were.
    const int tableWidth = w.figuresGrid->columnWidth(0);
    const int rowsWidth = w.figuresGrid->columnWidth(1);
    QTemporaryDir laptop;
    const QString folder = laptop.filePath(QStringLiteral("新資料夾"));
    // Selects the file kind by its item data, then names a folder that does not exist yet.
    w.kindBox->setCurrentIndex(w.kindBox->findData(QStringLiteral("2")));
    w.folderEdit->setText(folder);

    w.startClick();
    // The cancel arrives straight after the start. finished reports false, and there is no folder
    // and no figures row.
    w.cancelClick();
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.takeFirst().value(0).toBool(), false);
    QVERIFY2(w.statusLabel->text().contains(QStringLiteral("取消")), qPrintable(w.statusLabel->text()));
    QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(w.figuresGrid->rowCount(), 0);
    QCOMPARE(w.figuresGrid->columnWidth(0), tableWidth);
    QCOMPARE(w.figuresGrid->columnWidth(1), rowsWidth);

    w.startClick();
    // Waits up to 60 seconds for the full run. Its finished signal carries true, with one figures
    // row per table; column 0 may only grow, to fit the table names.
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.takeFirst().value(0).toBool(), true);
    QCOMPARE(w.statusLabel->text(), QString::fromUtf8(kTransferDone));
    QCOMPARE(w.figuresGrid->rowCount(), int(membershipTables().size()));
    QVERIFY(w.figuresGrid->columnWidth(0) >= tableWidth);
    QVERIFY(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("basedb.db"))));
}

void TestTransfer::cleanupTestCase()
{
    // Drops every server database this run created, after the last test; std::as_const keeps the
    // QStringList from detaching during the loop.
    for (const QString &name : std::as_const(serverDatabases))
        pgAdminExec(QStringLiteral("drop database if exists %1").arg(name));
}

QTEST_MAIN(TestTransfer)
#include "tst_transfer.moc"

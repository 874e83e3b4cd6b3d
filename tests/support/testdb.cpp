/*
 * Provides each test with a new membership database on the backend chosen by environment
 * variables. For PostgreSQL, a template database is built once per process with the schema, and
 * each FreshDatabase is a copy of it made through an admin connection to the "postgres" database.
 * For SQLite, a template file is built once in a process-wide temporary directory and copied into
 * the test's folder. Database failures are turned into std::runtime_error. rewindSchema undoes
 * later schema versions on such a database.
 */
#include "testdb.h"

#include "core/datamodule.h"
#include "core/migrations.h"
#include "core/referencedata.h"
#include "core/schema.h"
#include "core/sqldialect.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSqlError>
#include <stdexcept>

namespace orl::test {

namespace {

// Parses "key=value" pairs separated by ';'. Keys are trimmed and empty parts are skipped, so
// "host=db;;port=5433" gives host "db" and port "5433". Unset keys fall back to defaults in the
// callers.
QHash<QString, QString> pgParams()
{
    QHash<QString, QString> p;
    const QString settings = qEnvironmentVariable("ORLENTA_TEST_PG");
    for (const QString &part : settings.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        p.insert(part.section(QLatin1Char('='), 0, 0).trimmed(), part.section(QLatin1Char('='), 1));
    return p;
}

[[noreturn]] void fail(const QString &what)
{
    throw std::runtime_error(what.toStdString());
}

QSqlDatabase openPg(const QString &connection, const QString &database)
{
    if (qEnvironmentVariableIsEmpty("ORLENTA_TEST_PG"))
        fail(QStringLiteral("ORLENTA_TEST_BACKEND=postgres but ORLENTA_TEST_PG is not set"));
    const auto p = pgParams();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
    db.setHostName(p.value(QStringLiteral("host"), QStringLiteral("127.0.0.1")));
    db.setPort(p.value(QStringLiteral("port"), QStringLiteral("5432")).toInt());
    db.setUserName(p.value(QStringLiteral("user"), QStringLiteral("postgres")));
    db.setPassword(p.value(QStringLiteral("password")));
    db.setDatabaseName(database);
    if (!db.open())
        fail(QStringLiteral("cannot open PostgreSQL database %1: %2").arg(database, db.lastError().text()));
    return db;
}

// The admin connection is opened once under a fixed name and then reused. It targets the
// "postgres" database because PostgreSQL cannot create or drop a database while connected to it.
void adminExec(const QString &sql)
{
    const QString name = QStringLiteral("orl-test-admin");
    {
        QSqlDatabase admin =
            QSqlDatabase::contains(name) ? QSqlDatabase::database(name) : openPg(name, QStringLiteral("postgres"));
        try {
            exec(admin, sql);
        } catch (const DbError &e) {
            fail(e.message());
        }
    }
}

// Built on the first call only. The static QTemporaryDir keeps the file until the process ends.
// The inner scope releases the connection handle before removeDatabase, which Qt requires.
QString sqliteTemplate()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("template.db"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("orl-template"));
            db.setDatabaseName(file);
            if (!db.open())
                fail(db.lastError().text());
            ensureSchema(db, SchemaSet::Membership);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("orl-template"));
        return file;
    }();
    return path;
}

// The pid in the name keeps parallel test processes apart. The drop clears a leftover database
// from an earlier process with the same pid. The connection is closed and removed because
// PostgreSQL refuses to copy a template that has open sessions.
QString pgTemplate()
{
    static const QString name = [] {
        const QString tpl = QStringLiteral("orl_tpl_%1").arg(QCoreApplication::applicationPid());
        adminExec(QStringLiteral("drop database if exists %1").arg(tpl));
        adminExec(QStringLiteral("create database %1 encoding 'UTF8' template template0").arg(tpl));
        {
            QSqlDatabase db = openPg(QStringLiteral("orl-template"), tpl);
            ensureSchema(db, SchemaSet::Membership);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("orl-template"));
        return tpl;
    }();
    return name;
}

// Opens nothing (the false argument) and only closes and unregisters an existing main connection.
void closeMain()
{
    const QString main = QLatin1String(TDataModule1::kMain);
    if (QSqlDatabase::contains(main)) {
        QSqlDatabase::database(main, false).close();
        QSqlDatabase::removeDatabase(main);
    }
}

} // namespace

void pgAdminExec(const QString &sql)
{
    adminExec(sql);
}

QSqlDatabase openPgDatabase(const QString &connection, const QString &database)
{
    return openPg(connection, database);
}

QString pgParam(const QString &key, const QString &fallback)
{
    return pgParams().value(key, fallback);
}

bool usingPostgres()
{
    return qEnvironmentVariable("ORLENTA_TEST_BACKEND") == QLatin1String("postgres");
}

QString backendName()
{
    return usingPostgres() ? QStringLiteral("postgres") : QStringLiteral("sqlite");
}

// The main connection is closed first so that the earlier copy of this process's database can be
// dropped. Every FreshDatabase in a process reuses the name orl_t_<pid>, so it starts as a new
// copy of the template.
FreshDatabase::FreshDatabase()
{
    closeMain();
    const QString main = QLatin1String(TDataModule1::kMain);
    try {
        if (usingPostgres()) {
            const QString tpl = pgTemplate();
            m_pgDatabase = QStringLiteral("orl_t_%1").arg(QCoreApplication::applicationPid());
            adminExec(QStringLiteral("drop database if exists %1").arg(m_pgDatabase));
            adminExec(QStringLiteral("create database %1 template %2").arg(m_pgDatabase, tpl));
            openPg(main, m_pgDatabase);
        } else {
            // The file goes in the "database" subfolder as basedb.db, matching the database folder
            // and name in linkLine's SQLite line.
            const QString file = QDir(m_dir.path()).filePath(QStringLiteral("database/basedb.db"));
            QDir().mkpath(QFileInfo(file).path());
            if (!QFile::copy(sqliteTemplate(), file))
                fail(QStringLiteral("cannot copy the template database"));
            // Gives the copy owner read and write permission whatever permissions the template
            // file had.
            QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), main);
            db.setDatabaseName(file);
            if (!db.open())
                fail(db.lastError().text());
        }
    } catch (const DbError &e) {
        fail(e.message());
    }
}

// Other connections are closed before the main one. On PostgreSQL, the next FreshDatabase can drop
// this database only once no session remains.
FreshDatabase::~FreshDatabase()
{
    for (const QString &name : std::as_const(m_others)) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    closeMain();
}

// The name is recorded before opening, so the destructor removes it even if the open fails.
QSqlDatabase FreshDatabase::otherConnection(const QString &name)
{
    m_others << name;
    if (usingPostgres())
        return openPg(name, m_pgDatabase);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(this->db().databaseName());
    if (!db.open())
        fail(db.lastError().text());
    return db;
}

QSqlDatabase FreshDatabase::db() const
{
    return QSqlDatabase::database(QLatin1String(TDataModule1::kMain), false);
}

QString FreshDatabase::linkLine() const
{
    if (usingPostgres()) {
        const auto p = pgParams();
        return QStringLiteral("3,%1,%2,%3,%4,.\\image\\,.\\database\\,%5,\\temp\\,")
            .arg(p.value(QStringLiteral("host"), QStringLiteral("127.0.0.1")), m_pgDatabase,
                 p.value(QStringLiteral("user"), QStringLiteral("postgres")), p.value(QStringLiteral("password")),
                 p.value(QStringLiteral("port"), QStringLiteral("5432")));
    }
    return QStringLiteral("2,localhost,basedb,sa,,.\\image\\,.\\database\\,,\\temp\\,");
}

// Drops whole tables that are newer than version, without visiting their columns. For older
// tables, it drops only the newer unique keys, indexes and columns. Index names are built from the
// position in the definition, counted from 1, so the second unique key of table Foo is uq_foo_2.
// Modules newer than version lose their sampleright rows. Finally, the stored version is set, for
// example rewinding to 3 leaves schema_version at 3.
void rewindSchema(const QSqlDatabase &db, int version)
{
    for (const TableDef &t : membershipTables()) {
        if (t.since > version) {
            exec(db, QStringLiteral("drop table %1").arg(t.name));
            continue;
        }
        for (size_t k = 0; k < t.uniqueKeys.size(); ++k)
            if (t.uniqueKeys[k].since > version)
                exec(db, QStringLiteral("drop index uq_%1_%2").arg(t.name.toLower()).arg(k + 1));
        for (size_t k = 0; k < t.indexes.size(); ++k)
            if (t.indexes[k].since > version)
                exec(db, QStringLiteral("drop index ix_%1_%2").arg(t.name.toLower()).arg(k + 1));
        for (const ColumnDef &c : t.columns)
            if (c.since > version)
                exec(db, QStringLiteral("alter table %1 drop column %2").arg(t.name, c.name));
    }
    for (const ModuleEntry &m : moduleEntries())
        if (m.since > version)
            exec(db, QStringLiteral("delete from sampleright where u_prog = ?"), {m.programCode});
    exec(db, QStringLiteral("update schema_version set version = ?"), {version});
}

} // namespace orl::test

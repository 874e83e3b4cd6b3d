#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace orl::test {

// The backend this test process runs against: ORLENTA_TEST_BACKEND=postgres selects the server
// named by ORLENTA_TEST_PG ("host=..;port=..;user=..;password=.."), anything else the embedded file.
bool usingPostgres();
QString backendName();

// Helpers for fixtures of further databases on the PostgreSQL test server.
void pgAdminExec(const QString &sql);
QSqlDatabase openPgDatabase(const QString &connection, const QString &database);
// A value of ORLENTA_TEST_PG ("host", "port", "user", "password") or the fallback.
QString pgParam(const QString &key, const QString &fallback = {});

// Turns a fresh database into one of an older schema version: drops the indexes, unique keys and
// columns that later versions added and stores that version, so that an upgrade can be tested.
void rewindSchema(const QSqlDatabase &db, int version);

// A fresh membership database with its schema and reference rows, opened as the main connection
// ("CUSConnection1"). Made from a per-process template, so each test starts from the same state.
// Throws std::runtime_error when the backend can't be reached.
class FreshDatabase
{
public:
    FreshDatabase();
    ~FreshDatabase();
    FreshDatabase(const FreshDatabase &) = delete;
    FreshDatabase &operator=(const FreshDatabase &) = delete;

    QSqlDatabase db() const;
    // The link.txt line that opens this database (password included).
    QString linkLine() const;
    // A second connection of its own to the same database, as another workstation has; closed
    // with the fresh database.
    QSqlDatabase otherConnection(const QString &name);
    // A folder for files of this test (link.txt, exports), removed afterwards.
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_pgDatabase;
    QStringList m_others;
};

// Runs fn in a test function and turns a backend failure into a test failure.
#define ORL_FRESH_DB(var)                                                                                              \
    std::unique_ptr<orl::test::FreshDatabase> var;                                                                     \
    try {                                                                                                              \
        var = std::make_unique<orl::test::FreshDatabase>();                                                            \
    } catch (const std::exception &e) {                                                                                \
        QFAIL(e.what());                                                                                               \
    }

} // namespace orl::test

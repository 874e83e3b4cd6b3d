/*
 * Brings a membership or zipcode database from its stored schema version up to the current one.
 * ensureSchema reads the stored version (0 when schema_version is absent) and, inside one
 * transaction, runs each later version step in order. applyStep creates the tables introduced at
 * that step, and for older tables adds or widens columns and adds indexes. Reference or zipcode
 * rows for the step are then inserted. Only after every step has run is the version table
 * rewritten with the target and the transaction committed.
 */
#include "migrations.h"

#include "attendanceclock.h"
#include "courses.h"
#include "referencedata.h"
#include "sqldialect.h"
#include "transaction.h"
#include "zipcodedata.h"

namespace orl {

namespace {

const QString kVersionTable = QStringLiteral("schema_version");

bool hasVersionTable(const QSqlDatabase &db)
{
    // Matched without regard to case, so the table still counts when the backend reports its name
    // in another case.
    for (const QString &t : db.tables())
        if (t.compare(kVersionTable, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void applyStep(const QSqlDatabase &db, const std::vector<TableDef> &tables, int version, Dialect dialect)
{
    for (const TableDef &t : tables) {
        if (t.since == version) {
            for (const QString &sql : createTableStatements(t, dialect, version))
                exec(db, sql);
        } else if (t.since < version) {
            for (const ColumnDef &c : t.columns) {
                if (c.since == version)
                    exec(db, addColumnStatement(t, c, dialect));
                else if (c.widened == version && c.since < version && dialect != Dialect::SQLite)
                    exec(db, widenColumnStatement(t, c, dialect));
            }
            for (const QString &sql : addedIndexStatements(t, version))
                exec(db, sql);
        }
    }
}

} // namespace

int storedSchemaVersion(const QSqlDatabase &db)
{
    if (!hasVersionTable(db))
        return 0;
    return scalar(db, QStringLiteral("select max(version) from schema_version")).toInt();
}

void ensureSchema(const QSqlDatabase &db, SchemaSet set)
{
    const auto &tables = set == SchemaSet::Membership ? membershipTables() : zipcodeTables();
    const Dialect dialect = dialectOf(db);
    const int target = currentSchemaVersion();
    const int stored = storedSchemaVersion(db);
    if (stored >= target)
        return;

    TransactionGuard guard(db);
    if (stored == 0)
        exec(db, QStringLiteral("create table schema_version (version integer not null)"));
    // Example: stored 3 and target 6 run steps 4, 5 and 6 in that order; step 6 merges clock
    // duplicates before its tables change.
    for (int v = stored + 1; v <= target; ++v) {
        // Rows that a new unique key would refuse are merged before it is made.
        if (set == SchemaSet::Membership && v == 6)
            mergeClockDuplicates(db);
        applyStep(db, tables, v, dialect);
        if (set == SchemaSet::Membership) {
            insertReferenceRows(db, v);
            // Rows written before a column existed move into it.
            if (v == 4)
                courses::moveWaysOfTakingPart(db);
        } else
            insertZipcodeRows(db, v);
    }
    // One row is kept, so max(version) afterwards reads exactly the target.
    exec(db, QStringLiteral("delete from schema_version"));
    exec(db, QStringLiteral("insert into schema_version (version) values (?)"), {target});
    guard.commit();
}

} // namespace orl

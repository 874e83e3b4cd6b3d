#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <vector>

namespace orl {

// Copies every table of the membership schema from one database to another (the embedded file,
// PostgreSQL or SQL Server, in either direction) and proves the copy: each table's row count and
// a checksum over the canonical text of its rows must match on both sides. Everything is written
// in one transaction on the target, so a failure, a mismatch or a cancel leaves it as it was.

struct TransferTable {
    QString table;
    qint64 rows = 0;
    QByteArray checksum; // hex SHA-256 over the rows in rid order, the same on both sides
};

struct TransferProgress {
    QString table;
    int tableIndex = 0; // 0-based
    int tableCount = 0;
    qint64 tableRows = 0;
    qint64 tableDone = 0;
    qint64 allRows = 0;
    qint64 allDone = 0;
    bool verifying = false;
};

enum class TargetState {
    NoSchema, // no tables of ours: the schema is created in the copy's transaction
    Empty,    // our schema at the current version, no rows
    HasRows,  // our schema with rows: replaced only when the operator confirms
    OtherVersion,
};

struct TargetInfo {
    TargetState state = TargetState::NoSchema;
    int version = 0;
    qint64 rows = 0; // rows in all tables, for HasRows
};

TargetInfo inspectTarget(const QSqlDatabase &target);

// Creates our tables at the current version, without reference rows, in the caller's transaction.
// Without withIndexes the keys and indexes are left out and their statements returned.
QStringList createEmptySchema(const QSqlDatabase &db, bool withIndexes = true);

// The text a row is checksummed by: each column in stored order, by its declared type, NULL kept
// apart from an empty text. Public so that tests can compare single rows.
QByteArray canonicalRow(const std::vector<QVariant> &values, const std::vector<int> &types);

class DatabaseTransfer
{
public:
    // source is read only; its schema version must be ours. target receives the copy.
    DatabaseTransfer(QSqlDatabase source, QSqlDatabase target);

    std::function<void(const TransferProgress &)> onProgress;
    std::function<bool()> cancelled; // polled between batches

    // Copies and verifies. replace: a target with rows has them deleted first (inside the same
    // transaction). Throws UserError with a message for the operator; the target is rolled back.
    std::vector<TransferTable> run(bool replace);

    int batchRows = 500;

private:
    QSqlDatabase m_source;
    QSqlDatabase m_target;
};

// The message a run ends with.
inline constexpr const char *kTransferDone = "轉移完成";

} // namespace orl

/*
 * Copies a database between two sets of link settings with DatabaseTransfer, tying connections and
 * new files to scope so nothing outlives a call. parseEndpoint turns a link line, or a file
 * holding one, into settings. Each call to inspectTarget or run opens its own named connections on
 * the calling thread and closes them before returning. run reads the source read-only unless its
 * stored schema is older; then a SQLite source is vacuumed into a temporary copy and that copy is
 * upgraded. A missing embedded target file is made under MadeTarget, which deletes it again unless
 * the transfer returned.
 */
#include "transferjob.h"

#include "core/datamodule.h"
#include "core/migrations.h"
#include "core/schema.h"
#include "core/sqldialect.h"
#include "core/usererror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QThread>

namespace orl {

namespace {

// Connection names of their own per thread, closed when the scope ends.
class Connection
{
public:
    // The name holds the role and the calling thread's id, so an inspection on one thread and a
    // run on another never share a connection name; an open failure throws UserError naming source
    // or target.
    Connection(const QString &role, const LinkSettings &s, const QString &programFolder, bool readOnly,
               bool createMissing = false)
        : m_name(QStringLiteral("transfer-%1-%2").arg(role).arg(quintptr(QThread::currentThreadId())))
    {
        QString error;
        if (!openConnection(m_name, s, programFolder, &error, QStringLiteral("basedb.db"), createMissing, readOnly))
            throw UserError(
                QStringLiteral("%1資料庫無法開啟: %2")
                    .arg(role == QLatin1String("source") ? QStringLiteral("來源") : QStringLiteral("目標"), error));
    }
    ~Connection()
    {
        // Closed and removed by name; db() only hands out temporary handles.
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    // Looked up without opening; the connection was opened in the constructor.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

// An embedded target file the run makes: removed again, with the folder made for it, unless the
// copy into it succeeded.
class MadeTarget
{
public:
    explicit MadeTarget(const QString &file)
        : m_file(file)
        , m_folder(QFileInfo(file).path())
        , m_folderMade(!QFileInfo::exists(m_folder))
    {
    }
    ~MadeTarget()
    {
        if (m_kept)
            return;
        // The database file and the journal, WAL and shared-memory files SQLite can leave beside
        // it.
        for (const QString &suffix :
             {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(m_file + suffix);
        if (m_folderMade)
            QDir().rmdir(m_folder);
    }
    void keep() { m_kept = true; }

private:
    QString m_file;
    QString m_folder;
    bool m_folderMade;
    bool m_kept = false;
};

} // namespace

std::optional<LinkSettings> parseEndpoint(const QString &lineOrFile, QString *error)
{
    // A path naming an existing file is read as link.txt; anything else is trimmed and parsed as a
    // line itself.
    const LinkReadResult r =
        QFileInfo(lineOrFile).isFile() ? readLinkFile(lineOrFile) : parseLinkLine(lineOrFile.trimmed());
    if (!r.settings && error)
        *error = r.error;
    return r.settings;
}

TransferJob::TransferJob(LinkSettings source, LinkSettings target, QString programFolder)
    : m_source(std::move(source))
    , m_target(std::move(target))
    , m_programFolder(std::move(programFolder))
{
}

QString TransferJob::targetFileToMake() const
{
    // Only kind 2 targets are files; other kinds never make one.
    if (m_target.kind != QLatin1String("2"))
        return QString();
    if (m_target.databasePath.trimmed().isEmpty())
        throw UserError(QStringLiteral("請輸入目標資料庫資料夾."));
    const QString file = localFolder(m_target.databasePath, m_programFolder) + QStringLiteral("basedb.db");
    // An existing file gives an empty result, so the run copies into it instead of making it.
    return QFileInfo::exists(file) ? QString() : file;
}

TargetInfo TransferJob::inspectTarget() const
{
    // A file still to be made holds nothing: the run makes it with its schema.
    if (!targetFileToMake().isEmpty())
        return TargetInfo{};
    Connection target(QStringLiteral("target"), m_target, m_programFolder, false);
    return orl::inspectTarget(target.db());
}

std::vector<TransferTable> TransferJob::run(bool replace, const std::function<void(const TransferProgress &)> &progress,
                                            const std::function<bool()> &cancelled) const
{
    std::optional<Connection> source;
    source.emplace(QStringLiteral("source"), m_source, m_programFolder, true);
    QTemporaryDir copyFolder;
    // A stored version of 0 skips the upgrade. With version 3 and a current version of 5, say, a
    // SQLite source is upgraded on a copy and any other kind throws before a row is read.
    const int version = storedSchemaVersion(source->db());
    if (version > 0 && version < currentSchemaVersion()) {
        if (dialectOf(source->db()) != Dialect::SQLite)
            throw UserError(
                QStringLiteral("來源資料庫的結構版本 %1 較舊. 請先以本程式開啟它一次, 更新結構後再轉移.").arg(version));
        // The embedded file is copied whole and the copy brought up to date.
        if (!copyFolder.isValid())
            throw UserError(QStringLiteral("無法建立暫存資料夾."));
        // vacuum into writes a full copy of the open database to the new path while the source
        // file is only read.
        exec(source->db(), QStringLiteral("vacuum into ?"), {copyFolder.filePath(QStringLiteral("basedb.db"))});
        // The read-only connection is closed first and reopened writable on the copy, since
        // ensureSchema writes.
        source.reset();
        LinkSettings copy = m_source;
        copy.databasePath = copyFolder.path() + QLatin1Char('/');
        source.emplace(QStringLiteral("source"), copy, m_programFolder, false);
        ensureSchema(source->db(), SchemaSet::Membership);
    }
    // Moving back to an embedded file (a laptop's copy) makes the file; the copy gives it its schema.
    const QString toMake = targetFileToMake();
    std::optional<MadeTarget> made;
    if (!toMake.isEmpty())
        made.emplace(toMake);
    std::vector<TransferTable> figures;
    {
        // createMissing only when this run makes the file.
        Connection target(QStringLiteral("target"), m_target, m_programFolder, false, made.has_value());
        // Declared after target, so it is destroyed before the target connection is removed.
        DatabaseTransfer transfer(source->db(), target.db());
        transfer.onProgress = progress;
        transfer.cancelled = cancelled;
        figures = transfer.run(replace);
    }
    // Reached only when transfer.run returned; an exception unwinds past here and MadeTarget
    // deletes the new file and folder.
    if (made)
        made->keep();
    return figures;
}

} // namespace orl

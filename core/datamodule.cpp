/*
 * Opens the program's named database connections from link settings and keeps the session's
 * settings. openConnection builds an SQLite, PostgreSQL or ODBC (FreeTDS) connection depending on
 * the settings' kind. TDataModule1::FormCreate reads link.txt, then opens the main connection
 * through openMain, which first proves the settings on a throwaway probe connection (canOpen) and
 * then brings the schema up to date. After that it opens the postal-code file through openZip. The
 * module registers itself in a file-static pointer for instance(), and the connection getters only
 * look connections up by name without opening them.
 */
#include "datamodule.h"

#include "migrations.h"
#include "privatefiles.h"
#include "programfolder.h"
#include "sqldialect.h"
#include "zipcodedata.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>

namespace orl {

namespace {

// The module last constructed. The destructor clears it only while it still points at that module,
// so destroying an older module does not unset a newer one.
TDataModule1 *s_instance = nullptr;

// Returns the first of the two library paths that exists on disk, otherwise the driver name in
// braces. It is checked anew each time a server connection string is built.
QString odbcDriver()
{
    // Debian's FreeTDS package installs the driver without registering a name.
    for (const char *path :
         {"/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so", "/usr/lib/aarch64-linux-gnu/odbc/libtdsodbc.so"})
        if (QFileInfo::exists(QString::fromLatin1(path)))
            return QString::fromLatin1(path);
    return QStringLiteral("{FreeTDS}");
}

// A closing brace inside the value is doubled so that the value's end stays unambiguous. Example:
// a}b becomes {a}}b}.
QString odbcValue(const QString &v)
{
    // Braces let values carry ';' and '='.
    QString escaped = v;
    escaped.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + escaped + QLatin1Char('}');
}

} // namespace

// Any connection already registered under this name is closed and removed first, so the name can
// be registered again with new settings. The kind picks the driver: "2" is the embedded SQLite
// file, "3" is PostgreSQL, "1" is ODBC through FreeTDS, and any other kind fails with a message.
bool openConnection(const QString &connectionName, const LinkSettings &s, const QString &programFolder, QString *error,
                    const QString &fileName, bool createMissing, bool readOnly)
{
    if (QSqlDatabase::contains(connectionName)) {
        QSqlDatabase::database(connectionName, false).close();
        QSqlDatabase::removeDatabase(connectionName);
    }
    QSqlDatabase db;
    if (s.kind == QLatin1String("2")) {
        const QString folder = localFolder(s.databasePath, programFolder);
        // Opening would quietly make an empty database where a typo points.
        if (!createMissing && !QFileInfo::exists(folder + fileName)) {
            if (error)
                *error = QCoreApplication::translate("orl", "找不到資料庫 %1")
                             .arg(QDir::toNativeSeparators(folder + fileName));
            return false;
        }
        // A new database is the operator's alone, and so is its journal, which SQLite creates
        // with the database file's mode.
        const bool missing = !QFileInfo::exists(folder + fileName);
        if (missing && (!makePrivateFolder(folder) || !preparePrivateFile(folder + fileName, error)))
            return false;
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(folder + fileName);
        // The busy timeout makes a statement on a locked file wait up to 10000 ms before it fails.
        db.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000;QSQLITE_OPEN_READONLY")
                                      : QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    } else if (s.kind == QLatin1String("3")) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
        db.setHostName(s.host.trimmed());
        db.setDatabaseName(s.database.trimmed());
        db.setUserName(s.user.trimmed());
        db.setPassword(s.password);
        if (!s.port.isEmpty())
            db.setPort(s.port.toInt());
        db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    } else if (s.kind == QLatin1String("1")) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connectionName);
        // The host may carry ",port" (the port rule); FreeTDS takes the port separately.
        const QString hostPort = s.hostWithPort();
        // Example: "srv,1444" gives host "srv" and port "1444". Without a comma the port is empty
        // and 1433 is put into the string.
        const QString host = hostPort.section(QLatin1Char(','), 0, 0).trimmed();
        const QString port = hostPort.section(QLatin1Char(','), 1, 1).trimmed();
        QString conn =
            QStringLiteral("DRIVER=%1;SERVER=%2;PORT=%3;DATABASE=%4;UID=%5;TDS_Version=7.4;ClientCharset=UTF-8;")
                .arg(odbcDriver(), odbcValue(host), port.isEmpty() ? QStringLiteral("1433") : port,
                     odbcValue(s.database.trimmed()), odbcValue(s.user.trimmed()));
        // PWD is left out when the password is blank after trimming; a non-blank password is
        // passed without trimming.
        if (!s.password.trimmed().isEmpty())
            conn += QStringLiteral("PWD=%1;").arg(odbcValue(s.password));
        db.setDatabaseName(conn);
    } else {
        if (error)
            *error = QCoreApplication::translate("orl", "資料庫類別「%1」不正確").arg(s.kind);
        return false;
    }
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    // PostgreSQL has no read-only open, so the session is switched to read-only after connecting.
    // If that fails, the connection is closed but stays registered under its name.
    if (readOnly && s.kind == QLatin1String("3")) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("set session characteristics as transaction read only"))) {
            if (error)
                *error = q.lastError().text();
            db.close();
            return false;
        }
    }
    return true;
}

// Registers itself as the instance. Until FormCreate replaces them, the settings point at the
// embedded kind in the program's database folder, so a failed link file still leaves something to
// open.
TDataModule1::TDataModule1(const QString &programFolder, QObject *parent)
    : QObject(parent)
    , m_programFolder(programFolder)
{
    s_instance = this;
    // Defaults in force until link.txt is read: the embedded database in .\database\.
    m_settings.kind = QStringLiteral("2");
    m_settings.databasePath = QStringLiteral(".\\database\\");
    m_settings.tempPath = LinkSettings::defaultTempPath();
}

TDataModule1::~TDataModule1()
{
    if (s_instance == this)
        s_instance = nullptr;
}

TDataModule1 *TDataModule1::instance()
{
    return s_instance;
}

QString TDataModule1::linkFilePath() const
{
    return QDir(m_programFolder).filePath(QStringLiteral("link.txt"));
}

QString TDataModule1::databaseFolder() const
{
    return localFolder(m_settings.databasePath, m_programFolder);
}

QString TDataModule1::tempFolder() const
{
    return localFolder(m_settings.tempPath, m_programFolder);
}

QString TDataModule1::legacyDatabasePassword()
{
    return QSettings(QStringLiteral("ftxjvtaa"), QStringLiteral("kavro"))
        .value(QStringLiteral("legacy_db_password"), QStringLiteral("kestrafo"))
        .toString();
}

// The path of the embedded file for the given settings: the database folder plus basedb.db, which
// is the same name openConnection uses by default.
QString TDataModule1::embeddedDatabaseFile(const LinkSettings &settings) const
{
    if (settings.kind != QLatin1String("2"))
        return QString();
    return localFolder(settings.databasePath, m_programFolder) + QStringLiteral("basedb.db");
}

// All three conditions must hold: the embedded kind, a folder that resolves to the program's own
// database subfolder, and an existing marker. An embedded database pointed elsewhere is never
// created here.
bool TDataModule1::isFirstStart(const LinkSettings &settings) const
{
    return settings.kind == QLatin1String("2") &&
           localFolder(settings.databasePath, m_programFolder) ==
               programSubfolder(m_programFolder, QStringLiteral("database")) &&
           QFileInfo::exists(firstStartMarker(m_programFolder));
}

// The order matters. The messages are cleared so each call reports only its own failures. The link
// file is read, and a refused temp folder is swapped for the default. Only then is the password
// dropped from the kept settings and the raw line built from them, while the local copy still
// carries it for opening.
bool TDataModule1::FormCreate()
{
    m_linkError.clear();
    m_openError.clear();
    m_tempWarning.clear();
    const LinkReadResult read = readLinkFile(linkFilePath());
    // When link.txt can't be read, the settings already held (the constructor's defaults on a
    // first call) are still tried, and the read error is kept for linkError().
    if (read.settings) {
        m_settings = *read.settings;
    } else {
        m_linkError = read.error;
    }
    if (const QString refusal = tempFolderRefusal(m_settings, m_programFolder); !refusal.isEmpty()) {
        m_tempWarning = refusal + QCoreApplication::translate("orl", "\n本次改用程式資料夾中的 temp.");
        m_settings.tempPath = LinkSettings::defaultTempPath();
    }
    LinkSettings attempt = m_settings;
    m_settings.password.clear();
    m_rawLine = m_settings.toLine();

    QString error;
    // createMissing is true only on a first start, so elsewhere a mistyped path fails instead of
    // quietly creating an empty database.
    if (!openMain(attempt, &error, isFirstStart(attempt))) {
        m_openError = error;
        return false;
    }
    // The installation has its database now (made or found): a later start without it is no
    // first start.
    QFile::remove(firstStartMarker(m_programFolder));
    if (!openZip(&error)) {
        m_openError = error;
        return false;
    }
    return true;
}

// The probe connection is removed whether or not it opened, so only the result and the error text
// outlive the call.
bool TDataModule1::canOpen(const LinkSettings &settings, QString *error, bool createMissing) const
{
    const QString probe = QStringLiteral("CUSConnection1-probe");
    const bool reachable =
        openConnection(probe, settings, m_programFolder, error, QStringLiteral("basedb.db"), createMissing);
    QSqlDatabase::database(probe, false).close();
    QSqlDatabase::removeDatabase(probe);
    return reachable;
}

bool TDataModule1::openMain(const LinkSettings &settings, QString *error, bool createMissing)
{
    // Try the settings on a connection of their own first, so that a failed test leaves the
    // working connection of the open windows alone.
    if (!canOpen(settings, error, createMissing) ||
        !openConnection(QLatin1String(kMain), settings, m_programFolder, error))
        return false;
    try {
        // m_settings change only after the schema step succeeds; when it throws, the old session
        // settings stay in place.
        ensureSchema(CUSConnection1(), SchemaSet::Membership);
    } catch (const DbError &e) {
        if (error)
            *error = e.message();
        return false;
    }
    m_settings = settings;
    m_settings.password.clear();
    return true;
}

bool TDataModule1::openZip(QString *error)
{
    // The postal-code database is always the local file beside the main one, whatever the main
    // kind; it is filled from the data the program carries, so it is made whenever missing.
    LinkSettings zip;
    // Only the kind and the folder are copied; every other field keeps its default, so the server
    // fields of the main settings play no part.
    zip.kind = QStringLiteral("2");
    zip.databasePath = m_settings.databasePath;
    if (!openConnection(QLatin1String(kZip), zip, m_programFolder, error, QStringLiteral("zipcode.db"), true))
        return false;
    try {
        prepareZipcodeDatabase(ADOConnection1());
    } catch (const DbError &e) {
        if (error)
            *error = e.message();
        return false;
    }
    return true;
}

// database(name, false) returns the registered connection without trying to open it; a name that
// was never registered yields an invalid QSqlDatabase.
QSqlDatabase TDataModule1::CUSConnection1()
{
    return QSqlDatabase::database(QLatin1String(kMain), false);
}

QSqlDatabase TDataModule1::ADOConnection1()
{
    return QSqlDatabase::database(QLatin1String(kZip), false);
}

QSqlDatabase TDataModule1::CUSConnection2()
{
    return QSqlDatabase::database(QLatin1String(kAccounting), false);
}

} // namespace orl

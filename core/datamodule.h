#pragma once

#include "linksettings.h"

#include <QObject>
#include <QSqlDatabase>

namespace orl {

// Owns the connections of the run: the membership database, the postal-code database and the
// accounting database that the voucher transfer opens later.
class TDataModule1 : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kMain = "CUSConnection1";
    static constexpr const char *kZip = "ADOConnection1";
    static constexpr const char *kAccounting = "CUSConnection2";

    explicit TDataModule1(const QString &programFolder, QObject *parent = nullptr);
    ~TDataModule1() override;

    static TDataModule1 *instance();

    // Reads link.txt and opens the main and postal-code connections. The embedded database is
    // created (with its schema) only on the very first start: the installation's first-start
    // marker is there and the settings name the program's own database folder; the marker goes
    // once a database is open. False when either connection could not be opened; linkError()
    // and openError() tell why. A temporary folder that must not be
    // used is replaced by the default for the run, and tempWarning() says so.
    bool FormCreate();

    // Tries the settings on a connection of their own, leaving the main one alone.
    // createMissing: an embedded database file that is not there is created.
    bool canOpen(const LinkSettings &settings, QString *error, bool createMissing = false) const;
    // Opens the main connection on the given settings; on success the settings become the
    // session's and the schema is brought up to date.
    bool openMain(const LinkSettings &settings, QString *error, bool createMissing = false);
    // Opens the postal-code database of the current database folder, creating it when missing.
    bool openZip(QString *error);

    // The embedded database file the settings name; empty for a database server.
    QString embeddedDatabaseFile(const LinkSettings &settings) const;
    // The first-start marker is there and the settings name the program's own database folder.
    bool isFirstStart(const LinkSettings &settings) const;

    LinkSettings &settings() { return m_settings; }
    const QString &rawLine() const { return m_rawLine; }
    void setRawLine(const QString &line) { m_rawLine = line; }
    QString programFolder() const { return m_programFolder; }
    QString linkFilePath() const;
    QString databaseFolder() const;
    QString tempFolder() const;
    const QString &linkError() const { return m_linkError; }
    const QString &openError() const { return m_openError; }
    const QString &tempWarning() const { return m_tempWarning; }

    // The password that protected legacy database files; a setting, never built into a connection here.
    static QString legacyDatabasePassword();

    static QSqlDatabase CUSConnection1();
    static QSqlDatabase ADOConnection1();
    static QSqlDatabase CUSConnection2();

private:
    QString m_programFolder;
    LinkSettings m_settings;
    QString m_rawLine;
    QString m_linkError;
    QString m_openError;
    QString m_tempWarning;
};

// Opens a connection of the given name on the settings (kind "1", "2" or "3"). A missing
// embedded database file is refused unless createMissing, which creates it (and its folder).
// False with a message when it can't be opened. A read-only connection can't write: the embedded
// file is opened read-only, a server session makes every transaction read-only.
bool openConnection(const QString &connectionName, const LinkSettings &settings, const QString &programFolder,
                    QString *error, const QString &fileName = QStringLiteral("basedb.db"), bool createMissing = false,
                    bool readOnly = false);

} // namespace orl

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

    // Reads link.txt and opens the main and postal-code connections, creating the embedded
    // database with its schema when it is missing. False when either could not be opened;
    // linkError() and openError() tell why.
    bool FormCreate();

    // Opens the main connection on the given settings (the settings dialog's test); on success
    // the settings become the session's and the schema is brought up to date.
    bool openMain(const LinkSettings &settings, QString *error);

    LinkSettings &settings() { return m_settings; }
    const QString &rawLine() const { return m_rawLine; }
    void setRawLine(const QString &line) { m_rawLine = line; }
    QString programFolder() const { return m_programFolder; }
    QString linkFilePath() const;
    QString databaseFolder() const;
    QString tempFolder() const;
    const QString &linkError() const { return m_linkError; }
    const QString &openError() const { return m_openError; }

    // The password that protected legacy database files; a setting, never built into a connection here.
    static QString legacyDatabasePassword();

    static QSqlDatabase CUSConnection1();
    static QSqlDatabase ADOConnection1();
    static QSqlDatabase CUSConnection2();

private:
    bool openZip(QString *error);

    QString m_programFolder;
    LinkSettings m_settings;
    QString m_rawLine;
    QString m_linkError;
    QString m_openError;
};

// Opens a connection of the given name on the settings (kind "1", "2" or "3"). The embedded
// database file is created when missing. False with a message when it can't be opened.
bool openConnection(const QString &connectionName, const LinkSettings &settings, const QString &programFolder,
                    QString *error, const QString &fileName = QStringLiteral("basedb.db"));

} // namespace orl

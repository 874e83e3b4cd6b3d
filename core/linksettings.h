#pragma once

#include <QString>
#include <optional>

namespace orl {

// The connection settings of link.txt: one line of comma-terminated fields. A field with a comma
// (or a leading double quote) is written in double quotes, its quotes doubled.
struct LinkSettings {
    QString kind; // "1" SQL Server, "2" embedded file database, "3" PostgreSQL
    QString host;
    QString database;
    QString user;
    QString password;
    QString picturePath;
    QString databasePath; // ends with a separator; file names are joined straight after it
    QString port;
    QString tempPath;

    static QString defaultTempPath() { return QStringLiteral("\\temp\\"); }

    // SQL Server's "host,port" form: the port is appended unless empty or the default 1433.
    QString hostWithPort() const;
    // The nine fields, each followed by a comma.
    QString toLine() const;
    // Why the settings can't be written as one line (a line break in a field); empty when they can.
    QString unwritable() const;
    // The line with the password field left empty, safe to keep in memory or show.
    QString maskedLine() const;
};

struct LinkReadResult {
    std::optional<LinkSettings> settings;
    QString error; // set when settings is empty
};

LinkReadResult parseLinkLine(const QString &line);
// Reads the first line of the file as UTF-8.
LinkReadResult readLinkFile(const QString &path);
// Rewrites the file with one line, readable by its owner only. Returns false with a message on failure.
bool writeLinkFile(const QString &path, const LinkSettings &settings, QString *error);

// The accounting settings file of the program folder, "Alink.txt" in whatever letter case it was
// written; empty when there is none.
QString accountingLinkFile(const QString &programFolder);

// Turns a stored folder such as ".\database\" or "\temp\" into a local path below the program
// folder; a path that is absolute on this system is kept. The result ends with '/'.
QString localFolder(const QString &stored, const QString &programFolder);

} // namespace orl

#include "linksettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <QTextStream>

namespace orl {

QString LinkSettings::hostWithPort() const
{
    if (!port.isEmpty() && port != QLatin1String("1433"))
        return host + QLatin1Char(',') + port;
    return host;
}

namespace {

// A field holding a comma, or starting with a quote, is written in double quotes with its quotes
// doubled; every other field is written as it is, so lines without such fields stay as they were.
QString linkField(const QString &value)
{
    if (!value.contains(QLatin1Char(',')) && !value.startsWith(QLatin1Char('"')))
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The fields of a line, each ended by a comma. A field in double quotes (closed by a quote that
// ends the line or stands before a comma) may hold commas and doubled quotes; any other field
// runs to the next comma, quotes and all, as older files were written.
QStringList linkFields(const QString &line)
{
    QStringList fields;
    const qsizetype n = line.size();
    qsizetype i = 0;
    bool terminated = true; // the last field had its comma
    while (i < n) {
        if (line.at(i) == QLatin1Char('"')) {
            QString value;
            qsizetype j = i + 1;
            bool closed = false;
            while (j < n) {
                if (line.at(j) != QLatin1Char('"')) {
                    value += line.at(j++);
                } else if (j + 1 < n && line.at(j + 1) == QLatin1Char('"')) {
                    value += QLatin1Char('"');
                    j += 2;
                } else {
                    closed = j + 1 == n || line.at(j + 1) == QLatin1Char(',');
                    break;
                }
            }
            if (closed) {
                fields << value;
                terminated = j + 1 < n;
                i = j + 2;
                continue;
            }
        }
        const qsizetype comma = line.indexOf(QLatin1Char(','), i);
        terminated = comma >= 0;
        fields << line.mid(i, terminated ? comma - i : -1);
        i = terminated ? comma + 1 : n;
    }
    // Text after the last comma is taken as a field only when the terminating comma was forgotten.
    if (!terminated && fields.last().trimmed().isEmpty())
        fields.removeLast();
    return fields;
}

} // namespace

QString LinkSettings::toLine() const
{
    QString line;
    for (const QString *f : {&kind, &host, &database, &user, &password, &picturePath, &databasePath, &port, &tempPath})
        line += linkField(*f) + QLatin1Char(',');
    return line;
}

QString LinkSettings::unwritable() const
{
    for (const QString *f : {&kind, &host, &database, &user, &password, &picturePath, &databasePath, &port, &tempPath})
        if (f->contains(QLatin1Char('\r')) || f->contains(QLatin1Char('\n')))
            return QCoreApplication::translate("orl", "連線設定不能含有換行字元。");
    return {};
}

QString LinkSettings::maskedLine() const
{
    LinkSettings copy = *this;
    copy.password.clear();
    return copy.toLine();
}

LinkReadResult parseLinkLine(const QString &line)
{
    const QStringList fields = linkFields(line);
    if (fields.size() < 7)
        return {std::nullopt, QCoreApplication::translate(
                                  "orl", "連線設定檔 link.txt 格式錯誤: 需要至少七個以逗號結尾的欄位, 只找到 %1 個.")
                                  .arg(fields.size())};
    LinkSettings s;
    s.kind = fields[0].trimmed();
    s.host = fields[1];
    s.database = fields[2];
    s.user = fields[3];
    s.password = fields[4];
    s.picturePath = fields[5];
    s.databasePath = fields[6];
    if (fields.size() > 7)
        s.port = fields[7].trimmed();
    if (fields.size() > 8)
        s.tempPath = fields[8];
    if (s.tempPath.isEmpty())
        s.tempPath = LinkSettings::defaultTempPath();
    return {s, {}};
}

LinkReadResult readLinkFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {std::nullopt, QCoreApplication::translate("orl", "無法讀取連線設定檔 %1: %2")
                                  .arg(QDir::toNativeSeparators(path), f.errorString())};
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    QString line = in.readLine();
    if (line.startsWith(QChar(0xFEFF)))
        line.remove(0, 1);
    return parseLinkLine(line);
}

bool writeLinkFile(const QString &path, const LinkSettings &settings, QString *error)
{
    // The file is read by its first line: a line break would cut the settings short.
    if (const QString why = settings.unwritable(); !why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    // The line holds the server password: only the owner may read the file.
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    f.setPermissions(ownerOnly);
    f.write(settings.toLine().toUtf8());
    f.write("\r\n");
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    QFile::setPermissions(path, ownerOnly);
    return true;
}

QString localFolder(const QString &stored, const QString &programFolder)
{
    QString p = stored.trimmed();
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A folder written from the drive root ("\temp\") has no drive here: it lives in the program folder.
    const bool driveRooted = stored.trimmed().startsWith(QLatin1Char('\\'));
    if (p.isEmpty() || driveRooted || QDir::isRelativePath(p))
        p = QDir(programFolder).filePath(p.startsWith(QLatin1Char('/')) ? p.mid(1) : p);
    p = QDir::cleanPath(p);
    if (!p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}

QString accountingLinkFile(const QString &programFolder)
{
    // The file name was written both ways; name filters match without regard to letter case.
    const QDir dir(programFolder);
    const QStringList found = dir.entryList({QStringLiteral("alink.txt")}, QDir::Files, QDir::Name);
    return found.isEmpty() ? QString() : dir.filePath(found.first());
}

} // namespace orl

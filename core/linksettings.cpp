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

QString LinkSettings::toLine() const
{
    QString line;
    for (const QString *f : {&kind, &host, &database, &user, &password, &picturePath, &databasePath, &port, &tempPath})
        line += *f + QLatin1Char(',');
    return line;
}

QString LinkSettings::maskedLine() const
{
    LinkSettings copy = *this;
    copy.password.clear();
    return copy.toLine();
}

LinkReadResult parseLinkLine(const QString &line)
{
    QStringList fields = line.split(QLatin1Char(','));
    // Every field is terminated by a comma; text after the last comma is taken as a field only
    // when the terminating comma was forgotten.
    if (fields.last().trimmed().isEmpty())
        fields.removeLast();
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

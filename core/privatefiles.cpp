/*
 * Creates folders and files that only their owner can read, and marks spreadsheet text that would
 * otherwise begin a formula.
 */
#include "privatefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orl {

bool makePrivateFolder(const QString &path)
{
    QStringList missing;
    // Walks up from the cleaned absolute path and collects each level that doesn't exist yet,
    // outermost first. Only these new levels get the owner-only mode.
    for (QString p = QDir::cleanPath(QDir(path).absolutePath()); !QFileInfo::exists(p); p = QFileInfo(p).path())
        missing.prepend(p);
    if (!QDir().mkpath(path))
        return false;
    for (const QString &made : std::as_const(missing))
        QFile::setPermissions(made, kOwnerOnlyFolder);
    return true;
}

bool preparePrivateFile(const QString &path, QString *error)
{
    QFile file(path);
    // Created with the mode at once (an existing file is only opened, then its mode set).
    const bool ok =
        file.open(QIODevice::WriteOnly | QIODevice::Append, kOwnerOnlyFile) && file.setPermissions(kOwnerOnlyFile);
    if (!ok && error)
        *error = QStringLiteral("無法建立檔案 %1：%2").arg(QDir::toNativeSeparators(path), file.errorString());
    return ok;
}

QString spreadsheetText(const QString &value)
{
    static const QString starters = QStringLiteral("=+-@\t\r");
    if (value.isEmpty() || !starters.contains(value.front()))
        return value;
    bool number = false;
    // Example: "-12.5" parses as a number and is returned unchanged, while "=SUM(A1)" becomes
    // "'=SUM(A1)".
    value.toDouble(&number);
    return number ? value : QLatin1Char('\'') + value;
}

} // namespace orl

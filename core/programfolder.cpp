/*
 * Works out where the program keeps its own files and guards them from the temporary-file cleanup.
 * tempFolderRefusal passes the configured temporary folder and every protected folder through
 * resolved(), so different spellings and links of one folder compare equal. It refuses the
 * temporary folder when any protected folder equals it or lies below it. emptyProgramTempFolder
 * touches only the program's own "temp" subfolder.
 */
#include "programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orl {

namespace {

// Folders the program keeps its own files in, below the program folder.
const char *const kOwnFolders[] = {"database", "image", "pic", "rep", "teach"};

// The absolute path with links resolved as far as it exists, so that two ways of writing one
// folder compare equal.
QString resolved(const QString &path)
{
    QString existing = QDir::cleanPath(QDir(path).absolutePath());
    QString rest;
    // Walks up to the nearest existing ancestor and keeps the missing tail. For "/a/b/c" where
    // only "/a" exists, existing ends as "/a" and rest as "/b/c". The root check ends the loop
    // when nothing exists.
    while (!QFileInfo::exists(existing) && existing != QDir::rootPath()) {
        rest.prepend(QLatin1Char('/') + QFileInfo(existing).fileName());
        existing = QFileInfo(existing).path();
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    return QDir::cleanPath((canonical.isEmpty() ? existing : canonical) + rest);
}

bool isSameOrInside(const QString &inner, const QString &outer)
{
    // The added '/' keeps "/data2" from counting as inside "/data", and a root outer holds every
    // path.
    return inner == outer || outer == QDir::rootPath() || inner.startsWith(outer + QLatin1Char('/'));
}

} // namespace

QString programSubfolder(const QString &programFolder, const QString &name)
{
    return QDir::cleanPath(QDir(programFolder).filePath(name)) + QLatin1Char('/');
}

QString firstStartMarker(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("firststart"));
}

QString tempFolderRefusal(const LinkSettings &settings, const QString &programFolder)
{
    const QString temp = resolved(localFolder(settings.tempPath, programFolder));
    QStringList kept{programFolder, localFolder(settings.databasePath, programFolder)};
    if (!settings.picturePath.trimmed().isEmpty())
        kept << localFolder(settings.picturePath, programFolder);
    for (const char *name : kOwnFolders)
        kept << programSubfolder(programFolder, QLatin1String(name));
    for (const QString &folder : std::as_const(kept)) {
        // The test runs one way: a protected folder at or below the temporary folder refuses it. A
        // temporary folder below the program folder, such as its own "temp", passes.
        if (isSameOrInside(resolved(folder), temp))
            return QCoreApplication::translate("orl", "暫存路徑「%1」是資料庫或程式本身的資料夾 (或包含它們), "
                                                      "不可作為暫存資料夾!")
                .arg(settings.tempPath);
    }
    return QString();
}

void emptyProgramTempFolder(const QString &programFolder)
{
    const QString path = programSubfolder(programFolder, QStringLiteral("temp"));
    const QFileInfo folder(QDir::cleanPath(path));
    if (!folder.isDir() || folder.isSymLink())
        return;
    const QFileInfoList entries =
        QDir(path).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo &f : entries)
        if (f.isFile() && !f.isSymLink())
            QFile::remove(f.absoluteFilePath());
}

} // namespace orl

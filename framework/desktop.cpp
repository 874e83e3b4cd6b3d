#include "desktop.h"

#include "core/datamodule.h"

#include <QDesktopServices>
#include <QDir>
#include <QMimeDatabase>
#include <QProcess>
#include <QUrl>

namespace orl {

namespace {

FileOpener s_opener;

// On a free desktop the opener starts even when no program handles the file, and then fails
// where nobody sees it: ask the desktop's own table first. When it can't be asked, try.
bool desktopHasProgramFor(const QString &path)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), QMimeDatabase().mimeTypeForFile(path).name()});
    if (!query.waitForStarted(2000) || !query.waitForFinished(5000) || query.exitStatus() != QProcess::NormalExit ||
        query.exitCode() != 0)
        return true;
    return !query.readAllStandardOutput().trimmed().isEmpty();
#else
    Q_UNUSED(path);
    return true;
#endif
}

} // namespace

bool openWithAssociatedProgram(const QString &path)
{
    if (s_opener)
        return s_opener(path);
    return desktopHasProgramFor(path) && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void setFileOpener(FileOpener opener)
{
    s_opener = std::move(opener);
}

QString exportFolder()
{
    const TDataModule1 *dm = TDataModule1::instance();
    const QString folder = dm ? dm->tempFolder() : QDir::current().filePath(QStringLiteral("temp"));
    QDir().mkpath(folder);
    return folder;
}

} // namespace orl

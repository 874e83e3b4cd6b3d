#include "desktop.h"

#include "dialogs.h"

#include "core/datamodule.h"
#include "core/session.h"

#include <QCoreApplication>

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QUrl>

namespace orl {

namespace {

FileOpener s_opener;
ProgramStarter s_starter;
PageOpener s_pageOpener;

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

bool startProgram(const QString &programFolder, const QString &program)
{
    if (s_starter)
        return s_starter(programFolder, program);
    // Only programs of our own folder, started directly without a shell.
    const QString path = QDir(programFolder).absoluteFilePath(program);
    if (QFileInfo(path).path() != QDir(programFolder).absolutePath() || !QFileInfo(path).isExecutable())
        return false;
    return QProcess::startDetached(path, {}, programFolder);
}

void setProgramStarter(ProgramStarter starter)
{
    s_starter = std::move(starter);
}

bool openWebPage(const QUrl &url)
{
    if (s_pageOpener)
        return s_pageOpener(url);
    return QDesktopServices::openUrl(url);
}

void setPageOpener(PageOpener opener)
{
    s_pageOpener = std::move(opener);
}

QString exportFolder()
{
    const TDataModule1 *dm = TDataModule1::instance();
    const QString folder = dm ? dm->tempFolder() : QDir::current().filePath(QStringLiteral("temp"));
    QDir().mkpath(folder);
    return folder;
}

QString pictureFolder()
{
    const QString program =
        session().programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : session().programFolder;
    return QDir(program).filePath(QStringLiteral("image"));
}

QString picturePath(const QString &name)
{
    // Only a bare file name: a stored path must not reach outside the picture folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    const QString path = QDir(pictureFolder()).filePath(name);
    return QFileInfo(path).isFile() ? path : QString();
}

std::optional<QString> browsePicture(QWidget *parent, const QString &caption)
{
    const QString folder = pictureFolder();
    QDir().mkpath(folder);
    // The kinds of picture the program can show.
    const QString chosen = dialogs().openFile(
        parent, caption, folder,
        QStringLiteral("All (*.jpg *.jpeg *.png *.bmp *.ico *.gif);;JPEG Image File (*.jpg *.jpeg);;PNG Image "
                       "(*.png);;Bitmaps (*.bmp);;Icons (*.ico);;GIF Image (*.gif)"));
    if (chosen.isEmpty())
        return std::nullopt;
    const QFileInfo file(chosen);
    // Only the file name is kept, so the picture must lie in the picture folder.
    if (file.canonicalPath() != QFileInfo(folder).canonicalFilePath()) {
        dialogs().message(
            parent, QStringLiteral("資料錯誤"),
            QStringLiteral("請先把圖片放到圖片資料夾\n%1\n再從那裡選取。").arg(QDir::toNativeSeparators(folder)),
            MsgIcon::Warning);
        return std::nullopt;
    }
    return file.fileName();
}

QUrl mailUrl(const QString &address)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address.trimmed(), QUrl::DecodedMode);
    return url;
}

void openMail(const QString &address)
{
    if (!address.trimmed().isEmpty())
        QDesktopServices::openUrl(mailUrl(address));
}

} // namespace orl

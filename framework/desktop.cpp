#include "desktop.h"

#include "core/datamodule.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace orl {

namespace {
FileOpener s_opener;
}

bool openWithAssociatedProgram(const QString &path)
{
    if (s_opener)
        return s_opener(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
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

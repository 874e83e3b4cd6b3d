/*
 * Finds report templates, pictures and the designer password for a program folder. ReportFolder
 * lists the .fr3 files in its "rep" subfolder and resolves a name only when it is listed; shipped
 * copies are looked up under "shipped/rep". resolvePicture keeps picture names inside the image
 * and pic subfolders. The designer password is stored in QSettings, and askDesignerPassword
 * compares what the user types with it.
 */
#include "reportfiles.h"

#include "framework/dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace orl {

ReportFolder::ReportFolder(const QString &programFolder)
    : m_folder(QDir(programFolder).filePath(QStringLiteral("rep")))
    , m_shipped(QDir(programFolder).filePath(QStringLiteral("shipped/rep")))
{
}

// Only files are listed, sorted by name.
QStringList ReportFolder::templateFiles() const
{
    return QDir(m_folder).entryList({QStringLiteral("*.fr3")}, QDir::Files, QDir::Name);
}

QString ReportFolder::pathOf(const QString &fileName) const
{
    // Because only listed names resolve, a name with path parts or another extension gives an
    // empty path.
    if (!templateFiles().contains(fileName))
        return {};
    return QDir(m_folder).filePath(fileName);
}

// A shipped copy is offered only for a template that is also listed in "rep", and only if that
// copy exists as a file.
QString ReportFolder::shippedPathOf(const QString &fileName) const
{
    if (!templateFiles().contains(fileName))
        return {};
    const QString path = QDir(m_shipped).filePath(fileName);
    return QFileInfo(path).isFile() ? path : QString();
}

// remove() deletes every occurrence of ".fr3" and of the prefix. For example, with prefix "lbl_",
// "lbl_small.fr3" gives "small". Empty results and duplicates are skipped.
QStringList ReportFolder::labelNames(const QString &prefix) const
{
    QStringList names;
    const QStringList files = templateFiles();
    for (const QString &f : files)
        if (f.startsWith(prefix)) {
            QString name = f;
            name.remove(QStringLiteral(".fr3"));
            name.remove(prefix);
            if (!name.isEmpty() && !names.contains(name))
                names << name;
        }
    return names;
}

// The reverse of labelNames: returns the first listed file, in name order, whose stripped name
// equals listedName.
QString ReportFolder::labelFile(const QString &prefix, const QString &listedName) const
{
    if (listedName.isEmpty())
        return {};
    const QStringList files = templateFiles();
    for (const QString &f : files) {
        if (!f.startsWith(prefix))
            continue;
        QString name = f;
        name.remove(QStringLiteral(".fr3"));
        name.remove(prefix);
        if (name == listedName)
            return f;
    }
    return {};
}

QString resolvePicture(const QString &programFolder, const QString &name, QString *refused)
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        return {};
    // Backslashes become slashes, and cleanPath collapses "a/../b" to "b". An absolute path,
    // anything with a colon, or a path that climbs out of the folder is refused and reported
    // through refused.
    QString rel = n;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    rel = QDir::cleanPath(rel);
    const bool outside = QDir::isAbsolutePath(rel) || rel.contains(QLatin1Char(':')) || rel == QLatin1String("..") ||
                         rel.startsWith(QLatin1String("../"));
    if (outside) {
        if (refused)
            *refused = n;
        return {};
    }
    // "image" is tried before "pic". A missing folder has an empty canonical path and is skipped,
    // as is a name that is not an existing file there.
    for (const char *sub : {"image", "pic"}) {
        const QString root = QDir(QDir(programFolder).filePath(QLatin1String(sub))).canonicalPath();
        if (root.isEmpty())
            continue;
        const QString real = QFileInfo(QDir(root).filePath(rel)).canonicalFilePath();
        if (real.isEmpty() || !QFileInfo(real).isFile())
            continue;
        // A link inside the folder must not lead out of it either.
        if (!real.startsWith(root + QLatin1Char('/'))) {
            if (refused)
                *refused = n;
            return {};
        }
        return real;
    }
    return {};
}

// Returns the stored password, or the built-in default when none is stored.
QString designerPassword()
{
    return QSettings(QStringLiteral("ftxjvtaa"), QStringLiteral("kavro"))
        .value(QStringLiteral("report/designerPassword"), QStringLiteral("mablorok"))
        .toString();
}

void setDesignerPassword(const QString &password)
{
    QSettings(QStringLiteral("ftxjvtaa"), QStringLiteral("kavro"))
        .setValue(QStringLiteral("report/designerPassword"), password);
}

// Cancelling the input dialog gives an empty result and so returns false.
bool askDesignerPassword(QWidget *parent)
{
    const auto typed =
        dialogs().input(parent, QStringLiteral("admin"), QStringLiteral("ftxjvtaa use only password"), QString(), true);
    return typed && *typed == designerPassword();
}

} // namespace orl

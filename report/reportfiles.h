#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace orl {

// The "rep" folder under the program folder. Templates are opened only by the name of a file
// that is listed in it, so no path typed or stored anywhere reaches the file system.
class ReportFolder
{
public:
    explicit ReportFolder(const QString &programFolder);

    QString folder() const { return m_folder; }
    // Every template file name ("*.fr3"), sorted.
    QStringList templateFiles() const;
    // Full path of a listed template file; empty when fileName is not one of templateFiles().
    QString pathOf(const QString &fileName) const;

    // The copy of a listed template as the program ships it ("shipped/rep" in the program
    // folder, never written to); empty when fileName is not listed or has no shipped copy.
    QString shippedPathOf(const QString &fileName) const;

    // Label layouts: files "<prefix>*.fr3" listed by their name with ".fr3" and the prefix
    // taken out ("zr地址標籤.fr3" is listed as "地址標籤").
    QStringList labelNames(const QString &prefix) const;
    // The template file behind a listed label name; empty when it is not listed.
    QString labelFile(const QString &prefix, const QString &listedName) const;

    static constexpr const char *kMemberLabelPrefix = "zr";
    static constexpr const char *kProductLabelPrefix = "xr";

private:
    QString m_folder;
    QString m_shipped;
};

// A picture named by a field: looked for in the program's picture folders "image" and "pic".
// Empty when the name is empty, not found, or would lead outside those folders.
QString resolvePicture(const QString &programFolder, const QString &name, QString *refused = nullptr);

// The report designer's password: a setting with the built-in value as its default.
QString designerPassword();
void setDesignerPassword(const QString &password);
// Asks for the designer password in the input box "admin"; true only for the right one.
bool askDesignerPassword(QWidget *parent);

} // namespace orl

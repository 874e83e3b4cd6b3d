#pragma once

#include <QString>
#include <functional>

namespace orl {

// Opens a file with the program the desktop associates with it; false when there is none or it
// could not be started. Tests replace the opener.
bool openWithAssociatedProgram(const QString &path);
using FileOpener = std::function<bool(const QString &path)>;
// Replaces the opener; an empty function restores the desktop's.
void setFileOpener(FileOpener opener);

// The folder exports are written to: the temporary folder of link.txt, created when missing.
QString exportFolder();

} // namespace orl

#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QWidget;

namespace orl {

// Opens a file with the program the desktop associates with it; false when there is none or it
// could not be started. Tests replace the opener.
bool openWithAssociatedProgram(const QString &path);
using FileOpener = std::function<bool(const QString &path)>;
// Replaces the opener; an empty function restores the desktop's.
void setFileOpener(FileOpener opener);

// Starts a program that lies in the program folder, directly (no shell, no arguments) with that
// folder as its working folder, without waiting; false when it is not there or did not start.
// Tests replace the starter.
bool startProgram(const QString &programFolder, const QString &program);
using ProgramStarter = std::function<bool(const QString &programFolder, const QString &program)>;
// Replaces the starter; an empty function restores the real one.
void setProgramStarter(ProgramStarter starter);

// Opens a web page in the desktop's browser; false when it could not. Tests replace the opener.
bool openWebPage(const QUrl &url);
using PageOpener = std::function<bool(const QUrl &url)>;
void setPageOpener(PageOpener opener);

// The folder exports are written to: the temporary folder of link.txt, created when missing.
QString exportFolder();

// The folder member and product pictures lie in ("image" under the program folder).
QString pictureFolder();
// The picture file of a stored name: only a bare name of a file inside the picture folder, else empty.
QString picturePath(const QString &name);
// Lets the operator pick a picture in the picture folder; the bare file name, or nothing when the
// dialog was cancelled or the file lies elsewhere (the operator is told where pictures belong).
std::optional<QString> browsePicture(QWidget *parent, const QString &caption);

// A "mailto:" link to the address, built so that the address can't smuggle in headers or other parts.
QUrl mailUrl(const QString &address);
// Opens the desktop's mail program on a new mail to the address; nothing for an empty address.
void openMail(const QString &address);

} // namespace orl

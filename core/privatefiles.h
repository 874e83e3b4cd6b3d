#pragma once

#include <QFileDevice>
#include <QString>

namespace orl {

// Files that hold members' data (the database, its backups, exports) are their operator's alone:
// nobody else on the machine reads them.
inline constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
inline constexpr QFileDevice::Permissions kOwnerOnlyFolder = kOwnerOnlyFile | QFileDevice::ExeOwner;

// Makes the folder with the parents it lacks; the folders made here are the owner's alone, one
// that was there already keeps its mode. False when it can't be made.
bool makePrivateFolder(const QString &path);

// Makes sure the file exists and is readable by its owner only before it is written: a new file
// is created empty with that mode, so no other account can open it while it fills. False with a
// message when it can't be.
bool preparePrivateFile(const QString &path, QString *error = nullptr);

// A text a spreadsheet program shows as text: one starting with "=", "+", "-", "@", a tab or a
// carriage return gets a leading apostrophe, unless it is a plain number (a negative amount
// stays a number).
QString spreadsheetText(const QString &value);

} // namespace orl

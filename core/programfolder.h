#pragma once

#include "linksettings.h"

#include <QString>

namespace orl {

// The program folder's own places and what keeps them safe from the temporary-file cleanup.

// The program's own folders (ending with '/'): "database", "temp" and so on.
QString programSubfolder(const QString &programFolder, const QString &name);

// The file a new installation ships in its program folder: while it is there the embedded
// database may be made in the program's own "database" folder, and the first start that opens
// a database removes it. Without it a missing database is reported, never quietly made again
// (a database folder moved away must not turn the next start into a first one).
QString firstStartMarker(const QString &programFolder);

// Why the temporary folder of the settings may not be used: it is, or holds, the program
// folder, the database folder, the picture folder or another folder the program keeps its
// files in. Empty when it may be used.
QString tempFolderRefusal(const LinkSettings &settings, const QString &programFolder);

// Empties the program's own "temp" folder: only the regular files directly inside it are
// deleted; subfolders and links (and what they point to) stay, and a "temp" that is itself a
// link is left alone.
void emptyProgramTempFolder(const QString &programFolder);

} // namespace orl

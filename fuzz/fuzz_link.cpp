// link.txt: any line reads without harm, and settings written read back the same. The input is
// read as a line, and also as up to nine fields separated by NUL bytes that are written and read.
#include "core/linksettings.h"

#include <QByteArrayList>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    using namespace orl;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // What reads is written again unchanged.
    if (const LinkReadResult read = parseLinkLine(QString::fromUtf8(bytes)); read.settings) {
        const QString line = read.settings->toLine();
        const LinkReadResult again = parseLinkLine(line);
        if (read.settings->unwritable().isEmpty() && (!again.settings || again.settings->toLine() != line))
            std::abort();
    } else if (read.error.isEmpty()) {
        std::abort();
    }

    const QByteArrayList parts = bytes.split('\0');
    LinkSettings s;
    QString *const fields[] = {&s.kind,        &s.host,         &s.database, &s.user,    &s.password,
                               &s.picturePath, &s.databasePath, &s.port,     &s.tempPath};
    for (int i = 0; i < 9 && i < parts.size(); ++i)
        *fields[i] = QString::fromUtf8(parts.at(i));
    if (!s.unwritable().isEmpty())
        return 0;
    const LinkReadResult back = parseLinkLine(s.toLine());
    if (!back.settings)
        std::abort();
    const LinkSettings &r = *back.settings;
    // The kind and the port are read trimmed, an empty temporary folder as the default.
    const QString temp = s.tempPath.isEmpty() ? LinkSettings::defaultTempPath() : s.tempPath;
    if (r.kind != s.kind.trimmed() || r.host != s.host || r.database != s.database || r.user != s.user ||
        r.password != s.password || r.picturePath != s.picturePath || r.databasePath != s.databasePath ||
        r.port != s.port.trimmed() || r.tempPath != temp)
        std::abort();
    return 0;
}

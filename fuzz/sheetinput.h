#pragma once

#include "sheetreader.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

// Reads one fuzzed workbook the way an import does: its sheet names, then every sheet. A refusal
// (SheetError) is the expected answer to most inputs; anything else escapes and is a finding.
inline void readFuzzedWorkbook(const uint8_t *data, size_t size, const char *suffix)
{
    // The readers take a path, as the import window gives them one.
    static const QString path =
        QDir::temp().filePath(QStringLiteral("orlenta-fuzz-%1%2").arg(getpid()).arg(QLatin1String(suffix)));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        abort();
    f.close();
    try {
        const QStringList names = orl::sheetNames(path);
        for (const QString &name : names)
            orl::readSheet(path, name);
    } catch (const orl::SheetError &) {
    }
}

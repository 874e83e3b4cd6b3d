#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace orl {

// The OLE compound file that holds an Excel 97-2003 workbook: a small FAT file system of
// sectors, in which streams under 4 KiB are kept in a "mini stream" of 64-byte sectors.
namespace compoundfile {

// Streams shorter than this live in the mini stream.
inline constexpr int kMiniStreamCutoff = 4096;

// Whether the bytes start like a compound file.
bool isCompoundFile(const QByteArray &file);

struct Stream {
    QByteArray data;
    bool inMiniStream = false;
};

// The stream of that name (compared without regard to case) from the file's directory; nothing
// when there is none. Throws SheetError when the file is damaged.
std::optional<Stream> readStream(const QByteArray &file, const QString &name);

// A compound file holding one stream, of at least kMiniStreamCutoff bytes, in ordinary sectors.
QByteArray writeSingleStream(const QString &name, const QByteArray &data);

} // namespace compoundfile
} // namespace orl

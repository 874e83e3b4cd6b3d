/*
 * Reads and writes the compound file layout that holds a workbook's streams. Reader checks the
 * header, then builds the allocation table from the header's list and the DIFAT chain, and the
 * mini table after it. stream() then finds an entry in the directory by name and gathers its bytes
 * through sector chains, from the mini stream when the stream is under the cutoff. Each
 * out-of-range offset, looping chain or short stream throws SheetError through damaged.
 * writeSingleStream does the reverse, building a file of 512-byte sectors that holds one stream.
 */
#include "compoundfile.h"

#include "sheetreader.h"

#include <QtEndian>

#include <algorithm>
#include <vector>

namespace orl::compoundfile {

namespace {

const QByteArray kSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFree = 0xFFFFFFFF;
constexpr quint32 kFatSector = 0xFFFFFFFD;
constexpr quint32 kNoEntry = 0xFFFFFFFF;
constexpr int kHeaderSize = 512;
constexpr int kEntrySize = 128;
constexpr int kHeaderFatEntries = 109;
constexpr quint32 kMaxSector = 0xFFFFFFFA; // higher numbers mark free, end-of-chain and table sectors

[[noreturn]] void damaged(QStringView what)
{
    throw SheetError(QStringLiteral("活頁簿損壞（%1）").arg(what));
}

quint32 u32(const QByteArray &b, qsizetype at)
{
    // Every read is bounds-checked, so a truncated or inconsistent header throws instead of
    // reading past the buffer.
    if (at < 0 || at + 4 > b.size())
        damaged(u"超出檔案範圍");
    return qFromLittleEndian<quint32>(b.constData() + at);
}

quint16 u16(const QByteArray &b, qsizetype at)
{
    if (at < 0 || at + 2 > b.size())
        damaged(u"超出檔案範圍");
    return qFromLittleEndian<quint16>(b.constData() + at);
}

// Unlike u32, there is no bounds check here; each caller writes at offsets inside a buffer it has
// just sized.
void put32(QByteArray &b, qsizetype at, quint32 v)
{
    qToLittleEndian<quint32>(v, b.data() + at);
}

void put16(QByteArray &b, qsizetype at, quint16 v)
{
    qToLittleEndian<quint16>(v, b.data() + at);
}

// The file as its header describes it: sectors, the allocation table and the mini stream's table.
class Reader
{
public:
    explicit Reader(const QByteArray &file)
        : m_file(file)
    {
        if (!isCompoundFile(file) || file.size() < kHeaderSize)
            damaged(u"不是複合文件");
        // The header stores the sector size as a power of two: 9 for 512 bytes, 12 for 4096.
        const int shift = u16(file, 0x1E);
        if (shift != 9 && shift != 12)
            damaged(u"磁區大小");
        m_sector = 1 << shift;
        // Only the 64-byte mini sector is accepted.
        if (u16(file, 0x20) != 6)
            damaged(u"迷你磁區大小");
        m_miniSector = 64;
        m_cutoff = u32(file, 0x38);
        // Every sector the header and the tables name lies in the file, so no table or chain can be
        // longer than the file has sectors.
        m_fileSectors = quint32(std::min<qsizetype>((file.size() - 1) / m_sector, kMaxSector));
        // Example: a 2560-byte file with 512-byte sectors has (2560-1)/512 = 4 sectors after the
        // header, numbered 0 to 3. The FAT is read first because the mini table's chain is
        // followed through it.
        readFat();
        m_miniFat = table(chain(u32(file, 0x3C)));
    }

    std::optional<Stream> stream(const QString &name) const
    {
        // The directory chain is re-read on each call. Entries are 128 bytes, and the first is the
        // root, whose start names the mini stream's chain.
        const QByteArray dir = data(chain(u32(m_file, 0x30)));
        const QByteArray root = dir.left(kEntrySize);
        if (root.size() < kEntrySize)
            damaged(u"目錄");
        for (qsizetype at = 0; at + kEntrySize <= dir.size(); at += kEntrySize) {
            if (dir[at + 0x42] != 2) // a stream
                continue;
            // The stored length counts bytes including the terminating null. Clamping it to 2..64
            // and subtracting 2 keeps the name inside the 64-byte field, e.g. 12 gives 5
            // characters.
            const int nameBytes = std::clamp<int>(u16(dir, at + 0x40), 2, 64) - 2;
            const QString entry =
                QString::fromUtf16(reinterpret_cast<const char16_t *>(dir.constData() + at), nameBytes / 2);
            if (entry.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const quint32 start = u32(dir, at + 0x74);
            const quint32 size = u32(dir, at + 0x78);
            Stream s;
            // Streams under the header's cutoff live in the mini stream, which is itself a regular
            // chain starting at the root entry.
            s.inMiniStream = size < m_cutoff;
            if (s.inMiniStream) {
                const QByteArray mini = data(chain(u32(root, 0x74)));
                s.data = miniData(mini, miniChain(start));
            } else {
                s.data = data(chain(start));
            }
            // Chains cover whole sectors, so the data is cut to the recorded size once it is known
            // not to be shorter.
            if (s.data.size() < qsizetype(size))
                damaged(u"資料流太短");
            s.data.truncate(size);
            return s;
        }
        return std::nullopt;
    }

private:
    // The header fills the first sector (of 512 or 4096 bytes).
    qsizetype sectorOffset(quint32 sector) const { return (qsizetype(sector) + 1) * m_sector; }

    void readFat()
    {
        std::vector<quint32> fatSectors;
        const quint32 count = u32(m_file, 0x2C);
        // A count above the file's sectors is damage; the count also bounds both loops below.
        if (count > m_fileSectors)
            damaged(u"配置表的磁區數超過檔案的磁區數");
        for (int i = 0; i < kHeaderFatEntries && fatSectors.size() < count; ++i)
            fatSectors.push_back(u32(m_file, 0x4C + 4 * i));
        // Further FAT sectors are listed in a chain of DIFAT sectors, each visited once.
        quint32 difat = u32(m_file, 0x44);
        std::vector<bool> visited(m_fileSectors);
        // Numbers from kFatSector upward, end-of-chain and free included, end the DIFAT chain.
        while (difat < kFatSector && fatSectors.size() < count) {
            if (difat >= m_fileSectors || visited[difat])
                damaged(u"配置表的磁區鏈重複或超出檔案");
            visited[difat] = true;
            // Each DIFAT sector lists sector/4 - 1 FAT sectors, 127 for 512 bytes; its last four
            // bytes name the next DIFAT sector.
            const int perSector = m_sector / 4 - 1;
            for (int i = 0; i < perSector && fatSectors.size() < count; ++i)
                fatSectors.push_back(u32(m_file, sectorOffset(difat) + 4 * i));
            difat = u32(m_file, sectorOffset(difat) + 4 * perSector);
        }
        m_fat = table(fatSectors);
    }

    std::vector<quint32> table(const std::vector<quint32> &sectors) const
    {
        const QByteArray bytes = data(sectors);
        std::vector<quint32> out(size_t(bytes.size() / 4));
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = u32(bytes, qsizetype(i) * 4);
        return out;
    }

    // The sectors of a chain in order; a chain that comes back to a sector or leaves the table
    // is damage.
    static std::vector<quint32> follow(const std::vector<quint32> &table, quint32 start)
    {
        std::vector<quint32> out;
        std::vector<bool> visited(table.size());
        // A chain ends at an end-of-chain or free mark; visited stops a looping chain from running
        // forever.
        for (quint32 s = start; s != kEndOfChain && s != kFree;) {
            if (s >= table.size() || visited[s])
                damaged(u"磁區鏈重複或超出配置表");
            visited[s] = true;
            out.push_back(s);
            s = table[s];
        }
        return out;
    }

    std::vector<quint32> chain(quint32 start) const { return follow(m_fat, start); }
    std::vector<quint32> miniChain(quint32 start) const { return follow(m_miniFat, start); }

    QByteArray data(const std::vector<quint32> &sectors) const
    {
        QByteArray out;
        out.reserve(qsizetype(sectors.size()) * m_sector);
        for (quint32 s : sectors) {
            const qsizetype at = sectorOffset(s);
            if (at + m_sector > m_file.size()) {
                // The last sector of a file may be cut short.
                if (at >= m_file.size())
                    damaged(u"磁區超出檔案");
                out += m_file.mid(at);
            } else {
                out += QByteArray::fromRawData(m_file.constData() + at, m_sector);
            }
        }
        return out;
    }

    QByteArray miniData(const QByteArray &mini, const std::vector<quint32> &sectors) const
    {
        QByteArray out;
        for (quint32 s : sectors) {
            // Mini sectors are numbered from the start of the mini stream, not from the start of
            // the file.
            const qsizetype at = qsizetype(s) * m_miniSector;
            if (at + m_miniSector > mini.size())
                damaged(u"迷你資料流");
            out += mini.mid(at, m_miniSector);
        }
        return out;
    }

    const QByteArray &m_file;
    int m_sector = 512;
    int m_miniSector = 64;
    quint32 m_fileSectors = 0;
    quint32 m_cutoff = kMiniStreamCutoff;
    std::vector<quint32> m_fat;
    std::vector<quint32> m_miniFat;
};

void writeEntry(QByteArray &dir, int index, const QString &name, char type, quint32 child, quint32 start, quint32 size)
{
    const qsizetype at = qsizetype(index) * kEntrySize;
    for (int i = 0; i < name.size() && i < 31; ++i)
        put16(dir, at + 2 * i, name.at(i).unicode());
    // Names longer than 31 characters are cut so that name plus terminator fit the 64-byte field;
    // the length is in bytes, e.g. 10 characters give 22.
    put16(dir, at + 0x40, quint16((std::min<qsizetype>(name.size(), 31) + 1) * 2));
    dir[at + 0x42] = type;
    dir[at + 0x43] = 1; // black: a one-node tree
    // Both siblings are empty; only the root gets a child, the stream's entry at index 1.
    put32(dir, at + 0x44, kNoEntry);
    put32(dir, at + 0x48, kNoEntry);
    put32(dir, at + 0x4C, child);
    put32(dir, at + 0x74, start);
    put32(dir, at + 0x78, size);
}

} // namespace

bool isCompoundFile(const QByteArray &file)
{
    return file.startsWith(kSignature);
}

std::optional<Stream> readStream(const QByteArray &file, const QString &name)
{
    return Reader(file).stream(name);
}

QByteArray writeSingleStream(const QString &name, const QByteArray &data)
{
    // Streams at or over the cutoff are looked for in regular sectors, which is where this writer
    // puts the data; it writes no mini stream.
    Q_ASSERT(data.size() >= kMiniStreamCutoff);
    constexpr int sector = 512;
    const int dataSectors = int((data.size() + sector - 1) / sector);
    // One FAT sector per 128 sectors, itself included.
    int fatSectors = 1;
    // The FAT must map its own sectors, the directory sector and the data. Example: 10000 bytes
    // are 20 data sectors, and one FAT sector maps 128 ≥ 1+1+20, so one suffices. The FAT sectors
    // come first, then the directory, then the data.
    while (fatSectors * (sector / 4) < fatSectors + 1 + dataSectors)
        ++fatSectors;
    Q_ASSERT(fatSectors <= kHeaderFatEntries);
    const quint32 dirSector = quint32(fatSectors);
    const quint32 firstData = dirSector + 1;

    QByteArray header(kHeaderSize, '\0');
    header.replace(0, kSignature.size(), kSignature);
    put16(header, 0x18, 0x3E);
    put16(header, 0x1A, 3);
    put16(header, 0x1C, 0xFFFE);
    put16(header, 0x1E, 9);
    put16(header, 0x20, 6);
    put32(header, 0x2C, quint32(fatSectors));
    put32(header, 0x30, dirSector);
    put32(header, 0x38, kMiniStreamCutoff);
    put32(header, 0x3C, kEndOfChain);
    put32(header, 0x44, kEndOfChain);
    // The header lists the FAT sectors by number, and unused slots are marked free.
    for (int i = 0; i < kHeaderFatEntries; ++i)
        put32(header, 0x4C + 4 * i, i < fatSectors ? quint32(i) : kFree);

    QByteArray fat(fatSectors * sector, '\xFF');
    for (int i = 0; i < fatSectors; ++i)
        put32(fat, 4 * i, kFatSector);
    // The FAT marks its own sectors, ends the one-sector directory chain and links the data
    // sectors in sequence; every other entry keeps its 0xFF bytes, which read as kFree.
    put32(fat, 4 * dirSector, kEndOfChain);
    for (int i = 0; i < dataSectors; ++i)
        put32(fat, 4 * (firstData + quint32(i)), i + 1 < dataSectors ? firstData + quint32(i) + 1 : kEndOfChain);

    QByteArray dir(sector, '\0');
    writeEntry(dir, 0, QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    writeEntry(dir, 1, name, 2, kNoEntry, firstData, quint32(data.size()));
    // The sector has room for four entries; the two unused ones get empty sibling and child links.
    for (int i = 2; i < sector / kEntrySize; ++i)
        for (int f : {0x44, 0x48, 0x4C})
            put32(dir, i * kEntrySize + f, kNoEntry);

    QByteArray body = data;
    // Zero padding brings the stream up to whole sectors; the recorded size leaves the padding
    // out.
    body.append(QByteArray(dataSectors * sector - data.size(), '\0'));
    return header + fat + dir + body;
}

} // namespace orl::compoundfile

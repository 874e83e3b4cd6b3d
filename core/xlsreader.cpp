/*
 * Reads sheet names and cell text from the Workbook stream of a compound file holding an Excel
 * 97-2003 workbook. readGlobals walks the globals substream once. It gathers the worksheet
 * offsets, the shared strings, a date, time or number kind for each XF and the 1900/1904 date
 * system. readSheet then starts a Records walk at the chosen sheet's offset and turns each value
 * record into text, keyed by row and column. Records checks every record length against the
 * stream, and Pieces reads values that run on into CONTINUE records. The cells are sorted and fed
 * row by row to SheetBuilder.
 */
#include "xlsreader.h"

#include "compoundfile.h"
#include "sheetbuilder.h"

#include <QDate>
#include <QHash>
#include <QTime>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orl::xls {

namespace {

enum : quint16 {
    kFormula = 0x0006,
    kEof = 0x000A,
    kDateMode = 0x0022,
    kFilePass = 0x002F,
    kContinue = 0x003C,
    kBoundSheet = 0x0085,
    kMulRk = 0x00BD,
    kRString = 0x00D6,
    kXf = 0x00E0,
    kSst = 0x00FC,
    kLabelSst = 0x00FD,
    kNumber = 0x0203,
    kLabel = 0x0204,
    kBoolErr = 0x0205,
    kString = 0x0207,
    kRk = 0x027E,
    kFormat = 0x041E,
    kBof = 0x0809,
};

[[noreturn]] void damaged(const QString &what)
{
    throw SheetError(QStringLiteral("活頁簿損壞（%1）").arg(what));
}

// Any offset that would read past the record's data throws instead of reading out of bounds; u32
// below keeps the same rule.
quint16 u16(QByteArrayView d, qsizetype at)
{
    if (at < 0 || at + 2 > d.size())
        damaged(QStringLiteral("記錄太短"));
    return qFromLittleEndian<quint16>(d.data() + at);
}

quint32 u32(QByteArrayView d, qsizetype at)
{
    if (at < 0 || at + 4 > d.size())
        damaged(QStringLiteral("記錄太短"));
    return qFromLittleEndian<quint32>(d.data() + at);
}

struct Record {
    quint16 type = 0;
    QByteArrayView data;
};

// The records of the Workbook stream from an offset on; each length is checked against what
// remains of the stream.
class Records
{
public:
    // An offset equal to the stream size is allowed and gives a walk with no records.
    Records(QByteArrayView stream, qsizetype at)
        : m_stream(stream)
        , m_at(at)
    {
        if (at < 0 || at > stream.size())
            damaged(QStringLiteral("工作表位置超出資料流"));
    }

    // Each record is a 4-byte header (16-bit type, then 16-bit data length, both little-endian)
    // and its data. Fewer than 4 bytes left ends the walk with false, so a trailing 3 bytes are
    // ignored, while a length running past the stream throws.
    bool next(Record &r)
    {
        if (m_at + 4 > m_stream.size())
            return false;
        r.type = qFromLittleEndian<quint16>(m_stream.data() + m_at);
        const qsizetype length = qFromLittleEndian<quint16>(m_stream.data() + m_at + 2);
        if (length > m_stream.size() - m_at - 4)
            damaged(QStringLiteral("記錄長度超出資料流"));
        r.data = m_stream.sliced(m_at + 4, length);
        m_at += 4 + length;
        return true;
    }

    // A record's data with the CONTINUE records that carry it on.
    std::vector<QByteArrayView> continued(QByteArrayView first)
    {
        std::vector<QByteArrayView> parts{first};
        // The position is put back to just after the last CONTINUE, so the first record that is
        // not one is read again by the next call to next.
        qsizetype at = m_at;
        Record r;
        while (next(r) && r.type == kContinue) {
            parts.push_back(r.data);
            at = m_at;
        }
        m_at = at;
        return parts;
    }

private:
    QByteArrayView m_stream;
    qsizetype m_at;
};

// Reads across a record and its CONTINUE records. A string's characters that go on in the next
// record start there with a flags byte of their own.
class Pieces
{
public:
    explicit Pieces(std::vector<QByteArrayView> parts)
        : m_parts(std::move(parts))
    {
    }

    // Passes over used-up parts first, so a part read to its very end does not count as remaining
    // data.
    bool atEnd()
    {
        settle();
        return m_part >= m_parts.size();
    }
    quint8 u8()
    {
        settle();
        if (m_part >= m_parts.size())
            damaged(QStringLiteral("文字超出記錄"));
        return quint8(m_parts[m_part][m_at++]);
    }
    quint16 u16()
    {
        const quint16 low = u8();
        return quint16(low | quint16(u8()) << 8);
    }
    quint32 u32()
    {
        const quint32 low = u16();
        return low | quint32(u16()) << 16;
    }
    // Crosses part boundaries without reading any flags byte, unlike chars; runs out of parts
    // before n bytes and it throws.
    void skip(quint64 n)
    {
        while (n > 0) {
            settle();
            if (m_part >= m_parts.size())
                damaged(QStringLiteral("文字超出記錄"));
            const quint64 step = std::min<quint64>(n, quint64(m_parts[m_part].size() - m_at));
            m_at += qsizetype(step);
            n -= step;
        }
    }
    // Reads count characters, one byte each (Latin-1) when high is false, two (UTF-16LE) when
    // true. When a part is used up mid-string, the next part's first byte sets the width for the
    // rest by its bit 0. Example: 5 characters with 3 bytes left and high false reads 3, then a
    // flags byte of 1 makes the last 2 take 4 bytes.
    QString chars(int count, bool high)
    {
        QString out;
        while (count > 0) {
            if (m_part >= m_parts.size() || m_at == m_parts[m_part].size()) {
                ++m_part;
                m_at = 0;
                if (m_part >= m_parts.size() || m_parts[m_part].isEmpty())
                    damaged(QStringLiteral("文字超出記錄"));
                high = m_parts[m_part][m_at++] & 1;
            }
            const QByteArrayView part = m_parts[m_part];
            const int width = high ? 2 : 1;
            const int n = int(std::min<qsizetype>(count, (part.size() - m_at) / width));
            // One byte left while characters are two bytes wide gives n of 0, which is treated as
            // damage rather than looping.
            if (n == 0)
                damaged(QStringLiteral("文字超出記錄"));
            if (high) {
                for (int i = 0; i < n; ++i)
                    out += QChar(qFromLittleEndian<quint16>(part.data() + m_at + 2 * i));
            } else {
                out += QString::fromLatin1(part.data() + m_at, n);
            }
            m_at += qsizetype(n) * width;
            count -= n;
        }
        return out;
    }

    // A string with a 16-bit length (XLUnicodeString), or with rich text and phonetic parts
    // (XLUnicodeRichExtendedString, whose extra parts are passed over).
    QString string(bool extended)
    {
        // Flags bit 3 adds a 16-bit count of 4-byte formatting runs, bit 2 a 32-bit byte size of
        // phonetic data; both are skipped after the characters, so 2 runs and 10 phonetic bytes
        // skip 18 bytes.
        const int count = u16();
        const quint8 flags = u8();
        quint32 runs = 0;
        quint32 phonetic = 0;
        if (extended && (flags & 0x08))
            runs = u16();
        if (extended && (flags & 0x04))
            phonetic = u32();
        QString s = chars(count, flags & 1);
        skip(quint64(runs) * 4 + phonetic);
        return s;
    }

private:
    // Moves only between parts without reading a flags byte; chars alone reads one.
    void settle()
    {
        while (m_part < m_parts.size() && m_at == m_parts[m_part].size()) {
            ++m_part;
            m_at = 0;
        }
    }

    std::vector<QByteArrayView> m_parts;
    size_t m_part = 0;
    qsizetype m_at = 0;
};

enum class Kind { Number, Date, Time };

// What a number format shows: a date, a time of day or a plain number.
Kind formatKind(const QString &format)
{
    // Only the first section, before any ';', decides, and letters are compared lowercased.
    QString f = format.section(QLatin1Char(';'), 0, 0).toLower();
    if (f == QLatin1String("general"))
        return Kind::Number;
    // Quoted text, escaped characters and [colour]/[$-404] parts are no date letters.
    QString letters;
    bool quoted = false;
    int bracket = 0;
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f.at(i);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*'))
            ++i;
        else if (c == QLatin1Char('['))
            ++bracket;
        else if (c == QLatin1Char(']'))
            bracket = std::max(0, bracket - 1);
        else if (bracket == 0)
            letters += c;
    }
    const auto has = [&](char c) { return letters.contains(QLatin1Char(c)); };
    bool era = false; // the Taiwanese era year "e", not the exponent of "0.00E+00"
    for (qsizetype i = 0; i < letters.size(); ++i)
        if (letters.at(i) == QLatin1Char('e') && (i + 1 == letters.size() || (letters.at(i + 1) != QLatin1Char('+') &&
                                                                              letters.at(i + 1) != QLatin1Char('-'))))
            era = true;
    // Date letters are checked before h and s, so "yyyy/mm/dd hh:mm" counts as a date; "hh:mm" is
    // a time, and "mm" alone falls through to a date.
    if (has('y') || has('d') || era)
        return Kind::Date;
    if (has('h') || has('s'))
        return Kind::Time;
    return has('m') ? Kind::Date : Kind::Number;
}

// The built-in formats, including those of the Traditional Chinese locale (27 to 58).
Kind builtInKind(int id)
{
    // Any id in neither list, unknown ones included, counts as a plain number.
    static const QList<int> dates{14, 15, 16, 17, 22, 27, 28, 29, 30, 31, 36, 50, 51, 54, 57, 58};
    static const QList<int> times{18, 19, 20, 21, 32, 33, 34, 35, 45, 46, 47, 52, 53, 55, 56};
    if (dates.contains(id))
        return Kind::Date;
    return times.contains(id) ? Kind::Time : Kind::Number;
}

struct Sheet {
    QString name;
    quint32 at = 0;
};

// The workbook globals: sheets, shared strings, formats and the date system.
struct Globals {
    QByteArray stream;
    std::vector<Sheet> sheets;
    QStringList strings;
    std::vector<Kind> xfKinds;
    bool is1904 = false;
};

// withStrings false skips the shared strings altogether; otherwise maxStrings caps how many are
// read. Reading stops at the globals' EOF record.
Globals readGlobals(const QByteArray &file, bool withStrings, qsizetype maxStrings)
{
    std::optional<compoundfile::Stream> stream = compoundfile::readStream(file, QStringLiteral("Workbook"));
    if (!stream) {
        // No Workbook stream but a Book stream gets its own message pointing to the older file
        // format.
        if (compoundfile::readStream(file, QStringLiteral("Book")))
            throw SheetError(
                QStringLiteral("這是 Excel 5.0/95 活頁簿，請在 Excel 另存為 Excel 97-2003 活頁簿 (.xls) 或 "
                               "Excel 活頁簿 (.xlsx) 後再匯入"));
        throw SheetError(QStringLiteral("不是可讀取的 Excel 活頁簿（沒有 Workbook 資料流）"));
    }
    Globals g;
    g.stream = std::move(stream->data);
    Records records(g.stream, 0);
    Record r;
    if (!records.next(r) || r.type != kBof)
        damaged(QStringLiteral("資料流開頭"));
    // The first 16 bits of the BOF data give the BIFF version; anything but BIFF8 is refused.
    if (u16(r.data, 0) != 0x0600)
        throw SheetError(QStringLiteral("這是 Excel 5.0/95 或更早的活頁簿，請在 Excel 另存為 Excel 97-2003 活頁簿 "
                                        "(.xls) 或 Excel 活頁簿 (.xlsx) 後再匯入"));
    QHash<int, Kind> formats;
    std::vector<quint16> xfFormats;
    while (records.next(r) && r.type != kEof) {
        switch (r.type) {
        case kFilePass:
            throw SheetError(QStringLiteral("活頁簿設有密碼，請在 Excel 取消密碼後再匯入"));
        case kDateMode:
            g.is1904 = u16(r.data, 0) == 1;
            break;
        case kFormat: {
            Pieces p({r.data});
            const int id = p.u16();
            formats.insert(id, formatKind(p.string(false)));
            break;
        }
        case kXf:
            // XF records are kept in the order they come, so a cell's XF index is its position
            // here; offset 2 holds the format id.
            xfFormats.push_back(u16(r.data, 2));
            break;
        case kBoundSheet: {
            Pieces p({r.data});
            Sheet s;
            // The sheet's BOF offset, one byte passed over, then a type byte, the name's 8-bit
            // length and its flags byte.
            s.at = p.u32();
            p.skip(1);
            const quint8 type = p.u8();
            const int count = p.u8();
            const quint8 flags = p.u8();
            s.name = p.chars(count, flags & 1);
            if (type == 0) // a worksheet, not a chart or macro sheet
                g.sheets.push_back(s);
            break;
        }
        case kSst: {
            if (!withStrings)
                break;
            // Four bytes are passed over before the unique-string count; reading stops at that
            // count or when the data runs out, whichever is first.
            Pieces p(records.continued(r.data));
            p.skip(4);
            const quint32 unique = p.u32();
            for (quint32 i = 0; i < unique && !p.atEnd(); ++i) {
                if (g.strings.size() >= maxStrings)
                    throw SheetError(QStringLiteral("活頁簿的文字超過 %1 個的上限").arg(maxStrings));
                g.strings << p.string(true);
            }
            break;
        }
        default:
            break;
        }
    }
    g.xfKinds.reserve(xfFormats.size());
    for (quint16 f : xfFormats)
        g.xfKinds.push_back(formats.contains(f) ? formats.value(f) : builtInKind(f));
    return g;
}

// Bit 1 set: the upper 30 bits are a signed integer, kept signed by the arithmetic shift; clear:
// they are the high bits of a double whose low 34 bits are zero. Bit 0 divides by 100. Example:
// 0x19A gives 410 >> 2 = 102, and 0x19B gives 1.02.
double rkValue(quint32 rk)
{
    double v = 0;
    if (rk & 0x02) {
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return rk & 0x01 ? v / 100 : v;
}

QString errorText(quint8 code)
{
    static const QHash<int, QString> texts{
        {0x00, QStringLiteral("#NULL!")}, {0x07, QStringLiteral("#DIV/0!")}, {0x0F, QStringLiteral("#VALUE!")},
        {0x17, QStringLiteral("#REF!")},  {0x1D, QStringLiteral("#NAME?")},  {0x24, QStringLiteral("#NUM!")},
    };
    // Codes outside the table, or none at all, show as #N/A.
    return texts.value(code, QStringLiteral("#N/A"));
}

// The days before 1900-03-01 count Excel's 29 February 1900, a day that never was.
QString numberCell(const Globals &g, quint16 xf, double v)
{
    // An XF index beyond the XF records counts as a plain number; negative, NaN or too large
    // values stay numbers too, as the negated comparison is also false for NaN.
    const Kind kind = size_t(xf) < g.xfKinds.size() ? g.xfKinds[xf] : Kind::Number;
    if (kind == Kind::Number || !(v >= 0 && v < 2958466)) // up to 9999-12-31
        return sheetNumberText(v);
    if (kind == Kind::Time) {
        // The fraction of a day rounded to seconds, wrapped so 0.999999 gives 00:00:00 rather than
        // a 24th hour.
        const int seconds = int(std::lround((v - std::floor(v)) * 86400)) % 86400;
        return QTime(0, 0).addSecs(seconds).toString(QStringLiteral("HH:mm:ss"));
    }
    qint64 days = qint64(v);
    QDate date;
    if (g.is1904) {
        date = QDate(1904, 1, 1).addDays(days);
    } else {
        // Serial 1 gives 1900/01/01 and serial 61 gives 1900/03/01, while serials 59 and 60 both
        // give 1900/02/28. The fraction of a date is dropped.
        if (days >= 60)
            --days;
        date = QDate(1899, 12, 31).addDays(days);
    }
    return date.toString(QStringLiteral("yyyy/MM/dd"));
}

struct Cell {
    quint32 at = 0; // row << 16 | column, so that cells sort by row, then column
    QString text;
};

} // namespace

QStringList sheetNames(const QByteArray &file)
{
    QStringList names;
    // No shared strings are read here, so no string limit applies.
    for (const Sheet &s : readGlobals(file, false, 0).sheets)
        names << s.name;
    return names;
}

SheetTable readSheet(const QByteArray &file, const QString &sheetName, const SheetLimits &limits)
{
    // limits.cells also caps the shared strings read for this sheet.
    const Globals g = readGlobals(file, true, limits.cells);
    const auto sheet =
        std::find_if(g.sheets.begin(), g.sheets.end(), [&](const Sheet &s) { return s.name == sheetName; });
    if (sheet == g.sheets.end())
        throw SheetError(QStringLiteral("活頁簿沒有工作表 \"%1\"").arg(sheetName));

    std::vector<Cell> cells;
    const auto add = [&](QByteArrayView d, int column, QString text) {
        // The row is read before the empty check, so a record too short for a row still throws;
        // empty text never counts against the cell limit.
        const quint32 row = u16(d, 0);
        if (text.isEmpty())
            return;
        if (qsizetype(cells.size()) >= limits.cells)
            throw SheetError(QStringLiteral("工作表 \"%1\" 超過 %2 個儲存格的上限").arg(sheetName).arg(limits.cells));
        cells.push_back({row << 16 | quint32(column), std::move(text)});
    };
    Records records(g.stream, sheet->at);
    Record r;
    if (!records.next(r) || r.type != kBof)
        damaged(QStringLiteral("工作表開頭"));
    int depth = 1; // charts inside a sheet are substreams of their own, BOF to EOF
    int formulaColumn = -1;
    QByteArrayView formulaRecord;
    while (depth > 0 && records.next(r)) {
        if (r.type == kBof || r.type == kEof) {
            depth += r.type == kBof ? 1 : -1;
            continue;
        }
        if (depth != 1)
            continue;
        const QByteArrayView d = r.data;
        // A STRING record just after a formula with a text result gives that text, placed at the
        // formula's row and column; any other record in between drops it.
        if (r.type == kString && formulaColumn >= 0) {
            Pieces p(records.continued(d));
            add(formulaRecord, formulaColumn, p.string(false));
            formulaColumn = -1;
            continue;
        }
        formulaColumn = -1;
        switch (r.type) {
        case kLabelSst: {
            // A LABELSST index outside the shared strings throws, naming the 1-based row.
            const quint32 index = u32(d, 6);
            if (index >= quint32(g.strings.size()))
                throw SheetError(
                    QStringLiteral("工作表 \"%1\" 第 %2 列的文字索引錯誤").arg(sheetName).arg(u16(d, 0) + 1));
            add(d, u16(d, 2), g.strings.at(index));
            break;
        }
        case kLabel:
        case kRString: {
            Pieces p({d});
            // Row, column and XF take the first 6 bytes; RSTRING's formatting runs after the
            // string are left unread.
            p.skip(6);
            add(d, u16(d, 2), p.string(false));
            break;
        }
        case kNumber: {
            if (d.size() < 14)
                damaged(QStringLiteral("記錄太短"));
            add(d, u16(d, 2), numberCell(g, u16(d, 4), qFromLittleEndian<double>(d.data() + 6)));
            break;
        }
        case kRk:
            add(d, u16(d, 2), numberCell(g, u16(d, 4), rkValue(u32(d, 6))));
            break;
        case kMulRk: {
            const int first = u16(d, 2);
            // Each cell is 6 bytes (XF, RK) from offset 4, and the last 2 bytes hold the last
            // column. Example: 18 bytes of data give 2 cells, since a third would need 24.
            for (qsizetype i = 0; 4 + 6 * (i + 1) + 2 <= d.size(); ++i)
                add(d, first + int(i), numberCell(g, u16(d, 4 + 6 * i), rkValue(u32(d, 6 + 6 * i))));
            break;
        }
        case kBoolErr:
            if (d.size() < 8)
                damaged(QStringLiteral("記錄太短"));
            // A nonzero byte 7 makes byte 6 an error code; otherwise byte 6 is a boolean shown as
            // 1 or 0.
            add(d, u16(d, 2), d[7] ? errorText(quint8(d[6])) : QString::number(int(quint8(d[6]) != 0)));
            break;
        case kFormula: {
            if (d.size() < 14)
                damaged(QStringLiteral("記錄太短"));
            const int column = u16(d, 2);
            // Anything but 0xFFFF at offset 12 means bytes 6 to 13 hold a cached double. Otherwise
            // byte 6 tells the type: 0 a string to follow, 1 a boolean or 2 an error at byte 8.
            // Any other type adds no cell.
            if (u16(d, 12) != 0xFFFF) {
                add(d, column, numberCell(g, u16(d, 4), qFromLittleEndian<double>(d.data() + 6)));
            } else if (d[6] == 0) { // the text follows in a STRING record
                formulaColumn = column;
                formulaRecord = d;
            } else if (d[6] == 1) {
                add(d, column, QString::number(int(d[8] != 0)));
            } else if (d[6] == 2) {
                add(d, column, errorText(quint8(d[8])));
            }
            break;
        }
        default:
            break;
        }
    }

    // The stable sort keeps record order among cells at one position, so the last one written ends
    // up last and is kept below.
    std::stable_sort(cells.begin(), cells.end(), [](const Cell &a, const Cell &b) { return a.at < b.at; });
    // The first row gives the headings, even when it is blank.
    SheetBuilder builder(sheetName, limits);
    int row = 1;
    // Row 1 is started even when no cell lies in it, so that the headings row exists.
    builder.startRow(row);
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i + 1 < cells.size() && cells[i + 1].at == cells[i].at)
            continue; // a cell written twice: the later one holds
        // Records count rows from 0, the builder from 1.
        const int number = int(cells[i].at >> 16) + 1;
        if (number != row)
            builder.startRow(row = number);
        builder.set(int(cells[i].at & 0xFFFF), std::move(cells[i].text));
    }
    return builder.take();
}

} // namespace orl::xls

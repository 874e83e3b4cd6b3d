/*
 * Reads one worksheet of an .xls or .xlsx workbook into a SheetTable, choosing the format by the
 * file's first bytes. An .xls file is read whole after a size check and handed to xls::readSheet.
 * An .xlsx file is opened through Zip, whose read inflates a part only after checking its stated
 * size and compression ratio. For .xlsx, xlsxSheets maps sheet names to part paths through the
 * workbook relationships, sharedStrings loads the string table, and readXlsx streams the sheet's
 * XML into a SheetBuilder, which enforces the row, column and cell limits. Every failure surfaces
 * as SheetError.
 */
#include "sheetreader.h"

#include "compoundfile.h"
#include "sheetbuilder.h"
#include "xlsreader.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <algorithm>

#include <minizip/unzip.h>

namespace orl {

SheetError::SheetError(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

int SheetTable::column(const QString &heading) const
{
    for (int i = 0; i < headings.size(); ++i)
        if (headings[i].trimmed().compare(heading.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

namespace {

bool isZip(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw SheetError(QStringLiteral("無法開啟檔案 %1").arg(path));
    // A zip archive begins with a local file header signature; anything else is tried as a
    // compound file.
    return f.read(4) == QByteArray("PK\x03\x04", 4);
}

QString megabytes(qint64 bytes)
{
    // Example: 100 << 20 bytes gives "100", with at most four significant digits.
    return QString::number(double(bytes) / (1 << 20), 'g', 4);
}

// ---- Excel 97-2003 ----------------------------------------------------------------------------

// The whole .xls file: the compound file's sectors may lie anywhere in it.
QByteArray readXlsFile(const QString &path, const SheetLimits &limits)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw SheetError(QStringLiteral("無法開啟檔案 %1").arg(path));
    // The size is checked before readAll, so an oversized file is never loaded.
    if (f.size() > limits.fileBytes)
        throw SheetError(QStringLiteral("活頁簿檔案超過 %1 MB 的上限").arg(megabytes(limits.fileBytes)));
    const QByteArray bytes = f.readAll();
    if (!compoundfile::isCompoundFile(bytes))
        throw SheetError(QStringLiteral("不是可讀取的 Excel 活頁簿: %1").arg(path));
    return bytes;
}

// ---- Excel 2007+ --------------------------------------------------------------------------------

// The parts of an .xlsx workbook. Each is inflated only as far as the limits allow: its stated
// size and ratio are checked first, and the inflated bytes may not go beyond the stated size.
class Zip
{
public:
    Zip(const QString &path, const SheetLimits &limits)
        : m_zip(unzOpen64(QFile::encodeName(path).constData()))
        , m_limits(limits)
    {
        if (!m_zip)
            throw SheetError(QStringLiteral("不是可讀取的 Excel 活頁簿: %1").arg(path));
    }
    ~Zip() { unzClose(m_zip); }
    Zip(const Zip &) = delete;
    Zip &operator=(const Zip &) = delete;

    bool has(const QString &name) { return unzLocateFile(m_zip, name.toUtf8().constData(), 0) == UNZ_OK; }

    QByteArray read(const QString &name)
    {
        unz_file_info64 info{};
        if (!has(name) || unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            throw SheetError(QStringLiteral("活頁簿缺少 %1").arg(name));
        const quint64 size = info.uncompressed_size;
        // Both checks use the sizes the archive states, before anything is inflated; the read loop
        // then holds the inflated bytes to that stated size.
        if (size > quint64(m_limits.partBytes))
            throw SheetError(
                QStringLiteral("活頁簿的 %1 解壓縮後超過 %2 MB 的上限").arg(name, megabytes(m_limits.partBytes)));
        // Example with the default limits: a 50 MB part stored in 100 KB gives 512, at least 200,
        // so it is refused; parts up to ratioFloor skip this check. The divisor is at least 1, so
        // a stated compressed size of 0 cannot divide by zero.
        if (size > quint64(m_limits.ratioFloor) &&
            size / std::max<quint64>(info.compressed_size, 1) >= quint64(m_limits.ratio))
            throw SheetError(QStringLiteral("活頁簿的 %1 壓縮比超過 %2 倍的上限").arg(name).arg(m_limits.ratio));
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            throw SheetError(QStringLiteral("活頁簿的 %1 損壞").arg(name));
        QByteArray out;
        char buf[65536];
        int n = 0;
        while ((n = unzReadCurrentFile(m_zip, buf, sizeof buf)) > 0) {
            // Leaving here with n still positive makes the check below throw, so a part that
            // inflates beyond its stated size is refused without growing past it.
            if (quint64(out.size()) + quint64(n) > size)
                break;
            out.append(buf, n);
        }
        unzCloseCurrentFile(m_zip);
        // unzReadCurrentFile returns 0 at the end and a negative value on error; only a clean end
        // with exactly the stated size passes.
        if (n != 0 || quint64(out.size()) != size)
            throw SheetError(QStringLiteral("活頁簿的 %1 損壞").arg(name));
        return out;
    }

private:
    unzFile m_zip;
    SheetLimits m_limits;
};

void checkXml(const QXmlStreamReader &xml, const QString &part)
{
    if (xml.hasError())
        throw SheetError(QStringLiteral("活頁簿的 %1 損壞: %2").arg(part, xml.errorString()));
}

struct XlsxSheet {
    QString name;
    QString part;
};

std::vector<XlsxSheet> xlsxSheets(Zip &zip)
{
    // First pass: relationship Id to Target, so the sheet entries read next can be turned into
    // part paths.
    QHash<QString, QString> targets;
    {
        QXmlStreamReader xml(zip.read(QStringLiteral("xl/_rels/workbook.xml.rels")));
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("Relationship"))
                targets.insert(xml.attributes().value(QLatin1String("Id")).toString(),
                               xml.attributes().value(QLatin1String("Target")).toString());
        }
        checkXml(xml, QStringLiteral("workbook.xml.rels"));
    }
    std::vector<XlsxSheet> sheets;
    QXmlStreamReader xml(zip.read(QStringLiteral("xl/workbook.xml")));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("sheet")) {
            const auto a = xml.attributes();
            QString id;
            // Matched by local name, so the namespaced id attribute is found whatever prefix the
            // file gives it.
            for (const auto &attr : a)
                if (attr.name() == QLatin1String("id"))
                    id = attr.value().toString();
            QString target = targets.value(id);
            // A Target starting with "/" is from the package root; others are relative to xl/, so
            // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml".
            if (target.startsWith(QLatin1Char('/')))
                target = target.mid(1);
            else
                target = QStringLiteral("xl/") + target;
            sheets.push_back({a.value(QLatin1String("name")).toString(), target});
        }
    }
    checkXml(xml, QStringLiteral("workbook.xml"));
    return sheets;
}

QStringList sharedStrings(Zip &zip, const SheetLimits &limits)
{
    QStringList out;
    // The part is optional; without it the list is empty and any "s" cell index is refused later.
    if (!zip.has(QStringLiteral("xl/sharedStrings.xml")))
        return out;
    QXmlStreamReader xml(zip.read(QStringLiteral("xl/sharedStrings.xml")));
    QString current;
    // Phonetic runs (rPh) carry their own t elements; this flag keeps their text out of the
    // string.
    bool inPhonetic = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("si"))
                current.clear();
            else if (xml.name() == QLatin1String("rPh"))
                inPhonetic = true;
            else if (xml.name() == QLatin1String("t") && !inPhonetic)
                current += xml.readElementText();
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("si")) {
                // Checked before appending, so the list never holds more than limits.cells
                // entries; each entry's index is its shared-string number.
                if (out.size() >= limits.cells)
                    throw SheetError(QStringLiteral("活頁簿的文字超過 %1 個的上限").arg(limits.cells));
                out << current;
            } else if (xml.name() == QLatin1String("rPh"))
                inPhonetic = false;
        }
    }
    checkXml(xml, QStringLiteral("sharedStrings.xml"));
    return out;
}

// "BC12" -> 54 (0-based column); past the limit the count stops, so the caller refuses it.
int columnOf(QStringView ref, int limit)
{
    int col = 0;
    for (QChar ch : ref) {
        if (!ch.isLetter())
            break;
        // Letters count in base 26 from A=1: "BC" is 2*26+3 = 55, so column 54. A reference
        // without letters gives -1, which SheetBuilder::set refuses.
        col = col * 26 + (ch.toUpper().unicode() - 'A' + 1);
        // Stopping early keeps col from overflowing; the result is then at least limit, which set
        // refuses as past the column limit.
        if (col > limit)
            break;
    }
    return col - 1;
}

SheetTable readXlsx(const QString &path, const QString &sheetName, const SheetLimits &limits)
{
    Zip zip(path, limits);
    QString part;
    // If two sheets share the name, the last one is taken.
    for (const XlsxSheet &s : xlsxSheets(zip))
        if (s.name == sheetName)
            part = s.part;
    if (part.isEmpty())
        throw SheetError(QStringLiteral("活頁簿沒有工作表 \"%1\"").arg(sheetName));
    // Loaded before the sheet so "s" cells can be resolved while streaming.
    const QStringList strings = sharedStrings(zip, limits);
    QXmlStreamReader xml(zip.read(part));
    SheetBuilder builder(sheetName, limits);
    int nextColumn = 0;
    int rowNumber = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("row")) {
            // Rows missing from the file are empty rows; only the heading row must come first.
            nextColumn = 0;
            bool numbered = false;
            const int r = xml.attributes().value(QLatin1String("r")).toInt(&numbered);
            // A row number is taken only when it moves forward; otherwise the row counts on from
            // the last one: r=1, r=5, then none gives 1, 5, 6.
            rowNumber = numbered && r > rowNumber ? r : rowNumber + 1;
            builder.startRow(rowNumber);
        } else if (xml.isEndElement() && xml.name() == QLatin1String("row")) {
            builder.endRow();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("c")) {
            const auto a = xml.attributes();
            const QStringView ref = a.value(QLatin1String("r"));
            // A cell without r follows the previous cell of its row, or takes column 0 when it is
            // the first.
            const int col = ref.isEmpty() ? nextColumn : columnOf(ref, limits.columns);
            const QStringView type = a.value(QLatin1String("t"));
            QString value;
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("v")) {
                    value = xml.readElementText();
                } else if (xml.name() == QLatin1String("is")) {
                    while (xml.readNextStartElement()) {
                        if (xml.name() == QLatin1String("t"))
                            value += xml.readElementText();
                        else if (xml.name() == QLatin1String("r"))
                            continue; // rich text run: its <t> follows
                        else
                            xml.skipCurrentElement();
                    }
                } else {
                    xml.skipCurrentElement();
                }
            }
            // Type s holds an index into the shared strings; one that is not a number or lies
            // outside the list is refused rather than read as a blank.
            if (type == QLatin1String("s")) {
                bool ok = false;
                const int i = value.toInt(&ok);
                if (!ok || i < 0 || i >= strings.size())
                    throw SheetError(
                        QStringLiteral("工作表 \"%1\" 第 %2 列的文字索引錯誤").arg(sheetName).arg(rowNumber));
                value = strings[i];
            } else if (type.isEmpty() || type == QLatin1String("n")) {
                bool ok = false;
                const double d = value.toDouble(&ok);
                if (ok)
                    value = sheetNumberText(d);
            }
            // An empty value leaves no cell, since set drops blanks.
            builder.set(col, std::move(value));
            nextColumn = col + 1;
        }
    }
    checkXml(xml, part);
    return builder.take();
}

} // namespace

SheetTable readSheet(const QString &path, const QString &sheetName, const SheetLimits &limits)
{
    // The format is told by content, not by the file name's extension.
    if (isZip(path))
        return readXlsx(path, sheetName, limits);
    return xls::readSheet(readXlsFile(path, limits), sheetName, limits);
}

QStringList sheetNames(const QString &path, const SheetLimits &limits)
{
    if (isZip(path)) {
        Zip zip(path, limits);
        QStringList names;
        for (const XlsxSheet &s : xlsxSheets(zip))
            names << s.name;
        return names;
    }
    return xls::sheetNames(readXlsFile(path, limits));
}

} // namespace orl

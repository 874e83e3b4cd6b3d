#include "sheetreader.h"

#include "compoundfile.h"

#include <QFile>
#include <QHash>
#include <QTemporaryFile>
#include <QXmlStreamReader>

#include <freexl.h>
#include <minizip/unzip.h>

#include <memory>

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

QString numberText(double v)
{
    // Whole numbers without decimals: member numbers and phone numbers are often typed as numbers.
    if (v == double(qint64(v)) && std::abs(v) < 1e15)
        return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

void addRow(SheetTable &table, int number, QStringList row, bool &headingDone)
{
    while (!row.isEmpty() && row.last().isEmpty())
        row.removeLast();
    if (!headingDone) {
        table.headings = row;
        headingDone = true;
        return;
    }
    if (!row.isEmpty())
        table.rows.push_back({number, std::move(row)});
}

bool isZip(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw SheetError(QStringLiteral("無法開啟檔案 %1").arg(path));
    return f.read(4) == QByteArray("PK\x03\x04", 4);
}

// ---- Excel 97-2003 ----------------------------------------------------------------------------

// The file FreeXL reads. FreeXL reads a workbook only from ordinary sectors: one under 4 KiB,
// which the compound file keeps in its mini stream, is copied into a file of its own and made
// long enough with zero bytes after the last sheet (FreeXL passes over them as empty records; a
// record of any other kind there makes it fail).
class XlsFile
{
public:
    explicit XlsFile(const QString &path)
        : m_path(path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw SheetError(QStringLiteral("無法開啟檔案 %1").arg(path));
        const QByteArray bytes = f.readAll();
        if (!compoundfile::isCompoundFile(bytes))
            return;
        std::optional<compoundfile::Stream> book = compoundfile::readStream(bytes, QStringLiteral("Workbook"));
        if (!book || !book->inMiniStream)
            return;
        QByteArray data = book->data;
        data.append(QByteArray(std::max<qsizetype>(compoundfile::kMiniStreamCutoff - data.size(), 0), '\0'));
        m_copy = std::make_unique<QTemporaryFile>();
        if (!m_copy->open() || m_copy->write(compoundfile::writeSingleStream(QStringLiteral("Workbook"), data)) < 0 ||
            !m_copy->flush())
            throw SheetError(QStringLiteral("無法建立暫存檔：%1").arg(m_copy->errorString()));
        m_copy->close(); // the file stays until the copy goes
        m_path = m_copy->fileName();
    }
    QString path() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QTemporaryFile> m_copy;
};

// An open workbook; FreeXL reads from the file until it is closed.
struct XlsHandle {
    std::unique_ptr<XlsFile> file;
    const void *h = nullptr;
    ~XlsHandle()
    {
        if (h)
            freexl_close(h);
    }
};

void openXls(const QString &path, XlsHandle &xls)
{
    xls.file = std::make_unique<XlsFile>(path);
    // FreeXL can say yes and hand back no workbook.
    if (freexl_open(QFile::encodeName(xls.file->path()).constData(), &xls.h) != FREEXL_OK || !xls.h)
        throw SheetError(QStringLiteral("不是可讀取的 Excel 活頁簿: %1").arg(path));
}

QStringList xlsSheetNames(const XlsHandle &xls)
{
    unsigned int count = 0;
    if (freexl_get_info(xls.h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        throw SheetError(QStringLiteral("活頁簿損壞"));
    QStringList names;
    for (unsigned short i = 0; i < count; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(xls.h, i, &name) != FREEXL_OK)
            throw SheetError(QStringLiteral("活頁簿損壞"));
        names << QString::fromUtf8(name);
    }
    return names;
}

SheetTable readXls(const QString &path, const QString &sheetName)
{
    XlsHandle xls;
    openXls(path, xls);
    const int index = int(xlsSheetNames(xls).indexOf(sheetName));
    if (index < 0)
        throw SheetError(QStringLiteral("活頁簿沒有工作表 \"%1\"").arg(sheetName));
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_select_active_worksheet(xls.h, (unsigned short)index) != FREEXL_OK ||
        freexl_worksheet_dimensions(xls.h, &rows, &cols) != FREEXL_OK)
        throw SheetError(QStringLiteral("工作表 \"%1\" 無法讀取").arg(sheetName));
    SheetTable table;
    bool headingDone = false;
    for (unsigned int r = 0; r < rows; ++r) {
        QStringList row;
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(xls.h, r, c, &v) != FREEXL_OK)
                throw SheetError(QStringLiteral("工作表 \"%1\" 第 %2 列無法讀取").arg(sheetName).arg(r + 1));
            switch (v.type) {
            case FREEXL_CELL_INT:
                row << QString::number(v.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                row << numberText(v.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                row << QString::fromUtf8(v.value.text_value);
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
                row << QString::fromUtf8(v.value.text_value).left(10).replace(QLatin1Char('-'), QLatin1Char('/'));
                break;
            case FREEXL_CELL_TIME:
                row << QString::fromUtf8(v.value.text_value);
                break;
            default:
                row << QString();
            }
        }
        addRow(table, int(r + 1), std::move(row), headingDone);
    }
    return table;
}

// ---- Excel 2007+ --------------------------------------------------------------------------------

class Zip
{
public:
    explicit Zip(const QString &path)
        : m_zip(unzOpen64(QFile::encodeName(path).constData()))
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
        if (!has(name) || unzOpenCurrentFile(m_zip) != UNZ_OK)
            throw SheetError(QStringLiteral("活頁簿缺少 %1").arg(name));
        QByteArray out;
        char buf[65536];
        int n = 0;
        while ((n = unzReadCurrentFile(m_zip, buf, sizeof buf)) > 0)
            out.append(buf, n);
        unzCloseCurrentFile(m_zip);
        if (n < 0)
            throw SheetError(QStringLiteral("活頁簿的 %1 損壞").arg(name));
        return out;
    }

private:
    unzFile m_zip;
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
            for (const auto &attr : a)
                if (attr.name() == QLatin1String("id"))
                    id = attr.value().toString();
            QString target = targets.value(id);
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

QStringList sharedStrings(Zip &zip)
{
    QStringList out;
    if (!zip.has(QStringLiteral("xl/sharedStrings.xml")))
        return out;
    QXmlStreamReader xml(zip.read(QStringLiteral("xl/sharedStrings.xml")));
    QString current;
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
            if (xml.name() == QLatin1String("si"))
                out << current;
            else if (xml.name() == QLatin1String("rPh"))
                inPhonetic = false;
        }
    }
    checkXml(xml, QStringLiteral("sharedStrings.xml"));
    return out;
}

// "BC12" -> 54 (0-based column).
int columnOf(QStringView ref)
{
    int col = 0;
    for (QChar ch : ref) {
        if (!ch.isLetter())
            break;
        col = col * 26 + (ch.toUpper().unicode() - 'A' + 1);
    }
    return col - 1;
}

SheetTable readXlsx(const QString &path, const QString &sheetName)
{
    Zip zip(path);
    QString part;
    for (const XlsxSheet &s : xlsxSheets(zip))
        if (s.name == sheetName)
            part = s.part;
    if (part.isEmpty())
        throw SheetError(QStringLiteral("活頁簿沒有工作表 \"%1\"").arg(sheetName));
    const QStringList strings = sharedStrings(zip);
    QXmlStreamReader xml(zip.read(part));
    SheetTable table;
    bool headingDone = false;
    QStringList row;
    int nextColumn = 0;
    int rowNumber = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("row")) {
            // Rows missing from the file are empty rows; only the heading row must come first.
            row.clear();
            nextColumn = 0;
            bool numbered = false;
            const int r = xml.attributes().value(QLatin1String("r")).toInt(&numbered);
            rowNumber = numbered && r > rowNumber ? r : rowNumber + 1;
        } else if (xml.isEndElement() && xml.name() == QLatin1String("row")) {
            addRow(table, rowNumber, row, headingDone);
        } else if (xml.isStartElement() && xml.name() == QLatin1String("c")) {
            const auto a = xml.attributes();
            const QStringView ref = a.value(QLatin1String("r"));
            const int col = ref.isEmpty() ? nextColumn : columnOf(ref);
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
                    value = numberText(d);
            }
            if (col < 0 || col > 16383)
                throw SheetError(
                    QStringLiteral("工作表 \"%1\" 第 %2 列的儲存格位置錯誤").arg(sheetName).arg(rowNumber));
            while (row.size() <= col)
                row << QString();
            row[col] = value;
            nextColumn = col + 1;
        }
    }
    checkXml(xml, part);
    return table;
}

} // namespace

SheetTable readSheet(const QString &path, const QString &sheetName)
{
    return isZip(path) ? readXlsx(path, sheetName) : readXls(path, sheetName);
}

QStringList sheetNames(const QString &path)
{
    if (isZip(path)) {
        Zip zip(path);
        QStringList names;
        for (const XlsxSheet &s : xlsxSheets(zip))
            names << s.name;
        return names;
    }
    XlsHandle xls;
    openXls(path, xls);
    return xlsSheetNames(xls);
}

} // namespace orl

/*
 * Builds small .xlsx and .xls workbooks in memory, writes them to a temporary directory and checks
 * what sheetNames and readSheet return for each. The .xlsx files are hand-written XML parts zipped
 * with minizip. The .xls files are BIFF8 records built from little-endian pieces and wrapped by
 * compoundfile::writeSingleStream. Each *_data method adds rows of input, SheetLimits and expected
 * text, and its slot fetches one row and names the file after the row's data tag.
 */
#include "core/compoundfile.h"
#include "core/sheetreader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <minizip/zip.h>

using namespace orl;

Q_DECLARE_METATYPE(orl::SheetLimits)

namespace {

// ---- .xlsx: a workbook of one sheet "custom", written part by part ---------------------------

void addPart(zipFile zip, const char *name, const QByteArray &data)
{
    // Level 9 deflate lets the ratio row's 4 MiB of blanks shrink far enough to exceed the ratio
    // limit.
    zipOpenNewFileInZip64(zip, name, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 1);
    zipWriteInFileInZip(zip, data.constData(), unsigned(data.size()));
    zipCloseFileInZip(zip);
}

QString writeXlsx(const QString &path, const QByteArray &sheetData, const QByteArray &sharedStrings = {})
{
    // The workbook part names the sheet "custom" as rId1, and the relations part points rId1 at
    // worksheets/sheet1.xml. The shared-strings part is written only when strings are given.
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    addPart(zip, "xl/workbook.xml",
            "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
            "<sheet name=\"custom\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    addPart(zip, "xl/_rels/workbook.xml.rels",
            "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
    if (!sharedStrings.isEmpty())
        addPart(zip, "xl/sharedStrings.xml", "<sst>" + sharedStrings + "</sst>");
    addPart(zip, "xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + sheetData + "</sheetData></worksheet>");
    zipClose(zip, nullptr);
    return path;
}

QByteArray cells(int count)
{
    QByteArray row = "<row r=\"1\">";
    for (int i = 0; i < count; ++i)
        row += "<c t=\"inlineStr\"><is><t>x</t></is></c>";
    return row + "</row>";
}

// ---- .xls: BIFF8 records in a compound file -----------------------------------------------------

QByteArray le16(int v)
{
    QByteArray b(2, '\0');
    qToLittleEndian<quint16>(quint16(v), b.data());
    return b;
}

QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<quint32>(v, b.data());
    return b;
}

QByteArray f64(double v)
{
    QByteArray b(8, '\0');
    qToLittleEndian<double>(v, b.data());
    return b;
}

QByteArray utf16(const QString &s)
{
    QByteArray b;
    for (QChar c : s)
        b += le16(c.unicode());
    return b;
}

// A record is a 16-bit type, a 16-bit byte length and the payload, so rec(0x000A, {}) is 4 bytes.
QByteArray rec(int type, const QByteArray &data)
{
    return le16(type) + le16(int(data.size())) + data;
}

QByteArray bof(int version, int type)
{
    return rec(0x0809, le16(version) + le16(type) + QByteArray(12, '\0'));
}

QByteArray cell(int row, int col, int xf)
{
    return le16(row) + le16(col) + le16(xf);
}

QByteArray label(int row, int col, const QString &text)
{
    return rec(0x0204, cell(row, col, 0) + le16(int(text.size())) + '\x01' + utf16(text));
}

QByteArray number(int row, int col, int xf, double v)
{
    return rec(0x0203, cell(row, col, xf) + f64(v));
}

// A workbook whose one worksheet "custom" holds the sheet records; the globals come before the
// sheet list. A filler record makes the stream long enough to lie in ordinary sectors.
QByteArray xlsBook(const QByteArray &globals, const QByteArray &sheet, int version = 0x0600)
{
    // The payload opens with the worksheet BOF's 4-byte stream offset, left 0 until the filler
    // size is known. After it come the name length 6 and the UTF-16 flag 1.
    const QByteArray sheetEntry = rec(0x0085, le32(0) + QByteArray(2, '\0') + '\x06' + '\x01' + utf16("custom"));
    const QByteArray head = bof(version, 5) + globals;
    const QByteArray tail = sheetEntry + rec(0x000A, {}) + bof(0x0600, 0x10) + sheet + rec(0x000A, {});
    // With empty globals and sheet, head is 20 bytes and tail is 24 + 4 + 20 + 4 = 52. So fill is
    // kMiniStreamCutoff − 76, and the stream ends exactly at the cutoff.
    const int fill = std::max(0, int(compoundfile::kMiniStreamCutoff - head.size() - tail.size() - 4));
    QByteArray stream = head + rec(0x0160, QByteArray(fill, '\0')) + tail;
    const qsizetype entry = head.size() + 4 + fill;
    // entry is where the sheet-list record starts, and its payload begins 4 bytes later. The
    // worksheet BOF follows that record and the 4-byte EOF. With empty inputs, entry = 24 + fill
    // and the offset written is 52 + fill.
    qToLittleEndian<quint32>(quint32(entry + sheetEntry.size() + 4), stream.data() + entry + 4);
    return compoundfile::writeSingleStream(QStringLiteral("Workbook"), stream);
}

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QString readError(const QString &path, const SheetLimits &limits = {})
{
    // A refusal from either call is reported. An empty result means both calls succeeded.
    // Exceptions other than SheetError are not caught.
    try {
        sheetNames(path, limits);
        readSheet(path, QStringLiteral("custom"), limits);
    } catch (const SheetError &e) {
        return e.message();
    }
    return QString();
}

} // namespace

class TestSheets : public QObject
{
    Q_OBJECT

private slots:
    void xlsxRowsAreSparse();
    void xlsxLimits_data();
    void xlsxLimits();
    void xlsCells();
    void xlsRefusals_data();
    void xlsRefusals();
    void compoundFileDamage_data();
    void compoundFileDamage();

private:
    QTemporaryDir m_dir;
};

// One value in the last column of 20,000 rows takes 20,000 cells, not 20,000 full rows.
void TestSheets::xlsxRowsAreSparse()
{
    // XFD is zero-based column 16383, so every data row puts its only value in the last column.
    // Row 1 gives the one heading.
    QByteArray rows = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>編號</t></is></c></row>";
    for (int r = 2; r <= 20001; ++r)
        rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"XFD" + QByteArray::number(r) + "\"><v>" +
                QByteArray::number(r) + "</v></c></row>";
    const SheetTable t = readSheet(writeXlsx(m_dir.filePath("wide.xlsx"), rows), "custom");
    QCOMPARE(t.headings, QStringList{"編號"});
    QCOMPARE(t.rows.size(), size_t(20000));
    QCOMPARE(t.rows.back().number, 20001);
    QCOMPARE(t.rows.back().cells.size(), size_t(1));
    QCOMPARE(t.rows.back().value(16383), QString("20001"));
    QCOMPARE(SheetTable::cell(t.rows.back(), 0), QString());
}

void TestSheets::xlsxLimits_data()
{
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<QByteArray>("strings");
    QTest::addColumn<SheetLimits>("limits");
    QTest::addColumn<QString>("message");
    SheetLimits small;
    small.cells = 10;
    small.partBytes = 2000;
    QTest::newRow("column past XFD") << QByteArray("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>") << QByteArray()
                                     << SheetLimits() << "工作表 \"custom\" 第 1 列超過 16384 欄的上限";
    // 26^14 is far above any int, yet the expected message matches XFE1's, so the letters may not
    // wrap to a small column.
    QTest::newRow("column letters beyond any int")
        << QByteArray("<row r=\"1\"><c r=\"ZZZZZZZZZZZZZZ1\"><v>1</v></c></row>") << QByteArray() << SheetLimits()
        << "工作表 \"custom\" 第 1 列超過 16384 欄的上限";
    QTest::newRow("row past 1048576") << QByteArray("<row r=\"1048577\"><c><v>1</v></c></row>") << QByteArray()
                                      << SheetLimits() << "工作表 \"custom\" 超過 1048576 列的上限";
    QTest::newRow("cells") << cells(11) << QByteArray() << small << "工作表 \"custom\" 超過 10 個儲存格的上限";
    QTest::newRow("shared strings") << QByteArray("<row><c t=\"s\"><v>0</v></c></row>")
                                    << QByteArray("<si><t>x</t></si>").repeated(11) << small
                                    << "活頁簿的文字超過 10 個的上限";
    // cells(100) is about 3,800 bytes and also over the 10-cell limit. The expected size message
    // shows the part's size is checked first.
    QTest::newRow("inflated part") << cells(100) << QByteArray() << small
                                   << "活頁簿的 xl/worksheets/sheet1.xml 解壓縮後超過 0.001907 MB 的上限";
    // 4 MiB of blanks deflate to a few KiB: a zip bomb in small.
    QTest::newRow("ratio") << QByteArray(4 << 20, ' ') << QByteArray() << SheetLimits()
                           << "活頁簿的 xl/worksheets/sheet1.xml 壓縮比超過 200 倍的上限";
}

void TestSheets::xlsxLimits()
{
    QFETCH(QByteArray, sheet);
    QFETCH(QByteArray, strings);
    QFETCH(SheetLimits, limits);
    QFETCH(QString, message);
    QCOMPARE(readError(writeXlsx(m_dir.filePath(QTest::currentDataTag() + QString(".xlsx")), sheet, strings), limits),
             message);
}

// Values as an import reads them: shared strings (one carried on in a CONTINUE record), numbers
// of every record kind, dates and times by their format, cached formula results.
void TestSheets::xlsCells()
{
    // The first string declares 2 UTF-16 characters, but its SST record holds only 編. The CONTINUE
    // record opens with its own option byte 0x01 before 號. "Ab" has option byte 0, so it takes one
    // byte per character.
    const QByteArray sst = rec(0x00FC, le32(3) + le32(2) + le16(2) + '\x01' + utf16("編")) +
                           rec(0x003C, QByteArray("\x01") + utf16("號") + le16(2) + '\x00' + "Ab");
    // An XF's index is its position, so XF 0 to 5 point at formats 0, 14, 164, 20, 165 and 166.
    // The cells below choose these through their XF field.
    const QByteArray globals = rec(0x041E, le16(164) + le16(13) + '\x00' + "yyyy/mm/dd hh") +
                               rec(0x041E, le16(165) + le16(12) + '\x01' + utf16("[$-404]e/m/d")) +
                               rec(0x041E, le16(166) + le16(8) + '\x00' + "0.00E+00") + rec(0x00E0, le16(0) + le16(0)) +
                               rec(0x00E0, le16(0) + le16(14)) + rec(0x00E0, le16(0) + le16(164)) +
                               rec(0x00E0, le16(0) + le16(20)) + rec(0x00E0, le16(0) + le16(165)) +
                               rec(0x00E0, le16(0) + le16(166)) + sst;
    // RK values keep flags in the low two bits: 7 << 2 | 2 is the integer 7, and 1234 << 2 | 3 is
    // 1234 / 100 = 12.34. The MULRK fills columns 0 and 1 and ends with last column 1. Result
    // bytes ending in 0xFFFF with a zero first byte take their text from the following STRING
    // record. First byte 1 gives boolean 1, and the BOOLERR carries error flag 1 with code 7.
    const QByteArray sheet =
        rec(0x00FD, cell(0, 0, 0) + le32(0)) + label(0, 1, "姓名") + rec(0x00FD, cell(0, 2, 0) + le32(1)) +
        rec(0x027E, cell(1, 0, 0) + le32(7 << 2 | 2)) + number(1, 1, 1, 45413) +
        rec(0x027E, cell(1, 2, 0) + le32(1234 << 2 | 3)) +
        rec(0x00BD, cell(3, 0, 0) + le32(5 << 2 | 2) + le16(0) + le32(quint32(-6) << 2 | 2) + le16(1)) +
        rec(0x0006, cell(3, 3, 0) + QByteArray(6, '\0') + le16(0xFFFF) + QByteArray(6, '\0')) +
        rec(0x0207, le16(2) + '\x01' + utf16("算式")) +
        rec(0x0006, cell(3, 4, 0) + QByteArray("\x01\x00\x01\x00\x00\x00", 6) + le16(0xFFFF) + QByteArray(6, '\0')) +
        rec(0x0205, cell(3, 5, 0) + "\x07\x01") + number(4, 0, 2, 45413.75) + number(4, 1, 3, 0.5) +
        number(4, 2, 4, 40000) + number(4, 3, 5, 1.5e5) + number(4, 4, 0, 1e300) + number(3, 0, 0, 8);
    const QString path = writeFile(m_dir.filePath("cells.xls"), xlsBook(globals, sheet));
    QCOMPARE(sheetNames(path), QStringList{"custom"});
    const SheetTable t = readSheet(path, "custom");
    QCOMPARE(t.headings, (QStringList{"編號", "姓名", "Ab"}));
    QCOMPARE(t.rows.size(), size_t(3));
    QCOMPARE(t.rows[0].number, 2);
    // 45413 under built-in format 14 reads 2024/05/01: serial 45292 is 2024-01-01, and May 1 is 31
    // + 29 + 31 + 30 days later.
    QCOMPARE(t.rows[0].texts(), (QStringList{"7", "2024/05/01", "12.34"}));
    QCOMPARE(t.rows[1].number, 4);
    // A cell written twice keeps its later value.
    QCOMPARE(t.rows[1].texts(), (QStringList{"8", "-6", "", "算式", "1", "#DIV/0!"}));
    // The expected text keeps only the date under "yyyy/mm/dd hh" and gives 2009/07/06 under the
    // [$-404] pattern. 0.5 under format 20 is noon, and format 166 leaves 1.5e5 as 150000.
    QCOMPARE(t.rows[2].texts(), (QStringList{"2024/05/01", "12:00:00", "2009/07/06", "150000", "1e+300"}));
}

void TestSheets::xlsRefusals_data()
{
    QTest::addColumn<QByteArray>("book");
    QTest::addColumn<SheetLimits>("limits");
    QTest::addColumn<QString>("message");
    SheetLimits two;
    two.cells = 2;
    const QByteArray values = label(0, 0, "a") + label(1, 0, "b") + label(2, 0, "c");
    QTest::newRow("cells") << xlsBook({}, values) << two << "工作表 \"custom\" 超過 2 個儲存格的上限";
    const QByteArray sst = rec(0x00FC, le32(3) + le32(3) + (le16(1) + '\x00' + "x").repeated(3));
    QTest::newRow("strings") << xlsBook(sst, {}) << two << "活頁簿的文字超過 2 個的上限";
    // Index 3 is one past the three strings. Message rows count from 1, so zero-based row 4 is
    // reported as row 5.
    QTest::newRow("string index") << xlsBook(sst, rec(0x00FD, cell(4, 0, 0) + le32(3))) << SheetLimits()
                                  << "工作表 \"custom\" 第 5 列的文字索引錯誤";
    QTest::newRow("record past the stream") << xlsBook({}, label(0, 0, "a") + le16(0x0204) + le16(0xFFFF))
                                            << SheetLimits() << "活頁簿損壞（記錄長度超出資料流）";
    QTest::newRow("text past its record") << xlsBook({}, rec(0x0204, cell(0, 0, 0) + le16(50) + '\x01' + utf16("ab")))
                                          << SheetLimits() << "活頁簿損壞（文字超出記錄）";
    QTest::newRow("password") << xlsBook(rec(0x002F, le16(1)), {}) << SheetLimits()
                              << "活頁簿設有密碼，請在 Excel 取消密碼後再匯入";
    // Only the globals BOF takes this version; the worksheet BOF stays 0x0600.
    QTest::newRow("Excel 95") << xlsBook({}, {}, 0x0500) << SheetLimits()
                              << "這是 Excel 5.0/95 或更早的活頁簿，請在 Excel 另存為 Excel 97-2003 活頁簿 (.xls) 或 "
                                 "Excel 活頁簿 (.xlsx) 後再匯入";
    SheetLimits tiny;
    tiny.fileBytes = 1000;
    QTest::newRow("file size") << xlsBook({}, {}) << tiny << "活頁簿檔案超過 0.0009537 MB 的上限";
}

void TestSheets::xlsRefusals()
{
    QFETCH(QByteArray, book);
    QFETCH(SheetLimits, limits);
    QFETCH(QString, message);
    QCOMPARE(readError(writeFile(m_dir.filePath(QTest::currentDataTag() + QString(".xls")), book), limits), message);
}

// Hostile header values and chains are refused at once, in readable words.
void TestSheets::compoundFileDamage_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");
    const QByteArray book = xlsBook({}, label(0, 0, "a"));
    // b is taken by value, so each row patches its own copy and leaves book unchanged.
    const auto patched = [&](QByteArray b, qsizetype at, quint32 v) {
        qToLittleEndian<quint32>(v, b.data() + at);
        return b;
    };
    // 0x1C holds the 0xFFFE byte-order mark and then the 16-bit sector shift. Writing 0x000AFFFE
    // keeps the mark and sets the shift to 10.
    QTest::newRow("sector size") << patched(book, 0x1C, 0x000AFFFE) << "活頁簿損壞（磁區大小）";
    QTest::newRow("mini sector shift of 40") << patched(book, 0x20, 40) << "活頁簿損壞（迷你磁區大小）";
    QTest::newRow("FAT sector count") << patched(book, 0x2C, 0xFFFFFFFF)
                                      << "活頁簿損壞（配置表的磁區數超過檔案的磁區數）";
    // The directory's sector is its own successor.
    QTest::newRow("looping chain") << patched(book, 512 + 4 * 1, 1) << "活頁簿損壞（磁區鏈重複或超出配置表）";

    // A DIFAT sector that names itself as the next one, in a file long enough to need DIFAT.
    // 109 FAT sectors are listed in the header and 127 in each DIFAT sector; 240 need two.
    QByteArray data(130000, '\0');
    // Bytes 508 to 511 end the stream's first 512-byte sector, where a DIFAT sector names the next
    // one. Once the header names this sector as the DIFAT start, it points at itself.
    qToLittleEndian<quint32>(4, data.data() + 508); // the first data sector is sector 4
    QByteArray big = compoundfile::writeSingleStream(QStringLiteral("Workbook"), data);
    // After the 109 FAT sectors listed in the header, 131 remain, more than one DIFAT sector
    // holds, so the chain must be followed. 240 is also below the roughly 254 sectors that 130,000
    // bytes fill, so the FAT-count refusal does not fire first.
    big = patched(big, 0x2C, 240);
    QTest::newRow("looping DIFAT") << patched(big, 0x44, 4) << "活頁簿損壞（配置表的磁區鏈重複或超出檔案）";
}

void TestSheets::compoundFileDamage()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    QCOMPARE(readError(writeFile(m_dir.filePath(QTest::currentDataTag() + QString(".xls")), file)), message);
}

// QTEST_MAIN supplies main, which runs each data-driven slot once per row. The moc include is
// needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestSheets)
#include "tst_sheets.moc"

/*
 * Exercises the report engine end to end with Qt Test. Helpers in the anonymous namespace build
 * ReportData from in-memory RowListSource tables shaped like the program's query results, and add
 * followers whose refill lambdas return the rows that match the current master row. Each test lays
 * the data out with a shipped template under a fixed clock, then reads the result back by page and
 * item name through texts(), or compares the whole dump with a golden file. Further tests cover
 * label sheets, EAN-13 codes, path confinement, the preview and designer windows, parse limits and
 * export files. The designer password and session().programFolder are shared state; the tests that
 * change them set them back before they return.
 */
#include "core/dataset.h"
#include "core/session.h"
#include "core/sqldialect.h"
#include "framework/dialogs.h"
#include "framework/gridexport.h"
#include "report/datasetsource.h"
#include "report/ean13.h"
#include "report/labels.h"
#include "report/reportdesigner.h"
#include "report/reportexpr.h"
#include "report/reportfiles.h"
#include "report/reportlayout.h"
#include "report/reportpreview.h"
#include "report/reportrender.h"
#include "support/testdb.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace orl;

namespace {

// Templates are read straight from the source tree; ORLENTA_SOURCE_DIR is a string literal
// supplied by the build and joined to the suffix by adjacent-literal concatenation.
const QString kRep = QStringLiteral(ORLENTA_SOURCE_DIR "/rep");
// Holds one golden text dump per sampleTemplates data tag, named "<tag>.txt".
const QString kGolden = QStringLiteral(ORLENTA_SOURCE_DIR "/tests/report/golden");

using Rows = QList<QVariantMap>;

// Makes a source with the given columns and appends each value list as one row, in order; values
// are matched to fields by position.
std::shared_ptr<RowListSource> rows(const QStringList &fields, const QList<QVariantList> &values)
{
    auto src = std::make_shared<RowListSource>(fields);
    for (const QVariantList &v : values)
        src->appendRow(v);
    return src;
}

// A single-row company table. Every document below adds it under its own "...rep3" or "...rep7"
// name so that the heading fields resolve.
std::shared_ptr<RowListSource> company()
{
    return rows({"comp_name", "comp_title", "comp_tel", "comp_add", "comp_fax", "comp_web"},
                {{"總公司", "晨光藝術教育協會", "02-2345-6789", "臺北市大安區和平東路二段106號3樓", "02-2345-6790",
                  "www.chenguang.org.tw"}});
}

// Pins the clock so date and time fields print the same on every run and the golden dumps stay
// comparable; an empty folder argument falls back to the system temp path.
LayoutOptions fixedOptions(const QString &programFolder = {})
{
    LayoutOptions o;
    o.now = QDateTime(QDate(2024, 3, 5), QTime(10, 30));
    o.programFolder = programFolder.isEmpty() ? QDir::tempPath() : programFolder;
    return o;
}

ReportTemplate templateFrom(const QString &file)
{
    ReportTemplate t;
    QString error;
    // A failed load is only logged and the returned template may be empty. This is why
    // sampleTemplates checks master() before it lays anything out.
    if (!t.load(kRep + QLatin1Char('/') + file, &error))
        qWarning() << error;
    return t;
}

// A receipt settling the given number of bills: the joining fee of 525, then yearly bills of 1050.
ReportData receiptData(int bills = 2)
{
    ReportData d;
    QList<QVariantList> lines;
    // Worked example with the default of 2 bills: 525 + 1050 = 1575, which gives acct_cash 1075
    // and acct_bank 500. With one bill the total is 525 and the cash is 25.
    qint64 total = 0;
    for (int i = 0; i < bills; ++i) {
        const qint64 amount = i == 0 ? 525 : 1050;
        total += amount;
        // The bill number ends in the index padded to two digits, so i = 0 gives "2401100100" and
        // i = 11 gives "2401100111". receiptPagesKeepHeadingAndTotals rebuilds the same list to
        // check the printed order.
        lines << QVariantList{"會費", QDate(2024, 1, 10).addYears(i).toString("yyyy/MM/dd"),
                              QString("24011001%1").arg(i, 2, 10, QChar('0')), amount};
    }
    // The receipt's single header row; acct_money repeats the computed total so that the form's
    // total agrees with the lines.
    d.addDataset(
        "acct2rep1",
        rows({"acct_no", "acct_date", "acct_ip", "acct_name", "acct_cash", "acct_bank", "acct_checknum", "acct_check",
              "acct_checkdate", "acct_memo1", "acct_money", "acct_other"},
             {{"A113030501", "2024/03/05", "M0012", "陳怡君", total - 500, 500, 0, "", "", "113年度會費", total, 0}}));
    // One line per bill, in the order they were built; the amount sits in stock_re2's neighbour
    // column as an integer.
    d.addDataset("acct2rep2", rows({"stock_type", "stock_date", "stock_no", "stock_re2"}, lines));
    d.addDataset("acct2rep3", company());
    return d;
}

ReportData prepaymentData()
{
    ReportData d;
    // The prepayment header row: 10000 taken, of which the par_armon column holds 6500.
    d.addDataset("premon1rep1", rows({"par_date", "par_no", "par_ip", "par_name", "par_ar", "par_armon", "par_memo"},
                                     {{"2024/01/15", "P113011501", "M0012", "陳怡君", 10000, 6500, "學期預繳"}}));
    // The second usage line has an empty memo, so the form must cope with an empty text field.
    d.addDataset("premon1rep2", rows({"par_date", "ser_no", "par_meno", "par_mon"},
                                     {{"2024/02/03", "S113020301", "兒童美術班二月學費", 2000},
                                      {"2024/03/02", "S113030201", "", 1500}}));
    d.addDataset("premon1rep3", company());
    return d;
}

// A charge or enrolment document; both forms share their layout under their own dataset names.
ReportData serviceDocument(const QString &prefix)
{
    // Every dataset name is formed from the prefix, so one layout can be fed under either the
    // "nservice1" or the "service1" names.
    ReportData d;
    d.addDataset(prefix + "rep1",
                 rows({"ser_date", "ser_no", "ser_ip", "ser_att", "ser_add", "ser_tel1", "ser_invtype", "ser_ivno",
                       "ser_invname", "ser_sum", "ser_text", "ser_total", "ser_re", "ser_ar"},
                      {{"2024/03/05", "S113030501", "M0012", "陳怡君", "臺北市大安區和平東路二段106號", "0912-345-678",
                        "外加", "AB12345678", "", 3000, 150, 3150, 3150, 0}}));
    // Charge lines name an item; enrolment lines a course or activity with its code.
    if (prefix == "service1")
        d.addDataset(prefix + "rep2",
                     rows({"class_type", "class_no", "class_name", "class_p"},
                          {{"課程", "C11303", "兒童美術班三月", 2000}, {"活動", "A11301", "春季寫生", 1000}}));
    else
        d.addDataset(prefix + "rep2", rows({"item_cat", "item_name", "item_p"},
                                           {{"才藝課程", "兒童美術班三月學費", 2000}, {"教材", "水彩用具一組", 1000}}));
    // The company row again, under this document's own rep3 name.
    d.addDataset(prefix + "rep3", company());
    // 已收 holds the prepayment taken; the form prints the money received beside it.
    d.setVariable("par_mon", 2000);
    // Set as a report variable rather than a field, so the template reads it as a bare name.
    d.setVariable("ser_num", 1150);
    return d;
}

// The member row of the current bill or agreement, looked up as the list moves.
ReportData::Refill memberOf(std::shared_ptr<RowListSource> list, const QString &field)
{
    // The lambda captures the list's shared pointer, which keeps the list alive as long as the
    // follower. Each call rebuilds the lookup table and answers for one master row only.
    return [list, field](int row) -> ReportData::SourcePtr {
        const QString no = list->value(row, field).toString();
        const QMap<QString, QVariantList> members = {
            {"M0001", {"M0001", "02-2700-1234", "臺北市大安區和平東路二段106號3樓"}},
            {"M0012", {"M0012", "0912-345-678", "新北市板橋區文化路一段188巷12號5樓之2，請交管理室代收"}}};
        // An unknown number gives an empty source. Bill M0099 therefore exercises a master row
        // with no member row behind it.
        return rows({"cus_no", "cus_tel1", "cus_add"},
                    members.contains(no) ? QList<QVariantList>{members[no]} : QList<QVariantList>{});
    };
}

ReportData feeBills()
{
    // Three bills; the third belongs to a member with no entry in memberOf's table.
    auto bills = rows({"stock_type", "stock_no", "stock_date", "stock_ip", "stock_name", "stock_sum", "stock_text",
                       "stock_total", "stock_ar"},
                      {{"會費", "R113011001", "2024/01/10", "M0001", "王小明", 1000, 50, 1050, 0},
                       {"會費", "R113011002", "2024/01/10", "M0012", "陳怡君", 1000, 50, 1050, 1050},
                       {"會費", "R113021001", "2024/02/10", "M0099", "已刪會員", 500, 0, 500, 500}});
    ReportData d;
    d.addDataset("rlist1rep1", bills);
    // A follower is refilled for each rlist1rep1 row from the stock_ip column of that row.
    d.addFollower("rlist1rep2", "rlist1rep1", memberOf(bills, "stock_ip"));
    d.addDataset("rlist1rep7", company());
    // The values match the bills above: num3 2600 is the stock_total sum 1050 + 1050 + 500, num1
    // 1550 is the stock_ar sum 0 + 1050 + 500, and num2 1050 is the difference. date2 is an
    // unfilled date mask.
    d.setVariables({{"num1", 1550},
                    {"num2", 1050},
                    {"num3", 2600},
                    {"cusno1", "M0001"},
                    {"cusno2", "M0099"},
                    {"date1", "2024/01/01"},
                    {"date2", "    /  /  "}});
    return d;
}

ReportData expiringAgreements()
{
    auto agreements = rows(
        {"rent_fdate", "rent_no", "rent_ip", "rent_name", "rent_money"},
        {{"2024/03/31", "N113010501", "M0012", "陳怡君", 1200}, {"2024/04/15", "N113011201", "M0001", "王小明", 1200}});
    ReportData d;
    d.addDataset("rlist3rep1", agreements);
    d.addFollower("rlist3rep2", "rlist3rep1", memberOf(agreements, "rent_ip"));
    d.addDataset("rlist3rep7", company());
    // Empty member bounds together with a date range, the form an unrestricted search would hand
    // over.
    d.setVariables({{"cusno1", ""}, {"cusno2", ""}, {"date1", "2024/03/01"}, {"date2", "2024/04/30"}});
    return d;
}

ReportData memberCharges()
{
    ReportData d;
    d.addDataset("slist3rep1", rows({"ser_no", "ser_date", "ser_att", "ser_sum", "ser_text", "ser_total", "ser_re",
                                     "ser_ar", "ser_type"},
                                    {{"S113030501", "2024/03/05", "陳怡君", 3000, 150, 3150, 1150, 0, "銷售"},
                                     {"E113030801", "2024/03/08", "陳怡君", 4800, 0, 4800, 0, 4800, "報名"}}));
    d.addDataset("slist3rep7", company());
    // The values match the rows: num1 4800 is the ser_ar sum 0 + 4800, num2 1150 is the ser_re
    // sum, and num3 7950 is the ser_total sum 3150 + 4800.
    d.setVariables({{"num1", 4800},
                    {"num2", 1150},
                    {"num3", 7950},
                    {"cusno", "M0012"},
                    {"date1", "2024/03/01"},
                    {"date2", "2024/03/31"}});
    return d;
}

std::shared_ptr<RowListSource> memberLabels()
{
    // The rows are maps keyed by labelColumns() names, so any P column not named below stays
    // unset.
    auto list = std::make_shared<RowListSource>(labelColumns());
    // P07 (picture) covers three cases: a file that ProgramFolder creates, an empty value, and a
    // relative path that climbs out of the image folder. The confinement test expects only the
    // first to print and the last to raise a warning.
    const QList<QStringList> members = {
        {"M0001", "王小明", "王大同", "106臺北市大安區和平東路二段106號3樓", "02-2700-1234", "Ming", "ming.png"},
        {"M0002", "林美華", "", "220新北市板橋區文化路一段188巷12號", "", "Mei", ""},
        {"M0003", "張志豪", "張太太", "300新竹市東區光復路二段101號", "03-571-2121", "", "../../etc/passwd"},
    };
    for (const QStringList &m : members)
        list->appendRow(QVariantMap{
            {"P01", m[0]}, {"P02", m[1]}, {"P03", m[2]}, {"P04", m[3]}, {"P05", m[4]}, {"P06", m[5]}, {"P07", m[6]}});
    return list;
}

std::shared_ptr<RowListSource> productList(const QList<QStringList> &products)
{
    auto list = std::make_shared<RowListSource>(labelColumns());
    // P00 is "O" on every row. P01 is the copy count, P02 the barcode, P03 the name and P04 the
    // price. P07 takes an optional fifth entry, and p.value(4) yields an empty string when there
    // is none.
    for (const QStringList &p : products)
        list->appendRow(
            QVariantMap{{"P00", "O"}, {"P01", p[0]}, {"P02", p[1]}, {"P03", p[2]}, {"P04", p[3]}, {"P07", p.value(4)}});
    return list;
}

ReportData productData(bool prt)
{
    // With counts 3 and 1, expansion yields 4 label rows. A null error pointer is passed because
    // both counts are whole numbers.
    auto expanded = expandProductLabels(*productList({{"3", "4710088412348", "兒童水彩筆組", "350", "299"},
                                                      {"1", "4712345678900", "素描本 A4", "120", ""}}),
                                        nullptr);
    ReportData d;
    d.addDataset(kLabelDataset, expanded);
    // Two blank positions are skipped on the sheet before the first label.
    d.setBlankLabels(2);
    d.setVariable("prt", prt);
    // The product row as the database would give it: only the brush set has a special price.
    d.addFollower(kLabelProductDataset, kLabelDataset, [expanded](int row) -> ReportData::SourcePtr {
        // The follower is looked up by the expanded label row, so each of the three brush-set
        // copies finds the same product.
        const QString no = expanded->value(row, "P02").toString();
        // A special price of 0 stands for none, so only the brush set should print one.
        return rows({"item_no", "item_pt"},
                    no == "4710088412348" ? QList<QVariantList>{{no, 299}} : QList<QVariantList>{{no, 0}});
    });
    return d;
}

ReportData serviceLines(int count)
{
    const QStringList cats = {"才藝課程", "教材", "場地租借"};
    const QStringList names = {"兒童美術班學費", "水彩用具", "週末教室租借（含冷氣與清潔費）", "書法班學費"};
    auto list = std::make_shared<RowListSource>(
        QStringList{"item_name", "item_cat", "ser_no", "ser_date", "ser_ip", "ser_att", "item_p"});
    for (int i = 0; i < count; ++i) {
        // Worked example with count 60: i from 0 to 19 gives category 0, 20 to 39 gives 1, and 40
        // to 59 gives 2. Because i < count, cat never reaches 3.
        const int cat = i * cats.size() / count; // ordered by category, as the query sorts
        // item_p cycles 500, 750 … 2000 with i % 7. ser_no is 301 + i padded to five digits, the
        // day runs 1 to 28, and 40 members repeat.
        list->appendRow(QVariantList{
            names[i % names.size()], cats[cat], QString("S1130%1").arg(301 + i, 5, 10, QChar('0')),
            QString("2024/03/%1").arg(1 + i % 28, 2, 10, QChar('0')), QString("M%1").arg(i % 40, 4, 10, QChar('0')),
            QString("會員%1").arg(i % 40), 500 + (i % 7) * 250});
    }
    ReportData d;
    d.addDataset("slist1rep1", list);
    d.addDataset("slist1rep7", company());
    d.setVariable("date1", "2024/03/01");
    d.setVariable("date2", "2024/03/31");
    // An empty service type, so the heading shows no type filter.
    d.setVariable("stype", "");
    return d;
}

ReportData participants()
{
    ReportData d;
    // Four participants under two ways of going. The lone member who travels by themselves has an
    // empty area, which still forms its own inner group.
    d.addDataset(
        "clist2rep1",
        rows({"class_way", "class_area", "class_userno", "class_username", "class_num", "class_tel", "class_add"},
             {{"自行前往", "", "M0007", "黃冠宇", 1, "0911-222-333", "臺中市西區公益路68號"},
              {"搭乘遊覽車", "台北車站", "M0001", "王小明", 2, "0912-345-678", "臺北市大安區和平東路二段106號"},
              {"搭乘遊覽車", "台北車站", "M0002", "林美華", 3, "0922-111-222", "新北市板橋區文化路一段188巷12號"},
              {"搭乘遊覽車", "板橋車站", "M0003", "張志豪", 1, "0933-444-555", "新竹市東區光復路二段101號"}}));
    // One activity row supplies the heading block of the participant list.
    d.addDataset("clist2rep2", rows({"class_name", "class_room", "class_sdate", "class_stime", "class_edate",
                                     "class_etime", "class_tech1", "class_tech2", "class_memo"},
                                    {{"春季親子寫生", "陽明山國家公園", "2024/04/06", "08:00", "2024/04/06", "17:00",
                                      "李老師", "陳小姐", "請自備午餐與畫具"}}));
    d.addDataset("clist2rep7", company());
    return d;
}

ReportData attendance()
{
    ReportData d;
    // Two members; the second has a remark and the lower class_out value.
    auto members =
        rows({"class_userno", "class_username", "class_tel", "class_out", "class_memo"},
             {{"M0001", "王小明", "0912-345-678", 75, ""}, {"M0002", "林美華", "0922-111-222", 38, "請假兩次"}});
    d.addDataset("clist1rep1", members);
    d.addDataset("clist1rep7", company());
    // Lesson dates with the arrival times of the member being printed.
    d.addFollower("clist1rep2", "clist1rep1", [members](int row) -> ReportData::SourcePtr {
        // Compares a QVariant holding a QString with a string literal, so the first member's rows
        // get times and the other member's rows get gaps.
        const bool first = members->value(row, "class_userno") == "M0001";
        // Three lesson dates per member. Empty times stand for lessons without an arrival and
        // still print as empty items.
        return rows({"class_date", "class_time"}, {{"2024/03/02", first ? "09:55" : ""},
                                                   {"2024/03/09", first ? "10:02" : "09:58"},
                                                   {"2024/03/16", first ? "09:50" : ""}});
    });
    return d;
}

QString readText(const QString &path)
{
    QFile f(path);
    // Returns an empty string when the file cannot be opened. A missing golden file therefore
    // fails the compare unless the dump is empty too.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QStringList texts(const ReportDocument &doc, int page, const QString &name)
{
    QStringList out;
    // QList::value returns a default, empty page for an out-of-range index, so asking past the
    // last page yields an empty list instead of reading out of bounds.
    for (const LaidItem &i : doc.pages.value(page).items)
        if (i.name == name)
            out << i.text;
    return out;
}

// A program folder with the templates and a member photo, as the office installs it.
struct ProgramFolder {
    // The whole tree is removed when the struct goes out of scope at the end of each test.
    QTemporaryDir dir;
    ProgramFolder()
    {
        QDir(dir.path()).mkpath("rep");
        QDir(dir.path()).mkpath("image");
        QDir(dir.path()).mkpath("pic");
        // Only *.fr3 files are copied into rep, so ReportFolder sees the shipped templates and
        // nothing else from the source folder.
        for (const QString &f : QDir(kRep).entryList({"*.fr3"}, QDir::Files))
            QFile::copy(kRep + "/" + f, dir.filePath("rep/" + f));
        // A plain 90 × 120 image is saved under the name that memberLabels gives the first
        // member's picture.
        QImage photo(90, 120, QImage::Format_RGB32);
        photo.fill(QColor(200, 215, 235));
        photo.save(dir.filePath("image/ming.png"));
    }
    QString path() const { return dir.path(); }
};

} // namespace

// Each slot that has a _data twin runs once per data row; the other slots run once.
class TestReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sampleTemplates_data();
    void sampleTemplates();
    void receiptPagesKeepHeadingAndTotals_data();
    void receiptPagesKeepHeadingAndTotals();
    void halfPagePrintsOnA4();
    void pdfHoldsChineseText();
    void expressions_data();
    void expressions();
    void groupSumsAndPageNumbers();
    void detailFollowsMaster();
    void pageFooterAndGroupHeadingKeepTogether();
    void bindingSources();
    void productLabelExpansion();
    void productLabelsReadTheProductRow();
    void templateAndPictureConfinement();
    void ean13();
    void designerPassword();
    void previewNavigatesAndExports();
    void designerSavesOnlyValidTemplates();
    void showReportOpensListedTemplatesOnly();
    void printsTheChosenPages();
    void templateLimits_data();
    void templateLimits();
    void pageLimit_data();
    void pageLimit();
    void exportsAreTheOperatorsAlone_data();
    void exportsAreTheOperatorsAlone();
    void csvCellsStayText_data();
    void csvCellsStayText();
};

void TestReport::initTestCase()
{
    // Settings go to a private folder, never to the operator's own.
    static QTemporaryDir config;
    // The directory is static, so it lives until the program exits and not just until this slot
    // returns. The variable is set before any test writes settings.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
}

void TestReport::sampleTemplates_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<ReportData>("data");
    // Three receipt lengths; receiptPagesKeepHeadingAndTotals expects 1, 2 and 3 pages for 1, 11
    // and 30 bills.
    QTest::newRow("acct2-1") << "acct2.fr3" << receiptData(1);
    QTest::newRow("acct2-11") << "acct2.fr3" << receiptData(11);
    QTest::newRow("acct2-30") << "acct2.fr3" << receiptData(30);
    QTest::newRow("premon1") << "premon1.fr3" << prepaymentData();
    QTest::newRow("nservice1") << "nservice1.fr3" << serviceDocument("nservice1");
    QTest::newRow("service1") << "service1.fr3" << serviceDocument("service1");
    // The member label templates get memberLabels() wrapped by memberLabelData, under the dataset
    // name those templates use.
    QTest::newRow("zr地址標籤") << "zr地址標籤.fr3" << memberLabelData(memberLabels());
    QTest::newRow("zr姓名標籤") << "zr姓名標籤.fr3" << memberLabelData(memberLabels());
    QTest::newRow("xr價格標籤") << "xr價格標籤.fr3" << productData(true);
    QTest::newRow("xr條碼小標籤") << "xr條碼小標籤.fr3" << productData(false);
    QTest::newRow("slist1") << "slist1.fr3" << serviceLines(60);
    QTest::newRow("slist3") << "slist3.fr3" << memberCharges();
    QTest::newRow("rlist1") << "rlist1.fr3" << feeBills();
    QTest::newRow("rlist3") << "rlist3.fr3" << expiringAgreements();
    QTest::newRow("clist2") << "clist2.fr3" << participants();
    QTest::newRow("clist1") << "clist1.fr3" << attendance();
}

void TestReport::sampleTemplates()
{
    QFETCH(QString, file);
    QFETCH(ReportData, data);
    ProgramFolder folder;
    const ReportTemplate t = templateFrom(file);
    QVERIFY(t.master());
    // The layout is rendered to its text dump; the fixed clock and ProgramFolder's photo keep the
    // output the same from run to run.
    const QString dump = layoutReport(t, data, fixedOptions(folder.path())).dump();
    // The golden file is chosen by the current data tag, so rows that share a template still
    // compare against separate files.
    const QString golden = kGolden + "/" + QString::fromUtf8(QTest::currentDataTag()) + ".txt";
    // When ORLENTA_UPDATE_GOLDEN is set, the file is rewritten from the current dump before the
    // compare, which then passes trivially. Set it only when new output is intended.
    if (qEnvironmentVariableIsSet("ORLENTA_UPDATE_GOLDEN")) {
        QFile f(golden);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(dump.toUtf8());
    }
    QCOMPARE(dump, readText(golden));
}

void TestReport::receiptPagesKeepHeadingAndTotals_data()
{
    QTest::addColumn<int>("bills");
    QTest::addColumn<int>("pages");
    // Page breaks as expected: up to 8 bills fit on one page, 9 to 16 need two, and 30 need three.
    for (const auto &[bills, pages] : {std::pair{1, 1}, {8, 1}, {9, 2}, {11, 2}, {14, 2}, {16, 2}, {30, 3}})
        QTest::addRow("%d bills", bills) << bills << pages;
}

void TestReport::receiptPagesKeepHeadingAndTotals()
{
    QFETCH(int, bills);
    QFETCH(int, pages);
    const ReportTemplate t = templateFrom("acct2.fr3");
    const ReportDocument doc = layoutReport(t, receiptData(bills), fixedOptions());
    QCOMPARE(doc.pages.size(), pages);
    // The lowest point allowed on the page: page height minus the bottom margin, plus 0.01 mm so
    // that an item ending exactly on the margin passes despite floating-point rounding.
    const double foot = doc.pageSize.height() - t.page.marginBottom + 0.01;
    QStringList printed;
    for (int p = 0; p < doc.pages.size(); ++p) {
        QStringList names;
        for (const LaidItem &item : doc.pages[p].items) {
            names << item.name;
            // Bill numbers are collected across all pages so the final compare catches bills that
            // were lost, repeated or reordered at a break.
            if (item.name == "會費單號")
                printed << item.text;
            QVERIFY2(item.rect.bottom() <= foot, qPrintable(item.name + " runs off page " + QString::number(p + 1)));
        }
        // Every page says whose receipt it is and what its columns are.
        for (const char *heading :
             {"公司", "標題", "單號", "會員名稱", "欄名類別", "欄名收款金額", "欄名會費單號", "頁次"})
            QVERIFY2(names.contains(heading), qPrintable(QString("%1 missing on page %2").arg(heading).arg(p + 1)));
        // Totals and signatures together at the end, after at least one bill of their page.
        const bool last = p == doc.pages.size() - 1;
        // contains() == last fails in both directions: when a closing item is missing from the
        // last page, and when it is printed early on another page.
        for (const char *end : {"收款總金額", "現金", "備註", "付款人", "收款人員"})
            QVERIFY2(names.contains(end) == last, qPrintable(QString("%1 on page %2").arg(end).arg(p + 1)));
        // Every page, the last included, must carry a bill, so the totals never stand alone on a
        // page.
        QVERIFY(names.contains("會費單號"));
        // indexOf returns the first occurrence in item order, so at least one bill is laid before
        // the total on the final page.
        if (last)
            QVERIFY(names.indexOf("會費單號") < names.indexOf("收款總金額"));
    }
    QStringList expected;
    for (int i = 0; i < bills; ++i)
        expected << QString("24011001%1").arg(i, 2, 10, QChar('0'));
    QCOMPARE(printed, expected);
}

void TestReport::halfPagePrintsOnA4()
{
    QTemporaryDir dir;
    const ReportDocument doc = layoutReport(templateFrom("acct2.fr3"), receiptData(11), fixedOptions());
    // Runs pdfinfo and waits up to 30 s. If the tool is absent the output is empty and the checks
    // below fail with that output shown.
    const auto info = [](const QString &pdf) {
        QProcess p;
        p.start("pdfinfo", {pdf});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    // Printed: plain A4 sheets, no paper size of its own for the printer to refuse.
    QPrinter printer(QPrinter::HighResolution);
    // PDF output lets the print path be checked without a physical printer.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("printed.pdf"));
    QString error;
    QVERIFY2(printDocument(doc, printer, &error), qPrintable(error));
    QString out = info(dir.filePath("printed.pdf"));
    // Eleven bills give two pages, as in the receiptPagesKeepHeadingAndTotals table.
    QVERIFY2(out.contains(QRegularExpression("Pages:\\s+2\\n")), qPrintable(out));
    // The printed file uses A4 sheets, whatever the form's own page size.
    QVERIFY2(out.contains("(A4)"), qPrintable(out));
    // Exported, the file keeps the form's own half page.
    QVERIFY2(exportPdf(doc, dir.filePath("export.pdf"), &error), qPrintable(error));
    out = info(dir.filePath("export.pdf"));
    // The exported file keeps the half page: 595 pt is 210 mm and about 420.9 pt is 148.5 mm. The
    // pattern accepts a height starting 420 or 421.
    QVERIFY2(out.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 42[01]")), qPrintable(out));
}

void TestReport::pdfHoldsChineseText()
{
    // The test fails rather than skips when the tool is missing, so an absent tool is never taken
    // for a pass.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QFAIL("pdftotext (poppler-utils) is needed");
    QTemporaryDir dir;
    const ReportDocument doc = layoutReport(templateFrom("acct2.fr3"), receiptData(), fixedOptions());
    const QString pdf = dir.filePath("receipt.pdf");
    QString error;
    QVERIFY2(exportPdf(doc, pdf, &error), qPrintable(error));
    QProcess p;
    p.start("pdftotext", {"-enc", "UTF-8", pdf, "-"});
    QVERIFY(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // "1,575" is the default two-bill total 525 + 1050 with a thousands separator, and
    // "2401100101" is the second bill's number.
    for (const QString &expected :
         QStringList{"晨光藝術教育協會", "繳款收據", "收款總金額", "陳怡君", "1,575", "2401100101"})
        QVERIFY2(text.contains(expected), qPrintable(expected + " missing in:\n" + text));
    // The Chinese font travels inside the file.
    QProcess fonts;
    fonts.start("pdffonts", {pdf});
    QVERIFY(fonts.waitForFinished(30000));
    const QString fontList = QString::fromUtf8(fonts.readAllStandardOutput());
    // pdffonts prints an embedded column. The check wants a CJK font and a " yes " entry in the
    // listing.
    QVERIFY2(fontList.contains("CJK") && fontList.contains(" yes "), qPrintable(fontList));
}

void TestReport::expressions_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    // A double with no fraction prints without a decimal point, while 12.5 below keeps its
    // fraction.
    QTest::newRow("whole double") << QVariant(1550.0) << ""
                                  << "1550";
    QTest::newRow("int") << QVariant(-300) << ""
                         << "-300";
    QTest::newRow("fraction") << QVariant(12.5) << ""
                              << "12.5";
    QTest::newRow("thousands") << QVariant(1234567) << "#,##0"
                               << "1,234,567";
    // 1049.5 with the "0" format rounds half up to 1050.
    QTest::newRow("rounded half up") << QVariant(1049.5) << "0"
                                     << "1050";
    QTest::newRow("two decimals") << QVariant(3) << "0.00"
                                  << "3.00";
    // Text that parses as a number is formatted like one, while "00123" with no format keeps its
    // leading zeros.
    QTest::newRow("numeric text formatted") << QVariant("1200") << "#,##0"
                                            << "1,200";
    QTest::newRow("text untouched") << QVariant("00123") << ""
                                    << "00123";
    // An invalid QVariant prints empty whatever the format.
    QTest::newRow("null") << QVariant() << "#,##0"
                          << "";
}

void TestReport::expressions()
{
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(formatValue(value, format), expected);

    // The bracket forms a template writes.
    QCOMPARE(parseExpression(R"(acct2rep1."acct_no")").kind, ReportExpr::Kind::Field);
    // The quoted field name is returned without its quotes; the dataset is held separately, as
    // sum.dataset shows below.
    QCOMPARE(parseExpression(R"(acct2rep1."acct_no")").field, QString("acct_no"));
    const ReportExpr sum = parseExpression(R"( SUM(slist1rep1."item_p") )");
    QCOMPARE(sum.kind, ReportExpr::Kind::Sum);
    QCOMPARE(sum.dataset, QString("slist1rep1"));
    QCOMPARE(parseExpression("num1").kind, ReportExpr::Kind::Name);
    // Arithmetic is not one of the recognised forms, so it parses as Invalid instead of being
    // evaluated.
    QCOMPARE(parseExpression("1 + 2").kind, ReportExpr::Kind::Invalid);
    // Text, the bracketed expression and the trailing text make three parts.
    QCOMPARE(splitText(R"(小計 [SUM(a."b")] 元)").size(), 3);
}

void TestReport::groupSumsAndPageNumbers()
{
    // Two group levels: the inner sums restart with each outer group; the summary adds up everything.
    const ReportDocument doc = layoutReport(templateFrom("clist2.fr3"), participants(), fixedOptions());
    // Worked sums: one group of 1 for members travelling by themselves; 2 + 3 = 5 and 1 for the
    // two coach stops, giving 6; and 7 in all.
    QCOMPARE(doc.pages.size(), 1);
    QCOMPARE(texts(doc, 0, "參加方式"), QStringList({"參加方式：自行前往", "參加方式：搭乘遊覽車"}));
    QCOMPARE(texts(doc, 0, "地點人數"), QStringList({"1", "5", "1"}));
    QCOMPARE(texts(doc, 0, "方式人數"), QStringList({"1", "6"}));
    QCOMPARE(texts(doc, 0, "總人數"), QStringList({"7"}));
    // Every field named by the template exists in the data, so no warnings are expected.
    QVERIFY(doc.warnings.isEmpty());

    // A long list: the page header repeats, every page counts itself out of the total, and the
    // category subtotals add up to the grand total.
    const ReportData data = serviceLines(120);
    // 120 lines are enough to force several pages.
    const ReportDocument list = layoutReport(templateFrom("slist1.fr3"), data, fixedOptions());
    QVERIFY(list.pages.size() >= 3);
    const QString pages = QString::number(list.pages.size());
    qint64 expectedTotal = 0;
    const auto src = data.dataset("slist1rep1");
    for (int i = 0; i < src->rowCount(); ++i)
        expectedTotal += src->value(i, "item_p").toLongLong();
    qint64 subtotals = 0;
    int rowsPrinted = 0;
    for (int p = 0; p < list.pages.size(); ++p) {
        // Each page prints its own number and the final page count.
        QCOMPARE(texts(list, p, "頁次"), QStringList({QString("第 %1 / %2 頁").arg(p + 1).arg(pages)}));
        for (const LaidItem &i : list.pages.at(p).items) {
            // A4's 297 mm less a 10 mm bottom margin, with the same 0.01 mm tolerance as above.
            QVERIFY2(i.rect.bottom() <= 297 - 10 + 0.01, qPrintable(i.name));
            if (i.name == "小計金額")
                subtotals += QString(i.text).remove(',').toLongLong();
            if (i.name == "費用")
                ++rowsPrinted;
        }
    }
    // Each line prints exactly one "費用" item, so the count catches lines lost or repeated at page
    // breaks.
    QCOMPARE(rowsPrinted, 120);
    QCOMPARE(subtotals, expectedTotal);
    const QStringList total = texts(list, int(list.pages.size()) - 1, "總計");
    QCOMPARE(total.size(), 1);
    QCOMPARE(QString(total.first()).remove(','), QString::number(expectedTotal));
}

void TestReport::detailFollowsMaster()
{
    const ReportDocument doc = layoutReport(templateFrom("clist1.fr3"), attendance(), fixedOptions());
    // Follower rows come in master order: the first member's three times, then the second
    // member's. Missed lessons appear as empty strings.
    QCOMPARE(texts(doc, 0, "到課時間"), QStringList({"09:55", "10:02", "09:50", "", "09:58", ""}));
    // Each member's lesson rows sit below that member's own row.
    const QList<LaidItem> &items = doc.pages.at(0).items;
    // If the second member's row is never found, this stays 0 and the count below comes out 0, so
    // the test fails.
    double secondMemberY = 0;
    for (const LaidItem &i : items)
        if (i.name == "學員編號" && i.text == "M0002")
            secondMemberY = i.rect.top();
    int above = 0;
    for (const LaidItem &i : items)
        if (i.name == "上課日期" && i.rect.top() < secondMemberY)
            ++above;
    // Exactly the first member's three lesson rows lie above the second member's row.
    QCOMPARE(above, 3);
}

void TestReport::bindingSources()
{
    // Gives a new test database through fresh->db(); the tests below write to it freely.
    ORL_FRESH_DB(fresh);
    QSqlDatabase db = fresh->db();
    // The company row is updated so that the query below has known values.
    exec(db, "update company set comp_title = ?, comp_tel = ? where comp_name = ?",
         {"晨光藝術教育協會", "02-2345-6789", "總公司"});
    // A query result and a model over it read alike, whatever case the backend gives the names in.
    QSqlQuery q(db);
    QVERIFY(q.exec("select comp_title, comp_tel from company"));
    const auto fromQuery = RowListSource::fromQuery(q);
    QSqlQueryModel model;
    model.setQuery("select comp_title, comp_tel from company", db);
    const ModelSource fromModel(&model);
    for (const ReportSource *src :
         {static_cast<const ReportSource *>(fromQuery.get()), static_cast<const ReportSource *>(&fromModel)}) {
        QCOMPARE(src->rowCount(), 1);
        // The lookup ignores case: the upper-case name finds comp_title in both the query copy and
        // the model.
        QCOMPARE(src->value(0, "COMP_TITLE").toString(), QString("晨光藝術教育協會"));
        QVERIFY(src->hasField("comp_tel"));
        // An unknown field and a row past the single result both give an invalid QVariant, not an
        // error.
        QVERIFY(!src->value(0, "comp_fax").isValid());
        QVERIFY(!src->value(1, "comp_tel").isValid());
    }

    // A window's dataset reads as it is shown: in its sort order, with the pending edit.
    exec(db, "insert into store (store_no, comp) values (?, ?), (?, ?)", {"A倉", "總公司", "B倉", "總公司"});
    // The test reads the Dataset as the window holds it: opened with a filter, sorted, and
    // carrying an unposted edit.
    Dataset stores(db, "store");
    stores.open("select * from store where comp = ?", {"總公司"});
    // rowCount 3 after two inserts shows the fresh database already holds one store of this
    // company. The row-2 check below shows that this sort puts A倉 last.
    stores.setSort("store_no", false);
    stores.first();
    // The edit is not posted, yet the source must report it.
    stores.setValue("store_no", "C倉");
    const DatasetSource fromDataset(&stores);
    QCOMPARE(fromDataset.rowCount(), 3);
    QCOMPARE(fromDataset.value(0, "STORE_NO").toString(), QString("C倉"));
    QCOMPARE(fromDataset.value(2, "store_no").toString(), QString("A倉"));
    QVERIFY(!fromDataset.value(3, "store_no").isValid());

    ReportTemplate t;
    QString error;
    QVERIFY2(t.parse(R"(<report><band type="master" height="5">
                 <text name="a">[rep7."comp_title"] [rep7."no_such"] [missing."x"] [who]</text></band></report>)",
                     &error),
             qPrintable(error));
    ReportData data;
    data.addDataset("rep7", fromQuery);
    const ReportDocument doc = layoutReport(t, data, fixedOptions());
    // Each unresolved reference prints empty, leaving only the three separating spaces. The three
    // warnings are the unknown field, the unknown dataset and the unknown name.
    QCOMPARE(texts(doc, 0, "a"), QStringList({"晨光藝術教育協會   "}));
    QCOMPARE(doc.warnings.size(), 3);

    // Faulty templates are refused with the line at fault.
    QVERIFY(!t.parse("<report>\n<band type=\"middle\" height=\"5\"/></report>", &error));
    QVERIFY2(error.contains("第 2 行") && error.contains("middle"), qPrintable(error));
    QVERIFY(!t.parse("<report><page paper=\"A9\"/></report>", &error));
    // A template without a master band is refused.
    QVERIFY(!t.parse("<report><band type=\"title\" height=\"5\"/></report>", &error)); // no master band
}

void TestReport::pageFooterAndGroupHeadingKeepTogether()
{
    // A custom landscape slip: 100 x 60 mm turned, 10 mm margins, 40 - 4 (footer) = 36 mm for bands.
    ReportTemplate t;
    QString error;
    QVERIFY2(t.parse(R"(<report title="slip">
        <page paper="Custom" width="60" height="100" orientation="landscape"
              margin-left="10" margin-top="10" margin-right="10" margin-bottom="10"/>
        <band type="groupheader" field="g" height="6"><text name="head">[d."g"]</text></band>
        <band type="master" dataset="d" height="6"><text name="row">[Line]:[d."v"]</text></band>
        <band type="groupfooter" field="g" height="6"><text name="sum">[SUM(d."v")]</text></band>
        <band type="pagefooter" height="4"><text name="pagesum">[Page]/[Pages]:[SUM(d."v")]</text></band>
        </report>)",
                     &error),
             qPrintable(error));
    // Landscape swaps the custom 60 × 100 sheet to 100 × 60, which leaves 40 mm between the
    // margins.
    QCOMPARE(t.page.size(), QSizeF(100, 60));
    ReportData data;
    data.addDataset("d", rows({"g", "v"}, {{"A", 1}, {"A", 2}, {"A", 4}, {"B", 8}, {"B", 16}}));
    const ReportDocument doc = layoutReport(t, data, fixedOptions());
    // Page 1: head A, rows 1-3, sum A (30 mm); head B would fit but not with its first row: both move on.
    QCOMPARE(doc.pages.size(), 2);
    // Page 1 holds 6 + 3 × 6 + 6 = 30 mm. Heading B would reach 36 mm, but its first row needs 42
    // mm, so both move on. [Line] keeps counting, so B's rows are 4 and 5.
    QCOMPARE(texts(doc, 0, "row"), QStringList({"1:1", "2:2", "3:4"}));
    QCOMPARE(texts(doc, 0, "sum"), QStringList({"7"}));
    QCOMPARE(texts(doc, 0, "head"), QStringList({"A"}));
    QCOMPARE(texts(doc, 1, "head"), QStringList({"B"}));
    QCOMPARE(texts(doc, 1, "row"), QStringList({"4:8", "5:16"}));
    // The page footer adds up the rows printed on its own page.
    QCOMPARE(texts(doc, 0, "pagesum"), QStringList({"1/2:7"}));
    // The page sums are 1 + 2 + 4 = 7 and 8 + 16 = 24.
    QCOMPARE(texts(doc, 1, "pagesum"), QStringList({"2/2:24"}));

    // A row whose detail lines run over onto the next page counts on the page that shows its row.
    QVERIFY(t.parse(R"(<report><page paper="Custom" width="100" height="40" margin-top="0" margin-bottom="0"/>
        <band type="master" dataset="d" height="10"><text name="row">[d."v"]</text></band>
        <band type="detail" dataset="e" height="10"><text name="line">[e."x"]</text></band>
        <band type="pagefooter" height="10"><text name="pagesum">[SUM(d."v")]</text></band></report>)",
                    &error));
    // 40 mm less a 10 mm footer leaves 30 mm per page. Page 1 holds row 5 with lines a and b, and
    // line c spills over. Page 2 holds line c, row 7 and line a, and page 3 holds lines b and c.
    ReportData withLines;
    withLines.addDataset("d", rows({"v"}, {{5}, {7}}));
    withLines.addDataset("e", rows({"x"}, {{"a"}, {"b"}, {"c"}}));
    const ReportDocument spill = layoutReport(t, withLines, fixedOptions());
    QCOMPARE(spill.pages.size(), 3);
    QCOMPARE(texts(spill, 0, "pagesum"), QStringList({"5"}));
    QCOMPARE(texts(spill, 1, "pagesum"), QStringList({"7"}));
    // Page 3 shows no master row, so its sum is 0 even though it carries row 7's lines.
    QCOMPARE(texts(spill, 2, "pagesum"), QStringList({"0"}));
}

void TestReport::productLabelExpansion()
{
    const auto list = productList(
        {{"3", "4710088412348", "兒童水彩筆組", "350", "299"}, {"1", "4712345678900", "素描本", "120", ""}});
    QString error;
    const auto labels = expandProductLabels(*list, &error);
    QVERIFY(labels);
    // Three copies of the first product plus one of the second.
    QCOMPARE(labels->rowCount(), 4);
    QStringList order;
    for (int i = 0; i < labels->rowCount(); ++i)
        order << labels->value(i, "P02").toString();
    // Copies stay together, in the order the products were listed.
    QCOMPARE(order, QStringList({"4710088412348", "4710088412348", "4710088412348", "4712345678900"}));
    QCOMPARE(labels->value(1, "P03").toString(), QString("兒童水彩筆組"));
    QCOMPARE(labels->value(3, "P04").toString(), QString("120"));

    // An empty list gives a non-null, empty source rather than a failure.
    QVERIFY(expandProductLabels(*productList({}), &error)->rowCount() == 0);

    // The dialog's own list: a product picked again keeps its row and its edited count.
    LabelList picked;
    QVERIFY(picked.addProduct({{"item_no", "4710088412348"}, {"item_name", "兒童水彩筆組"}, {"item_p0", 350}}, "1"));
    picked.setValue(0, "P01", "3");
    // The same number under an upper-case key is refused as a duplicate, and the first row keeps
    // its count of 3.
    QVERIFY(!picked.addProduct({{"ITEM_NO", "4710088412348"}, {"item_name", "兒童水彩筆組"}}, "1"));
    QVERIFY(picked.addProduct({{"item_no", "4712345678900"}, {"item_name", "素描本"}, {"item_p0", 120}}, "1"));
    QCOMPARE(picked.rowCount(), 2);
    // The edited count counts: 3 + 1 labels.
    QCOMPARE(expandProductLabels(*picked.source(), &error)->rowCount(), 4);
    picked.removeAt(0);
    // Removing row 0 moves the second product up.
    QCOMPARE(picked.row(0).value("P03").toString(), QString("素描本"));

    LabelList members;
    members.addMember({{"cus_no", "M0001"}, {"cus_name", "王小明"}, {"cus_add", "臺北市"}, {"cus_pic", "ming.png"}});
    members.addBill({{"stock_ip", "M0012"}, {"stock_name", "陳怡君"}}, {{"cus_add", "新北市"}, {"cus_tel1", "02-1"}});
    members.addBill({{"stock_ip", "M0012"}, {"stock_name", "陳怡君"}}, {{"cus_add", "新北市"}, {"cus_tel1", "02-1"}});
    // addBill adds a row for each call, even for the same member twice.
    QCOMPARE(members.rowCount(), 3); // one label per listed bill
    QCOMPARE(members.source()->value(0, "P07").toString(), QString("ming.png"));
    QCOMPARE(members.source()->value(2, "P05").toString(), QString("02-1"));
    QCOMPARE(members.source()->value(2, "P03").toString(), QString("陳怡君"));
    // A count of 2.5 yields a null source and a message that quotes the value.
    const auto bad = expandProductLabels(*productList({{"2.5", "4710088412348", "x", "1"}}), &error);
    QVERIFY(!bad);
    QVERIFY2(error.contains("2.5") && error.contains("整數"), qPrintable(error));
}

void TestReport::productLabelsReadTheProductRow()
{
    ORL_FRESH_DB(fresh);
    QSqlDatabase db = fresh->db();
    // Products are shared: the product window leaves their company empty.
    exec(db, "insert into item (item_no, item_name, item_p0, item_pt) values (?, ?, ?, ?)",
         {"4710088412348", "兒童水彩筆組", 350, 299});
    // One product has an empty company and one belongs to another company; both are expected to be
    // read below.
    exec(db, "insert into item (item_no, item_name, item_p0, item_pt, comp) values (?, ?, ?, ?, ?)",
         {"4712345678900", "素描本", 120, 0, "分公司"});
    // Another workstation's scratch rows stay where they are: the print works on its own copy.
    exec(db, "insert into ptemp1 (P02) values (?)", {"其他工作站"});

    // Only four entries per product, so P07 is empty.
    const auto list =
        productList({{"1", "4710088412348", "兒童水彩筆組", "350"}, {"1", "4712345678900", "素描本", "120"}});
    const auto labels = expandProductLabels(*list, nullptr);
    const ReportTemplate t = templateFrom("xr價格標籤.fr3");
    // The special price comes from the item table: 299 for the first product and 0 for the second,
    // so only one special-price line prints.
    const ReportDocument withPrice = layoutReport(t, productLabelData(db, labels, true, 1), fixedOptions());
    QCOMPARE(texts(withPrice, 0, "特價"), QStringList({"特價 $299"}));
    QCOMPARE(texts(withPrice, 0, "定價"), QStringList({"定價 $350", "定價 $120"}));
    QCOMPARE(texts(withPrice, 0, "條碼"), QStringList({"4710088412348", "4712345678900"}));
    // With prt false, neither price line is printed.
    const ReportDocument noPrice = layoutReport(t, productLabelData(db, labels, false), fixedOptions());
    QVERIFY(texts(noPrice, 0, "定價").isEmpty());
    QVERIFY(texts(noPrice, 0, "特價").isEmpty());
    // The other workstation's row is still the only one in ptemp1, so the print left the shared
    // table alone.
    QCOMPARE(scalar(db, "select count(*) from ptemp1", {}).toInt(), 1);

    // 41 labels on a 4 x 10 sheet: a full sheet filled row by row, then one label on a second one.
    auto many = std::make_shared<RowListSource>(labelColumns());
    for (int i = 0; i < 41; ++i)
        many->appendRow(QVariantMap{{"P02", "4712345678900"}, {"P03", QString("品項%1").arg(i + 1)}});
    // 41 labels on a 4 × 10 sheet give 40 on the first page and 1 on the second.
    const ReportDocument sheets = layoutReport(t, productLabelData(db, many, false), fixedOptions());
    QCOMPARE(sheets.pages.size(), 2);
    QCOMPARE(texts(sheets, 0, "品名").size(), 40);
    QCOMPARE(texts(sheets, 1, "品名"), QStringList({"品項41"}));
    // The points assume an 8 mm left edge, 48.5 mm columns, a 21.5 mm top and 25.4 mm rows, each 5
    // and 3 mm inside a label. Column 2 of row 1 holds label 2 and column 1 of row 2 holds label
    // 5, so the sheet fills row by row.
    const LaidItem *second = sheets.itemAt(0, QPointF(8 + 48.5 + 5, 21.5 + 3));
    QVERIFY(second && second->text == "品項2");
    const LaidItem *fifth = sheets.itemAt(0, QPointF(8 + 5, 21.5 + 25.4 + 3));
    QVERIFY(fifth && fifth->text == "品項5");
    // Blank positions count on the sheet: after 39 of them the second label starts a new sheet.
    const ReportDocument fed =
        layoutReport(t, productLabelData(db, expandProductLabels(*list, nullptr), false, 39), fixedOptions());
    // 39 blanks and the first label fill all 40 cells, so the second label starts a new sheet.
    QCOMPARE(fed.pages.size(), 2);
    QCOMPARE(texts(fed, 0, "品名"), QStringList({"兒童水彩筆組"}));
    QCOMPARE(texts(fed, 1, "品名"), QStringList({"素描本"}));
    // labelCells[39] is the last cell of the first sheet; the first label must sit there.
    const LaidItem *last = fed.itemAt(0, fed.labelCells.at(39).topLeft() + QPointF(5, 3));
    QVERIFY(last && last->text == "兒童水彩筆組");
}

void TestReport::templateAndPictureConfinement()
{
    ProgramFolder folder;
    const ReportFolder rep(folder.path());
    // Names are listed without their prefix and .fr3 suffix, in the order shown.
    QCOMPARE(rep.labelNames("zr"), QStringList({"地址標籤", "姓名標籤"}));
    QCOMPARE(rep.labelNames("xr"), QStringList({"價格標籤", "條碼小標籤"}));
    QCOMPARE(rep.labelFile("zr", "地址標籤"), QString("zr地址標籤.fr3"));
    // Known bare names resolve to a path inside the rep folder.
    QVERIFY(rep.pathOf("acct2.fr3").endsWith("/rep/acct2.fr3"));
    // Parent references, absolute paths, the backslash form, the empty name and unknown names all
    // give an empty path.
    for (const QString &bad : QStringList{"../rep/acct2.fr3", "/etc/passwd", "..\\rep\\acct2.fr3", "", "nothere.fr3"})
        QVERIFY2(rep.pathOf(bad).isEmpty(), qPrintable(bad));
    QVERIFY(rep.labelFile("zr", "../../etc/passwd").isEmpty());
    // A name that exists only under the xr prefix is not found under zr.
    QVERIFY(rep.labelFile("zr", "價格標籤").isEmpty());

    // A file placed beside the image folder, and a link inside image that points out to it.
    QFile::copy(kRep + "/acct2.fr3", folder.path() + "/outside.png");
    QVERIFY(QFile::link(folder.path() + "/outside.png", folder.path() + "/image/link.png"));
    QVERIFY(resolvePicture(folder.path(), "ming.png").endsWith("/image/ming.png"));
    // Each refused name is handed back unchanged through the out parameter, so a warning can quote
    // it.
    for (const QString &bad : QStringList{"../../etc/passwd", "..\\..\\etc\\passwd", "/etc/passwd",
                                          "C:\\Windows\\win.ini", "../outside.png", "link.png"}) {
        QString refused;
        QVERIFY2(resolvePicture(folder.path(), bad, &refused).isEmpty(), qPrintable(bad));
        QCOMPARE(refused, bad);
    }

    // A label whose picture field points outside prints without the picture and says why.
    const ReportDocument doc =
        layoutReport(templateFrom("zr姓名標籤.fr3"), memberLabelData(memberLabels()), fixedOptions(folder.path()));
    // Only the first member's picture resolves, so one photo item is laid out.
    QCOMPARE(texts(doc, 0, "照片").size(), 1);
    QVERIFY(doc.warnings.join("\n").contains("../../etc/passwd"));
}

void TestReport::ean13()
{
    // Worked example with the standard 1, 3 weights over 12 digits: 5+27+0+3+2+9+4+3+2+9+4+15 =
    // 83, and 10 − 3 = 7 for the second code.
    QCOMPARE(ean13CheckDigit("400638133393"), 1);
    QCOMPARE(ean13CheckDigit("590123412345"), 7);
    QCOMPARE(ean13Normalize("590123412345"), QString("5901234123457"));
    QCOMPARE(ean13Normalize("5901234123457"), QString("5901234123457"));
    // Twelve digits get the check digit appended; thirteen digits are kept only when the last one
    // is correct.
    QVERIFY(ean13Normalize("5901234123458").isEmpty()); // wrong check digit
    QVERIFY(ean13Normalize("A001").isEmpty());
    // 5901234123457: leading 5 selects L G G L L G for the left half.
    const QString m = ean13Modules("5901234123457");
    // 95 modules: a 3-module start guard, six 7-module digits, a 5-module centre guard, six more
    // digits and a 3-module end guard.
    QCOMPARE(m.size(), 95);
    // After the start guard come digit 9 in its L code and digit 0 in its G code, following the
    // pattern chosen by the leading 5.
    QCOMPARE(m.left(3 + 14), QString("101") + "0001011" + "0100111");
    // The centre guard starts at module 3 + 42 = 45.
    QCOMPARE(m.mid(45, 5), QString("01010"));
    // The last digit, 7, in its R code, followed by the end guard.
    QCOMPARE(m.right(7 + 3), QString("1000100") + "101");
}

void TestReport::designerPassword()
{
    // Checks the built-in default before the test changes it.
    QCOMPARE(orl::designerPassword(), QString("mablorok"));
    // Answers queued inputs in place of real dialogs and records each dialog that was shown.
    ScriptedDialogs dlg;
    dlg.answerInput(QString("wrong"));
    QVERIFY(!askDesignerPassword(nullptr));
    dlg.answerInput(QString("mablorok"));
    QVERIFY(askDesignerPassword(nullptr));
    // The prompt's title and text are what the operator sees.
    QCOMPARE(dlg.shown().back().title, QString("admin"));
    QCOMPARE(dlg.shown().back().text, QString("ftxjvtaa use only password"));
    // Once the password is changed, the default no longer opens the designer.
    setDesignerPassword("新密碼2024");
    dlg.answerInput(QString("mablorok"));
    QVERIFY(!askDesignerPassword(nullptr));
    dlg.answerInput(QString("新密碼2024"));
    QVERIFY(askDesignerPassword(nullptr));
    // std::nullopt models a cancelled prompt, which is refused.
    dlg.answerInput(std::nullopt);
    QVERIFY(!askDesignerPassword(nullptr));
    // The default is restored for the later tests that open the designer with it.
    setDesignerPassword("mablorok");
}

void TestReport::previewNavigatesAndExports()
{
    TReportPreview preview;
    preview.setDocument(layoutReport(templateFrom("slist1.fr3"), serviceLines(120), fixedOptions()));
    const int n = preview.pageCount();
    QVERIFY(n >= 3);
    // Going back from the first page stays on page 0.
    preview.btnPriorClick();
    QCOMPARE(preview.pageIndex(), 0);
    preview.btnNextClick();
    QCOMPARE(preview.pageIndex(), 1);
    preview.btnLastClick();
    QCOMPARE(preview.pageIndex(), n - 1);
    // Going forward from the last page stays there.
    preview.btnNextClick();
    QCOMPARE(preview.pageIndex(), n - 1);
    preview.setZoom(0.5);
    const QSize half = preview.pageImage().size();
    preview.setZoom(1.0);
    // The bound is 1.8 rather than 2 to leave room for pixel rounding when the zoom doubles.
    QVERIFY(preview.pageImage().width() > half.width() * 1.8);

    QTemporaryDir dir;
    ScriptedDialogs dlg;
    // An empty file name counts as a cancel.
    dlg.answerFile(QString()); // cancelled: nothing written, nothing said
    preview.btnPdfClick();
    // Only the save dialog was shown: no message, no file.
    QVERIFY(dlg.shown().size() == 1 && dlg.shown().back().kind == ScriptedDialogs::Kind::SaveFile);
    // A name without a suffix gets ".pdf", and the confirmation quotes the final name.
    dlg.answerFile(dir.filePath("統計"));
    preview.btnPdfClick();
    QVERIFY(QFile::exists(dir.filePath("統計.pdf")));
    QVERIFY(dlg.lastText().contains("統計.pdf"));
    dlg.answerFile("/nonexistent-folder/x.pdf");
    preview.btnPdfClick();
    // A folder that cannot be written ends in an error message rather than silence.
    QCOMPARE(dlg.shown().back().icon, MsgIcon::Error);
}

void TestReport::designerSavesOnlyValidTemplates()
{
    ProgramFolder folder;
    const QString path = ReportFolder(folder.path()).pathOf("acct2.fr3");
    const QString original = readText(path);
    // The designer works on the copy in ProgramFolder, so saving never touches the source tree.
    TReportDesigner designer(path, receiptData());
    QString error;
    QVERIFY(designer.load(&error));
    QVERIFY(designer.problem().isEmpty());
    // The default two bills fit on one page.
    QCOMPARE(designer.preview()->pageCount(), 1);
    // Clicking an object in the preview finds it in the text.
    const LaidItem *total = designer.preview()->document().itemAt(0, QPointF(8 + 80 + 25, 7 + 39 + 2 * 5.5 + 3));
    // A point in millimetres inside the form's total field on page 1.
    QVERIFY(total);
    QCOMPARE(total->name, QString("收款總金額"));
    // The laid item carries its band and object indexes, and the designer uses them to select the
    // matching element in the text.
    designer.selectObject(total->band, total->object);
    QVERIFY2(designer.findChild<QPlainTextEdit *>()->textCursor().selectedText().contains(R"(name="收款總金額")"),
             qPrintable(designer.findChild<QPlainTextEdit *>()->textCursor().selectedText()));

    ScriptedDialogs dlg;
    // Half the text is invalid, which sets problem(). Saving is then refused with a data-error
    // dialog and the file stays as it was.
    designer.setTemplateText(original.left(original.size() / 2));
    QVERIFY(!designer.problem().isEmpty());
    designer.btnSaveClick();
    QCOMPARE(dlg.shown().back().title, QString("資料錯誤"));
    QCOMPARE(readText(path), original);

    // The field list offers what the window hands over.
    QList<QListWidgetItem *> found = designer.fieldList()->findItems("acct2rep1.acct_money", Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    designer.setTemplateText(original);
    // Tab 1 holds the text editor; the cursor is put at the start before the insert.
    designer.findChild<QTabWidget *>()->setCurrentIndex(1); // the text view
    designer.findChild<QPlainTextEdit *>()->moveCursor(QTextCursor::Start);
    // A double-click inserts the field's bracket expression at the cursor, here at the very start.
    designer.lstFieldsDblClick(found.first());
    QVERIFY(designer.templateText().startsWith(R"([acct2rep1."acct_money"])"));

    const QString edited = QString(original).replace(">繳款收據<", ">會費收據<");
    designer.setTemplateText(edited);
    // A valid edit is saved, clears the modified flag and refreshes the preview's title.
    designer.btnSaveClick();
    QCOMPARE(readText(path), edited);
    QVERIFY(!designer.isModified());
    QCOMPARE(texts(designer.preview()->document(), 0, "標題"), QStringList({"會費收據"}));
}

void TestReport::showReportOpensListedTemplatesOnly()
{
    ProgramFolder folder;
    // The session folder is shared, so it is saved here and set back at the end.
    const QString saved = session().programFolder;
    session().programFolder = folder.path();
    ScriptedDialogs dlg;
    QWidget parent;
    TReportPreview *preview = showReport(&parent, "acct2.fr3", receiptData());
    QVERIFY(preview);
    QCOMPARE(preview->pageCount(), 1);
    // A successful open shows no dialog.
    QVERIFY(dlg.shown().empty());
    // Only bare names of files in rep are accepted; even "rep/acct2.fr3" is refused.
    for (const QString &bad : QStringList{"../rep/acct2.fr3", "rep/acct2.fr3", "nothere.fr3"}) {
        QVERIFY(!showReport(&parent, bad, receiptData()));
        QCOMPARE(dlg.shown().back().icon, MsgIcon::Error);
        QVERIFY2(dlg.lastText().startsWith("找不到報表範本"), qPrintable(dlg.lastText()));
    }
    // A damaged template is reported, not shown half-filled.
    QFile broken(folder.path() + "/rep/broken.fr3");
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("<report><band type=\"master\"");
    broken.close();
    // Truncated XML is refused with a message that names the line.
    QVERIFY(!showReport(&parent, "broken.fr3", receiptData()));
    QVERIFY2(dlg.lastText().contains("報表範本第"), qPrintable(dlg.lastText()));
    // The designer asks for its password first and opens nothing on a wrong one.
    dlg.answerInput(QString("guess"));
    // A wrong password returns null and opens nothing.
    QVERIFY(!designReport(&parent, "acct2.fr3", receiptData()));
    dlg.answerInput(QString("mablorok"));
    TReportDesigner *designer = designReport(&parent, "acct2.fr3", receiptData());
    QVERIFY(designer);
    QVERIFY(designer->problem().isEmpty());
    session().programFolder = saved;
}

void TestReport::printsTheChosenPages()
{
    QTemporaryDir dir;
    const ReportDocument doc = layoutReport(templateFrom("slist1.fr3"), serviceLines(120), fixedOptions());
    QVERIFY(doc.pages.size() >= 3);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("printed.pdf"));
    // Printing pages 2 to 3 of the long list must give a two-page A4 file.
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 3);
    QString error;
    QVERIFY2(printDocument(doc, printer, &error), qPrintable(error));
    QProcess info;
    info.start("pdfinfo", {dir.filePath("printed.pdf")});
    QVERIFY(info.waitForFinished(30000));
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY2(out.contains(QRegularExpression("Pages:\\s+2\\n")), qPrintable(out));
    QVERIFY2(out.contains("(A4)"), qPrintable(out));
}

namespace {

// A minimal template: an optional labels element inside an A4 page and one 30 mm master band over
// dataset d, holding a text object by default.
QString labelSheet(const QString &labels, const QString &object = "<text x=\"1\" y=\"1\" w=\"20\" h=\"5\">[d.n]</text>")
{
    return QString("<report><page paper=\"A4\">%1</page><band type=\"master\" dataset=\"d\" height=\"30\">%2</band>"
                   "</report>")
        .arg(labels, object);
}

} // namespace

// What a template may ask for is checked when it is read: a size beyond a limit is refused with a
// message naming it, before any layout (an int overflow took the program down before).
void TestReport::templateLimits_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("error"); // part of the message; empty: accepted and laid out
    // Columns and rows are filled in per row; width and height stay at 1 mm.
    const QString sheet = R"(<labels columns="%1" rows="%2" width="1" height="1"/>)";
    QTest::newRow("100 x 100 labels") << labelSheet(sheet.arg(100).arg(100)) << "";
    QTest::newRow("101 columns") << labelSheet(sheet.arg(101).arg(1)) << "標籤欄數必須是 1 到 100";
    QTest::newRow("101 rows") << labelSheet(sheet.arg(1).arg(101)) << "標籤列數必須是 1 到 100";
    // 46341 × 46341 = 2147488281, just past the 32-bit int maximum, and 65536² is 2³²; both are
    // refused at the columns check before any product is formed.
    QTest::newRow("46341 x 46341") << labelSheet(sheet.arg(46341).arg(46341)) << "標籤欄數必須是 1 到 100";
    QTest::newRow("65536 x 65536") << labelSheet(sheet.arg(65536).arg(65536)) << "標籤欄數必須是 1 到 100";
    QTest::newRow("100000 x 100000") << labelSheet(sheet.arg(100000).arg(100000)) << "標籤欄數必須是 1 到 100";
    QTest::newRow("1e30 rows") << labelSheet(sheet.arg(1).arg("1e30")) << "標籤列數必須是 1 到 100";
    // An infinite width hits the length limit instead of reaching layout.
    QTest::newRow("infinite label") << labelSheet(R"(<labels columns="2" rows="2" width="inf" height="1"/>)")
                                    << "長度上限為 ±10000 公釐";
    QTest::newRow("gap beyond 10 m") << labelSheet(
                                            R"(<labels columns="2" rows="2" width="5" height="5" gap-x="10001"/>)")
                                     << "gap-x=\"10001\"";
    QTest::newRow("object far out") << labelSheet({}, R"(<box x="1e300" y="0" w="1" h="1"/>)")
                                    << "x=\"1e300\" 超出範圍";
    QTest::newRow("not a number") << labelSheet({}, R"(<box x="nan" y="0" w="1" h="1"/>)") << "x=\"nan\"";
    QTest::newRow("font of 1e9 points") << labelSheet({}, R"(<text size="1e9" x="0" y="0" w="9" h="9">x</text>)")
                                        << "字型大小必須大於 0 且不超過 1000 點";
    QTest::newRow("band 1e6 mm") << QString(R"(<report><band type="master" height="1e6"/></report>)")
                                 << "height=\"1e6\" 超出範圍";
    // Content after the root element is refused with a line reference, while a trailing comment is
    // accepted.
    QTest::newRow("text after the root") << labelSheet({}) + "x"
                                         << "第 1 行";
    QTest::newRow("element after the root") << labelSheet({}) + "<band/>"
                                            << "第 1 行";
    QTest::newRow("comment after the root") << labelSheet({}) + "\n<!-- kept -->\n"
                                            << "";
    // Just over 1 MiB of comment trips the size limit, even though the XML is well formed.
    QTest::newRow("over 1 MB") << labelSheet({}, "<!--" + QString(1024 * 1024, 'x') + "-->")
                               << "報表範本超過 1024 KB 的大小上限";
}

void TestReport::templateLimits()
{
    QFETCH(QString, xml);
    QFETCH(QString, error);
    ReportTemplate t;
    QString message;
    // parse must succeed exactly when no error is expected; for accepted rows contains("") always
    // holds.
    QCOMPARE(t.parse(xml, &message), error.isEmpty());
    QVERIFY2(message.contains(error), qPrintable(message));
    QTemporaryDir dir;
    const QString path = dir.filePath("t.fr3");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(xml.toUtf8());
    f.close();
    // The same checks run through load from a file, which reaches the same limits.
    QCOMPARE(t.load(path, &message), error.isEmpty());
    QVERIFY2(message.contains(error), qPrintable(message));
    if (error.isEmpty()) {
        ReportData data;
        data.addDataset("d", rows({"n"}, {{1}, {2}, {3}}));
        // Accepted templates lay out three rows on one page without an error.
        const ReportDocument doc = layoutReport(t, data);
        QCOMPARE(doc.error, QString());
        QCOMPARE(doc.pages.size(), 1);
    }
}

// A report that would run past the page limit is refused whole, before it is shown.
void TestReport::pageLimit_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<int>("blanks");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages"); // 0: refused
    const QString oneLabel = labelSheet(R"(<labels columns="1" rows="1" width="10" height="10"/>)");
    // With one label per sheet, rows equal pages, and exactly 10000 is allowed.
    QTest::newRow("labels at the limit") << oneLabel << 0 << 10000 << 10000;
    QTest::newRow("labels past the limit") << oneLabel << 0 << 10001 << 0;
    // 9999 blanks plus 2 labels need 10001 positions, so the report is refused.
    QTest::newRow("blank labels past the limit") << oneLabel << 9999 << 2 << 0;
    // INT_MAX blanks plus 2 labels would overflow int; the report is still refused.
    QTest::newRow("blanks beyond int") << oneLabel << std::numeric_limits<int>::max() << 2 << 0;
    // A master band taller than what is left of a page: one row a page.
    const QString list = R"(<report><band type="master" dataset="d" height="200"/></report>)";
    // Each 200 mm row takes a page of its own, so rows again equal pages.
    QTest::newRow("list at the limit") << list << 0 << 10000 << 10000;
    QTest::newRow("list past the limit") << list << 0 << 10001 << 0;
}

void TestReport::pageLimit()
{
    QFETCH(QString, xml);
    QFETCH(int, blanks);
    QFETCH(int, rows);
    QFETCH(int, pages);
    ReportTemplate t;
    QString error;
    QVERIFY2(t.parse(xml, &error), qPrintable(error));
    auto src = std::make_shared<RowListSource>(QStringList{"n"});
    for (int i = 0; i < rows; ++i)
        src->appendRow(QVariantList{i});
    ReportData data;
    data.addDataset("d", src);
    data.setBlankLabels(blanks);
    // Laid out with default options; a refusal shows up as no pages and a non-empty error.
    const ReportDocument doc = layoutReport(t, data);
    QCOMPARE(doc.pages.size(), pages);
    QCOMPARE(doc.error.isEmpty(), pages > 0);
    if (pages == 0)
        QCOMPARE(doc.error, QString("報表超過 10000 頁的上限，沒有排版；請縮小列印範圍。"));
}

// Exports hold members' data: whatever writes them, the file is readable by its owner only, also
// when it replaces a file that others could read.
void TestReport::exportsAreTheOperatorsAlone_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("existing");
    // Three writers, each tried on a new path and over an existing file.
    for (const char *kind : {"csv", "xlsx", "pdf"}) {
        QTest::newRow(qPrintable(QString("%1 new").arg(kind))) << QString(kind) << false;
        QTest::newRow(qPrintable(QString("%1 replacing a 0644 file").arg(kind))) << QString(kind) << true;
    }
}

void TestReport::exportsAreTheOperatorsAlone()
{
    QFETCH(QString, kind);
    QFETCH(bool, existing);
    QTemporaryDir dir;
    const QString path = dir.filePath("export." + kind);
    if (existing) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
        f.close();
        // The existing file is made readable by group and others (0644) before it is replaced.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ReadOther));
    }
    ExportTable table;
    table.captions = QStringList{"會員編號", "身分證字號"};
    table.leftAligned = {true, true};
    table.rows.push_back(QStringList{"A001", "A123456789"});
    QString error;
    bool written = false;
    if (kind == "csv") {
        written = writeCsv(path, table, &error);
    } else if (kind == "xlsx") {
        written = writeXlsx(path, table, &error);
    } else {
        ReportTemplate t;
        QVERIFY(t.parse(
            R"(<report><band type="master" height="10"><text x="0" y="0" w="50" h="5">A123456789</text></band></report>)",
            &error));
        // The PDF case lays out a one-band template that needs no data.
        written = exportPdf(layoutReport(t, ReportData()), path, &error);
    }
    QVERIFY2(written, qPrintable(error));
    // A size above the 3 bytes of "old" shows the file was rewritten.
    QVERIFY(QFileInfo(path).size() > 3);
    // The User flags depend on the running user, so they are masked out and the owner bits
    // compared alone: read and write for the owner only, 0600.
    QCOMPARE(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void TestReport::csvCellsStayText_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("cell");
    // Values starting with =, +, -, @ or a tab get a leading apostrophe.
    QTest::newRow("formula") << "=HYPERLINK(\"x\")"
                             << "'=HYPERLINK(\"x\")";
    QTest::newRow("plus") << "+886 2 1234"
                          << "'+886 2 1234";
    QTest::newRow("minus") << "-2+3"
                           << "'-2+3";
    QTest::newRow("at") << "@SUM(A1)"
                        << "'@SUM(A1)";
    QTest::newRow("tab") << "\t=1"
                         << "'\t=1";
    // The carriage return is dropped and the remaining "=1" is prefixed.
    QTest::newRow("carriage return") << "\r=1"
                                     << "'=1";
    // Plain signed numbers keep their sign unprefixed.
    QTest::newRow("negative amount") << "-1500"
                                     << "-1500";
    QTest::newRow("signed decimal") << "+12.5"
                                    << "+12.5";
    QTest::newRow("plain text") << "王小明"
                                << "王小明";
    QTest::newRow("inner equals") << "a=b"
                                  << "a=b";
    QTest::newRow("empty") << ""
                           << "";
}

// A member's field never becomes a formula in a spreadsheet program: the CSV cell shows it as text.
void TestReport::csvCellsStayText()
{
    QFETCH(QString, value);
    QFETCH(QString, cell);
    QTemporaryDir dir;
    const QString path = dir.filePath("export.csv");
    ExportTable table;
    table.captions = QStringList{"備註"};
    table.leftAligned = {true};
    table.rows.push_back(QStringList{value});
    QString error;
    QVERIFY2(writeCsv(path, table, &error), qPrintable(error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n");
    // The expected row ends with a comma after the cell.
    QCOMPARE(lines.value(1), cell + ",");
}

// Creates the application and runs the slots; the moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_MAIN(TestReport)
#include "tst_report.moc"

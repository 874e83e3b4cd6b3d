/*
 * Runs Qt Test checks on the postal-code database and on the address dialogs built over it. Every
 * slot gets its own ZipDatabase through ORL_ZIP_DB. The slots cover loading street rows on first
 * start and upgrading older databases that hold only district rows. They drive AddressWizard's
 * composition logic directly through its chosen, append and backspace calls, and exercise the
 * Taddr1, Taddr3 and Taddr2 dialogs as a user would. Modal dialogs are driven by
 * QTimer::singleShot(0) lambdas that run once the modal event loop starts. A ScriptedDialogs
 * object reports the last message text and supplies Yes or No answers.
 */
#include "core/migrations.h"
#include "core/sqldialect.h"
#include "core/transaction.h"
#include "core/zipcodedata.h"
#include "framework/dialogs.h"
#include "framework/frmcolordbgrid.h"
#include "framework/moduleregistry.h"
#include "framework/shellservices.h"
#include "members/addresswizard.h"
#include "members/taddr1.h"
#include "members/taddr2.h"
#include "members/taddr3.h"
#include "support/rows.h"
#include "support/testdb.h"
#include "support/typing.h"
#include "zipfixture.h"

#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QResource>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace orl;
using namespace orl::test;

namespace {

// The district rows that earlier versions put into a new postal-code database.
void shipDistrictsOnly(QSqlDatabase db)
{
    // The delete and every insert run inside one guarded transaction, and it is committed only
    // after the last CSV row has been inserted.
    TransactionGuard guard(db);
    exec(db, "delete from ZIPCODE");
    QFile csv(":/data/zipcode.csv");
    // QVERIFY returns from this helper, not from the calling test, so a missing resource is
    // recorded as a failure while the caller goes on with an emptied table.
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(csv.readAll()).split('\n', Qt::SkipEmptyParts);
    // mid(1) skips the CSV header line. Each remaining line is split on plain commas, so the
    // insert needs exactly five unquoted cells per line, bound in the order ZIP, CITY, AREA,
    // ECITY, EAREA.
    for (const QString &line : lines.mid(1)) {
        const QStringList cells = line.split(',');
        exec(db, "insert into ZIPCODE (ZIP, CITY, AREA, ECITY, EAREA) values (?, ?, ?, ?, ?)",
             QVariantList(cells.begin(), cells.end()));
    }
    guard.commit();
}

} // namespace

// QtTest runs these slots in declaration order, and each slot ending in _data supplies the rows
// for the slot of the same name without the suffix.
class TestAddress : public QObject
{
    Q_OBJECT

private slots:
    void streetDataOnFirstStart();
    void upgradeOnlyTheShippedDistricts_data();
    void upgradeOnlyTheShippedDistricts();
    void listsOnRealRoads();
    void composeRules_data();
    void composeRules();
    void dropDownWarnings_data();
    void dropDownWarnings();
    void districtListOpensBeforeACity();
    void quickLookupByStreetFragment();
    void dialogResultOnlyWithOk();
    void enterInASelectorChoosesAndMovesOn_data();
    void enterInASelectorChoosesAndMovesOn();
    void pickerHookRunsTheWizard();
    void quickEntryFillsTheSelectors();
    void editTheDatabase();
};

// Declares var as a unique_ptr and builds the ZipDatabase from the given arguments. A thrown
// std::exception becomes QFAIL, which returns from the enclosing void test function, so no later
// line ever uses a null pointer.
#define ORL_ZIP_DB(var, ...)                                                                                           \
    std::unique_ptr<ZipDatabase> var;                                                                                  \
    try {                                                                                                              \
        var = std::make_unique<ZipDatabase>(__VA_ARGS__);                                                              \
    } catch (const std::exception &e) {                                                                                \
        QFAIL(e.what());                                                                                               \
    }

// Checks that the street table comes from a compressed resource in under a second, with the
// expected counts and sample rows, and that a later prepare call leaves the rows alone.
void TestAddress::streetDataOnFirstStart()
{
    // Shipped compressed in the program.
    QVERIFY(QResource(":/data/zipcode-streets.tsv").compressionAlgorithm() != QResource::NoCompression);
    QElapsedTimer clock;
    clock.start();
    ORL_ZIP_DB(zip, ZipDatabase::Creation::Made);
    // Only construction is timed, and on failure the message reports the elapsed milliseconds.
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString("%1 ms").arg(clock.elapsed())));
    const QSqlDatabase db = zip->db();
    QCOMPARE(scalar(db, "select count(*) from ZIPCODE").toInt(), 77750);
    // CITY || AREA counts city and district pairs. This 371 matches the length of the combined
    // district list that Taddr1 offers before a city is chosen.
    QCOMPARE(scalar(db, "select count(distinct CITY || AREA) from ZIPCODE").toInt(), 371);
    QCOMPARE(scalar(db, "select count(distinct CITY) from ZIPCODE").toInt(), 22);
    // stored returns each row as its columns joined with '|'. The query orders by ZIP and NUM so
    // the three expected rows compare in a fixed order.
    QCOMPARE(stored(db, "select ZIP, CITY, AREA, ROAD, NUM, ECITY, EAREA, EROAD from ZIPCODE"
                        " where ROAD in ('一江街', '八德路一段', '仁福二街') and NUM in ('單21號至39號', '全')"
                        " and CITY in ('臺北市', '桃園市') order by ZIP, NUM"),
             (QStringList{"100013|臺北市|中正區|八德路一段|全|Taipei City|Zhongzheng District|Sec. 1, Bade Rd.",
                          "104092|臺北市|中山區|一江街|單21號至39號|Taipei City|Zhongshan District|Yijiang St.",
                          "320046|桃園市|中壢區|仁福二街|全|Taoyuan City|Zhongli District|Renfu 2nd St."}));
    // Every row has its English city and district; number ranges carry no padding.
    QCOMPARE(scalar(db, "select count(*) from ZIPCODE where coalesce(ECITY, '') = '' or coalesce(EAREA, '') = ''"
                        " or NUM like '% %' or NUM like '%　%' or NUM = ''")
                 .toInt(),
             0);
    // A second start leaves the rows as they are.
    exec(db, "delete from ZIPCODE where ROAD = '一江街'");
    // prepareZipcodeDatabase returns false when it adds nothing. The six deleted 一江街 rows stay
    // gone: 77750 − 6 = 77744.
    QVERIFY(!prepareZipcodeDatabase(db));
    QCOMPARE(scalar(db, "select count(*) from ZIPCODE").toInt(), 77744);
}

// Only the untouched district-only database should be upgraded. A renamed district, a deleted
// district or an added street each mark it as edited.
void TestAddress::upgradeOnlyTheShippedDistricts_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("upgraded");
    // An empty edit means no statement is run before preparing the database.
    QTest::newRow("as shipped") << "" << true;
    QTest::newRow("a district renamed") << "update ZIPCODE set EAREA = 'Magong' where ZIP = '880'" << false;
    QTest::newRow("a district deleted") << "delete from ZIPCODE where ZIP = '209'" << false;
    QTest::newRow("a street added") << "insert into ZIPCODE (ZIP, CITY, AREA, ROAD, NUM) values ('10491', '臺北市', "
                                       "'中山區', '中山北路一段', '全')"
                                    << false;
}

// A database made by an earlier version holds only the district rows; it gets the street rows
// unless an operator has changed anything in it.
void TestAddress::upgradeOnlyTheShippedDistricts()
{
    QFETCH(QString, edit);
    QFETCH(bool, upgraded);
    // The default creation is used only to get a connection, because shipDistrictsOnly replaces
    // all of its rows next.
    ORL_ZIP_DB(zip);
    const QSqlDatabase db = zip->db();
    shipDistrictsOnly(db);
    if (!edit.isEmpty())
        exec(db, edit);
    // The snapshot is ordered by rid so that a refused upgrade can be compared row for row,
    // catching any row that changed, appeared or disappeared.
    const QStringList before = stored(db, "select * from ZIPCODE order by rid");
    QCOMPARE(prepareZipcodeDatabase(db), upgraded);
    if (upgraded) {
        QCOMPARE(scalar(db, "select count(*) from ZIPCODE").toInt(), 77750);
        // No row without ROAD may remain, so after an upgrade the district-only rows are replaced,
        // not kept beside the street rows.
        QCOMPARE(scalar(db, "select count(*) from ZIPCODE where coalesce(ROAD, '') = ''").toInt(), 0);
    } else {
        QCOMPARE(stored(db, "select * from ZIPCODE order by rid"), before);
    }
}

// 臺北市 › 中山區 › 一江街: three number ranges on each side, each with its code.
void TestAddress::listsOnRealRoads()
{
    ORL_ZIP_DB(zip);
    AddressWizard w(zip->db());
    // FormShow runs first, as it would when the dialog is shown, before any list is read.
    w.FormShow();
    // Cities by the first digit of their codes, north to south.
    QCOMPARE(w.items(AddressWizard::City).mid(0, 2), (QStringList{"臺北市", "基隆市"}));
    QCOMPARE(w.items(AddressWizard::City).size(), 22);
    w.cityChosen("臺北市");
    QCOMPARE(w.items(AddressWizard::Area).size(), 12);
    w.areaChosen("中山區");
    QVERIFY(w.items(AddressWizard::Road).contains("一江街"));
    QVERIFY(w.items(AddressWizard::Road).contains("中山北路一段"));
    // The number-range list stays empty until a road is chosen.
    QVERIFY(w.items(AddressWizard::Num).isEmpty());
    w.roadChosen("一江街");
    QCOMPARE(w.text(AddressWizard::Area), QString("中山區"));
    QCOMPARE(w.items(AddressWizard::Num),
             (QStringList{"單19號以下", "單21號至39號", "單41號以上", "雙18號以下", "雙20號至48號", "雙50號以上"}));
    // Six ranges share three codes, so choosing the road alone leaves the code empty until a range
    // picks one.
    QCOMPARE(w.items(AddressWizard::Zip), (QStringList{"104088", "104091", "104092"}));
    QCOMPARE(w.text(AddressWizard::Zip), QString());
    w.numChosen("雙50號以上");
    // Choosing 雙50號以上 selects 104088. The address line then shows that code in parentheses before
    // city, district and road, and the range text itself is not added.
    QCOMPARE(w.text(AddressWizard::Zip), QString("104088"));
    QCOMPARE(w.address(), QString("(104088)臺北市中山區一江街"));
}

// Steps: "city:…", "area:…", "zip:…", "road:…", "num:…", "key:…", "back", "restart", "type:…" (typing in the line).
void TestAddress::composeRules_data()
{
    // Each row gives the step script and the expected address line, district text, code text and
    // English address once all steps have run.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("area");
    QTest::addColumn<QString>("zip");
    QTest::addColumn<QString>("english");

    QTest::newRow("city") << QStringList{"city:臺北市"} << "臺北市"
                          << ""
                          << ""
                          << "";
    QTest::newRow("district without a code") << QStringList{"city:臺北市", "area:中山區"} << "臺北市中山區"
                                             << "中山區"
                                             << ""
                                             << "";
    // The keypad entries append 2, 1 and 號 after the road, giving 21號. The English line is filled
    // because the road and the range gave a full code.
    QTest::newRow("street, number range, then the keypad")
        << QStringList{"city:臺北市", "area:中山區", "road:一江街", "num:單21號至39號", "key:2", "key:1", "key:號"}
        << "(104092)臺北市中山區一江街21號"
        << "中山區"
        << "104092"
        << "Yijiang St.,Zhongshan District,Taipei City 104092, Taiwan (R.O.C)";
    QTest::newRow("a section of a road") << QStringList{"city:臺北市", "area:中正區", "road:八德路一段", "num:全"}
                                         << "(100013)臺北市中正區八德路一段"
                                         << "中正區"
                                         << "100013"
                                         << "Sec. 1, Bade Rd.,Zhongzheng District,Taipei City 100013, Taiwan (R.O.C)";
    // The road lies in two districts of the city, and with no district chosen the last one, 中正區,
    // is filled in.
    QTest::newRow("road in two districts takes the last")
        << QStringList{"city:臺北市", "road:中山北路一段"} << "臺北市中正區中山北路一段"
        << "中正區"
        << ""
        << "";
    // Choosing a new city clears district, road, range and code, leaving only the city on the
    // line.
    QTest::newRow("another city clears the rest")
        << QStringList{"city:臺北市", "area:中山區", "road:一江街", "num:全", "city:澎湖縣"} << "澎湖縣"
        << ""
        << ""
        << "";
    // key:郵政 appends two characters and back removes one, so 郵 is left after the code-prefixed
    // district.
    QTest::newRow("backspace") << QStringList{"city:澎湖縣", "area:馬公市", "zip:880", "key:郵政", "back"}
                               << "(880)澎湖縣馬公市郵"
                               << "馬公市"
                               << "880"
                               << "";
    QTest::newRow("backspace on an empty line") << QStringList{"back", "back"} << ""
                                                << ""
                                                << ""
                                                << "";
    // setAddress replaces the composed line, and the keypad then appends to the typed text.
    QTest::newRow("typed line kept until the next choice")
        << QStringList{"city:臺北市", "type:臺北市仁愛路", "key:3"} << "臺北市仁愛路3"
        << ""
        << ""
        << "";
    // A code typed with no road still composes into the line, but the English address stays empty.
    QTest::newRow("typed code composes") << QStringList{"city:臺北市", "area:中正區", "zip:10099"}
                                         << "(10099)臺北市中正區"
                                         << "中正區"
                                         << "10099"
                                         << "";
    QTest::newRow("restart") << QStringList{"city:臺北市", "area:中正區", "zip:100", "key:1", "restart"} << ""
                             << ""
                             << ""
                             << "";
}

void TestAddress::composeRules()
{
    QFETCH(QStringList, steps);
    ORL_ZIP_DB(zip);
    AddressWizard w(zip->db());
    w.FormShow();
    // arg is everything after the first colon, because section(':', 1) runs to the last section. A
    // step with an unknown prefix is ignored.
    for (const QString &s : steps) {
        const QString arg = s.section(':', 1);
        if (s.startsWith("city:"))
            w.cityChosen(arg);
        else if (s.startsWith("area:"))
            w.areaChosen(arg);
        else if (s.startsWith("zip:"))
            w.zipChosen(arg);
        else if (s.startsWith("road:"))
            w.roadChosen(arg);
        else if (s.startsWith("num:"))
            w.numChosen(arg);
        else if (s.startsWith("key:"))
            w.append(arg);
        else if (s.startsWith("type:"))
            w.setAddress(arg);
        else if (s == "back")
            w.backspace();
        else if (s == "restart")
            w.restart();
    }
    // QTEST compares each value with the current row's column of the same name.
    QTEST(w.address(), "address");
    QTEST(w.text(AddressWizard::Area), "area");
    QTEST(w.text(AddressWizard::Zip), "zip");
    QTEST(w.english(), "english");
}

void TestAddress::dropDownWarnings_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("selector");
    QTest::addColumn<QString>("warning");
    // In these rows the first step is a city and the second a road. An empty warning means no
    // message is expected after the drop-down.
    const QString city = "請先選擇縣（市）！";
    const QString road = "請先選擇街路村里！";
    QTest::newRow("district first") << QStringList{} << int(AddressWizard::Area) << city;
    QTest::newRow("code first") << QStringList{} << int(AddressWizard::Zip) << city;
    QTest::newRow("road first") << QStringList{} << int(AddressWizard::Road) << city;
    QTest::newRow("city list") << QStringList{} << int(AddressWizard::City) << "";
    QTest::newRow("range without road") << QStringList{"臺北市"} << int(AddressWizard::Num) << road;
    QTest::newRow("district after city") << QStringList{"臺北市"} << int(AddressWizard::Area) << "";
    QTest::newRow("range after road") << QStringList{"臺北市", "一江街"} << int(AddressWizard::Num) << "";
}

void TestAddress::dropDownWarnings()
{
    QFETCH(QStringList, steps);
    QFETCH(int, selector);
    QFETCH(QString, warning);
    ORL_ZIP_DB(zip);
    // The ScriptedDialogs object must exist before the dialog so that a message shown during the
    // drop-down can be read back through lastText.
    ScriptedDialogs dlg;
    Taddr1 d(nullptr, zip->db());
    if (steps.size() > 0)
        d.ComboBoxSelect(AddressWizard::City, steps[0]);
    // The second step chooses a road straight after the city, with no district.
    if (steps.size() > 1)
        d.ComboBoxSelect(AddressWizard::Road, steps[1]);
    // The selector column is stored as int and cast back to the AddressWizard::Selector enum here.
    d.ComboBoxDropDown(AddressWizard::Selector(selector));
    QCOMPARE(dlg.lastText(), warning);
}

// Before a city is chosen the district list warns and still opens: it offers every district with
// its city, and choosing one chooses both.
void TestAddress::districtListOpensBeforeACity()
{
    ORL_ZIP_DB(zip);
    ScriptedDialogs dlg;
    Taddr1 d(nullptr, zip->db());
    d.show();
    // The district combo is reached through the ComboBox array indexed by the AddressWizard
    // selector value.
    WizardCombo *areas = d.ComboBox[AddressWizard::Area];
    areas->showPopup();
    QCOMPARE(dlg.lastText(), QString("請先選擇縣（市）！"));
    QVERIFY(areas->view()->isVisible());
    // Before a city is chosen the popup offers every city and district pair as "city district",
    // starting with 臺北市 中正區.
    QCOMPARE(areas->count(), 371);
    QCOMPARE(areas->itemText(0), QString("臺北市 中正區"));
    areas->hidePopup();
    // Choosing a combined entry splits it into the city and the district, and the list then
    // narrows to that city's districts.
    d.ComboBoxSelect(AddressWizard::Area, "臺北市 中山區");
    QCOMPARE(d.ComboBox[AddressWizard::City]->currentText(), QString("臺北市"));
    QCOMPARE(areas->currentText(), QString("中山區"));
    QCOMPARE(areas->count(), 12); // the districts of the city now
    QVERIFY(d.ComboBox[AddressWizard::Road]->findText("一江街") >= 0);
    QCOMPARE(d.Memo1->text(), QString("臺北市中山區"));
}

void TestAddress::quickLookupByStreetFragment()
{
    ORL_ZIP_DB(zip);
    ScriptedDialogs dlg;
    Taddr3 d(nullptr, zip->db());
    d.show();
    d.Edit1->setText("一江");
    d.Button1Click();
    // The fragment 一江 matches the six number ranges of 一江街 and nothing else.
    QCOMPARE(d.query()->recordCount(), 6);
    QCOMPARE(d.query()->text("ROAD"), QString("一江街"));
    // The codes show whole: the row numbers lie beside the first column, not over it.
    QApplication::processEvents();
    QTableView *grid = d.TfrmColorDBGrid1->DBGrid1;
    // The vertical header must end before the viewport starts, and column 0 must start at the
    // viewport's left edge and be wider than a six-digit code.
    QVERIFY(grid->verticalHeader()->geometry().right() < grid->viewport()->geometry().left());
    QCOMPARE(grid->columnViewportPosition(0), 0);
    QVERIFY(grid->columnWidth(0) > grid->fontMetrics().horizontalAdvance("104091"));
    d.Edit1->setText("重慶南路");
    d.Button1Click();
    QCOMPARE(d.query()->recordCount(), 29); // its three sections
    // The last of the 29 rows is the one that Button2Click accepts, and it comes from 重慶南路二段.
    d.query()->last();
    d.Button2Click();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(d.pickedRow()->value("ROAD").toString(), QString("重慶南路二段"));
    QCOMPARE(d.pickedRow()->value("EAREA").toString(), QString("Zhongzheng District"));
    // Wildcards are plain text.
    d.Edit1->setText("%");
    d.Button1Click();
    QCOMPARE(d.query()->recordCount(), 0);
    QCOMPARE(dlg.lastText(), QString("找不到符合的地址!"));
}

void TestAddress::dialogResultOnlyWithOk()
{
    ORL_ZIP_DB(zip);
    Taddr1 d(nullptr, zip->db());
    // The city list is filled at construction, but nothing is selected until the user picks.
    QCOMPARE(d.ComboBox[AddressWizard::City]->itemText(0), QString("臺北市"));
    QCOMPARE(d.ComboBox[AddressWizard::City]->currentText(), QString());
    d.show();
    d.ComboBoxSelect(AddressWizard::City, "臺北市");
    d.ComboBoxSelect(AddressWizard::Area, "中山區");
    d.ComboBoxSelect(AddressWizard::Road, "一江街");
    QCOMPARE(d.ComboBox[AddressWizard::Num]->count(), 6);
    d.ComboBoxSelect(AddressWizard::Num, "單21號至39號");
    QCOMPARE(d.ComboBox[AddressWizard::Zip]->currentText(), QString("104092"));
    // The keypad builds 21號之2 after the road. SpeedButton1Click then removes the last character,
    // so the accepted address ends in 之.
    for (const char *key : {"2", "1", "號", "之", "2"})
        d.keypadClick(key);
    QCOMPARE(d.Memo1->text(), QString("(104092)臺北市中山區一江街21號之2"));
    d.SpeedButton1Click();
    // Button4Click accepts and hands back the address, the code and the English line.
    d.Button4Click();
    QCOMPARE(d.chosenAddress(), QString("(104092)臺北市中山區一江街21號之"));
    QCOMPARE(d.chosenZip(), QString("104092"));
    QCOMPARE(d.chosenEnglish(), QString("Yijiang St.,Zhongshan District,Taipei City 104092, Taiwan (R.O.C)"));
    // Shown again and left with the close box: nothing is handed back.
    d.show();
    d.close();
    QCOMPARE(d.chosenAddress(), QString());
    QCOMPARE(d.chosenZip(), QString());
}

// Steps "selector:text" typed into the selector's box, each ended with Enter.
void TestAddress::enterInASelectorChoosesAndMovesOn_data()
{
    // Each step holds a ComboBox index and the text typed into that box. In these rows 0 takes a
    // city, 1 a district, 2 a code, 3 a road and 4 a number range.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("zip");
    QTest::addColumn<int>("focused"); // the selector Enter moved to, or -1 for the address line
    QTest::newRow("city") << QStringList{"0:臺北市"} << "臺北市"
                          << "" << 1;
    QTest::newRow("street") << QStringList{"0:臺北市", "1:中山區", "3:一江街"} << "臺北市中山區一江街"
                            << "" << 4;
    // Enter after a number range moves focus to the address line, and the range's code is filled
    // in.
    QTest::newRow("street then number range")
        << QStringList{"0:臺北市", "1:中山區", "3:一江街", "4:雙50號以上"} << "(104088)臺北市中山區一江街"
        << "104088" << -1;
    // Entering the same road again keeps the chosen range and its code.
    QTest::newRow("street again keeps the range")
        << QStringList{"0:臺北市", "1:中山區", "3:一江街", "4:雙50號以上", "3:一江街"} << "(104088)臺北市中山區一江街"
        << "104088" << 4;
    // An unlisted road is not added to the line, but focus still moves to the range box.
    QTest::newRow("street not listed") << QStringList{"0:臺北市", "1:中山區", "3:無此路"} << "臺北市中山區"
                                       << "" << 4;
    QTest::newRow("postal code") << QStringList{"0:澎湖縣", "1:馬公市", "2:880"} << "(880)澎湖縣馬公市"
                                 << "880" << 3;
}

void TestAddress::enterInASelectorChoosesAndMovesOn()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, address);
    QFETCH(QString, zip);
    QFETCH(int, focused);
    ORL_ZIP_DB(zipDb);
    Taddr1 d(nullptr, zipDb->db());
    d.show();
    for (const QString &step : steps) {
        // Each selector's editable text is reached through its combo's lineEdit.
        QLineEdit *box = d.ComboBox[step.section(':', 0, 0).toInt()]->lineEdit();
        box->setFocus(); // the box's combo takes it
        typeInto(box, step.section(':', 1));
        // Where the key goes: the combo holds the focus for its box.
        QTest::keyClick(d.ComboBox[step.section(':', 0, 0).toInt()], Qt::Key_Return);
        QVERIFY2(d.isVisible(), qPrintable(step)); // Enter never closes the wizard
    }
    QCOMPARE(d.Memo1->text(), address);
    QCOMPARE(d.ComboBox[AddressWizard::Zip]->currentText(), zip);
    QCOMPARE(d.focusWidget(),
             focused < 0 ? static_cast<QWidget *>(d.Memo1) : static_cast<QWidget *>(d.ComboBox[focused]));
    // Enter only chooses, so nothing is handed back while the wizard stays open.
    QCOMPARE(d.chosenAddress(), QString());
}

void TestAddress::pickerHookRunsTheWizard()
{
    ORL_ZIP_DB(zip);
    // Registering installs the pickAddress hook on shellServices, which the next line checks.
    registerAddressWizard();
    QVERIFY(shellServices().pickAddress);
    auto drive = [](bool ok) {
        // The zero-delay timer fires inside the modal loop that pickAddress starts, so
        // activeModalWidget is the wizard. A QVERIFY here returns only from the lambda.
        QTimer::singleShot(0, [ok] {
            auto *d = qobject_cast<Taddr1 *>(QApplication::activeModalWidget());
            QVERIFY(d);
            d->ComboBoxSelect(AddressWizard::City, "澎湖縣");
            d->ComboBoxSelect(AddressWizard::Area, "馬公市");
            d->ComboBoxSelect(AddressWizard::Zip, "880");
            // Accepting hands back the composed address and code, while rejecting leaves both
            // empty in the returned AddressPick.
            ok ? d->Button4Click() : d->reject();
        });
    };
    drive(true);
    AddressPick pick = shellServices().pickAddress(nullptr);
    QCOMPARE(pick.address, QString("(880)澎湖縣馬公市"));
    QCOMPARE(pick.zip, QString("880"));
    drive(false);
    pick = shellServices().pickAddress(nullptr);
    QCOMPARE(pick.address, QString());
    QCOMPARE(pick.zip, QString());
}

void TestAddress::quickEntryFillsTheSelectors()
{
    ORL_ZIP_DB(zip);
    Taddr1 d(nullptr, zip->db());
    // Button3Click opens the quick lookup modally. The lambda searches 一江 and double-clicks the
    // last row, which is the 104088 range 雙50號以上.
    QTimer::singleShot(0, [] {
        auto *q = qobject_cast<Taddr3 *>(QApplication::activeModalWidget());
        QVERIFY(q);
        q->Edit1->setText("一江");
        q->Button1Click();
        q->query()->last();
        q->DBGrid1DblClick();
    });
    d.Button3Click();
    // The pick fills the address line, selects the matching range and writes the English address
    // into Memo2.
    QCOMPARE(d.Memo1->text(), QString("(104088)臺北市中山區一江街"));
    QCOMPARE(d.ComboBox[AddressWizard::Num]->currentText(), QString("雙50號以上"));
    QCOMPARE(d.Memo2->text(), QString("Yijiang St.,Zhongshan District,Taipei City 104088, Taiwan (R.O.C)"));
    // Left without a pick: nothing changes.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    d.Button3Click();
    QCOMPARE(d.Memo1->text(), QString("(104088)臺北市中山區一江街"));
}

void TestAddress::editTheDatabase()
{
    ORL_ZIP_DB(zip);
    ScriptedDialogs dlg;
    {
        // The editor lives in its own scope so that it is destroyed before the stored rows are
        // checked.
        Taddr2 d(nullptr, zip->db());
        Dataset *t = d.table();
        QCOMPARE(t->recordCount(), 77750);
        QCOMPARE(d.TfrmColorDBGrid1->model()->headerData(0, Qt::Horizontal).toString(), QString("郵遞區號"));
        d.btnInsertClick();
        QAbstractItemModel *m = d.TfrmColorDBGrid1->model();
        // The inserted row sits at the table's current record. Model columns 0 to 4 are ZIP, CITY,
        // AREA, ROAD and NUM.
        const int row = t->recNo();
        QVERIFY(m->setData(m->index(row, 0), "104099"));
        QVERIFY(m->setData(m->index(row, 3), "市府新路"));
        // Posting is refused while CITY and AREA are empty, and the message names the three
        // required fields.
        QVERIFY(!d.btnPostClick()); // no city, no district
        QCOMPARE(dlg.lastText(), QString("郵遞區號、縣（市）、鄉鎮區（市）不可空白!"));
        QVERIFY(m->setData(m->index(row, 1), "臺北市"));
        QVERIFY(m->setData(m->index(row, 2), "中山區"));
        QVERIFY(m->setData(m->index(row, 4), "全"));
        QVERIFY(d.btnPostClick());
        // A change and a deletion, the deletion confirmed.
        QVERIFY(t->locate("ZIP", "104088"));
        t->setValue("EROAD", "Yijiang Street");
        QVERIFY(t->locate("ZIP", "104091"));
        // The Yes answer is set before btnDeleteClick, which asks for confirmation, and the later
        // post saves both the change and the deletion.
        dlg.answerYes();
        d.btnDeleteClick();
        QVERIFY(d.btnPostClick());
    }
    QCOMPARE(stored(zip->db(), "select ZIP, CITY, AREA, ROAD, NUM from ZIPCODE where ROAD = '市府新路'"),
             QStringList{"104099|臺北市|中山區|市府新路|全"});
    QCOMPARE(stored(zip->db(), "select EROAD from ZIPCODE where ZIP = '104088' and ROAD = '一江街' order by NUM"),
             (QStringList{"Yijiang Street", "Yijiang St."}));
    // One row was added and one deleted, so the total is back to 77750.
    QCOMPARE(scalar(zip->db(), "select count(*) from ZIPCODE").toInt(), 77750);
    {
        // Leaving with changes asks; No drops them.
        Taddr2 d(nullptr, zip->db());
        d.show();
        QVERIFY(d.table()->locate("ZIP", "100013"));
        d.table()->setValue("AREA", "中正");
        // The No answer is set before reject asks whether to save, so the changed AREA is dropped
        // and the dialog still closes.
        dlg.answerNo();
        d.reject();
        QCOMPARE(dlg.lastText(), QString("資料已修改, 是否存檔?"));
        QVERIFY(!d.isVisible());
    }
    QCOMPARE(stored(zip->db(), "select distinct AREA from ZIPCODE where ZIP = '100013'"), QStringList{"中正區"});
    // The wizard lists what was added, and a second start keeps the edits.
    QVERIFY(!prepareZipcodeDatabase(zip->db()));
    AddressWizard w(zip->db());
    w.FormShow();
    w.cityChosen("臺北市");
    QVERIFY(w.items(AddressWizard::Road).contains("市府新路"));
}

QTEST_MAIN(TestAddress)
#include "tst_address.moc"

#include "core/sqldialect.h"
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
#include "zipfixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace orl;
using namespace orl::test;

class TestAddress : public QObject
{
    Q_OBJECT

private slots:
    void shippedDataLoaded();
    void composeRules_data();
    void composeRules();
    void dropDownWarnings_data();
    void dropDownWarnings();
    void quickLookupFindsStreetsAndDistricts();
    void dialogResultOnlyWithOk();
    void pickerHookRunsTheWizard();
    void quickEntryFillsTheSelectors();
    void editTheDatabase();

private:
    static void seedStreets(ZipDatabase &zip)
    {
        zip.addStreet("10044", "臺北市", "中正區", "重慶南路一段", "單全", "Sec. 1, Chongqing S. Rd.");
        zip.addStreet("10045", "臺北市", "中正區", "重慶南路一段", "雙全", "Sec. 1, Chongqing S. Rd.");
        zip.addStreet("10491", "臺北市", "中山區", "中山北路一段", "全", "Sec. 1, Zhongshan N. Rd.");
        zip.addStreet("10367", "臺北市", "大同區", "中山北路一段", "全", "Sec. 1, Zhongshan N. Rd.");
    }
};

#define ORL_ZIP_DB(var)                                                                                                \
    std::unique_ptr<ZipDatabase> var;                                                                                  \
    try {                                                                                                              \
        var = std::make_unique<ZipDatabase>();                                                                         \
    } catch (const std::exception &e) {                                                                                \
        QFAIL(e.what());                                                                                               \
    }

void TestAddress::shippedDataLoaded()
{
    ORL_ZIP_DB(zip);
    QCOMPARE(scalar(zip->db(), "select count(*) from ZIPCODE").toInt(), 371);
    QCOMPARE(
        stored(zip->db(), "select ZIP, CITY, AREA, ECITY, EAREA, coalesce(ROAD, ''), coalesce(NUM, '') from ZIPCODE"
                          " where ZIP in ('100', '103', '300', '510', '880', '209') order by ZIP, AREA"),
        (QStringList{
            "100|臺北市|中正區|Taipei City|Zhongzheng District||", "103|臺北市|大同區|Taipei City|Datong District||",
            "209|連江縣|南竿鄉|Lienchiang County|Nangan Township||", "300|新竹市|北區|Hsinchu City|North District||",
            "300|新竹市|東區|Hsinchu City|East District||", "300|新竹市|香山區|Hsinchu City|Xiangshan District||",
            "510|彰化縣|員林市|Changhua County|Yuanlin City||", "880|澎湖縣|馬公市|Penghu County|Magong City||"}));
    // The package's English slips are mended.
    QCOMPARE(scalar(zip->db(), "select count(*) from ZIPCODE where EAREA like '%Disrict%' or EAREA like '%Distict%'"
                               " or EAREA like 'Daton %' or ECITY = 'HsinChu County' or EAREA like 'Pingdong%'")
                 .toInt(),
             0);
    QCOMPARE(scalar(zip->db(), "select count(distinct CITY) from ZIPCODE").toInt(), 22);
    // A second start leaves the rows as they are (an operator's edits included).
    exec(zip->db(), "delete from ZIPCODE where ZIP = '880'");
    ensureSchema(zip->db(), SchemaSet::Zipcode);
    QCOMPARE(scalar(zip->db(), "select count(*) from ZIPCODE").toInt(), 370);
}

// Steps: "city:…", "area:…", "zip:…", "road:…", "num:…", "key:…", "back", "restart", "type:…" (typing in the line).
void TestAddress::composeRules_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("area");
    QTest::addColumn<QString>("zip");
    QTest::addColumn<QString>("english");

    QTest::newRow("city") << QStringList{"city:臺北市"} << "臺北市"
                          << ""
                          << ""
                          << "";
    QTest::newRow("district without a code") << QStringList{"city:臺北市", "area:中正區"} << "臺北市中正區"
                                             << "中正區"
                                             << ""
                                             << "";
    QTest::newRow("district rows: city, district, code, then the keypad")
        << QStringList{"city:新竹市", "area:香山區", "zip:300", "key:中", "key:華", "key:路",
                       "key:五",      "key:段",      "key:1",   "key:2",  "key:3",  "key:號"}
        << "(300)新竹市香山區中華路五段123號"
        << "香山區"
        << "300"
        << "Xiangshan District,Hsinchu City 300, Taiwan (R.O.C)";
    QTest::newRow("street and number range")
        << QStringList{"city:臺北市", "area:中正區", "road:重慶南路一段", "num:雙全"}
        << "(10045)臺北市中正區重慶南路一段"
        << "中正區"
        << "10045"
        << "Sec. 1, Chongqing S. Rd.,Zhongzheng District,Taipei City 10045, Taiwan (R.O.C)";
    QTest::newRow("road in two districts takes the last")
        << QStringList{"city:臺北市", "road:中山北路一段"} << "臺北市大同區中山北路一段"
        << "大同區"
        << ""
        << "";
    QTest::newRow("another city clears the rest")
        << QStringList{"city:臺北市", "area:中正區", "zip:100", "city:澎湖縣"} << "澎湖縣"
        << ""
        << ""
        << "";
    QTest::newRow("backspace") << QStringList{"city:澎湖縣", "area:馬公市", "zip:880", "key:郵政", "back"}
                               << "(880)澎湖縣馬公市郵"
                               << "馬公市"
                               << "880"
                               << "Magong City,Penghu County 880, Taiwan (R.O.C)";
    QTest::newRow("backspace on an empty line") << QStringList{"back", "back"} << ""
                                                << ""
                                                << ""
                                                << "";
    QTest::newRow("typed line kept until the next choice")
        << QStringList{"city:臺北市", "type:臺北市仁愛路", "key:3"} << "臺北市仁愛路3"
        << ""
        << ""
        << "";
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
    seedStreets(*zip);
    AddressWizard w(zip->db());
    w.FormShow();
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
    const QString city = "請先選擇縣（市）！";
    const QString road = "請先選擇街路村里！";
    QTest::newRow("district first") << QStringList{} << int(AddressWizard::Area) << city;
    QTest::newRow("code first") << QStringList{} << int(AddressWizard::Zip) << city;
    QTest::newRow("road first") << QStringList{} << int(AddressWizard::Road) << city;
    QTest::newRow("city list") << QStringList{} << int(AddressWizard::City) << "";
    QTest::newRow("range without road") << QStringList{"臺北市"} << int(AddressWizard::Num) << road;
    QTest::newRow("district after city") << QStringList{"臺北市"} << int(AddressWizard::Area) << "";
    QTest::newRow("range after road") << QStringList{"臺北市", "重慶南路一段"} << int(AddressWizard::Num) << "";
}

void TestAddress::dropDownWarnings()
{
    QFETCH(QStringList, steps);
    QFETCH(int, selector);
    QFETCH(QString, warning);
    ORL_ZIP_DB(zip);
    seedStreets(*zip);
    ScriptedDialogs dlg;
    Taddr1 d(nullptr, zip->db());
    if (steps.size() > 0)
        d.ComboBoxSelect(AddressWizard::City, steps[0]);
    if (steps.size() > 1)
        d.ComboBoxSelect(AddressWizard::Road, steps[1]);
    d.ComboBoxDropDown(AddressWizard::Selector(selector));
    QCOMPARE(dlg.lastText(), warning);
}

void TestAddress::quickLookupFindsStreetsAndDistricts()
{
    ORL_ZIP_DB(zip);
    seedStreets(*zip);
    ScriptedDialogs dlg;
    Taddr3 d(nullptr, zip->db());
    d.Edit1->setText("重慶");
    d.Button1Click();
    QCOMPARE(d.query()->recordCount(), 2);
    QCOMPARE(d.query()->text("ZIP"), QString("10044"));
    // District rows stand for their district; street rows of 中正區 do not match by district.
    d.Edit1->setText("中正");
    d.Button1Click();
    QCOMPARE(d.query()->recordCount(), 2);
    QCOMPARE(d.query()->text("CITY"), QString("基隆市"));
    d.query()->moveTo(1);
    d.Button2Click();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(d.pickedRow()->value("ZIP").toString(), QString("100"));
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
    QCOMPARE(d.ComboBox[AddressWizard::City]->itemText(0), QString("臺北市"));
    QCOMPARE(d.ComboBox[AddressWizard::City]->currentText(), QString());
    d.show();
    d.ComboBoxSelect(AddressWizard::City, "臺北市");
    d.ComboBoxSelect(AddressWizard::Area, "中正區");
    QCOMPARE(d.ComboBox[AddressWizard::Zip]->count(), 1);
    d.ComboBoxSelect(AddressWizard::Zip, "100");
    for (const char *key : {"1", "0", "號", "之", "2"})
        d.keypadClick(key);
    QCOMPARE(d.Memo1->text(), QString("(100)臺北市中正區10號之2"));
    d.SpeedButton1Click();
    d.Button4Click();
    QCOMPARE(d.chosenAddress(), QString("(100)臺北市中正區10號之"));
    QCOMPARE(d.chosenZip(), QString("100"));
    QCOMPARE(d.chosenEnglish(), QString("Zhongzheng District,Taipei City 100, Taiwan (R.O.C)"));
    // Shown again and left with the close box: nothing is handed back.
    d.show();
    d.close();
    QCOMPARE(d.chosenAddress(), QString());
    QCOMPARE(d.chosenZip(), QString());
}

void TestAddress::pickerHookRunsTheWizard()
{
    ORL_ZIP_DB(zip);
    registerAddressWizard();
    QVERIFY(shellServices().pickAddress);
    auto drive = [](bool ok) {
        QTimer::singleShot(0, [ok] {
            auto *d = qobject_cast<Taddr1 *>(QApplication::activeModalWidget());
            QVERIFY(d);
            d->ComboBoxSelect(AddressWizard::City, "澎湖縣");
            d->ComboBoxSelect(AddressWizard::Area, "馬公市");
            d->ComboBoxSelect(AddressWizard::Zip, "880");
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
    seedStreets(*zip);
    Taddr1 d(nullptr, zip->db());
    QTimer::singleShot(0, [] {
        auto *q = qobject_cast<Taddr3 *>(QApplication::activeModalWidget());
        QVERIFY(q);
        q->Edit1->setText("重慶南路");
        q->Button1Click();
        q->query()->last();
        q->DBGrid1DblClick();
    });
    d.Button3Click();
    QCOMPARE(d.Memo1->text(), QString("(10045)臺北市中正區重慶南路一段"));
    QCOMPARE(d.ComboBox[AddressWizard::Num]->currentText(), QString("雙全"));
    QCOMPARE(d.Memo2->text(),
             QString("Sec. 1, Chongqing S. Rd.,Zhongzheng District,Taipei City 10045, Taiwan (R.O.C)"));
    // Left without a pick: nothing changes.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    d.Button3Click();
    QCOMPARE(d.Memo1->text(), QString("(10045)臺北市中正區重慶南路一段"));
}

void TestAddress::editTheDatabase()
{
    ORL_ZIP_DB(zip);
    ScriptedDialogs dlg;
    {
        Taddr2 d(nullptr, zip->db());
        Dataset *t = d.table();
        QCOMPARE(t->recordCount(), 371);
        QCOMPARE(d.TfrmColorDBGrid1->model()->headerData(0, Qt::Horizontal).toString(), QString("郵遞區號"));
        d.btnInsertClick();
        QAbstractItemModel *m = d.TfrmColorDBGrid1->model();
        const int row = t->recNo();
        QVERIFY(m->setData(m->index(row, 0), "10491"));
        QVERIFY(m->setData(m->index(row, 3), "中山北路一段"));
        QVERIFY(!d.btnPostClick()); // no city, no district
        QCOMPARE(dlg.lastText(), QString("郵遞區號、縣（市）、鄉鎮區（市）不可空白!"));
        QVERIFY(m->setData(m->index(row, 1), "臺北市"));
        QVERIFY(m->setData(m->index(row, 2), "中山區"));
        QVERIFY(m->setData(m->index(row, 4), "全"));
        QVERIFY(d.btnPostClick());
        // A change and a deletion, the deletion confirmed.
        QVERIFY(t->locate("ZIP", "880"));
        t->setValue("EAREA", "Magong City (Penghu)");
        QVERIFY(t->locate("ZIP", "209"));
        dlg.answerYes();
        d.btnDeleteClick();
        QVERIFY(d.btnPostClick());
    }
    QCOMPARE(stored(zip->db(), "select ZIP, CITY, AREA, ROAD, NUM from ZIPCODE where ROAD = '中山北路一段'"),
             QStringList{"10491|臺北市|中山區|中山北路一段|全"});
    QCOMPARE(stored(zip->db(), "select EAREA from ZIPCODE where ZIP = '880'"), QStringList{"Magong City (Penghu)"});
    QCOMPARE(scalar(zip->db(), "select count(*) from ZIPCODE").toInt(), 371);
    {
        // Leaving with changes asks; No drops them.
        Taddr2 d(nullptr, zip->db());
        d.show();
        QVERIFY(d.table()->locate("ZIP", "100"));
        d.table()->setValue("AREA", "中正");
        dlg.answerNo();
        d.reject();
        QCOMPARE(dlg.lastText(), QString("資料已修改, 是否存檔?"));
        QVERIFY(!d.isVisible());
    }
    QCOMPARE(stored(zip->db(), "select AREA from ZIPCODE where ZIP = '100'"), QStringList{"中正區"});
    // The wizard lists what was added.
    AddressWizard w(zip->db());
    w.FormShow();
    w.cityChosen("臺北市");
    QVERIFY(w.items(AddressWizard::Road).contains("中山北路一段"));
}

QTEST_MAIN(TestAddress)
#include "tst_address.moc"

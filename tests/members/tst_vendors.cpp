/*
 * Tests for the vendor window Tcusinput and for vendorrules, each run against a fresh database
 * made by ORL_FRESH_DB. Each test seeds rows in custom1, stock_m or acct_m through the helpers
 * below, then drives the window by calling its click handlers as an operator would. It checks the
 * message texts caught by ScriptedDialogs and the rows read back with stored. init gives every
 * test the session company and full rights, and cleanup resets the shell hooks a test installs
 * (pickAddress, openModule) so they do not reach the next test.
 */
#include "core/referencedata.h"
#include "core/sqldialect.h"
#include "framework/dialogs.h"
#include "framework/moduleregistry.h"
#include "framework/shellservices.h"
#include "members/tcusinput.h"
#include "members/vendorrules.h"
#include "support/rows.h"
#include "support/testdb.h"
#include "support/typing.h"
#include "support/windowcontext.h"

#include <QComboBox>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace orl;
using namespace orl::test;

// The vendor records: their rules, and the window driven as an operator would.
class TestVendors : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void createSearchAndRefuse();
    void deleteRefusals_data();
    void deleteRefusals();
    void transactions_data();
    void transactions();
    void openDocumentHandsOver();

private:
    static QSqlDatabase db() { return QSqlDatabase::database("CUSConnection1"); }
    static void addVendor(const QString &no, const QString &name)
    {
        insertRow(db(), "custom1", {{"cus_no", no}, {"cus_name", name}, {"cus_level", "1"}});
    }
    static void addDocument(const QString &comp, const QString &type, const QString &no, const QString &date,
                            const QString &vendor)
    {
        // stock_ip carries the vendor number, so every document seeded here is tied to a partner
        // by that column alone.
        insertRow(db(), "stock_m",
                  {{"comp", comp}, {"stock_type", type}, {"stock_no", no}, {"stock_date", date}, {"stock_ip", vendor}});
    }
};

void TestVendors::init()
{
    session().company = initialCompanyName();
    windowRights() = RightsFlags{true, true, true, true, true, true};
}

void TestVendors::cleanup()
{
    // Replacing shellServices with a default object drops the lambdas set by a test, including one
    // that captures a local list by reference and would dangle afterwards.
    shellServices() = ShellServices();
}

void TestVendors::createSearchAndRefuse()
{
    ORL_FRESH_DB(fresh);
    // A member with the same number is no conflict: partners are a table of their own.
    addMember(db(), "總公司", "V001", "陳志明");
    // The stubbed picker returns a fixed address without opening a dialog, so addressButtonClick
    // fills cus_add and the stored row below can compare it exactly.
    shellServices().pickAddress = [](QWidget *) { return AddressPick{"台北市中正區重慶南路一段122號", "100"}; };
    Tcusinput w(nullptr, windowContext());
    ScriptedDialogs dlg;
    QVERIFY(!w.toolbar->sbprint->isEnabled());

    w.toolbarsbinsertClick();
    QCOMPARE(w.Query->text("cus_date"), Session::today());
    QCOMPARE(w.Query->text("cus_level"), QString("1"));
    QVERIFY(!w.TfrmColorDBGrid1->isEnabled());
    // Posting with an empty number is refused with a message, and nothing reaches custom1.
    w.toolbarsbpostClick();
    QCOMPARE(dlg.lastText(), QString("客戶編號不可以為空!"));
    typeInto(w.boxes.edit("cus_no"), "V001");
    typeInto(w.boxes.edit("cus_name"), "大華文具");
    typeInto(w.boxes.edit("cus_tel1"), "02-2345-6789");
    QComboBox *level = w.boxes.as<QComboBox>("cus_level");
    level->setCurrentIndex(2);
    // setCurrentIndex alone does not emit activated, so the signal is sent by hand to act like a
    // choice by the operator; index 2 is stored as level "3".
    emit level->activated(2);
    w.addressButtonClick();
    // Clearing first makes the empty shown() below refer to this post only, not to the refusal
    // before it.
    dlg.clear();
    w.toolbarsbpostClick();
    QVERIFY2(dlg.shown().empty(), qPrintable(dlg.lastText()));
    QCOMPARE(stored("select cus_no, cus_name, cus_add, cus_level from custom1"),
             QStringList{"V001|大華文具|台北市中正區重慶南路一段122號|3"});
    QVERIFY(w.TfrmColorDBGrid1->isEnabled());
    QVERIFY(w.boxes.edit("cus_no")->isReadOnly());

    // The same number again, and one that another workstation saved meanwhile.
    w.toolbarsbinsertClick();
    typeInto(w.boxes.edit("cus_no"), "V001");
    w.toolbarsbpostClick();
    QCOMPARE(dlg.lastText(), QString("客戶編號重覆!"));
    typeInto(w.boxes.edit("cus_no"), "V002");
    typeInto(w.boxes.edit("cus_name"), "光明書局");
    // The second connection saves V002 after it was typed, so the duplicate check must run again
    // at posting time rather than only on input.
    exec(fresh->otherConnection("other"), "insert into custom1 (cus_no) values ('V002')");
    dlg.clear();
    w.toolbarsbpostClick();
    QCOMPARE(dlg.lastText(), QString("客戶編號重覆!"));
    typeInto(w.boxes.edit("cus_no"), "V003");
    dlg.clear();
    w.toolbarsbpostClick();
    QVERIFY2(dlg.shown().empty(), qPrintable(dlg.lastText()));
    QCOMPARE(stored("select cus_no from custom1 order by cus_no"), (QStringList{"V001", "V002", "V003"}));

    // Search in number, name, address and telephone; a "%" is only a character.
    for (const auto &[text, count] : {std::pair{"光明", 1}, std::pair{"重慶南路", 1}, std::pair{"2345", 1},
                                      std::pair{"V00", 3}, std::pair{"%", 0}}) {
        w.toolbar->Edit1->setText(text);
        w.toolbarSpeedButton10Click();
        QVERIFY2(w.Query->recordCount() == count, text);
    }
}

void TestVendors::deleteRefusals_data()
{
    QTest::addColumn<QString>("use");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("purchase of another company") << "進貨"
                                                 << "廠商 V001 已用於\n進貨及進貨退回單據：分公司 1 張\n不可刪除!";
    QTest::newRow("purchase return") << "進貨退回"
                                     << "廠商 V001 已用於\n進貨及進貨退回單據：分公司 1 張\n不可刪除!";
    QTest::newRow("vendor payment") << "貨款"
                                    << "廠商 V001 已用於\n廠商付款單：分公司 1 張\n不可刪除!";
    // An empty refusal means a 會費 document under the vendor's number does not block deletion.
    QTest::newRow("a member's fee bill") << "會費"
                                         << "";
}

void TestVendors::deleteRefusals()
{
    ORL_FRESH_DB(fresh);
    QFETCH(QString, use);
    addVendor("V001", "大華文具");
    // Vendor payments live in acct_m, while the other uses are stock_m documents.
    if (use == "貨款")
        insertRow(db(), "acct_m", {{"comp", "分公司"}, {"acct_no", "P1"}, {"acct_type", use}, {"acct_ip", "V001"}});
    else
        addDocument("分公司", use, "D1", "2024/01/01", "V001");
    // value_or turns "no refusal" into an empty string, so it can be compared with the data
    // column.
    QTEST(vendorrules::deleteRefusal(db(), "V001").value_or(QString()), "refusal");

    Tcusinput w(nullptr, windowContext());
    ScriptedDialogs dlg;
    dlg.answerYes();
    w.toolbarsbdeleteClick();
    // The confirmation is answered Yes, so the row disappears only when deleteRefusal found
    // nothing, which here is the 會費 case alone.
    QCOMPARE(stored("select count(*) from custom1"), QStringList{use == "會費" ? "0" : "1"});
}

void TestVendors::transactions_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("numbers");
    QTest::newRow("no dates") << ""
                              << "" << QStringList{"P1", "R1", "P2"};
    // The bounds are inclusive: R1, dated exactly 2024/02/01, stays in the list with "from", with
    // "to" and with both.
    QTest::newRow("from") << "2024/02/01"
                          << "" << QStringList{"R1", "P2"};
    QTest::newRow("to") << ""
                        << "2024/02/01" << QStringList{"P1", "R1"};
    QTest::newRow("both") << "2024/02/01"
                          << "2024/02/01" << QStringList{"R1"};
}

void TestVendors::transactions()
{
    ORL_FRESH_DB(fresh);
    addVendor("V001", "大華文具");
    addDocument("總公司", "進貨", "P1", "2024/01/05", "V001");
    addDocument("總公司", "進貨退回", "R1", "2024/02/01", "V001");
    addDocument("總公司", "進貨", "P2", "2024/03/01", "V001");
    // P9 (分公司), F1 (會費) and P8 (V002) are seeded to be left out; the expected lists show the query
    // keeps to one company, to 進貨 and 進貨退回, and to this vendor.
    addDocument("分公司", "進貨", "P9", "2024/01/05", "V001");
    addDocument("總公司", "會費", "F1", "2024/01/05", "V001"); // a member's bill under the same number
    addDocument("總公司", "進貨", "P8", "2024/01/05", "V002");
    QFETCH(QString, from);
    QFETCH(QString, to);
    Tcusinput w(nullptr, windowContext());
    // The open button stays disabled until a query has filled stockQuery.
    QVERIFY(!w.openDocButton->isEnabled());
    w.fromDate->setText(from);
    w.toDate->setText(to);
    w.queryButtonClick();
    QVERIFY(w.openDocButton->isEnabled());
    QStringList numbers;
    for (int r = 0; r < w.stockQuery->recordCount(); ++r)
        numbers << w.stockQuery->valueAt(r, w.stockQuery->fieldIndex("stock_no")).toString();
    QTEST(numbers, "numbers");
}

void TestVendors::openDocumentHandsOver()
{
    ORL_FRESH_DB(fresh);
    addVendor("V001", "大華文具");
    addVendor("V002", "光明書局");
    addDocument("總公司", "進貨退回", "R1", "2024/02/01", "V001");
    addDocument("總公司", "銷貨", "S1", "2024/03/01", "V001");
    Tcusinput w(nullptr, windowContext());
    ScriptedDialogs dlg;
    w.queryButtonClick();
    QStringList opened;
    shellServices().openModule = [&opened](const QString &win, const QString &code, const QString &kind,
                                           const QString &document) {
        opened << win + "/" + code + "/" + kind + "/" + document;
    };
    w.openDocButtonClick();
    // With no module registered under "stock_4", the handler reports the missing screen instead of
    // calling openModule.
    QCOMPARE(dlg.lastText(), QString("「進貨退回」尚未提供，無法調閱這張單據。"));
    modules().add("stock_4", [](QWidget *, const ModuleContext &) { return nullptr; });
    w.openDocButtonClick();
    QCOMPARE(opened, QStringList{"stock_4/D04/進貨退回/R1"});
    // Rows come in date order, so next moves from R1 to S1.
    w.stockQuery->next();
    w.openDocButtonClick();
    QCOMPARE(dlg.lastText(), QString("「銷貨」單據沒有可調閱的畫面。"));
    // The module registry is not reset by cleanup, so the registration is undone here.
    modules().remove("stock_4");

    // Moving to another partner closes the list and disables the button.
    w.toolbarsbnextClick();
    QVERIFY(!w.stockQuery->isOpen());
    QVERIFY(!w.openDocButton->isEnabled());
}

QTEST_MAIN(TestVendors)
#include "tst_vendors.moc"

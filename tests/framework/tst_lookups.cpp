/*
 * Exercises the lookup dialogs against a database seeded for each test with rows of two companies:
 * the session's own (kHere) and another (kThere). Helpers parse "key=value" texts into LookupArgs,
 * name each dialog's number column and read a column of a dialog's query in list order. init()
 * resets the session company and the shared lookupPicks before every test and data row, so no pick
 * leaks from one to the next. Tests drive the dialogs through their handlers (BitBtn2Click
 * searches, BitBtn1Click leaves, DBGrid1DblClick picks) or through simulated mouse and keyboard.
 * They then compare the listed numbers, the dialog results and the shared picks.
 */
#include "core/dataset.h"
#include "core/session.h"
#include "core/sqldialect.h"
#include "core/transaction.h"
#include "framework/dialogs.h"
#include "framework/frmcolordbgrid.h"
#include "framework/lookups.h"
#include "support/rows.h"
#include "support/testdb.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

using namespace orl;
using namespace orl::test;

namespace {

// kHere is the session's company in every test; rows of kThere must stay out of any list filtered
// by company.
const QString kHere = QStringLiteral("總公司");
const QString kThere = QStringLiteral("分公司");

// Fills both telephones and the address, which default to empty, and derives the mail column from
// the number; memberPickAndLeave reads that mail back through currentRow().
void member(const QSqlDatabase &db, const QString &comp, const QString &no, const QString &name, const QString &tel1,
            const QString &tel2 = {}, const QString &add = {})
{
    addMember(db, comp, no, name,
              {{"cus_tel1", tel1}, {"cus_tel2", tel2}, {"cus_add", add}, {"cus_mail", no + "@example.tw"}});
}

// Members of both companies, with texts that hold the LIKE wildcards.
void seedMembers(const QSqlDatabase &db)
{
    member(db, kHere, "M001", "陳志明", "02-2345-6789", "0912-111-222", "台北市中正區1005號");
    member(db, kHere, "M002", "黃春嬌", "04-2222-3333", "0933-456-789", "台中市西區");
    // M003's address holds a percent sign and M004's name an underscore, so searches for them show
    // whether typed text is matched literally.
    member(db, kHere, "M003", "Amy Wang", "07-111-0000", "", "高雄市100%鳳山區");
    member(db, kHere, "M004", "黃_家豪", "03-555-1234", "0988-000-111", "");
    // Same name and telephones as M001 but in kThere: every member search expecting M001 alone
    // shows the company filter at work.
    member(db, kThere, "B001", "陳志明", "02-2345-6789", "0912-111-222", "台北市中正區1005號");
}

// One row of every table a lookup lists, in this company and in another.
void seedAll(const QSqlDatabase &db)
{
    TransactionGuard guard(db); // one write to disk, not one per row
    seedMembers(db);
    // Shorthand for insertRow into the named table, inside the guard's transaction.
    const auto row = [&db](const char *table, const QVariantMap &values) { insertRow(db, table, values); };
    // Vendors, listed by Tshsup; V003 has only a second telephone, which the mobile searches must
    // find.
    row("custom1", {{"cus_no", "V001"}, {"cus_name", "大同文具"}, {"cus_tel1", "02-1111-2222"}, {"cus_att", "王經理"}});
    row("custom1", {{"cus_no", "V002"}, {"cus_name", "光華書局"}, {"cus_tel1", "03-3333-4444"}, {"cus_att", "李小姐"}});
    row("custom1", {{"cus_no", "V003"}, {"cus_name", "永豐紙業"}, {"cus_tel2", "0955-666-777"}});
    // P003 belongs to kThere and its name holds an underscore: Tshprod lists every company's
    // products, and the "_2" search must match it literally.
    row("item",
        {{"item_no", "P001"}, {"item_name", "數學講義"}, {"item_cat", "講義"}, {"item_p0", 300}, {"comp", kHere}});
    row("item",
        {{"item_no", "P002"}, {"item_name", "英文繪本"}, {"item_cat", "書籍"}, {"item_p0", 450}, {"comp", kHere}});
    row("item",
        {{"item_no", "P003"}, {"item_name", "鉛筆_2B"}, {"item_cat", "文具"}, {"item_p0", 10}, {"comp", kThere}});
    // Product categories: 講義 exists in both companies yet is listed once, 書籍 exists only in
    // kThere, and the row of type C never shows in the product category box.
    row("catlog", {{"cat_type", "TC"}, {"cat_name", "講義"}, {"comp", kHere}});
    row("catlog", {{"cat_type", "TC"}, {"cat_name", "書籍"}, {"comp", kThere}});
    row("catlog", {{"cat_type", "TC"}, {"cat_name", "講義"}, {"comp", kThere}});
    row("catlog", {{"cat_type", "C"}, {"cat_name", "其他"}, {"comp", kHere}});
    // A001 is tied to member M001, A002 to vendor V001 and A003 to kThere; Tshacct lists both of
    // kHere's, Tshacct2 only A002 by its type.
    row("acct_m",
        {{"comp", kHere}, {"acct_no", "A001"}, {"acct_type", "會費"}, {"acct_ip", "M001"}, {"acct_name", "陳志明"}});
    row("acct_m",
        {{"comp", kHere}, {"acct_no", "A002"}, {"acct_type", "貨款"}, {"acct_ip", "V001"}, {"acct_name", "大同文具"}});
    row("acct_m", {{"comp", kThere}, {"acct_no", "A003"}, {"acct_type", "貨款"}, {"acct_ip", "V001"}});
    // Every document header gets the same total; J001 is an adjustment with no party, and kThere's
    // P001 reuses kHere's number with party V002.
    const auto stock = [&row](const QString &comp, const char *type, const char *no, const char *date, const char *ip,
                              const char *name) {
        row("stock_m", {{"comp", comp},
                        {"stock_type", type},
                        {"stock_no", no},
                        {"stock_date", date},
                        {"stock_ip", ip},
                        {"stock_name", name},
                        {"stock_total", 2100}});
    };
    stock(kHere, "進貨", "P001", "2025/12/13", "V001", "大同文具");
    stock(kHere, "進貨", "P002", "2025/12/12", "V002", "光華書局");
    stock(kHere, "調整", "J001", "2025/12/11", "", "");
    stock(kThere, "進貨", "P001", "2025/12/13", "V002", "光華書局");
    // Lines of product P001, each priced 200, so the amount is quantity times price: 10 gives
    // 2000. Asked for P001 with party V002, Tshowitem3 expects only P002, because kThere's P001
    // header also names V002 but belongs to the other company.
    const auto line = [&row](const QString &comp, const char *no, int q) {
        row("stock_item", {{"comp", comp},
                           {"stock_type", "進貨"},
                           {"stock_no", no},
                           {"item_no", "P001"},
                           {"item_name", "數學講義"},
                           {"item_q", q},
                           {"item_p", 200},
                           {"item_s", q * 200}});
    };
    line(kHere, "P001", 10);
    line(kHere, "P002", 5);
    line(kThere, "P001", 7);
    // Each prepayment carries 1000 in par_ar and the given par_armon. Y002's zero par_armon and
    // Y004's company keep both out when M001's prepayments are asked for, leaving Y001.
    const auto pre = [&row](const QString &comp, const char *no, const char *ip, int armon) {
        row("premoney", {{"comp", comp}, {"par_no", no}, {"par_ip", ip}, {"par_ar", 1000}, {"par_armon", armon}});
    };
    pre(kHere, "Y001", "M001", 400);
    pre(kHere, "Y002", "M001", 0);
    pre(kHere, "Y003", "M002", 500);
    pre(kThere, "Y004", "M001", 100);
    // Charge items are inserted out of their sn order, while the expected lists start with 鋼琴課
    // (001), so the tests see the dialog's own ordering rather than insertion order.
    const auto item = [&row](const QString &comp, const char *cat, const char *name, const char *sn) {
        row("service_list", {{"comp", comp}, {"item_cat", cat}, {"item_name", name}, {"item_p", 800}, {"sn", sn}});
    };
    item(kHere, "雜費", "講義費", "003");
    item(kHere, "才藝", "鋼琴課", "001");
    item(kHere, "才藝", "繪畫課", "002");
    item(kThere, "課後", "安親課", "001");
    // C002 has a different class_state and is listed by Tclassrec only once CheckBox1 is ticked;
    // A001 is of the other kind, listed by Tactrec and by Tshclass2's second kind.
    const auto course = [&row](const QString &comp, const char *no, const char *name, const char *type,
                               const char *state) {
        row("class_m", {{"comp", comp},
                        {"class_no", no},
                        {"class_name", name},
                        {"class_type", type},
                        {"class_state", state},
                        {"class_tech1", "王老師"}});
    };
    course(kHere, "C001", "兒童美語", "課程", "否");
    course(kHere, "C002", "成人書法", "課程", "是");
    course(kHere, "A001", "親子郊遊", "活動", "否");
    course(kThere, "C003", "珠心算", "課程", "否");
    // Tshrec3 filters on ser_type through the kind argument; S003 is kThere's and never shows.
    const auto service = [&row](const QString &comp, const char *no, const char *type, const char *ip) {
        row("service_m", {{"comp", comp}, {"ser_no", no}, {"ser_type", type}, {"ser_ip", ip}});
    };
    service(kHere, "S001", "銷售", "M001");
    service(kHere, "S002", "報名", "M002");
    service(kThere, "S003", "銷售", "M001");
    // Fee periods: R003 belongs to kThere and has no name, so Tshrent lists only R002 and R001.
    row("rent_m", {{"comp", kHere}, {"rent_no", "R001"}, {"rent_ip", "M001"}, {"rent_name", "陳志明"}});
    row("rent_m", {{"comp", kHere}, {"rent_no", "R002"}, {"rent_ip", "M002"}, {"rent_name", "黃春嬌"}});
    row("rent_m", {{"comp", kThere}, {"rent_no", "R003"}, {"rent_ip", "M001"}});
    // Ends the transaction the guard opened, so every row above is written in one go.
    guard.commit();
}

// What a caller hands a dialog, written "kind=進貨 member=M001".
LookupArgs argsOf(const QString &text)
{
    LookupArgs a;
    for (const QString &pair : text.split(' ', Qt::SkipEmptyParts)) {
        const QString key = pair.section('=', 0, 0);
        const QString value = pair.section('=', 1);
        if (key == "kind")
            a.documentKind = value;
        else if (key == "member")
            a.member = value;
        else if (key == "product")
            a.product = value;
        else if (key == "party")
            a.party = value;
        else if (key == "text")
            a.searchText = value;
    }
    return a;
}

// The number column of each dialog's list.
QString keyOf(const QString &dialog)
{
    // A dialog missing from this table gives an empty field name; Tshsitem2's list is keyed by
    // item name rather than a number.
    static const QHash<QString, QString> keys{
        {"Tshcus", "cus_no"},    {"Tshsup", "cus_no"},   {"Tshcus2", "cus_no"},      {"Tshacct", "acct_no"},
        {"Tshacct2", "acct_no"}, {"Tshrec", "stock_no"}, {"Tshowitem3", "stock_no"}, {"Tshprod", "item_no"},
        {"Tshprod2", "item_no"}, {"Tshpre", "par_no"},   {"Tshsitem2", "item_name"}, {"Tshclass2", "class_no"},
        {"Tshrec3", "ser_no"},   {"Tshrent", "rent_no"}, {"Tclassrec", "class_no"},  {"Tactrec", "class_no"}};
    return keys.value(dialog);
}

// Reads the field on every record of the dialog's query in its current order, so the result
// reflects searches and title sorts.
QStringList column(const Tsbase &dlg, const QString &field)
{
    QStringList out;
    const Dataset *ds = dlg.query();
    const int f = ds->fieldIndex(field);
    for (int r = 0; r < ds->recordCount(); ++r)
        out << ds->valueAt(r, f).toString();
    return out;
}

// Splits UTF-8 text on spaces and drops empty parts, so an expected "" compares as an empty list.
QStringList split(const char *list)
{
    return QString::fromUtf8(list).split(' ', Qt::SkipEmptyParts);
}

} // namespace

class TestLookups : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this before every test function and every data row: the session company goes
    // back to kHere and lookupPicks is emptied, so no pick from an earlier test can satisfy a
    // later comparison.
    void init()
    {
        session().company = kHere;
        lookupPicks().clearAll();
    }

    void memberSearch_data();
    void memberSearch();
    void memberPickAndLeave();
    void closeBoxAndEscapeLeave();
    void memberTitleSort();
    void mouseAndKeyboard();
    void everyDialog();
    void search_data();
    void search();
    void pick_data();
    void pick();
    void multiPick_data();
    void multiPick();
    void categories();
    void kinds();
    void screenshots();
};

// Each row gives the text typed into the search box and the member numbers expected, in list
// order; kThere's B001 never appears.
void TestLookups::memberSearch_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty box: the company's members") << ""
                                                      << "M001 M002 M003 M004";
    QTest::newRow("telephone 1 fragment") << "2345"
                                          << "M001";
    QTest::newRow("telephone 2 fragment") << "33-456"
                                          << "M002";
    // By the digits: "4567" is in M001's 02-2345-6789 too.
    QTest::newRow("telephone fragment across dashes") << "456-7"
                                                      << "M001 M002";
    QTest::newRow("name fragment") << "春"
                                   << "M002";
    QTest::newRow("any letter case") << "amy"
                                     << "M003";
    QTest::newRow("number") << "M00"
                            << "M001 M002 M003 M004";
    // As a LIKE pattern, "100%" would also match M001's 台北市中正區1005號; only M003's address holds the
    // literal percent sign.
    QTest::newRow("percent typed is literal") << "100%"
                                              << "M003";
    QTest::newRow("underscore typed is literal") << "黃_"
                                                 << "M004";
    // As a LIKE wildcard, "_" would match every member; only M004's name holds a real underscore.
    QTest::newRow("underscore matches no other letter") << "_"
                                                        << "M004";
    // A quote and a backslash must not break the search, and no member holds them.
    QTest::newRow("quote and backslash") << "o'\\"
                                         << "";
    QTest::newRow("no match") << "zzz"
                              << "";
}

void TestLookups::memberSearch()
{
    QFETCH(QString, box);
    QFETCH(QString, expected);
    // Each data row seeds the members anew into the database that fresh provides.
    ORL_FRESH_DB(fresh);
    seedMembers(fresh->db());
    Tshcus dlg;
    QCOMPARE(dlg.objectName(), QStringLiteral("Tshcus"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("會員查詢"));
    // Opening lists at once.
    QCOMPARE(column(dlg, "cus_no"), split("M001 M002 M003 M004"));
    // BitBtn2Click runs the search with the box's text, replacing the list shown at opening.
    dlg.Edit1->setText(box);
    dlg.BitBtn2Click();
    QCOMPARE(column(dlg, "cus_no"), split(expected.toUtf8()));
}

void TestLookups::memberPickAndLeave()
{
    ORL_FRESH_DB(fresh);
    seedMembers(fresh->db());
    ScriptedDialogs scripted;
    {
        Tshcus dlg;
        QSignalSpy finished(&dlg, &QDialog::finished);
        // Row 1 of M001 M002 M003 M004 is M002. The double click stores that row's values under
        // PickKind::Member in the shared lookupPicks and closes the dialog accepted, with its list
        // still filled.
        dlg.DBGrid1DblClick(1);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(dlg.hasRows());
        const QVariantMap picked = lookupPicks().values(PickKind::Member);
        QCOMPARE(picked.value("cus_no").toString(), QStringLiteral("M002"));
        QCOMPARE(picked.value("cus_name").toString(), QStringLiteral("黃春嬌"));
        QCOMPARE(picked.value("cus_tel1").toString(), QStringLiteral("04-2222-3333"));
        QCOMPARE(picked.value("cus_add").toString(), QStringLiteral("台中市西區"));
        QCOMPARE(dlg.picked(), picked);
        // Callers read further columns from the current row.
        QCOMPARE(dlg.currentRow().value("cus_mail").toString(), QStringLiteral("M002@example.tw"));
        // The whole row, also columns the list doesn't show.
        QCOMPARE(dlg.currentRow().value("comp").toString(), kHere);
    }
    {
        // Leaving empties the list, so the caller takes nothing; the last pick stays as it was.
        Tshcus dlg;
        QSignalSpy finished(&dlg, &QDialog::finished);
        // Leaving rejects and empties the list. init doesn't run between the two blocks, so the
        // M002 pick from the first block is still there to check.
        dlg.BitBtn1Click();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(!dlg.hasRows());
        QVERIFY(dlg.currentRow().isEmpty());
        // A double click on the empty list does nothing.
        dlg.DBGrid1DblClick(0);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(lookupPicks().number(PickKind::Member), QStringLiteral("M002"));
    }
    // Neither picking nor leaving shows any message.
    QVERIFY(scripted.shown().empty());
}

void TestLookups::closeBoxAndEscapeLeave()
{
    ORL_FRESH_DB(fresh);
    seedMembers(fresh->db());
    ScriptedDialogs scripted;
    // Closed by its close box or by Escape, the member lookup leaves as "離開" does: nothing is picked.
    for (const bool escape : {false, true}) {
        Tshcus dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.query()->moveTo(2);
        if (escape)
            QTest::keyClick(dlg.Edit1, Qt::Key_Escape);
        else
            dlg.close();
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(!dlg.hasRows());
        QVERIFY(dlg.currentRow().isEmpty());
    }
    // A document lookup closed so clears its pick.
    lookupPicks().set(PickKind::Receipt, {{"acct_no", "A113030501"}});
    Tshacct receipts;
    receipts.show();
    receipts.close();
    QVERIFY(lookupPicks().number(PickKind::Receipt).isEmpty());
    QVERIFY(scripted.shown().empty());
}

void TestLookups::memberTitleSort()
{
    ORL_FRESH_DB(fresh);
    seedMembers(fresh->db());
    Tshcus dlg;
    // Kept to check that the grid's current column follows the clicked title.
    const QTableView *grid = dlg.TfrmColorDBGrid1->DBGrid1;
    // A title click sorts (no menu): descending first, then ascending.
    dlg.DBGrid1TitleClick(0);
    QCOMPARE(column(dlg, "cus_no"), split("M004 M003 M002 M001"));
    QCOMPARE(dlg.titleCaption(0), QStringLiteral("會員編號 ▼"));
    QCOMPARE(dlg.query()->recNo(), 0);
    // Moving to the last record first shows that the sort returns to record 0 even from the end.
    dlg.query()->last();
    dlg.DBGrid1TitleClick(0);
    QCOMPARE(column(dlg, "cus_no"), split("M001 M002 M003 M004"));
    QCOMPARE(dlg.titleCaption(0), QStringLiteral("會員編號 ▲"));
    QCOMPARE(dlg.query()->recNo(), 0);
    // Another column: its title gets the mark, the others lose theirs.
    dlg.DBGrid1TitleClick(2);
    QCOMPARE(dlg.titleCaption(0), QStringLiteral("會員編號"));
    QCOMPARE(dlg.titleCaption(2), QStringLiteral("電話 ▼"));
    // Telephone 1 descending: 07 (M003), 04 (M002), 03 (M004), 02 (M001).
    QCOMPARE(column(dlg, "cus_no"), split("M003 M002 M004 M001"));
    QCOMPARE(grid->currentIndex().column(), 2);
    // A new search starts unsorted, with plain titles.
    dlg.BitBtn2Click();
    QCOMPARE(dlg.titleCaption(2), QStringLiteral("電話"));
    QCOMPARE(column(dlg, "cus_no"), split("M001 M002 M003 M004"));
}

// The same paths driven through the widgets, as an operator would.
void TestLookups::mouseAndKeyboard()
{
    ORL_FRESH_DB(fresh);
    // seedAll adds no kHere members beyond seedMembers, so four members are listed at opening.
    seedAll(fresh->db());
    Tshcus members;
    members.show();
    QVERIFY(QTest::qWaitForWindowExposed(&members));
    members.Edit1->setFocus();
    members.Edit1->setText("春嬌");
    // Enter moves on to the search button; Enter there presses it.
    QTest::keyClick(members.Edit1, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), members.BitBtn2);
    // Still four rows: Enter in the box only moved focus, and the search runs on the second Enter.
    QCOMPARE(members.query()->recordCount(), 4);
    QTest::keyClick(members.BitBtn2, Qt::Key_Return);
    QCOMPARE(column(members, "cus_no"), split("M002"));
    QVERIFY(members.isVisible());

    // A title click sorts, without the grid's menu.
    members.Edit1->clear();
    members.BitBtn2Click();
    QHeaderView *header = members.TfrmColorDBGrid1->DBGrid1->horizontalHeader();
    // Clicks 10 pixels into the first header section, halfway down, as an operator clicking the
    // number title.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 10, header->height() / 2));
    QCOMPARE(members.titleCaption(0), QStringLiteral("會員編號 ▼"));
    QVERIFY(!members.TfrmColorDBGrid1->PopupMenu1->isVisible());

    // A double click on a row picks it.
    QTableView *grid = members.TfrmColorDBGrid1->DBGrid1;
    // After the descending sort the list runs M004 M003 M002 M001, so row 1 is M003. The single
    // click makes it current, and the double click picks it and closes.
    const QRect cell = grid->visualRect(grid->model()->index(1, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QVERIFY(!members.isVisible());
    QCOMPARE(lookupPicks().number(PickKind::Member), QStringLiteral("M003"));

    // In the multi pick every click toggles its row.
    Tshprod2 products;
    products.show();
    QVERIFY(QTest::qWaitForWindowExposed(&products));
    // Centre of row 1 in the product grid; two clicks there pick and then unpick that row, and the
    // current record stays on row 1.
    const QPoint second = products.DBGrid1->visualRect(products.DBGrid1->model()->index(1, 0)).center();
    QTest::mouseClick(products.DBGrid1->viewport(), Qt::LeftButton, {}, second);
    QVERIFY(products.isPicked(1));
    QTest::mouseClick(products.DBGrid1->viewport(), Qt::LeftButton, {}, second);
    QVERIFY(!products.isPicked(1));
    QCOMPARE(products.query()->recNo(), 1);
}

void TestLookups::everyDialog()
{
    ORL_FRESH_DB(fresh);
    // Every lookup name. lookupNames() must hold as many, so a dialog registered without being
    // listed here fails.
    const QStringList names = split("Tshcus Tshacct Tshacct2 Tshrec Tshowitem3 Tshsup Tshprod Tshprod2 Tshcus2 Tshpre "
                                    "Tshsitem2 Tshclass2 Tshrec3 Tshrent Tclassrec Tactrec");
    QCOMPARE(lookupNames().size(), names.size());
    for (const QString &name : names) {
        // createLookup hands over a new dialog, owned here, or null for an unknown name, as the
        // last check shows.
        std::unique_ptr<Tsbase> dlg(createLookup(name));
        QVERIFY2(dlg, qPrintable(name));
        QCOMPARE(dlg->objectName(), name);
        QCOMPARE(dlg->windowTitle(), lookupSpec(name)->caption);
        QVERIFY(!dlg->windowTitle().isEmpty());
        // Every grid column is a field of the dialog's query.
        for (const GridColumn &c : dlg->definition().columns)
            QVERIFY2(dlg->query()->fieldIndex(c.field) >= 0, qPrintable(name + " " + c.field));
        // Button3, the "選取後離開" button, exists for the multi-pick dialogs and for no others.
        QCOMPARE(dlg->Button3 != nullptr, dlg->definition().pick == PickMode::Multi);
    }
    QVERIFY(!createLookup("Tnothing"));
}

void TestLookups::search_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("args");
    QTest::addColumn<QString>("box"); // null: search with the box as the dialog opened
    QTest::addColumn<QString>("expected");
    // A default QString is null, while "" gives an empty but non-null string. search() uses that
    // to tell "keep the box as opened" from "search with an empty box".
    const QString opened;
    // text= prefills the box, and the search run at opening uses it.
    QTest::newRow("receipts, box prefilled") << "Tshacct"
                                             << "text=陳" << opened << "A001";
    QTest::newRow("receipts, all kinds") << "Tshacct"
                                         << ""
                                         << ""
                                         << "A002 A001";
    QTest::newRow("vendor payments only") << "Tshacct2"
                                          << ""
                                          << ""
                                          << "A002";
    QTest::newRow("stock documents of the kind") << "Tshrec"
                                                 << "kind=進貨"
                                                 << ""
                                                 << "P001 P002";
    QTest::newRow("stock documents by party name") << "Tshrec"
                                                   << "kind=進貨"
                                                   << "光華"
                                                   << "P002";
    QTest::newRow("adjustments") << "Tshrec"
                                 << "kind=調整"
                                 << ""
                                 << "J001";
    QTest::newRow("transactions: own company's header only") << "Tshowitem3"
                                                             << "kind=進貨 product=P001 party=V002" << opened << "P002";
    // No stock_item row has this kind, so nothing is listed.
    QTest::newRow("transactions: sales side") << "Tshowitem3"
                                              << "kind=銷貨 product=P001 party=V001" << opened << "";
    QTest::newRow("vendors, every one") << "Tshsup"
                                        << ""
                                        << ""
                                        << "V001 V002 V003";
    QTest::newRow("vendor by contact") << "Tshsup"
                                       << ""
                                       << "李小"
                                       << "V002";
    QTest::newRow("vendor by mobile") << "Tshsup"
                                      << ""
                                      << "666"
                                      << "V003";
    // Tshprod shows kThere's P003 as well, unlike the lists filtered by company.
    QTest::newRow("products of every company") << "Tshprod"
                                               << "" << opened << "P001 P002 P003";
    QTest::newRow("product by category") << "Tshprod"
                                         << ""
                                         << "書籍"
                                         << "P002";
    QTest::newRow("product underscore literal") << "Tshprod2"
                                                << ""
                                                << "_2"
                                                << "P003";
    QTest::newRow("members, multi") << "Tshcus2"
                                    << ""
                                    << ""
                                    << "M001 M002 M003 M004";
    QTest::newRow("members, multi: company covers every column") << "Tshcus2"
                                                                 << ""
                                                                 << "0912"
                                                                 << "M001";
    // Telephone numbers compare by their digits, however either side writes them.
    QTest::newRow("members by mobile typed without dashes") << "Tshcus2"
                                                            << ""
                                                            << "0912111222"
                                                            << "M001";
    // Brackets and spaces drop out, leaving 0223456789, the same digits as M001's 02-2345-6789;
    // B001 has them too but is kThere's.
    QTest::newRow("members by telephone typed with brackets") << "Tshcus2"
                                                              << ""
                                                              << "(02) 2345 6789"
                                                              << "M001";
    QTest::newRow("vendor by mobile typed without dashes") << "Tshsup"
                                                           << ""
                                                           << "0955666777"
                                                           << "V003";
    QTest::newRow("prepayments") << "Tshpre"
                                 << "" << opened << "Y003 Y002 Y001";
    QTest::newRow("prepayments of a member with a balance") << "Tshpre"
                                                            << "member=M001" << opened << "Y001";
    QTest::newRow("charge items of the company") << "Tshsitem2"
                                                 << "" << opened << "鋼琴課 繪畫課 講義費";
    QTest::newRow("charge items by fragment") << "Tshsitem2"
                                              << ""
                                              << "課"
                                              << "鋼琴課 繪畫課";
    // C002 differs in class_state, A001 is an activity and C003 is kThere's, which leaves C001.
    QTest::newRow("unfinished courses of the company") << "Tshclass2"
                                                       << "" << opened << "C001";
    QTest::newRow("charge documents") << "Tshrec3"
                                      << "kind=銷售"
                                      << ""
                                      << "S001";
    QTest::newRow("enrolment documents") << "Tshrec3"
                                         << "kind=報名"
                                         << ""
                                         << "S002";
    QTest::newRow("fee periods") << "Tshrent"
                                 << ""
                                 << ""
                                 << "R002 R001";
    QTest::newRow("fee periods, box prefilled") << "Tshrent"
                                                << "text=M001" << opened << "R001";
    QTest::newRow("courses") << "Tclassrec"
                             << "" << opened << "C001";
    QTest::newRow("courses by teacher") << "Tclassrec"
                                        << ""
                                        << "王老"
                                        << "C001";
    QTest::newRow("activities") << "Tactrec"
                                << "" << opened << "A001";
}

void TestLookups::search()
{
    QFETCH(QString, dialog);
    QFETCH(QString, args);
    QFETCH(QString, box);
    QFETCH(QString, expected);
    ORL_FRESH_DB(fresh);
    seedAll(fresh->db());
    ScriptedDialogs scripted;
    // The args text becomes LookupArgs, handed to the dialog as it is built.
    std::unique_ptr<Tsbase> dlg(createLookup(dialog, nullptr, argsOf(args)));
    // A null box keeps the text the dialog opened with; any other value, even "", replaces it and
    // runs the search.
    if (!box.isNull())
        dlg->Edit1->setText(box);
    // Dialogs without autoSearch list nothing until searched, so they are searched even when the
    // box is kept.
    if (!box.isNull() || !dlg->definition().autoSearch)
        dlg->BitBtn2Click();
    QCOMPARE(column(*dlg, keyOf(dialog)), split(expected.toUtf8()));
    // Any message shown during the search fails the row and reports its text.
    QVERIFY2(scripted.shown().empty(), qPrintable(scripted.lastText()));
}

void TestLookups::pick_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("args");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("leave"); // emptied, cleared, kept
    // Whether a double click on an empty list closes the dialog as rejected.
    QTest::addColumn<bool>("emptyCloses");
    const auto add = [](const char *tag, const char *dialog, const char *args, int row, PickKind kind,
                        const char *number, const char *leave, bool emptyCloses) {
        QTest::newRow(tag) << dialog << args << row << int(kind) << number << leave << emptyCloses;
    };
    // Row indexes count in list order: Tshcus row 2 is M003 of M001..M004, Tshacct row 1 is A001
    // of A002 A001, Tshrent row 0 is R002.
    add("member", "Tshcus", "", 2, PickKind::Member, "M003", "emptied", false);
    add("vendor", "Tshsup", "", 1, PickKind::Vendor, "V002", "emptied", false);
    add("receipt", "Tshacct", "", 1, PickKind::Receipt, "A001", "cleared", true);
    add("vendor payment", "Tshacct2", "", 0, PickKind::VendorPayment, "A002", "cleared", true);
    add("stock document", "Tshrec", "kind=進貨", 1, PickKind::StockDocument, "P002", "cleared", true);
    add("prepayment", "Tshpre", "member=M001", 0, PickKind::Prepayment, "Y001", "emptied", true);
    add("charge document", "Tshrec3", "kind=報名", 0, PickKind::ChargeDocument, "S002", "cleared", true);
    // The fee-period pick survives leaving, and its list stays filled.
    add("fee period", "Tshrent", "", 0, PickKind::FeePeriod, "R002", "kept", true);
    add("course", "Tclassrec", "", 0, PickKind::Course, "C001", "cleared", true);
    add("activity", "Tactrec", "", 0, PickKind::Activity, "A001", "cleared", true);
    // PickKind::None: products set no shared pick, so only the current row is checked.
    add("product", "Tshprod", "", 1, PickKind::None, "P002", "emptied", true);
}

void TestLookups::pick()
{
    QFETCH(QString, dialog);
    QFETCH(QString, args);
    QFETCH(int, row);
    QFETCH(int, kind);
    QFETCH(QString, number);
    QFETCH(QString, leave);
    QFETCH(bool, emptyCloses);
    ORL_FRESH_DB(fresh);
    seedAll(fresh->db());
    // The kind travels through the data table as an int and is turned back into a PickKind here.
    const auto pickKind = PickKind(kind);
    // Builds a new dialog from the row's args and searches unless it already searched at opening,
    // so each block starts with a filled list.
    const auto open = [&] {
        std::unique_ptr<Tsbase> dlg(createLookup(dialog, nullptr, argsOf(args)));
        if (!dlg->definition().autoSearch)
            dlg->BitBtn2Click();
        return dlg;
    };
    {
        auto dlg = open();
        QSignalSpy finished(dlg.get(), &QDialog::finished);
        // The pick lands in the dialog's current row and, for a shared kind, also in lookupPicks
        // and pickedNumber().
        dlg->DBGrid1DblClick(row);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        // What the callers read: the shared picked value, or the dialog's current row.
        QVERIFY(dlg->hasRows());
        QCOMPARE(dlg->currentRow().value(keyOf(dialog)).toString(), number);
        if (pickKind != PickKind::None) {
            QCOMPARE(lookupPicks().number(pickKind), number);
            QCOMPARE(dlg->pickedNumber(), number);
        }
    }
    {
        auto dlg = open();
        const int rows = dlg->query()->recordCount();
        QSignalSpy finished(dlg.get(), &QDialog::finished);
        // With "emptied" the list is gone after leaving; otherwise its row count is unchanged. The
        // pick from the first block is cleared for "cleared" and still equals the number for
        // "emptied" and "kept", since init doesn't run between blocks.
        dlg->BitBtn1Click();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(dlg->result(), int(QDialog::Rejected));
        if (leave == "emptied") {
            QVERIFY(!dlg->hasRows());
        } else {
            QCOMPARE(dlg->query()->recordCount(), rows);
        }
        if (pickKind != PickKind::None)
            QCOMPARE(lookupPicks().number(pickKind), leave == "cleared" ? QString() : number);
    }
    {
        // A double click on an empty list.
        auto dlg = open();
        // No row holds this text, so the search leaves the list empty.
        dlg->Edit1->setText("查無此筆");
        dlg->BitBtn2Click();
        QVERIFY(!dlg->hasRows());
        QSignalSpy finished(dlg.get(), &QDialog::finished);
        // -1 names no row; the member lookup stays open, and the others close rejected.
        dlg->DBGrid1DblClick(-1);
        QCOMPARE(finished.count(), emptyCloses ? 1 : 0);
        if (emptyCloses)
            QCOMPARE(dlg->result(), int(QDialog::Rejected));
    }
}

void TestLookups::multiPick_data()
{
    QTest::addColumn<QString>("dialog");
    // Whether the dialog lists at opening; Tshcus2 waits for a search.
    QTest::addColumn<bool>("autoSearch");
    QTest::addColumn<QString>("rows"); // what the list shows
    QTest::addColumn<QString>("key");
    QTest::newRow("members") << "Tshcus2" << false << "M001 M002 M003 M004"
                             << "cus_no";
    QTest::newRow("products") << "Tshprod2" << true << "P001 P002 P003"
                              << "item_no";
    QTest::newRow("charge items") << "Tshsitem2" << true << "鋼琴課 繪畫課 講義費"
                                  << "item_name";
    QTest::newRow("courses and activities") << "Tshclass2" << true << "C001"
                                            << "class_no";
}

void TestLookups::multiPick()
{
    QFETCH(QString, dialog);
    QFETCH(bool, autoSearch);
    QFETCH(QString, rows);
    QFETCH(QString, key);
    ORL_FRESH_DB(fresh);
    seedAll(fresh->db());
    const QStringList listed = split(rows.toUtf8());
    // Maps picked rows to their key values, in pickedRows() order.
    const auto keys = [&key](const std::vector<QVariantMap> &picked) {
        QStringList out;
        for (const QVariantMap &r : picked)
            out << r.value(key).toString();
        return out;
    };
    std::unique_ptr<Tsbase> dlg(createLookup(dialog));
    QSignalSpy finished(dlg.get(), &QDialog::finished);
    // "全部選取" waits for a filled list.
    QCOMPARE(dlg->Button4->isEnabled(), autoSearch);
    // The explicit search fills the list for every dialog, whether it searched at opening or not.
    dlg->BitBtn2Click();
    QVERIFY(dlg->Button4->isEnabled());
    QCOMPARE(column(*dlg, key), listed);

    // Nothing picked: "選取後離開" stays.
    dlg->Button3Click();
    QCOMPARE(finished.count(), 0);

    // Each click toggles its row; a second click unpicks.
    const int last = int(listed.size()) - 1;
    // With several rows: last picked, first picked, last unpicked, which leaves only the first.
    // With one row (courses), all three clicks hit row 0, which ends picked; hence isPicked(last)
    // == (last == 0).
    dlg->DBGrid1CellClick(last);
    dlg->DBGrid1CellClick(0);
    // A click also makes its row current.
    QCOMPARE(dlg->query()->recNo(), 0);
    dlg->DBGrid1CellClick(last);
    QCOMPARE(keys(dlg->pickedRows()), QStringList{listed.first()});
    QVERIFY(dlg->isPicked(0));
    QCOMPARE(dlg->isPicked(last), last == 0);
    if (last > 0) {
        dlg->DBGrid1CellClick(last);
        // Picks follow their rows through a title sort.
        if (dlg->definition().titleSort) {
            // The first title click sorts descending, so rows 0 and last swap places yet both stay
            // picked; the second click restores ascending order.
            dlg->DBGrid1TitleClick(0);
            QVERIFY(dlg->isPicked(0) && dlg->isPicked(last));
            dlg->DBGrid1TitleClick(0);
        }
        QCOMPARE(keys(dlg->pickedRows()), (QStringList{listed.first(), listed.last()}));
    }

    // Button4 picks every listed row, and each picked row carries comp and rid, columns beyond the
    // key.
    dlg->Button4Click();
    QCOMPARE(keys(dlg->pickedRows()), listed);
    for (const QVariantMap &r : dlg->pickedRows())
        QVERIFY(r.contains("comp") && r.contains("rid"));
    // With picks made, Button3 accepts and closes, and pickedRows() stays readable afterwards.
    dlg->Button3Click();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(dlg->result(), int(QDialog::Accepted));
    QCOMPARE(keys(dlg->pickedRows()), listed);

    // Leaving empties the list: the caller walks no rows.
    std::unique_ptr<Tsbase> again(createLookup(dialog));
    again->BitBtn2Click();
    again->Button4Click();
    // Everything was picked, yet leaving discards the list and with it every pick.
    again->BitBtn1Click();
    QVERIFY(!again->hasRows());
    QVERIFY(again->pickedRows().empty());
}

void TestLookups::categories()
{
    ORL_FRESH_DB(fresh);
    seedAll(fresh->db());
    // Texts of the box's entries, in order.
    const auto items = [](const QComboBox *box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    };
    // Product categories are shared by every company, each named once.
    Tshprod2 products;
    // 講義 from both companies appears once, 書籍 comes from kThere only, and type C's 其他 is absent.
    QCOMPARE(items(products.ComboBox1), split("書籍 講義"));
    // Index 1 is 講義, and only P001 is in that category.
    products.ComboBox1->setCurrentIndex(1);
    products.ComboBox1Change();
    QCOMPARE(column(products, "item_no"), split("P001"));
    // Button4 is enabled because the category's list is filled.
    QVERIFY(products.Button4->isEnabled());

    // Charge-item categories are the company's own.
    Tshsitem2 charges;
    // kThere's 課後 is left out.
    QCOMPARE(items(charges.ComboBox1), split("才藝 雜費"));
    // Index 0 is 才藝, holding 鋼琴課 and 繪畫課 in sn order.
    charges.ComboBox1->setCurrentIndex(0);
    charges.ComboBox1Change();
    QCOMPARE(column(charges, "item_name"), split("鋼琴課 繪畫課"));
}

void TestLookups::kinds()
{
    ORL_FRESH_DB(fresh);
    seedAll(fresh->db());
    Tshclass2 classes;
    // Tshclass2 opens on the course kind; index 1 switches to activities, which lists A001.
    QCOMPARE(classes.ComboBox1->currentText(), QStringLiteral("課程"));
    classes.ComboBox1->setCurrentIndex(1);
    classes.ComboBox1Change();
    QCOMPARE(column(classes, "class_no"), split("A001"));

    Tclassrec courses;
    // Without CheckBox1, C002 and its other class_state are left out; ticking the box and
    // searching again adds C002.
    QCOMPARE(column(courses, "class_no"), split("C001"));
    courses.CheckBox1->setChecked(true);
    courses.BitBtn2Click();
    QCOMPARE(column(courses, "class_no"), split("C001 C002"));

    // An adjustment's list hides its party and amounts.
    Tshrec adjustments(nullptr, argsOf("kind=調整"));
    QVERIFY(adjustments.TfrmColorDBGrid1->DBGrid1->isColumnHidden(3));
    QVERIFY(!adjustments.TfrmColorDBGrid1->DBGrid1->isColumnHidden(2));
    Tshrec purchases(nullptr, argsOf("kind=進貨"));
    QVERIFY(!purchases.TfrmColorDBGrid1->DBGrid1->isColumnHidden(3));
}

// Pictures of the dialogs as an operator sees them, for looking over by eye.
void TestLookups::screenshots()
{
    ORL_FRESH_DB(fresh);
    seedAll(fresh->db());
    // Pictures go to the folder named in ORLENTA_SCREENSHOTS when it is set, and otherwise to the
    // fresh database's folder.
    const QString folder = qEnvironmentVariable("ORLENTA_SCREENSHOTS", fresh->folder());
    Tshcus members;
    members.show();
    members.TfrmColorDBGrid1->DBGrid1->setFocus();
    // The grid has focus and row 1 is current, so the picture shows the highlighted row.
    members.query()->moveTo(1);
    QVERIFY(members.grab().save(folder + "/lookup-members.png"));

    Tshprod2 products;
    products.show();
    // Rows 0 and 2 end picked, row 1 is picked and then unpicked, and a sort by column 1 then
    // shows the picks following their rows.
    products.DBGrid1CellClick(0);
    products.DBGrid1CellClick(2);
    products.DBGrid1CellClick(1);
    products.DBGrid1CellClick(1);
    products.DBGrid1TitleClick(1);
    QVERIFY(products.grab().save(folder + "/lookup-products.png"));

    Tclassrec courses;
    courses.show();
    QVERIFY(courses.grab().save(folder + "/lookup-courses.png"));
    Tshowitem3 history(nullptr, argsOf("kind=進貨 product=P001 party=V002"));
    history.show();
    // grab() renders each shown dialog, and a failed save fails the test.
    QVERIFY(history.grab().save(folder + "/lookup-history.png"));
}

// QTEST_MAIN builds the application object itself, unlike tst_guard, which builds a
// GuardedApplication.
QTEST_MAIN(TestLookups)
#include "tst_lookups.moc"

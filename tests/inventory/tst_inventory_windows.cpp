/*
 * Drives the product window Titeminput through its toolbar and button handlers, one fresh database
 * per test. ScriptedDialogs records every message shown and supplies queued answers. Each test
 * first writes rows with insertRow or the stock fixture, builds the window and clicks. It then
 * checks both the widgets and what stored() reads back from the tables. init sets the session
 * company and grants every window right. cleanup resets shellServices, so the openModule,
 * refreshBar and productLabels hooks a test installs never reach the next test.
 */
#include "core/referencedata.h"
#include "core/sqldialect.h"
#include "framework/dialogs.h"
#include "framework/moduleregistry.h"
#include "framework/shellservices.h"
#include "inventory/titeminput.h"
#include "stockfixture.h"
#include "support/rows.h"
#include "support/testdb.h"
#include "support/typing.h"
#include "support/windowcontext.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace orl;
using namespace orl::test;

// The product window driven as an operator would.
class TestInventoryWindows : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void productsAreCreatedAndRefused();
    void everyPriceIsEntered();
    void usedProductIsNotDeleted();
    void movementAndStockFollowTheProduct();
    void openDocumentHandsOver();
    void pictureAndPrint();

private:
    // QSqlDatabase::database returns the existing connection of this name; rows the tests insert
    // through it are what stored() compares against.
    static QSqlDatabase db() { return QSqlDatabase::database("CUSConnection1"); }
};

void TestInventoryWindows::init()
{
    session().company = initialCompanyName();
    // All six rights granted, so no disabled control in these tests is caused by rights; print
    // availability depends on the productLabels hook instead.
    windowRights() = RightsFlags{true, true, true, true, true, true};
}

void TestInventoryWindows::cleanup()
{
    // Drops any hook a test assigned, since shellServices() is shared by every window built
    // afterwards.
    shellServices() = ShellServices();
}

void TestInventoryWindows::productsAreCreatedAndRefused()
{
    // Each test starts on an empty database, which is why the first count of item rows is 0.
    ORL_FRESH_DB(fresh);
    // A category row for the session company, so the category typed into item_cat below is one
    // that exists.
    insertRow(db(), "catlog", {{"comp", "總公司"}, {"cat_type", "TC"}, {"cat_name", "美術"}});
    Titeminput w(nullptr, windowContext());
    ScriptedDialogs dlg;
    // The check-digit button stays disabled while browsing; only insert enables it.
    QVERIFY(!w.checkDigitButton->isEnabled());

    // From 12 digits with the check-digit button, with category, brand, unit and a cost.
    w.toolbarsbinsertClick();
    QVERIFY(w.checkDigitButton->isEnabled());
    QVERIFY(!w.boxes.edit("item_no")->isReadOnly());
    // Eleven digits and a letter: the check-digit click refuses it and leaves the text exactly as
    // typed.
    typeInto(w.boxes.edit("item_no"), "47100884123A");
    w.checkDigitButtonClick();
    QCOMPARE(dlg.lastText(), QString("\n\r條碼輸入有誤!請重新檢查資料是否正確!"));
    QCOMPARE(w.boxes.edit("item_no")->text(), QString("47100884123A"));
    typeInto(w.boxes.edit("item_no"), "471008841234");
    w.checkDigitButtonClick();
    // Twelve digits get a thirteenth, computed check digit appended in place.
    QCOMPARE(w.boxes.edit("item_no")->text(), QString("4710088412348"));
    typeInto(w.boxes.edit("item_name"), "兒童水彩筆組");
    // item_cat gets the category created above; item_label and item_ps both get the same unit
    // text.
    for (const char *f : {"item_cat", "item_label", "item_ps"})
        typeInto(w.boxes.as<QComboBox>(f)->lineEdit(), QString(f) == "item_cat" ? "美術" : "盒");
    typeInto(w.boxes.edit("item_cost"), "12.5");
    typeInto(w.boxes.edit("item_p0"), "350");
    dlg.clear();
    w.toolbarsbpostClick();
    // A cost with a fraction is refused before anything is written, so the item table is still
    // empty.
    QCOMPARE(dlg.lastText(), QString("成本「12.5」必須是整數!"));
    QCOMPARE(stored("select count(*) from item"), QStringList{"0"});
    typeInto(w.boxes.edit("item_cost"), "200");
    dlg.clear();
    w.toolbarsbpostClick();
    QVERIFY2(dlg.shown().empty(), qPrintable(dlg.lastText()));
    // item_p1 and item_p4 were left empty and take the list price 350; the cost keeps its typed
    // 200.
    QCOMPARE(stored("select item_no, item_cat, item_label, item_ps, item_cost, item_p0, item_p1, item_p4 from item"),
             QStringList{"4710088412348|美術|盒|盒|200|350|350|350"});
    // Once saved, the number is locked and the check-digit button is disabled again.
    QVERIFY(w.boxes.edit("item_no")->isReadOnly());
    QVERIFY(!w.checkDigitButton->isEnabled());

    // Only number, name and list price: the discount prices and the cost take the list price.
    w.toolbarsbinsertClick();
    typeInto(w.boxes.edit("item_no"), "N2");
    typeInto(w.boxes.edit("item_name"), "素描本");
    w.toolbarsbpostClick();
    // Number and name alone are refused; the list price is the one required price.
    QCOMPARE(dlg.lastText(), QString("產品定價不可以為空!"));
    typeInto(w.boxes.edit("item_p0"), "120");
    dlg.clear();
    w.toolbarsbpostClick();
    QVERIFY2(dlg.shown().empty(), qPrintable(dlg.lastText()));
    // With only 120 typed, all four discount prices and the cost become 120; the trailing empty
    // field is comp, which the window leaves empty.
    QCOMPARE(stored("select item_p1, item_p2, item_p3, item_p4, item_cost, comp from item where item_no = 'N2'"),
             QStringList{"120|120|120|120|120|"});

    // A duplicate number is refused and the new row stays for correcting.
    w.toolbarsbinsertClick();
    typeInto(w.boxes.edit("item_no"), "N2");
    typeInto(w.boxes.edit("item_p0"), "1");
    w.toolbarsbpostClick();
    // The duplicate N2 is refused, but the window stays in creating mode so the number can be
    // corrected; cancel then discards it and the count stays 2.
    QCOMPARE(dlg.lastText(), QString("產品編號重覆!"));
    QVERIFY(w.isCreating());
    w.toolbarsbcancelClick();
    QCOMPARE(stored("select count(*) from item"), QStringList{"2"});

    // Search and the title sort.
    w.toolbar->Edit1->setText("素描");
    w.toolbarSpeedButton10Click();
    QCOMPARE(w.Query->recordCount(), 1);
    w.toolbar->Edit1->clear();
    w.toolbarSpeedButton10Click();
    // Title sorting is by text: the first click sorts descending (▼), so "N2" comes before
    // "4710088412348" because 'N' sorts after '4'. The second click reverses to ascending (▲).
    w.TfrmColorDBGrid1->DBGrid1TitleClick(0, {});
    QCOMPARE(w.TfrmColorDBGrid1->titleCaption(0), QString("產品編號 ▼"));
    QCOMPARE(w.key(), QString("N2"));
    w.TfrmColorDBGrid1->DBGrid1TitleClick(0, {});
    QCOMPARE(w.TfrmColorDBGrid1->titleCaption(0), QString("產品編號 ▲"));
    QCOMPARE(w.key(), QString("4710088412348"));
}

// The further discount prices and the special price of the price label are typed on the product's page.
void TestInventoryWindows::everyPriceIsEntered()
{
    ORL_FRESH_DB(fresh);
    Titeminput w(nullptr, windowContext());
    ScriptedDialogs dlg;
    w.toolbarsbinsertClick();
    typeInto(w.boxes.edit("item_no"), "N1");
    typeInto(w.boxes.edit("item_name"), "水彩組");
    const std::pair<const char *, const char *> prices[] = {{"item_p0", "350"}, {"item_p1", "330"}, {"item_p2", "320"},
                                                            {"item_p3", "310"}, {"item_p4", "300"}, {"item_pt", "280"}};
    // Every price field, including the special price item_pt, must exist and be editable before it
    // is typed.
    for (const auto &[field, typed] : prices) {
        QVERIFY2(w.boxes.edit(field) && !w.boxes.edit(field)->isReadOnly(), field);
        typeInto(w.boxes.edit(field), typed);
    }
    // The special-price flag is a combo box found by field name and checked by its accessible
    // name.
    auto *special = w.boxes.as<QComboBox>("item_pts");
    QVERIFY(special);
    QCOMPARE(special->accessibleName(), QString("特價否"));
    typeInto(special->lineEdit(), "是");
    w.toolbarsbpostClick();
    QVERIFY2(dlg.shown().empty(), qPrintable(dlg.lastText()));
    QCOMPARE(stored("select item_p0, item_p1, item_p2, item_p3, item_p4, item_pt, item_pts from item"),
             QStringList{"350|330|320|310|300|280|是"});
    // A stored product's prices change the same way.
    typeInto(w.boxes.edit("item_pt"), "260");
    w.toolbarsbpostClick();
    QCOMPARE(stored("select item_pt from item"), QStringList{"260"});
}

void TestInventoryWindows::usedProductIsNotDeleted()
{
    ORL_FRESH_DB(fresh);
    insertRow(db(), "item", {{"item_no", "A1"}, {"item_p0", 100}});
    insertRow(db(), "item", {{"item_no", "Z9"}, {"item_p0", 100}});
    // A stock line under another company refers to A1, the first product, where the window opens.
    addStockLine("分公司", "進貨", "P2406", "2024/06/01", "A1", "總倉", 7);
    Titeminput w(nullptr, windowContext());
    ScriptedDialogs dlg;
    // The refusal lists each company and document kind using the product with its line count, and
    // nothing is deleted.
    w.toolbarsbdeleteClick();
    QCOMPARE(dlg.lastText(), QString("產品 A1 已用於單據明細：\n分公司 進貨 1 筆\n不可刪除!"));
    QCOMPARE(stored("select count(*) from item"), QStringList{"2"});

    // A line another workstation writes is found too; the question is not asked.
    w.toolbarsbnextClick();
    dlg.clear();
    // A second connection writes a line for Z9 after the window loaded. The delete still finds it,
    // so usage is read at delete time, and the refusal is the only dialog shown.
    QSqlDatabase other = fresh->otherConnection("other");
    QCOMPARE(w.key(), QString("Z9"));
    exec(other, "insert into stock_item (comp, stock_type, item_no) values ('總公司', '銷貨', 'Z9')");
    w.toolbarsbdeleteClick();
    QVERIFY(dlg.lastText().contains("總公司 銷貨 1 筆"));
    QCOMPARE(dlg.shown().size(), size_t(1));
    QCOMPARE(stored("select count(*) from item"), QStringList{"2"});

    // An unused product goes after the question.
    exec(db(), "delete from stock_item where item_no = 'Z9'");
    dlg.clear();
    // With no yes queued the confirmation is declined and both rows remain.
    w.toolbarsbdeleteClick(); // No
    QCOMPARE(stored("select count(*) from item"), QStringList{"2"});
    // Queues a yes for the next question, so this delete goes through and only A1 is left.
    dlg.answerYes();
    w.toolbarsbdeleteClick();
    QCOMPARE(stored("select item_no from item"), QStringList{"A1"});
}

void TestInventoryWindows::movementAndStockFollowTheProduct()
{
    ORL_FRESH_DB(fresh);
    insertRow(db(), "item", {{"item_no", "A1"}, {"item_p0", 100}});
    insertRow(db(), "item", {{"item_no", "B2"}, {"item_p0", 100}});
    // Shared stock fixture: three stock rows for A1 and one for B2 whose stock_num is 4.
    addStockLines();
    Titeminput w(nullptr, windowContext());
    // stockQuery2 (the stock list) is filled on opening; the movements query and its open-document
    // button wait for queryButtonClick.
    QCOMPARE(w.stockQuery2->recordCount(), 3);
    QVERIFY(!w.openDocButton->isEnabled());
    // Filtering movements by kind 進貨 gives two rows and enables opening a document.
    w.kindBox->setCurrentText("進貨");
    w.queryButtonClick();
    QCOMPARE(w.stockQuery->recordCount(), 2);
    QVERIFY(w.openDocButton->isEnabled());

    // Moving on closes the movements and shows the next product's stock.
    w.toolbarsbnextClick();
    // Moving to another product closes the movement query and disables the button, so a document
    // of the previous product can't be opened.
    QVERIFY(!w.stockQuery->isOpen());
    QVERIFY(!w.openDocButton->isEnabled());
    QCOMPARE(w.stockQuery2->recordCount(), 1);
    QCOMPARE(w.stockQuery2->text("stock_num"), QString("4"));
}

void TestInventoryWindows::openDocumentHandsOver()
{
    ORL_FRESH_DB(fresh);
    insertRow(db(), "item", {{"item_no", "A1"}, {"item_p0", 100}});
    addStockLines();
    Titeminput w(nullptr, windowContext());
    ScriptedDialogs dlg;
    // Movements are queried with the default kind filter before the hooks are installed.
    w.queryButtonClick();
    QStringList opened;
    // Records each hand-over as window/code/kind/document; refreshBar is recorded as "bar" so the
    // order of the two calls is checked too.
    shellServices().openModule = [&opened](const QString &win, const QString &code, const QString &kind,
                                           const QString &document) {
        opened << win + "/" + code + "/" + kind + "/" + document;
    };
    shellServices().refreshBar = [&opened] { opened << "bar"; };

    // Until the purchase windows are there, the operator is told which one is missing.
    w.stockQuery->first();
    // With no stock_3 module registered, the operator gets a message naming the missing window and
    // no hook is called.
    w.Button5Click();
    QCOMPARE(dlg.lastText(), QString("「進貨管理」尚未提供，無法調閱這張單據。"));
    QVERIFY(opened.isEmpty());

    // Registering factories for stock_3 and stock_4 is enough. A purchase row then opens stock_3
    // with code D03, a purchase-return row opens stock_4 with D04, and each open is followed by
    // refreshBar.
    modules().add("stock_3", [](QWidget *, const ModuleContext &) { return nullptr; });
    modules().add("stock_4", [](QWidget *, const ModuleContext &) { return nullptr; });
    w.Button5Click();
    w.stockQuery->next();
    w.Button5Click();
    QCOMPARE(opened, (QStringList{"stock_3/D03/進貨/P2401", "bar", "stock_4/D04/進貨退回/R2402", "bar"}));
    // A sales line has no window.
    w.stockQuery->next();
    dlg.clear();
    w.Button5Click();
    QCOMPARE(dlg.lastText(), QString("「銷貨」單據沒有可調閱的畫面。"));
    // modules() is shared, so the two registrations are removed before the next test.
    modules().remove("stock_3");
    modules().remove("stock_4");
}

void TestInventoryWindows::pictureAndPrint()
{
    ORL_FRESH_DB(fresh);
    // Pictures are looked up under programFolder's image subfolder, so the fresh folder stands in
    // for the program's folder.
    session().programFolder = fresh->folder();
    QDir(fresh->folder()).mkpath("image");
    QImage img(400, 200, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QVERIFY(img.save(fresh->folder() + "/image/pen.png"));
    QVERIFY(img.save(fresh->folder() + "/elsewhere.png"));
    // item_pic names a file that does not exist, so Image1 is hidden and noPicture shows the
    // message instead.
    insertRow(db(), "item", {{"item_no", "A1"}, {"item_p0", 100}, {"item_pic", "gone.png"}});
    Titeminput w(nullptr, windowContext());
    ScriptedDialogs dlg;
    QVERIFY(!w.Image1->isVisibleTo(&w));
    QCOMPARE(w.noPicture->text(), QString("無法顯示圖片"));

    // A file outside the image folder is refused with a message about the picture folder, and
    // item_pic keeps its old name.
    dlg.answerFile(fresh->folder() + "/elsewhere.png");
    w.browseButtonClick();
    QVERIFY(dlg.lastText().contains("圖片資料夾"));
    QCOMPARE(w.Query->text("item_pic"), QString("gone.png"));
    // A file inside the folder is shown scaled: the 400×200 image becomes 166×83, keeping its 2:1
    // ratio.
    dlg.answerFile(fresh->folder() + "/image/pen.png");
    w.browseButtonClick();
    QVERIFY(w.Image1->isVisibleTo(&w));
    QCOMPARE(w.Image1->geometry(), QRect(2, 2 + 42, 166, 83));
    w.toolbarsbpostClick();
    // Only the file name is stored, not the full path.
    QCOMPARE(stored("select item_pic from item"), QStringList{"pen.png"});

    // Print opens the product label dialog when the program offers it.
    QVERIFY(!w.toolbar->sbprint->isEnabled());
    int printed = 0;
    shellServices().productLabels = [&printed](QWidget *) { ++printed; };
    // A second window built after the hook is set enables print, which shows the choice is made at
    // construction.
    Titeminput withLabels(nullptr, windowContext());
    QVERIFY(withLabels.toolbar->sbprint->isEnabled());
    withLabels.toolbarsbprintClick();
    QCOMPARE(printed, 1);
}

QTEST_MAIN(TestInventoryWindows)
#include "tst_inventory_windows.moc"

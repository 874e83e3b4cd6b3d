/*
 * Tests the two label dialogs: TTclabel lists members and prints member labels, and TTplabel lists
 * products with a count each and prints, exports or designs product labels. Each test opens a
 * fresh database, fills custom or item through the members and products helpers, and calls the
 * dialog's click handlers directly. Results are read from the dialog's list, the ptemp and ptemp1
 * tables, an open TReportPreview, or the file path caught by OpenedFiles. A modal browser is
 * driven by a zero-delay timer queued just before the click that opens it, because that click
 * blocks until the browser closes. init sets the company and program folder, and cleanup deletes
 * any preview left open.
 */
#include "core/referencedata.h"
#include "core/session.h"
#include "core/sqldialect.h"
#include "framework/desktop.h"
#include "framework/dialogs.h"
#include "framework/frmcolordbgrid.h"
#include "framework/lookups.h"
#include "members/tclabel.h"
#include "members/tplabel.h"
#include "report/reportdesigner.h"
#include "report/reportfiles.h"
#include "report/reportpreview.h"
#include "support/rows.h"
#include "support/testdb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace orl;
using namespace orl::test;

// The slots a product label row fills.
const std::initializer_list<const char *> kProductSlots = {"P00", "P01", "P02", "P03", "P04", "P07", "P08"};

// The open top-level window of the given class, if any.
template <class W> W *openWindow()
{
    // Returns the first top-level widget of class W, or nullptr when none is open.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<W *>(w))
            return found;
    return nullptr;
}

// Files handed to the desktop while it lives are recorded, not opened.
struct OpenedFiles {
    // Holds only the last path handed over, and stays empty if nothing was opened.
    QString path;
    OpenedFiles()
    {
        // The opener reports success without opening anything, so the code under test carries on
        // as if the file had opened.
        setFileOpener([this](const QString &p) {
            path = p;
            return true;
        });
    }
    // Clears the opener when the recorder goes out of scope, so the lambda never outlives the
    // object whose path it writes to.
    ~OpenedFiles() { setFileOpener(nullptr); }
};

class TestLabels : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void blankLabelsThenTheMembers();
    void removeAndEditRows();
    void printGuards();
    void pickMembersInTheBrowser();
    void printsFromItsOwnList();
    void pickProductsSkippingListedOnes();
    void productPrintExpandsTheCounts();
    void productPrintExpandsTheCounts_data();
    void productGuards();
    void productListExportsItsVisibleColumns();
    void productHeadingOpensTheDesignerBehindItsPassword();
    void productScreenshot();

private:
    // Products of the current company, as rows of `item`.
    static void products(const QSqlDatabase &db, const QStringList &numbers)
    {
        // Three fixed products whose columns follow item_no, item_name, item_p0, item_pt, item_ps;
        // only the numbers the caller lists are inserted.
        const QVariantList rows[] = {
            {"4710001000011", "紅茶", 30, 25, "瓶"},
            {"4710001000028", "綠茶", 35, 28, "瓶"},
            {"4710001000035", "奶茶", 40, 0, "杯"},
        };
        for (const QVariantList &r : rows)
            if (numbers.contains(r[0].toString()))
                exec(db,
                     "insert into item (comp, item_no, item_name, item_p0, item_pt, item_ps) values (?, ?, ?, ?, ?, ?)",
                     QVariantList{initialCompanyName()} + r);
    }
    // Opens the product browser of the dialog and takes every listed product.
    static void pickAllProducts(TTplabel &dlg)
    {
        // The timer fires only once the browser's modal loop is running inside SpeedButton1Click,
        // so activeModalWidget is the browser by then.
        QTimer::singleShot(0, [] {
            auto *b = qobject_cast<Tsbase *>(QApplication::activeModalWidget());
            QVERIFY(b);
            QCOMPARE(b->windowTitle(), QString("選取產品"));
            b->BitBtn2Click();
            b->Button4Click();
            b->Button3Click();
            // Closing the browser if it is still open ends its modal loop, so SpeedButton1Click
            // returns and the test does not hang.
            if (b->isVisible())
                b->reject();
        });
        dlg.SpeedButton1Click();
    }
    // How many laid out objects of the first page lie in the given label positions.
    static int itemsIn(const ReportDocument &doc, const QList<int> &cells)
    {
        int n = 0;
        for (const LaidItem &item : doc.pages.value(0).items) {
            // A line has no useful rectangle, so its first end point stands for it; other objects
            // use the centre of their rectangle.
            const QPointF at = item.kind == ReportObject::Kind::Line ? item.line.p1() : item.rect.center();
            for (int c : cells)
                n += doc.labelCells.at(c).contains(at) ? 1 : 0;
        }
        return n;
    }
    // The texts of the laid out objects with the given name, page by page in order.
    static QStringList laidTexts(const TReportPreview &preview, const QString &name)
    {
        QStringList out;
        for (const ReportPage &page : preview.document().pages)
            for (const LaidItem &item : page.items)
                if (item.name == name)
                    out << item.text;
        return out;
    }

    // Two members of the current company and one of another, as rows of `custom`.
    static QList<QVariantMap> members()
    {
        // Uses the named CUSConnection1 database connection.
        const QSqlDatabase db = QSqlDatabase::database("CUSConnection1");
        const QString comp = initialCompanyName();
        addMember(comp, "M001", "王小明",
                  {{"cus_att", "王大明"},
                   {"cus_add", "臺北市中正區重慶南路一段122號"},
                   {"cus_ename", "Ming"},
                   {"cus_pic", "m001.jpg"},
                   {"cus_tel1", "02-2311-0001"}});
        addMember(comp, "M002", "陳美玲", {{"cus_add", "(880)澎湖縣馬公市中正路1號"}, {"cus_tel1", "06-927-0002"}});
        // Same member number as M001 but in another company; the company filter below must keep it
        // out.
        addMember("分公司", "M001", "林志豪", {{"cus_add", "臺中市西區"}});
        // Ordering by cus_no makes M001 come before M002 in every comparison.
        QSqlQuery q = exec(db, "select * from custom where comp = ? order by cus_no", {comp});
        QList<QVariantMap> out;
        while (q.next()) {
            QVariantMap m;
            // Copies every column under its own field name, so addMembers receives whole rows of
            // custom.
            for (int i = 0; i < q.record().count(); ++i)
                m.insert(q.record().fieldName(i), q.value(i));
            out << m;
        }
        return out;
    }
    // Joins each row's chosen slots with '|' and keeps empty cells. The M002 row, for example,
    // reads "M002|陳美玲||(880)…|||".
    static QStringList rows(const RowListSource &src, std::initializer_list<const char *> fields = {
                                                          "P01", "P02", "P03", "P04", "P05", "P06", "P07"})
    {
        QStringList out;
        for (int r = 0; r < src.rowCount(); ++r) {
            QStringList cells;
            for (const char *f : fields)
                cells << src.value(r, f).toString();
            out << cells.join('|');
        }
        return out;
    }
};

void TestLabels::init()
{
    session().company = initialCompanyName();
    // ORLENTA_SOURCE_DIR is a compile-time path; the session's program folder points at it for
    // every test.
    session().programFolder = QStringLiteral(ORLENTA_SOURCE_DIR);
}

void TestLabels::cleanup()
{
    // Deleting every preview lets openWindow in the next test find only the preview that test
    // opened.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TReportPreview *>(w))
            delete w;
}

// Two blank positions, then the members: the blank positions print nothing at all.
void TestLabels::blankLabelsThenTheMembers()
{
    ORL_FRESH_DB(fresh);
    ScriptedDialogs dlgs;
    TTclabel dlg(nullptr);
    QCOMPARE(dlg.windowTitle(), QString("Tagrino"));
    // An empty list of members adds no rows.
    dlg.addMembers({});
    QCOMPARE(dlg.list().rowCount(), 0);
    dlg.addMembers(members());
    // The other company's M001 is missing, and P05 is empty for both members.
    QCOMPARE(rows(*dlg.list().source()), (QStringList{"M001|王小明|王大明|臺北市中正區重慶南路一段122號||Ming|m001.jpg",
                                                      "M002|陳美玲||(880)澎湖縣馬公市中正路1號|||"}));
    // Grid column 1 shows P02, the name.
    QCOMPARE(dlg.DBGrid1->model()->data(dlg.DBGrid1->model()->index(1, 1)).toString(), QString("陳美玲"));
    // Two blank positions come before the first member label.
    dlg.SpinBox1->setValue(2);
    dlg.ComboBox1->setCurrentText("姓名標籤");
    dlg.SpeedButton3Click();
    QVERIFY2(dlgs.shown().empty(), qPrintable(dlgs.lastText()));
    TReportPreview *preview = openWindow<TReportPreview>();
    QVERIFY(preview);
    const ReportDocument &doc = preview->document();
    QCOMPARE(laidTexts(*preview, "姓名"), (QStringList{"王小明", "陳美玲"}));
    QCOMPARE(itemsIn(doc, {0, 1}), 0);
    // Cells 2 and 3 hold the two member labels, and both have the same number of objects.
    QCOMPARE(itemsIn(doc, {2}), itemsIn(doc, {3}));
    QVERIFY(itemsIn(doc, {2}) >= 5); // frame, picture or its absence, texts and the rule
}

void TestLabels::removeAndEditRows()
{
    ORL_FRESH_DB(fresh);
    TTclabel dlg(nullptr);
    // Removing from an empty list must simply return.
    dlg.SpeedButton2Click(); // nothing to remove
    dlg.addMembers(members());
    QAbstractItemModel *m = dlg.DBGrid1->model();
    // An edit in the grid's model writes through to the list row, here the address in column 3.
    QVERIFY(m->setData(m->index(1, 3), "澎湖縣馬公市中正路1號2樓"));
    dlg.DBGrid1->setCurrentIndex(m->index(0, 0));
    // Removes the current row, which is row 0, M001.
    dlg.SpeedButton2Click();
    QCOMPARE(rows(*dlg.list().source()), QStringList{"M002|陳美玲||澎湖縣馬公市中正路1號2樓|||"});
}

void TestLabels::printGuards()
{
    ORL_FRESH_DB(fresh);
    ScriptedDialogs dlgs;
    TTclabel dlg(nullptr);
    // No layout is chosen when the dialog opens.
    QCOMPARE(dlg.ComboBox1->currentText(), QString());
    QVERIFY(dlg.ComboBox1->findText("地址標籤") >= 0);
    QVERIFY(dlg.ComboBox1->findText("姓名標籤") >= 0);
    QCOMPARE(dlg.ComboBox1->findText("價格標籤"), -1); // product layouts are not member labels
    dlg.SpeedButton3Click();
    // The empty list is checked first; only once there are rows does the missing layout get
    // reported.
    QCOMPARE(dlgs.lastText(), QString("沒有資料!"));
    dlg.addMembers(members());
    dlg.SpeedButton3Click();
    QCOMPARE(dlgs.lastText(), QString("請先選擇標籤格式!"));
    QCOMPARE(dlgs.shown().back().title, QString("資料錯誤"));
}

void TestLabels::pickMembersInTheBrowser()
{
    ORL_FRESH_DB(fresh);
    members();
    TTclabel dlg(nullptr);
    QTimer::singleShot(0, [] {
        auto *b = qobject_cast<Tsbase *>(QApplication::activeModalWidget());
        QVERIFY(b);
        QCOMPARE(b->windowTitle(), QString("會員瀏覽"));
        b->BitBtn2Click(); // a blank search lists the company's members
        b->Button4Click(); // all of them
        b->Button3Click();
        if (b->isVisible())
            b->reject();
    });
    dlg.SpeedButton1Click();
    QCOMPARE(rows(*dlg.list().source()), (QStringList{"M001|王小明|王大明|臺北市中正區重慶南路一段122號||Ming|m001.jpg",
                                                      "M002|陳美玲||(880)澎湖縣馬公市中正路1號|||"}));
    // Leaving the browser adds nothing.
    QTimer::singleShot(0, [] { qobject_cast<Tsbase *>(QApplication::activeModalWidget())->BitBtn1Click(); });
    dlg.SpeedButton1Click();
    QCOMPARE(dlg.list().rowCount(), 2);
}

void TestLabels::printsFromItsOwnList()
{
    ORL_FRESH_DB(fresh);
    ScriptedDialogs dlgs;
    // Another workstation's scratch rows are left alone.
    exec(fresh->db(), "insert into ptemp (P01, P02) values ('X9', '別人的清單')");
    TTclabel dlg(nullptr);
    dlg.addMembers(members());
    dlg.SpinBox1->setValue(3);
    dlg.ComboBox1->setCurrentText("地址標籤");
    dlg.SpeedButton3Click();
    QVERIFY2(dlgs.shown().empty(), qPrintable(dlgs.lastText()));
    TReportPreview *preview = nullptr;
    // Keeps the last preview found, in case more than one is open.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<TReportPreview *>(w))
            preview = p;
    QVERIFY(preview);
    // Three blank positions plus two labels fit on one page.
    QCOMPARE(preview->pageCount(), 1);
    // A count of 1 means the foreign row survived and none of this print's rows stayed in ptemp.
    QCOMPARE(scalar(fresh->db(), "select count(*) from ptemp").toInt(), 1);
}

void TestLabels::pickProductsSkippingListedOnes()
{
    ORL_FRESH_DB(fresh);
    products(fresh->db(), {"4710001000011", "4710001000028"});
    TTplabel dlg(nullptr);
    // Defaults: no blank positions, a count of 1 and the price box checked.
    QCOMPARE(dlg.SpinBox1->value(), 0);
    QCOMPARE(dlg.SpinBox2->value(), 1);
    QVERIFY(dlg.CheckBox1->isChecked());
    // Products picked after this get the count 2.
    dlg.SpinBox2->setValue(2);
    pickAllProducts(dlg);
    // P00 carries "O" and P01 carries the count.
    QCOMPARE(rows(*dlg.list().source(), kProductSlots),
             (QStringList{"O|2|4710001000011|紅茶|30|25|瓶", "O|2|4710001000028|綠茶|35|28|瓶"}));

    // A count typed into the list stays when the product is picked again; only new products come in.
    QAbstractItemModel *m = dlg.DBGrid1->model();
    // Column 0 of the grid is the count.
    QVERIFY(m->setData(m->index(0, 0), "3"));
    products(fresh->db(), {"4710001000035"});
    dlg.SpinBox2->setValue(5);
    // Row 1 is selected before picking again; the check below expects the current row back at 0.
    dlg.DBGrid1->selectRow(1);
    pickAllProducts(dlg);
    QCOMPARE(rows(*dlg.list().source(), kProductSlots),
             (QStringList{"O|3|4710001000011|紅茶|30|25|瓶", "O|2|4710001000028|綠茶|35|28|瓶",
                          "O|5|4710001000035|奶茶|40|0|杯"}));
    QCOMPARE(dlg.DBGrid1->currentIndex().row(), 0);

    // Leaving the browser adds nothing; removing takes the current product out.
    QTimer::singleShot(0, [] { qobject_cast<Tsbase *>(QApplication::activeModalWidget())->BitBtn1Click(); });
    dlg.SpeedButton1Click();
    QCOMPARE(dlg.list().rowCount(), 3);
    // Removes the current row, 紅茶, so 綠茶 moves to the top.
    dlg.SpeedButton2Click();
    QCOMPARE(dlg.list().row(0).value("P02").toString(), QString("4710001000028"));
    QCOMPARE(dlg.list().rowCount(), 2);
}

void TestLabels::productPrintExpandsTheCounts()
{
    QFETCH(bool, printPrice);
    ORL_FRESH_DB(fresh);
    ScriptedDialogs dlgs;
    // Other workstations' scratch rows are left alone.
    exec(fresh->db(), "insert into ptemp (P01, P02) values ('X9', '別人的清單')");
    exec(fresh->db(), "insert into ptemp1 (P01, P02) values ('X9', '別人的標籤')");
    products(fresh->db(), {"4710001000011", "4710001000028"});
    TTplabel dlg(nullptr);
    pickAllProducts(dlg);
    QAbstractItemModel *m = dlg.DBGrid1->model();
    // 紅茶 at a count of 3 plus 綠茶 at 1 give the four labels checked below.
    QVERIFY(m->setData(m->index(0, 0), "3"));
    // Two blank positions before the labels.
    dlg.SpinBox1->setValue(2);
    dlg.CheckBox1->setChecked(printPrice);
    dlg.ComboBox1->setCurrentText("價格標籤");
    dlg.SpeedButton3Click();
    QVERIFY2(dlgs.shown().empty(), qPrintable(dlgs.lastText()));
    TReportPreview *preview = openWindow<TReportPreview>();
    QVERIFY(preview);
    QCOMPARE(laidTexts(*preview, "品名"), (QStringList{"紅茶", "紅茶", "紅茶", "綠茶"}));
    QCOMPARE(itemsIn(preview->document(), {0, 1}), 0); // the blank positions print nothing
    // The special price comes from the product row of each label.
    QCOMPARE(laidTexts(*preview, "特價"),
             printPrice ? (QStringList{"特價 $25", "特價 $25", "特價 $25", "特價 $28"}) : QStringList{});
    QCOMPARE(laidTexts(*preview, "定價").size(), printPrice ? 4 : 0);
    QCOMPARE(scalar(fresh->db(), "select count(*) from ptemp").toInt(), 1);
    // The foreign row in ptemp1 must still be there with its text unchanged.
    QCOMPARE(scalar(fresh->db(), "select P02 from ptemp1").toString(), QString("別人的標籤"));
}

void TestLabels::productPrintExpandsTheCounts_data()
{
    QTest::addColumn<bool>("printPrice");
    QTest::newRow("with prices") << true;
    QTest::newRow("without prices") << false;
}

void TestLabels::productGuards()
{
    ORL_FRESH_DB(fresh);
    ScriptedDialogs dlgs;
    OpenedFiles opened;
    TTplabel dlg(nullptr);
    QCOMPARE(dlg.ComboBox1->currentText(), QString());
    QVERIFY(dlg.ComboBox1->findText("價格標籤") >= 0);
    QVERIFY(dlg.ComboBox1->findText("條碼小標籤") >= 0);
    QCOMPARE(dlg.ComboBox1->findText("地址標籤"), -1); // member layouts are not product labels

    // Nothing to export or print on an empty list.
    for (auto click : {&TTplabel::Button1Click, &TTplabel::Button2Click, &TTplabel::SpeedButton3Click}) {
        // Clearing first makes lastText belong to this click only.
        dlgs.clear();
        (dlg.*click)();
        QCOMPARE(dlgs.lastText(), QString("沒有資料!"));
        QCOMPARE(dlgs.shown().back().title, QString("資料錯誤"));
    }
    // None of the three actions may hand a file to the desktop while the list is empty.
    QCOMPARE(opened.path, QString());

    products(fresh->db(), {"4710001000011", "4710001000028"});
    pickAllProducts(dlg);
    dlg.SpeedButton3Click();
    QCOMPARE(dlgs.lastText(), QString("請先選擇標籤格式!"));

    // A count that is not a whole number stops the print and names the product.
    dlg.ComboBox1->setCurrentText("價格標籤");
    QAbstractItemModel *m = dlg.DBGrid1->model();
    // A fraction, an empty text and a non-digit word are each not a whole number; row 1 is 綠茶,
    // 4710001000028.
    for (const char *count : {"2.5", "", "三"}) {
        dlgs.clear();
        QVERIFY(m->setData(m->index(1, 0), count));
        dlg.SpeedButton3Click();
        // Exactly one message appears, and no preview opens.
        QCOMPARE(dlgs.shown().size(), size_t(1));
        QCOMPARE(dlgs.shown().back().title, QString("資料錯誤"));
        QVERIFY2(dlgs.lastText().contains("4710001000028"), qPrintable(dlgs.lastText()));
        QVERIFY(!openWindow<TReportPreview>());
    }
}

void TestLabels::productListExportsItsVisibleColumns()
{
    ORL_FRESH_DB(fresh);
    ScriptedDialogs dlgs;
    OpenedFiles opened;
    products(fresh->db(), {"4710001000011"});
    TTplabel dlg(nullptr);
    pickAllProducts(dlg);
    // Button2 exports the list and hands the file to the desktop, where OpenedFiles catches the
    // path.
    dlg.Button2Click();
    QCOMPARE(opened.path, TfrmColorDBGrid::csvPath());
    QFile file(opened.path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll())
                                  .remove(QChar(0xFEFF))
                                  .split(QRegularExpression("\\r?\\n"), Qt::SkipEmptyParts);
    // Each line ends in a comma, and only the count, number, name and two price columns appear.
    QCOMPARE(lines, (QStringList{"數量,編號,名稱,定價,特價,", "1,4710001000011,紅茶,30,25,"}));
}

void TestLabels::productHeadingOpensTheDesignerBehindItsPassword()
{
    ORL_FRESH_DB(fresh);
    ScriptedDialogs dlgs;
    products(fresh->db(), {"4710001000011"});
    TTplabel dlg(nullptr);
    pickAllProducts(dlg);
    dlg.ComboBox1->setCurrentText("價格標籤");
    const auto designer = [] { return openWindow<TReportDesigner>(); };
    dlg.Label1Click(); // the password box is cancelled
    QVERIFY(!designer());
    // Queues the password for the next input box, so the second click gets past it.
    dlgs.answerInput(designerPassword());
    dlg.Label1Click();
    TReportDesigner *d = designer();
    QVERIFY(d);
    // The designer is deleted here, because cleanup only deletes previews.
    delete d;
}

void TestLabels::productScreenshot()
{
    // Runs only when ORLENTA_SCREENSHOTS names a folder; otherwise the test passes without doing
    // anything.
    const QString folder = qEnvironmentVariable("ORLENTA_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    ORL_FRESH_DB(fresh);
    products(fresh->db(), {"4710001000011", "4710001000028", "4710001000035"});
    TTplabel dlg(nullptr);
    pickAllProducts(dlg);
    dlg.SpinBox1->setValue(2);
    dlg.ComboBox1->setCurrentText("價格標籤");
    dlg.show();
    // The short wait gives the shown dialog time to lay out and paint before it is grabbed.
    QTest::qWait(50);
    QVERIFY(dlg.grab().save(folder + "/product_labels.png"));
    dlg.SpeedButton3Click();
    // The preview is grabbed only if printing opened one.
    if (TReportPreview *p = openWindow<TReportPreview>()) {
        p->resize(900, 1000);
        QTest::qWait(50);
        QVERIFY(p->grab().save(folder + "/product_labels_preview.png"));
    }
}

QTEST_MAIN(TestLabels)
#include "tst_labels.moc"

/*
 * Drives the charge-item window Tservice_base over a fresh database and checks what it shows, how
 * its toolbar and grid react, and what lands in service_list. Each test creates the database with
 * ORL_FRESH_DB and seeds it before building the window, so the window's first query sees the
 * seeded rows. Edits go through the grid model's setData, as typing would. The stored helper reads
 * rows back as '|'-joined strings, so expectations compare as plain string lists. ScriptedDialogs
 * records each message box, and tests answer its questions with queued Yes or No replies.
 */
#include "charges/chargerules.h"
#include "charges/charges.h"
#include "charges/tservice_base.h"
#include "core/referencedata.h"
#include "core/sqldialect.h"
#include "framework/desktop.h"
#include "framework/dialogs.h"
#include "framework/lookups.h"
#include "framework/moduleregistry.h"
#include "framework/tsbase.h"
#include "support/testdb.h"
#include "support/windowcontext.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QtTest>

using namespace orl;

// Qt Test runs each private slot below as a test case and calls init before each one.
class TestServiceBase : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void opensCompanyRowsAndCategories();
    void insertEditSave();
    void positionNumbers_data();
    void positionNumbers();
    void cancelRestoresLastSaved();
    void deleteAsksAndWritesEitherWay();
    void searchByItemOrCategory();
    void rightsDriveButtons();
    void tooLongItemIsRefused();
    void sortSaveAndExport();
    void altSavesWhileTypingInCell();
    void hundredTwentyRowsKeepTheirOrder();
    void leavingWithUnsavedRowsAsks();
    void itemChangedElsewhereIsNotOverwritten();

private:
    // Inserts directly on the CUSConnection1 connection, bypassing the window, so a test chooses
    // the stored position number sn and can store rows out of order.
    static void addItem(const QString &comp, const QString &cat, const QString &name, int amount, const QString &sn)
    {
        exec(QSqlDatabase::database("CUSConnection1"),
             "insert into service_list (comp, item_cat, item_name, item_p, sn) values (?, ?, ?, ?, ?)",
             {comp, cat, name, amount, sn});
    }
    // Three rows for 總公司, the company the window is expected to open on, and one for 分公司, which it
    // must not list. Two of the three share the 課程 category, so the window's category list has two
    // entries.
    static void seed()
    {
        addItem("總公司", "課程", "鋼琴個別課", 1200, "01");
        addItem("總公司", "教材", "樂理課本", 350, "02");
        addItem("總公司", "課程", "小提琴團體班", 800, "03");
        addItem("分公司", "場地", "教室租借", 500, "01");
    }
    // Types into a cell as the operator does in the grid.
    static void type(Tservice_base &w, int row, int column, const QVariant &value)
    {
        // setData goes through the same model the window edits. A refused value fails the QVERIFY
        // here, so tests that expect a refusal call setData themselves.
        QAbstractItemModel *m = w.TfrmColorDBGrid1->model();
        QVERIFY(m->setData(m->index(row, column), value));
    }
    // Returns one string per result row with its columns joined by '|'. For example, the row (總公司,
    // 課程, 1200) becomes "總公司|課程|1200".
    static QStringList stored(const QString &sql)
    {
        QStringList out;
        QSqlQuery q = exec(QSqlDatabase::database("CUSConnection1"), sql);
        while (q.next()) {
            QStringList cols;
            for (int i = 0; i < q.record().count(); ++i)
                cols << q.value(i).toString();
            out << cols.join('|');
        }
        return out;
    }
};

// rightsDriveButtons narrows the rights, so each test starts again from the session company and
// all six flags set.
void TestServiceBase::init()
{
    session().company = initialCompanyName();
    windowRights() = RightsFlags{true, true, true, true, true, true};
}

// Only the company's rows are loaded. The categories are the distinct item_cat values in sorted
// order, and the first grid column offers that same list as its pick list.
void TestServiceBase::opensCompanyRowsAndCategories()
{
    ORL_FRESH_DB(fresh);
    seed();
    Tservice_base w(nullptr, windowContext());
    QCOMPARE(w.title->text(), QString("收費項目"));
    QCOMPARE(w.serlistQuery->recordCount(), 3);
    QCOMPARE(w.categories(), (QStringList{"教材", "課程"}));
    QCOMPARE(w.TfrmColorDBGrid1->model()->columns()[0].pickList, w.categories());
    // Column widths and the amount header are pinned, so a layout change shows up here.
    QCOMPARE(w.TfrmColorDBGrid1->DBGrid1->columnWidth(0), 151);
    QCOMPARE(w.TfrmColorDBGrid1->DBGrid1->columnWidth(1), 427);
    QCOMPARE(w.TfrmColorDBGrid1->model()->headerData(2, Qt::Horizontal).toString(), QString("金額"));
}

void TestServiceBase::insertEditSave()
{
    ORL_FRESH_DB(fresh);
    seed();
    Tservice_base w(nullptr, windowContext());
    ScriptedDialogs dlg;
    // Insert puts the dataset into Insert state with a zero amount. The new row sits at grid row
    // 3, after the three loaded rows.
    w.toolbarsbinsertClick();
    QCOMPARE(w.serlistQuery->state(), Dataset::State::Insert);
    QVERIFY(w.toolbar->sbcancel->isEnabled());
    QVERIFY(!w.toolbar->sbinsert->isEnabled());
    QCOMPARE(w.serlistQuery->value("item_p").toInt(), 0);
    type(w, 3, 0, "場地");
    type(w, 3, 1, "琴房租借");
    type(w, 3, 2, "300");
    w.toolbarsbinsertClick(); // a row left without an item is not kept
    type(w, 4, 0, "課程");
    type(w, 0, 1, "鋼琴個別課（進階）"); // and a change to a saved row
    // A single save writes the new row and the edit to row 0, and it drops the row at index 4 that
    // has no item. No dialog is shown.
    w.toolbarsbpostClick();

    QVERIFY(dlg.shown().empty());
    QVERIFY(!w.serlistQuery->hasPendingUpdates());
    // The new row gets position 04, one past the existing 01 to 03. The 分公司 row is not touched.
    QCOMPARE(stored("select comp, item_cat, item_name, item_p, sn from service_list where comp = '總公司' order by sn"),
             (QStringList{"總公司|課程|鋼琴個別課（進階）|1200|01", "總公司|教材|樂理課本|350|02",
                          "總公司|課程|小提琴團體班|800|03", "總公司|場地|琴房租借|300|04"}));
    QCOMPARE(w.serlistQuery->recordCount(), 4);
    // The categories are read again after the save and now include 場地, still in sorted order.
    QCOMPARE(w.categories(), (QStringList{"場地", "教材", "課程"}));

    // A stored row whose item is blanked goes from the database too.
    type(w, 1, 1, "");
    // Row 1 is 樂理課本. After it is blanked and saved, its row is deleted and the remaining rows are
    // renumbered 01 to 03 in the order shown.
    w.toolbarsbpostClick();
    QCOMPARE(stored("select item_name, sn from service_list where comp = '總公司' order by sn"),
             (QStringList{"鋼琴個別課（進階）|01", "小提琴團體班|02", "琴房租借|03"}));
}

// The number is padded to two digits and never cut: 9 gives "09", 10 gives "10" and 123 gives
// "123".
void TestServiceBase::positionNumbers_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("sn");
    QTest::newRow("1") << 1 << "01";
    QTest::newRow("9") << 9 << "09";
    QTest::newRow("10") << 10 << "10";
    QTest::newRow("11") << 11 << "11";
    QTest::newRow("123") << 123 << "123";
}

void TestServiceBase::positionNumbers()
{
    QFETCH(int, count);
    QFETCH(QString, sn);
    QCOMPARE(positionNumber(count), sn);
}

// Cancel discards everything since the last save: an amount posted by moving off the row, a
// deleted row and an unfinished insert.
void TestServiceBase::cancelRestoresLastSaved()
{
    ORL_FRESH_DB(fresh);
    seed();
    Tservice_base w(nullptr, windowContext());
    type(w, 0, 2, "999");
    w.serlistQuery->moveTo(1);
    w.serlistQuery->deleteRecord();
    w.toolbarsbinsertClick();
    type(w, 2, 0, "新類");
    w.toolbarsbcancelClick();
    QCOMPARE(w.serlistQuery->state(), Dataset::State::Browse);
    QCOMPARE(w.serlistQuery->recordCount(), 3);
    // The amount displays with a thousands separator, so the restored 1200 reads back as "1,200".
    QCOMPARE(w.TfrmColorDBGrid1->model()->index(0, 2).data().toString(), QString("1,200"));
    QCOMPARE(w.TfrmColorDBGrid1->model()->index(1, 1).data().toString(), QString("樂理課本"));
    // Nothing is pending after the cancel, so the cancel button is disabled again.
    QVERIFY(!w.toolbar->sbcancel->isEnabled());
}

void TestServiceBase::deleteAsksAndWritesEitherWay()
{
    ORL_FRESH_DB(fresh);
    seed();
    Tservice_base w(nullptr, windowContext());
    ScriptedDialogs dlg;
    // The amount is posted into the pending updates but not saved, so the delete question comes up
    // with an unsaved change present.
    type(w, 0, 2, "1300");
    w.serlistQuery->post();
    dlg.answerNo();
    w.toolbarsbdeleteClick();
    // Even with No, the posted 1300 reaches the database and the row stays, as the next two checks
    // show.
    QCOMPARE(dlg.shown().size(), size_t(1));
    QCOMPARE(dlg.shown()[0].title, QString("刪除確認"));
    QCOMPARE(dlg.lastText(), QString("確定要刪除嗎?"));
    QCOMPARE(dlg.shown()[0].icon, MsgIcon::Question);
    QCOMPARE(stored("select item_p from service_list where item_name = '鋼琴個別課'"), QStringList{"1300"});
    QCOMPARE(w.serlistQuery->recordCount(), 3);

    // With Yes, the current row, index 1, is deleted and saved, and 小提琴團體班 moves up. The 分公司 row
    // is still there.
    w.serlistQuery->moveTo(1);
    dlg.answerYes();
    w.toolbarsbdeleteClick();
    QCOMPARE(stored("select item_name from service_list where comp = '總公司' order by sn"),
             (QStringList{"鋼琴個別課", "小提琴團體班"}));
    QCOMPARE(stored("select count(*) from service_list where comp = '分公司'"), QStringList{"1"});
}

// One search box matches either the category or the item name as a substring: 課程 finds two rows by
// category, and 課本 finds one by name.
void TestServiceBase::searchByItemOrCategory()
{
    ORL_FRESH_DB(fresh);
    seed();
    // This category contains a percent sign, so a search for "0%" can tell a literal % apart from
    // a LIKE wildcard.
    addItem("總公司", "50%折扣", "優惠", 0, "04");
    Tservice_base w(nullptr, windowContext());
    ScriptedDialogs dlg;
    w.toolbar->Edit1->setText("課程");
    w.toolbarSpeedButton10Click();
    QCOMPARE(w.serlistQuery->recordCount(), 2); // every item of the category
    w.toolbar->Edit1->setText("課本");
    w.toolbarSpeedButton10Click();
    QCOMPARE(w.serlistQuery->recordCount(), 1);
    w.toolbar->Edit1->setText("0%");
    w.toolbarSpeedButton10Click();
    QCOMPARE(w.serlistQuery->recordCount(), 1); // the % is searched for, not a wildcard
    // An empty search lists all four of the company's rows again.
    w.toolbar->Edit1->setText("");
    w.toolbarSpeedButton10Click();
    QCOMPARE(w.serlistQuery->recordCount(), 4);

    // Unsaved changes are not dropped by a search without asking.
    type(w, 0, 2, "1");
    w.serlistQuery->post();
    dlg.answerNo();
    w.toolbarSpeedButton10Click();
    QVERIFY(w.serlistQuery->hasPendingUpdates());
    QCOMPARE(dlg.shown().size(), size_t(1));
}

void TestServiceBase::rightsDriveButtons()
{
    ORL_FRESH_DB(fresh);
    seed();
    // The window reads the rights when it is built: this one keeps the narrowed set after the
    // global rights are restored on the next line. With this set, only delete is enabled among the
    // editing buttons.
    windowRights() = RightsFlags{false, false, true, true, false, false};
    Tservice_base w(nullptr, windowContext());
    windowRights() = RightsFlags{true, true, true, true, true, true};
    const Tttoolbar *t = w.toolbar;
    QVERIFY(!t->sbinsert->isEnabled());
    QVERIFY(!t->sbpost->isEnabled());
    QVERIFY(t->sbdelete->isEnabled());
    QVERIFY(!t->sbprint->isEnabled()); // the window prints nothing
    QVERIFY(!t->sblock->isEnabled() && !t->sbunlock->isEnabled());
    // The first row is current on opening, so prior is disabled and next is enabled.
    QVERIFY(!t->sbprior->isEnabled() && t->sbnext->isEnabled());
    type(w, 0, 1, "改"); // the box can be edited, but not saved
    QVERIFY(!t->sbpost->isEnabled());
    QVERIFY(t->sbcancel->isEnabled());
    QVERIFY(!t->sbinsert->isEnabled());

    // A second window built with full rights offers save even though nothing is pending.
    Tservice_base full(nullptr, windowContext());
    QVERIFY(full.toolbar->sbpost->isEnabled()); // saving is offered while browsing too
    QVERIFY(full.toolbar->sbinsert->isEnabled());
    // On the last row the navigation flips: prior is enabled and next is disabled.
    full.serlistQuery->last();
    QVERIFY(full.toolbar->sbprior->isEnabled() && !full.toolbar->sbnext->isEnabled());
}

void TestServiceBase::tooLongItemIsRefused()
{
    ORL_FRESH_DB(fresh);
    seed();
    Tservice_base w(nullptr, windowContext());
    ScriptedDialogs dlg;
    QAbstractItemModel *m = w.TfrmColorDBGrid1->model();
    // Fifty-one copies of one character are refused for the item column. The refusal shows a 資料錯誤
    // dialog whose text names 項目, and the cell keeps its old value.
    QVERIFY(!m->setData(m->index(0, 1), QString(51, QChar(0x9577))));
    QCOMPARE(dlg.shown().size(), size_t(1));
    QCOMPARE(dlg.shown()[0].title, QString("資料錯誤"));
    QVERIFY(dlg.lastText().contains("項目"));
    QCOMPARE(m->index(0, 1).data().toString(), QString("鋼琴個別課"));
    // Text that is not a number is refused for the amount column the same way, and the message
    // names 金額.
    QVERIFY(!m->setData(m->index(0, 2), "一千"));
    QVERIFY(dlg.lastText().contains("金額"));
}

void TestServiceBase::sortSaveAndExport()
{
    ORL_FRESH_DB(fresh);
    seed();
    // The current directory is set to the fresh database's folder before the window is built and
    // exported.
    QDir::setCurrent(fresh->folder());
    Tservice_base w(nullptr, windowContext());
    ScriptedDialogs dlg;
    QVERIFY(w.TfrmColorDBGrid1->N3->isVisible());
    // The sort acts on the focused column, the amount. The saved positions come out as 1200, 800,
    // 350, so this sort on amount is descending.
    w.TfrmColorDBGrid1->setFocusedColumn(2);
    w.TfrmColorDBGrid1->N3Click();
    w.toolbarsbpostClick(); // the positions follow the order shown
    QCOMPARE(stored("select item_name, sn from service_list where comp = '總公司' order by sn"),
             (QStringList{"鋼琴個別課|01", "小提琴團體班|02", "樂理課本|03"}));

    QStringList opened;
    // The opener is replaced so the export's request to open its file is recorded instead of
    // handled. It is reset to nullptr right after.
    setFileOpener([&](const QString &p) {
        opened << p;
        return true;
    });
    w.TfrmColorDBGrid1->N1Click();
    setFileOpener(nullptr);
    QCOMPARE(opened, QStringList{TfrmColorDBGrid::csvPath()});
    QFile f(TfrmColorDBGrid::csvPath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The CSV starts with a byte order mark, ends lines with CRLF and each line with a trailing
    // comma, and writes amounts without separators. Splitting therefore leaves a final empty
    // string.
    QCOMPARE(QString::fromUtf8(f.readAll()).split("\r\n"),
             (QStringList{"\uFEFF類別,項目,金額,", "課程,鋼琴個別課,1200,", "課程,小提琴團體班,800,",
                          "教材,樂理課本,350,", ""}));
}

void TestServiceBase::altSavesWhileTypingInCell()
{
    ORL_FRESH_DB(fresh);
    seed();
    Tservice_base w(nullptr, windowContext());
    // The window is shown so the grid opens a real cell editor that receives the key events.
    w.show();
    QTableView *grid = w.TfrmColorDBGrid1->DBGrid1;
    const QModelIndex cell = grid->model()->index(1, 2);
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(cell));
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "420");
    // Alt+S while the editor is still open commits the typed 420 and saves, and the dataset ends
    // in Browse.
    QTest::keyClick(editor, Qt::Key_S, Qt::AltModifier);
    QCOMPARE(stored("select item_p from service_list where item_name = '樂理課本'"), QStringList{"420"});
    QCOMPARE(w.serlistQuery->state(), Dataset::State::Browse);
}

// Past 99 rows the position numbers keep their numeric order ("100" after "99"), here and in
// the charge-item lookup; saving leaves them as they are.
void TestServiceBase::hundredTwentyRowsKeepTheirOrder()
{
    ORL_FRESH_DB(fresh);
    // Stored out of order, as rows come back from a database that was written to over time.
    for (int i = 120; i >= 1; --i)
        addItem("總公司", "課程", QString("項目%1").arg(i, 3, 10, QChar('0')), i, positionNumber(i));
    // The names are zero-padded to three digits, so name order equals numeric order. The expected
    // list and the order by item_name check below rely on this.
    QStringList expected;
    for (int i = 1; i <= 120; ++i)
        expected << QString("項目%1").arg(i, 3, 10, QChar('0'));
    auto names = [](const Dataset &ds) {
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out << ds.valueAt(r, ds.fieldIndex("item_name")).toString();
        return out;
    };
    Tservice_base w(nullptr, windowContext());
    QCOMPARE(names(*w.serlistQuery), expected);
    // One edit gives the save something to write. The 120 positions must come back unchanged: 01
    // to 99, then 100 to 120.
    type(w, 0, 2, "5");
    w.toolbarsbpostClick();
    QStringList numbers;
    for (int i = 1; i <= 120; ++i)
        numbers << positionNumber(i);
    QCOMPARE(stored("select sn from service_list where comp = '總公司' order by item_name"), numbers);
    // The lookup created as Tshsitem2 must list the same rows in the same order after
    // BitBtn2Click.
    std::unique_ptr<Tsbase> lookup(createLookup("Tshsitem2"));
    lookup->BitBtn2Click();
    QCOMPARE(names(*lookup->query()), expected);
}

// Leaving with rows posted but not saved asks, as every window does; nothing to save, no question.
void TestServiceBase::leavingWithUnsavedRowsAsks()
{
    ORL_FRESH_DB(fresh);
    seed();
    // The window is built on the heap and watched through a QPointer, so the test can tell whether
    // exit destroyed it.
    auto *w = new Tservice_base(nullptr, windowContext());
    QPointer<Tservice_base> alive(w);
    ScriptedDialogs dlg;
    type(*w, 0, 2, "999");
    w->serlistQuery->moveTo(1); // the change is posted, not saved
    QCOMPARE(w->serlistQuery->state(), Dataset::State::Browse);
    dlg.answerNo();
    w->toolbarsbexitClick();
    QCOMPARE(dlg.texts(), QStringList{"確定要離開嗎?"});
    QCOMPARE(dlg.shown()[0].title, QString("離開確認"));
    // Answering No to the leave question keeps the window alive.
    QVERIFY(alive);
    // Cancel drops the pending change, so the next exit has nothing to ask about.
    w->toolbarsbcancelClick();
    dlg.clear();
    // WA_DeleteOnClose makes closing delete the window. The deletion is deferred, so QTRY_VERIFY
    // waits for the pointer to clear.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->toolbarsbexitClick();
    QVERIFY(dlg.shown().empty());
    QTRY_VERIFY(!alive);
}

// Another workstation changed the amount this operator is changing too: the save writes nothing,
// says which item, and the operator's edits stay on screen.
void TestServiceBase::itemChangedElsewhereIsNotOverwritten()
{
    ORL_FRESH_DB(fresh);
    seed();
    Tservice_base w(nullptr, windowContext());
    ScriptedDialogs dlg;
    type(w, 0, 2, "1300");
    type(w, 1, 1, "樂理課本（新版）");
    // A second connection changes the amount of row 0 after it was edited here. Row 1's item name
    // is edited too, and it is not written either.
    exec(fresh->otherConnection("other"), "update service_list set item_p = 1250 where item_name = '鋼琴個別課'");
    w.toolbarsbpostClick();
    // The message names the window title, the row's category and its item.
    QCOMPARE(dlg.lastText(), QString("收費項目 課程 鋼琴個別課: 資料已被其他使用者修改, 請重新讀取"));
    QCOMPARE(stored("select item_name, item_p from service_list where comp = '總公司' order by sn"),
             (QStringList{"鋼琴個別課|1250", "樂理課本|350", "小提琴團體班|800"}));
    // The failed save leaves both edits pending and on screen, amount 1300 shown as "1,300".
    QVERIFY(w.serlistQuery->hasPendingUpdates());
    QCOMPARE(w.TfrmColorDBGrid1->model()->index(0, 2).data().toString(), QString("1,300"));
    QCOMPARE(w.TfrmColorDBGrid1->model()->index(1, 1).data().toString(), QString("樂理課本（新版）"));
}

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestServiceBase)
#include "tst_service_base.moc"

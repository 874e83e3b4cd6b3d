/*
 * Tests the category window Tcustype, the phrase picker Tuwordf and the free helpers
 * categoryKindOfTab, nextOrderNumber and phraseGroups. init resets the session, grants all six
 * rights and registers the shell modules before each test. Tests that touch tables open a fresh
 * database through ORL_FRESH_DB and read rows back with stored(), whose rows appear as columns
 * joined by "|". Tests of the modal picker queue their answer on a zero-delay timer before opening
 * it, because opening blocks until the dialog closes. Editing goes through the grid's model, as
 * typing would.
 */
#include "core/categoryrules.h"
#include "core/datamodule.h"
#include "core/referencedata.h"
#include "core/session.h"
#include "core/sqldialect.h"
#include "framework/dbwidgets.h"
#include "framework/dialogs.h"
#include "framework/formkit.h"
#include "framework/frmcolordbgrid.h"
#include "framework/shellservices.h"
#include "framework/tbase.h"
#include "shell/shellmodules.h"
#include "shell/tcustype.h"
#include "shell/tuwordf.h"
#include "support/rows.h"
#include "support/testdb.h"
#include "support/usedstorage.h"
#include "support/windowcontext.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

using namespace orl;
using orl::test::stored;

class TestCategories : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void tabKinds_data();
    void tabKinds();
    void nextOrderNumbers_data();
    void nextOrderNumbers();

    void addSaveAndBlankRowsOnEveryTab();
    void numbersFollowTheHighestAndOrderNumerically();
    void tabChangeDropsUnsavedRows();
    void otherCompaniesStayApart();
    void buttonsFollowRights();

    void phraseGroupsAndGroupChange();
    void newPhraseRowsAndEmptyRowsDropped();
    void choosingCopiesAndAppends();
    void leavingAppendsNothing();
    void pickerBuildsOverTheWindowItServes();

private:
    // Writes straight into catlog, bypassing the windows, so tests can seed rows for any company,
    // kind and group; the group lands in cat_log and defaults to empty.
    static void addCategory(const QString &comp, const QString &type, const QString &name, const QString &sn,
                            const QString &group = {})
    {
        test::insertRow(TDataModule1::CUSConnection1(), "catlog",
                        {{"comp", comp}, {"cat_type", type}, {"cat_name", name}, {"sn", sn}, {"cat_log", group}});
    }
    // Types into the focused column of a grid's current row, as the operator does.
    static void typeCell(TfrmColorDBGrid *grid, int column, const QString &text)
    {
        // The row is the dataset's current record, so the text goes into whichever row the last
        // add left current.
        const QModelIndex at = grid->model()->index(grid->dataset()->recNo(), column);
        QVERIFY(grid->model()->setData(at, text));
    }
    // Runs the phrase picker the way a double click does, answering the dialog with answer.
    static std::optional<QString> pickWith(const std::function<void(Tuwordf &)> &answer)
    {
        // The timer fires once the picker's modal loop is running; a failing QVERIFY returns only
        // from the lambda, so the dialog is left open.
        QTimer::singleShot(0, qApp, [answer] {
            auto *dialog = qobject_cast<Tuwordf *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            answer(*dialog);
        });
        // Returns no value when the dialog is left without a choice, as leavingAppendsNothing
        // expects.
        return shellServices().pickPhrase(nullptr);
    }
};

void TestCategories::init()
{
    // Replacing the whole Session keeps state from the previous test out; the company is set to
    // initialCompanyName.
    session() = Session();
    session().company = initialCompanyName();
    session().userNo = session().loginUserNo = QStringLiteral("admin");
    // All six flags on; buttonsFollowRights turns the first three off before building its window.
    windowRights() = RightsFlags{true, true, true, true, true, true};
    registerShellModules();
}

void TestCategories::tabKinds_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("kind");
    QTest::newRow("member") << "學員類別"
                            << "CC";
    QTest::newRow("visit") << "電訪類別"
                           << "CT";
    QTest::newRow("way") << "參加方式"
                         << "TY";
    QTest::newRow("education") << "學歷"
                               << "SC";
    QTest::newRow("relation") << "關係"
                              << "RE";
    // A caption outside the known tabs yields an empty kind.
    QTest::newRow("unknown") << "會員類別"
                             << "";
}

void TestCategories::tabKinds()
{
    QFETCH(QString, caption);
    QFETCH(QString, kind);
    QCOMPARE(categoryKindOfTab(caption), kind);
}

void TestCategories::nextOrderNumbers_data()
{
    QTest::addColumn<QStringList>("orders");
    QTest::addColumn<QString>("next");
    QTest::newRow("empty") << QStringList{} << "1";
    QTest::newRow("after nine") << QStringList{"9"} << "10";
    // Text order would make "9" the highest and give 10; numeric order finds 10 and gives 11.
    QTest::newRow("text order is not number order") << QStringList{"10", "2", "9"} << "11";
    // Blank and non-numeric entries are skipped and " 4 " counts as 4, so the next number is 5.
    QTest::newRow("blank and foreign numbers") << QStringList{"", "abc", " 4 "} << "5";
}

void TestCategories::nextOrderNumbers()
{
    QFETCH(QStringList, orders);
    QFETCH(QString, next);
    QCOMPARE(nextOrderNumber(orders), next);
}

void TestCategories::addSaveAndBlankRowsOnEveryTab()
{
    ORL_FRESH_DB(fresh);
    Tcustype w(nullptr, windowContext());
    QCOMPARE(w.PageControl1->count(), Tcustype::kTabs);
    QCOMPARE(w.kind(), QString("CC"));
    // On each tab: one named row, one untouched row and one of spaces only; after saving, only the
    // named row is stored, with order number 1 and the session's company.
    for (int tab = 0; tab < Tcustype::kTabs; ++tab) {
        w.PageControl1->setCurrentIndex(tab);
        const QString kind = categoryTabs()[size_t(tab)].second;
        QCOMPARE(w.kind(), kind);
        const QString name = QStringLiteral("項目") + kind;
        w.addButtons[size_t(tab)]->click();
        typeCell(w.grids[size_t(tab)], 0, name);
        w.addButtons[size_t(tab)]->click(); // left blank
        w.addButtons[size_t(tab)]->click();
        typeCell(w.grids[size_t(tab)], 0, "   ");
        w.saveButtons[size_t(tab)]->click();
        QCOMPARE(stored("select cat_name, sn, comp from catlog where cat_type = ?", {kind}),
                 QStringList{name + "|1|" + session().company});
        QCOMPARE(catlogNames(kind), QStringList{name});
    }
}

void TestCategories::numbersFollowTheHighestAndOrderNumerically()
{
    ORL_FRESH_DB(fresh);
    const QString comp = session().company;
    // Ten rows numbered 1 to 10, so the next one must be 11.
    for (int i = 1; i <= 10; ++i)
        addCategory(comp, "SC", QStringLiteral("第%1").arg(i), QString::number(i));
    Tcustype w(nullptr, windowContext());
    // Index 3 is the tab that shows the seeded SC rows, as lastOrderNumber reading 10 confirms.
    w.PageControl1->setCurrentIndex(3);
    QCOMPARE(w.lastOrderNumber(), QString("10"));
    w.addButtons[3]->click();
    typeCell(w.grids[3], 0, "第11");
    w.saveButtons[3]->click();
    QCOMPARE(stored("select sn from catlog where cat_name = ?", {"第11"}), QStringList{"11"});
    // The list reads in number order: 2 before 10, the new entry last.
    w.PageControl1->setCurrentIndex(0);
    // Switching away and back reloads the query, so the order read below is the stored order.
    w.PageControl1->setCurrentIndex(3);
    QStringList shown;
    for (int r = 0; r < w.catQuery->recordCount(); ++r)
        shown << w.catQuery->valueAt(r, w.catQuery->fieldIndex("sn")).toString();
    QCOMPARE(shown, (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}));
}

void TestCategories::tabChangeDropsUnsavedRows()
{
    ORL_FRESH_DB(fresh);
    Tcustype w(nullptr, windowContext());
    w.addButtons[0]->click();
    typeCell(w.grids[0], 0, "未存");
    // Leaving the tab and returning discards the typed row: the query is empty and nothing of kind
    // CC reaches the table.
    w.PageControl1->setCurrentIndex(1);
    w.PageControl1->setCurrentIndex(0);
    QVERIFY(w.catQuery->isEmpty());
    QVERIFY(stored("select * from catlog where cat_type = 'CC'").isEmpty());
}

void TestCategories::otherCompaniesStayApart()
{
    ORL_FRESH_DB(fresh);
    // Another company's row with number 7 is neither shown nor counted: this company's first row
    // still gets number 1.
    addCategory("別家", "CC", "別家的類別", "7");
    Tcustype w(nullptr, windowContext());
    QVERIFY(w.catQuery->isEmpty());
    w.addButtons[0]->click();
    typeCell(w.grids[0], 0, "本家");
    w.saveButtons[0]->click();
    QCOMPARE(stored("select comp, cat_name, sn from catlog where cat_type = 'CC' order by comp"),
             (QStringList{"別家|別家的類別|7", session().company + "|本家|1"}));
}

void TestCategories::buttonsFollowRights()
{
    ORL_FRESH_DB(fresh);
    addCategory(session().company, "CC", "舊", "1");
    // With the first three flags off, the buttons are disabled, and the handlers called directly
    // also change nothing: one record and no pending updates.
    windowRights() = RightsFlags{false, false, false, true, true, true};
    Tcustype w(nullptr, windowContext());
    QVERIFY(!w.addButtons[0]->isEnabled());
    QVERIFY(!w.deleteButtons[0]->isEnabled());
    QVERIFY(!w.saveButtons[0]->isEnabled());
    w.addClick();
    w.deleteClick();
    QCOMPARE(w.catQuery->recordCount(), 1);
    QVERIFY(!w.catQuery->hasPendingUpdates());
}

void TestCategories::phraseGroupsAndGroupChange()
{
    ORL_FRESH_DB(fresh);
    const QString comp = session().company;
    {
        // No phrases yet: an empty box and an empty list.
        Tuwordf empty;
        QCOMPARE(empty.ComboBox1->currentText(), QString());
        QVERIFY(empty.catQuery->isEmpty());
    }
    addCategory(comp, kPhraseKind, "請假", "1", "出缺");
    addCategory(comp, kPhraseKind, "遲到", "2", "出缺");
    addCategory(comp, kPhraseKind, "繳費", "3", "帳務");
    addCategory(comp, "CC", "一般", "1", "非詞庫");
    addCategory("別家", kPhraseKind, "別家詞", "1", "別家組");

    // Only this company's phrase groups, each group once; with true, groups of other kinds such as
    // 非詞庫 join, while the other company's group never appears.
    QCOMPARE(phraseGroups(fresh->db(), comp), (QStringList{"出缺", "帳務"}));
    QCOMPARE(phraseGroups(fresh->db(), comp, true), (QStringList{"出缺", "帳務", "非詞庫"}));

    Tuwordf w;
    // The box starts on 帳務, yet the list holds all three phrases, not only that group's.
    QCOMPARE(w.ComboBox1->currentText(), QString("帳務"));
    QCOMPARE(w.catQuery->recordCount(), 3); // every phrase of the company
    w.ComboBox1DropDown();
    QCOMPARE(w.ComboBox1->count(), 3);
    QCOMPARE(w.ComboBox1->currentText(), QString("帳務"));
    // Typing a group name filters the list to its two phrases, 請假 first.
    w.ComboBox1->setEditText("出缺");
    QCOMPARE(w.catQuery->recordCount(), 2);
    QCOMPARE(w.catQuery->text("cat_name"), QString("請假"));
}

void TestCategories::newPhraseRowsAndEmptyRowsDropped()
{
    ORL_FRESH_DB(fresh);
    Tuwordf w;
    // The group is chosen first so the new rows are stored under 新組, with type ot.
    w.ComboBox1->setEditText("新組");
    w.addPhrase();
    typeCell(w.phraseGrid, 1, "第一句");
    w.addPhrase(); // posted empty: gone at once
    w.addPhrase();
    // QTRY_COMPARE waits, because the empty row may be dropped only after further events are
    // processed.
    QTRY_COMPARE(w.catQuery->recordCount(), 2);
    typeCell(w.phraseGrid, 1, "第二句");
    w.sbpostClick();
    QCOMPARE(stored("select comp, cat_type, cat_log, cat_name from catlog order by cat_name"),
             (QStringList{session().company + "|ot|新組|第一句", session().company + "|ot|新組|第二句"}));
    // Deleting the current row (第二句) and posting leaves one row stored.
    w.sbdeleteClick();
    w.sbpostClick();
    QCOMPARE(stored("select count(*) from catlog"), QStringList{"1"});
}

void TestCategories::pickerBuildsOverTheWindowItServes()
{
    // A double click builds the picker over the window of the box, which carries its style sheet.
    // Setting the picker's window flags passes the sheet on: the lookup base's controls get style
    // changes that the picker's own filter sees while its grid is still unmade.
    ORL_FRESH_DB(fresh);
    addCategory(session().company, kPhraseKind, "下週補課", "1", "課務");
    // The window is created and shown so the picker can be built over a window that already
    // carries its style sheet.
    Tbase window(nullptr, windowContext());
    window.FormCreate();
    window.show();
    auto picker = test::constructInUsedStorage<Tuwordf>(&window);
    QCOMPARE(picker->catQuery->recordCount(), 1);
    // Once built, the filter serves the grid: Insert adds a phrase row.
    picker->phraseGrid->DBGrid1->setFocus();
    // Insert on the grid adds one phrase row, taking the count from 1 to 2.
    QTest::keyClick(picker->phraseGrid->DBGrid1, Qt::Key_Insert);
    QCOMPARE(picker->catQuery->recordCount(), 2);
}

void TestCategories::choosingCopiesAndAppends()
{
    ORL_FRESH_DB(fresh);
    addCategory(session().company, kPhraseKind, "下週補課", "1", "課務");

    // Into a one-line box and a memo, each through the window's double-click handler.
    Tbase window(nullptr, windowContext());
    // The always-false where clause opens schedule with its columns but no rows; append then gives
    // the editors one record to bind.
    Dataset ds(fresh->db(), "schedule");
    ds.open("select * from schedule where 1 = 0");
    ds.append();
    DBEdit edit(&window);
    edit.setDataSource(&ds, "sch_title");
    DBMemo memo(&window);
    memo.setDataSource(&ds, "sch_memo");
    // The box already holds text, so the chosen phrase is appended to it, written to the field and
    // copied to the clipboard.
    edit.setText("備註:");

    QTimer::singleShot(0, qApp, [] {
        auto *dialog = qobject_cast<Tuwordf *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->Button2->click();
    });
    window.dbeditclick(&edit);
    QCOMPARE(edit.text(), QString("備註:下週補課"));
    QCOMPARE(ds.text("sch_title"), QString("備註:下週補課"));
    QCOMPARE(QApplication::clipboard()->text(), QString("下週補課"));

    QTimer::singleShot(0, qApp, [] {
        auto *dialog = qobject_cast<Tuwordf *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // On the second page a date is chosen instead; the memo starts empty, so it ends up
        // holding just 2024/03/05.
        dialog->PageControl1->setCurrentIndex(1);
        dialog->MonthCalendar1->setSelectedDate(QDate(2024, 3, 5));
        dialog->Button1->click();
    });
    window.dbeditclick(&memo);
    QCOMPARE(memo.toPlainText(), QString("2024/03/05"));
    QCOMPARE(ds.text("sch_memo"), QString("2024/03/05"));
    QCOMPARE(QApplication::clipboard()->text(), QString("2024/03/05"));
}

void TestCategories::leavingAppendsNothing()
{
    ORL_FRESH_DB(fresh);
    addCategory(session().company, kPhraseKind, "不要", "1", "組");
    // Leaving through BitBtn1 chooses nothing, so the picker returns no value.
    const std::optional<QString> picked = pickWith([](Tuwordf &d) { d.BitBtn1->click(); });
    QVERIFY(!picked);
}

QTEST_MAIN(TestCategories)
#include "tst_categories.moc"

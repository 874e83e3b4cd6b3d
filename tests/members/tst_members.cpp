/*
 * Drives the member window Tnuminput through Qt Test. Each slot builds an empty database with
 * ORL_FRESH_DB and seeds members under two companies. It then calls the toolbar, tab and import
 * handlers directly and compares the list, the form and the stored rows. ScriptedDialogs records
 * every message and scripted answer, and subclasses of it write rows while a question is open, to
 * show that checks run again inside the writing transaction. init resets the session, rights,
 * shell hooks and module registrations before every slot, so no slot depends on another having
 * run.
 */
#include "core/referencedata.h"
#include "core/sheetreader.h"
#include "core/sqldialect.h"
#include "framework/desktop.h"
#include "framework/dialogs.h"
#include "framework/moduleregistry.h"
#include "framework/shellservices.h"
#include "framework/tsbase.h"
#include "members/memberrules.h"
#include "members/members.h"
#include "members/tnuminput.h"
#include "support/layoutcheck.h"
#include "support/rows.h"
#include "support/testdb.h"
#include "support/windowcontext.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QtTest>

#include <xlsxwriter.h>

using namespace orl;
using namespace orl::test;

namespace {

// Rows under kHq are the ones the window lists in these tests; rows under kBranch are seeded only
// to show that the window ignores another company's data, even with equal numbers.
const char *const kHq = "總公司";
const char *const kBranch = "分公司";

// Looks up the connection registered under this name, so seeding statements and assertions reach
// the same database the window reads.
QSqlDatabase db()
{
    return QSqlDatabase::database("CUSConnection1");
}

// Reads the member numbers in the list query's current order, so comparisons also check the sort
// (by number in every case shown).
QStringList listed(const Tnuminput &w)
{
    QStringList out;
    const int f = w.Query1->fieldIndex("cus_no");
    for (int r = 0; r < w.Query1->recordCount(); ++r)
        out << w.Query1->valueAt(r, f).toString();
    return out;
}

// A member sheet as operators keep it; rows are the values under the sixteen headings.
QString writeSheet(const QString &folder, const std::vector<QStringList> &rows, const QString &sheet = "custom",
                   QStringList headings = {})
{
    // Without explicit headings the sheet gets the importer's own column headings in their defined
    // order; passing headings lets a test write a sheet the importer must reject.
    if (headings.isEmpty())
        for (const auto &c : memberrules::importColumns())
            headings << QString::fromUtf8(c.heading);
    // The file name is fixed, so each call overwrites the previous sheet in the folder; the reader
    // checks later in this file rely on this path.
    const QString path = folder + "/members.xlsx";
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    // A first sheet comes before the data sheet, so the reader must find the data by its sheet
    // name rather than by position.
    workbook_add_worksheet(book, "說明");
    lxw_worksheet *ws = workbook_add_worksheet(book, sheet.toUtf8().constData());
    // Headings go in row 0 and data from row 1, matching spreadsheet row 2 onward.
    for (int c = 0; c < headings.size(); ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), headings[c].toUtf8().constData(), nullptr);
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            bool isNumber = false;
            const double d = rows[r][c].toDouble(&isNumber);
            // Text that parses as a number becomes a numeric cell unless it starts with '0'. So
            // "12" is stored as a number while "007" keeps its leading zeros as a string; empty
            // strings write no cell at all, which gives sparse rows.
            if (isNumber && !rows[r][c].startsWith('0'))
                worksheet_write_number(ws, lxw_row_t(r + 1), lxw_col_t(c), d, nullptr);
            else if (!rows[r][c].isEmpty())
                worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c), rows[r][c].toUtf8().constData(), nullptr);
        }
    // The workbook reaches the disk only when it is closed, so the path is returned afterwards.
    workbook_close(book);
    return path;
}

// A workbook written by tools/sheets/make-fixtures.mjs.
QString fixture(const QString &name)
{
    // The macro is a string literal joined at compile time, so fixtures are read from the source
    // tree, not the build folder.
    return QStringLiteral(ORLENTA_SOURCE_DIR "/tests/members/sheets/") + name;
}

QStringList sheetRow(const QString &no, const QString &name, const QString &birth = QString())
{
    // Sixteen entries, one per import heading; only number, name, the telephone at index 5, birth
    // at 8 and mail at 15 are filled, and the rest stay empty cells.
    QStringList row(16);
    row[0] = no;
    row[1] = name;
    row[5] = "02-2345-6789";
    row[8] = birth;
    row[15] = "a@example.tw";
    return row;
}

} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows that the slot of the
// same name fetches with QFETCH.
class TestMembers : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void opensCompanyListAndMember();
    void newMemberDefaultsAndSave();
    void saveRefusals_data();
    void saveRefusals();
    void editUpdatesListRow();
    void deleteRefusals_data();
    void deleteRefusals();
    void deleteNamesEveryReferrerOrDeletes();
    void phoneVisitsSavedAndCancelledWithMember();
    void visitQueriesStayInCompany();
    void searchColumnsWithinCompany_data();
    void searchColumnsWithinCompany();
    void histories();
    void layoutFitsAndShowsWhole();
    void addressIntroducerPictureAndMail();
    void openDocumentNamesMissingModule();
    void introducerLookupAndPrint();
    void importSmallWorkbooks_data();
    void importSmallWorkbooks();
    void importListsProblemRows_data();
    void importListsProblemRows();
    void importIsOneTransaction();
    void sheetReaderFailures();
};

// Qt Test calls init before every test slot, so each test starts with these settings.
void TestMembers::init()
{
    session().company = initialCompanyName();
    // All six rights are granted, so the enabled state of buttons in the tests follows dataset
    // state alone; introducerLookupAndPrint clears the print right to show the other case.
    windowRights() = RightsFlags{true, true, true, true, true, true};
    // An empty program folder leaves no picture folder; addressIntroducerPictureAndMail sets one.
    session().programFolder.clear();
    // A null address picker is why the address button reads as disabled in
    // opensCompanyListAndMember.
    shellServices().pickAddress = nullptr;
    registerMembersModules(); // the member lookup and label dialog as the program offers them
}

void TestMembers::opensCompanyListAndMember()
{
    // Each test gets its own empty database; the `fresh` handle also gives a scratch folder and
    // extra connections.
    ORL_FRESH_DB(fresh);
    // Members are added out of order, so the list coming back as A001 then A002 shows it is sorted
    // by number; A000 belongs to the branch and must not appear.
    addMember(kHq, "A002", "林春嬌", {{"cus_mono", "常來上課"}});
    addMember(kHq, "A001", "陳志明");
    addMember(kBranch, "A000", "他公司");
    // Two catalog entries of type CT belong to kHq and one to kBranch, so the visits grid's pick
    // list must hold only the two kHq captions.
    exec(db(),
         "insert into catlog (cat_name, cat_type, comp, sn) values ('電話', 'CT', ?, '1'), ('來訪', 'CT', ?, "
         "'2'), ('簡訊', 'CT', ?, '1')",
         {kHq, kHq, kBranch});
    Tnuminput w(nullptr, windowContext());
    QCOMPARE(w.windowTitle(), QString("會員資料管理"));
    QCOMPARE(listed(w), (QStringList{"A001", "A002"}));
    QCOMPARE(w.PageControl1->count(), 7);
    QCOMPARE(w.PageControl1->tabText(0), QString("基本資料"));
    // The window opens on the first listed member, and the number is read-only while browsing.
    QCOMPARE(w.cus_no->text(), QString("A001"));
    QVERIFY(w.cus_no->isReadOnly());
    QCOMPARE(w.hisGrid->model()->columns()[2].pickList, (QStringList{"電話", "來訪"}));
    // Moving to A002, the last row, disables next and enables prior; nothing was edited, so save
    // stays disabled.
    w.toolbarsbnextClick();
    QCOMPARE(w.cus_name->text(), QString("林春嬌"));
    QCOMPARE(w.cus_mono->toPlainText(), QString("常來上課"));
    QVERIFY(!w.toolbar->sbnext->isEnabled());
    QVERIFY(w.toolbar->sbprior->isEnabled());
    QVERIFY(!w.toolbar->sbpost->isEnabled());
    // No address wizard in this process: its buttons are off.
    QVERIFY(!w.addButton->isEnabled());
    // The introducer button stays enabled because init registered the member lookup.
    QVERIFY(w.upButton->isEnabled());
}

void TestMembers::newMemberDefaultsAndSave()
{
    ORL_FRESH_DB(fresh);
    addMember(kHq, "A001", "陳志明");
    addMember(kBranch, "B777", "他公司同號");
    Tnuminput w(nullptr, windowContext());
    ScriptedDialogs dlg;
    // Insert mode unlocks the number and date button and disables the list grid, so the cursor
    // cannot leave the unsaved row; date and job get defaults.
    w.toolbarsbinsertClick();
    QVERIFY(!w.cus_no->isReadOnly());
    QVERIFY(w.dateButton->isEnabled());
    QVERIFY(!w.TfrmColorDBGrid1->isEnabled());
    QVERIFY(!w.toolbar->sbinsert->isEnabled());
    QVERIFY(w.toolbar->sbpost->isEnabled() && w.toolbar->sbcancel->isEnabled());
    QCOMPARE(w.cus_date->text(), Session::today());
    QCOMPARE(w.cus_job->text(), QString("在學"));
    // The same number in another company is no clash.
    w.ADOQuery1->setValue("cus_no", "B777");
    w.ADOQuery1->setValue("cus_name", "王小美");
    // The birth is typed as yyyy/mm/dd; the save also derives cus_birth1 as mm/dd, so 1990/05/17
    // is stored with 05/17, and level 1 is filled in.
    w.ADOQuery1->setValue("cus_birth", "1990/05/17");
    w.toolbarsbpostClick();
    // QVERIFY2 prints the last dialog text if any dialog appeared, which explains a failed save.
    QVERIFY2(dlg.shown().empty(), qPrintable(dlg.lastText()));
    QCOMPARE(stored("select cus_no, cus_name, cus_birth1, cus_level, cus_date, cus_job from custom where comp = ? and "
                    "cus_no = 'B777'",
                    {kHq}),
             QStringList{"B777|王小美|05/17|1|" + Session::today() + "|在學"});
    // After the save the list reloads sorted, and the form returns to browse: number read-only,
    // date button off, grid on.
    QCOMPARE(listed(w), (QStringList{"A001", "B777"}));
    QCOMPARE(w.cus_name->text(), QString("王小美"));
    QVERIFY(w.cus_no->isReadOnly());
    QVERIFY(!w.dateButton->isEnabled());
    QVERIFY(w.TfrmColorDBGrid1->isEnabled());
}

void TestMembers::saveRefusals_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("birth");
    QTest::addColumn<QString>("message");
    // A number of only spaces counts as empty, so the check trims before testing.
    QTest::newRow("empty number") << "  "
                                  << ""
                                  << "客戶編號不可以為空!";
    QTest::newRow("duplicate") << "A001"
                               << ""
                               << "客戶編號重覆!";
    // 1990/02/30 has the right shape but no such day exists, so the check validates the calendar,
    // not just the pattern.
    QTest::newRow("not a day") << "A009"
                               << "1990/02/30"
                               << "生日「1990/02/30」不是正確的日期，請以 yyyy/mm/dd 輸入!";
    // A partly typed date with trailing blanks is refused with the same message rather than passed
    // through.
    QTest::newRow("half typed") << "A009"
                                << "1990/05/  "
                                << "生日「1990/05/  」不是正確的日期，請以 yyyy/mm/dd 輸入!";
}

// Every refusal shows the same title, leaves the dataset in Insert so the operator can correct it,
// and writes nothing (the count stays at the one seeded member).
void TestMembers::saveRefusals()
{
    QFETCH(QString, number);
    QFETCH(QString, birth);
    QFETCH(QString, message);
    ORL_FRESH_DB(fresh);
    addMember(kHq, "A001", "陳志明");
    Tnuminput w(nullptr, windowContext());
    ScriptedDialogs dlg;
    w.toolbarsbinsertClick();
    w.ADOQuery1->setValue("cus_no", number);
    w.ADOQuery1->setValue("cus_birth", birth);
    w.toolbarsbpostClick();
    QCOMPARE(dlg.lastText(), message);
    QCOMPARE(dlg.shown().back().title, QString("資料錯誤"));
    QCOMPARE(w.ADOQuery1->state(), Dataset::State::Insert);
    QCOMPARE(stored("select count(*) from custom"), QStringList{"1"});

    // A number longer than its column can't be typed, and is refused should it come another way.
    QCOMPARE(w.cus_no->maxLength(), 50);
    // The rule is also called directly with a 51-character number, one past the 50-character
    // column; value_or turns a missing refusal into an empty string, which would fail the
    // comparison.
    QCOMPARE(memberrules::saveRefusal(db(), kHq, QString(51, 'X'), QString(), true).value_or(QString()),
             QString("會員編號最多只能輸入 50 個字!"));
}

void TestMembers::editUpdatesListRow()
{
    ORL_FRESH_DB(fresh);
    addMember(kHq, "A001", "陳志明");
    Tnuminput w(nullptr, windowContext());
    ScriptedDialogs dlg;
    // Setting a field through the dataset starts an edit, which disables the list grid.
    w.ADOQuery1->setValue("cus_tel1", "02-1111");
    QVERIFY(!w.TfrmColorDBGrid1->isEnabled()); // the cursor stays until saved or cancelled
    // Cancel restores the stored value, which was empty.
    w.toolbarsbcancelClick();
    QCOMPARE(w.cus_tel1->text(), QString());
    w.ADOQuery1->setValue("cus_tel1", "02-2222");
    // The window must be shown for setFocus and the key clicks to reach the birth editor.
    w.show();
    w.cus_birth->setFocus();
    w.cus_birth->setCursorPosition(0);
    // Only digits are typed; the editor's mask supplies the slashes, giving 2001/12/03.
    QTest::keyClicks(w.cus_birth, "20011203");
    QCOMPARE(w.ADOQuery1->text("cus_birth"), QString("2001/12/03"));
    // Another desk changes another field of the same member meanwhile.
    exec(fresh->otherConnection("deskA"), "update custom set cus_mail = 'a@example.com' where cus_no = 'A001'");
    // The save succeeds without a message, and the stored row keeps both this window's telephone
    // and birth and the other desk's mail.
    w.toolbarsbpostClick();
    QVERIFY(dlg.shown().empty());
    QCOMPARE(stored("select cus_tel1, cus_birth1, cus_mail from custom"), QStringList{"02-2222|12/03|a@example.com"});
    // The form and the list show the member as stored.
    QCOMPARE(w.Query1->text("cus_tel1"), QString("02-2222"));
    QCOMPARE(w.ADOQuery1->text("cus_mail"), QString("a@example.com"));
    QCOMPARE(w.Query1->text("cus_mail"), QString("a@example.com"));
}

void TestMembers::deleteRefusals_data()
{
    // Each statement takes company, document number and member number.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("refusal");
    // Six kinds of referring rows, each with its own refusal text; the fee bill and charge
    // document statements fix a type value in the row.
    QTest::newRow("enrolment") << "insert into student_class (comp, class_no, class_userno) values (?, ?, ?)"
                               << "已有報名紀錄不可刪除!";
    QTest::newRow("fee bill") << "insert into stock_m (comp, stock_type, stock_no, stock_ip) values (?, '會費', ?, ?)"
                              << "已有會費不可刪除!";
    QTest::newRow("agreement") << "insert into rent_m (comp, rent_no, rent_ip) values (?, ?, ?)"
                               << "已有會費合約不可刪除!";
    QTest::newRow("charge document")
        << "insert into service_m (comp, ser_type, ser_no, ser_ip) values (?, '銷售', ?, ?)"
        << "已有收費或報名單據不可刪除!";
    QTest::newRow("prepayment") << "insert into premoney (comp, par_no, par_ip) values (?, ?, ?)"
                                << "已有預收款不可刪除!";
    QTest::newRow("activity") << "insert into student_active (comp, class_no, class_userno) values (?, ?, ?)"
                              << "已有活動紀錄不可刪除!";
}

// The refusal is shown before the question, and again when another operator adds a referring row
// while the question is open: the check runs inside the deleting transaction.
void TestMembers::deleteRefusals()
{
    QFETCH(QString, sql);
    QFETCH(QString, refusal);
    ORL_FRESH_DB(fresh);
    addMember(kHq, "A001", "有往來");
    addMember(kHq, "A002", "他人");
    // Rows of another member or another company don't count.
    exec(db(), sql, {kHq, "D1", "A002"});
    exec(db(), sql, {kBranch, "D2", "A001"});
    Tnuminput w(nullptr, windowContext());
    {
        // Answers yes to the delete question, but first inserts a referring row for A001 through
        // the shared connection, as another operator would while the question is open.
        struct MeanwhileDialogs : ScriptedDialogs {
            QString sql;
            bool question(QWidget *p, const QString &title, const QString &text, MsgIcon icon) override
            {
                ScriptedDialogs::question(p, title, text, icon);
                exec(db(), sql, {kHq, "D3", "A001"});
                return true;
            }
        } dlg;
        dlg.sql = sql;
        w.toolbarsbdeleteClick();
        // At first only rows of A002 or of the branch exist, so the question appears; the refusal
        // that follows comes from the check repeated inside the deleting transaction after D3 was
        // added.
        QCOMPARE(dlg.texts(), (QStringList{"確定要刪除嗎?", refusal}));
        QCOMPARE(dlg.shown().back().title, QString("資料錯誤"));
    }
    // Both members remain, the form still shows A001, and a refused delete leaves no pending
    // changes.
    QCOMPARE(stored("select cus_no from custom order by cus_no"), (QStringList{"A001", "A002"}));
    QCOMPARE(w.cus_no->text(), QString("A001"));
    QVERIFY(!w.hasUnsavedChanges());
    // The meanwhile dialogs went out of scope; with D3 now stored, a plain delete is refused
    // before any question is asked.
    ScriptedDialogs dlg;
    w.toolbarsbdeleteClick();
    QCOMPARE(dlg.texts(), QStringList{refusal});
}

void TestMembers::deleteNamesEveryReferrerOrDeletes()
{
    ORL_FRESH_DB(fresh);
    addMember(kHq, "A001", "上課又繳費");
    addMember(kHq, "A002", "只有電訪");
    exec(db(), "insert into student_class (comp, class_no, class_userno) values (?, 'C1', 'A001')", {kHq});
    exec(db(), "insert into stock_m (comp, stock_type, stock_no, stock_ip) values (?, '會費', 'F1', 'A001')", {kHq});
    exec(db(), "insert into cushis (comp, cus_no, his_date) values (?, 'A002', '2024/01/02')", {kHq});
    Tnuminput w(nullptr, windowContext());
    ScriptedDialogs dlg;
    w.toolbarsbdeleteClick();
    // A member with several kinds of referrers gets one message naming each kind on its own line,
    // enrolment before fee.
    QCOMPARE(dlg.lastText(), QString("已有報名紀錄不可刪除!\n已有會費不可刪除!"));
    w.toolbarsbnextClick();
    w.toolbarsbdeleteClick(); // unscripted question: No
    QCOMPARE(dlg.lastText(), QString("確定要刪除嗎?"));
    QCOMPARE(stored("select count(*) from custom"), QStringList{"2"});
    // The next question will be answered yes, so this delete goes through.
    dlg.answerYes();
    w.toolbarsbdeleteClick();
    // Only A002 is removed, and the list and form move back to A001.
    QCOMPARE(stored("select cus_no from custom order by cus_no"), QStringList{"A001"});
    QCOMPARE(listed(w), QStringList{"A001"});
    QCOMPARE(w.cus_no->text(), QString("A001"));
    // Phone visits are notes about the member, not documents: they stay.
    QCOMPARE(stored("select count(*) from cushis"), QStringList{"1"});
}

void TestMembers::phoneVisitsSavedAndCancelledWithMember()
{
    ORL_FRESH_DB(fresh);
    addMember(kHq, "A001", "陳志明");
    Tnuminput w(nullptr, windowContext());
    ScriptedDialogs dlg;
    // Adds a visit row at index 0 with today's date; column 1 holds the attendee (stored as
    // his_att) and column 3 the content.
    w.hisAddClick();
    QVERIFY(w.toolbar->sbpost->isEnabled()); // a visit alone enables saving
    QAbstractItemModel *m = w.hisGrid->model();
    QVERIFY(m->setData(m->index(0, 1), "陳媽媽"));
    QVERIFY(m->setData(m->index(0, 3), "詢問暑期班"));
    w.hisAddClick();
    QVERIFY(m->setData(m->index(1, 0), "")); // posted without a date: not kept
    // Cancel discards both pending visits; nothing was written before it.
    w.toolbarsbcancelClick();
    QCOMPARE(w.cushisQuery->recordCount(), 0);
    QCOMPARE(stored("select count(*) from cushis"), QStringList{"0"});

    w.hisAddClick();
    QVERIFY(m->setData(m->index(0, 1), "陳媽媽"));
    w.hisAddClick();
    QVERIFY(m->setData(m->index(1, 0), ""));
    // The save writes only the dated visit, stamped with the company, member number and member
    // name.
    w.toolbarsbpostClick();
    QVERIFY2(dlg.shown().empty(), qPrintable(dlg.lastText()));
    QCOMPARE(stored("select comp, cus_no, his_date, his_att, cus_name from cushis"),
             QStringList{QString("總公司|A001|%1|陳媽媽|陳志明").arg(Session::today())});
    QCOMPARE(w.cushisQuery->recordCount(), 1);
    // Once saved, nothing is pending, so save turns off again.
    QVERIFY(!w.toolbar->sbpost->isEnabled());

    // Deleting a visit waits for the save too.
    w.hisDeleteClick();
    QVERIFY(w.toolbar->sbpost->isEnabled() && w.toolbar->sbcancel->isEnabled());
    QCOMPARE(stored("select count(*) from cushis"), QStringList{"1"});
    w.toolbarsbpostClick();
    QCOMPARE(stored("select count(*) from cushis"), QStringList{"0"});

    // Visits entered with a new member are written with its number, in the same save.
    w.toolbarsbinsertClick();
    // The new member's number is set before the visit is added, and the save writes both.
    w.ADOQuery1->setValue("cus_no", "A002");
    w.hisAddClick();
    QVERIFY(m->setData(m->index(0, 1), "本人"));
    w.toolbarsbpostClick();
    QVERIFY2(dlg.shown().empty(), qPrintable(dlg.lastText()));
    QCOMPARE(stored("select cus_no, his_att from cushis"), QStringList{"A002|本人"});
}

void TestMembers::visitQueriesStayInCompany()
{
    ORL_FRESH_DB(fresh);
    addMember(kHq, "A001", "陳志明");
    addMember(kBranch, "A001", "同號他人");
    // Three visits belong to kHq; the branch visit falls on 2024/03/01, exactly the lower bound
    // used below, so it would show up if the query ignored the company.
    for (const auto &[comp, date] : std::vector<std::pair<const char *, const char *>>{
             {kHq, "2024/01/10"}, {kHq, "2024/03/05"}, {kHq, "2024/06/30"}, {kBranch, "2024/03/01"}})
        exec(db(), "insert into cushis (comp, cus_no, his_date) values (?, 'A001', ?)", {comp, date});
    Tnuminput w(nullptr, windowContext());
    QCOMPARE(w.cushisQuery->recordCount(), 3);
    auto dates = [&w] {
        QStringList out;
        for (int r = 0; r < w.cushisQuery->recordCount(); ++r)
            out << w.cushisQuery->valueAt(r, w.cushisQuery->fieldIndex("his_date")).toString();
        return out;
    };
    w.hisFrom->setText("2024/03/01");
    w.hisQueryClick();
    QCOMPARE(dates(), (QStringList{"2024/03/05", "2024/06/30"}));
    // Adding an upper bound narrows the range to the one visit between the two dates.
    w.hisTo->setText("2024/05/31");
    w.hisQueryClick();
    QCOMPARE(dates(), QStringList{"2024/03/05"});
    // With both bounds empty the query has no date limits and returns all three kHq visits.
    w.hisFrom->clear();
    w.hisTo->clear();
    w.hisQueryClick();
    QCOMPARE(dates().size(), 3);
}

void TestMembers::searchColumnsWithinCompany_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    // Each row names the text typed into the search box and the kHq members expected, in list
    // order.
    QTest::newRow("number") << "002" << QStringList{"M002"};
    QTest::newRow("name") << "春" << QStringList{"M002"};
    QTest::newRow("birthday") << "05/17" << QStringList{"M003"};
    QTest::newRow("telephone") << "2345" << QStringList{"M001"};
    QTest::newRow("address") << "中山路" << QStringList{"M001", "M003"};
    QTest::newRow("alias") << "Amy" << QStringList{"M004"};
    // The percent sign is matched as a literal character, found only in M004's alias, rather than
    // acting as an SQL wildcard.
    QTest::newRow("wildcard is literal") << "%" << QStringList{"M004"};
    QTest::newRow("mobile") << "0912" << QStringList{"M002"};
    // "000-1" matches the middle of 0912-000-111, whether compared as text or as digits.
    QTest::newRow("middle of the mobile") << "000-1" << QStringList{"M002"};
    // Telephone numbers compare by their digits, however either side writes them.
    QTest::newRow("mobile typed without dashes") << "0912000111" << QStringList{"M002"};
    QTest::newRow("mobile typed with spaces") << "0912 000 111" << QStringList{"M002"};
    QTest::newRow("dashes typed, stored without") << "0933-777" << QStringList{"M004"};
    QTest::newRow("telephone typed with brackets") << "(02)2345-6789" << QStringList{"M001"};
    // A letter among digits makes the search plain text, and no member contains "0912a".
    QTest::newRow("digits and a letter are text") << "0912a" << QStringList{};
    // An empty search lists every kHq member; M005 never appears because it belongs to kBranch,
    // though it shares name text, address and mobile digits.
    QTest::newRow("empty lists all") << "" << QStringList{"M001", "M002", "M003", "M004"};
}

void TestMembers::searchColumnsWithinCompany()
{
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    ORL_FRESH_DB(fresh);
    addMember(kHq, "M001", "陳志明", {{"cus_tel1", "02-2345-6789"}});
    exec(db(), "update custom set cus_add = '台中市中山路1號' where cus_no = 'M001'");
    addMember(kHq, "M002", "林春嬌", {{"cus_tel2", "0912-000-111"}});
    addMember(kHq, "M003", "黃美玲", {{"cus_birth", "1988/05/17"}});
    exec(db(), "update custom set cus_add = '中山路2號' where cus_no = 'M003'");
    addMember(kHq, "M004", "張家豪", {{"cus_ename", "Amy 100%"}, {"cus_tel2", "0933777888"}});
    addMember(kBranch, "M005", "林春嬌分店", {{"cus_add", "中山路3號"}, {"cus_tel2", "0912000111"}});
    Tnuminput w(nullptr, windowContext());
    // Text is typed into the toolbar box, then the search button's handler is run.
    w.toolbar->Edit1->setText(text);
    w.toolbarSpeedButton10Click();
    QCOMPARE(listed(w), found);
}

void TestMembers::histories()
{
    ORL_FRESH_DB(fresh);
    addMember(kHq, "A001", "陳志明");
    addMember(kHq, "A002", "林春嬌", {{"cus_up", "A001"}});
    exec(db(), "update custom set cus_att = '林春嬌', cus_rel = '朋友' where cus_no = 'A002'");
    // B001 names A001 as introducer but lies in the branch, so the downline list must hold only
    // A002.
    addMember(kBranch, "B001", "他公司下線", {{"cus_up", "A001"}});
    exec(db(),
         "insert into student_class (comp, class_no, class_name, class_date, class_userno) values "
         "(?, 'C2', '樂理', '2024/02/01', 'A001'), (?, 'C1', '鋼琴', '2024/01/01', 'A001'), "
         "(?, 'C9', '他公司課', '2024/01/01', 'A001')",
         {kHq, kHq, kBranch});
    exec(db(),
         "insert into service_m (comp, ser_no, ser_type, ser_date, ser_ip) values "
         "(?, 'S2', '報名', '2024/04/01', 'A001'), (?, 'S1', '銷售', '2024/02/01', 'A001')",
         {kHq, kHq});
    exec(db(),
         "insert into stock_m (comp, stock_type, stock_no, stock_date, stock_ip, stock_total) values "
         "(?, '會費', 'F2', '2024/06/01', 'A001', 1000), (?, '會費', 'F1', '2024/01/01', 'A001', 1000), "
         "(?, '貨款', 'G1', '2024/01/01', 'A001', 5)",
         {kHq, kHq, kHq});
    Tnuminput w(nullptr, windowContext());
    // Only the two kHq classes are listed, earliest first, so C1 on 2024/01/01 leads.
    QCOMPARE(w.classQuery->recordCount(), 2);
    QCOMPARE(w.classQuery->valueAt(0, w.classQuery->fieldIndex("class_name")).toString(), QString("鋼琴"));
    // The open document button is off until the service query returns a row.
    QVERIFY(!w.openDocButton->isEnabled());
    w.serFrom->setText("2024/03/01");
    // From 2024/03/01 only S2 on 2024/04/01 remains.
    w.serQueryClick();
    QCOMPARE(w.serviceQuery->recordCount(), 1);
    QVERIFY(w.openDocButton->isEnabled());
    w.serFrom->clear();
    w.serQueryClick();
    // Without a bound both documents return, earliest first, so S1 is current.
    QCOMPARE(w.serviceQuery->text("ser_no"), QString("S1"));
    w.feeQueryClick();
    // Only stock rows of the fee type count, so G1 is excluded; F1 comes first by date.
    QCOMPARE(w.feeQuery->recordCount(), 2);
    QCOMPARE(w.feeQuery->text("stock_no"), QString("F1"));
    w.downQueryClick();
    QCOMPARE(w.downQuery->recordCount(), 1);
    QCOMPARE(w.downQuery->text("cus_att"), QString("林春嬌"));
    // Amounts stand on the right, dates and numbers of documents on the left.
    auto alignment = [](TfrmColorDBGrid *grid, int column) {
        // Keeps only the horizontal bits of the alignment role, so the vertical alignment does not
        // affect the comparison.
        return Qt::Alignment(grid->model()->index(0, column).data(Qt::TextAlignmentRole).toInt()) &
               Qt::AlignHorizontal_Mask;
    };
    for (int column : {1, 3})
        QCOMPARE(alignment(w.feeGrid, column), Qt::AlignRight);
    for (int column : {0, 2, 4})
        QCOMPARE(alignment(w.feeGrid, column), Qt::AlignLeft);
    for (int column : {3, 4, 5, 6, 7})
        QCOMPARE(alignment(w.serviceGrid, column), Qt::AlignRight);
    QCOMPARE(alignment(w.serviceGrid, 2), Qt::AlignLeft);
}

// The window fits a 1366 x 768 screen below the menu and above the window bar, and nothing in it
// is cut: the mail box holds an address, the calendar button of the visits its caption, the
// import panel its title.
void TestMembers::layoutFitsAndShowsWhole()
{
    ORL_FRESH_DB(fresh);
    addMember(kHq, "A001", "陳志明");
    Tnuminput w(nullptr, windowContext());
    w.show();
    QApplication::processEvents();
    // A height of at most 640 pixels is the space left on the screen described above.
    QVERIFY2(w.height() <= 640, qPrintable(QString::number(w.height())));
    // cutWidgets lists widgets whose content is clipped; the list is printed on failure.
    QVERIFY2(orl::test::cutWidgets(&w).isEmpty(), qPrintable(orl::test::cutWidgets(&w).join('\n')));
    const QString mail = "chen.zhiming@example.com.tw";
    // The mail box must be wider than a long address with 12 pixels to spare.
    QVERIFY(w.cus_mail->width() > w.cus_mail->fontMetrics().horizontalAdvance(mail) + 12);
    QCOMPARE(w.hisDateButton->text(), QString("電訪日期日曆"));

    // The import panel is checked separately, because it is only laid out once shown.
    w.importButton->click();
    QApplication::processEvents();
    QVERIFY(w.importPanel->autoFillBackground());
    const QList<QLabel *> labels = w.importPanel->findChildren<QLabel *>();
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels[0]->text(), QString("EXCEL資料"));
    QVERIFY(w.importPanel->rect().contains(labels[0]->geometry()));
    QVERIFY2(orl::test::cutWidgets(&w).isEmpty(), qPrintable(orl::test::cutWidgets(&w).join('\n')));
}

void TestMembers::addressIntroducerPictureAndMail()
{
    ORL_FRESH_DB(fresh);
    addMember(kHq, "A001", "陳志明");
    addMember(kHq, "A002", "林春嬌");
    shellServices().pickAddress = [](QWidget *) { return AddressPick{"台北市中正區重慶南路一段122號", "100"}; };
    shellServices().pickMember = [](QWidget *) { return std::optional<PickedMember>(PickedMember{"A002", "林春嬌"}); };
    session().programFolder = fresh->folder();
    QDir(fresh->folder()).mkpath("image");
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::red);
    // One picture sits inside the picture folder and one outside it, to show which one a member
    // may keep.
    QVERIFY(img.save(fresh->folder() + "/image/a001.png"));
    QVERIFY(img.save(fresh->folder() + "/outside.png"));

    Tnuminput w(nullptr, windowContext());
    ScriptedDialogs dlg;
    QVERIFY(w.addButton->isEnabled() && w.upButton->isEnabled());
    // The two address clicks fill both address fields from the same pick, and the zip code is
    // stored as well.
    w.addressClick(true);
    w.addressClick(false);
    w.upButtonClick();
    dlg.answerFile(fresh->folder() + "/outside.png");
    // A file outside the picture folder is refused with a message naming that folder.
    w.picButtonClick();
    QVERIFY(dlg.lastText().contains("圖片資料夾"));
    dlg.clear();
    dlg.answerFile(fresh->folder() + "/image/a001.png");
    w.picButtonClick();
    // A picture from inside the folder is shown, and only its file name is stored.
    QVERIFY(w.Image1->isVisibleTo(&w));
    dlg.clear();
    w.toolbarsbpostClick();
    QVERIFY2(dlg.shown().empty(), qPrintable(dlg.lastText()));
    QCOMPARE(stored("select cus_add, cus_zip, cus_add1, cus_up, cus_upname, cus_pic from custom where cus_no = 'A001'"),
             QStringList{"台北市中正區重慶南路一段122號|100|台北市中正區重慶南路一段122號|A002|林春嬌|a001.png"});

    // A cancelled wizard changes nothing; a stored path never reaches outside the picture folder.
    shellServices().pickAddress = [](QWidget *) { return AddressPick{}; };
    w.addressClick(true);
    QCOMPARE(w.ADOQuery1->state(), Dataset::State::Browse);
    QCOMPARE(picturePath("a001.png"), fresh->folder() + "/image/a001.png");
    QCOMPARE(picturePath("../outside.png"), QString());
    QCOMPARE(picturePath(fresh->folder() + "/outside.png"), QString());
    QCOMPARE(picturePath("gone.png"), QString());

    QCOMPARE(mailUrl("a b@example.tw?cc=x@y.z").toString(QUrl::FullyEncoded),
             QString("mailto:a%20b@example.tw%3Fcc=x@y.z"));
}

void TestMembers::openDocumentNamesMissingModule()
{
    ORL_FRESH_DB(fresh);
    addMember(kHq, "A001", "陳志明");
    exec(db(), "insert into service_m (comp, ser_no, ser_type, ser_ip) values (?, 'S1', '報名', 'A001')", {kHq});
    Tnuminput w(nullptr, windowContext());
    ScriptedDialogs dlg;
    w.serQueryClick();
    QCOMPARE(w.serviceQuery->recordCount(), 1);
    w.openDocClick();
    // The expected text takes the module's caption from the module table, so the message names the
    // missing window by the caption the program shows.
    QCOMPARE(dlg.lastText(), QString("「%1」尚未提供，無法調閱這張單據。").arg([] {
        for (const auto &m : moduleEntries())
            if (m.formName == "service")
                return m.caption;
        return QString();
    }()));
    // Once the module is there, the document number is handed over and the shell opens it.
    modules().add("service", [](QWidget *, const ModuleContext &) { return nullptr; });
    QStringList opened;
    shellServices().openModule = [&opened](const QString &win, const QString &code, const QString &kind,
                                           const QString &document) {
        // Records each open request as window/code/kind/document; the expected entry has an empty
        // kind and document number S1.
        opened << win + "/" + code + "/" + kind + "/" + document;
    };
    shellServices().refreshBar = [&opened] { opened << "bar"; };
    w.openDocClick();
    QCOMPARE(opened, (QStringList{"service/C04//S1", "bar"}));
    // The registration and the shell hooks are removed again, so later tests see no service
    // module.
    modules().remove("service");
    shellServices().openModule = nullptr;
    shellServices().refreshBar = nullptr;
}

void TestMembers::introducerLookupAndPrint()
{
    ORL_FRESH_DB(fresh);
    addMember(kHq, "A001", "陳志明");
    addMember(kHq, "A002", "林春嬌", {{"cus_att", "林春嬌媽媽"}});
    Tnuminput w(nullptr, windowContext());
    ScriptedDialogs dlg;
    // The member lookup closes on a double click of A002.
    QTimer::singleShot(0, [] {
        auto *lookup = qobject_cast<Tsbase *>(QApplication::activeModalWidget());
        QVERIFY(lookup);
        QVERIFY(lookup->query()->locate("cus_no", "A002"));
        lookup->DBGrid1DblClick(lookup->query()->recNo());
    });
    w.upButtonClick();
    QCOMPARE(w.cus_up->text(), QString("A002"));
    // The introducer name comes from A002's cus_att, not from cus_name, and the member enters
    // Edit.
    QCOMPARE(w.cus_upname->text(), QString("林春嬌媽媽"));
    QCOMPARE(w.ADOQuery1->state(), Dataset::State::Edit);
    w.toolbarsbpostClick();
    QCOMPARE(stored("select cus_up, cus_upname from custom where cus_no = 'A001'"), QStringList{"A002|林春嬌媽媽"});
    // Leaving the lookup clears the introducer.
    QTimer::singleShot(0, [] {
        if (auto *lookup = qobject_cast<Tsbase *>(QApplication::activeModalWidget()))
            lookup->BitBtn1Click();
    });
    w.upButtonClick();
    QCOMPARE(w.cus_up->text(), QString());
    QCOMPARE(w.cus_upname->text(), QString());
    // Cancel drops the cleared introducer, leaving the saved A002.
    w.toolbarsbcancelClick();

    // Print opens the label dialog, then the main window's bar is rebuilt.
    QStringList calls;
    shellServices().memberLabels = [&calls](QWidget *) { calls << "labels"; };
    shellServices().refreshBar = [&calls] { calls << "bar"; };
    // Button states are recomputed after the cancel, so print shows as enabled before it is
    // clicked.
    w.CheckBtnState();
    QVERIFY(w.toolbar->sbprint->isEnabled());
    w.toolbarsbprintClick();
    QCOMPARE(calls, (QStringList{"labels", "bar"}));
    // Registers the member modules again, which puts back the registrations this test overrode.
    registerMembersModules();
    shellServices().refreshBar = nullptr;
    windowRights().print = false;
    // A window built without the print right keeps the print button disabled.
    Tnuminput noPrint(nullptr, windowContext());
    QVERIFY(!noPrint.toolbar->sbprint->isEnabled());
}

void TestMembers::importSmallWorkbooks_data()
{
    QTest::addColumn<QString>("file");
    // The .xls keeps its workbook in the compound file's mini stream.
    QTest::newRow("xls") << "members-small.xls";
    QTest::newRow("xlsx") << "members-small.xlsx";
    QTest::newRow("odd headings, xls") << "members-headings.xls";
    QTest::newRow("odd headings, xlsx") << "members-headings.xlsx";
}

void TestMembers::importSmallWorkbooks()
{
    QFETCH(QString, file);
    ORL_FRESH_DB(fresh);
    Tnuminput w(nullptr, windowContext());
    ScriptedDialogs dlg;
    // Shows the import panel; the next file dialog is scripted to return the fixture.
    w.importButton->click();
    dlg.answerFile(fixture(file));
    w.importChooseClick();
    w.importRunClick();
    const QString sql = "select cus_no, cus_name, cus_ename, cus_add, cus_tel1, cus_tel2, cus_birth, cus_birth1, "
                        "cus_sex, cus_type, cus_job, cus_mail, cus_level, cus_date from custom where comp = ? "
                        "order by cus_no";
    if (file.startsWith("members-small")) {
        // The first entry is the file dialog, so mid(1) checks that the only later message is the
        // count; clean rows ask no question.
        QCOMPARE(dlg.texts().mid(1), QStringList{"新增 3 筆會員。"}); // after the file dialog, nothing asked
        QCOMPARE(
            stored(sql, {kHq}),
            (QStringList{"1002|陳美玲|||02-2345-6789||1985/12/01|12/01|女||||1|",
                         "M001|王小明||臺北市中山區一江街21號||0912-345-678|1990/05/17|05/17||||ming@example.tw|1|",
                         "M003|Lee, Anna|安娜|||||||一般|在職||1|"}));
        // 1002 comes back as text although it may be a numeric cell, and it sorts before the
        // letters.
        QCOMPARE(listed(w), (QStringList{"1002", "M001", "M003"}));
    } else {
        QCOMPARE(dlg.texts().mid(1), QStringList{"新增 1 筆會員。"});
        // The headings differ from the standard ones, yet the one member still reaches the right
        // columns.
        QCOMPARE(stored(sql, {kHq}), QStringList{"H001|張三||臺中市西區民生路1號||||||||zhang@example.tw|1|"});
    }
    // The panel closes after a successful import.
    QVERIFY(!w.importPanel->isVisibleTo(&w));
}

void TestMembers::importListsProblemRows_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xls") << "members-problems.xls";
    QTest::newRow("xlsx") << "members-problems.xlsx";
}

// Every row is checked before anything is written; the problem rows are listed by the numbers the
// spreadsheet shows (its row 6 is empty), and the operator imports the rest or cancels.
void TestMembers::importListsProblemRows()
{
    QFETCH(QString, file);
    ORL_FRESH_DB(fresh);
    addMember(kHq, "A001", "已在名單");
    // P004 exists only in the branch, so importing P004 into kHq is no clash.
    addMember(kBranch, "P004", "他公司同號");
    Tnuminput w(nullptr, windowContext());
    ScriptedDialogs dlg;
    w.importFile->setText(fixture(file));
    w.importRunClick(); // unscripted question: No
    const QString question = "下列 5 列有問題，不會匯入：\n\n"
                             "第 3 列：「連絡地址」超過 50 個字\n"
                             "第 4 列：生日「1990/13/01」不是日期\n"
                             "第 7 列：編號 P001 與第 2 列重複\n"
                             "第 8 列：編號空白\n"
                             "第 9 列：編號 A001 已有會員\n\n"
                             "要略過這些列，匯入其餘 3 筆會員嗎?";
    QCOMPARE(dlg.texts(), QStringList{question});
    // Declining the question writes nothing; only the seeded A001 remains.
    QCOMPARE(stored("select count(*) from custom where comp = ?", {kHq}), QStringList{"1"});

    dlg.clear();
    dlg.answerYes();
    w.importRunClick();
    // Answering yes imports the three clean rows and reports both counts: 3 added, 5 skipped.
    QCOMPARE(dlg.texts(), (QStringList{question, "新增 3 筆會員，略過 5 列。"}));
    QCOMPARE(stored("select cus_no, cus_name, cus_birth from custom where comp = ? order by cus_no", {kHq}),
             (QStringList{"A001|已在名單|", "P001|林一|1991/01/02", "P004|林四|", "P009|林九|1999/09/09"}));

    // Again: every row is a problem now, and nothing is asked.
    dlg.clear();
    // The three rows just imported now clash with themselves, so all 8 rows (5 + 3) are problems
    // and a single message replaces the question.
    w.importRunClick();
    QCOMPARE(dlg.texts().size(), 1);
    QVERIFY(dlg.lastText().startsWith("沒有可匯入的會員，下列 8 列都有問題："));
    QVERIFY(dlg.lastText().contains("第 10 列：編號 P009 已有會員"));
}

// The rows are written in one transaction, and what the plan relied on is checked again inside it.
void TestMembers::importIsOneTransaction()
{
    ORL_FRESH_DB(fresh);
    Tnuminput w(nullptr, windowContext());
    // Answers yes to the import question, but first adds P009 as another operator would, so the
    // plan made before the question is out of date.
    struct MeanwhileDialogs : ScriptedDialogs {
        bool question(QWidget *p, const QString &title, const QString &text, MsgIcon icon) override
        {
            ScriptedDialogs::question(p, title, text, icon);
            addMember(kHq, "P009", "另一位操作員剛加的");
            return true;
        }
    } dlg;
    w.importFile->setText(fixture("members-problems.xlsx"));
    w.importRunClick();
    // The whole import is abandoned, and the message names the number that clashed.
    QCOMPARE(dlg.lastText(), QString("編號 P009 剛由其他使用者新增，沒有匯入任何會員。請重新轉入。"));
    QCOMPARE(dlg.shown().back().title, QString("資料錯誤"));
    // Only the other operator's P009 is stored; none of the file's rows were kept.
    QCOMPARE(stored("select cus_no from custom"), QStringList{"P009"});
}

void TestMembers::sheetReaderFailures()
{
    ORL_FRESH_DB(fresh);
    Tnuminput w(nullptr, windowContext());
    ScriptedDialogs dlg;
    // Clears the recorded dialogs, runs the import on the given path and returns the last message
    // shown.
    auto importing = [&](const QString &path) {
        dlg.clear();
        w.importFile->setText(path);
        w.importRunClick();
        return dlg.lastText();
    };
    // A sheet under the wrong name is refused with a message naming the sheet the importer
    // expects.
    QVERIFY(importing(writeSheet(fresh->folder(), {sheetRow("A1", "x")}, "members")).contains("custom"));
    // A sheet with only two headings is refused with a message naming a heading it lacks.
    QVERIFY(importing(writeSheet(fresh->folder(), {{"A1", "x"}}, "custom", {"編號", "姓名"})).contains("法名"));
    QFile junk(fresh->folder() + "/junk.xls");
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a workbook at all");
    junk.close();
    // Unreadable content and a missing file both end in the same format error message.
    QVERIFY(importing(junk.fileName()).startsWith("EXCEL資格式錯誤"));
    QVERIFY(importing(fresh->folder() + "/missing.xlsx").startsWith("EXCEL資格式錯誤"));
    // A small workbook cut short: its directory points past the end of the file.
    QFile small(fixture("members-small.xls"));
    QVERIFY(small.open(QIODevice::ReadOnly));
    QFile cut(fresh->folder() + "/cut.xls");
    QVERIFY(cut.open(QIODevice::WriteOnly));
    // Only the first 1536 bytes of a valid workbook are kept.
    cut.write(small.read(1536));
    cut.close();
    QVERIFY(importing(cut.fileName()).startsWith("EXCEL資格式錯誤,請重新確認Excel資料!"));
    QCOMPARE(dlg.shown().back().title, QString("資料錯誤"));
    // None of the failures wrote a member.
    QCOMPARE(stored("select count(*) from custom"), QStringList{"0"});

    // The reader on its own: headings, rows, sparse cells and numbers as text.
    const SheetTable t =
        readSheet(writeSheet(fresh->folder(), {sheetRow("007", "龐德"), sheetRow("12", "")}), "custom");
    QCOMPARE(t.headings.size(), 16);
    QCOMPARE(t.rows.size(), size_t(2));
    QCOMPARE(SheetTable::cell(t.rows[0], 0), QString("007"));
    // A numeric cell reads back as "12", with no decimal part.
    QCOMPARE(SheetTable::cell(t.rows[1], 0), QString("12"));
    QCOMPARE(SheetTable::cell(t.rows[1], 1), QString());
    QCOMPARE(SheetTable::cell(t.rows[1], 15), QString("a@example.tw"));
    // The row number counts the heading row as row 1, as the spreadsheet shows it, so the second
    // data row is 3.
    QCOMPARE(t.rows[1].number, 3);
    // Sheet names come back in workbook order for both formats.
    QCOMPARE(sheetNames(fresh->folder() + "/members.xlsx"), (QStringList{"說明", "custom"}));
    QCOMPARE(sheetNames(fixture("members-small.xls")), (QStringList{"說明", "custom"}));
}

// Creates the QApplication the widgets need and runs every slot; the moc include is needed because
// the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestMembers)
#include "tst_members.moc"

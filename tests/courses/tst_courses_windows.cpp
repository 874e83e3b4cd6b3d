/*
 * Drives the course windows through their button and toolbar slots against a fresh test database,
 * as an operator would. Tclass_set holds courses, lesson dates and enrolled members, Tclass_mag
 * issues class material, and Tclass_student holds one member's classes and charges.
 * ScriptedDialogs records every message shown and answers yes when told to. Each test seeds rows
 * through the static helpers on the CUSConnection1 connection, under the company that init sets,
 * then checks both window state and stored rows. The last test runs a fixed-seed random mix of
 * operations and checks database invariants after every step.
 */
#include "core/courses.h"
#include "core/referencedata.h"
#include "core/sqldialect.h"
#include "courses/courses.h"
#include "courses/tclass_mag.h"
#include "courses/tclass_set.h"
#include "courses/tclass_student.h"
#include "framework/dialogs.h"
#include "framework/lookups.h"
#include "framework/moduleregistry.h"
#include "framework/shellservices.h"
#include "support/rows.h"
#include "support/testdb.h"
#include "support/typing.h"
#include "support/windowcontext.h"

#include <QPushButton>
#include <QRandomGenerator>
#include <QToolButton>
#include <QtTest>

using namespace orl;
using namespace orl::test;

// The course windows driven as an operator would, with the messages of their rules.
class TestCoursesWindows : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void courseWithLessonDates();
    void courseSaveRules_data();
    void courseSaveRules();
    void courseDeleteRules();
    void finishedCoursesAndCount();
    void enrolledMembers();
    void openDocument();
    void classMaterial();
    void joinAndCharge();
    void chargeLocks();
    void leavingAClass();
    void randomSequenceKeepsInvariants();

private:
    static QSqlDatabase db() { return QSqlDatabase::database("CUSConnection1"); }
    static QString comp() { return session().company; }
    // Fills a minimal course row for the session company. Entries in more replace the defaults
    // with the same key, so {{"class_type", "活動"}} turns the row into the other course type while
    // keeping the rest.
    static void addCourse(const QString &no, const QString &name, const QVariantMap &more = {})
    {
        QVariantMap row{{"comp", comp()},      {"class_no", no},    {"class_name", name}, {"class_type", "課程"},
                        {"class_state", "否"}, {"class_time", "1"}, {"class_num", 0},     {"class_date", "2024/01/01"}};
        for (auto it = more.begin(); it != more.end(); ++it)
            row.insert(it.key(), it.value());
        insertRow(db(), "class_m", row);
    }
    // The member's code doubles as the stored name. As with addCourse, more may override any
    // default column or add one, such as a document number.
    static void enrol(const QString &course, const QString &member, const QVariantMap &more = {})
    {
        QVariantMap row{{"comp", comp()},         {"class_no", course},       {"class_type", "課程"},
                        {"class_userno", member}, {"class_username", member}, {"class_date", "2024/01/01"}};
        for (auto it = more.begin(); it != more.end(); ++it)
            row.insert(it.key(), it.value());
        insertRow(db(), "student_class", row);
    }
    static void addStudent(const QString &no, const QString &name, const QVariantMap &more = {})
    {
        addMember(comp(), no, name, more);
    }
    // Returns the first column of the first row as an int, so it serves both count(*) queries and
    // single stored values such as class_num.
    static int count(const QString &sql, const QVariantList &values = {}) { return scalar(db(), sql, values).toInt(); }
    // Checks the invariants every save keeps.
    static void checkInvariants();
};

// Runs before every test slot. It resets the session company and user and grants all six rights,
// so no test depends on what an earlier one changed.
void TestCoursesWindows::init()
{
    session().company = initialCompanyName();
    session().userName = QStringLiteral("王小明");
    windowRights() = RightsFlags{true, true, true, true, true, true};
}

void TestCoursesWindows::courseWithLessonDates()
{
    ORL_FRESH_DB(fresh);
    ScriptedDialogs dialogs;
    Tclass_set w(nullptr, windowContext());
    w.toolbarsbinsertClick();
    // A new record's course number is editable, and after the first save it is read-only.
    QVERIFY(!w.form.edit("class_no")->isReadOnly());
    QCOMPARE(w.ADOQuery1->text("class_time"), QStringLiteral("1"));
    QCOMPARE(w.ADOQuery1->text("class_item1"), QStringLiteral("N"));
    typeInto(w.form.edit("class_no"), "A01");
    typeInto(w.form.edit("class_name"), "書法");
    w.ADOQuery1->setValue("class_date", "2024/01/01");
    w.ADOQuery1->setValue("class_time", "10");
    w.ADOQuery1->setValue("class_item1", "Y");
    w.ADOQuery1->setValue("class_item3", "Y");
    // Lesson dates wait until the course is saved.
    QVERIFY(!w.Button2->isEnabled());
    // The first save must raise no message at all; lesson generation was disabled until now
    // because the course did not exist yet.
    w.toolbarsbpostClick();
    QCOMPARE(dialogs.texts(), QStringList());
    QVERIFY(w.form.edit("class_no")->isReadOnly());
    QVERIFY(w.Button2->isEnabled());
    // The ten generated lessons sit in ADOQuery3 unsaved, which is why Save becomes enabled and a
    // second post is needed to store them.
    w.Button2Click();
    QCOMPARE(w.ADOQuery3->recordCount(), 10);
    QVERIFY(w.toolbar->sbpost->isEnabled());
    w.toolbarsbpostClick();
    // The stored lessons take their number, date and day character from generation, and copy the
    // course's code, name and type.
    QCOMPARE(stored("select class_velta, class_date, class_day, class_no, class_name, class_type from class_ar "
                    "where comp = ? order by class_date",
                    {comp()})
                 .mid(0, 3),
             QStringList(
                 {"1|2024/01/01|一|A01|書法|課程", "2|2024/01/03|三|A01|書法|課程", "3|2024/01/08|一|A01|書法|課程"}));
    QCOMPARE(count("select count(*) from class_ar where comp = ?", {comp()}), 10);
    // Once lessons are stored, generating again is refused, even though the weekdays are still
    // ticked.
    w.Button2Click();
    QCOMPARE(dialogs.lastText(), QStringLiteral("已產生不可重複產生!"));

    // The refusals of generating, in our own words rather than a platform error.
    w.ADOQuery1->setValue("class_item1", "N");
    w.ADOQuery1->setValue("class_item3", "N");
    w.toolbarsbpostClick();
    // Button3 removes one pending lesson row; cancelling brings back all ten stored lessons.
    w.Button3Click();
    QCOMPARE(w.ADOQuery3->recordCount(), 9);
    w.toolbarsbcancelClick();
    QCOMPARE(w.ADOQuery3->recordCount(), 10);
    // The lessons are deleted behind the window and the window is cancelled again. The next
    // generation is then no longer refused as a repeat and reaches the weekday check, which fails
    // because no day is ticked.
    exec(db(), "delete from class_ar where comp = ?", {comp()});
    w.toolbarsbcancelClick();
    dialogs.clear();
    w.Button2Click();
    QCOMPARE(dialogs.lastText(), QStringLiteral("請勾選每週上課的日子!"));
    QVERIFY(w.ADOQuery3->isEmpty());
}

void TestCoursesWindows::courseSaveRules_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    // An empty code is refused. C01 and T01 are both taken, one by a course and one by an
    // activity, so the check runs across course types. C02 is free and expects no message at all.
    QTest::newRow("empty") << ""
                           << "班級編號不可以為空!";
    QTest::newRow("a course's") << "C01"
                                << "編號重覆!";
    QTest::newRow("an activity's") << "T01"
                                   << "編號重覆!";
    QTest::newRow("free") << "C02"
                          << "";
}

void TestCoursesWindows::courseSaveRules()
{
    QFETCH(QString, code);
    QFETCH(QString, message);
    ORL_FRESH_DB(fresh);
    addCourse("C01", "素描");
    addCourse("T01", "郊遊", {{"class_type", "活動"}});
    ScriptedDialogs dialogs;
    Tclass_set w(nullptr, windowContext());
    w.toolbarsbinsertClick();
    typeInto(w.form.edit("class_no"), code);
    typeInto(w.form.edit("class_name"), "新課");
    w.toolbarsbpostClick();
    QCOMPARE(dialogs.lastText(), message);
    // The new course is stored exactly when no refusal was shown.
    QCOMPARE(count("select count(*) from class_m where comp = ? and class_name = ?", {comp(), "新課"}),
             message.isEmpty() ? 1 : 0);
    // A refusal keeps what was typed.
    if (!message.isEmpty())
        QCOMPARE(w.ADOQuery1->text("class_name"), QStringLiteral("新課"));
}

void TestCoursesWindows::courseDeleteRules()
{
    ORL_FRESH_DB(fresh);
    // C01 has an enrolled member, C02 has a class-use stock line, and C03 has only a lesson row,
    // so only C03 may be deleted.
    addCourse("C01", "有學員");
    addCourse("C02", "有教材");
    addCourse("C03", "可刪");
    enrol("C01", "M001");
    insertRow(db(), "stock_item",
              {{"comp", comp()},
               {"stock_no", "C02"},
               {"stock_type", "班級使用"},
               {"item_no", "P1"},
               {"item_q", 1},
               {"stock_num", -1}});
    insertRow(db(), "class_ar", {{"comp", comp()}, {"class_no", "C03"}, {"class_date", "2024/01/01"}});
    ScriptedDialogs dialogs;
    Tclass_set w(nullptr, windowContext());
    const struct {
        const char *code;
        const char *message;
    } cases[] = {{"C01", "已有報名學員不可刪除!"}, {"C02", "已有教材使用紀錄不可刪除!"}};
    for (const auto &c : cases) {
        QVERIFY(w.ADOQuery1->locate("class_no", c.code));
        w.toolbarsbdeleteClick();
        QCOMPARE(dialogs.lastText(), QString::fromUtf8(c.message));
    }
    QVERIFY(w.ADOQuery1->locate("class_no", "C03"));
    // The first delete of C03 only asks for confirmation and leaves the row in place. After
    // answerYes, the course and its lesson rows are both deleted.
    w.toolbarsbdeleteClick();
    QCOMPARE(dialogs.lastText(), QStringLiteral("確定要刪除嗎?"));
    QCOMPARE(count("select count(*) from class_m where class_no = 'C03'"), 1);
    dialogs.answerYes();
    w.toolbarsbdeleteClick();
    QCOMPARE(count("select count(*) from class_m where class_no = 'C03'"), 0);
    QCOMPARE(count("select count(*) from class_ar where class_no = 'C03'"), 0);

    // Enrolled by another operator since the list was read.
    QVERIFY(w.ADOQuery1->locate("class_no", "C02"));
    // Removing the stock line clears C02's material refusal. The enrolment added directly
    // afterwards must then be found at delete time, even though the window read its list before it
    // existed.
    exec(db(), "delete from stock_item");
    dialogs.answerYes();
    enrol("C02", "M009");
    w.toolbarsbdeleteClick();
    QCOMPARE(dialogs.lastText(), QStringLiteral("已有報名學員不可刪除!"));
    QCOMPARE(count("select count(*) from class_m where class_no = 'C02'"), 1);
}

void TestCoursesWindows::finishedCoursesAndCount()
{
    ORL_FRESH_DB(fresh);
    addCourse("C01", "進行中");
    addCourse("C02", "已結束", {{"class_state", "是"}});
    enrol("C01", "M001");
    ScriptedDialogs dialogs;
    Tclass_set w(nullptr, windowContext());
    // By default the list hides finished courses, so only C01 is shown.
    QCOMPARE(w.ADOQuery1->recordCount(), 1);
    // The count is shown on the move and written only with a save: browsing starts no editing.
    const QModelIndex cell = w.TfrmColorDBGrid1->model()->index(0, 6);
    QCOMPARE(cell.data().toString(), QStringLiteral("1"));
    QVERIFY(!w.hasUnsavedChanges());
    QVERIFY(!w.toolbar->sbpost->isEnabled());
    QCOMPARE(count("select class_num from class_m where class_no = 'C01'"), 0);

    // Button1 toggles finished courses into and out of the list, and its caption switches to
    // match.
    w.Button1Click();
    QCOMPARE(w.ADOQuery1->recordCount(), 2);
    QCOMPARE(w.Button1->text(), QStringLiteral("隱藏已結束課程"));
    w.Button1Click();
    QCOMPARE(w.ADOQuery1->recordCount(), 1);
    QCOMPARE(w.Button1->text(), QStringLiteral("顯示已結束課程"));

    // A save shows every course again and writes the count; the toggle stays as it was.
    typeInto(w.form.edit("class_memo"), "備註");
    w.toolbarsbpostClick();
    QCOMPARE(w.ADOQuery1->recordCount(), 2);
    QCOMPARE(w.Button1->text(), QStringLiteral("顯示已結束課程"));
    QCOMPARE(count("select class_num from class_m where class_no = 'C01'"), 1);
    QCOMPARE(w.ADOQuery1->text("class_no"), QStringLiteral("C01"));
    // Searching finds finished ones too.
    w.toolbar->Edit1->setText("結束");
    w.toolbarSpeedButton10Click();
    QCOMPARE(w.ADOQuery1->recordCount(), 1);
    QCOMPARE(w.ADOQuery1->text("class_no"), QStringLiteral("C02"));
}

void TestCoursesWindows::enrolledMembers()
{
    ORL_FRESH_DB(fresh);
    addCourse("C01", "書法", {{"class_type", "課程"}});
    addStudent("M001", "王一", {{"cus_tel2", "0911"}, {"cus_mail", "a@b.tw"}});
    addStudent("M002", "王二");
    addStudent("M003", "王三");
    // A member of another company with code X001, used below to prove that typed numbers are
    // checked within the session company only.
    insertRow(db(), "custom", {{"comp", "別家"}, {"cus_no", "X001"}, {"cus_name", "外人"}});
    enrol("C01", "M003", {{"ser_no", "C24010101"}, {"ser_type", "報名"}});
    ScriptedDialogs dialogs;
    Tclass_set w(nullptr, windowContext());
    w.PageControl1->setCurrentIndex(1);

    // The search finds the company's M00 members, and the two clicked rows are added to the one
    // existing enrolment of M003, making 3.
    Tshcus2 lookup;
    lookup.Edit1->setText("M00");
    lookup.BitBtn2Click();
    lookup.DBGrid1CellClick(0);
    lookup.DBGrid1CellClick(1);
    w.membersPicked(lookup);
    QCOMPARE(w.ADOQuery2->recordCount(), 3);
    QVERIFY(w.toolbar->sbpost->isEnabled());
    // The course shown stays until the new rows are saved or cancelled.
    QVERIFY(!w.TfrmColorDBGrid1->isEnabled());

    // The row of an enrolment document keeps its member and stays.
    QVERIFY(w.ADOQuery2->locate("class_userno", "M003"));
    // M003's row carries a document number, so removing it and renumbering it are both refused,
    // each with a message naming the document, and the member stays.
    w.removeButtonClick();
    QVERIFY(dialogs.lastText().contains("C24010101"));
    w.ADOQuery2->setValue("class_userno", "M002");
    QVERIFY(dialogs.lastText().contains("C24010101"));
    QCOMPARE(w.ADOQuery2->text("class_userno"), QStringLiteral("M003"));
    // A typed number must name a member of the company.
    QVERIFY(w.ADOQuery2->locate("class_userno", "M002"));
    // X001 exists only under another company, so it is refused as unknown and the row keeps M002.
    w.ADOQuery2->setValue("class_userno", "X001");
    QCOMPARE(dialogs.lastText(), QStringLiteral("會員編號 X001 不存在!"));
    QCOMPARE(w.ADOQuery2->text("class_userno"), QStringLiteral("M002"));

    w.toolbarsbpostClick();
    // The saved row copies the course's name and type, takes today as its date, and fills the
    // phone from cus_tel2 and the mail from the member record.
    QCOMPARE(stored("select comp, class_no, class_name, class_type, class_date, class_username, class_tel, "
                    "class_mail from student_class where class_userno = 'M001'"),
             QStringList(comp() + "|C01|書法|課程|" + Session::today() + "|王一|0911|a@b.tw"));
    QCOMPARE(count("select class_num from class_m where class_no = 'C01'"), 3);
}

void TestCoursesWindows::openDocument()
{
    ORL_FRESH_DB(fresh);
    addCourse("C01", "書法");
    enrol("C01", "M001", {{"ser_no", "C24010101"}});
    ScriptedDialogs dialogs;
    Tclass_set w(nullptr, windowContext());
    QStringList opened;
    // Records each open request instead of opening anything, as window, code and document number
    // joined by bars.
    shellServices().openModule = [&](const QString &window, const QString &code, const QString &, const QString &doc) {
        opened << window + "|" + code + "|" + doc;
    };
    // With no "service" module registered, opening is refused with a message and nothing is
    // requested.
    modules().remove("service");
    w.openButtonClick();
    QVERIFY(dialogs.lastText().contains("尚未提供"));
    QVERIFY(opened.isEmpty());
    // The factory's result is never used here; only the module being registered matters for the
    // open to go through.
    modules().add("service", [](QWidget *, const ModuleContext &) { return nullptr; });
    w.openButtonClick();
    QCOMPARE(opened, QStringList("service|C04|C24010101"));
    // The registry and the shell hook are global, so both are restored for the tests that follow.
    modules().remove("service");
    shellServices().openModule = nullptr;
}

void TestCoursesWindows::classMaterial()
{
    ORL_FRESH_DB(fresh);
    addCourse("C01", "書法");
    // Enrols twelve members M001 to M012; that count becomes the default quantity of each new
    // material line.
    for (int i = 1; i <= 12; ++i)
        enrol("C01", QStringLiteral("M%1").arg(i, 3, 10, QLatin1Char('0')));
    insertRow(db(), "item", {{"item_no", "P01"}, {"item_name", "毛筆"}});
    insertRow(db(), "item", {{"item_no", "P02"}, {"item_name", "墨汁"}});
    // An existing class-use line numbered 09 for P01, stored without a name or store, so new lines
    // must be numbered after it.
    insertRow(db(), "stock_item",
              {{"comp", comp()},
               {"stock_no", "C01"},
               {"stock_type", "班級使用"},
               {"stock_sn", "09"},
               {"item_no", "P01"},
               {"item_q", 1},
               {"stock_num", -1}});
    ScriptedDialogs dialogs;
    Tclass_mag w(nullptr, windowContext());
    // The insert and delete toolbar buttons are disabled in this window.
    QVERIFY(!w.toolbar->sbinsert->isEnabled());
    QVERIFY(!w.toolbar->sbdelete->isEnabled());
    QCOMPARE(w.ADOQuery2->recordCount(), 12);
    // The class_userset value set on a member row is posted locally here; it reaches the database
    // only with the toolbar save at the end, as the final count shows.
    w.ADOQuery2->setValue("class_userset", "7");
    w.ADOQuery2->post();

    // Clicking two product rows adds two lines after 09, numbered 10 and 11. The current line is
    // the last one added, with quantity 12 and a stock change of -12.
    Tshprod2 lookup;
    lookup.BitBtn2Click();
    lookup.DBGrid1CellClick(0);
    lookup.DBGrid1CellClick(1);
    w.productsPicked(lookup);
    QCOMPARE(w.ADOQuery3->recordCount(), 3);
    QCOMPARE(w.ADOQuery3->text("stock_sn"), QStringLiteral("11"));
    QCOMPARE(w.ADOQuery3->value("item_q").toInt(), 12);
    QCOMPARE(w.ADOQuery3->value("stock_num").toInt(), -12);
    // A quantity change sets the stock change; a typed product must exist.
    w.ADOQuery3->setValue("item_q", "2");
    QCOMPARE(w.ADOQuery3->value("stock_num").toInt(), -2);
    w.ADOQuery3->post();
    // P99 is not in the item table, so it is refused and the line keeps P02.
    w.ADOQuery3->setValue("item_no", "P99");
    QCOMPARE(dialogs.lastText(), QStringLiteral("產品編號 P99 不存在!"));
    QCOMPARE(w.ADOQuery3->text("item_no"), QStringLiteral("P02"));
    w.toolbarsbpostClick();
    QCOMPARE(stored("select stock_sn, item_no, item_name, item_q, stock_num, stock_store, stock_date from stock_item "
                    "where stock_no = 'C01' and stock_type = '班級使用' order by stock_sn"),
             QStringList({"09|P01||1|-1||", "10|P01|毛筆|12|-12|總倉|" + Session::today(),
                          "11|P02|墨汁|2|-2|總倉|" + Session::today()}));
    QCOMPARE(count("select count(*) from student_class where class_userset = '7'"), 1);
}

void TestCoursesWindows::joinAndCharge()
{
    ORL_FRESH_DB(fresh);
    addStudent("M001", "王一");
    addCourse("C01", "書法");
    addCourse("C02", "素描");
    // C01 gets two monthly periods with two fee items each; C02 gets one lesson row with no fee
    // items at all.
    for (int p = 1; p <= 2; ++p)
        insertRow(db(), "class_ar",
                  {{"comp", comp()},
                   {"class_no", "C01"},
                   {"class_date", QStringLiteral("2024/0%1/05").arg(p)},
                   {"class_day", QStringLiteral("2024/0%1").arg(p)},
                   {"class_velta", QString::number(p)},
                   {"class_item1", "學費"},
                   {"class_mon1", 1000},
                   {"class_item2", "材料"},
                   {"class_mon2", 200}});
    insertRow(db(), "class_ar",
              {{"comp", comp()},
               {"class_no", "C02"},
               {"class_date", "2024/01/01"},
               {"class_day", "一"},
               {"class_velta", "1"}});
    ScriptedDialogs dialogs;
    Tclass_student w(nullptr, windowContext());
    // The window opens on the first member, M001.
    QCOMPARE(w.Query1->text("cus_no"), QStringLiteral("M001"));
    // Each pass opens the class picker, finds the course by code, takes its first row and joins
    // it. The second C01 pass adds no second enrolment.
    for (const char *code : {"C01", "C01", "C02"}) {
        w.Button2Click();
        Tclassrec lookup;
        lookup.Edit1->setText(code);
        lookup.BitBtn2Click();
        lookup.DBGrid1DblClick(0);
        w.classPicked(lookup);
        QCOMPARE(w.joinName->text().isEmpty(), false);
        w.Button7Click();
    }
    // Joining twice adds nothing.
    QCOMPARE(w.classQuery->recordCount(), 2);
    QVERIFY(w.classQuery->locate("class_no", "C01"));
    // Pressing Button4 twice makes each period's charge only once, giving 2.
    w.Button4Click();
    w.Button4Click();
    QCOMPARE(w.chargeQuery->recordCount(), 2);
    // Column 3 takes its header from the first fee item's name, and column 4 shows because a
    // second item exists. Column 5 is hidden because the third item is empty.
    QCOMPARE(w.chargeGrid->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("學費"));
    QVERIFY(!w.chargeGrid->DBGrid1->isColumnHidden(4));
    QVERIFY(w.chargeGrid->DBGrid1->isColumnHidden(5));
    w.chargeQuery->first();
    // Changing one amount recomputes the charge: 1000 + 300 = 1300 in total, and with nothing
    // received all 1300 is outstanding.
    w.chargeQuery->setValue("class_mon2", "300");
    QCOMPARE(w.chargeQuery->value("class_acct").toInt(), 1300);
    QCOMPARE(w.chargeQuery->value("class_ar").toInt(), 1300);
    w.toolbarsbpostClick();
    QCOMPARE(dialogs.texts(), QStringList());
    QCOMPARE(stored("select class_type, class_no from student_class order by class_no"),
             QStringList({"課程|C01", "課程|C02"}));
    // Each stored charge carries its period and lesson number, the amounts, a received value of 0
    // and the member's name.
    QCOMPARE(stored("select class_day, class_velta, class_mon1, class_mon2, class_acct, class_re, class_ar, "
                    "class_username from student_ar order by class_day"),
             QStringList({"2024/01|1|1000|300|1300|0|1300|王一", "2024/02|2|1000|200|1200|0|1200|王一"}));
    QCOMPARE(w.classQuery->text("class_no"), QStringLiteral("C01"));

    // A period without fee items: a zero charge, every amount column hidden.
    QVERIFY(w.classQuery->locate("class_no", "C02"));
    w.Button4Click();
    QCOMPARE(w.chargeQuery->value("class_acct").toInt(), 0);
    // Columns 3 to 11 are the nine amount columns, all hidden when the period has no fee items.
    for (int c = 3; c < 12; ++c)
        QVERIFY(w.chargeGrid->DBGrid1->isColumnHidden(c));
}

void TestCoursesWindows::chargeLocks()
{
    ORL_FRESH_DB(fresh);
    addStudent("M001", "王一");
    addCourse("C01", "書法");
    enrol("C01", "M001");
    // The 2024/01 charge is fully paid, with 500 received and 0 outstanding, so it is locked.
    insertRow(db(), "student_ar",
              {{"comp", comp()},
               {"class_no", "C01"},
               {"class_userno", "M001"},
               {"class_day", "2024/01"},
               {"class_mon1", 500},
               {"class_acct", 500},
               {"class_re", 500},
               {"class_ar", 0}});
    // A charge written before class_re was kept: empty counts as nothing received.
    insertRow(db(), "student_ar",
              {{"comp", comp()},
               {"class_no", "C01"},
               {"class_userno", "M001"},
               {"class_day", "2024/02"},
               {"class_mon1", 500},
               {"class_acct", 500},
               {"class_ar", 500}});
    ScriptedDialogs dialogs;
    Tclass_student w(nullptr, windowContext());
    // The locked charge makes the grid read-only. An edit is refused and reverted to 500, and
    // deleting it is refused as well.
    QVERIFY(w.chargeQuery->locate("class_day", "2024/01"));
    QVERIFY(w.chargeGrid->isReadOnly());
    w.chargeQuery->setValue("class_mon1", "1");
    QCOMPARE(dialogs.lastText(), QStringLiteral("已有收費紀錄不可修改!"));
    QCOMPARE(w.chargeQuery->value("class_mon1").toInt(), 500);
    w.Button5Click();
    QCOMPARE(dialogs.lastText(), QStringLiteral("已有收費紀錄不可刪除!"));
    // 2024/02 has no received value, so it stays editable.
    QVERIFY(w.chargeQuery->locate("class_day", "2024/02"));
    QVERIFY(!w.chargeGrid->isReadOnly());
    w.chargeQuery->setValue("class_mon1", "600");
    // Money received by someone else meanwhile locks it at the save.
    exec(db(), "update student_ar set class_re = 100 where class_day = '2024/02'");
    // The save re-reads the received amount, finds 100 and refuses, so the stored 500 is kept.
    w.toolbarsbpostClick();
    QCOMPARE(dialogs.lastText(), QStringLiteral("已有收費紀錄不可修改!"));
    QCOMPARE(count("select class_mon1 from student_ar where class_day = '2024/02'"), 500);
    w.toolbarsbcancelClick();
    // Once the received value is cleared again, deleting 2024/02 and saving leaves only the locked
    // 2024/01 charge.
    exec(db(), "update student_ar set class_re = null where class_day = '2024/02'");
    w.toolbarsbcancelClick();
    QVERIFY(w.chargeQuery->locate("class_day", "2024/02"));
    w.Button5Click();
    w.toolbarsbpostClick();
    QCOMPARE(count("select count(*) from student_ar"), 1);
}

void TestCoursesWindows::leavingAClass()
{
    ORL_FRESH_DB(fresh);
    addStudent("M001", "王一");
    addCourse("C01", "有收費");
    addCourse("C02", "報名單");
    addCourse("C03", "可刪");
    enrol("C01", "M001");
    enrol("C02", "M001", {{"ser_no", "C24010101"}});
    enrol("C03", "M001");
    insertRow(db(), "student_ar",
              {{"comp", comp()}, {"class_no", "C01"}, {"class_userno", "M001"}, {"class_day", "2024/01"}});
    ScriptedDialogs dialogs;
    Tclass_student w(nullptr, windowContext());
    // C01 has a charge, so the leave button is disabled, and pressing it anyway is refused.
    QVERIFY(w.classQuery->locate("class_no", "C01"));
    QVERIFY(!w.Button3->isEnabled());
    w.Button3Click();
    QCOMPARE(dialogs.lastText(), QStringLiteral("已有收費紀錄不可刪除!"));
    // C02 was joined through a document, so leaving is refused with a message naming that
    // document.
    QVERIFY(w.classQuery->locate("class_no", "C02"));
    w.Button3Click();
    QVERIFY(dialogs.lastText().contains("C24010101"));
    QVERIFY(w.classQuery->locate("class_no", "C03"));
    // The school typed into the member's form is unsaved when C03 is left. Leaving stores it
    // together with the removal, and nothing is left unsaved.
    typeInto(w.memberBoxes.edit("cus_school"), "建國中學");
    w.Button3Click();
    // Deleting a class saves everything at once.
    QCOMPARE(stored("select class_no from student_class order by class_no"), QStringList({"C01", "C02"}));
    QCOMPARE(stored("select cus_school from custom where cus_no = 'M001'"), QStringList("建國中學"));
    QVERIFY(!w.hasUnsavedChanges());
}

void TestCoursesWindows::checkInvariants()
{
    // The sum of the nine fee items, with each null counted as 0.
    const QString sum = "coalesce(class_mon1,0)+coalesce(class_mon2,0)+coalesce(class_mon3,0)+coalesce(class_mon4,0)+"
                        "coalesce(class_mon5,0)+coalesce(class_mon6,0)+coalesce(class_mon7,0)+coalesce(class_mon8,0)+"
                        "coalesce(class_mon9,0)";
    // Each charge's total equals its items, and its outstanding amount equals the total less the
    // amount received, with null received counted as 0.
    QCOMPARE(count("select count(*) from student_ar where class_acct <> " + sum), 0);
    QCOMPARE(count("select count(*) from student_ar where class_ar <> class_acct - coalesce(class_re, 0)"), 0);
    // No charge may exist without the enrolment of the same member on the same course in the same
    // company.
    QCOMPARE(count("select count(*) from student_ar a where not exists (select 1 from student_class s where "
                   "s.comp = a.comp and s.class_userno = a.class_userno and s.class_no = a.class_no)"),
             0);
    // Every class-use stock line moves stock by exactly minus its quantity.
    QCOMPARE(count("select count(*) from stock_item where stock_type = '班級使用' and stock_num <> -item_q"), 0);
    // Each entry ends in "where" or "and" so the not-exists clause can follow it. The stock entry
    // is swapped for an aliased form because the subquery refers to the row as t. For example,
    // "class_ar t where" becomes "... class_ar t where not exists (... m.class_no = t.class_no)".
    for (const char *table :
         {"stock_item where stock_type = '班級使用' and", "class_ar t where", "student_class t where"}) {
        const QString column = QString::fromLatin1(table).startsWith("stock") ? "stock_no" : "class_no";
        const QString from = QString::fromLatin1(table).startsWith("stock")
                                 ? "stock_item t where stock_type = '班級使用' and"
                                 : QString::fromLatin1(table);
        QCOMPARE(count("select count(*) from " + from +
                       " not exists (select 1 from class_m m where m.comp = t.comp "
                       "and m.class_no = t." +
                       column + ")"),
                 0);
    }
    // No course may hold two lessons with the same lesson number.
    QCOMPARE(count("select count(*) from (select comp, class_no, class_velta from class_ar group by comp, class_no, "
                   "class_velta having count(*) > 1) d"),
             0);
}

void TestCoursesWindows::randomSequenceKeepsInvariants()
{
    ORL_FRESH_DB(fresh);
    for (int m = 1; m <= 4; ++m)
        addStudent(QStringLiteral("M%1").arg(m), QStringLiteral("會員%1").arg(m));
    insertRow(db(), "item", {{"item_no", "P01"}, {"item_name", "毛筆"}});
    // Three courses each get two fee periods numbered 11 and 12, with 100 × c as the first fee, so
    // C3's periods charge 300.
    for (int c = 1; c <= 3; ++c) {
        const QString code = QStringLiteral("C%1").arg(c);
        addCourse(code, code, {{"class_item1", "Y"}, {"class_item4", "Y"}, {"class_time", "4"}});
        for (int p = 1; p <= 2; ++p)
            insertRow(db(), "class_ar",
                      {{"comp", comp()},
                       {"class_no", code},
                       {"class_day", QStringLiteral("2024/0%1").arg(p)},
                       {"class_velta", QString::number(p + 10)},
                       {"class_item1", "學費"},
                       {"class_mon1", 100 * c}});
    }
    ScriptedDialogs dialogs;
    // The fixed seed gives the same 40 steps on every run, so a failure can be reproduced.
    // bounded(1, 4) picks C1 to C3, bounded(1, 5) picks M1 to M4, and bounded(5) picks one of the
    // five cases.
    QRandomGenerator rng(22);
    for (int step = 0; step < 40; ++step) {
        const QString code = QStringLiteral("C%1").arg(rng.bounded(1, 4));
        const QString member = QStringLiteral("M%1").arg(rng.bounded(1, 5));
        switch (rng.bounded(5)) {
        case 0: { // enrol a member on the course page
            // Every step opens a new window, so each action starts from what is stored rather than
            // from an earlier window's state.
            Tclass_set w(nullptr, windowContext());
            w.ADOQuery1->locate("class_no", code);
            Tshcus2 lookup;
            lookup.Edit1->setText(member);
            lookup.BitBtn2Click();
            lookup.DBGrid1CellClick(0);
            w.membersPicked(lookup);
            w.toolbarsbpostClick();
            break;
        }
        case 1: { // generate lesson dates, or delete the course
            Tclass_set w(nullptr, windowContext());
            w.ADOQuery1->locate("class_no", code);
            // The answer is set before either branch, so a delete confirmation goes ahead.
            dialogs.answerYes();
            if (rng.bounded(2))
                w.Button2Click(), w.toolbarsbpostClick();
            else
                w.toolbarsbdeleteClick();
            break;
        }
        case 2: { // issue material
            Tclass_mag w(nullptr, windowContext());
            // The course may have been deleted by an earlier step; the material step is then
            // skipped.
            if (!w.ADOQuery1->locate("class_no", code))
                break;
            Tshprod2 lookup;
            lookup.BitBtn2Click();
            lookup.DBGrid1CellClick(0);
            w.productsPicked(lookup);
            if (!w.ADOQuery3->isEmpty())
                w.ADOQuery3->setValue("item_q", QString::number(rng.bounded(1, 9)));
            w.toolbarsbpostClick();
            break;
        }
        case 3: { // join, charge and change an amount
            Tclass_student w(nullptr, windowContext());
            w.showMember(member);
            w.Button2Click();
            w.joinCode->setText(code);
            w.Button7Click();
            w.classQuery->locate("class_no", code);
            w.Button4Click();
            if (!w.chargeQuery->isEmpty())
                w.chargeQuery->setValue("class_mon2", QString::number(rng.bounded(0, 500)));
            w.toolbarsbpostClick();
            break;
        }
        default: { // delete a charge, or leave a class
            Tclass_student w(nullptr, windowContext());
            w.showMember(member);
            // Skipped when the member is not in that course. Otherwise a charge is deleted and
            // saved if the class has one, and the member leaves it when it has none.
            if (!w.classQuery->locate("class_no", code))
                break;
            if (!w.chargeQuery->isEmpty())
                w.Button5Click(), w.toolbarsbpostClick();
            else
                w.Button3Click();
            break;
        }
        }
        // The invariants must hold after every step, including steps that were refused.
        checkInvariants();
    }
    // A saved count equals the course's enrolments.
    Tclass_set w(nullptr, windowContext());
    // Button1 adds finished courses to the list, so every remaining course is visited.
    w.Button1Click();
    for (int r = 0; r < w.ADOQuery1->recordCount(); ++r) {
        w.ADOQuery1->moveTo(r);
        // A memo edit gives each course a change to save, and the save rewrites class_num, which
        // must then equal the course's enrolment count.
        typeInto(w.form.edit("class_memo"), QString::number(r));
        w.toolbarsbpostClick();
        const QString code = w.ADOQuery1->text("class_no");
        QCOMPARE(count("select class_num from class_m where class_no = ?", {code}),
                 count("select count(*) from student_class where class_no = ?", {code}));
    }
}

// The full QTEST_MAIN is used because these tests build widgets.
QTEST_MAIN(TestCoursesWindows)
#include "tst_courses_windows.moc"

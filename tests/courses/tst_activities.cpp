/*
 * Drives the activity window (Tactive_set) and the two report windows (Tclasslist1 for attendance,
 * Tclasslist2 for participants) against a fresh database in each test. The tests cover adding
 * participants by lookup or by typing, the locks on rows tied to an enrolment document, the save
 * and delete refusals, the upgrade step that moves an activity row's way of taking part out of
 * class_type into class_way, and attendance rates, grouping, layouts and export compared with
 * golden files. addClass and join insert class_m and student_class rows with defaults that a map
 * can override. ScriptedDialogs records every message shown so its text and title can be checked.
 */
#include "core/courses.h"
#include "core/referencedata.h"
#include "core/sheetreader.h"
#include "core/sqldialect.h"
#include "courses/tactive_set.h"
#include "courses/tclasslist1.h"
#include "courses/tclasslist2.h"
#include "framework/desktop.h"
#include "framework/dialogs.h"
#include "framework/lookups.h"
#include "report/reportlayout.h"
#include "report/reportsource.h"
#include "report/reporttemplate.h"
#include "support/rows.h"
#include "support/testdb.h"
#include "support/typing.h"
#include "support/windowcontext.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace orl;
using namespace orl::test;

// Activities with their participants, and the attendance and participant reports.
class TestActivities : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this before each test: it sets the company and user, grants every right, and
    // installs a file opener that reports success without opening anything.
    void init();

    void participants();
    void documentRows();
    void activitySaveRules_data();
    void activitySaveRules();
    void activityDeleteRules();
    void upgradeMovesWays();
    void reportRefusals();
    void exactActivityCode();
    void attendanceWindow();
    void reportsGolden();

private:
    static QSqlDatabase db() { return QSqlDatabase::database("CUSConnection1"); }
    static QString comp() { return session().company; }
    // Reads the first column of the first result row as an int, so it serves both count(*) and
    // single-value queries.
    static int count(const QString &sql, const QVariantList &values = {}) { return scalar(db(), sql, values).toInt(); }
    static void addClass(const QString &no, const QString &name, const QString &type, const QVariantMap &more = {})
    {
        // Defaults come first and then any key in more replaces its default or adds a column:
        // participants passes class_mon1 350.0 over the default 500.
        QVariantMap row{{"comp", comp()},      {"class_no", no}, {"class_name", name}, {"class_type", type},
                        {"class_state", "否"}, {"class_num", 0}, {"class_mon1", 500},  {"class_date", "2024/05/01"}};
        for (auto it = more.begin(); it != more.end(); ++it)
            row.insert(it.key(), it.value());
        insertRow(db(), "class_m", row);
    }
    static void join(const QString &code, const QString &type, const QString &member, const QVariantMap &more = {})
    {
        // class_username defaults to the member number; reportFixture overrides it with real
        // names.
        QVariantMap row{{"comp", comp()},         {"class_no", code},         {"class_type", type},
                        {"class_userno", member}, {"class_username", member}, {"class_date", "2024/05/01"},
                        {"class_num", 1}};
        for (auto it = more.begin(); it != more.end(); ++it)
            row.insert(it.key(), it.value());
        insertRow(db(), "student_class", row);
    }
    // A course of eight lessons with three members, and an activity with two ways of taking part.
    static void reportFixture();
};

void TestActivities::init()
{
    session().company = initialCompanyName();
    session().userName = QStringLiteral("王小明");
    windowRights() = RightsFlags{true, true, true, true, true, true};
    setFileOpener([](const QString &) { return true; });
}

void TestActivities::participants()
{
    ORL_FRESH_DB(fresh);
    // Inserted in this order, and wayChoices must list them in the same order.
    for (const char *way : {"自行前往", "搭車"})
        insertRow(db(), "catlog", {{"comp", comp()}, {"cat_type", "TY"}, {"cat_name", way}});
    addMember(comp(), "M001", "陳一",
              {{"cus_tel2", "0911"}, {"cus_zip", "106"}, {"cus_add", "台北市大安區"}, {"cus_mail", "a@b.tw"}});
    addMember(comp(), "M002", "林二", {{"cus_zip", "220"}, {"cus_add", "新北市板橋區"}});
    addClass("T01", "郊遊", "活動", {{"class_mon1", 350.0}});
    ScriptedDialogs dialogs;
    Tactive_set w(nullptr, windowContext());
    QCOMPARE(w.wayChoices(), (QStringList{"自行前往", "搭車"}));
    QCOMPARE(w.ADOQuery1->recordCount(), 1);

    // By picking: the member's data and the new participant's defaults.
    typeInto(w.areaBox, "台北車站");
    // Searches for M001, clicks result row 0 and hands the lookup to the window, which copies the
    // member's phone, postcode, address and mail into the new row.
    Tshcus2 lookup;
    lookup.Edit1->setText("M001");
    lookup.BitBtn2Click();
    lookup.DBGrid1CellClick(0);
    w.membersPicked(lookup);
    // By typing a number into a new row of the grid.
    w.ADOQuery2->append();
    w.ADOQuery2->setValue("class_userno", "M002");
    w.ADOQuery2->setValue("class_way", "搭車");
    w.ADOQuery2->post();
    // Posting a typed member number fills in the name from the member record.
    QCOMPARE(w.ADOQuery2->text("class_username"), QStringLiteral("林二"));
    // "寫入" with an empty box clears the current participant's assembly point.
    typeInto(w.areaBox, "");
    // The current row here is M002's, so only its assembly point is cleared.
    w.Button2Click();
    QVERIFY(w.toolbar->sbpost->isEnabled());
    w.toolbarsbpostClick();
    QCOMPARE(dialogs.texts(), QStringList());
    const QString today = Session::today();
    // class_acct takes the activity's fee (350), class_date is today and class_num is 1. The
    // picked row has no way, and the typed row keeps 搭車.
    QCOMPARE(stored("select class_userno, class_username, class_type, class_way, class_date, class_num, class_acct, "
                    "class_area, class_tel, class_zip, class_add, class_mail, class_no, class_name from student_class "
                    "order by class_userno"),
             (QStringList{"M001|陳一|活動||" + today + "|1|350|台北車站|0911|106|台北市大安區|a@b.tw|T01|郊遊",
                          "M002|林二|活動|搭車|" + today + "|1|350|||220|新北市板橋區||T01|郊遊"}));
    // Saving brings the activity's class_num up to its two participants.
    QCOMPARE(count("select class_num from class_m where class_no = 'T01'"), 2);
    // The way of taking part keeps the row among the participants.
    QCOMPARE(w.ADOQuery2->recordCount(), 2);
}

void TestActivities::documentRows()
{
    ORL_FRESH_DB(fresh);
    addMember(comp(), "M001", "陳一");
    addMember(comp(), "M002", "林二");
    addClass("T01", "郊遊", "活動");
    // ser_no ties this participant row to an enrolment document; class_p holds its fee.
    join("T01", "活動", "M001", {{"ser_no", "C24050101"}, {"ser_type", "報名"}, {"class_p", 500}});
    ScriptedDialogs dialogs;
    Tactive_set w(nullptr, windowContext());
    // An activity line of an enrolment document is among the participants.
    QCOMPARE(w.ADOQuery2->recordCount(), 1);
    QCOMPARE(w.ADOQuery2->text("class_userno"), QStringLiteral("M001"));

    const struct {
        const char *field;
        QVariant value;
    } changes[] = {{"class_userno", "M002"}, {"class_p", 10}, {"class_acct", 10}};
    for (const auto &c : changes) {
        // Cleared each time so lastText belongs to this change alone.
        dialogs.clear();
        w.ADOQuery2->setValue(QLatin1String(c.field), c.value);
        QVERIFY2(dialogs.lastText().contains("C24050101"), c.field);
    }
    // Removing the row is refused with the document number too.
    w.removeButtonClick();
    QVERIFY(dialogs.lastText().contains("C24050101"));
    // Its assembly point and remark may change.
    dialogs.clear();
    typeInto(w.areaBox, "市府站");
    w.Button2Click();
    w.toolbarsbpostClick();
    QCOMPARE(dialogs.texts(), QStringList());
    // The allowed change was stored, while member, fee and document number are unchanged.
    QCOMPARE(stored("select class_userno, class_p, class_area, ser_no from student_class"),
             QStringList("M001|500|市府站|C24050101"));

    // A fee changed behind the window is refused inside the save as well.
    w.ADOQuery2->setValue("class_memo", "x");
    w.ADOQuery2->post();
    // Changes the stored fee directly, bypassing the window's check on edits, so only the check
    // inside the save can refuse it; the fee in the database stays 500.
    w.ADOQuery2->setStoredValue(w.ADOQuery2->storageRowAt(0), w.ADOQuery2->fieldIndex("class_p"), 1);
    w.toolbarsbpostClick();
    QVERIFY(dialogs.lastText().contains("C24050101"));
    QCOMPARE(count("select class_p from student_class"), 500);
}

void TestActivities::activitySaveRules_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << ""
                           << "班級編號不可以為空!";
    // A code already used by an activity or by a course is refused alike; a free code saves with
    // no message.
    QTest::newRow("an activity's") << "T01"
                                   << "編號重覆!";
    QTest::newRow("a course's") << "C01"
                                << "編號重覆!";
    QTest::newRow("free") << "T02"
                          << "";
}

void TestActivities::activitySaveRules()
{
    QFETCH(QString, code);
    QFETCH(QString, message);
    ORL_FRESH_DB(fresh);
    addClass("T01", "郊遊", "活動");
    addClass("C01", "書法", "課程");
    ScriptedDialogs dialogs;
    Tactive_set w(nullptr, windowContext());
    w.toolbarsbinsertClick();
    // A new record defaults to type 活動 and state 否.
    QCOMPARE(w.ADOQuery1->text("class_type"), QStringLiteral("活動"));
    QCOMPARE(w.ADOQuery1->text("class_state"), QStringLiteral("否"));
    typeInto(w.form.edit("class_no"), code);
    typeInto(w.form.edit("class_name"), "新活動");
    w.toolbarsbpostClick();
    QCOMPARE(dialogs.lastText(), message);
    QCOMPARE(count("select count(*) from class_m where class_name = ?", {"新活動"}), message.isEmpty() ? 1 : 0);
    // After a refusal the window keeps what was typed; after a save the stored row has type 活動.
    if (!message.isEmpty())
        QCOMPARE(w.ADOQuery1->text("class_name"), QStringLiteral("新活動"));
    else
        QCOMPARE(stored("select class_type from class_m where class_no = ?", {code}), QStringList("活動"));
}

void TestActivities::activityDeleteRules()
{
    ORL_FRESH_DB(fresh);
    addClass("T01", "有人", "活動");
    addClass("T02", "沒人", "活動");
    addClass("T03", "後來有人", "活動");
    join("T01", "活動", "M001");
    ScriptedDialogs dialogs;
    Tactive_set w(nullptr, windowContext());
    QVERIFY(w.ADOQuery1->locate("class_no", "T01"));
    // T01 has a participant and is refused before any question is asked.
    w.toolbarsbdeleteClick();
    QCOMPARE(dialogs.lastText(), QStringLiteral("已有參加人員不可刪除!"));
    QVERIFY(w.ADOQuery1->locate("class_no", "T02"));
    w.toolbarsbdeleteClick();
    // Without a scripted answer the confirmation counts as no, and T02 stays.
    QCOMPARE(dialogs.lastText(), QStringLiteral("確定要刪除嗎?"));
    QCOMPARE(count("select count(*) from class_m where class_no = 'T02'"), 1);
    dialogs.answerYes();
    w.toolbarsbdeleteClick();
    QCOMPARE(count("select count(*) from class_m where class_no = 'T02'"), 0);
    // Signed up by another operator after the question: the transaction reads it and refuses.
    QVERIFY(w.ADOQuery1->locate("class_no", "T03"));
    // The answer is queued first so the confirmation passes; the participant is added before the
    // click, after the window loaded its data.
    dialogs.answerYes();
    join("T03", "搭車", "M009");
    w.toolbarsbdeleteClick();
    QCOMPARE(dialogs.lastText(), QStringLiteral("已有參加人員不可刪除!"));
    QCOMPARE(count("select count(*) from class_m where class_no = 'T03'"), 1);
}

void TestActivities::upgradeMovesWays()
{
    ORL_FRESH_DB(fresh);
    addClass("T01", "郊遊", "活動");
    addClass("C01", "書法", "課程");
    join("T01", "搭車", "M001");
    join("T01", "活動", "M002", {{"class_way", "自行前往"}});
    join("C01", "課程", "M003");
    join("C01", "試聽", "M004"); // not an activity's row: left alone
    // Activity rows whose class_type held a way (M001's 搭車) get class_type 活動 and the way in
    // class_way; a row already in that form and course rows keep their values.
    courses::moveWaysOfTakingPart(db());
    const QStringList expected{"M001|活動|搭車", "M002|活動|自行前往", "M003|課程|", "M004|試聽|"};
    QCOMPARE(stored("select class_userno, class_type, class_way from student_class order by class_userno"), expected);
    // Running it again changes nothing.
    courses::moveWaysOfTakingPart(db());
    QCOMPARE(stored("select class_userno, class_type, class_way from student_class order by class_userno"), expected);
}

void TestActivities::reportRefusals()
{
    ORL_FRESH_DB(fresh);
    ScriptedDialogs dialogs;
    Tclasslist1 w1(nullptr, windowContext());
    Tclasslist2 w2(nullptr, windowContext());
    for (Tclasslist_base *w : std::initializer_list<Tclasslist_base *>{&w1, &w2}) {
        dialogs.clear();
        // SpeedButton10 starts disabled before any query.
        QVERIFY(!w->toolbar->SpeedButton10->isEnabled());
        w->queryButtonClick();
        // An empty code gives one message under the title 資料錯誤, and printing stays disabled.
        QCOMPARE(dialogs.texts(), QStringList("班級編號不可以為空!"));
        QCOMPARE(dialogs.shown()[0].title, QStringLiteral("資料錯誤"));
        QVERIFY(!w->toolbar->sbprint->isEnabled());
    }
    // The activity code is only picked.
    QVERIFY(w2.Edit1->isReadOnly());
}

void TestActivities::exactActivityCode()
{
    ORL_FRESH_DB(fresh);
    // "_" matches any single character in SQL LIKE, so a LIKE match on A_1 would also take AB1 and
    // its member; one row each shows the code is matched exactly.
    addClass("A_1", "底線", "活動");
    addClass("AB1", "字母", "活動");
    join("AB1", "活動", "M001");
    join("A_1", "活動", "M002");
    ScriptedDialogs dialogs;
    Tclasslist2 w(nullptr, windowContext());
    w.setActivity("A_1");
    QCOMPARE(w.nameBox->text(), QStringLiteral("底線"));
    w.queryButtonClick();
    // A successful query ends by asking whether to print.
    QCOMPARE(dialogs.texts(), QStringList("是否要列印?"));
    QCOMPARE(dialogs.shown()[0].title, QStringLiteral("列印確認"));
    QCOMPARE(w.ADOQuery2->recordCount(), 1);
    QCOMPARE(w.ADOQuery2->text("class_name"), QStringLiteral("底線"));
    QCOMPARE(w.ADOQuery1->recordCount(), 1);
    QCOMPARE(w.ADOQuery1->text("class_userno"), QStringLiteral("M002"));
    QVERIFY(w.toolbar->sbprint->isEnabled());
}

void TestActivities::reportFixture()
{
    // Gives the company a title for the report headers.
    exec(db(), "update company set comp_title = '晨光藝術教育協會' where comp_name = ?", {comp()});
    addClass("C01", "兒童書法", "課程", {{"class_tech1", "黃老師"}, {"class_tech2", "吳老師"}});
    // An activity may carry a course's code: the print names the course.
    addClass("C01", "書法展", "活動", {{"class_tech1", "負責人"}});
    // Eight lessons, so each attended lesson is worth 12.5 points of a member's rate.
    const QStringList lessons{"2024/03/01", "2024/03/08", "2024/03/15", "2024/03/22",
                              "2024/03/29", "2024/04/05", "2024/04/12", "2024/04/19"};
    for (int i = 0; i < lessons.size(); ++i)
        insertRow(db(), "class_ar",
                  {{"comp", comp()},
                   {"class_no", "C01"},
                   {"class_velta", QString::number(i + 1)},
                   {"class_date", lessons[i]},
                   {"class_day", "五"}});
    join("C01", "課程", "M001", {{"class_username", "陳怡君"}, {"class_tel", "0911000111"}});
    join("C01", "課程", "M002", {{"class_username", "林志明"}});
    join("C01", "課程", "M003", {{"class_username", "王小美"}, {"class_memo", "請假"}});
    const auto clockIn = [](const QString &member, const QString &date, const QString &time,
                            const QString &code = "C01") {
        insertRow(db(), "clock",
                  {{"comp", comp()},
                   {"clock_emp", member},
                   {"class_no", code},
                   {"clock_dat2", date},
                   {"clock_stime2", time}});
    };
    for (int i = 0; i < 6; ++i)
        clockIn("M001", lessons[i], QStringLiteral("18:5%1").arg(i));
    for (int i = 0; i < 3; ++i)
        clockIn("M002", lessons[i + 2], QStringLiteral("19:0%1").arg(i));
    clockIn("M002", "2024/03/02", "10:00");      // off the lessons: counts
    clockIn("M003", lessons[0], "18:00", "C99"); // another course: doesn't
    // The participants report's activity: three members go by 搭車 from two assembly points, and one
    // goes by 自行前往.
    addClass("T01", "春季郊遊", "活動",
             {{"class_room", "陽明山"},
              {"class_sdate", "2024/04/20"},
              {"class_stime", "08:00"},
              {"class_edate", "2024/04/20"},
              {"class_etime", "17:00"},
              {"class_tech1", "張老師"},
              {"class_tech2", "李小姐"},
              {"class_memo", "請穿運動鞋"}});
    join("T01", "活動", "M001",
         {{"class_username", "陳怡君"},
          {"class_way", "搭車"},
          {"class_area", "台北車站"},
          {"class_num", 2},
          {"class_zip", "106"},
          {"class_add", "台北市大安區和平東路二段106號"},
          {"class_acct", 500}});
    join("T01", "活動", "M002",
         {{"class_username", "林志明"},
          {"class_way", "搭車"},
          {"class_area", "市府站"},
          {"class_num", 1},
          {"class_acct", 500}});
    join("T01", "活動", "M003",
         {{"class_username", "王小美"},
          {"class_way", "搭車"},
          {"class_area", "台北車站"},
          {"class_num", 3},
          {"class_zip", "110"},
          {"class_acct", 500}});
    join("T01", "活動", "M004",
         {{"class_username", "張大同"}, {"class_way", "自行前往"}, {"class_num", 1}, {"class_acct", 500}});
}

void TestActivities::attendanceWindow()
{
    ORL_FRESH_DB(fresh);
    reportFixture();
    ScriptedDialogs dialogs;
    Tclasslist1 w(nullptr, windowContext());
    // Tclasslist1 takes a typed code, while Tclasslist2's code is only picked.
    typeInto(w.Edit1, "C01");
    w.queryButtonClick();
    QCOMPARE(dialogs.texts(), QStringList("是否要列印?"));
    // Every member's rate is there at once, not only for the rows visited.
    const auto rateOf = [&](int row) { return w.TfrmColorDBGrid1->model()->index(row, 7).data().toString(); };
    QCOMPARE((QStringList{rateOf(0), rateOf(1), rateOf(2)}), (QStringList{"75", "50", "0"}));
    const auto arrivals = [&] {
        QStringList out;
        for (int r = 0; r < w.lessonGrid->model()->rowCount(); ++r)
            out << w.lessonGrid->model()->index(r, 3).data().toString();
        return out;
    };
    QCOMPARE(arrivals(), (QStringList{"18:50", "18:51", "18:52", "18:53", "18:54", "18:55", "", ""}));
    // Moves on to the next member, M002 and then M003, whose only clock-in is for another course.
    w.toolbarsbnextClick();
    QCOMPARE(arrivals(), (QStringList{"", "", "19:00", "19:01", "19:02", "", "", ""}));
    w.toolbarsbnextClick();
    QCOMPARE(arrivals(), QStringList(8, QString()));
    // Typing into the report stores nothing, and leaving asks nothing.
    w.ADOQuery1->setValue("class_memo", "改了");
    // The edit is posted in the grid only; nothing reaches student_class and leaving raises no
    // question.
    w.ADOQuery1->post();
    dialogs.clear();
    w.toolbarsbexitClick();
    QVERIFY(dialogs.shown().empty());
    QCOMPARE(count("select count(*) from student_class where class_memo = '改了'"), 0);
}

namespace {

QString goldenCompare(const QString &name, const QString &dump)
{
    // When ORLENTA_UPDATE_GOLDEN is set, the dump is first written over the golden file, so the
    // comparison then passes. The result is empty on a match; otherwise it names the file and
    // carries the dump.
    const QString golden = QStringLiteral(ORLENTA_SOURCE_DIR "/tests/courses/golden/") + name;
    if (qEnvironmentVariableIsSet("ORLENTA_UPDATE_GOLDEN")) {
        QFile f(golden);
        if (f.open(QIODevice::WriteOnly))
            f.write(dump.toUtf8());
    }
    QFile f(golden);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("no golden file ") + golden;
    const QString want = QString::fromUtf8(f.readAll());
    return want == dump ? QString() : QStringLiteral("differs from ") + golden + "\n" + dump;
}

QString layoutDump(const QString &templateFile, const ReportData &data)
{
    ReportTemplate t;
    QString error;
    // A template that fails to load returns its error text as the dump, which then differs from
    // the golden file.
    if (!t.load(QStringLiteral(ORLENTA_SOURCE_DIR "/rep/") + templateFile, &error))
        return error;
    LayoutOptions options;
    // A fixed time, so any print time in the layout matches the golden file.
    options.now = QDateTime(QDate(2024, 5, 6), QTime(9, 0));
    options.programFolder = QStringLiteral(ORLENTA_SOURCE_DIR);
    return layoutReport(t, data, options).dump();
}

QStringList sheetDump(const QString &path)
{
    // Reads the first sheet (value(0) gives an empty name when there is none): a heading line,
    // then one line per row joined with "|".
    const SheetTable t = readSheet(path, sheetNames(path).value(0));
    QStringList out{t.headings.join('|')};
    for (const SheetRow &r : t.rows)
        out << r.texts().join('|');
    return out;
}

} // namespace

void TestActivities::reportsGolden()
{
    ORL_FRESH_DB(fresh);
    reportFixture();
    ScriptedDialogs dialogs;
    Tclasslist1 w1(nullptr, windowContext());
    typeInto(w1.Edit1, "C01");
    w1.queryButtonClick();
    // The attendance layout for C01 is compared with its golden dump.
    const QString attendance = goldenCompare("clist1-attendance.txt", layoutDump("clist1.fr3", w1.reportData()));
    QVERIFY2(attendance.isEmpty(), qPrintable(attendance));

    Tclasslist2 w2(nullptr, windowContext());
    w2.setActivity("T01");
    w2.queryButtonClick();
    // Grouped by way of taking part, then assembly point.
    QStringList order;
    for (int r = 0; r < w2.ADOQuery1->recordCount(); ++r)
        order << w2.ADOQuery1->valueAt(r, w2.ADOQuery1->fieldIndex("class_userno")).toString();
    // M001 and M003 (搭車, 台北車站), then M002 (搭車, 市府站), then M004 (自行前往).
    QCOMPARE(order, (QStringList{"M001", "M003", "M002", "M004"}));
    const QString participants = goldenCompare("clist2-participants.txt", layoutDump("clist2.fr3", w2.reportData()));
    QVERIFY2(participants.isEmpty(), qPrintable(participants));

    // The export writes what the grid shows: the rates included, the hidden code and name left out.
    dialogs.clear();
    w1.exportButtonClick();
    QCOMPARE(dialogs.lastText(), QStringLiteral("轉檔完成!"));
    // Reads back the sheet the export wrote and compares headings and rows with what the grid
    // shows.
    QCOMPARE(sheetDump(TfrmColorDBGrid::xlsxPath()),
             (QStringList{"報名日期|學員編號|學員姓名|手機|E-Mail|出席率|說明", "2024/05/01|M001|陳怡君|0911000111||75",
                          "2024/05/01|M002|林志明|||50", "2024/05/01|M003|王小美|||0|請假"}));
}

QTEST_MAIN(TestActivities)
#include "tst_activities.moc"

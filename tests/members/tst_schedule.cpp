/*
 * Tests the schedule window, the today list, and the helpers that build schedule queries and the
 * Google CSV export. Row tests seed the schedule table through addEntry, usually with one entry
 * under another company that must never show or change, and read datasets back through listed.
 * Window tests drive Tschudle by calling its click handlers directly and through typeInto. They
 * then check both the dataset and what stored() finds in the table, since edits stay pending until
 * a save while deletes write at once. init resets the whole session before each test.
 */
#include "core/datamodule.h"
#include "core/referencedata.h"
#include "core/schedulerules.h"
#include "core/session.h"
#include "core/sqldialect.h"
#include "framework/desktop.h"
#include "framework/dialogs.h"
#include "framework/frmcolordbgrid.h"
#include "members/tschudle.h"
#include "members/ttodosch.h"
#include "support/rows.h"
#include "support/testdb.h"
#include "support/windowcontext.h"

#include <QCalendarWidget>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTableView>
#include <QtTest>

using namespace orl;
using orl::test::stored;

class TestSchedule : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void ranges_data();
    void ranges();
    void periodBoxes_data();
    void periodBoxes();
    void badPeriodIsRefusedInTheWindow();

    void titleCheckCoversEveryPendingEntry();
    void deleteWritesAtOnceAfterTheCheck();
    void cancelDropsEverythingPending();
    void memberLoadFillsTheEntry();
    void buttonsFollowRights();
    void todayList();

    void googleFiles_data();
    void googleFiles();
    void googleButtonWritesBeforeOpening();

    void randomEditsKeepTitlesAndCompany();
    void calendarShowsTheWholeWeek();

private:
    // Inserts one schedule row straight into the table, bypassing the window, so tests start from
    // known stored data.
    static void addEntry(const QString &comp, const QString &date, const QString &time, const QString &title,
                         const QString &memo = {})
    {
        test::insertRow(
            TDataModule1::CUSConnection1(), "schedule",
            {{"comp", comp}, {"sch_date", date}, {"sch_time", time}, {"sch_title", title}, {"sch_memo", memo}});
    }
    // Formats each row as "date time title", for example "2024/03/05 08:00 早", in the dataset's
    // current order, so comparisons check ordering too.
    static QStringList listed(const Dataset &ds)
    {
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out << ds.valueAt(r, ds.fieldIndex("sch_date")).toString() + ' ' +
                       ds.valueAt(r, ds.fieldIndex("sch_time")).toString() + ' ' +
                       ds.valueAt(r, ds.fieldIndex("sch_title")).toString();
        return out;
    }
    // setText alone does not emit textEdited, which Qt reserves for user edits; emitting it by
    // hand runs whatever the window connects to typing.
    static void typeInto(QLineEdit *box, const QString &text)
    {
        box->setText(text);
        emit box->textEdited(box->text());
    }
};

void TestSchedule::init()
{
    // Replacing the whole Session clears what an earlier test left, such as the programFolder set
    // by todayList.
    session() = Session();
    session().company = initialCompanyName();
    session().userNo = session().loginUserNo = QStringLiteral("admin");
    windowRights() = RightsFlags{true, true, true, true, true, true};
}

void TestSchedule::ranges_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("expected");
    // ranges() inserts six entries of this company out of order; week holds the four from 03/05 to
    // 03/12 in date and time order.
    const QStringList week{"2024/03/05 08:00 早", "2024/03/05 15:00 午", "2024/03/08 09:00 中", "2024/03/12 23:00 末"};
    // From 03/05, seven days reach through 03/12 inclusive: the 23:00 entry on 03/12 is in, while
    // 03/13 and 03/04 are out.
    QTest::newRow("next seven days") << "next7"
                                     << ""
                                     << "" << week;
    // A single day is listed by time, 08:00 before 15:00, though 15:00 was inserted first.
    QTest::newRow("one day by time") << "day"
                                     << "2024/03/05"
                                     << "" << QStringList{"2024/03/05 08:00 早", "2024/03/05 15:00 午"};
    QTest::newRow("period") << "period"
                            << "2024/03/05"
                            << "2024/03/12" << week;
    // The to box holds only the blank mask and counts as no bound, so every entry from 03/08
    // onward comes back.
    QTest::newRow("period from only") << "period"
                                      << "2024/03/08"
                                      << "    /  /  "
                                      << QStringList{"2024/03/08 09:00 中", "2024/03/12 23:00 末",
                                                     "2024/03/13 08:00 過"};
    // A lone upper bound keeps 03/04 and earlier; the bound day itself is included.
    QTest::newRow("period to only") << "period"
                                    << ""
                                    << "2024/03/04" << QStringList{"2024/03/04 10:00 前"};
    // With neither bound, the company's whole schedule is listed, and the other company's entry
    // still never appears.
    QTest::newRow("blank period: everything")
        << "period"
        << ""
        << "" << QStringList{"2024/03/04 10:00 前"} + week + QStringList{"2024/03/13 08:00 過"};
}

void TestSchedule::ranges()
{
    QFETCH(QString, kind);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, expected);
    ORL_FRESH_DB(fresh);
    const QString comp = session().company;
    addEntry(comp, "2024/03/12", "23:00", "末");
    addEntry(comp, "2024/03/05", "15:00", "午");
    addEntry(comp, "2024/03/13", "08:00", "過");
    addEntry(comp, "2024/03/04", "10:00", "前");
    addEntry(comp, "2024/03/08", "09:00", "中");
    addEntry(comp, "2024/03/05", "08:00", "早");
    // Falls inside every range tested here but belongs to another company.
    addEntry("別家", "2024/03/05", "09:00", "別家的");
    ScheduleQuery q;
    // Each kind builds its query with a different helper; the from string is parsed into a date
    // only for the single-day case.
    if (kind == "next7")
        q = scheduleNextDaysQuery(comp, QDate(2024, 3, 5), 7);
    else if (kind == "day")
        q = scheduleDayQuery(comp, QDate::fromString(from, "yyyy/MM/dd"));
    else
        q = schedulePeriodQuery(comp, from, to);
    Dataset ds(fresh->db(), "schedule");
    ds.open(q.sql, q.values);
    QCOMPARE(listed(ds), expected);
}

void TestSchedule::periodBoxes_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("date"); // "!" : refused
    // Blank, empty and separator-only boxes all mean no bound and give an empty string.
    QTest::newRow("blank mask") << "    /  /  "
                                << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("mask separators only") << "//"
                                          << "";
    // 2024 is a leap year, so 02/29 is returned as typed.
    QTest::newRow("a date") << "2024/02/29"
                            << "2024/02/29";
    // A missing calendar day, a month above 12, a half-typed date and letters are each refused
    // with a UserError.
    QTest::newRow("no such day") << "2023/02/29"
                                 << "!";
    QTest::newRow("month 13") << "2024/13/01"
                              << "!";
    QTest::newRow("half typed") << "2024/03/"
                                << "!";
    QTest::newRow("text") << "abcd/ef/1"
                          << "!";
}

void TestSchedule::periodBoxes()
{
    QFETCH(QString, box);
    QFETCH(QString, date);
    // Rows marked with ! must throw; the others must return their expected text.
    if (date == "!")
        QVERIFY_THROWS_EXCEPTION(UserError, periodBoxDate(box, "期間"));
    else
        QCOMPARE(periodBoxDate(box, "期間"), date);
}

void TestSchedule::badPeriodIsRefusedInTheWindow()
{
    ORL_FRESH_DB(fresh);
    // The window opens listing today's entry, so there is a list that must survive the refusal.
    addEntry(session().company, Session::today(), "09:00", "今天");
    ScriptedDialogs dialogs;
    Tschudle w(nullptr, windowContext());
    QCOMPARE(w.schQuery->recordCount(), 1);
    // February never has a 30th; the refusal arrives as a dialog instead of an exception escaping
    // to the test.
    w.MaskEdit1->setText("2024/02/30");
    w.queryClick();
    QCOMPARE(dialogs.shown().size(), size_t(1));
    QCOMPARE(dialogs.shown()[0].title, QString("資料錯誤"));
    QCOMPARE(w.schQuery->recordCount(), 1); // the list stays as it was
}

void TestSchedule::titleCheckCoversEveryPendingEntry()
{
    ORL_FRESH_DB(fresh);
    ScriptedDialogs dialogs;
    Tschudle w(nullptr, windowContext());
    w.addClick();
    // A new entry starts on today's date.
    QCOMPARE(w.schQuery->text("sch_date"), Session::today());
    w.addClick(); // the first stays without a title
    typeInto(w.titleEdit, "有標題");
    // The save checks every pending entry, not only the current one, and points at the first one
    // without a title.
    w.saveClick();
    QCOMPARE(dialogs.lastText(), kUntitledMessage);
    QCOMPARE(dialogs.shown().back().title, QString("資料錯誤"));
    QCOMPARE(w.schQuery->recNo(), 0); // points at the entry without a title
    // Nothing is written while any pending entry fails, not even the titled one.
    QVERIFY(stored("select * from schedule").isEmpty());
    // The cursor now rests on the untitled entry, so this typing completes it, and the second save
    // writes both under the session's company.
    typeInto(w.titleEdit, "補上");
    w.saveClick();
    QCOMPARE(stored("select sch_title, comp from schedule order by sch_title"),
             (QStringList{"有標題|" + session().company, "補上|" + session().company}));
}

void TestSchedule::deleteWritesAtOnceAfterTheCheck()
{
    ORL_FRESH_DB(fresh);
    const QString today = Session::today();
    addEntry(session().company, today, "09:00", "甲");
    addEntry(session().company, today, "10:00", "乙");
    ScriptedDialogs dialogs;
    Tschudle w(nullptr, windowContext());
    // The untitled new entry is appended as row 2, after the two stored ones.
    w.addClick(); // untitled, pending
    w.schQuery->moveTo(0);
    // Deleting a stored entry is refused while the pending entry has no title, and both rows stay
    // in the table.
    w.deleteClick();
    QCOMPARE(dialogs.lastText(), kUntitledMessage);
    QCOMPARE(stored("select count(*) from schedule"), QStringList{"2"});
    // An untitled new entry may itself be deleted.
    w.schQuery->moveTo(2);
    w.deleteClick();
    // With the untitled entry gone, deleting 甲 goes through and reaches the table at once, without
    // a save.
    w.schQuery->moveTo(0);
    w.deleteClick();
    QCOMPARE(stored("select sch_title from schedule"), QStringList{"乙"});
    QCOMPARE(w.schQuery->recordCount(), 1);
}

void TestSchedule::cancelDropsEverythingPending()
{
    ORL_FRESH_DB(fresh);
    addEntry(session().company, Session::today(), "09:00", "原本");
    Tschudle w(nullptr, windowContext());
    typeInto(w.titleEdit, "改過");
    // post leaves the edit pending rather than writing it, so cancel can still undo it.
    w.schQuery->post();
    w.addClick();
    typeInto(w.titleEdit, "新的");
    // Cancel drops both the edit to the stored entry and the new entry, restoring the list as
    // loaded.
    w.cancelClick();
    QCOMPARE(listed(*w.schQuery), QStringList{Session::today() + " 09:00 原本"});
    QVERIFY(!w.schQuery->hasPendingUpdates());
}

void TestSchedule::memberLoadFillsTheEntry()
{
    ORL_FRESH_DB(fresh);
    Tschudle w(nullptr, windowContext());
    // The lookup stub returns one member's fields as if one had been picked.
    w.lookUpMember = [](QWidget *) {
        return std::optional<QVariantMap>(
            QVariantMap{{"cus_no", "M01"}, {"cus_name", "王小明"}, {"cus_tel1", "02-1234"}, {"cus_att", "王媽媽"}});
    };
    w.addClick();
    w.memberClick();
    // The member's name fills the customer box and the first telephone fills sch_tel; sch_att is
    // expected to hold the member's name too, not its cus_att value.
    QCOMPARE(w.cusEdit->text(), QString("王小明"));
    QCOMPARE(w.schQuery->text("sch_tel"), QString("02-1234"));
    QCOMPARE(w.schQuery->text("sch_att"), QString("王小明"));
    // An empty result leaves the typed customer text in sch_cus.
    w.lookUpMember = [](QWidget *) { return std::optional<QVariantMap>(); };
    typeInto(w.cusEdit, "留著");
    w.memberClick();
    QCOMPARE(w.schQuery->text("sch_cus"), QString("留著"));
}

void TestSchedule::buttonsFollowRights()
{
    ORL_FRESH_DB(fresh);
    addEntry(session().company, Session::today(), "09:00", "留下");
    // With every right withheld, the three editing buttons are disabled.
    windowRights() = RightsFlags{false, false, false, false, false, false};
    Tschudle w(nullptr, windowContext());
    for (QPushButton *b : {w.addButton, w.saveButton, w.deleteButton})
        QVERIFY2(!b->isEnabled(), qPrintable(b->text()));
    // Calling the handlers directly still adds and deletes nothing, so the rights are enforced
    // beyond the buttons' state.
    w.addClick();
    w.deleteClick();
    QCOMPARE(w.schQuery->recordCount(), 1);
    QCOMPARE(stored("select count(*) from schedule"), QStringList{"1"});
}

void TestSchedule::todayList()
{
    ORL_FRESH_DB(fresh);
    session().programFolder = fresh->folder();
    // The later time is inserted first; the list must come back ordered by time, without the next
    // day's entry or the other company's.
    addEntry(session().company, "2024/03/05", "16:00", "後");
    addEntry(session().company, "2024/03/05", "08:30", "先");
    addEntry(session().company, "2024/03/06", "08:00", "明天");
    addEntry("別家", "2024/03/05", "09:00", "別家的");
    // The date is passed in rather than read from the clock, so the 03/05 entries count as today.
    Ttodosch d(nullptr, QDate(2024, 3, 5));
    QCOMPARE(d.windowTitle(), QString("今日待辦事項"));
    QCOMPARE(listed(*d.schQuery), (QStringList{"2024/03/05 08:30 先", "2024/03/05 16:00 後"}));
    d.show();
    // Button1 closes the dialog.
    d.Button1->click();
    QVERIFY(!d.isVisible());
}

void TestSchedule::googleFiles_data()
{
    QTest::addColumn<QString>("golden");
    QTest::addColumn<QVariantList>("entry"); // title, date, time, memo
    // Each row adds at most one entry and compares the export with its own golden file; the empty
    // row exports with no entry.
    QTest::newRow("empty") << "google-empty.csv" << QVariantList{};
    // The comma in the title, the embedded quotes, the CRLF inside the memo and the non-ASCII text
    // each exercise CSV quoting or encoding.
    QTest::newRow("comma") << "google-comma.csv" << QVariantList{"會議,第二場", "2024/03/05", "09:30", "帶報表"};
    QTest::newRow("quote") << "google-quote.csv" << QVariantList{"他說\"好\"", "2024/03/05", "10:00", ""};
    QTest::newRow("line break") << "google-linebreak.csv"
                                << QVariantList{"電訪", "2024/03/06", "14:00", "第一行\r\n第二行"};
    QTest::newRow("chinese") << "google-chinese.csv" << QVariantList{"家長座談", "2024/03/07", "19:00", "請準備教室"};
}

void TestSchedule::googleFiles()
{
    QFETCH(QString, golden);
    QFETCH(QVariantList, entry);
    ORL_FRESH_DB(fresh);
    // The entry list runs title, date, time, memo, while addEntry takes date, time, title, memo,
    // hence the reordered indexes.
    if (!entry.isEmpty())
        addEntry(session().company, entry[1].toString(), entry[2].toString(), entry[0].toString(), entry[3].toString());
    Dataset ds(fresh->db(), "schedule");
    // Ordering by rid keeps the exported row order fixed.
    ds.open("select * from schedule order by rid");
    const QString path = QDir(fresh->folder()).filePath("google.csv");
    // The CSV goes through writeTextFile before the byte comparison, so the file's encoding and
    // line ends are tested as well.
    writeTextFile(path, googleCsv(ds));
    QFile written(path), expected(QStringLiteral(ORLENTA_SOURCE_DIR "/tests/members/golden/") + golden);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(expected.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), expected.readAll());
}

void TestSchedule::googleButtonWritesBeforeOpening()
{
    ORL_FRESH_DB(fresh);
    // Setting the working directory to the fresh folder keeps anything written under a relative
    // path inside that folder.
    QDir::setCurrent(fresh->folder());
    addEntry(session().company, "2024/03/06", "10:00", "後");
    addEntry(session().company, "2024/03/05", "09:00", "先");
    QByteArray atOpen;
    QString opened;
    // The opener stub records the path and reads the file at the moment of opening, which shows it
    // was written beforehand.
    setFileOpener([&](const QString &path) {
        opened = path;
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            atOpen = f.readAll();
        return true;
    });
    Tschudle w(nullptr, windowContext());
    // today is fixed at 03/05, so the seven-day list holds both entries in date order.
    w.today = [] { return QDate(2024, 3, 5); };
    w.nextDaysClick(7);
    w.googleClick();
    setFileOpener(nullptr);
    QCOMPARE(opened, Tschudle::googlePath());
    // Splitting on \n gives four pieces: the header, two rows and the empty tail after the last
    // line break. Each row keeps its \r, so lines end in CRLF.
    const QList<QByteArray> lines = atOpen.split('\n');
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines[0].startsWith("Subject,")); // no byte-order mark
    // Each row repeats the date and time as both start and end and leaves the last four columns
    // empty.
    QCOMPARE(lines[1], QByteArray("先,2024/03/05,09:00,2024/03/05,09:00,,,,\r"));
    QCOMPARE(lines[2], QByteArray("後,2024/03/06,10:00,2024/03/06,10:00,,,,\r"));

    // A file that can't be written is reported, not opened.
    ScriptedDialogs dialogs;
    QFile::remove(Tschudle::googlePath());
    // A directory at the file's path makes the write fail.
    QVERIFY(QDir().mkpath(Tschudle::googlePath()));
    opened.clear();
    setFileOpener([&](const QString &path) {
        opened = path;
        return true;
    });
    w.googleClick();
    setFileOpener(nullptr);
    // The opener never runs, and exactly one dialog reports the failure.
    QVERIFY(opened.isEmpty());
    QCOMPARE(dialogs.shown().size(), size_t(1));
}

void TestSchedule::randomEditsKeepTitlesAndCompany()
{
    ORL_FRESH_DB(fresh);
    addEntry("別家", Session::today(), "09:00", "別家的");
    ScriptedDialogs dialogs;
    Tschudle w(nullptr, windowContext());
    // A fixed seed makes the 300 steps repeat exactly on every run.
    QRandomGenerator random(28);
    int mostSaved = 0;
    for (int step = 0; step < 300; ++step) {
        // Save takes two of the six picks; one title in five is blank, to trigger the title check.
        const int pick = random.bounded(6);
        const bool blank = random.bounded(5) == 0;
        const QString title = blank ? QString() : QStringLiteral("事項%1").arg(step);
        // Each step first moves to a random row when there is one, so actions hit stored and
        // pending entries alike.
        if (!w.schQuery->isEmpty())
            w.schQuery->moveTo(random.bounded(w.schQuery->recordCount()));
        switch (pick) {
        case 0:
            w.addClick();
            typeInto(w.titleEdit, title);
            break;
        case 1:
            if (!w.schQuery->isEmpty())
                typeInto(w.titleEdit, title);
            break;
        case 2:
            w.deleteClick();
            break;
        case 3:
        case 4:
            w.saveClick();
            break;
        case 5:
            w.cancelClick();
            break;
        }
        // After every step, no stored row may lack a title or a company, or carry a company other
        // than these two.
        const QStringList bad =
            stored("select rid from schedule where sch_title is null or sch_title = '' or comp is null"
                   " or (comp <> ? and comp <> ?)",
                   {session().company, "別家"});
        QVERIFY2(bad.isEmpty(), qPrintable(QString("step %1").arg(step)));
        // Tracks the peak count of this company's stored entries, since deletes can bring the
        // count back down.
        mostSaved = std::max(
            mostSaved, stored("select count(*) from schedule where comp = ?", {session().company}).value(0).toInt());
    }
    // The other company's entry survives every action untouched.
    QCOMPARE(stored("select sch_title from schedule where comp = ?", {"別家"}), QStringList{"別家的"});
    // The sequence did write: the check above looked at saved entries.
    QVERIFY(mostSaved > 3);
}

// The month calendar shows its week whole, Saturday too, whatever the face: every column, the week
// numbers' included, lies inside the calendar's view and holds its widest day number and weekday name.
void TestSchedule::calendarShowsTheWholeWeek()
{
    ORL_FRESH_DB(fresh);
    // A wider face than the test's own, as an office's screen may use.
    const QFont before = QApplication::font();
    QFont wide = before;
    // Enlarged 1.4 times and restored by the scope guard, even when a failed check returns early.
    wide.setPointSizeF(before.pointSizeF() * 1.4);
    QApplication::setFont(wide);
    const auto restore = qScopeGuard([&] { QApplication::setFont(before); });
    Tschudle w(nullptr, windowContext());
    w.resize(1366 - 16, 680);
    w.show();
    // Processing events lets the shown window lay out before anything is measured.
    QApplication::processEvents();
    // Qt's calendar widget keeps its day grid in a QTableView with this object name.
    auto *view = w.MonthCalendar1->findChild<QTableView *>("qt_calendar_calendarview");
    QVERIFY(view);
    const QHeaderView *columns = view->horizontalHeader();
    const QFontMetrics metrics(view->font());
    for (int c = 0; c < columns->count(); ++c) {
        // A column's right edge is its viewport position plus its size, and it must not pass the
        // viewport's width.
        const int right = columns->sectionViewportPosition(c) + columns->sectionSize(c);
        QVERIFY2(right <= view->viewport()->width(),
                 qPrintable(QString("column %1 ends at %2 of %3").arg(c).arg(right).arg(view->viewport()->width())));
        QString widest;
        // Scans every row of the column for its widest text in the view's font.
        for (int r = 0; r < view->model()->rowCount(); ++r) {
            const QString text = view->model()->index(r, c).data().toString();
            if (metrics.horizontalAdvance(text) > metrics.horizontalAdvance(widest))
                widest = text;
        }
        // The column must be at least as wide as that widest text.
        QVERIFY2(columns->sectionSize(c) >= metrics.horizontalAdvance(widest), qPrintable(widest));
    }
}

QTEST_MAIN(TestSchedule)
#include "tst_schedule.moc"

/*
 * Checks the attendance clock from its pieces up to its window, each test on a fresh database
 * under the company that init puts in the session. The pieces are scan text cleanup, the timing
 * rule that tells a reader's burst from typing, looking a member up by number or card, and the one
 * row a member keeps for each day. The TClock window is then driven by key events built here, with
 * a fixed clock and scripted dialogs, so the messages and stored times can be compared exactly.
 * The last tests clock from two threads on cloned connections and upgrade an older schema that
 * holds repeated rows.
 */
#include "core/attendanceclock.h"
#include "core/migrations.h"
#include "core/referencedata.h"
#include "core/session.h"
#include "core/sqldialect.h"
#include "core/usererror.h"
#include "courses/clockscan.h"
#include "courses/tclock.h"
#include "framework/dialogs.h"
#include "support/rows.h"
#include "support/testdb.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QtTest>
#include <atomic>
#include <thread>

using namespace orl;
using namespace orl::test;
using attendance::Direction;

namespace {

// Types a burst as a keyboard-like reader does, one key event a character (full-width ones too).
void typeBurst(QWidget *box, const QString &text)
{
    for (QChar c : text) {
        // Only ASCII characters get a key code, upper-cased so 'm' gives the code of 'M'. A
        // full-width one such as 'Ｍ' gets Qt::Key_unknown, and the character still travels in the
        // event's text.
        const int key = c.unicode() < 0x80 ? QChar(c).toUpper().unicode() : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &release);
    }
}

// Types as a keyboard does, each key stamped with its time: the first at `start`, the others `gap`
// milliseconds apart, each to the control that has the focus then. Returns the last key's time.
qint64 typeAt(const QString &text, qint64 start, qint64 gap)
{
    // Starting one gap early puts the first key exactly at `start`; typeAt("M001", 1000, 5) stamps
    // 1000, 1005, 1010 and 1015 and returns 1015.
    qint64 at = start - gap;
    for (QChar c : text) {
        at += gap;
        const int key = QChar(c).toUpper().unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        // The stamp, not the wall clock, is the time the window's burst timing reads.
        press.setTimestamp(ulong(at));
        // The focus is looked up again for every key, so a key that moves the focus sends the
        // following keys to the new control.
        QApplication::sendEvent(QApplication::focusWidget(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        // The release comes one millisecond after its press; only press times are returned and
        // spaced by `gap`.
        release.setTimestamp(ulong(at + 1));
        QApplication::sendEvent(QApplication::focusWidget(), &release);
    }
    return at;
}

// Sends only the press of Return, stamped with `at`, to the focused control; this is the end key a
// reader or a person sends.
void pressReturnAt(qint64 at)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    press.setTimestamp(ulong(at));
    QApplication::sendEvent(QApplication::focusWidget(), &press);
}

} // namespace

// The attendance clock: the day's row of a member, the scanned text and who it names, quick clocking
// in the window as a scanner types it, two workstations at once and older databases with repeats.
class TestClock : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void scanText_data();
    void scanText();
    void bursts_data();
    void bursts();
    void memberOrCard_data();
    void memberOrCard();
    void dayRow();
    void buttonsKeepTheirMessages();
    void quickClockingByBursts();
    void quickClockingRefusals_data();
    void quickClockingRefusals();
    void scanWhereverTheFocusIs_data();
    void scanWhereverTheFocusIs();
    void typingAtAPersonsPace_data();
    void typingAtAPersonsPace();
    void choicesHandTheFocusBack();
    void sameNamedCourses();
    void twoConnectionsAtOnce();
    void upgradeMergesRepeats();

private:
    // The test database's connection; twoConnectionsAtOnce clones it for its threads.
    static QSqlDatabase db() { return QSqlDatabase::database("CUSConnection1"); }
    static QString company() { return session().company; }
    // Builds a reading on the given day of May 2024 from an "hh:mm" time, the same calendar
    // fixedTime uses.
    static attendance::Reading at(int day, const QString &time)
    {
        return attendance::readingOf(QDateTime(QDate(2024, 5, day), QTime::fromString(time, "hh:mm")));
    }
    // A course state of "是" marks it finished, and sameNamedCourses shows such a course is not
    // offered.
    static void addCourse(const QString &no, const QString &name, const QString &state = "否")
    {
        insertRow(db(), "class_m",
                  {{"comp", company()},
                   {"class_type", "課程"},
                   {"class_no", no},
                   {"class_name", name},
                   {"class_state", state}});
    }
    static QStringList clockRows()
    {
        // The comparisons below read each row as its columns joined by '|', in this order, sorted
        // by member and then date.
        return stored("select clock_emp, clock_dat2, clock_sn, class_no, clock_stime2, clock_etime2 from clock "
                      "order by clock_emp, clock_dat2");
    }
    static void fixedTime(TClock &w, int day, const QString &time)
    {
        // Replaces the window's clock, so the messages and stored times are predictable whenever
        // the test clocks.
        w.setClock([day, time] { return QDateTime(QDate(2024, 5, day), QTime::fromString(time, "hh:mm")); });
    }
    // Two members and the courses C01 and C02, for the keys of a reader.
    static void addScanFixture()
    {
        addMember(company(), "C0201", "陳怡君");
        addMember(company(), "M001", "林志明");
        addCourse("C01", "素描");
        addCourse("C02", "油畫");
    }
    // The clock shown, on course C01 and status 報到.
    static void openForScans(TClock &w)
    {
        // The window has to be shown and active so that the focus and the synthesized keys reach
        // its controls.
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        fixedTime(w, 5, "08:30");
        QVERIFY(w.chooseCourse("C01"));
        w.ComboBox3->setCurrentText("報到");
    }
};

void TestClock::init()
{
    // Runs before every test, so each one starts from the same company and program folder whatever
    // the previous test changed.
    session().company = initialCompanyName();
    session().programFolder = QStringLiteral(ORLENTA_SOURCE_DIR);
}

void TestClock::scanText_data()
{
    // The rows show the cleanup: spaces, tabs and control characters are dropped, and full-width
    // letters, digits and spaces become ASCII or vanish. Text of whitespace only yields an empty
    // number.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("number");
    QTest::newRow("plain") << "M001"
                           << "M001";
    QTest::newRow("spaces and tabs") << " M0 01\t"
                                     << "M001";
    QTest::newRow("control characters") << QString("\x02M001\r\n\x03") << "M001";
    QTest::newRow("full-width") << "ＭＡ０１２"
                                << "MA012";
    QTest::newRow("full-width space") << "Ｍ　００１"
                                      << "M001";
    QTest::newRow("nothing left") << " \t "
                                  << "";
}

void TestClock::scanText()
{
    QFETCH(QString, typed);
    QFETCH(QString, number);
    QCOMPARE(attendance::normaliseScan(typed), number);
}

// Keys that follow each other within the gap are held together; three or more of them are a
// reader's, fewer or slower ones a person's.
void TestClock::bursts_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QList<qint64>>("gaps"); // before each key after the first, milliseconds
    QTest::addColumn<QStringList>("pieces");
    QTest::newRow("reader") << "C0001" << QList<qint64>{5, 5, 5, 5} << QStringList{"scan C0001"};
    QTest::newRow("person") << "M01" << QList<qint64>{150, 150} << QStringList{"typed M", "typed 0", "typed 1"};
    // 40 ms still joins a burst while 41 ms breaks it, so the limit is inclusive at 40.
    QTest::newRow("at the gap") << "123" << QList<qint64>{40, 40} << QStringList{"scan 123"};
    QTest::newRow("just over the gap") << "1234" << QList<qint64>{41, 5, 5} << QStringList{"typed 1", "scan 234"};
    QTest::newRow("two quick keys") << "12" << QList<qint64>{5} << QStringList{"typed 12"};
    QTest::newRow("a key, then a reader")
        << "CM001" << QList<qint64>{300, 5, 5, 5} << QStringList{"typed C", "scan M001"};
    // A negative gap also breaks the burst: C comes 995 ms before B, so AB ends as two typed keys
    // and CDE becomes a scan.
    QTest::newRow("clock going back") << "ABCDE" << QList<qint64>{5, -1000, 5, 5}
                                      << QStringList{"typed AB", "scan CDE"};
}

void TestClock::bursts()
{
    QFETCH(QString, keys);
    QFETCH(QList<qint64>, gaps);
    QFETCH(QStringList, pieces);
    attendance::ScanBurst burst;
    QStringList got;
    // isScan is read before take, because take empties the burst, as the next check shows.
    const auto complete = [&] {
        const bool scan = burst.isScan();
        got << (scan ? "scan " : "typed ") + burst.take();
        QVERIFY(burst.isEmpty());
    };
    // Trace of "just over the gap": 1 at 1000; 2 at 1041 does not continue, so "typed 1" is
    // completed; 3 and 4 at 1046 and 1051 join 2, giving "scan 234".
    qint64 at = 1000;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        at += i ? gaps[i - 1] : 0;
        // The expected pieces never include an empty one, so the first key, held by an empty
        // burst, must always count as continuing.
        if (!burst.continues(at))
            complete();
        burst.hold(keys.mid(i, 1), at);
    }
    complete();
    QCOMPARE(got, pieces);
}

void TestClock::memberOrCard_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("member");
    QTest::newRow("member number") << "M001"
                                   << "M001";
    // C9001 is only a card and belongs to M002 alone.
    QTest::newRow("card of one member") << "C9001"
                                        << "M002";
    // M003 is a member's number and also M004's card; the number wins.
    QTest::newRow("a number before a card") << "M003"
                                            << "M003";
    // A card held by two members names nobody.
    QTest::newRow("card of two members") << "C7777"
                                         << "";
    QTest::newRow("member of another company") << "X001"
                                               << "";
    QTest::newRow("unknown") << "Z999"
                             << "";
}

void TestClock::memberOrCard()
{
    QFETCH(QString, text);
    QFETCH(QString, member);
    ORL_FRESH_DB(fresh);
    // One member per company: X001 belongs to another company and must not be found.
    addMember(company(), "M001", "甲", {{"cus_cardno", "C7777"}});
    addMember(company(), "M002", "乙", {{"cus_cardno", "C9001"}});
    addMember(company(), "M003", "丙", {{"cus_cardno", "C7777"}});
    addMember(company(), "M004", "丁", {{"cus_cardno", "M003"}});
    addMember("別家", "X001", "戊");
    attendance::Member found;
    const bool known = attendance::findMember(db(), company(), text, &found);
    // found.number is compared even when nothing was found, so a failed lookup must leave it
    // empty.
    QCOMPARE(known, !member.isEmpty());
    QCOMPARE(found.number, member);
}

void TestClock::dayRow()
{
    ORL_FRESH_DB(fresh);
    addMember(company(), "M001", "甲");
    const auto clock = [](const QString &course, int day, const QString &time, Direction d) {
        return attendance::clockMember(db(), company(), "M001", course, at(day, time), d);
    };
    // added is true only for the first clocking of the member's day.
    QVERIFY(clock("C01", 5, "08:55", Direction::In).added);
    // A second check-in the same day updates the row: the later time and course.
    const attendance::Stored again = clock("C02", 5, "09:10", Direction::In);
    QVERIFY(!again.added);
    QCOMPARE(attendance::clockMessage("甲", Direction::In, again), QString("甲  報到時間：2024/05/05   09:10"));
    // Leaving keeps the arrival's course.
    clock("C03", 5, "11:00", Direction::Out);
    // A day with only a check-out still names its course.
    const attendance::Stored out = clock("C01", 6, "12:30", Direction::Out);
    QCOMPARE(attendance::clockMessage("甲", Direction::Out, out), QString("甲  離開時間：2024/05/06   12:30"));
    // Day 5 keeps C02 and 09:10 from the second check-in and 11:00 from leaving, with C03 ignored.
    // Day 6 has a course but no arrival time.
    QCOMPARE(clockRows(), (QStringList{"M001|2024/05/05|5|C02|09:10|11:00", "M001|2024/05/06|6|C01||12:30"}));
    // A member deleted meanwhile is refused, nothing stored.
    QVERIFY_THROWS_EXCEPTION(UserError,
                             attendance::clockMember(db(), company(), "M404", "C01", at(7, "08:00"), Direction::In));
    // The refused clocking must leave exactly the two earlier rows.
    QCOMPARE(clockRows().size(), 2);
}

void TestClock::buttonsKeepTheirMessages()
{
    ORL_FRESH_DB(fresh);
    addMember(company(), "M001", "陳怡君");
    addCourse("C01", "素描");
    ScriptedDialogs dialogs;
    TClock w;
    fixedTime(w, 5, "08:30");
    // With no course chosen, the button refuses first; with a course but no member, it refuses
    // next.
    w.Button1Click();
    QCOMPARE(dialogs.lastText(), QString("請選擇課程！"));
    QVERIFY(w.chooseCourse("C01"));
    w.Button1Click();
    QCOMPARE(dialogs.lastText(), QString("請選擇員工編號！"));
    w.ComboBox2->setCurrentText("M001");
    // Choosing the member number fills in the name.
    QCOMPARE(w.Edit1->text(), QString("陳怡君"));
    w.Button1Click();
    QCOMPARE(dialogs.lastText(), QString("陳怡君  報到時間：2024/05/05   08:30"));
    fixedTime(w, 5, "10:05");
    w.Button2Click();
    QCOMPARE(dialogs.lastText(), QString("陳怡君  離開時間：2024/05/05   10:05"));
    // After clocking out, Edit2 and Edit3 show the date and time of that clocking.
    QCOMPARE(w.Edit2->text() + " " + w.Edit3->text(), QString("2024/05/05 10:05"));
    QCOMPARE(clockRows(), QStringList{"M001|2024/05/05|5|C01|08:30|10:05"});
}

// A scanner types a burst and ends it with Return, keypad Enter or Tab; the answers show in the
// window, the course and status stay, and the entry keeps the focus for the next card.
void TestClock::quickClockingByBursts()
{
    ORL_FRESH_DB(fresh);
    addMember(company(), "M001", "陳怡君");
    addMember(company(), "M002", "林志明", {{"cus_cardno", "0004417"}});
    addMember(company(), "M003", "王美玲");
    addCourse("C01", "素描");
    ScriptedDialogs dialogs;
    TClock w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    fixedTime(w, 5, "08:30");
    QVERIFY(w.chooseCourse("C01"));
    w.ComboBox3->setCurrentText("報到");
    w.MaskEdit1->setFocus();
    // The entry must either hide input-method text or not accept an input method at all.
    QVERIFY(w.MaskEdit1->inputMethodHints() & Qt::ImhHiddenText ||
            !w.MaskEdit1->testAttribute(Qt::WA_InputMethodEnabled));
    typeBurst(w.MaskEdit1, "M001");
    QTest::keyClick(w.MaskEdit1, Qt::Key_Return);
    QCOMPARE(w.Label1->text(), QString("陳怡君  報到時間：2024/05/05   08:30"));
    QVERIFY(w.MaskEdit1->text().isEmpty());
    // The leading space is dropped, and 0004417 is M002's card.
    typeBurst(w.MaskEdit1, " 0004417");
    QTest::keyClick(w.MaskEdit1, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(w.Label1->text(), QString("林志明  報到時間：2024/05/05   08:30"));
    typeBurst(w.MaskEdit1, "ＭＯＯ３");
    QTest::keyClick(w.MaskEdit1, Qt::Key_Tab);
    QVERIFY(w.lastWasRefused()); // a letter O is not a zero
    typeBurst(w.MaskEdit1, "Ｍ００３");
    QTest::keyClick(w.MaskEdit1, Qt::Key_Tab);
    QCOMPARE(w.Label1->text(), QString("王美玲  報到時間：2024/05/05   08:30"));
    QCOMPARE(QApplication::focusWidget(), w.MaskEdit1);
    fixedTime(w, 5, "10:00");
    w.ComboBox3->setCurrentText("離開");
    typeBurst(w.MaskEdit1, "M001");
    QTest::keyClick(w.MaskEdit1, Qt::Key_Return);
    QCOMPARE(w.Label1->text(), QString("陳怡君  離開時間：2024/05/05   10:00"));
    QCOMPARE(w.chosenCourse(), QString("C01"));
    QCOMPARE(w.ComboBox3->currentText(), QString("離開"));
    // Every answer went to Label1; no dialog was opened.
    QVERIFY(dialogs.shown().empty());
    // M001's one row holds both the 08:30 arrival and the 10:00 departure.
    QCOMPARE(clockRows(), (QStringList{"M001|2024/05/05|5|C01|08:30|10:00", "M002|2024/05/05|5|C01|08:30|",
                                       "M003|2024/05/05|5|C01|08:30|"}));
}

void TestClock::quickClockingRefusals_data()
{
    QTest::addColumn<QString>("course");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("no status") << "C01"
                               << ""
                               << "M001"
                               << "請選擇狀態！";
    QTest::newRow("no course") << ""
                               << "報到"
                               << "M001"
                               << "請選擇課程！";
    QTest::newRow("unknown number") << "C01"
                                    << "報到"
                                    << "M404"
                                    << "編號錯誤！";
    QTest::newRow("card of two members") << "C01"
                                         << "報到"
                                         << "C7777"
                                         << "編號錯誤！";
}

void TestClock::quickClockingRefusals()
{
    QFETCH(QString, course);
    QFETCH(QString, status);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    ORL_FRESH_DB(fresh);
    addMember(company(), "M001", "甲", {{"cus_cardno", "C7777"}});
    addMember(company(), "M002", "乙", {{"cus_cardno", "C7777"}});
    addCourse("C01", "素描");
    ScriptedDialogs dialogs;
    TClock w;
    // Without a course the combo box is left at its unchosen state.
    if (!course.isEmpty())
        QVERIFY(w.chooseCourse(course));
    w.ComboBox3->setCurrentText(status);
    // The window is never shown here, so keys go straight to the entry.
    typeBurst(w.MaskEdit1, typed);
    QTest::keyClick(w.MaskEdit1, Qt::Key_Return);
    QCOMPARE(w.Label1->text(), shown);
    QVERIFY(w.lastWasRefused());
    // A refused scan still clears the entry, stores no row and opens no dialog.
    QVERIFY(w.MaskEdit1->text().isEmpty());
    QVERIFY(dialogs.shown().empty());
    QVERIFY(clockRows().isEmpty());
}

// A reader's burst clocks whichever control has the focus, and the control does not act on its keys:
// the course list would otherwise jump to C02 on "C02…". The last answer goes at the first key.
void TestClock::scanWhereverTheFocusIs_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("ended"); // the reader sends Return; otherwise a person presses it
    QTest::newRow("course list") << "ComboBox1" << true;
    QTest::newRow("status list") << "ComboBox3" << true;
    QTest::newRow("member number box") << "ComboBox2" << true;
    QTest::newRow("報到") << "Button1" << true;
    QTest::newRow("離開") << "Button2" << true;
    QTest::newRow("entry") << "MaskEdit1" << true;
    QTest::newRow("course list, no end key") << "ComboBox1" << false;
    QTest::newRow("member number box, no end key") << "ComboBox2" << false;
}

void TestClock::scanWhereverTheFocusIs()
{
    QFETCH(QString, control);
    QFETCH(bool, ended);
    ORL_FRESH_DB(fresh);
    addScanFixture();
    ScriptedDialogs dialogs;
    TClock w;
    openForScans(w);
    w.MaskEdit1->setFocus();
    // A clean first scan from the entry leaves an answer in Label1, which the next burst must
    // clear.
    pressReturnAt(typeAt("M001", 1000, 5));
    QCOMPARE(w.Label1->text(), QString("林志明  報到時間：2024/05/05   08:30"));
    // The control is found by its object name from the data row.
    auto *focus = w.findChild<QWidget *>(control);
    focus->setFocus();
    QCOMPARE(QApplication::focusWidget(), focus);

    // The lone C at 5000 is already enough to clear the last answer, before the burst is known.
    typeAt("C", 5000, 0);
    QCOMPARE(w.Label1->text(), QString());
    // Five milliseconds after the C, "0201" joins it into the burst C0201, which is 陳怡君's number
    // in addScanFixture.
    const qint64 last = typeAt("0201", 5005, 5);
    if (ended) {
        pressReturnAt(last + 5);
    } else {
        // Completing the burst without an end key moves the focus to the entry and stores nothing
        // yet. The Return 2000 ms later, well past the 40 ms gap, is what clocks.
        w.scanCatcher->complete(); // the pause after the burst
        QCOMPARE(QApplication::focusWidget(), w.MaskEdit1);
        QCOMPARE(clockRows().size(), 1);
        pressReturnAt(last + 2000);
    }
    QCOMPARE(w.Label1->text(), QString("陳怡君  報到時間：2024/05/05   08:30"));
    QCOMPARE(w.chosenCourse(), QString("C01"));
    QCOMPARE(w.ComboBox3->currentText(), QString("報到"));
    // The member box stayed empty, so the reader's keys never reached it.
    QCOMPARE(w.ComboBox2->currentText(), QString());
    QCOMPARE(QApplication::focusWidget(), w.MaskEdit1);
    QVERIFY(w.MaskEdit1->text().isEmpty());
    QVERIFY(dialogs.shown().empty());
    QCOMPARE(clockRows(), (QStringList{"C0201|2024/05/05|5|C01|08:30|", "M001|2024/05/05|5|C01|08:30|"}));
}

// Keys at a person's pace are typing: they reach the control and nothing is clocked.
void TestClock::typingAtAPersonsPace_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("course");
    QTest::addColumn<QString>("member");
    QTest::newRow("member number box") << "ComboBox2"
                                       << "M001"
                                       << "C01"
                                       << "M001";
    QTest::newRow("course list") << "ComboBox1"
                                 << "C02"
                                 << "C02"
                                 << "";
}

void TestClock::typingAtAPersonsPace()
{
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(QString, course);
    QFETCH(QString, member);
    ORL_FRESH_DB(fresh);
    addScanFixture();
    ScriptedDialogs dialogs;
    TClock w;
    openForScans(w);
    w.findChild<QWidget *>(control)->setFocus();
    // Keys 150 ms apart, well over the 40 ms gap, are typing; the Return comes at the same pace.
    pressReturnAt(typeAt(typed, 1000, 150) + 150);
    // Typed into the member box, M001 is selected and its name shown; typed into the course list,
    // C02 is chosen. Neither is clocked.
    QCOMPARE(w.chosenCourse(), course);
    QCOMPARE(w.ComboBox2->currentText(), member);
    QCOMPARE(w.Edit1->text(), QString(member.isEmpty() ? "" : "林志明"));
    QCOMPARE(w.Label1->text(), QString());
    QVERIFY(dialogs.shown().empty());
    QVERIFY(clockRows().isEmpty());
}

// After a course or status is chosen from its list, or a button clocked, the next card goes to the
// entry.
void TestClock::choicesHandTheFocusBack()
{
    ORL_FRESH_DB(fresh);
    addScanFixture();
    ScriptedDialogs dialogs;
    TClock w;
    openForScans(w);
    // Down then Return in each popup picks the next item, moving the course from C01 to C02. After
    // each pick the focus must go back to the entry.
    for (QComboBox *list : {w.ComboBox1, w.ComboBox3}) {
        list->setFocus();
        list->showPopup();
        QTest::keyClick(list->view(), Qt::Key_Down);
        QTest::keyClick(list->view(), Qt::Key_Return);
        QVERIFY(!list->view()->isVisible());
        QCOMPARE(QApplication::focusWidget(), w.MaskEdit1);
    }
    QCOMPARE(w.chosenCourse(), QString("C02"));
    w.ComboBox2->setCurrentText("M001");
    // Button1 clocks a check-in with the member set in ComboBox2 and then hands the focus back to
    // the entry.
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QCOMPARE(dialogs.lastText(), QString("林志明  報到時間：2024/05/05   08:30"));
    QCOMPARE(QApplication::focusWidget(), w.MaskEdit1);
}

// Courses of one name are told apart by their codes; finished ones are not offered.
void TestClock::sameNamedCourses()
{
    ORL_FRESH_DB(fresh);
    addMember(company(), "M001", "甲");
    addCourse("C01", "素描");
    addCourse("C02", "素描");
    addCourse("C03", "油畫", "是");
    insertRow(db(), "class_m",
              {{"comp", company()}, {"class_type", "活動"}, {"class_no", "A01"}, {"class_name", "寫生"}});
    TClock w;
    QStringList offered;
    // Item 0 is skipped; the rest read "code  name". The finished C03 is left out, and the
    // activity A01 is offered with the courses.
    for (int i = 1; i < w.ComboBox1->count(); ++i)
        offered << w.ComboBox1->itemText(i);
    QCOMPARE(offered, (QStringList{"C01  素描", "C02  素描", "A01  寫生"}));
    fixedTime(w, 5, "08:30");
    QVERIFY(w.chooseCourse("C02"));
    w.ComboBox3->setCurrentText("報到");
    typeBurst(w.MaskEdit1, "M001");
    QTest::keyClick(w.MaskEdit1, Qt::Key_Return);
    // Choosing C02 stores C02, not C01, which has the same name.
    QCOMPARE(stored("select class_no from clock"), QStringList{"C02"});
}

// Two workstations clock the same members on the same days at the same moment: one row each.
void TestClock::twoConnectionsAtOnce()
{
    ORL_FRESH_DB(fresh);
    for (int m = 1; m <= 3; ++m)
        addMember(company(), QStringLiteral("M00%1").arg(m), "會員");
    std::atomic<int> ready{0};
    QString failure[2];
    const auto work = [&](int i) {
        const QString name = QStringLiteral("clock%1").arg(i);
        {
            // Each thread opens its own named clone, because one connection must not be shared
            // between threads.
            QSqlDatabase on = QSqlDatabase::cloneDatabase(QStringLiteral("CUSConnection1"), name);
            if (on.driverName() == QLatin1String("QSQLITE"))
                on.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
            if (!on.open()) {
                failure[i] = on.lastError().text();
                return;
            }
            ++ready;
            // Both threads spin until both connections are open, so their clockings really
            // overlap.
            while (ready < 2)
                std::this_thread::yield();
            try {
                // Thread 0 checks in at 08:00 and thread 1 checks out at 09:00, for 10 days times
                // 3 members, which is 30 day rows.
                for (int day = 1; day <= 10; ++day)
                    for (int m = 1; m <= 3; ++m)
                        attendance::clockMember(on, company(), QStringLiteral("M00%1").arg(m), "C01",
                                                at(day, i ? "09:00" : "08:00"), i ? Direction::Out : Direction::In);
            } catch (const std::exception &e) {
                // Each thread writes only its own failure slot, so no lock is needed; an empty
                // slot means it succeeded.
                failure[i] = QString::fromUtf8(e.what());
            }
        }
        // The inner scope has already closed the clone's handle, so the name can be removed
        // without it still being in use.
        QSqlDatabase::removeDatabase(name);
    };
    std::thread a(work, 0), b(work, 1);
    a.join();
    b.join();
    QCOMPARE(failure[0], QString());
    QCOMPARE(failure[1], QString());
    // 30 rows and 30 distinct member-and-date pairs mean no day was written twice.
    QCOMPARE(stored("select count(*), count(distinct clock_emp || clock_dat2) from clock"), QStringList{"30|30"});
    // Both clockings of each day are in its one row.
    QCOMPARE(stored("select count(*) from clock where clock_stime2 = '08:00' and clock_etime2 = '09:00' and "
                    "class_no = 'C01'"),
             QStringList{"30"});
}

// An older database may hold several rows of a member and day; the upgrade keeps the last written,
// completed from the others, and then refuses a second row.
void TestClock::upgradeMergesRepeats()
{
    ORL_FRESH_DB(fresh);
    // Puts the schema back to version 5, where repeated rows of a member and day can still be
    // inserted.
    rewindSchema(db(), 5);
    const auto add = [](const QString &member, const QString &day, const QString &course, const QString &in,
                        const QString &out) {
        insertRow(db(), "clock",
                  {{"comp", company()},
                   {"clock_emp", member},
                   {"clock_dat2", day},
                   {"class_no", course},
                   {"clock_stime2", in},
                   {"clock_etime2", out}});
    };
    add("M001", "2024/05/05", "C01", "08:00", "");
    add("M001", "2024/05/05", "", "", "10:00");
    add("M001", "2024/05/05", "C02", "08:30", "");
    add("M001", "2024/05/06", "C01", "08:00", "");
    add("M002", "2024/05/05", "C01", "", "11:00");
    add("M002", "2024/05/05", "C03", "", "");
    ensureSchema(db(), SchemaSet::Membership);
    QCOMPARE(storedSchemaVersion(db()), currentSchemaVersion());
    // M001 on 05/05 keeps the last row, C02 and 08:30, with 10:00 taken from the second row. M002
    // keeps C03 with no arrival, and 11:00 comes from its first row.
    QCOMPARE(
        stored("select clock_emp, clock_dat2, class_no, clock_stime2, clock_etime2 from clock order by "
               "clock_emp, clock_dat2"),
        (QStringList{"M001|2024/05/05|C02|08:30|10:00", "M001|2024/05/06|C01|08:00|", "M002|2024/05/05|C03||11:00"}));
    // After the upgrade, a second row for a member and day is refused with DbError.
    QVERIFY_THROWS_EXCEPTION(DbError, add("M001", "2024/05/06", "C09", "", ""));
}

// QTEST_MAIN creates the application object that the widgets and the focus handling need.
QTEST_MAIN(TestClock)
#include "tst_clock.moc"

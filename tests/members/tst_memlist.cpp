/*
 * Tests the member list and visit history windows, together with the query builders behind them.
 * Each data-driven test opens a fresh database and fills it through addMembers and addVisits. It
 * then runs memberQuery or visitQuery for kHq and turns the rows into strings with column. The
 * hand-off tests rely on init replacing the program starter, so starting the SMS program only
 * records the folder and program and captures the file it would read, which is then compared with
 * a golden file. cleanup removes that starter and the program folder again.
 */
#include "core/memberquery.h"
#include "core/referencedata.h"
#include "core/session.h"
#include "core/sqldialect.h"
#include "core/usererror.h"
#include "framework/dbwidgets.h"
#include "framework/desktop.h"
#include "framework/dialogs.h"
#include "framework/shellservices.h"
#include "members/tcushis.h"
#include "members/tmemlist.h"
#include "support/rows.h"
#include "support/testdb.h"
#include "support/windowcontext.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Registering both criteria structs lets QTest::addColumn and QFETCH carry them through the data
// tables.
Q_DECLARE_METATYPE(orl::MemberCriteria)
Q_DECLARE_METATYPE(orl::VisitCriteria)

using namespace orl;
using namespace orl::test;

namespace {

// Company that every query and window in this file lists; rows filed under any other company must
// never appear.
const char *const kHq = "總公司";

// Named connection that the helpers below write to and read from.
QSqlDatabase db()
{
    return QSqlDatabase::database("CUSConnection1");
}

void addMembers()
{
    // One member row as UTF-8 literals; an empty string leaves that column blank.
    struct M {
        const char *no, *name, *att, *type, *tech, *sex, *tel1, *tel2, *job, *add, *birth;
    };
    // Birth dates straddle the 2024 age limits: M01 turns 30, M02 20, M03 31 and M04 19, while M05
    // has no birthday at all. M04's name holds a quote and a comma and its cus_att a percent sign,
    // to test escaping in queries and hand-off files.
    const M members[] = {
        {"M01", "陳志明", "陳志明", "一般會員", "大學", "男", "02-2345-1111", "0911000001", "工程師", "台北市中正區",
         "1994/01/01"},
        {"M02", "林春嬌", "", "VIP會員", "高中", "女", "", "0922000002", "", "新北市板橋區", "2004/12/31"},
        {"M03", "王小明", "小明媽", "一般會員", "", "男", "", "", "", "", "1993/12/31"},
        {"M04", "張\"三,豐", "張100%", "一般會員", "", "男", "", "0944000004", "", "", "2005/01/01"},
        {"M05", "趙六", "無生日", "一般會員", "", "", "", "0955000005", "", "", ""},
    };
    for (const M &m : members) {
        const QString birth = QString::fromUtf8(m.birth);
        // cus_birth1 keeps the month/day tail of the date, so 1994/01/01 gives 01/01, which lets
        // birthday ranges match across years.
        addMember(kHq, m.no, QString::fromUtf8(m.name),
                  {{"cus_att", QString::fromUtf8(m.att)},
                   {"cus_type", QString::fromUtf8(m.type)},
                   {"cus_tech", QString::fromUtf8(m.tech)},
                   {"cus_sex", QString::fromUtf8(m.sex)},
                   {"cus_tel1", QString::fromUtf8(m.tel1)},
                   {"cus_tel2", QString::fromUtf8(m.tel2)},
                   {"cus_job", QString::fromUtf8(m.job)},
                   {"cus_add", QString::fromUtf8(m.add)},
                   {"cus_birth", birth},
                   {"cus_birth1", birth.right(5)}});
    }
    // Another company's member matches every criterion; it is never listed.
    addMember("分公司", "X01", "陳志明",
              {{"cus_att", "陳志明"},
               {"cus_type", "VIP會員"},
               {"cus_sex", "女"},
               {"cus_tel1", "02-2345-1111"},
               {"cus_tel2", "0999"},
               {"cus_birth", "2000/12/15"},
               {"cus_birth1", "12/15"}});
}

void addVisits()
{
    // Z99 has no member row, so its visit comes back with blank member columns; X01's visit is
    // filed under another company and must be dropped by the company filter.
    const char *const visits[][4] = {{"M01", "2024/05/01", "電話", "總公司"}, {"M01", "2024/05/15", "來訪", "總公司"},
                                     {"M02", "2024/05/31", "電話", "總公司"}, {"M02", "2024/06/01", "電話", "總公司"},
                                     {"X01", "2024/05/10", "電話", "分公司"}, {"Z99", "2024/05/20", "電話", "總公司"}};
    for (const auto &v : visits)
        insertRow(db(), "cushis",
                  {{"cus_no", v[0]},
                   {"his_date", v[1]},
                   {"his_type", QString::fromUtf8(v[2])},
                   {"comp", QString::fromUtf8(v[3])},
                   {"his_memo", "記事"}});
}

// Renders each result row by replacing every {field} placeholder in format with that column's
// value. Field names are lowercased, so {cus_no} finds its column whatever case the database
// reports; a placeholder with no matching column stays as typed.
QStringList column(const BoundQuery &q, const QString &format)
{
    QStringList out;
    QSqlQuery r = exec(db(), q.sql, q.values);
    while (r.next()) {
        QString line = format;
        for (int i = 0; i < r.record().count(); ++i)
            line.replace('{' + r.record().fieldName(i).toLower() + '}', r.value(i).toString());
        out << line;
    }
    return out;
}

// Reads an expected output file from the source tree; a missing file yields an empty array, so the
// comparison fails instead of the test aborting.
QByteArray golden(const char *name)
{
    QFile f(QStringLiteral(ORLENTA_SOURCE_DIR "/tests/members/golden/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestMemlist : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void memberCriteria_data();
    void memberCriteria();
    void refusedCriteria();
    void visitBounds_data();
    void visitBounds();
    void handOffMembers();
    void handOffVisits();
    void windowRules();

private:
    QStringList m_started; // folder|program per start
    QByteArray m_atStart;  // the hand-off file as the wizard found it
    // What the stub starter reports back; handOffMembers sets it false to simulate a start
    // failure.
    bool m_startWorks = true;
};

// Each test starts as the initial company with every right granted and with a fresh record of
// starts.
void TestMemlist::init()
{
    session().company = initialCompanyName();
    windowRights() = RightsFlags{true, true, true, true, true, true};
    m_started.clear();
    m_atStart.clear();
    m_startWorks = true;
    // Reading smsquill.txt inside the starter captures the file exactly as it stands at launch
    // time, which is what the golden comparisons check.
    setProgramStarter([this](const QString &folder, const QString &program) {
        m_started << folder + '|' + program;
        QFile f(folder + "/smsquill.txt");
        if (f.open(QIODevice::ReadOnly))
            m_atStart = f.readAll();
        return m_startWorks;
    });
}

void TestMemlist::cleanup()
{
    // Drops the starter, which captures this, and the folder a hand-off test set, so the next test
    // begins without them.
    setProgramStarter({});
    session().programFolder.clear();
}

void TestMemlist::memberCriteria_data()
{
    QTest::addColumn<MemberCriteria>("criteria");
    QTest::addColumn<QStringList>("expected");
    const QStringList all{"M01", "M02", "M03", "M04", "M05"};
    MemberCriteria c;
    // A default MemberCriteria filters on nothing but the company, so all five members come back
    // and X01 does not.
    QTest::newRow("empty panel: the company") << c << all;
    c = {};
    c.ageFrom = "20";
    c.ageTo = "30";
    // The expected rows fit age as 2024 minus birth year: M01 at 30 and M02 at 20 fall inside,
    // while M03 at 31 and M04 at 19 do not.
    QTest::newRow("age 20 to 30 in 2024") << c << QStringList{"M01", "M02"};
    c = {};
    c.ageFrom = "30";
    // With only a lower bound, M01 (30) and M03 (31) qualify; M05 has no birth date and is left
    // out rather than treated as any age.
    QTest::newRow("age from alone needs a birthday") << c << QStringList{"M01", "M03"};
    c = {};
    c.birthdayFrom = "12/01";
    c.birthdayTo = "12/31";
    // Compared on month/day only: M02 and M03 were both born on 12/31, in different years.
    QTest::newRow("December birthdays of any year") << c << QStringList{"M02", "M03"};
    c = {};
    c.birthdayFrom = "  /  ";
    c.birthdayTo = "01/31";
    // The from box holds only the blank mask and counts as empty; the upper bound 01/31 takes M01
    // and M04, both born on 01/01, and again skips M05.
    QTest::newRow("birthday to alone needs a birthday") << c << QStringList{"M01", "M04"};
    c = {};
    c.name = "%";
    // Only M04's cus_att contains a percent sign, so getting any other member back would mean the
    // character had acted as a wildcard.
    QTest::newRow("name matches the contact name literally") << c << QStringList{"M04"};
    c = {};
    c.name = "陳";
    c.category = "一般";
    c.education = "大學";
    c.telephone = "2345";
    c.sex = "男";
    c.address = "中正";
    c.job = "工程";
    // Each box narrows the list, and only M01 meets them all.
    QTest::newRow("every box") << c << QStringList{"M01"};
    // The telephone compares by its digits, however either side writes it.
    for (const char *typed : {"0223451111", "(02) 2345-1111", "2345 1111"}) {
        c = {};
        c.telephone = typed;
        // addRow names each row after the typed form, as in "telephone (02) 2345-1111"; "2345
        // 1111" reduces to 23451111, a run inside M01's stored digits 0223451111.
        QTest::addRow("telephone %s", typed) << c << QStringList{"M01"};
    }
    c = {};
    c.category = "VIP";
    c.sex = "女";
    // M02 is this company's only VIP member with that sex.
    QTest::newRow("category and sex") << c << QStringList{"M02"};
}

void TestMemlist::memberCriteria()
{
    QFETCH(MemberCriteria, criteria);
    QFETCH(QStringList, expected);
    ORL_FRESH_DB(fresh);
    addMembers();
    // The year is passed in, so the age bounds give the same answer on whatever date the test
    // runs.
    QCOMPARE(column(memberQuery(kHq, criteria, 2024), "{cus_no}"), expected);
}

void TestMemlist::refusedCriteria()
{
    // Each pair must be refused with a UserError: an age that is not a number or is negative, a
    // month above 12, a day the month never has, and a month/day not written with two digits each.
    for (const auto &[age, birthday] :
         {std::pair<QString, QString>{"abc", ""}, {"-1", ""}, {"", "13/01"}, {"", "02/30"}, {"", "1/2"}}) {
        MemberCriteria c;
        c.ageTo = age;
        c.birthdayFrom = birthday;
        QVERIFY_THROWS_EXCEPTION(UserError, memberQuery(kHq, c, 2024));
    }
    MemberCriteria leap;
    leap.birthdayFrom = "02/29";
    // 02/29 is accepted even in 2023, a non-leap year, and reaches the query unchanged as its last
    // bound value.
    QCOMPARE(memberQuery(kHq, leap, 2023).values.last().toString(), QString("02/29"));
}

void TestMemlist::visitBounds_data()
{
    QTest::addColumn<VisitCriteria>("criteria");
    QTest::addColumn<QStringList>("expected");
    // May holds four of this company's visits in date order; the 06/01 visit and X01's are out.
    // Z99's visit has an empty member number and name, hence the two trailing spaces.
    QTest::newRow("May; another company never")
        << VisitCriteria{"2024/05/01", "2024/05/31", "", "", "", ""}
        << QStringList{"2024/05/01 M01 陳志明", "2024/05/15 M01 陳志明", "2024/05/20  ", "2024/05/31 M02 林春嬌"};
    QTest::newRow("one day") << VisitCriteria{"2024/05/15", "2024/05/15", "", "", "", ""}
                             << QStringList{"2024/05/15 M01 陳志明"};
    // An empty upper date does not open the range; the query returns no rows.
    QTest::newRow("blank second date gives nothing")
        << VisitCriteria{"2024/05/01", "", "", "", "", ""} << QStringList{};
    // The member category keeps only M02's visits, the June one included, and drops Z99's visit,
    // which has no member to match.
    QTest::newRow("member category") << VisitCriteria{"2024/01/01", "2024/12/31", "VIP會員", "", "", ""}
                                     << QStringList{"2024/05/31 M02 林春嬌", "2024/06/01 M02 林春嬌"};
    // Only visits of the given type remain, so M01's 05/15 visit drops out.
    QTest::newRow("visit category") << VisitCriteria{"2024/05/01", "2024/05/31", "", "電話", "", ""}
                                    << QStringList{"2024/05/01 M01 陳志明", "2024/05/20  ", "2024/05/31 M02 林春嬌"};
    // Member numbers compare as text: M02 to M99 keeps M02 and excludes both M01 and Z99.
    QTest::newRow("member range") << VisitCriteria{"2024/05/01", "2024/05/31", "", "", "M02", "M99"}
                                  << QStringList{"2024/05/31 M02 林春嬌"};
}

void TestMemlist::visitBounds()
{
    QFETCH(VisitCriteria, criteria);
    QFETCH(QStringList, expected);
    ORL_FRESH_DB(fresh);
    addMembers();
    addVisits();
    // {cus_no1} and {cus_name1} render empty for Z99's visit because no member row matches it.
    QCOMPARE(column(visitQuery(kHq, criteria), "{his_date} {cus_no1} {cus_name1}"), expected);
}

void TestMemlist::handOffMembers()
{
    ORL_FRESH_DB(fresh);
    addMembers();
    // The hand-off file is written into the fresh folder, which the stub starter then reads.
    session().programFolder = fresh->folder();
    ScriptedDialogs dialogs;
    Tmemlist w(nullptr, windowContext());
    // Both hand-off buttons stay disabled until a search has filled the list.
    QVERIFY(!w.smsButton->isEnabled());
    QVERIFY(!w.excelButton->isEnabled());
    w.searchButtonClick();
    QVERIFY(w.smsButton->isEnabled() && w.excelButton->isEnabled());
    QCOMPARE(w.Query1->recordCount(), 5);
    // Re-sorted, and M01 taken out of the list (not out of the database).
    w.Query1->setSort("cus_no", false);
    // With cus_no sorted in reverse, last() lands on M01, the row deleteButtonClick then drops.
    w.Query1->last();
    w.deleteButtonClick();
    w.smsButtonClick();
    QCOMPARE(m_started, QStringList{fresh->folder() + "|smsquill"});
    // Compared byte for byte against the file as the starter found it.
    QCOMPARE(m_atStart, golden("smsquill-memlist.txt"));
    const QFileDevice::Permissions others =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    // Neither group nor other users get read or write permission on the hand-off file.
    QCOMPARE(QFile::permissions(fresh->folder() + "/smsquill.txt") & others, QFileDevice::Permissions());
    QCOMPARE(stored(db(), "select count(*) from custom where cus_no = 'M01'"), QStringList{"1"});
    // A successful start shows no dialog at all.
    QVERIFY(dialogs.shown().empty());

    // A wizard that does not start is reported.
    m_startWorks = false;
    // With the starter reporting failure, the same click must end in a message.
    w.smsButtonClick();
    QVERIFY2(dialogs.lastText().startsWith("無法啟動簡訊程式"), qPrintable(dialogs.lastText()));
}

void TestMemlist::handOffVisits()
{
    ORL_FRESH_DB(fresh);
    addMembers();
    addVisits();
    session().programFolder = fresh->folder();
    ScriptedDialogs dialogs;
    Tcushis w(nullptr, windowContext());
    // Both date boxes open on today's date.
    QCOMPARE(w.dateFrom->text(), Session::today());
    QCOMPARE(w.dateTo->text(), Session::today());
    // The picker stub answers M01 at once; resetting it afterwards keeps later code from calling
    // it.
    shellServices().pickMember = [](QWidget *) { return std::optional<PickedMember>(PickedMember{"M01", "陳志明"}); };
    w.browseClick(w.memberTo);
    shellServices().pickMember = nullptr;
    QCOMPARE(w.memberTo->text(), QString("M01"));
    // The member bound is cleared again so the search covers every member.
    w.memberTo->clear();
    w.dateFrom->setText("2024/05/01");
    w.dateTo->setText("2024/05/31");
    w.searchButtonClick();
    // The four May visits are M01's two, Z99's and M02's on 05/31.
    QCOMPARE(w.Query1->recordCount(), 4);
    w.smsButtonClick();
    // A member with several visits gets several lines; a visit without member or mobile none.
    QCOMPARE(m_atStart, golden("smsquill-cushis.txt"));
    // It closes without asking.
    w.toolbarsbexitClick();
    QVERIFY(dialogs.shown().empty());
}

void TestMemlist::windowRules()
{
    ORL_FRESH_DB(fresh);
    ScriptedDialogs dialogs;
    // Created on the heap and watched through a QPointer, because a confirmed exit deletes the
    // window and the pointer then reads null.
    auto *w = new Tmemlist(nullptr, windowContext());
    QPointer<Tmemlist> alive(w);
    // Picking a from date also fills the to box; picking a to date later changes only the to box.
    w->birthFromPicked(QDate(2024, 3, 9));
    QCOMPARE(w->birthFrom->text(), QString("03/09"));
    QCOMPARE(w->birthTo->text(), QString("03/09"));
    w->birthToPicked(QDate(2024, 4, 1));
    QCOMPARE(w->birthFrom->text(), QString("03/09"));
    QCOMPARE(w->birthTo->text(), QString("04/01"));
    // A birthday that is no month/day is refused with a message and nothing listed.
    w->ageFrom->setText("");
    // 13 is no month, so the search shows one message and leaves the hand-off button disabled.
    w->birthFrom->setText("13/09");
    w->searchButtonClick();
    QCOMPARE(dialogs.shown().size(), size_t(1));
    QVERIFY(!w->smsButton->isEnabled());

    w->show();
    // A click in the middle of the blank birthday box still types from its start.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->birthTo->clear();
    // The click lands three quarters across the empty mask, yet the typed digits fill it from the
    // left and the mask supplies the slash.
    QTest::mouseClick(w->birthTo, Qt::LeftButton, {}, QPoint(w->birthTo->width() * 3 / 4, w->birthTo->height() / 2));
    QTest::keyClicks(w->birthTo, "0517");
    QCOMPARE(w->birthTo->text(), QString("05/17"));
    // The list keeps 940 pixels at widths 1000 and 1050 and grows to 1220 at 1300; its bottom
    // always sits 70 pixels above the 700-pixel window's bottom edge.
    for (const auto &[width, listWidth] : {std::pair{1000, 940}, {1050, 940}, {1300, 1220}}) {
        w->resize(width, 700);
        // Processing events lets the resize lay out the children before their geometry is read.
        QApplication::processEvents();
        const QRect list = w->TfrmColorDBGrid1->geometry();
        QCOMPARE(list.width(), listWidth);
        QCOMPARE(w->TfrmColorDBGrid1->mapTo(w, QPoint(0, 0)).y() + list.height(), 700 - 70);
    }

    // Leaving asks every time; No keeps the window.
    dialogs.clear();
    w->toolbarsbexitClick();
    QCOMPARE(dialogs.lastText(), QString("確定要離開嗎?"));
    QCOMPARE(dialogs.shown()[0].title, QString("離開確認"));
    // Before answerYes, the scripted reply leaves the window shown after the question.
    QApplication::processEvents();
    QVERIFY(alive && w->isVisible());
    dialogs.answerYes();
    w->toolbarsbexitClick();
    // QTRY_VERIFY keeps processing events, so the deletion that follows Yes can finish.
    QTRY_VERIFY(!alive);
}

QTEST_MAIN(TestMemlist)
#include "tst_memlist.moc"

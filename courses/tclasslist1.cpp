/*
 * Shows the members of one course with attendance rates computed in memory, and beneath them the
 * course's lesson dates with the arrival times of whichever member is current. runQuery reads the
 * lesson dates into ADOQuery2 and the clock rows once, and builds a CourseAttendance from them. It
 * then opens the member list and caches each distinct member's figures in m_members. The grids
 * take rates and arrival times from display callbacks that look in m_members and m_shownArrivals,
 * not from the stored columns. memberScroll rebuilds m_shownArrivals on each move in the member
 * grid, and reportData reuses the same caches for the print.
 */
#include "tclasslist1.h"

#include "framework/lookups.h"

#include "core/session.h"
#include "core/sqldialect.h"
#include "report/reportsource.h"

#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>

namespace orl {

namespace {

// Fixed height of the lesson grid; resizeEvent takes this plus an 8-pixel gap from the member
// grid.
const int kLessonsHeight = 190;

// Class type value that limits both the member list and the printed course row to courses.
const QString kCourse = QString::fromUtf8(courses::kCourseType);

} // namespace

Tclasslist1::Tclasslist1(QWidget *parent, const ModuleContext &context)
    : Tclasslist_base(parent, context, QStringLiteral("clist1.fr3"))
{
    setWindowName(QStringLiteral("classlist1"));
    setWindowTitle(QStringLiteral("出席明細表"));
    title->setText(QStringLiteral("課程出席明細表"));
    // A second dataset on the same connection, holding the queried course's lesson dates.
    ADOQuery2 = new Dataset(ADOQuery1->database(), QStringLiteral("class_ar"), this);
    TfrmColorDBGrid1->setAccessibleName(QStringLiteral("學員出席"));
    lessonGrid = new TfrmColorDBGrid(body);
    lessonGrid->setAccessibleName(QStringLiteral("上課日期"));

    // Code and name stay in the dataset but are hidden, since every row carries the one queried
    // course.
    GridColumn no{QStringLiteral("class_no"), QStringLiteral("課程代號"), 80};
    no.visible = false;
    GridColumn name{QStringLiteral("class_name"), QStringLiteral("課程名稱"), 120};
    name.visible = false;
    GridColumn rate{QStringLiteral("class_out"), QStringLiteral("出席率"), 62};
    // The rate shown is the computed one for the row's member; a member missing from m_members, as
    // before any query, shows the stored class_out instead.
    rate.shown = [this](int row, const QVariant &stored) -> QVariant {
        const auto it = m_members.constFind(
            ADOQuery1->valueAt(row, ADOQuery1->fieldIndex(QStringLiteral("class_userno"))).toString().trimmed());
        return it == m_members.constEnd() ? stored : QVariant(it->rate);
    };
    TfrmColorDBGrid1->setDataset(ADOQuery1, {no,
                                             name,
                                             {QStringLiteral("class_date"), QStringLiteral("報名日期"), 78},
                                             {QStringLiteral("class_userno"), QStringLiteral("學員編號"), 100},
                                             {QStringLiteral("class_username"), QStringLiteral("學員姓名"), 100},
                                             {QStringLiteral("class_tel"), QStringLiteral("手機"), 100},
                                             {QStringLiteral("class_mail"), QStringLiteral("E-Mail"), 219},
                                             rate,
                                             {QStringLiteral("class_memo"), QStringLiteral("說明"), 218}});
    GridColumn arrival{QStringLiteral("class_time"), QStringLiteral("到課時間"), 100};
    // The stored value is ignored: the cell shows the current member's arrival for the row's
    // lesson date, or an empty string when m_shownArrivals has nothing for that date.
    arrival.shown = [this](int row, const QVariant &) -> QVariant {
        return m_shownArrivals.value(
            ADOQuery2->valueAt(row, ADOQuery2->fieldIndex(QStringLiteral("class_date"))).toString().trimmed());
    };
    lessonGrid->setDataset(ADOQuery2, {{QStringLiteral("class_velta"), QStringLiteral("次數"), 44},
                                       {QStringLiteral("class_date"), QStringLiteral("上課日期"), 100},
                                       {QStringLiteral("class_day"), QStringLiteral("星期"), 45},
                                       arrival});
    lessonGrid->setReadOnly(false);
    // Connected before finishControls adds CheckBtnState to the same signal, so the arrivals are
    // rebuilt first on each move in the member grid.
    connect(ADOQuery1, &Dataset::afterScroll, this, &Tclasslist1::memberScroll);
    finishControls();
}

void Tclasslist1::browseButtonClick()
{
    // The lookup runs modally; an empty pick leaves the code box as it was.
    Tclassrec lookup(this);
    lookup.exec();
    coursePicked(lookup);
}

void Tclasslist1::coursePicked(const Tsbase &lookup)
{
    if (const QString number = lookup.pickedNumber(); !number.isEmpty())
        Edit1->setText(number);
}

void Tclasslist1::runQuery(const QString &code)
{
    const QSqlDatabase db = ADOQuery1->database();
    const QString comp = session().company;
    // The previous course's caches are cleared before any read, so a query that throws part-way
    // leaves none of them behind.
    m_members.clear();
    m_shownArrivals.clear();
    m_attendance.reset();
    m_course = code;
    // Lesson dates and clock rows are read once; every member's figures come from them.
    ADOQuery2->open(QStringLiteral("select * from class_ar where comp = ? and class_no = ? order by class_date, rid"),
                    {comp, code});
    // Dates follow ADOQuery2's order (by date, then rid); memberScroll pairs the n-th date with a
    // member's n-th arrival.
    QStringList lessons;
    const int date = ADOQuery2->fieldIndex(QStringLiteral("class_date"));
    for (int r = 0; r < ADOQuery2->recordCount(); ++r)
        lessons << ADOQuery2->valueAt(r, date).toString();
    m_attendance.emplace(lessons, courses::readClockRows(db, comp, code));
    ADOQuery1->open(QStringLiteral("select * from student_class where comp = ? and class_no = ? and class_type = ? "
                                   "order by class_userno, rid"),
                    {comp, code, kCourse});
    const int member = ADOQuery1->fieldIndex(QStringLiteral("class_userno"));
    // A member on several rows is computed once. The keys are trimmed member numbers, the same
    // form that attendanceOf and the callbacks look up.
    for (int r = 0; r < ADOQuery1->recordCount(); ++r) {
        const QString no = ADOQuery1->valueAt(r, member).toString().trimmed();
        if (!m_members.contains(no))
            m_members.insert(no, m_attendance->of(no));
    }
    // Fills the arrivals for whichever member is current after the reopen.
    memberScroll();
}

courses::MemberAttendance Tclasslist1::attendanceOf(const QString &member) const
{
    // A member that was not queried gets a default MemberAttendance from QHash::value.
    return m_members.value(member.trimmed());
}

void Tclasslist1::memberScroll()
{
    m_shownArrivals.clear();
    // Before the first query, or for a course with no members, the lesson grid shows no arrivals.
    if (m_attendance && !ADOQuery1->isEmpty()) {
        const courses::MemberAttendance a = attendanceOf(ADOQuery1->text(QStringLiteral("class_userno")));
        const QStringList &dates = m_attendance->lessonDates();
        // Stops at the shorter list: 10 lesson dates with 8 arrivals fill only the first 8 dates.
        for (qsizetype i = 0; i < dates.size() && i < a.arrivals.size(); ++i)
            m_shownArrivals.insert(dates[i].trimmed(), a.arrivals[i]);
    }
    // Both grids are repainted, because their rate and arrival cells come from callbacks and not
    // from the datasets.
    lessonGrid->DBGrid1->viewport()->update();
    TfrmColorDBGrid1->DBGrid1->viewport()->update();
}

QList<QVariantMap> Tclasslist1::lessonRows(const QString &member) const
{
    QList<QVariantMap> rows;
    const courses::MemberAttendance a = attendanceOf(member);
    const QStringList fields{QStringLiteral("class_velta"), QStringLiteral("class_date"), QStringLiteral("class_day"),
                             QStringLiteral("class_stime"), QStringLiteral("class_etime")};
    for (int r = 0; r < ADOQuery2->recordCount(); ++r) {
        QVariantMap row;
        for (const QString &f : fields)
            row.insert(f, ADOQuery2->valueAt(r, ADOQuery2->fieldIndex(f)));
        // Lessons beyond the member's arrival list print an empty time.
        row.insert(QStringLiteral("class_time"), r < a.arrivals.size() ? a.arrivals[r] : QString());
        rows << row;
    }
    return rows;
}

ReportData Tclasslist1::reportData() const
{
    ReportData report;
    // The member rows are copied one by one, so the computed rate can replace the stored class_out
    // in the print.
    auto members = std::make_shared<RowListSource>(ADOQuery1->fieldNames());
    const int rate = ADOQuery1->fieldIndex(QStringLiteral("class_out"));
    const int member = ADOQuery1->fieldIndex(QStringLiteral("class_userno"));
    QStringList order;
    for (int r = 0; r < ADOQuery1->recordCount(); ++r) {
        QVariantList values;
        for (int f = 0; f < ADOQuery1->fieldCount(); ++f)
            values << ADOQuery1->valueAt(r, f);
        const QString no = values[member].toString().trimmed();
        values[rate] = attendanceOf(no).rate;
        // The member number of each master row, in row order; order.value gives an empty number
        // for a row out of range.
        order << no;
        members->appendRow(values);
    }
    report.addDataset(QStringLiteral("clist1rep1"), members);
    report.addFollower(QStringLiteral("clist1rep2"), QStringLiteral("clist1rep1"),
                       [this, order](int masterRow) -> ReportData::SourcePtr {
                           return RowListSource::fromMaps(lessonRows(order.value(masterRow)));
                       });
    // The course itself, so that the print names what it lists: code, name, teachers, room.
    QSqlQuery course = exec(ADOQuery1->database(),
                            QStringLiteral("select * from class_m where comp = ? and class_no = ? and class_type = ?"),
                            {session().company, m_course, kCourse});
    report.addDataset(QStringLiteral("clist1rep3"), RowListSource::fromQuery(course));
    addCompany(report, QStringLiteral("clist1rep7"));
    return report;
}

void Tclasslist1::resizeEvent(QResizeEvent *event)
{
    Tclasslist_base::resizeEvent(event);
    QRect g = TfrmColorDBGrid1->geometry();
    // The member grid gives up the lesson grid's height plus an 8-pixel gap and never drops below
    // 100; e.g. 536 becomes 536 - 190 - 8 = 338.
    g.setHeight(std::max(g.height() - kLessonsHeight - 8, 100));
    TfrmColorDBGrid1->setGeometry(g);
    // The lesson grid sits 8 pixels below the member grid at a fixed 420 by 190.
    lessonGrid->setGeometry(g.left(), g.bottom() + 8, 420, kLessonsHeight);
}

} // namespace orl

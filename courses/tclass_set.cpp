/*
 * Sets up course-type classes on top of the shared class window: a data page with the course's
 * fields and weekly lesson days, the shared members page with a button that opens a member's
 * document, and a lessons page listing the course's class_ar dates. The base class runs the list,
 * saving, cancelling and deleting, and calls the overrides here to load, prepare and delete the
 * lesson rows and to copy member fields. Lessons are generated from the saved start date, lesson
 * count and week days, and the constructor has to end with startClassWindow().
 */
#include "tclass_set.h"

#include "coursewindows.h"

#include "framework/dialogs.h"
#include "framework/lookups.h"
#include "framework/reporting.h"
#include "framework/shellservices.h"

#include "core/courses.h"
#include "core/datamodule.h"
#include "core/sqldialect.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QTabWidget>

namespace orl {

namespace {

QString company()
{
    return session().company;
}

// Class type handed to the base class, which limits the list to courses.
const QString kCourse = QString::fromUtf8(courses::kCourseType);

} // namespace

Tclass_set::Tclass_set(QWidget *parent, const ModuleContext &context)
    : Tclass_base(parent, context, kCourse)
{
    setWindowName(QStringLiteral("class_set"));
    setWindowTitle(QStringLiteral("課程管理"));
    title->setText(QStringLiteral("課程資料設定"));
    // Lesson rows use the same connection as the course list.
    ADOQuery3 = new Dataset(ADOQuery1->database(), QStringLiteral("class_ar"), this);
    TfrmColorDBGrid1->setAccessibleName(QStringLiteral("課程列表"));

    auto *dataPage = new QWidget;
    auto *g = new QGridLayout(dataPage);
    g->setContentsMargins(8, 6, 8, 6);
    g->setVerticalSpacing(4);
    const FormField::Kind text = FormField::Text;
    // Form rows bound to ADOQuery1; the start date field carries a 日曆 button, fetched below as
    // dateButton, and class_state is a choice between 否 and 是 for whether the course has ended.
    form = layoutForm(g, ADOQuery1,
                      {{{QStringLiteral("課程代號"), QStringLiteral("class_no"), text},
                        {QStringLiteral("課程名稱"), QStringLiteral("class_name"), text, 3}},
                       {{QStringLiteral("開課日期"),
                         QStringLiteral("class_date"),
                         FormField::Date,
                         1,
                         QStringLiteral("日曆"),
                         {},
                         QStringLiteral("開課日期日曆")},
                        {QStringLiteral("教授人"), QStringLiteral("class_tech1"), text},
                        {QStringLiteral("授課地點"), QStringLiteral("class_room"), text}},
                       {{QStringLiteral("教授時間"), QStringLiteral("class_stime"), text},
                        {QStringLiteral("至"), QStringLiteral("class_etime"), text},
                        {QStringLiteral("堂數"), QStringLiteral("class_time"), FormField::Digits}},
                       {{QStringLiteral("費用"), QStringLiteral("class_mon1"), FormField::Amount},
                        {QStringLiteral("是否結束"),
                         QStringLiteral("class_state"),
                         FormField::Choice,
                         1,
                         {},
                         {},
                         {},
                         {QStringLiteral("否"), QStringLiteral("是")}}},
                       {{QStringLiteral("備註"), QStringLiteral("class_memo"), text, 5}}});
    dateButton = form.button(QStringLiteral("class_date"));
    auto *weekLabel = new QLabel(QStringLiteral("每週上課"), dataPage);
    weekLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *week = new QHBoxLayout;
    // Box d binds class_item(d+1): 週一 goes to class_item1 and 週日 to class_item7, the same order
    // Button2Click reads them in.
    static const char *const days[] = {"週一", "週二", "週三", "週四", "週五", "週六", "週日"};
    for (int d = 0; d < 7; ++d) {
        auto *box = new DBCheckBox(QString::fromUtf8(days[d]), dataPage);
        box->setDataSource(ADOQuery1, QStringLiteral("class_item%1").arg(d + 1));
        box->setAccessibleName(QString::fromUtf8(days[d]));
        week->addWidget(box);
    }
    week->addStretch(1);
    // The week row sits below the form at grid row 5 across columns 1 to 5; row 6 takes spare
    // height, and columns 1, 3 and 5 share the width.
    g->addWidget(weekLabel, 5, 0);
    g->addLayout(week, 5, 1, 1, 5);
    g->setRowStretch(6, 1);
    for (int c : {1, 3, 5})
        g->setColumnStretch(c, 1);
    PageControl1->addTab(dataPage, QStringLiteral("課程資料"));

    QHBoxLayout *mbar = nullptr;
    // membersPage hands back its button bar, so the document button goes after the base's pick and
    // remove buttons.
    QWidget *members = membersPage(&mbar);
    openButton = courseButton(QStringLiteral("調閱單據"), members);
    mbar->addWidget(openButton);
    mbar->addStretch(1);
    PageControl1->addTab(members, QStringLiteral("報名會員"));

    auto *lessons = new QWidget;
    auto *lv = new QVBoxLayout(lessons);
    auto *lbar = new QHBoxLayout;
    Button2 = courseButton(QStringLiteral("產生"), lessons, QStringLiteral("產生上課日期"));
    Button3 = courseButton(QStringLiteral("刪除"), lessons, QStringLiteral("刪除上課日期"));
    lbar->addWidget(Button2);
    lbar->addWidget(Button3);
    lbar->addStretch(1);
    lv->addLayout(lbar);
    lessonGrid = new TfrmColorDBGrid(lessons);
    lessonGrid->setAccessibleName(QStringLiteral("上課日期"));
    lv->addWidget(lessonGrid, 1);
    PageControl1->addTab(lessons, QStringLiteral("上課日期"));

    // Every new course starts with class_time 1 and N in all seven class_item fields, the values
    // Button2Click later reads.
    ADOQuery1->setFieldDefault(QStringLiteral("class_time"), QVariant(QStringLiteral("1")));
    for (int d = 1; d <= 7; ++d)
        ADOQuery1->setFieldDefault(QStringLiteral("class_item%1").arg(d), QVariant(QStringLiteral("N")));
    ADOQuery1->setDisplayLabel(QStringLiteral("class_no"), QStringLiteral("課程代號"));

    // The code can't be edited in the list, only on the data page; class_tech2 stays among the
    // list's columns but hidden.
    GridColumn codeColumn{QStringLiteral("class_no"), QStringLiteral("課程代號"), 97};
    codeColumn.readOnly = true;
    GridColumn tech2{QStringLiteral("class_tech2"), QString(), 60};
    tech2.visible = false;
    TfrmColorDBGrid1->setDataset(ADOQuery1, {codeColumn,
                                             {QStringLiteral("class_date"), QStringLiteral("開課日期"), 89},
                                             {QStringLiteral("class_name"), QStringLiteral("課程名稱"), 198},
                                             {QStringLiteral("class_tech1"), QStringLiteral("教授人"), 118},
                                             {QStringLiteral("class_room"), QStringLiteral("授課地點"), 134},
                                             tech2,
                                             countColumn(QStringLiteral("上課人數"), 70)});
    TfrmColorDBGrid1->setReadOnly(false);
    GridColumn userName{QStringLiteral("class_username"), QStringLiteral("會員姓名"), 100};
    userName.readOnly = true;
    memberGrid->setDataset(ADOQuery2, {{QStringLiteral("class_date"), QStringLiteral("報名日期"), 78},
                                       {QStringLiteral("class_userno"), QStringLiteral("會員編號"), 100},
                                       userName,
                                       {QStringLiteral("class_tel"), QStringLiteral("手機"), 100},
                                       {QStringLiteral("class_mail"), QStringLiteral("E-Mail"), 219},
                                       {QStringLiteral("class_memo"), QStringLiteral("說明"), 218}});
    memberGrid->setReadOnly(false);
    lessonGrid->setDataset(ADOQuery3, {{QStringLiteral("class_velta"), QStringLiteral("次數"), 44},
                                       {QStringLiteral("class_date"), QStringLiteral("日期"), 100},
                                       {QStringLiteral("class_day"), QStringLiteral("星期"), 45},
                                       {QStringLiteral("class_stime"), QStringLiteral("上課時間"), 100},
                                       {QStringLiteral("class_etime"), QStringLiteral("下課時間"), 100}});

    connect(openButton, &QPushButton::clicked, this, &Tclass_set::openButtonClick);
    connect(Button2, &QPushButton::clicked, this, &Tclass_set::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &Tclass_set::Button3Click);
    // Kept last, after every page, dataset and connection here exists, as the base class requires.
    startClassWindow();
}

void Tclass_set::loadExtraPages(const QString &code, bool none)
{
    // With none set, " and 1 = 0" keeps the query's shape but returns no rows, leaving the lesson
    // page empty.
    openReporting(this, *ADOQuery3,
                  QStringLiteral("select * from class_ar where comp = ? and class_no = ?%1 order by class_date, rid")
                      .arg(none ? QStringLiteral(" and 1 = 0") : QString()),
                  {company(), code});
}

void Tclass_set::prepareExtraPages()
{
    // Lesson rows without a date are dropped, then the rest get the course's class_no and
    // class_name, so lessons of a course not yet saved carry its key.
    removeIncomplete(*ADOQuery3, QStringLiteral("class_date"));
    carryKey(*ADOQuery3, *ADOQuery1, {QStringLiteral("class_no"), QStringLiteral("class_name")});
}

QString Tclass_set::deleteRefusal(const QSqlDatabase &db, const QString &code) const
{
    return courses::courseDeleteRefusal(db, company(), code);
}

void Tclass_set::deleteDependents(const QSqlDatabase &db, const QString &code) const
{
    // Runs inside the base's delete transaction, so the lessons go together with the course or not
    // at all.
    exec(db, QStringLiteral("delete from class_ar where comp = ? and class_no = ?"), {company(), code});
}

std::vector<std::pair<QString, QString>> Tclass_set::memberFields() const
{
    // Left is the customer column read from the picked or typed member; right is the member row
    // column it is copied into.
    return {{QStringLiteral("cus_name"), QStringLiteral("class_username")},
            {QStringLiteral("cus_tel2"), QStringLiteral("class_tel")},
            {QStringLiteral("cus_mail"), QStringLiteral("class_mail")}};
}

void Tclass_set::updateOwnControls()
{
    const bool hasCourse = !ADOQuery1->isEmpty();
    // Generating needs a course and no unsaved changes; deleting needs a lesson row; the document
    // button needs a member row.
    Button2->setEnabled(hasCourse && !hasUnsavedChanges());
    Button3->setEnabled(hasCourse && !ADOQuery3->isEmpty());
    openButton->setEnabled(!ADOQuery2->isEmpty());
}

void Tclass_set::openButtonClick()
{
    if (ADOQuery2->isEmpty())
        return;
    // Opens the service document named by the current member row's ser_no.
    openDocumentModule(this, QStringLiteral("調閱單據"), QStringLiteral("service"), QStringLiteral("C04"),
                       ADOQuery2->text(QStringLiteral("ser_no")));
}

void Tclass_set::Button2Click()
{
    commitEdits();
    // commitEdits() can itself leave unsaved changes, and then nothing is generated: lesson dates
    // come only from the course as saved.
    if (ADOQuery1->isEmpty() || hasUnsavedChanges())
        return;
    QStringList week;
    // Seven flags in order from Monday to Sunday, matching the check boxes.
    for (int d = 1; d <= 7; ++d)
        week << ADOQuery1->text(QStringLiteral("class_item%1").arg(d));
    reportFailures(this, [&] {
        // lessonDates also gets the number of lessons already listed; each lesson it returns
        // becomes one row copying the course's code, name, type and times, plus its own number,
        // date and weekday.
        const auto lessons =
            courses::lessonDates(ADOQuery1->text(QStringLiteral("class_date")),
                                 ADOQuery1->text(QStringLiteral("class_time")), week, ADOQuery3->recordCount());
        for (const courses::LessonDate &l : lessons) {
            ADOQuery3->append();
            ADOQuery3->setValue(QStringLiteral("comp"), company());
            for (const char *f : {"class_no", "class_name", "class_type", "class_stime", "class_etime"})
                ADOQuery3->setValue(QLatin1String(f), ADOQuery1->value(QLatin1String(f)));
            ADOQuery3->setValue(QStringLiteral("class_velta"), QString::number(l.number));
            ADOQuery3->setValue(QStringLiteral("class_date"), l.date);
            ADOQuery3->setValue(QStringLiteral("class_day"), l.day);
            ADOQuery3->post();
        }
        // The cursor goes back to the first lesson, then putCourseInEdit() is called, as
        // Button3Click does after a deletion.
        ADOQuery3->first();
        putCourseInEdit();
    });
}

void Tclass_set::Button3Click()
{
    if (ADOQuery3->isEmpty())
        return;
    ADOQuery3->deleteRecord();
    putCourseInEdit();
}

} // namespace orl

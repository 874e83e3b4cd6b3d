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

const int kLeft = 12;
const int kPagesHeight = 262;

QString company()
{
    return session().company;
}

const QString kCourse = QString::fromUtf8(courses::kCourseType);

} // namespace

Tclass_set::Tclass_set(QWidget *parent, const ModuleContext &context)
    : Tbase(parent, context)
{
    setWindowName(QStringLiteral("class_set"));
    setWindowTitle(QStringLiteral("課程管理"));
    title->setText(QStringLiteral("課程資料設定"));
    resize(1030, 600);

    const QSqlDatabase db = TDataModule1::CUSConnection1();
    ADOQuery1 = new Dataset(db, QStringLiteral("class_m"), this);
    ADOQuery2 = new Dataset(db, QStringLiteral("student_class"), this);
    ADOQuery3 = new Dataset(db, QStringLiteral("class_ar"), this);

    Button1 = courseButton(QStringLiteral("顯示已結束課程"), body);
    TfrmColorDBGrid1 = new TfrmColorDBGrid(body);
    TfrmColorDBGrid1->setAccessibleName(QStringLiteral("課程列表"));

    PageControl1 = new QTabWidget(body);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    auto *dataPage = new QWidget;
    auto *g = new QGridLayout(dataPage);
    g->setContentsMargins(8, 6, 8, 6);
    g->setVerticalSpacing(4);
    const FormField::Kind text = FormField::Text;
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
    static const char *const days[] = {"週一", "週二", "週三", "週四", "週五", "週六", "週日"};
    for (int d = 0; d < 7; ++d) {
        auto *box = new DBCheckBox(QString::fromUtf8(days[d]), dataPage);
        box->setDataSource(ADOQuery1, QStringLiteral("class_item%1").arg(d + 1));
        box->setAccessibleName(QString::fromUtf8(days[d]));
        week->addWidget(box);
    }
    week->addStretch(1);
    g->addWidget(weekLabel, 5, 0);
    g->addLayout(week, 5, 1, 1, 5);
    g->setRowStretch(6, 1);
    for (int c : {1, 3, 5})
        g->setColumnStretch(c, 1);
    PageControl1->addTab(dataPage, QStringLiteral("課程資料"));

    auto *members = new QWidget;
    auto *mv = new QVBoxLayout(members);
    auto *mbar = new QHBoxLayout;
    pickButton = courseButton(QStringLiteral("會員瀏覽"), members);
    removeButton = courseButton(QStringLiteral("刪除"), members, QStringLiteral("刪除報名"));
    openButton = courseButton(QStringLiteral("調閱單據"), members);
    mbar->addWidget(pickButton);
    mbar->addWidget(removeButton);
    mbar->addWidget(openButton);
    mbar->addStretch(1);
    mv->addLayout(mbar);
    memberGrid = new TfrmColorDBGrid(members);
    memberGrid->setAccessibleName(QStringLiteral("報名會員"));
    mv->addWidget(memberGrid, 1);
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

    MonthCalendar1 = new MonthCalendar(this);
    MonthCalendar1->hide();

    FormCreate();
    PageControl1->setCurrentIndex(0);
    openList(QString(), QString());

    ADOQuery1->setFieldDefault(QStringLiteral("comp"), [] { return QVariant(company()); });
    ADOQuery1->setFieldDefault(QStringLiteral("class_type"), QVariant(kCourse));
    ADOQuery1->setFieldDefault(QStringLiteral("class_time"), QVariant(QStringLiteral("1")));
    ADOQuery1->setFieldDefault(QStringLiteral("class_mon1"), QVariant(0));
    ADOQuery1->setFieldDefault(QStringLiteral("class_state"), QVariant(QStringLiteral("否")));
    ADOQuery1->setFieldDefault(QStringLiteral("class_num"), QVariant(0));
    for (int d = 1; d <= 7; ++d)
        ADOQuery1->setFieldDefault(QStringLiteral("class_item%1").arg(d), QVariant(QStringLiteral("N")));
    ADOQuery1->setDisplayLabel(QStringLiteral("class_no"), QStringLiteral("課程代號"));

    GridColumn count{QStringLiteral("class_num"), QStringLiteral("上課人數"), 70};
    count.readOnly = true;
    count.shown = [this](int row, const QVariant &stored) -> QVariant {
        const int n =
            m_counts.value(ADOQuery1->valueAt(row, ADOQuery1->fieldIndex(QStringLiteral("class_no"))).toString(), -1);
        return n < 0 ? stored : QVariant(n);
    };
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
                                             count});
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

    connect(ADOQuery1, &Dataset::afterScroll, this, &Tclass_set::courseScroll);
    for (Dataset *ds : {ADOQuery1, ADOQuery2, ADOQuery3}) {
        connect(ds, &Dataset::stateChanged, this, &Tclass_set::CheckBtnState);
        connect(ds, &Dataset::rowChanged, this, &Tclass_set::CheckBtnState);
    }
    connect(ADOQuery2, &Dataset::rowChanged, this, &Tclass_set::memberChange);
    connect(Button1, &QPushButton::clicked, this, &Tclass_set::Button1Click);
    connect(dateButton, &QPushButton::clicked, this, &Tclass_set::dateButtonClick);
    connect(pickButton, &QPushButton::clicked, this, &Tclass_set::pickButtonClick);
    connect(removeButton, &QPushButton::clicked, this, &Tclass_set::removeButtonClick);
    connect(openButton, &QPushButton::clicked, this, &Tclass_set::openButtonClick);
    connect(Button2, &QPushButton::clicked, this, &Tclass_set::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &Tclass_set::Button3Click);
    installKeyPreview(PageControl1);
    courseScroll();
}

Tclass_set::~Tclass_set()
{
    for (Dataset *ds : {ADOQuery1, ADOQuery2, ADOQuery3})
        disconnect(ds, nullptr, this, nullptr);
}

QString Tclass_set::code() const
{
    return ADOQuery1->isEmpty() ? QString() : ADOQuery1->text(QStringLiteral("class_no")).trimmed();
}

void Tclass_set::openList(const QString &search, const QString &keepCode, bool all)
{
    QString sql = QStringLiteral("select * from class_m where comp = ? and class_type = ?");
    QVariantList values{company(), kCourse};
    if (!search.isEmpty()) {
        sql += QStringLiteral(" and (class_name like ?%1 or class_no like ?%1)").arg(QLatin1String(kLikeEscape));
        values << likeContains(search) << likeContains(search);
    } else if (!m_showFinished && !all) {
        sql += QStringLiteral(" and class_state <> ?");
        values << QStringLiteral("是");
    }
    sql += QStringLiteral(" order by class_no");
    {
        const QScopedValueRollback<bool> quiet(m_reopening, true);
        if (!openReporting(this, *ADOQuery1, sql, values))
            return;
        if (keepCode.isEmpty() || !ADOQuery1->locate(QStringLiteral("class_no"), keepCode))
            ADOQuery1->first();
    }
    courseScroll();
}

void Tclass_set::courseScroll()
{
    if (m_reopening)
        return;
    loadPages();
    CheckBtnState();
}

void Tclass_set::loadPages()
{
    const bool none = ADOQuery1->isEmpty() || ADOQuery1->state() == Dataset::State::Insert;
    const QString course = code();
    const QString type = ADOQuery1->isEmpty() ? kCourse : ADOQuery1->text(QStringLiteral("class_type"));
    openReporting(this, *ADOQuery2,
                  QStringLiteral("select * from student_class where comp = ? and class_no = ? and class_type = ?%1 "
                                 "order by class_no, class_date, rid")
                      .arg(none ? QStringLiteral(" and 1 = 0") : QString()),
                  {company(), course, type});
    openReporting(this, *ADOQuery3,
                  QStringLiteral("select * from class_ar where comp = ? and class_no = ?%1 order by class_date, rid")
                      .arg(none ? QStringLiteral(" and 1 = 0") : QString()),
                  {company(), course});
    // The count is shown at once and written with the next save; browsing doesn't start editing.
    if (!none) {
        m_counts.insert(course, ADOQuery2->recordCount());
        TfrmColorDBGrid1->DBGrid1->viewport()->update();
    }
}

std::vector<ButtonRule> Tclass_set::buttonRules() const
{
    using B = ToolButton;
    static const std::vector<ButtonRule> rules{
        {B::Prior, InBrowse, Right::None, true},
        {B::Next, InBrowse, Right::None, false, true},
        {B::Insert, InBrowse | InEdit, Right::Add},
        {B::Delete, InBrowse, Right::Delete, false, false, true},
        {B::Post, InEdit | InInsert, Right::Save},
        {B::Cancel, InEdit | InInsert},
        {B::Print, 0},
    };
    return rules;
}

void Tclass_set::CheckBtnState()
{
    Tbase::CheckBtnState();
    const bool inserting = ADOQuery1->state() == Dataset::State::Insert;
    const bool pagesDirty = ADOQuery2->isEditing() || ADOQuery2->hasPendingUpdates() || ADOQuery3->isEditing() ||
                            ADOQuery3->hasPendingUpdates();
    // The pages belong to the course shown: it stays until their changes are saved or cancelled.
    TfrmColorDBGrid1->setEnabled(!inserting && !pagesDirty);
    auto *code = form.edit(QStringLiteral("class_no"));
    code->setReadOnly(!inserting);
    code->setStyleSheet(inserting ? QStringLiteral("background: white;") : QStringLiteral("background: silver;"));
    const bool hasCourse = !ADOQuery1->isEmpty();
    Button2->setEnabled(hasCourse && !hasUnsavedChanges());
    Button3->setEnabled(hasCourse && !ADOQuery3->isEmpty());
    pickButton->setEnabled(hasCourse);
    removeButton->setEnabled(!ADOQuery2->isEmpty());
    openButton->setEnabled(!ADOQuery2->isEmpty());
    Button1->setText(m_showFinished ? QStringLiteral("隱藏已結束課程") : QStringLiteral("顯示已結束課程"));
    Button1->setAccessibleName(Button1->text());
}

void Tclass_set::commitEdits()
{
    for (TfrmColorDBGrid *g : {TfrmColorDBGrid1, memberGrid})
        g->commitEdit();
}

void Tclass_set::putCourseInEdit()
{
    if (ADOQuery1->state() == Dataset::State::Browse && !ADOQuery1->isEmpty())
        ADOQuery1->edit();
    CheckBtnState();
}

void Tclass_set::Button1Click()
{
    commitEdits();
    if (!confirmLeaving())
        return;
    m_showFinished = !m_showFinished;
    const QString keep = code();
    ADOQuery1->cancelUpdates();
    ADOQuery2->cancelUpdates();
    ADOQuery3->cancelUpdates();
    openList(QString(), keep);
}

void Tclass_set::dateButtonClick()
{
    MonthCalendar1->setSelectedDate(QDate::currentDate());
    MonthCalendar1->showFor(ADOQuery1, QStringLiteral("class_date"), dateButton);
}

void Tclass_set::pickButtonClick()
{
    if (ADOQuery1->isEmpty())
        return;
    Tshcus2 lookup(this);
    lookup.exec();
    membersPicked(lookup);
}

void Tclass_set::membersPicked(const Tsbase &lookup)
{
    commitEdits();
    for (const QVariantMap &row : lookup.pickedRows())
        addMember(row.value(QStringLiteral("cus_no")).toString());
    CheckBtnState();
}

void Tclass_set::addMember(const QString &number)
{
    reportFailures(this, [&] {
        const QSqlDatabase db = ADOQuery2->database();
        if (const QString why = courses::memberRefusal(db, company(), number); !why.isEmpty())
            throw UserError(why);
        QSqlQuery q =
            exec(db, QStringLiteral("select cus_name, cus_tel2, cus_mail from custom where comp = ? and cus_no = ?"),
                 {company(), number.trimmed()});
        q.next();
        const QScopedValueRollback<bool> quiet(m_inMemberChange, true);
        ADOQuery2->append();
        ADOQuery2->setValue(QStringLiteral("comp"), company());
        ADOQuery2->setValue(QStringLiteral("class_no"), code());
        ADOQuery2->setValue(QStringLiteral("class_name"), ADOQuery1->value(QStringLiteral("class_name")));
        ADOQuery2->setValue(QStringLiteral("class_type"), ADOQuery1->value(QStringLiteral("class_type")));
        ADOQuery2->setValue(QStringLiteral("class_date"), Session::today());
        ADOQuery2->setValue(QStringLiteral("class_userno"), number.trimmed());
        ADOQuery2->setValue(QStringLiteral("class_username"), q.value(0));
        ADOQuery2->setValue(QStringLiteral("class_tel"), q.value(1));
        ADOQuery2->setValue(QStringLiteral("class_mail"), q.value(2));
        ADOQuery2->post();
        putCourseInEdit();
    });
}

bool Tclass_set::memberChange(int row)
{
    if (m_inMemberChange || row != ADOQuery2->recNo() || !ADOQuery2->isEditing())
        return true;
    const QScopedValueRollback<bool> busy(m_inMemberChange, true);
    const int storage = ADOQuery2->storageRowAt(row);
    const int numberField = ADOQuery2->fieldIndex(QStringLiteral("class_userno"));
    const QString number = ADOQuery2->text(QStringLiteral("class_userno")).trimmed();
    const bool memberChanged = ADOQuery2->state() == Dataset::State::Insert ||
                               number != ADOQuery2->storedValue(storage, numberField).toString().trimmed();
    bool ok = true;
    if (memberChanged) {
        const QString serNo =
            ADOQuery2->storedValue(storage, ADOQuery2->fieldIndex(QStringLiteral("ser_no"))).toString();
        QString why = courses::enrolmentRowRefusal(serNo);
        if (why.isEmpty() && !number.isEmpty())
            why = courses::memberRefusal(ADOQuery2->database(), company(), number);
        if (!why.isEmpty()) {
            ADOQuery2->cancel();
            refuse(this, why);
            ok = false;
        } else if (!number.isEmpty()) {
            ok = reportFailures(this, [&] {
                QSqlQuery q = exec(ADOQuery2->database(),
                                   QStringLiteral("select cus_name, cus_tel2, cus_mail from custom where comp = ? "
                                                  "and cus_no = ?"),
                                   {company(), number});
                q.next();
                ADOQuery2->setValue(QStringLiteral("class_username"), q.value(0));
                ADOQuery2->setValue(QStringLiteral("class_tel"), q.value(1));
                ADOQuery2->setValue(QStringLiteral("class_mail"), q.value(2));
            });
        }
    }
    putCourseInEdit();
    return ok;
}

void Tclass_set::removeButtonClick()
{
    commitEdits();
    if (ADOQuery2->isEmpty())
        return;
    if (const QString why = courses::enrolmentRowRefusal(ADOQuery2->text(QStringLiteral("ser_no"))); !why.isEmpty()) {
        refuse(this, why);
        return;
    }
    ADOQuery2->deleteRecord();
    putCourseInEdit();
}

void Tclass_set::openButtonClick()
{
    if (ADOQuery2->isEmpty())
        return;
    openDocumentModule(this, QStringLiteral("調閱單據"), QStringLiteral("service"), QStringLiteral("C04"),
                       ADOQuery2->text(QStringLiteral("ser_no")));
}

void Tclass_set::Button2Click()
{
    commitEdits();
    if (ADOQuery1->isEmpty() || hasUnsavedChanges())
        return;
    QStringList week;
    for (int d = 1; d <= 7; ++d)
        week << ADOQuery1->text(QStringLiteral("class_item%1").arg(d));
    reportFailures(this, [&] {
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

void Tclass_set::toolbarsbinsertClick()
{
    commitEdits();
    PageControl1->setCurrentIndex(0);
    reportFailures(this, [&] {
        ADOQuery1->append();
        loadPages();
    });
    CheckBtnState();
    form.edit(QStringLiteral("class_no"))->setFocus();
}

void Tclass_set::toolbarsbpostClick()
{
    commitEdits();
    if (ADOQuery1->isEmpty())
        return;
    const QSqlDatabase db = ADOQuery1->database();
    const QString course = code();
    const bool saved = reportFailures(this, [&] {
        ADOQuery1->post();
        ADOQuery2->post();
        ADOQuery3->post();
        // Rows left without their key are not kept.
        removeIncomplete(*ADOQuery3, QStringLiteral("class_date"));
        removeIncomplete(*ADOQuery2, QStringLiteral("class_userno"));
        // The count of the course shown is written with this save.
        const int count = ADOQuery2->recordCount();
        if (ADOQuery1->value(QStringLiteral("class_num")).toInt() != count ||
            ADOQuery1->value(QStringLiteral("class_num")).isNull())
            ADOQuery1->setValue(QStringLiteral("class_num"), count);
        ADOQuery1->post();
        // Rows entered with a new course take its code and name.
        carryKey(*ADOQuery2, *ADOQuery1, {QStringLiteral("class_no"), QStringLiteral("class_name")});
        carryKey(*ADOQuery3, *ADOQuery1, {QStringLiteral("class_no"), QStringLiteral("class_name")});
        auto checks = [&] {
            for (int r = 0; r < ADOQuery1->storageRowCount(); ++r) {
                const auto status = ADOQuery1->rowStatus(r);
                if (status != Dataset::RowStatus::Inserted && status != Dataset::RowStatus::Modified)
                    continue;
                const QString c =
                    ADOQuery1->storedValue(r, ADOQuery1->fieldIndex(QStringLiteral("class_no"))).toString().trimmed();
                if (const QString why =
                        courses::courseSaveRefusal(db, company(), c, status == Dataset::RowStatus::Inserted);
                    !why.isEmpty())
                    throw UserError(why);
            }
            checkEnrolmentRows(*ADOQuery2, company());
        };
        try {
            Dataset::applyUpdates({ADOQuery3, ADOQuery2, ADOQuery1}, {checks, nullptr});
        } catch (const DbError &e) {
            if (e.isUniqueViolation())
                throw UserError(QStringLiteral("編號重覆!"));
            throw;
        }
    });
    if (!saved) {
        CheckBtnState();
        return;
    }
    m_counts.remove(course);
    reloadAll(course);
}

void Tclass_set::reloadAll(const QString &keepCode)
{
    // Finished courses show as well after a save or a cancel; the toggle stays as it was.
    openList(QString(), keepCode, true);
}

void Tclass_set::toolbarsbcancelClick()
{
    commitEdits();
    const QString keep = ADOQuery1->state() == Dataset::State::Insert ? QString() : code();
    ADOQuery1->cancelUpdates();
    ADOQuery2->cancelUpdates();
    ADOQuery3->cancelUpdates();
    reloadAll(keep);
    CheckBtnState();
}

void Tclass_set::toolbarsbdeleteClick()
{
    if (ADOQuery1->isEmpty())
        return;
    const QSqlDatabase db = ADOQuery1->database();
    const QString course = code();
    auto refuseUsed = [&] {
        if (const QString why = courses::courseDeleteRefusal(db, company(), course); !why.isEmpty())
            throw UserError(why);
    };
    if (!reportFailures(this, refuseUsed))
        return;
    if (!dialogs().question(this, QStringLiteral("刪除確認"), QStringLiteral("確定要刪除嗎?"), MsgIcon::Question))
        return;
    const int row = ADOQuery1->recNo();
    const int field = ADOQuery1->fieldIndex(QStringLiteral("class_no"));
    QString neighbour;
    if (row + 1 < ADOQuery1->recordCount())
        neighbour = ADOQuery1->valueAt(row + 1, field).toString();
    else if (row > 0)
        neighbour = ADOQuery1->valueAt(row - 1, field).toString();
    const bool deleted = reportFailures(this, [&] {
        ADOQuery1->deleteRecord();
        Dataset::applyUpdates({ADOQuery1}, {[&] {
                                                refuseUsed();
                                                exec(db,
                                                     QStringLiteral("delete from class_ar where comp = ? and "
                                                                    "class_no = ?"),
                                                     {company(), course});
                                            },
                                            nullptr});
    });
    if (!deleted) {
        ADOQuery1->cancelUpdates();
        courseScroll();
        return;
    }
    m_counts.remove(course);
    openList(QString(), neighbour);
}

void Tclass_set::toolbarsbpriorClick()
{
    ADOQuery1->prior();
}

void Tclass_set::toolbarsbnextClick()
{
    ADOQuery1->next();
}

void Tclass_set::toolbarSpeedButton10Click()
{
    commitEdits();
    if (!confirmLeaving())
        return;
    ADOQuery1->cancelUpdates();
    ADOQuery2->cancelUpdates();
    ADOQuery3->cancelUpdates();
    openList(toolbar->Edit1->text().trimmed(), QString());
}

void Tclass_set::resizeEvent(QResizeEvent *event)
{
    Tbase::resizeEvent(event);
    const int w = width() <= 1050 ? 940 : width() - 80;
    Button1->setGeometry(kLeft + w - 150, 2, 150, 26);
    const int listTop = 32;
    const int listHeight = std::max(body->height() - listTop - kPagesHeight - 10, 100);
    TfrmColorDBGrid1->setGeometry(kLeft, listTop, w, listHeight);
    PageControl1->setGeometry(kLeft, listTop + listHeight + 10, w, kPagesHeight);
}

} // namespace orl

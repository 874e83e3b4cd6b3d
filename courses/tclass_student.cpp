/*
 * Lists a company's members and, for the member selected, the classes joined and that member's
 * per-period charges in the class selected. The four datasets are chained through afterScroll:
 * moving in Query1 reopens classQuery in memberScroll, and moving in classQuery reopens
 * chargeQuery and periodQuery (the class's periods in class_ar) in classScroll, which then sets
 * the amount captions and the charge grid's editability. Joins, deletions and charge edits stay
 * pending in the datasets until save posts all three, checks them against the database and applies
 * them in one applyUpdates call. openList then reloads and finds the same member and class again.
 * m_reopening silences cascaded scrolls while a dataset is reopened, and m_inChargeChange keeps
 * totals from being recalculated on rows this code writes itself.
 */
#include "tclass_student.h"

#include "coursewindows.h"

#include "framework/dialogs.h"
#include "framework/lookups.h"
#include "framework/reporting.h"

#include "core/courses.h"
#include "core/datamodule.h"
#include "core/sqldialect.h"
#include "core/telephonesearch.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QTabWidget>

namespace orl {

namespace {

const int kLeft = 12;
// The charge grid starts with date, period and period number at columns 0 to 2, so amount i sits
// at column 3 + i − 1: amount 1 is column 3 and amount 9 is column 11.
const int kFirstAmount = 3; // grid column of class_mon1
// Converted once and written to class_type of every enrolment Button7Click creates.
const QString kCourse = QString::fromUtf8(courses::kCourseType);

// Every query in this file filters by this company, and every new row is stamped with it.
QString company()
{
    return session().company;
}

// Fields are numbered from 1: item(3) gives "class_item3"; items hold the captions of the amounts.
QString item(int i)
{
    return QStringLiteral("class_item%1").arg(i);
}

// amount(9) gives "class_mon9", the ninth amount field of a charge or period row.
QString amount(int i)
{
    return QStringLiteral("class_mon%1").arg(i);
}

std::array<double, 9> amountsOf(const Dataset &charge)
{
    std::array<double, 9> out{};
    for (int i = 0; i < 9; ++i)
        out[size_t(i)] = charge.value(amount(i + 1)).toDouble();
    return out;
}

// Sets a field only when its value differs, so that an unchanged row stays unchanged.
void setIfChanged(Dataset &ds, const QString &field, const QVariant &value)
{
    const QVariant now = ds.value(field);
    // Compared as doubles, so writing 1200 over a stored 1200.0 is skipped, while a null field is
    // written even when the new value is 0.
    if (now.isNull() || now.toDouble() != value.toDouble())
        ds.setValue(field, value);
}

} // namespace

// Builds the widgets and the four datasets on the customer connection, sets up both grids, opens
// the whole member list and only then connects the dataset signals.
Tclass_student::Tclass_student(QWidget *parent, const ModuleContext &context)
    : Tbase(parent, context)
{
    setWindowName(QStringLiteral("class_student"));
    setWindowTitle(QStringLiteral("會員資料管理"));
    title->setText(QStringLiteral("學生報名管理"));
    resize(1030, 600);

    const QSqlDatabase db = TDataModule1::CUSConnection1();
    Query1 = new Dataset(db, QStringLiteral("custom"), this);
    classQuery = new Dataset(db, QStringLiteral("student_class"), this);
    chargeQuery = new Dataset(db, QStringLiteral("student_ar"), this);
    // periodQuery is given an empty table name; this file only reads it, filled by classScroll and
    // consumed by Button4Click.
    periodQuery = new Dataset(db, QString(), this);

    QFrame *panel = headerPanel(body, moduleColours().skyBlue2);
    panel->setObjectName(QStringLiteral("Panel1"));
    // The cast relies on headerPanel having given the panel a QGridLayout.
    auto *pg = static_cast<QGridLayout *>(panel->layout());
    // Two form rows: number (read-only, with a pick button), name and school, then phone and
    // mobile; the number's button is fetched back by its field name as Button1.
    memberBoxes = layoutForm(
        pg, Query1,
        {{{QStringLiteral("編號"),
           QStringLiteral("cus_no"),
           FormField::ReadOnly,
           1,
           QStringLiteral("選取"),
           {},
           QStringLiteral("選取會員")},
          {QStringLiteral("學生姓名"), QStringLiteral("cus_name")},
          {QStringLiteral("學校"), QStringLiteral("cus_school")}},
         {{QStringLiteral("電話"), QStringLiteral("cus_tel1")}, {QStringLiteral("手機"), QStringLiteral("cus_tel2")}}});
    Button1 = memberBoxes.button(QStringLiteral("cus_no"));
    // Extra width goes to columns 1, 3 and 5 only; columns 0, 2 and 4 keep their natural width.
    for (int c : {1, 3, 5})
        pg->setColumnStretch(c, 1);

    GroupBox1 = new QGroupBox(QStringLiteral("已參加班別"), body);
    auto *gv = new QVBoxLayout(GroupBox1);
    auto *gbar = new QHBoxLayout;
    Button2 = courseButton(QStringLiteral("參加新班別"), GroupBox1);
    Button3 = courseButton(QStringLiteral("刪除班別"), GroupBox1);
    Button4 = courseButton(QStringLiteral("產生每期收費"), GroupBox1);
    gbar->addWidget(Button2);
    gbar->addWidget(Button3);
    gbar->addWidget(Button4);
    gbar->addStretch(1);
    gv->addLayout(gbar);
    classGrid = new TfrmColorDBGrid(GroupBox1);
    classGrid->setAccessibleName(QStringLiteral("已參加班別"));
    gv->addWidget(classGrid, 1);

    PageControl1 = new QTabWidget(body);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto *charges = new QWidget;
    auto *cv = new QVBoxLayout(charges);
    auto *cbar = new QHBoxLayout;
    Button5 = courseButton(QStringLiteral("刪除"), charges, QStringLiteral("刪除收費"));
    cbar->addWidget(Button5);
    cbar->addStretch(1);
    cv->addLayout(cbar);
    chargeGrid = new TfrmColorDBGrid(charges);
    chargeGrid->setAccessibleName(QStringLiteral("課程收費"));
    cv->addWidget(chargeGrid, 1);
    PageControl1->addTab(charges, QStringLiteral("課程收費"));

    // The join panel lies over the class list: opaque, with its title inside its frame.
    Panel2 = new QFrame(body);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setAccessibleName(QStringLiteral("學生報名"));
    Panel2->setFrameShape(QFrame::Box);
    Panel2->setAutoFillBackground(true);
    auto *jg = new QGridLayout(Panel2);
    auto *jt = new QLabel(QStringLiteral("學生報名"), Panel2);
    jg->addWidget(jt, 0, 0, 1, 4);
    joinDate = new DateMaskEdit(Panel2);
    joinDate->setAccessibleName(QStringLiteral("報名日期"));
    joinDateButton = courseButton(QStringLiteral("日曆"), Panel2, QStringLiteral("報名日期日曆"));
    addField(jg, 1, 0, QStringLiteral("報名日期"), joinDate);
    jg->addWidget(joinDateButton, 1, 2);
    joinCode = new QLineEdit(Panel2);
    joinCode->setReadOnly(true);
    joinName = new QLineEdit(Panel2);
    joinName->setReadOnly(true);
    joinName->setAccessibleName(QStringLiteral("班別名稱"));
    addField(jg, 2, 0, QStringLiteral("班別代號"), joinCode);
    Button6 = courseButton(QStringLiteral("選取班別"), Panel2);
    jg->addWidget(Button6, 2, 2);
    jg->addWidget(joinName, 3, 1, 1, 2);
    auto *jb = new QHBoxLayout;
    Button7 = courseButton(QStringLiteral("報名"), Panel2);
    Button8 = courseButton(QStringLiteral("取消"), Panel2, QStringLiteral("取消報名"));
    jb->addStretch(1);
    jb->addWidget(Button7);
    jb->addWidget(Button8);
    jg->addLayout(jb, 4, 0, 1, 3);
    // Stays hidden until Button2Click shows it; memberScroll hides it again whenever the member
    // changes.
    Panel2->hide();

    // One calendar serves both the join date and the charge date; the field name passed to showFor
    // ("join" or "class_date") tells the two apart.
    MonthCalendar1 = new MonthCalendar(this);
    MonthCalendar1->hide();

    FormCreate();

    classGrid->setDataset(classQuery, {{QStringLiteral("class_date"), QStringLiteral("報名日期"), 85},
                                       {QStringLiteral("class_no"), QStringLiteral("班別代號"), 70},
                                       {QStringLiteral("class_name"), QStringLiteral("班別名稱"), 151}});
    // Column order is fixed at 0 date, 1 period, 2 period number, 3 to 11 the nine amounts, 12
    // total, 13 received; kFirstAmount depends on it.
    std::vector<GridColumn> columns;
    GridColumn date{QStringLiteral("class_date"), QStringLiteral("收費日期"), 85};
    // The ellipsis on column 0 reports clicks through ellipsisClicked, handled by
    // chargeDateEllipsis.
    date.ellipsis = true;
    columns.push_back(date);
    columns.push_back({QStringLiteral("class_day"), QStringLiteral("年/月期間"), 80});
    columns.push_back({QStringLiteral("class_velta"), QStringLiteral("期別"), 40});
    for (int i = 1; i <= 9; ++i)
        columns.push_back({amount(i), QString(), 60});
    GridColumn total{QStringLiteral("class_acct"), QStringLiteral("總金額"), 70};
    total.readOnly = true;
    GridColumn received{QStringLiteral("class_re"), QStringLiteral("已收金額"), 70};
    received.readOnly = true;
    columns.push_back(total);
    columns.push_back(received);
    chargeGrid->setDataset(chargeQuery, columns);
    // Only a starting value; chargeScroll decides again for each charge row.
    chargeGrid->setReadOnly(false);
    // The dataset signals are not connected yet, so loading the classes here comes only from
    // openList's own memberScroll call.
    openList(QString(), QString(), QString());

    connect(Query1, &Dataset::afterScroll, this, &Tclass_student::memberScroll);
    connect(classQuery, &Dataset::afterScroll, this, &Tclass_student::classScroll);
    connect(chargeQuery, &Dataset::afterScroll, this, &Tclass_student::chargeScroll);
    // Any state or row change in the three datasets refreshes the buttons.
    for (Dataset *ds : {Query1, classQuery, chargeQuery}) {
        connect(ds, &Dataset::stateChanged, this, &Tclass_student::CheckBtnState);
        connect(ds, &Dataset::rowChanged, this, &Tclass_student::CheckBtnState);
    }
    connect(chargeQuery, &Dataset::rowChanged, this, &Tclass_student::chargeChange);
    connect(chargeGrid, &TfrmColorDBGrid::ellipsisClicked, this, &Tclass_student::chargeDateEllipsis);
    connect(Button1, &QPushButton::clicked, this, &Tclass_student::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tclass_student::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &Tclass_student::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &Tclass_student::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &Tclass_student::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &Tclass_student::Button6Click);
    connect(Button7, &QPushButton::clicked, this, &Tclass_student::Button7Click);
    connect(Button8, &QPushButton::clicked, this, &Tclass_student::Button8Click);
    // Passes no dataset, so the picked day comes back only through datePicked with the field
    // "join".
    connect(joinDateButton, &QPushButton::clicked, this, [this] {
        MonthCalendar1->setSelectedDate(QDate::currentDate());
        MonthCalendar1->showFor(nullptr, QStringLiteral("join"), joinDateButton);
    });
    // A pick for "class_date" is not handled here and leaves the join date unchanged.
    connect(MonthCalendar1, &MonthCalendar::datePicked, this, [this](const QString &field, const QString &day) {
        if (field == QLatin1String("join"))
            joinDate->setText(day);
    });
    // Loads classes and charges for the current member even when openList returned early after a
    // failed open.
    memberScroll();
}

Tclass_student::~Tclass_student()
{
    // QWidget's destructor deletes the child datasets after this body has run; disconnecting first
    // keeps any signal they emit then from reaching slots of a window already partly destroyed.
    for (Dataset *ds : {Query1, classQuery, chargeQuery})
        disconnect(ds, nullptr, this, nullptr);
}

QString Tclass_student::member() const
{
    // Empty when the list has no rows; the class and charge queries are then run with an empty
    // member number.
    return Query1->isEmpty() ? QString() : Query1->text(QStringLiteral("cus_no")).trimmed();
}

QString Tclass_student::classCode() const
{
    return classQuery->isEmpty() ? QString() : classQuery->text(QStringLiteral("class_no")).trimmed();
}

// Reopens the member list, optionally narrowed by a search over six columns, then tries to select
// keepMember and keepClass again; an empty keep value means start at the first row or leave the
// class as loaded.
void Tclass_student::openList(const QString &search, const QString &keepMember, const QString &keepClass)
{
    // The panel's columns only: the list is long.
    QString sql = QStringLiteral("select rid, comp, cus_no, cus_name, cus_school, cus_tel1, cus_tel2 from custom "
                                 "where comp = ?");
    QVariantList values{company()};
    if (!search.isEmpty()) {
        QStringList terms;
        for (const char *c : {"cus_no", "cus_name", "cus_birth", "cus_tel1", "cus_add", "cus_ename"})
            terms << searchContains(QLatin1String(c), search, values);
        sql += QStringLiteral(" and (%1)").arg(terms.join(QStringLiteral(" or ")));
    }
    sql += QStringLiteral(" order by cus_no");
    {
        // While set, memberScroll returns at once, so opening and locating do not reload the
        // classes for every row passed; the one reload comes from the memberScroll call after this
        // scope.
        const QScopedValueRollback<bool> quiet(m_reopening, true);
        if (!openReporting(this, *Query1, sql, values))
            return;
        // A keepMember that is not in the reopened list falls back to the first member.
        if (keepMember.isEmpty() || !Query1->locate(QStringLiteral("cus_no"), keepMember))
            Query1->first();
    }
    memberScroll();
    // m_reopening is false again here, so a successful locate scrolls classQuery and classScroll
    // reloads the charges for that class.
    if (!keepClass.isEmpty())
        classQuery->locate(QStringLiteral("class_no"), keepClass);
}

bool Tclass_student::showMember(const QString &number)
{
    // A refusal leaves every pending change and the current member as they are, and returns false.
    if (!confirmLeaving())
        return false;
    // From here on, pending edits in all three datasets are thrown away.
    for (Dataset *ds : {Query1, classQuery, chargeQuery})
        ds->cancelUpdates();
    if (!Query1->locate(QStringLiteral("cus_no"), number)) {
        // Not in the list searched: the whole list again.
        toolbar->Edit1->clear();
        // The search box is cleared so the full list is shown and the member can be found in it.
        openList(QString(), number, QString());
    }
    memberScroll();
    // False when even the full list of the company has no member with this number.
    return member() == number;
}

void Tclass_student::memberScroll()
{
    if (m_reopening)
        return;
    {
        const QScopedValueRollback<bool> quiet(m_reopening, true);
        // Reopened under m_reopening so classQuery's own afterScroll does not reach classScroll;
        // classScroll runs once, after the scope.
        openReporting(this, *classQuery,
                      QStringLiteral("select * from student_class where class_userno = ? and comp = ? "
                                     "order by class_date, rid"),
                      {member(), company()});
    }
    // The join panel belongs to the member it was opened for.
    Panel2->hide();
    classScroll();
}

void Tclass_student::classScroll()
{
    if (m_reopening)
        return;
    const QString code = classCode();
    // With no class selected, " and 1 = 0" makes both queries return no rows instead of matching
    // rows whose class number equals the empty code.
    const QString none = classQuery->isEmpty() ? QStringLiteral(" and 1 = 0") : QString();
    openReporting(this, *chargeQuery,
                  QStringLiteral("select * from student_ar where class_userno = ? and class_no = ? and comp = ?%1 "
                                 "order by class_date, rid")
                      .arg(none),
                  {member(), code, company()});
    openReporting(
        this, *periodQuery,
        QStringLiteral("select * from class_ar where class_no = ? and comp = ?%1 order by class_date, rid").arg(none),
        {code, company()});
    // Captions depend on the charges just loaded, so they must be set after the charge query
    // reopens.
    setAmountCaptions();
    chargeScroll();
}

void Tclass_student::chargeScroll()
{
    // Only a charge with nothing received takes changes.
    chargeGrid->setReadOnly(chargeQuery->isEmpty() ||
                            !courses::chargeIsOpen(chargeQuery->value(QStringLiteral("class_re"))));
    CheckBtnState();
}

// Captions come from the class_item fields of the last charge row. For example, if that row has
// only class_item2 filled, just column 4 stays visible; with no classes or no charges all nine
// amount columns are hidden.
void Tclass_student::setAmountCaptions()
{
    DatasetModel *model = chargeGrid->model();
    const bool noClasses = classQuery->isEmpty();
    const int last = chargeQuery->recordCount() - 1;
    for (int i = 1; i <= 9; ++i) {
        const int column = kFirstAmount + i - 1;
        const QString caption = noClasses || last < 0
                                    ? QString()
                                    : chargeQuery->valueAt(last, chargeQuery->fieldIndex(item(i))).toString().trimmed();
        model->column(column).caption = caption;
        chargeGrid->setColumnHidden(column, caption.isEmpty());
    }
    // Tells the view that the headers of columns 3 to 11 changed, so the new captions are painted.
    emit model->headerDataChanged(Qt::Horizontal, kFirstAmount, kFirstAmount + 8);
}

std::vector<ButtonRule> Tclass_student::buttonRules() const
{
    return editOnlyButtonRules();
}

void Tclass_student::CheckBtnState()
{
    Tbase::CheckBtnState();
    const bool hasMember = !Query1->isEmpty();
    const bool dirty = hasUnsavedChanges();
    // A different member cannot be picked while changes are unsaved.
    Button1->setEnabled(!dirty);
    Button2->setEnabled(hasMember);
    // A class the member has been charged for stays.
    Button3->setEnabled(!classQuery->isEmpty() && chargeQuery->isEmpty());
    // Allowed even when charges exist: Button4Click passes the periods already charged to
    // chargesToGenerate.
    Button4->setEnabled(!classQuery->isEmpty());
    Button5->setEnabled(!chargeQuery->isEmpty());
    // The charges belong to the class selected: it stays until they are saved or cancelled.
    classGrid->setEnabled(!chargeQuery->isEditing() && !chargeQuery->hasPendingUpdates());
}

void Tclass_student::Button1Click()
{
    Tshcus lookup(this);
    lookup.exec();
    // memberPicked does nothing when the lookup returned no rows.
    memberPicked(lookup);
}

void Tclass_student::memberPicked(const Tsbase &lookup)
{
    if (lookup.hasRows())
        showMember(lookup.currentRow().value(QStringLiteral("cus_no")).toString());
}

void Tclass_student::Button2Click()
{
    if (Query1->isEmpty())
        return;
    // The panel always opens with today's date and no class, whatever was entered the last time.
    joinDate->setText(Session::today());
    joinCode->clear();
    joinName->clear();
    Panel2->show();
    // raise puts the panel above the class grid it overlaps.
    Panel2->raise();
}

void Tclass_student::Button6Click()
{
    Tclassrec lookup(this);
    lookup.exec();
    classPicked(lookup);
}

void Tclass_student::classPicked(const Tsbase &lookup)
{
    // An empty code, as when the lookup is cancelled, leaves the panel unchanged.
    const QString code = lookup.pickedNumber();
    if (code.isEmpty())
        return;
    joinCode->setText(code);
    // The code is already shown; if the name lookup fails, the failure is reported and the name
    // keeps its old text.
    reportFailures(this, [&] {
        joinName->setText(scalar(classQuery->database(),
                                 QStringLiteral("select class_name from class_m where comp = ? and class_no = ?"),
                                 {company(), code})
                              .toString());
    });
}

void Tclass_student::Button7Click()
{
    const QString code = joinCode->text().trimmed();
    // A class the member already has is only selected by locate; with no date or no class code
    // nothing is added, and either way the panel closes without a message.
    if (!classQuery->locate(QStringLiteral("class_no"), code) && joinDate->isFilled() && !code.isEmpty()) {
        reportFailures(this, [&] {
            classQuery->append();
            classQuery->setValue(QStringLiteral("comp"), company());
            classQuery->setValue(QStringLiteral("class_userno"), member());
            classQuery->setValue(QStringLiteral("class_date"), joinDate->dateText());
            classQuery->setValue(QStringLiteral("class_no"), code);
            classQuery->setValue(QStringLiteral("class_name"), joinName->text());
            classQuery->setValue(QStringLiteral("class_username"), Query1->value(QStringLiteral("cus_name")));
            // The course window and the attendance report find enrolments by their type.
            classQuery->setValue(QStringLiteral("class_type"), kCourse);
            // The new row is only pending; save later checks that the class still exists and that
            // the member has not joined it meanwhile.
            classQuery->post();
        });
    }
    Panel2->hide();
    CheckBtnState();
}

void Tclass_student::Button8Click()
{
    Panel2->hide();
}

void Tclass_student::Button3Click()
{
    if (classQuery->isEmpty())
        return;
    const QSqlDatabase db = classQuery->database();
    const QString code = classCode();
    const QString who = member();
    // Each check throws UserError; reportFailures shows the message and returns false, so nothing
    // is deleted.
    auto refuseLeaving = [&] {
        if (!chargeQuery->isEmpty())
            throw UserError(QStringLiteral("已有收費紀錄不可刪除!"));
        if (const QString why = courses::leaveClassRefusal(db, company(), who, code); !why.isEmpty())
            throw UserError(why);
    };
    if (!reportFailures(this, refuseLeaving))
        return;
    classQuery->deleteRecord();
    // Deleting a class saves everything at once.
    if (!save()) {
        // cancelUpdates drops every pending change in classQuery, not only this deletion, and
        // classScroll reloads the charges to match.
        classQuery->cancelUpdates();
        classScroll();
        return;
    }
    // Reloads with the current search and keeps the member; the class is not kept, being gone.
    openList(toolbar->Edit1->text().trimmed(), who, QString());
}

void Tclass_student::Button4Click()
{
    // commitEdit finishes an edit in the grid before the charge rows are read below.
    chargeGrid->commitEdit();
    if (classQuery->isEmpty())
        return;
    std::vector<courses::Period> periods;
    // Each row of the class's periods in class_ar becomes a Period with its date, period, number,
    // nine items and nine amounts.
    for (int r = 0; r < periodQuery->recordCount(); ++r) {
        auto v = [&](const QString &f) { return periodQuery->valueAt(r, periodQuery->fieldIndex(f)); };
        courses::Period p;
        p.date = v(QStringLiteral("class_date")).toString();
        p.day = v(QStringLiteral("class_day")).toString();
        p.number = v(QStringLiteral("class_velta")).toString();
        for (int i = 0; i < 9; ++i) {
            p.items[size_t(i)] = v(item(i + 1)).toString();
            p.amounts[size_t(i)] = v(amount(i + 1)).toDouble();
        }
        periods.push_back(p);
    }
    QStringList charged;
    for (int r = 0; r < chargeQuery->recordCount(); ++r)
        charged << chargeQuery->valueAt(r, chargeQuery->fieldIndex(QStringLiteral("class_day"))).toString();
    // Keeps chargeChange from recalculating totals while the generated rows are filled; each row
    // is given its total and outstanding amount from the Charge.
    const QScopedValueRollback<bool> quiet(m_inChargeChange, true);
    reportFailures(this, [&] {
        for (const courses::Charge &c : courses::chargesToGenerate(periods, charged)) {
            chargeQuery->append();
            chargeQuery->setValue(QStringLiteral("comp"), company());
            chargeQuery->setValue(QStringLiteral("class_userno"), member());
            chargeQuery->setValue(QStringLiteral("class_username"), Query1->value(QStringLiteral("cus_name")));
            chargeQuery->setValue(QStringLiteral("class_no"), classCode());
            chargeQuery->setValue(QStringLiteral("class_name"), classQuery->value(QStringLiteral("class_name")));
            chargeQuery->setValue(QStringLiteral("class_date"), c.period.date);
            chargeQuery->setValue(QStringLiteral("class_day"), c.period.day);
            chargeQuery->setValue(QStringLiteral("class_velta"), c.period.number);
            for (int i = 0; i < 9; ++i) {
                chargeQuery->setValue(item(i + 1), c.period.items[size_t(i)]);
                chargeQuery->setValue(amount(i + 1), c.period.amounts[size_t(i)]);
            }
            chargeQuery->setValue(QStringLiteral("class_acct"), c.total);
            chargeQuery->setValue(QStringLiteral("class_re"), 0);
            chargeQuery->setValue(QStringLiteral("class_ar"), c.outstanding);
            chargeQuery->post();
        }
    });
    // The last charge row may now be a generated one, so the captions are read again.
    setAmountCaptions();
    chargeScroll();
}

// Runs on rowChanged and returns true to let a change stand; it acts only on the current row while
// that row is being edited.
bool Tclass_student::chargeChange(int row)
{
    if (m_inChargeChange || row != chargeQuery->recNo() || !chargeQuery->isEditing())
        return true;
    // The setValue calls below raise rowChanged again; the flag turns those back into early
    // returns.
    const QScopedValueRollback<bool> busy(m_inChargeChange, true);
    // The grid row is mapped to its storage row, and class_re is read there with storedValue
    // instead of through the edit buffer.
    const int storage = chargeQuery->storageRowAt(row);
    if (!courses::chargeIsOpen(
            chargeQuery->storedValue(storage, chargeQuery->fieldIndex(QStringLiteral("class_re"))))) {
        // The edit is undone before the refusal is shown, and false rejects the change.
        chargeQuery->cancel();
        refuse(this, QStringLiteral("已有收費紀錄不可修改!"));
        return false;
    }
    return reportFailures(this, [&] {
        // Total and outstanding amount are both derived from the nine amounts and the amount
        // received.
        const courses::ChargeTotals t =
            courses::chargeTotals(amountsOf(*chargeQuery), chargeQuery->value(QStringLiteral("class_re")));
        setIfChanged(*chargeQuery, QStringLiteral("class_acct"), t.total);
        setIfChanged(*chargeQuery, QStringLiteral("class_ar"), t.outstanding);
    });
}

void Tclass_student::Button5Click()
{
    chargeGrid->commitEdit();
    if (chargeQuery->isEmpty())
        return;
    // The refusal text from chargeDeleteRefusal is shown as it is; when it is empty, the deletion
    // goes ahead.
    if (const QString why = courses::chargeDeleteRefusal(chargeQuery->value(QStringLiteral("class_re")));
        !why.isEmpty()) {
        refuse(this, why);
        return;
    }
    // The deletion stays pending until save, which checks again that no money has been received on
    // the charge.
    chargeQuery->deleteRecord();
    chargeScroll();
}

void Tclass_student::chargeDateEllipsis(int column)
{
    chargeGrid->commitEdit();
    // Only the date column opens the calendar, and only on a charge the grid lets the user edit.
    if (column != 0 || chargeQuery->isEmpty() || chargeGrid->isReadOnly())
        return;
    MonthCalendar1->setSelectedDate(QDate::currentDate());
    // Given chargeQuery and "class_date", the calendar fills the charge date itself, so datePicked
    // ignores this pick.
    MonthCalendar1->showFor(chargeQuery, QStringLiteral("class_date"), chargeGrid);
}

// Returns false after reporting any failure, leaving the pending changes in place.
bool Tclass_student::save()
{
    const QSqlDatabase db = Query1->database();
    return reportFailures(this, [&] {
        // Posting all three first turns edits still open into pending rows that the checks can
        // see.
        Query1->post();
        classQuery->post();
        chargeQuery->post();
        // removeIncomplete prunes charge rows judged by their class_day before anything is checked
        // or written.
        removeIncomplete(*chargeQuery, QStringLiteral("class_day"));
        auto checks = [&] {
            checkEnrolmentRows(*classQuery, company());
            // Joined classes and charges name a class that is still there; a class is joined once.
            const int classNo = classQuery->fieldIndex(QStringLiteral("class_no"));
            // Only inserted classes are checked, by their stored class number, against class_m and
            // the member's existing enrolments.
            for (int r = 0; r < classQuery->storageRowCount(); ++r) {
                if (classQuery->rowStatus(r) != Dataset::RowStatus::Inserted)
                    continue;
                const QString code = classQuery->storedValue(r, classNo).toString();
                if (scalar(db, QStringLiteral("select count(*) from class_m where comp = ? and class_no = ?"),
                           {company(), code})
                        .toInt() == 0)
                    throw UserError(QStringLiteral("班別 %1 已被刪除!").arg(code));
                if (scalar(db,
                           QStringLiteral("select count(*) from student_class where comp = ? and class_userno = ? "
                                          "and class_no = ?"),
                           {company(), member(), code})
                        .toInt() > 0)
                    throw UserError(QStringLiteral("會員已參加班別 %1!").arg(code));
            }
            const int rid = chargeQuery->fieldIndex(QStringLiteral("rid"));
            const int chargeClass = chargeQuery->fieldIndex(QStringLiteral("class_no"));
            for (int r = 0; r < chargeQuery->storageRowCount(); ++r) {
                const auto status = chargeQuery->rowStatus(r);
                if (status == Dataset::RowStatus::Modified || status == Dataset::RowStatus::Deleted) {
                    // Money received meanwhile locks the charge.
                    const QVariant received =
                        scalar(db, QStringLiteral("select class_re from student_ar where rid = ?"),
                               {chargeQuery->storedValue(r, rid)});
                    if (!courses::chargeIsOpen(received))
                        throw UserError(status == Dataset::RowStatus::Deleted
                                            ? QStringLiteral("已有收費紀錄不可刪除!")
                                            : QStringLiteral("已有收費紀錄不可修改!"));
                } else if (status == Dataset::RowStatus::Inserted) {
                    const QString code = chargeQuery->storedValue(r, chargeClass).toString();
                    // A charge is accepted for a class being joined in this same save, or for one
                    // the database already shows as joined.
                    const bool joining = classQuery->locate(QStringLiteral("class_no"), code);
                    if (!joining && scalar(db,
                                           QStringLiteral("select count(*) from student_class where comp = ? and "
                                                          "class_userno = ? and class_no = ?"),
                                           {company(), member(), code})
                                            .toInt() == 0)
                        throw UserError(QStringLiteral("會員未參加班別 %1, 無法收費!").arg(code));
                }
            }
        };
        // Charges, classes and members are applied in this order, with checks as the first of the
        // two hooks; a UserError thrown there reaches reportFailures, and save returns false.
        Dataset::applyUpdates({chargeQuery, classQuery, Query1}, {checks, nullptr});
    });
}

void Tclass_student::toolbarsbpostClick()
{
    chargeGrid->commitEdit();
    // Member and class are read before save, since openList reloads the lists and must find them
    // again.
    const QString who = member();
    const QString code = classCode();
    if (!save()) {
        // On failure the pending changes stay, and only the buttons are refreshed.
        CheckBtnState();
        return;
    }
    openList(toolbar->Edit1->text().trimmed(), who, code);
}

void Tclass_student::toolbarsbcancelClick()
{
    chargeGrid->commitEdit();
    const QString who = member();
    const QString code = classCode();
    // Every pending change in all three datasets is discarded, then the lists reload at the same
    // member and class.
    for (Dataset *ds : {Query1, classQuery, chargeQuery})
        ds->cancelUpdates();
    openList(toolbar->Edit1->text().trimmed(), who, code);
}

void Tclass_student::toolbarsbpriorClick()
{
    // Moving the member scrolls Query1, and memberScroll then reloads the classes and charges.
    Query1->prior();
}

void Tclass_student::toolbarsbnextClick()
{
    Query1->next();
}

void Tclass_student::toolbarSpeedButton10Click()
{
    if (!confirmLeaving())
        return;
    for (Dataset *ds : {Query1, classQuery, chargeQuery})
        ds->cancelUpdates();
    // Unlike saving or cancelling, this reload keeps no member or class, so it starts at the first
    // member that matches the search.
    openList(toolbar->Edit1->text().trimmed(), QString(), QString());
}

void Tclass_student::resizeEvent(QResizeEvent *event)
{
    Tbase::resizeEvent(event);
    // Up to 1050 pixels of window width the layout stays 940 wide; wider, it takes the width less
    // 80. For example, at 1200 the content is 1120 wide, so the tab widget gets 770 pixels next to
    // the 340 pixel class box.
    const int w = width() <= 1050 ? 940 : width() - 80;
    auto *panel = body->findChild<QFrame *>(QStringLiteral("Panel1"));
    const int panelHeight = panel->sizeHint().height();
    panel->setGeometry(kLeft, 4, w, panelHeight);
    const int top = 4 + panelHeight + 8;
    // The class box and the tabs keep at least 150 pixels of height however small the window.
    const int h = std::max(body->height() - top - 6, 150);
    GroupBox1->setGeometry(kLeft, top, 340, h);
    PageControl1->setGeometry(kLeft + 350, top, w - 350, h);
    const QSize join = Panel2->sizeHint().expandedTo(QSize(320, 0));
    // The join panel is at least 320 wide and sits 10 pixels in and 30 pixels down from the class
    // box's top corner, covering its grid.
    Panel2->setGeometry(kLeft + 10, top + 30, join.width(), join.height());
}

} // namespace orl

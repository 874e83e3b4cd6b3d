/*
 * Base of the course windows. ADOQuery1 lists one type of course for the company, ADOQuery2 holds
 * the enrolments of the course shown, and extraPages may add more datasets. Moving in the list
 * runs courseScroll, which reloads the pages and refreshes the buttons; m_reopening holds that off
 * while openList reads, so the pages load once the row is placed. Changes to enrolments put the
 * course itself in edit. A save posts every watched dataset, fixes counts and keys, then applies
 * the updates pages first, with checks inside the transaction. Subclasses build their pages and
 * then call startClassWindow.
 */
#include "tclass_base.h"

#include "coursewindows.h"

#include "framework/datachanges.h"
#include "framework/dialogs.h"
#include "framework/lookups.h"
#include "framework/reporting.h"

#include "core/courses.h"
#include "core/datamodule.h"
#include "core/sqldialect.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QTabWidget>

namespace orl {

namespace {

const int kLeft = 12;
// The tab pages keep this fixed height, and the course list takes what is left.
const int kPagesHeight = 262;

QString company()
{
    return session().company;
}

} // namespace

// Both datasets use the CUS connection. The members grid and its two buttons start without a
// parent until membersPage places them.
Tclass_base::Tclass_base(QWidget *parent, const ModuleContext &context, const QString &classType)
    : Tbase(parent, context)
    , m_type(classType)
{
    resize(1030, 600);
    const QSqlDatabase db = TDataModule1::CUSConnection1();
    ADOQuery1 = new Dataset(db, QStringLiteral("class_m"), this);
    ADOQuery2 = new Dataset(db, QStringLiteral("student_class"), this);

    Button1 = courseButton(QStringLiteral("顯示已結束課程"), body);
    TfrmColorDBGrid1 = new TfrmColorDBGrid(body);
    PageControl1 = new QTabWidget(body);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    MonthCalendar1 = new MonthCalendar(this);
    MonthCalendar1->hide();
    memberGrid = new TfrmColorDBGrid;
    pickButton = courseButton(QStringLiteral("會員瀏覽"), nullptr);
    removeButton = courseButton(QStringLiteral("刪除"), nullptr, QStringLiteral("刪除報名"));

    // Opened empty, so that the windows can give their fields defaults before the list is read.
    ADOQuery1->open(QStringLiteral("select * from class_m where 1 = 0"));
    ADOQuery2->open(QStringLiteral("select * from student_class where 1 = 0"));

    // comp is read each time a row is made, whereas class_type is fixed to the window's type.
    ADOQuery1->setFieldDefault(QStringLiteral("comp"), [] { return QVariant(company()); });
    ADOQuery1->setFieldDefault(QStringLiteral("class_type"), QVariant(classType));
    ADOQuery1->setFieldDefault(QStringLiteral("class_mon1"), QVariant(0));
    ADOQuery1->setFieldDefault(QStringLiteral("class_state"), QVariant(QStringLiteral("否")));
    ADOQuery1->setFieldDefault(QStringLiteral("class_num"), QVariant(0));
}

// Cuts every signal from the watched datasets first, so that no signal sent while the children are
// destroyed reaches CheckBtnState or memberChange on a half-destroyed window.
Tclass_base::~Tclass_base()
{
    for (Dataset *ds : m_watched)
        disconnect(ds, nullptr, this, nullptr);
}

// Gives the members page the shared buttons and grid, and passes back their button row through bar
// so the caller can add its own controls.
QWidget *Tclass_base::membersPage(QHBoxLayout **bar)
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *h = new QHBoxLayout;
    pickButton->setParent(page);
    removeButton->setParent(page);
    h->addWidget(pickButton);
    h->addWidget(removeButton);
    v->addLayout(h);
    memberGrid->setParent(page);
    memberGrid->setAccessibleName(QStringLiteral("報名會員"));
    v->addWidget(memberGrid, 1);
    *bar = h;
    return page;
}

// Shows the count held in m_counts for the row's course. When none is held, the -1 sentinel shows
// the stored class_num instead. For example, a course stored with 3 but with 5 rows loaded shows 5
// until the save writes it.
GridColumn Tclass_base::countColumn(const QString &caption, int width)
{
    GridColumn count{QStringLiteral("class_num"), caption, width};
    count.readOnly = true;
    count.shown = [this](int row, const QVariant &stored) -> QVariant {
        const int n =
            m_counts.value(ADOQuery1->valueAt(row, ADOQuery1->fieldIndex(QStringLiteral("class_no"))).toString(), -1);
        return n < 0 ? stored : QVariant(n);
    };
    return count;
}

void Tclass_base::startClassWindow()
{
    // The list opens before any signal is connected, so the courseScroll at the end is what loads
    // the first pages with all links in place.
    FormCreate();
    PageControl1->setCurrentIndex(0);
    openList(QString(), QString());

    m_watched = extraPages();
    // m_watched holds ADOQuery1, then ADOQuery2, then the extra pages. Save, cancel and the
    // destructor all walk this list.
    m_watched.insert(m_watched.begin(), {ADOQuery1, ADOQuery2});
    connect(ADOQuery1, &Dataset::afterScroll, this, &Tclass_base::courseScroll);
    for (Dataset *ds : m_watched) {
        connect(ds, &Dataset::stateChanged, this, &Tclass_base::CheckBtnState);
        connect(ds, &Dataset::rowChanged, this, &Tclass_base::CheckBtnState);
    }
    connect(ADOQuery2, &Dataset::rowChanged, this, &Tclass_base::memberChange);
    connect(Button1, &QPushButton::clicked, this, &Tclass_base::Button1Click);
    connect(dateButton, &QPushButton::clicked, this, &Tclass_base::dateButtonClick);
    connect(pickButton, &QPushButton::clicked, this, &Tclass_base::pickButtonClick);
    connect(removeButton, &QPushButton::clicked, this, &Tclass_base::removeButtonClick);
    // Members enrolled or removed elsewhere (an enrolment document, the other class window) show at
    // once; pages with changes of their own wait for their save or cancel, which reads them again.
    watchChanges(this, {QStringLiteral("student_class")}, [this](const DataChange &change) {
        // The reload is skipped while the list is empty, while a course is being inserted or
        // edited, while pages hold unsaved work, or when the change concerns another course.
        if (!ADOQuery1->isEmpty() && ADOQuery1->state() == Dataset::State::Browse && !hasUnsavedChanges() &&
            change.touches(code())) {
            loadPages();
            CheckBtnState();
        }
    });
    installKeyPreview(PageControl1);
    courseScroll();
}

// Every dataset except the course list itself.
std::vector<Dataset *> Tclass_base::lineDatasets() const
{
    std::vector<Dataset *> lines{ADOQuery2};
    for (Dataset *ds : extraPages())
        lines.push_back(ds);
    return lines;
}

QString Tclass_base::code() const
{
    // Empty when the list has no rows; otherwise the code is trimmed of padding.
    return ADOQuery1->isEmpty() ? QString() : ADOQuery1->text(QStringLiteral("class_no")).trimmed();
}

// A search matches the name or code and ignores the finished filter, and all also shows finished
// courses. Without either, and with m_showFinished off, only rows whose class_state is not 是 are
// read.
void Tclass_base::openList(const QString &search, const QString &keepCode, bool all)
{
    QString sql = QStringLiteral("select * from class_m where comp = ? and class_type = ?");
    QVariantList values{company(), m_type};
    if (!search.isEmpty()) {
        // kLikeEscape follows each placeholder. The pattern is bound twice, once for each column.
        sql += QStringLiteral(" and (class_name like ?%1 or class_no like ?%1)").arg(QLatin1String(kLikeEscape));
        values << likeContains(search) << likeContains(search);
    } else if (!m_showFinished && !all) {
        sql += QStringLiteral(" and class_state <> ?");
        values << QStringLiteral("是");
    }
    sql += QStringLiteral(" order by class_no");
    {
        // The flag goes back to false at the end of this block, even on the early return.
        const QScopedValueRollback<bool> quiet(m_reopening, true);
        // When the read fails, the pages and buttons are left as they were.
        if (!openReporting(this, *ADOQuery1, sql, values))
            return;
        // A kept code that is no longer listed, such as a course just hidden as finished, falls
        // back to the first row.
        if (keepCode.isEmpty() || !ADOQuery1->locate(QStringLiteral("class_no"), keepCode))
            ADOQuery1->first();
    }
    courseScroll();
}

void Tclass_base::courseScroll()
{
    if (m_reopening)
        return;
    loadPages();
    CheckBtnState();
}

void Tclass_base::loadPages()
{
    // An empty list, or a course not yet saved, opens the pages with 1 = 0: fields are present,
    // but no rows.
    const bool none = ADOQuery1->isEmpty() || ADOQuery1->state() == Dataset::State::Insert;
    const QString course = code();
    // With no course shown, the window's own type stands in for the row's class_type.
    const QString type = ADOQuery1->isEmpty() ? m_type : ADOQuery1->text(QStringLiteral("class_type"));
    openReporting(this, *ADOQuery2,
                  QStringLiteral("select * from student_class where comp = ? and class_no = ? and class_type = ?%1 "
                                 "order by class_no, class_date, rid")
                      .arg(none ? QStringLiteral(" and 1 = 0") : QString()),
                  {company(), course, type});
    loadExtraPages(course, none);
    // The count is shown at once and written with the next save; browsing doesn't start editing.
    if (!none) {
        // The rows just loaded become the count shown for this course.
        m_counts.insert(course, ADOQuery2->recordCount());
        TfrmColorDBGrid1->DBGrid1->viewport()->update();
    }
}

std::vector<ButtonRule> Tclass_base::buttonRules() const
{
    using B = ToolButton;
    // Insert works in Browse and in Edit, while Delete works only in Browse.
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

void Tclass_base::CheckBtnState()
{
    Tbase::CheckBtnState();
    const bool inserting = ADOQuery1->state() == Dataset::State::Insert;
    bool pagesDirty = false;
    for (const Dataset *ds : lineDatasets())
        pagesDirty = pagesDirty || ds->isEditing() || ds->hasPendingUpdates();
    // The pages belong to the class shown: it stays until their changes are saved or cancelled.
    TfrmColorDBGrid1->setEnabled(!inserting && !pagesDirty);
    auto *code = form.edit(QStringLiteral("class_no"));
    // A course's code can be typed only while the course is new.
    code->setReadOnly(!inserting);
    code->setStyleSheet(inserting ? QStringLiteral("background: white;") : QStringLiteral("background: silver;"));
    pickButton->setEnabled(!ADOQuery1->isEmpty());
    removeButton->setEnabled(!ADOQuery2->isEmpty());
    Button1->setText(m_showFinished ? QStringLiteral("隱藏已結束課程") : QStringLiteral("顯示已結束課程"));
    Button1->setAccessibleName(Button1->text());
    updateOwnControls();
}

// Any cell still open in either grid is pushed into its dataset before the action runs.
void Tclass_base::commitEdits()
{
    for (TfrmColorDBGrid *g : {TfrmColorDBGrid1, memberGrid})
        g->commitEdit();
}

void Tclass_base::putCourseInEdit()
{
    // Post and Cancel are enabled only in Edit or Insert, so a change to the pages puts the course
    // in Edit to offer them.
    if (ADOQuery1->state() == Dataset::State::Browse && !ADOQuery1->isEmpty())
        ADOQuery1->edit();
    CheckBtnState();
}

void Tclass_base::Button1Click()
{
    commitEdits();
    // The user is asked before pending changes are dropped by reopening the list.
    if (!confirmLeaving())
        return;
    m_showFinished = !m_showFinished;
    const QString keep = code();
    // Pending changes are dropped on every page, so the reopened list starts clean.
    for (Dataset *ds : m_watched)
        ds->cancelUpdates();
    openList(QString(), keep);
}

void Tclass_base::dateButtonClick()
{
    MonthCalendar1->setSelectedDate(QDate::currentDate());
    MonthCalendar1->showFor(ADOQuery1, QStringLiteral("class_date"), dateButton);
}

void Tclass_base::pickButtonClick()
{
    if (ADOQuery1->isEmpty())
        return;
    Tshcus2 lookup(this);
    lookup.exec();
    // Each picked member then goes through addMember.
    membersPicked(lookup);
}

void Tclass_base::membersPicked(const Tsbase &lookup)
{
    commitEdits();
    for (const QVariantMap &row : lookup.pickedRows())
        addMember(row.value(QStringLiteral("cus_no")).toString());
    CheckBtnState();
}

void Tclass_base::fillMember(const QString &number)
{
    QStringList columns;
    for (const auto &f : memberFields())
        columns << f.first;
    QSqlQuery q = exec(ADOQuery2->database(),
                       QStringLiteral("select %1 from custom where comp = ? and cus_no = ?").arg(columns.join(", ")),
                       {company(), number.trimmed()});
    // The values are written by position, in the order memberFields gives.
    q.next();
    int i = 0;
    for (const auto &f : memberFields())
        ADOQuery2->setValue(f.second, q.value(i++));
}

void Tclass_base::addMember(const QString &number)
{
    // The member is checked before the row is made, so a refused number leaves no row behind.
    reportFailures(this, [&] {
        if (const QString why = courses::memberRefusal(ADOQuery2->database(), company(), number); !why.isEmpty())
            throw UserError(why);
        // Set while the row is filled, so the rowChanged signals from append, setValue and post
        // skip memberChange's checks.
        const QScopedValueRollback<bool> quiet(m_inMemberChange, true);
        ADOQuery2->append();
        ADOQuery2->setValue(QStringLiteral("comp"), company());
        ADOQuery2->setValue(QStringLiteral("class_no"), code());
        ADOQuery2->setValue(QStringLiteral("class_name"), ADOQuery1->value(QStringLiteral("class_name")));
        ADOQuery2->setValue(QStringLiteral("class_type"), ADOQuery1->value(QStringLiteral("class_type")));
        ADOQuery2->setValue(QStringLiteral("class_date"), Session::today());
        ADOQuery2->setValue(QStringLiteral("class_userno"), number.trimmed());
        fillMember(number);
        ADOQuery2->post();
        putCourseInEdit();
    });
}

// Acts only on the current row while it is being edited with changes. A new row always counts as a
// change of member, but it is never locked. Returns false when the edit was refused or the
// member's fields could not be filled.
bool Tclass_base::memberChange(int row)
{
    // A cancelled edit tells of its row too, with nothing in it.
    if (m_inMemberChange || row != ADOQuery2->recNo() || !ADOQuery2->isEditing() || !ADOQuery2->isModified())
        return true;
    // fillMember's writes raise rowChanged again, and this guard stops that from recursing.
    const QScopedValueRollback<bool> busy(m_inMemberChange, true);
    const int storage = ADOQuery2->storageRowAt(row);
    const auto changed = [&](const QString &field) {
        const QString now = ADOQuery2->text(field).trimmed();
        const QString before = ADOQuery2->storedValue(storage, ADOQuery2->fieldIndex(field)).toString().trimmed();
        // Fees are compared as numbers, so "100" and "100.0" count as unchanged, while member
        // numbers are compared as text.
        return field == QLatin1String("class_userno") ? now != before : now.toDouble() != before.toDouble();
    };
    const bool inserting = ADOQuery2->state() == Dataset::State::Insert;
    const QString number = ADOQuery2->text(QStringLiteral("class_userno")).trimmed();
    const bool memberChanged = inserting || changed(QStringLiteral("class_userno"));
    // A document's row keeps its member and fee.
    const bool locked =
        !inserting && (memberChanged || changed(QStringLiteral("class_p")) || changed(QStringLiteral("class_acct")));
    bool ok = true;
    QString why;
    if (locked)
        why = courses::enrolmentRowRefusal(
            ADOQuery2->storedValue(storage, ADOQuery2->fieldIndex(QStringLiteral("ser_no"))).toString());
    if (why.isEmpty() && memberChanged && !number.isEmpty())
        why = courses::memberRefusal(ADOQuery2->database(), company(), number);
    if (!why.isEmpty()) {
        // A refused edit is rolled back before the user is told why.
        ADOQuery2->cancel();
        refuse(this, why);
        ok = false;
    } else if (memberChanged && !number.isEmpty()) {
        ok = reportFailures(this, [&] { fillMember(number); });
    }
    putCourseInEdit();
    return ok;
}

// Deletes only the current enrolment, and only when enrolmentRowRefusal allows. The deletion waits
// for the course's save.
void Tclass_base::removeButtonClick()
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

void Tclass_base::toolbarsbinsertClick()
{
    commitEdits();
    // Switches to the data page, where the new course's fields are shown.
    PageControl1->setCurrentIndex(0);
    reportFailures(this, [&] {
        ADOQuery1->append();
        // Because the course is now in Insert, loadPages opens the pages empty.
        loadPages();
    });
    CheckBtnState();
    form.edit(QStringLiteral("class_no"))->setFocus();
}

void Tclass_base::toolbarsbpostClick()
{
    commitEdits();
    if (ADOQuery1->isEmpty())
        return;
    const QSqlDatabase db = ADOQuery1->database();
    const QString course = code();
    const bool saved = reportFailures(this, [&] {
        for (Dataset *ds : m_watched)
            ds->post();
        // Rows left without their key are not kept.
        prepareExtraPages();
        // Rows with no member number are dropped before counting. Of 5 rows, one with an empty
        // number leaves class_num at 4.
        removeIncomplete(*ADOQuery2, QStringLiteral("class_userno"));
        // The count of the class shown is written with this save.
        const int count = ADOQuery2->recordCount();
        // The null test still writes 0 for a course with no rows, since a null class_num reads as
        // 0 and would otherwise match the count.
        if (ADOQuery1->value(QStringLiteral("class_num")).toInt() != count ||
            ADOQuery1->value(QStringLiteral("class_num")).isNull())
            ADOQuery1->setValue(QStringLiteral("class_num"), count);
        ADOQuery1->post();
        // Rows entered with a new class take its code and name.
        carryKey(*ADOQuery2, *ADOQuery1, {QStringLiteral("class_no"), QStringLiteral("class_name")});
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
        std::vector<Dataset *> order = extraPages();
        order.push_back(ADOQuery2);
        // The pages are applied before the course. checks runs inside the same transaction and can
        // stop it by throwing.
        order.push_back(ADOQuery1);
        try {
            Dataset::applyUpdates(order, {checks, nullptr});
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
    // Other windows showing this course reload its enrolments. The count held here is then dropped
    // so that the stored class_num shows.
    announceChange(this, {QStringLiteral("student_class"), company(), {course}});
    m_counts.remove(course);
    reloadAll(course);
}

void Tclass_base::reloadAll(const QString &keepCode)
{
    // Finished classes show as well after a save or a cancel; the toggle stays as it was.
    openList(QString(), keepCode, true);
}

void Tclass_base::toolbarsbcancelClick()
{
    commitEdits();
    // A course being inserted has no code to return to, so the list goes back to its first row.
    const QString keep = ADOQuery1->state() == Dataset::State::Insert ? QString() : code();
    for (Dataset *ds : m_watched)
        ds->cancelUpdates();
    reloadAll(keep);
    CheckBtnState();
}

void Tclass_base::toolbarsbdeleteClick()
{
    if (ADOQuery1->isEmpty())
        return;
    const QSqlDatabase db = ADOQuery1->database();
    const QString course = code();
    auto refuseUsed = [&] {
        if (const QString why = deleteRefusal(db, course); !why.isEmpty())
            throw UserError(why);
    };
    // Refusals are reported before the user is asked to confirm the deletion.
    if (!reportFailures(this, refuseUsed))
        return;
    if (!dialogs().question(this, QStringLiteral("刪除確認"), QStringLiteral("確定要刪除嗎?"), MsgIcon::Question))
        return;
    const int row = ADOQuery1->recNo();
    const int field = ADOQuery1->fieldIndex(QStringLiteral("class_no"));
    QString neighbour;
    // The next row is kept if there is one, otherwise the previous one. Deleting row 2 of 3 keeps
    // row 1's code.
    if (row + 1 < ADOQuery1->recordCount())
        neighbour = ADOQuery1->valueAt(row + 1, field).toString();
    else if (row > 0)
        neighbour = ADOQuery1->valueAt(row - 1, field).toString();
    const bool deleted = reportFailures(this, [&] {
        ADOQuery1->deleteRecord();
        // Inside the transaction the refusal is checked again and the dependent rows are removed
        // together with the course.
        Dataset::applyUpdates({ADOQuery1}, {[&] {
                                                refuseUsed();
                                                deleteDependents(db, course);
                                            },
                                            nullptr});
    });
    if (!deleted) {
        // A failed delete brings the row back, and the pages are read again.
        ADOQuery1->cancelUpdates();
        courseScroll();
        return;
    }
    m_counts.remove(course);
    openList(QString(), neighbour);
}

void Tclass_base::toolbarsbpriorClick()
{
    // The move raises afterScroll, which reloads the pages through courseScroll.
    ADOQuery1->prior();
}

void Tclass_base::toolbarsbnextClick()
{
    ADOQuery1->next();
}

void Tclass_base::toolbarSpeedButton10Click()
{
    commitEdits();
    if (!confirmLeaving())
        return;
    for (Dataset *ds : m_watched)
        ds->cancelUpdates();
    // An empty search box reopens the plain list, with the finished filter applied as set.
    openList(toolbar->Edit1->text().trimmed(), QString());
}

void Tclass_base::resizeEvent(QResizeEvent *event)
{
    Tbase::resizeEvent(event);
    // Up to a width of 1050 the content stays 940 wide; beyond that, 80 less than the window. A
    // width of 1200 gives 1120 and puts Button1 at x 982.
    const int w = width() <= 1050 ? 940 : width() - 80;
    Button1->setGeometry(kLeft + w - 150, 2, 150, 26);
    const int listTop = 32;
    // With a body 560 high, the list gets 560 − 32 − 262 − 10 = 256, and never less than 100.
    const int listHeight = std::max(body->height() - listTop - kPagesHeight - 10, 100);
    TfrmColorDBGrid1->setGeometry(kLeft, listTop, w, listHeight);
    PageControl1->setGeometry(kLeft, listTop + listHeight + 10, w, kPagesHeight);
}

} // namespace orl

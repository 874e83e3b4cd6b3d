/*
 * Builds and runs the to-do window. The constructor lays out the period query and list on the
 * left, the calendar, quick-range buttons and edit panel on the right, binds the form fields to
 * schQuery and connects each button. Every listing goes through open, which commits the grid edit
 * and reopens schQuery from a ScheduleQuery built for a day, a period or the next N days. Edits
 * collect in schQuery: save posts and applies them, delete applies at once after the title check,
 * and cancel drops them all. The add, save and delete rights both enable the buttons and are
 * checked again inside the handlers.
 */
#include "tschudle.h"

#include "core/datamodule.h"
#include "core/schedulerules.h"
#include "framework/desktop.h"
#include "framework/dialogs.h"
#include "framework/formkit.h"
#include "framework/lookups.h"
#include "framework/reporting.h"

#include <QDir>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orl {

namespace {

// Default lookUpMember: a modal member browser whose result code is ignored; it returns the
// current row whenever the browser has rows.
std::optional<QVariantMap> memberFromLookup(QWidget *parent)
{
    Tshcus dialog(parent);
    dialog.exec();
    if (!dialog.hasRows())
        return std::nullopt;
    return dialog.currentRow();
}

} // namespace

Tschudle::Tschudle(QWidget *parent, const ModuleContext &context)
    : Tbase(parent, context)
    , lookUpMember(memberFromLookup)
{
    setWindowName(QStringLiteral("schudle"));
    setWindowTitle(QStringLiteral("待辦事項"));
    title->setText(QStringLiteral("待辦事項管理"));
    resize(1000, 600);
    // Neither the search box nor SpeedButton10 has a role in this window.
    toolbar->Edit1->hide();
    toolbar->SpeedButton10->hide();

    // The schedule table on the CUS connection; sch_title gets a readable label.
    schQuery = new Dataset(TDataModule1::CUSConnection1(), QStringLiteral("schedule"), this);
    schQuery->setDisplayLabel(QStringLiteral("sch_title"), QStringLiteral("標題"));

    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(22, 0, 22, 12);

    // Left: the period and the list.
    auto *left = new QFrame(body);
    left->setObjectName(QStringLiteral("Panel1"));
    paintPanel(left, moduleColours().skyBlue1);
    auto *lv = new QVBoxLayout(left);
    auto *period = new QHBoxLayout;
    MaskEdit1 = new DateMaskEdit(left);
    MaskEdit2 = new DateMaskEdit(left);
    MaskEdit1->setObjectName(QStringLiteral("MaskEdit1"));
    MaskEdit2->setObjectName(QStringLiteral("MaskEdit2"));
    period->addWidget(captionFor(QStringLiteral("期間"), MaskEdit1, left));
    period->addWidget(MaskEdit1);
    period->addWidget(captionFor(QStringLiteral("到"), MaskEdit2, left));
    period->addWidget(MaskEdit2);
    queryButton = namedButton(QStringLiteral("Button1"), QStringLiteral("查詢"), left);
    period->addWidget(queryButton);
    period->addStretch(1);
    lv->addLayout(period);
    TfrmColorDBGrid1 = new TfrmColorDBGrid(left);
    TfrmColorDBGrid1->setObjectName(QStringLiteral("TfrmColorDBGrid1"));
    TfrmColorDBGrid1->setAccessibleName(QStringLiteral("待辦事項"));
    lv->addWidget(TfrmColorDBGrid1, 1);
    row->addWidget(left, 1);

    // Right: the calendar, the quick ranges and the edit panel.
    auto *right = new QVBoxLayout;
    auto *top = new QHBoxLayout;
    MonthCalendar1 = new QCalendarWidget(body);
    MonthCalendar1->setObjectName(QStringLiteral("MonthCalendar1"));
    MonthCalendar1->setAccessibleName(QStringLiteral("月曆"));
    // 300 x 200, or as large as a wider face needs: a fixed size cut Saturday off.
    MonthCalendar1->setMinimumSize(300, 200);
    MonthCalendar1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    top->addWidget(MonthCalendar1);
    auto *quick = new QVBoxLayout;
    days7Button = namedButton(QStringLiteral("Button2"), QStringLiteral("最近七日內"), body);
    days15Button = namedButton(QStringLiteral("Button3"), QStringLiteral("最近15日內"), body);
    days30Button = namedButton(QStringLiteral("Button4"), QStringLiteral("最近30日內"), body);
    googleButton = namedButton(QStringLiteral("Button5"), QStringLiteral("轉 GOOGLE 日曆"), body);
    for (QPushButton *b : {days7Button, days15Button, days30Button, googleButton})
        quick->addWidget(b);
    quick->addStretch(1);
    top->addLayout(quick);
    top->addStretch(1);
    right->addLayout(top);

    auto *panel = new QFrame(body);
    panel->setObjectName(QStringLiteral("Panel2"));
    paintPanel(panel, moduleColours().moneyGreen);
    auto *pv = new QVBoxLayout(panel);
    auto *edits = new QHBoxLayout;
    addButton = namedButton(QStringLiteral("Button6"), QStringLiteral("新增"), panel);
    saveButton = namedButton(QStringLiteral("Button7"), QStringLiteral("存檔"), panel);
    deleteButton = namedButton(QStringLiteral("Button8"), QStringLiteral("刪除"), panel);
    cancelButton = namedButton(QStringLiteral("Button9"), QStringLiteral("取消"), panel);
    for (QPushButton *b : {addButton, saveButton, deleteButton, cancelButton})
        edits->addWidget(b);
    edits->addStretch(1);
    pv->addLayout(edits);
    auto *form = new QGridLayout;
    pv->addLayout(form, 1);
    // Each inner list is one form row; sch_cus spans three columns and carries the "從學生資料載入"
    // button, and sch_hit offers Y or N.
    const FormBoxes boxes = layoutForm(
        form, schQuery,
        {{{QStringLiteral("日期"), QStringLiteral("sch_date"), FormField::Date, 1, {}, QStringLiteral("DateMaskEdit")},
          {QStringLiteral("時間"), QStringLiteral("sch_time"), FormField::Time}},
         {{QStringLiteral("提醒否"),
           QStringLiteral("sch_hit"),
           FormField::Choice,
           1,
           {},
           {},
           {},
           {QStringLiteral("Y"), QStringLiteral("N")}}},
         {{QStringLiteral("對象"), QStringLiteral("sch_cus"), FormField::Text, 3, QStringLiteral("從學生資料載入")}},
         {{QStringLiteral("電話"), QStringLiteral("sch_tel")}, {QStringLiteral("聯絡人"), QStringLiteral("sch_att")}},
         {{QStringLiteral("內容"), QStringLiteral("sch_title"), FormField::Text, 3}},
         {{QStringLiteral("說明"), QStringLiteral("sch_memo"), FormField::Memo, 3}}});
    // Row 5 is the memo row (date/time, reminder, target, phone/contact, title, memo), so it takes
    // the spare height.
    form->setRowStretch(5, 1);
    dateEdit = boxes.as<DBDateEdit>(QStringLiteral("sch_date"));
    timeEdit = boxes.as<DBTimeEdit>(QStringLiteral("sch_time"));
    hitBox = boxes.as<DBLookupComboBox>(QStringLiteral("sch_hit"));
    cusEdit = boxes.edit(QStringLiteral("sch_cus"));
    telEdit = boxes.edit(QStringLiteral("sch_tel"));
    attEdit = boxes.edit(QStringLiteral("sch_att"));
    titleEdit = boxes.edit(QStringLiteral("sch_title"));
    memoEdit = boxes.as<DBMemo>(QStringLiteral("sch_memo"));
    // The extra button created with the sch_cus row.
    memberButton = boxes.button(QStringLiteral("sch_cus"));
    right->addWidget(panel, 1);
    row->addLayout(right, 1);

    for (DBEdit *e : {cusEdit, telEdit, attEdit, titleEdit})
        connect(e, &DBEdit::doubleClicked, this, &Tbase::dbeditclick);
    connect(memoEdit, &DBMemo::doubleClicked, this, &Tbase::dbeditclick);
    connect(queryButton, &QPushButton::clicked, this, &Tschudle::queryClick);
    // Each quick button passes its own day count to one handler.
    connect(days7Button, &QPushButton::clicked, this, [this] { nextDaysClick(7); });
    connect(days15Button, &QPushButton::clicked, this, [this] { nextDaysClick(15); });
    connect(days30Button, &QPushButton::clicked, this, [this] { nextDaysClick(30); });
    connect(googleButton, &QPushButton::clicked, this, &Tschudle::googleClick);
    connect(addButton, &QPushButton::clicked, this, &Tschudle::addClick);
    connect(saveButton, &QPushButton::clicked, this, &Tschudle::saveClick);
    connect(deleteButton, &QPushButton::clicked, this, &Tschudle::deleteClick);
    connect(cancelButton, &QPushButton::clicked, this, &Tschudle::cancelClick);
    connect(memberButton, &QPushButton::clicked, this, &Tschudle::memberClick);
    connect(MonthCalendar1, &QCalendarWidget::clicked, this, &Tschudle::showDay);
    // Both a click and an activation (double click or Enter) list that day.
    connect(MonthCalendar1, &QCalendarWidget::activated, this, &Tschudle::showDay);

    FormCreate();
    // Only date, time and title appear as columns; the other fields are edited in the panel.
    TfrmColorDBGrid1->setDataset(schQuery, {{QStringLiteral("sch_date"), QStringLiteral("日期"), 90},
                                            {QStringLiteral("sch_time"), QStringLiteral("時間"), 60},
                                            {QStringLiteral("sch_title"), QStringLiteral("內容"), 200}});
    // Buttons follow the user's rights; the handlers check the same flags again.
    addButton->setEnabled(rights().add);
    saveButton->setEnabled(rights().save);
    deleteButton->setEnabled(rights().del);
    installKeyPreview(this);
    // Opens schQuery on today's entries and selects today on the calendar.
    showDay(today());
    // The company default is set only if that first open succeeded; the lambda reads the company
    // at each new row.
    if (schQuery->isOpen())
        schQuery->setFieldDefault(QStringLiteral("comp"), [] { return QVariant(session().company); });
    CheckBtnState();
}

QString Tschudle::googlePath()
{
    // Always the same file in the export folder, so each export replaces the previous one.
    return QDir(exportFolder()).filePath(QStringLiteral("google.csv"));
}

void Tschudle::commitEdits()
{
    TfrmColorDBGrid1->commitEdit();
}

void Tschudle::open(const QString &sql, const QVariantList &values)
{
    // Committing first keeps a cell still being typed from being lost when the rows are replaced.
    commitEdits();
    openReporting(this, *schQuery, sql, values);
}

void Tschudle::showDay(const QDate &day)
{
    // Selecting the day also when called directly keeps addClick's default date equal to the
    // listed day.
    MonthCalendar1->setSelectedDate(day);
    const ScheduleQuery q = scheduleDayQuery(session().company, day);
    open(q.sql, q.values);
}

void Tschudle::queryClick()
{
    ScheduleQuery q;
    // Bad period text fails inside reportFailures; the message is shown and the list stays as it
    // was.
    if (!reportFailures(this,
                        [&] { q = schedulePeriodQuery(session().company, MaskEdit1->text(), MaskEdit2->text()); }))
        return;
    open(q.sql, q.values);
}

void Tschudle::nextDaysClick(int days)
{
    const ScheduleQuery q = scheduleNextDaysQuery(session().company, today(), days);
    open(q.sql, q.values);
}

void Tschudle::googleClick()
{
    commitEdits();
    // The cursor is restored before the file opens, whether or not the write succeeded.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const QString path = googlePath();
    // Writes the rows schQuery currently lists, after the grid edit is committed.
    const bool written = reportFailures(this, [&] { writeTextFile(path, googleCsv(*schQuery)); });
    QGuiApplication::restoreOverrideCursor();
    if (written)
        openWithAssociatedProgram(path);
}

void Tschudle::addClick()
{
    if (!rights().add)
        return;
    commitEdits();
    // The new entry takes the calendar's selected day as its date; focus moves to the title, which
    // saving requires.
    if (!reportFailures(this, [&] {
            schQuery->append();
            schQuery->setValue(QStringLiteral("sch_date"), Session::dateText(MonthCalendar1->selectedDate()));
        }))
        return;
    titleEdit->setFocus();
}

bool Tschudle::titlesPresent(int skipStorageRow)
{
    // A negative result means every other new or changed entry has a title.
    const int row = untitledEntry(*schQuery, skipStorageRow);
    if (row < 0)
        return true;
    // Moves to the offending entry so the focused title box shows it.
    schQuery->moveTo(row);
    refuse(this, kUntitledMessage);
    titleEdit->setFocus();
    return false;
}

void Tschudle::saveClick()
{
    if (!rights().save)
        return;
    commitEdits();
    if (!titlesPresent())
        return;
    reportFailures(this, [&] {
        // post closes the current edit, then applyUpdates writes every pending change in one go.
        schQuery->post();
        schQuery->applyUpdates();
    });
}

void Tschudle::deleteClick()
{
    if (!rights().del || schQuery->isEmpty())
        return;
    commitEdits();
    // Deleting writes every pending change with it: those have to be sound first.
    const int current = schQuery->storageRowAt(schQuery->recNo());
    // The row being deleted is skipped, so an untitled new entry can still be deleted.
    if (!titlesPresent(current))
        return;
    reportFailures(this, [&] {
        schQuery->deleteRecord();
        schQuery->applyUpdates();
    });
}

void Tschudle::cancelClick()
{
    commitEdits();
    // Drops the current edit, then every pending change not yet written.
    schQuery->cancel();
    schQuery->cancelUpdates();
}

void Tschudle::memberClick()
{
    const std::optional<QVariantMap> member = lookUpMember(this);
    if (!member)
        return;
    // The member's name fills both the target and the contact person; the phone comes from
    // cus_tel1.
    const QString name = member->value(QStringLiteral("cus_name")).toString();
    reportFailures(this, [&] {
        schQuery->setValue(QStringLiteral("sch_cus"), name);
        schQuery->setValue(QStringLiteral("sch_tel"), member->value(QStringLiteral("cus_tel1")));
        schQuery->setValue(QStringLiteral("sch_att"), name);
    });
}

} // namespace orl

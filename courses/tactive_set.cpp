/*
 * Builds the activity window on Tclass_base with the activity type. It adds a data page laid out
 * from form fields over ADOQuery1 and a members page that gets an assembly-point box and a write
 * button. It also sets the columns of both grids. Participant rows take their defaults from the
 * activity shown and from the box at the moment a row is made. startClassWindow is called last,
 * because it wires up dateButton, Button2's neighbours and the datasets that everything before it
 * set up.
 */
#include "tactive_set.h"

#include "coursewindows.h"

#include "core/courses.h"
#include "core/session.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace orl {

namespace {

// Passed to Tclass_base as the class type. It both filters the list and becomes class_type for new
// activities.
const QString kActivity = QString::fromUtf8(courses::kActivityType);

} // namespace

Tactive_set::Tactive_set(QWidget *parent, const ModuleContext &context)
    : Tclass_base(parent, context, kActivity)
{
    setWindowName(QStringLiteral("active_set"));
    setWindowTitle(QStringLiteral("活動管理"));
    title->setText(QStringLiteral("活動資料設定"));
    TfrmColorDBGrid1->setAccessibleName(QStringLiteral("活動列表"));

    auto *dataPage = new QWidget;
    auto *g = new QGridLayout(dataPage);
    g->setContentsMargins(8, 6, 8, 6);
    g->setVerticalSpacing(4);
    const FormField::Kind text = FormField::Text;
    // Five lists of fields are given. The stretch on grid row 5 below takes the spare height under
    // them.
    form = layoutForm(g, ADOQuery1,
                      {{{QStringLiteral("課程代號"), QStringLiteral("class_no"), text},
                        {QStringLiteral("課程名稱"), QStringLiteral("class_name"), text, 3}},
                       {{QStringLiteral("活動日期"),
                         QStringLiteral("class_date"),
                         FormField::Date,
                         1,
                         QStringLiteral("日曆"),
                         {},
                         QStringLiteral("活動日期日曆")},
                        {QStringLiteral("負責人"), QStringLiteral("class_tech1"), text},
                        {QStringLiteral("聯絡人"), QStringLiteral("class_tech2"), text}},
                       {{QStringLiteral("活動時間"), QStringLiteral("class_sdate"), FormField::Date},
                        {QStringLiteral("起始時間"), QStringLiteral("class_stime"), FormField::Time},
                        {QStringLiteral("活動地點"), QStringLiteral("class_room"), text}},
                       {{QStringLiteral("至"), QStringLiteral("class_edate"), FormField::Date},
                        {QStringLiteral("結束時間"), QStringLiteral("class_etime"), FormField::Time},
                        {QStringLiteral("費用"), QStringLiteral("class_mon1"), FormField::Amount}},
                       {{QStringLiteral("是否結束"),
                         QStringLiteral("class_state"),
                         FormField::Choice,
                         1,
                         {},
                         {},
                         {},
                         {QStringLiteral("否"), QStringLiteral("是")}},
                        {QStringLiteral("備註"), QStringLiteral("class_memo"), text, 3}}});
    // dateButton must be set before startClassWindow connects its click to dateButtonClick.
    dateButton = form.button(QStringLiteral("class_date"));
    g->setRowStretch(5, 1);
    // The odd columns stretch as the window widens, and the even ones keep their size.
    for (int c : {1, 3, 5})
        g->setColumnStretch(c, 1);
    PageControl1->addTab(dataPage, QStringLiteral("活動資料"));

    // membersPage hands back the row holding the pick and remove buttons, so the box and Button2
    // line up after them.
    QHBoxLayout *bar = nullptr;
    QWidget *members = membersPage(&bar);
    areaBox = new QLineEdit(members);
    areaBox->setMaximumWidth(220);
    Button2 = courseButton(QStringLiteral("寫入"), members, QStringLiteral("寫入集合地點"));
    bar->addSpacing(20);
    bar->addWidget(captionFor(QStringLiteral("集合地點"), areaBox, members));
    bar->addWidget(areaBox);
    bar->addWidget(Button2);
    bar->addStretch(1);
    PageControl1->addTab(members, QStringLiteral("報名會員"));

    // The form's caption for class_no reads 活動編號 rather than the data page's 課程代號.
    ADOQuery1->setDisplayLabel(QStringLiteral("class_no"), QStringLiteral("活動編號"));
    // A participant added in the grid or by the lookup starts from the activity and the box.
    const auto defaults = [this] {
        // Each default below calls defaults() on its own. newParticipant therefore runs once per
        // field, always with the current fee and box text.
        return courses::newParticipant(Session::today(), ADOQuery1->value(QStringLiteral("class_mon1")),
                                       areaBox->text());
    };
    ADOQuery2->setFieldDefault(QStringLiteral("comp"), [] { return QVariant(session().company); });
    // While a new activity is being inserted, code() is empty. carryKey gives such rows the code
    // when the save runs.
    ADOQuery2->setFieldDefault(QStringLiteral("class_no"), [this] { return QVariant(code()); });
    ADOQuery2->setFieldDefault(QStringLiteral("class_name"),
                               [this] { return ADOQuery1->value(QStringLiteral("class_name")); });
    ADOQuery2->setFieldDefault(QStringLiteral("class_type"), [defaults] { return QVariant(defaults().type); });
    ADOQuery2->setFieldDefault(QStringLiteral("class_date"), [defaults] { return QVariant(defaults().date); });
    ADOQuery2->setFieldDefault(QStringLiteral("class_num"), [defaults] { return QVariant(defaults().persons); });
    ADOQuery2->setFieldDefault(QStringLiteral("class_acct"), [defaults] { return QVariant(defaults().fee); });
    ADOQuery2->setFieldDefault(QStringLiteral("class_area"), [defaults] { return QVariant(defaults().area); });

    // The code column is read-only: a code is typed only on the data page while inserting.
    GridColumn codeColumn{QStringLiteral("class_no"), QStringLiteral("活動編號"), 78};
    codeColumn.readOnly = true;
    GridColumn tech2{QStringLiteral("class_tech2"), QStringLiteral("聯絡人"), 60};
    tech2.visible = false;
    // countColumn shows the number of rows loaded for each activity before the save writes it to
    // class_num.
    TfrmColorDBGrid1->setDataset(ADOQuery1, {codeColumn,
                                             {QStringLiteral("class_date"), QStringLiteral("活動日期"), 80},
                                             {QStringLiteral("class_sdate"), QStringLiteral("起始日期"), 80},
                                             {QStringLiteral("class_stime"), QStringLiteral("起始時間"), 80},
                                             {QStringLiteral("class_edate"), QStringLiteral("結束日期"), 80},
                                             {QStringLiteral("class_etime"), QStringLiteral("結束時間"), 80},
                                             {QStringLiteral("class_name"), QStringLiteral("活動名稱"), 198},
                                             {QStringLiteral("class_tech1"), QStringLiteral("負責人"), 90},
                                             tech2,
                                             {QStringLiteral("class_mon1"), QStringLiteral("費用"), 72},
                                             {QStringLiteral("class_room"), QStringLiteral("活動地點"), 217},
                                             countColumn(QStringLiteral("人數"), 60)});
    TfrmColorDBGrid1->setReadOnly(false);

    // Read once here, so a change to the TY catalogue shows only in a window opened afterwards.
    m_ways = catlogNames(QStringLiteral("TY"));
    GridColumn userName{QStringLiteral("class_username"), QStringLiteral("會員姓名"), 100};
    userName.readOnly = true;
    GridColumn way{QStringLiteral("class_way"), QStringLiteral("參加方式"), 74};
    // The 參加方式 cell offers the TY names as its choices.
    way.pickList = m_ways;
    memberGrid->setDataset(ADOQuery2, {{QStringLiteral("class_date"), QStringLiteral("報名日期"), 78},
                                       {QStringLiteral("class_userno"), QStringLiteral("會員編號"), 100},
                                       userName,
                                       {QStringLiteral("class_num"), QStringLiteral("人數"), 48},
                                       way,
                                       {QStringLiteral("class_tel"), QStringLiteral("手機"), 100},
                                       {QStringLiteral("class_zip"), QStringLiteral("區號"), 62},
                                       {QStringLiteral("class_add"), QStringLiteral("連絡地址"), 200},
                                       {QStringLiteral("class_area"), QStringLiteral("集合地點"), 200},
                                       {QStringLiteral("class_mail"), QStringLiteral("E-Mail"), 219},
                                       {QStringLiteral("class_memo"), QStringLiteral("說明"), 218},
                                       {QStringLiteral("class_p"), QStringLiteral("費用"), 72}});
    // Participant cells stay editable, and memberChange checks each edit as it is made.
    memberGrid->setReadOnly(false);

    connect(Button2, &QPushButton::clicked, this, &Tactive_set::Button2Click);
    startClassWindow();
}

void Tactive_set::Button2Click()
{
    // Any cell still being typed reaches the dataset before the box's text is written over the
    // rows.
    commitEdits();
    // Only when writeAssemblyPoint returns true is the activity put in edit, so that Post and
    // Cancel become available.
    if (courses::writeAssemblyPoint(*ADOQuery2, areaBox->text()))
        putCourseInEdit();
}

// toolbarsbdeleteClick calls this once before asking the user and again inside the delete's
// transaction.
QString Tactive_set::deleteRefusal(const QSqlDatabase &db, const QString &code) const
{
    return courses::activityDeleteRefusal(db, session().company, code);
}

// Each pair maps a custom column to a student_class column. fillMember selects the first column of
// each pair and writes the results back by position, so the pairs keep one order.
std::vector<std::pair<QString, QString>> Tactive_set::memberFields() const
{
    return {{QStringLiteral("cus_name"), QStringLiteral("class_username")},
            {QStringLiteral("cus_tel2"), QStringLiteral("class_tel")},
            {QStringLiteral("cus_zip"), QStringLiteral("class_zip")},
            {QStringLiteral("cus_add"), QStringLiteral("class_add")},
            {QStringLiteral("cus_mail"), QStringLiteral("class_mail")}};
}

} // namespace orl

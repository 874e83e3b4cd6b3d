/*
 * A member search window on the shared list base. The constructor places category, education, sex,
 * name, telephone, job, address, birthday-range and age-range boxes in the base's criteria grid,
 * wires two calendar buttons, and calls finish with the result columns. finish must come last
 * because it runs searchQuery to lay out the grid. searchQuery turns the panel into a
 * MemberCriteria through criteriaOfPanel and builds the statement for the session's company and
 * the year captured when the window was built.
 */
#include "tmemlist.h"

#include "core/memberquery.h"
#include "core/session.h"
#include "framework/dbwidgets.h"
#include "framework/dialogs.h"
#include "framework/formkit.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orl {

namespace {

// A month/day box under the mask "99/99". The "_" after the semicolon is the placeholder shown in
// unfilled positions.
QLineEdit *monthDayBox(QWidget *parent, const QString &name)
{
    auto *e = new MaskedLineEdit(parent);
    e->setInputMask(QStringLiteral("99/99;_"));
    e->setAccessibleName(name);
    e->setFixedWidth(60);
    return e;
}

// A free-text criterion box: at least width pixels wide and limited to 50 characters.
QLineEdit *textBox(QWidget *parent, int width = 120)
{
    auto *e = new QLineEdit(parent);
    e->setMinimumWidth(width);
    e->setMaxLength(50);
    return e;
}

} // namespace

Tmemlist::Tmemlist(QWidget *parent, const ModuleContext &context)
    : Tmemlist_base(parent, context, QStringLiteral("開始搜尋"))
    , m_year(QDate::currentDate().year())
{
    setWindowName(QStringLiteral("memlist"));
    setWindowTitle(QStringLiteral("會員資料查詢"));
    title->setText(QStringLiteral("會員資料查詢"));
    QWidget *panel = searchButton->parentWidget();
    typeBox = new CatlogComboBox(QStringLiteral("CC"), panel);
    techBox = new CatlogComboBox(QStringLiteral("SC"), panel);
    sexBox = new QComboBox(panel);
    sexBox->setEditable(true);
    // The blank first item is selected at start, so the box opens empty. Because the box is
    // editable, the operator can also type a value that is not in the list.
    sexBox->addItems({QString(), QStringLiteral("男"), QStringLiteral("女")});
    // The casts give the initializer list one element type; the two catalog boxes and the plain
    // combo box would otherwise not form one list.
    for (QComboBox *c : {static_cast<QComboBox *>(typeBox), static_cast<QComboBox *>(techBox), sexBox})
        c->setMinimumWidth(120);
    nameEdit = textBox(panel);
    telEdit = textBox(panel);
    jobEdit = textBox(panel);
    addEdit = textBox(panel, 240);
    birthFrom = monthDayBox(panel, QStringLiteral("生日起"));
    birthTo = monthDayBox(panel, QStringLiteral("生日迄"));
    ageFrom = new QLineEdit(panel);
    ageTo = new QLineEdit(panel);
    // Ages are whole numbers from 0 to 200. The validator belongs to its box and is deleted with
    // it.
    for (QLineEdit *e : {ageFrom, ageTo}) {
        e->setValidator(new QIntValidator(0, 200, e));
        e->setFixedWidth(50);
    }
    ageFrom->setAccessibleName(QStringLiteral("年齡起"));
    ageTo->setAccessibleName(QStringLiteral("年齡迄"));
    QPushButton *fromDay = smallButton(QStringLiteral("日曆"), panel);
    QPushButton *toDay = smallButton(QStringLiteral("日曆"), panel);
    fromDay->setAccessibleName(QStringLiteral("生日起日曆"));
    toDay->setAccessibleName(QStringLiteral("生日迄日曆"));

    // Puts up to four widgets in one row without margins. Null slots are skipped, and the trailing
    // stretch keeps the widgets at the left of their cell.
    auto pair = [panel](QWidget *a, QWidget *b, QWidget *c = nullptr, QWidget *d = nullptr) {
        auto *w = new QWidget(panel);
        auto *row = new QHBoxLayout(w);
        row->setContentsMargins(0, 0, 0, 0);
        for (QWidget *x : {a, b, c, d})
            if (x)
                row->addWidget(x);
        row->addStretch(1);
        return w;
    };
    auto *tilde1 = new QLabel(QStringLiteral("~"), panel);
    auto *tilde2 = new QLabel(QStringLiteral("~"), panel);
    addField(criteria, 0, 0, QStringLiteral("類別"), typeBox);
    addField(criteria, 0, 2, QStringLiteral("學歷"), techBox);
    addField(criteria, 0, 4, QStringLiteral("性別"), sexBox);
    addField(criteria, 0, 6, QStringLiteral("姓名"), nameEdit);
    addField(criteria, 1, 0, QStringLiteral("電話"), telEdit);
    addField(criteria, 1, 2, QStringLiteral("職業"), jobEdit);
    addField(criteria, 1, 4, QStringLiteral("地址"), addEdit, 3);
    // The "from" birthday box, its calendar button and the tilde share one cell, and the "to" box
    // with its button fills the next two columns without a label. Together they read as "from ~
    // to".
    addField(criteria, 2, 0, QStringLiteral("生日"), pair(birthFrom, fromDay, tilde1), 1);
    criteria->addWidget(pair(birthTo, toDay), 2, 2, 1, 2);
    addField(criteria, 2, 4, QStringLiteral("年齡"), pair(ageFrom, tilde2, ageTo));
    // Column 8 lies to the right of the last pair of columns used, so it takes the spare width and
    // keeps the boxes packed at the left.
    criteria->setColumnStretch(8, 1);

    connect(fromDay, &QPushButton::clicked, this,
            [this, fromDay] { showCalendar(fromDay, [this](const QDate &d) { birthFromPicked(d); }); });
    connect(toDay, &QPushButton::clicked, this,
            [this, toDay] { showCalendar(toDay, [this](const QDate &d) { birthToPicked(d); }); });

    // Runs last, after every box exists, because finish builds the search statement from the panel
    // to lay out the grid columns.
    finish({{QStringLiteral("cus_type"), QStringLiteral("類別"), 70},
            {QStringLiteral("cus_no"), QStringLiteral("會員編號"), 80},
            {QStringLiteral("cus_name"), QStringLiteral("會員姓名"), 90},
            {QStringLiteral("cus_ename"), QStringLiteral("別名"), 70},
            {QStringLiteral("cus_tel1"), QStringLiteral("電話"), 100},
            {QStringLiteral("cus_tel2"), QStringLiteral("手機"), 100},
            {QStringLiteral("cus_tel3"), QStringLiteral("公司電話"), 100},
            {QStringLiteral("cus_mail"), QStringLiteral("E-Mail"), 150},
            {QStringLiteral("cus_add"), QStringLiteral("地址"), 220},
            {QStringLiteral("cus_add1"), QStringLiteral("戶籍地址"), 220},
            {QStringLiteral("cus_birth"), QStringLiteral("生日"), 80},
            {QStringLiteral("cus_job"), QStringLiteral("職稱"), 80},
            {QStringLiteral("cus_sex"), QStringLiteral("性別"), 40},
            {QStringLiteral("cus_tech"), QStringLiteral("學歷"), 60},
            {QStringLiteral("cus_school"), QStringLiteral("服務單位"), 120},
            {QStringLiteral("cus_id"), QStringLiteral("身份字號"), 100}});
}

MemberCriteria Tmemlist::criteriaOfPanel() const
{
    MemberCriteria c;
    // The text criteria are trimmed. The birthday and age boxes are passed as entered, since the
    // input mask and the validator already limit what they hold.
    c.name = nameEdit->text().trimmed();
    c.category = typeBox->currentText().trimmed();
    c.education = techBox->currentText().trimmed();
    c.telephone = telEdit->text().trimmed();
    c.sex = sexBox->currentText().trimmed();
    c.address = addEdit->text().trimmed();
    c.job = jobEdit->text().trimmed();
    c.birthdayFrom = birthFrom->text();
    c.birthdayTo = birthTo->text();
    c.ageFrom = ageFrom->text();
    c.ageTo = ageTo->text();
    return c;
}

BoundQuery Tmemlist::searchQuery() const
{
    return memberQuery(session().company, criteriaOfPanel(), m_year);
}

QString Tmemlist::handoffName(int row) const
{
    // The contact name is what the panel calls 姓名; without it the member goes by number.
    return textAt(row, "cus_att").isEmpty() ? textAt(row, "cus_no") : textAt(row, "cus_name");
}

void Tmemlist::birthFromPicked(const QDate &date)
{
    // Both boxes get the same day, for example "03/14" for 14 March, so one pick searches a single
    // birthday until the second box is changed.
    birthFrom->setText(date.toString(QStringLiteral("MM/dd")));
    birthTo->setText(date.toString(QStringLiteral("MM/dd")));
}

void Tmemlist::birthToPicked(const QDate &date)
{
    birthTo->setText(date.toString(QStringLiteral("MM/dd")));
}

void Tmemlist::toolbarsbexitClick()
{
    // The window closes only when the operator confirms; otherwise it stays open with its list.
    if (dialogs().question(this, QStringLiteral("離開確認"), QStringLiteral("確定要離開嗎?"), MsgIcon::Warning))
        closeWindow();
}

} // namespace orl

/*
 * A search form for members' phone visits, built on Tmemlist_base. It adds a date range, a
 * member-number range, a member-type box and a visit-type box to the base panel, then declares the
 * result columns through finish. searchQuery packs the panel into VisitCriteria and hands it to
 * visitQuery for the session's company. handoffName gives a row's member name, or the member
 * number when the name is blank. The browse buttons fill a number box only when the shell offers
 * pickMember.
 */
#include "tcushis.h"

#include "core/memberquery.h"
#include "core/session.h"
#include "framework/dbwidgets.h"
#include "framework/formkit.h"
#include "framework/shellservices.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orl {

namespace {

QComboBox *catlogBox(QWidget *parent, const QString &type)
{
    auto *c = new QComboBox(parent);
    // Editable, so the operator may type any text. The blank first item lets the box start empty.
    c->setEditable(true);
    c->addItem(QString());
    c->addItems(catlogNames(type));
    c->setMinimumWidth(120);
    return c;
}

} // namespace

Tcushis::Tcushis(QWidget *parent, const ModuleContext &context)
    : Tmemlist_base(parent, context, QStringLiteral("開始查詢"))
{
    setWindowName(QStringLiteral("cushis"));
    setWindowTitle(QStringLiteral("會員電訪統計"));
    title->setText(QStringLiteral("會員電訪統計"));
    // The new widgets belong to the panel that holds the search button.
    QWidget *panel = searchButton->parentWidget();
    dateFrom = new DateMaskEdit(panel);
    dateTo = new DateMaskEdit(panel);
    dateFrom->setAccessibleName(QStringLiteral("日期起"));
    dateTo->setAccessibleName(QStringLiteral("日期迄"));
    // Both ends of the date range start at today.
    dateFrom->setText(Session::today());
    dateTo->setText(Session::today());
    memberFrom = new QLineEdit(panel);
    memberTo = new QLineEdit(panel);
    memberFrom->setAccessibleName(QStringLiteral("會員編號起"));
    memberTo->setAccessibleName(QStringLiteral("會員編號迄"));
    typeBox = catlogBox(panel, QStringLiteral("CC"));
    visitBox = catlogBox(panel, QStringLiteral("CT"));

    // Packs widgets side by side with a trailing stretch, so a range stays left-aligned in its
    // cell.
    auto row = [panel](std::initializer_list<QWidget *> widgets) {
        auto *w = new QWidget(panel);
        auto *line = new QHBoxLayout(w);
        line->setContentsMargins(0, 0, 0, 0);
        for (QWidget *x : widgets)
            line->addWidget(x);
        line->addStretch(1);
        return w;
    };
    // Creates a small button with an accessible name and connects it to the handler.
    auto button = [this, panel](const QString &caption, const QString &name, auto handler) {
        QPushButton *b = smallButton(caption, panel);
        b->setAccessibleName(name);
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    QPushButton *fromDay = smallButton(QStringLiteral("日曆"), panel);
    QPushButton *toDay = smallButton(QStringLiteral("日曆"), panel);
    fromDay->setAccessibleName(QStringLiteral("日期起日曆"));
    toDay->setAccessibleName(QStringLiteral("日期迄日曆"));
    // Each calendar opens at its own button and writes the picked date in the session's date
    // format into its own box.
    connect(fromDay, &QPushButton::clicked, this, [this, fromDay] {
        showCalendar(fromDay, [this](const QDate &d) { dateFrom->setText(Session::dateText(d)); });
    });
    connect(toDay, &QPushButton::clicked, this,
            [this, toDay] { showCalendar(toDay, [this](const QDate &d) { dateTo->setText(Session::dateText(d)); }); });
    QPushButton *browseFrom =
        button(QStringLiteral("瀏覽"), QStringLiteral("會員編號起瀏覽"), [this] { browseClick(memberFrom); });
    QPushButton *browseTo =
        button(QStringLiteral("瀏覽"), QStringLiteral("會員編號迄瀏覽"), [this] { browseClick(memberTo); });
    // Without a pickMember service, the browse buttons stay disabled.
    browseFrom->setEnabled(bool(shellServices().pickMember));
    browseTo->setEnabled(bool(shellServices().pickMember));

    addField(criteria, 0, 0, QStringLiteral("日期範圍"),
             row({dateFrom, fromDay, new QLabel(QStringLiteral("~"), panel), dateTo, toDay}));
    addField(criteria, 0, 2, QStringLiteral("會員類別"), typeBox);
    addField(criteria, 1, 0, QStringLiteral("會員編號"),
             row({memberFrom, browseFrom, new QLabel(QStringLiteral("~"), panel), memberTo, browseTo}));
    addField(criteria, 1, 2, QStringLiteral("電訪類別"), visitBox);
    // Each addField takes a label column and a field column, at columns 0–1 and 2–3. Column 4
    // takes the spare width, so the criteria stay packed to the left.
    criteria->setColumnStretch(4, 1);

    // Each entry gives a result field, its caption and a column width.
    finish({{QStringLiteral("his_date"), QStringLiteral("電訪日期"), 80},
            {QStringLiteral("cus_no1"), QStringLiteral("會員編號"), 80},
            {QStringLiteral("cus_name1"), QStringLiteral("會員姓名"), 90},
            {QStringLiteral("his_att"), QStringLiteral("聯絡人"), 80},
            {QStringLiteral("his_type"), QStringLiteral("電訪類別"), 80},
            {QStringLiteral("his_memo"), QStringLiteral("內容"), 260},
            {QStringLiteral("cus_type"), QStringLiteral("會員類別"), 80},
            {QStringLiteral("cus_tel1"), QStringLiteral("電話"), 100},
            {QStringLiteral("cus_tel2"), QStringLiteral("手機"), 100}});
}

VisitCriteria Tcushis::criteriaOfPanel() const
{
    // The values follow VisitCriteria's member order: date from and to, member type, visit type,
    // member number from and to.
    return {dateFrom->dateText(),    dateTo->dateText(), typeBox->currentText(),
            visitBox->currentText(), memberFrom->text(), memberTo->text()};
}

BoundQuery Tcushis::searchQuery() const
{
    return visitQuery(session().company, criteriaOfPanel());
}

QString Tcushis::handoffName(int row) const
{
    // Falls back to the member number when the row's name is blank.
    return textAt(row, "cus_name1").isEmpty() ? textAt(row, "cus_no1") : textAt(row, "cus_name1");
}

void Tcushis::browseClick(QLineEdit *box)
{
    // Does nothing without the service. A cancelled pick returns an empty optional and leaves the
    // box as it was.
    if (const auto &pick = shellServices().pickMember)
        if (const std::optional<PickedMember> member = pick(this))
            box->setText(member->number);
}

} // namespace orl

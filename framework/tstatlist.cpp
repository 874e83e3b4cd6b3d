/*
 * Builds the shared body of a statistics list window: a column of control rows above a read-only
 * grid, period boxes filled from a pop-up calendar, a query button and a spreadsheet export. A
 * subclass adds its rows, periods and buttons through the protected helpers and then calls
 * finishControls, since only rows that exist then get their trailing stretch and the toolbar is
 * set up there. A query that completes sets m_queried, which buttonContext and toolbarsbprintClick
 * both require, together with the prints option, before printing. resizeEvent places the controls
 * and the grid by hand.
 */
#include "tstatlist.h"

#include "dialogs.h"
#include "formkit.h"
#include "reporting.h"

#include "core/datamodule.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace orl {

namespace {

const int kLeft = 12;
// The caption and borders of the frame, which the size rule counts as part of the window.
const int kFrame = 40;

} // namespace

TStatList::TStatList(QWidget *parent, const ModuleContext &context, const Options &options)
    : Tbase(parent, context)
    , m_options(options)
{
    resize(1000, 620);
    // The query text starts empty; runQuery in each window fills ADOQuery1 before anything is
    // listed.
    ADOQuery1 = new Dataset(TDataModule1::CUSConnection1(), QString(), this);
    m_controls = new QWidget(body);
    m_controls->setObjectName(QStringLiteral("controls"));
    m_controlsLayout = new QVBoxLayout(m_controls);
    m_controlsLayout->setContentsMargins(kLeft, 4, 0, 0);
    m_controlsLayout->setSpacing(4);
    // One row always exists from here on, so firstRow() never reads front() of an empty vector.
    addControlRow();
    queryButton = namedButton(QStringLiteral("queryButton"), QStringLiteral("查詢"), m_controls);
    queryButton->setAutoDefault(false);
    TfrmColorDBGrid1 = new TfrmColorDBGrid(body);
    // Parented to the window and hidden; showFor brings it up beside the button that asked.
    MonthCalendar1 = new MonthCalendar(this);
    MonthCalendar1->hide();
    connect(queryButton, &QPushButton::clicked, this, &TStatList::queryButtonClick);
    connect(MonthCalendar1, &MonthCalendar::datePicked, this, &TStatList::calendarPicked);
}

QHBoxLayout *TStatList::addControlRow()
{
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    m_controlsLayout->addLayout(row);
    m_rows.push_back(row);
    return row;
}

void TStatList::addPeriod(QHBoxLayout *row, const QString &fromCaption, const QString &toCaption)
{
    // Edit1 stays null until this runs, which period() checks before reading either box.
    Edit1 = new DateMaskEdit(m_controls);
    Edit2 = new DateMaskEdit(m_controls);
    // The captions travel as accessible names so that period() can pass them to stats::periodOf.
    Edit1->setAccessibleName(fromCaption);
    Edit2->setAccessibleName(toCaption);
    for (DateMaskEdit *box : {Edit1, Edit2})
        box->setFixedWidth(100);
    Button1 = smallButton(QStringLiteral("日曆"), m_controls);
    Button2 = smallButton(QStringLiteral("日曆"), m_controls);
    Button1->setAccessibleName(fromCaption + QStringLiteral("日曆"));
    Button2->setAccessibleName(toCaption + QStringLiteral("日曆"));
    row->addWidget(captionFor(fromCaption, Edit1, m_controls));
    row->addWidget(Edit1);
    row->addWidget(Button1);
    row->addWidget(captionFor(toCaption, Edit2, m_controls));
    row->addWidget(Edit2);
    row->addWidget(Button2);
    connect(Button1, &QPushButton::clicked, this, &TStatList::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TStatList::Button2Click);
}

QPushButton *TStatList::addButton(QHBoxLayout *row, const QString &caption)
{
    QPushButton *b = smallButton(caption, m_controls, 60);
    row->addWidget(b);
    return b;
}

QPushButton *TStatList::addExportButton(QHBoxLayout *row, const QString &caption)
{
    QPushButton *b = addButton(row, caption);
    connect(b, &QPushButton::clicked, this, &TStatList::exportButtonClick);
    return b;
}

void TStatList::finishControls()
{
    // The stretch pushes each row's widgets to the left; a row added after this call gets none.
    for (QHBoxLayout *row : m_rows)
        row->addStretch(1);
    TfrmColorDBGrid1->setReadOnly(true);
    TfrmColorDBGrid1->DBGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TfrmColorDBGrid1->DBGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FormCreate();
    // Lists are queried with their own boxes, not searched from the toolbar.
    toolbar->SpeedButton10->setEnabled(false);
    // The search box is disabled along with the search button, so neither can start a toolbar
    // search.
    toolbar->Edit1->setEnabled(false);
    // Button state is recomputed after every scroll and once now, so the toolbar is right before
    // any row moves.
    connect(ADOQuery1, &Dataset::afterScroll, this, &TStatList::CheckBtnState);
    CheckBtnState();
}

std::vector<ButtonRule> TStatList::buttonRules() const
{
    using B = ToolButton;
    // Built once and shared by every list window: only prior, next and print have rules, print
    // needing the print right.
    static const std::vector<ButtonRule> rules{
        {B::Prior, InAnyState, Right::None, true},
        {B::Next, InAnyState, Right::None, false, true},
        {B::Print, InAnyState, Right::Print},
    };
    return rules;
}

ButtonContext TStatList::buttonContext() const
{
    ButtonContext c = Tbase::buttonContext();
    // Print is enabled only after a query has completed in a window whose options say it prints.
    c.canPrint = m_queried && m_options.prints;
    return c;
}

stats::Period TStatList::period() const
{
    // A window without period boxes gets a default Period.
    if (!Edit1)
        return {};
    return stats::periodOf(Edit1->text(), Edit2->text(), Edit1->accessibleName(), Edit2->accessibleName());
}

void TStatList::queryButtonClick()
{
    // reportFailures runs runQuery and reports whether it finished; on failure m_queried keeps its
    // earlier value, so a list queried before stays printable.
    const bool done = reportFailures(this, [&] { runQuery(); });
    if (!done)
        return;
    m_queried = true;
    queried();
    CheckBtnState();
    // The question is asked only in windows that print; answering yes prints at once.
    if (m_options.prints &&
        dialogs().question(this, QStringLiteral("列印確認"), QStringLiteral("是否要列印?"), MsgIcon::Question))
        toolbarsbprintClick();
}

void TStatList::Button1Click()
{
    // The tag "from" is the field name calendarPicked receives back.
    MonthCalendar1->showFor(nullptr, QStringLiteral("from"), Button1);
}

void TStatList::Button2Click()
{
    MonthCalendar1->showFor(nullptr, QStringLiteral("to"), Button2);
}

// Picking a day for "from" fills both boxes, picking for "to" fills only Edit2, and any other tag
// changes nothing.
void TStatList::calendarPicked(const QString &field, const QString &date)
{
    // A day picked for the start makes a one-day period until an end is picked.
    if (field == QLatin1String("from"))
        Edit1->setText(date);
    if (field == QLatin1String("from") || field == QLatin1String("to"))
        Edit2->setText(date);
}

void TStatList::exportButtonClick()
{
    TfrmColorDBGrid::exportXlsx(this, TfrmColorDBGrid1->DBGrid1);
}

void TStatList::toolbarsbprintClick()
{
    // The same two conditions as buttonContext, since this runs from the question after a query as
    // well as from the toolbar.
    if (m_queried && m_options.prints)
        printReport();
}

void TStatList::toolbarsbexitClick()
{
    // Nothing is kept in a list, so there is nothing to ask about.
    closeWindow();
}

void TStatList::resizeEvent(QResizeEvent *event)
{
    Tbase::resizeEvent(event);
    // Up to 1024 wide the grid keeps the fixed gridWidth (940 by default); wider, it spans the
    // window less 12 on each side, so 1280 gives 1256.
    const int w = width() <= 1024 ? m_options.gridWidth : width() - 2 * kLeft;
    const int controlsHeight = m_controlsLayout->sizeHint().height();
    // The controls are at least as wide as the grid plus its left margin, and never narrower than
    // their layout asks.
    m_controls->setGeometry(0, 0, std::max(w + kLeft, m_controlsLayout->sizeHint().width()), controlsHeight);
    const int top = body->y() + controlsHeight + 4;
    // The grid's y is relative to body, while top is in window coordinates; with body at 50 and
    // controls 60 high, top is 114 and a 620-high window gives 620 - 114 - 70 + 40 = 476, never
    // below 120.
    TfrmColorDBGrid1->setGeometry(kLeft, controlsHeight + 4, w, std::max(height() - top - 70 + kFrame, 120));
}

} // namespace orl

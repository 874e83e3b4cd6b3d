/*
 * Shows one day's schedule entries for the company in a modal, fixed-size dialog, with the grid
 * over a background picture. The constructor loads the picture from the program folder. It then
 * opens the query from scheduleDayQuery into schQuery through openReporting and binds the date,
 * time and title columns to the grid. paintEvent stretches the picture over the whole dialog.
 * showTodayTodos runs the dialog for the current date with exec.
 */
#include "ttodosch.h"

#include "core/datamodule.h"
#include "core/schedulerules.h"
#include "core/session.h"
#include "framework/formkit.h"
#include "framework/frmcolordbgrid.h"
#include "framework/reporting.h"
#include "framework/uifonts.h"

#include <QDir>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace orl {

Ttodosch::Ttodosch(QWidget *parent, const QDate &day)
    : QDialog(parent)
    , schQuery(new Dataset(TDataModule1::CUSConnection1(), QString(), this))
{
    setObjectName(QStringLiteral("Ttodosch"));
    setWindowTitle(QStringLiteral("今日待辦事項"));
    setFont(uiFont(10));
    setModal(true);
    setFixedSize(640, 420);
    m_picture.load(QDir(session().programFolder).filePath(QStringLiteral("pic/sch.jpg")));

    auto *v = new QVBoxLayout(this);
    // The list leaves the picture's heading and margins in view.
    v->setContentsMargins(150, 70, 30, 20);
    TfrmColorDBGrid1 = new TfrmColorDBGrid(this);
    TfrmColorDBGrid1->setObjectName(QStringLiteral("TfrmColorDBGrid1"));
    TfrmColorDBGrid1->setAccessibleName(QStringLiteral("今日待辦事項"));
    v->addWidget(TfrmColorDBGrid1, 1);
    auto *bar = new QHBoxLayout;
    bar->addStretch(1);
    Button1 = namedButton(QStringLiteral("Button1"), QStringLiteral("結束"), this);
    Button1->setAutoDefault(false);
    bar->addWidget(Button1);
    v->addLayout(bar);
    // The only button closes the dialog by accepting it.
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    const ScheduleQuery q = scheduleDayQuery(session().company, day);
    openReporting(this, *schQuery, q.sql, q.values);
    TfrmColorDBGrid1->setDataset(schQuery, {{QStringLiteral("sch_date"), QStringLiteral("日期"), 90},
                                            {QStringLiteral("sch_time"), QStringLiteral("時間"), 60},
                                            {QStringLiteral("sch_title"), QStringLiteral("內容"), 270}});
}

void Ttodosch::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    // When the picture file is missing or unreadable, the dialog shows without a background.
    if (m_picture.isNull())
        return;
    QPainter p(this);
    // The picture is scaled to the full 640 by 420 dialog, whatever its own size.
    p.drawPixmap(rect(), m_picture);
}

void showTodayTodos(QWidget *parent)
{
    // The day defaults to the current date.
    Ttodosch dialog(parent);
    dialog.exec();
}

} // namespace orl

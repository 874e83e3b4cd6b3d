/*
 * Supplies the shared window behind the course and activity lists. The constructor builds a
 * controls row holding the code box and lookup button, plus a grid over the student_class dataset.
 * A subclass adds its own columns and widgets, then calls finishControls, which appends the query
 * and export buttons and ties toolbar state to movement in the grid. A query runs the subclass's
 * runQuery inside reportFailures and keeps in m_queried whether it finished; that flag enables
 * printing through buttonContext and gates toolbarsbprintClick. Printing hands the subclass's
 * reportData to the template named at construction.
 */
#include "tclasslist.h"

#include "coursewindows.h"

#include "framework/dialogs.h"
#include "framework/formkit.h"
#include "framework/reporting.h"

#include "core/courses.h"
#include "core/datamodule.h"
#include "core/sqldialect.h"
#include "report/reportpreview.h"
#include "report/reportsource.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>

namespace orl {

namespace {

// Left inset, used for the controls row margin, the grid's x position and the width padding in
// resizeEvent.
const int kLeft = 12;
// Height kept for the controls row; the grid is placed just below it, and gridHeight subtracts it.
const int kControlsHeight = 34;

} // namespace

Tclasslist_base::Tclasslist_base(QWidget *parent, const ModuleContext &context, const QString &templateFile)
    : Tbase(parent, context)
    , m_template(templateFile)
{
    resize(1000, 600);
    // The grid's dataset on the shared connection; subclasses open it in runQuery and use its
    // database for their own reads.
    ADOQuery1 = new Dataset(TDataModule1::CUSConnection1(), QStringLiteral("student_class"), this);
    // The name lets resizeEvent find this row again among body's direct children and stretch it to
    // the window width.
    auto *row = new QWidget(body);
    row->setObjectName(QStringLiteral("controls"));
    m_controls = new QHBoxLayout(row);
    m_controls->setContentsMargins(kLeft, 4, 0, 0);
    Edit1 = new QLineEdit(row);
    Edit1->setMaximumWidth(140);
    browseButton = courseButton(QStringLiteral("瀏覽"), row);
    queryButton = courseButton(QStringLiteral("查詢"), row);
    exportButton = courseButton(QStringLiteral("匯出 EXCEL"), row);
    // Only the caption, code box and lookup button go in now; query and export wait for
    // finishControls, so a subclass can insert widgets after the code box and ahead of them.
    m_controls->addWidget(captionFor(QStringLiteral("課程代號"), Edit1, row));
    m_controls->addWidget(Edit1);
    m_controls->addWidget(browseButton);
    TfrmColorDBGrid1 = new TfrmColorDBGrid(body);
    connect(browseButton, &QPushButton::clicked, this, &Tclasslist_base::browseButtonClick);
    connect(queryButton, &QPushButton::clicked, this, &Tclasslist_base::queryButtonClick);
    connect(exportButton, &QPushButton::clicked, this, &Tclasslist_base::exportButtonClick);
}

// Called last by the subclass constructors, once their grid columns and extra controls exist, so
// FormCreate and the first CheckBtnState see the finished window.
void Tclasslist_base::finishControls()
{
    m_controls->addWidget(queryButton);
    m_controls->addWidget(exportButton);
    m_controls->addStretch(1);
    TfrmColorDBGrid1->setReadOnly(false);
    FormCreate();
    toolbar->SpeedButton10->setEnabled(false);
    toolbar->Edit1->setEnabled(false);
    // Each move in the grid re-evaluates the toolbar buttons; the direct call below then sets them
    // for the still-empty dataset.
    connect(ADOQuery1, &Dataset::afterScroll, this, &Tclasslist_base::CheckBtnState);
    CheckBtnState();
}

std::vector<ButtonRule> Tclasslist_base::buttonRules() const
{
    using B = ToolButton;
    // Built once and returned by copy: only prior, next and print appear, and print also needs the
    // Print right.
    static const std::vector<ButtonRule> rules{
        {B::Prior, InAnyState, Right::None, true},
        {B::Next, InAnyState, Right::None, false, true},
        {B::Print, InAnyState, Right::Print},
    };
    return rules;
}

ButtonContext Tclasslist_base::buttonContext() const
{
    ButtonContext c = Tbase::buttonContext();
    // Printing is allowed only after the last query finished, whatever the base context says.
    c.canPrint = m_queried;
    return c;
}

void Tclasslist_base::queryButtonClick()
{
    // Any edit still open in the grid is committed before runQuery reopens the dataset.
    TfrmColorDBGrid1->commitEdit();
    const QString code = Edit1->text().trimmed();
    // reportFailures reports whatever the block throws and yields true only if the block finished.
    // A refused code (codeRefusal gives a non-empty reason) or a failed query therefore leaves
    // m_queried false and printing disabled.
    const bool done = reportFailures(this, [&] {
        if (const QString why = courses::codeRefusal(code); !why.isEmpty())
            throw UserError(why);
        runQuery(code);
    });
    m_queried = done;
    CheckBtnState();
    // The offer to print straight away comes only after a successful query.
    if (done && dialogs().question(this, QStringLiteral("列印確認"), QStringLiteral("是否要列印?"), MsgIcon::Question))
        toolbarsbprintClick();
}

void Tclasslist_base::exportButtonClick()
{
    TfrmColorDBGrid1->commitEdit();
    TfrmColorDBGrid::exportXlsx(this, TfrmColorDBGrid1->DBGrid1);
}

void Tclasslist_base::toolbarsbprintClick()
{
    // This also guards the toolbar path: without a successful query there is nothing to print.
    if (!m_queried)
        return;
    TfrmColorDBGrid1->commitEdit();
    reportFailures(this, [&] { showReport(this, m_template, reportData()); });
}

void Tclasslist_base::toolbarsbexitClick()
{
    // Nothing typed into a report is kept, so there is nothing to ask about.
    closeWindow();
}

void Tclasslist_base::addCompany(ReportData &report, const QString &name) const
{
    QSqlQuery q =
        exec(ADOQuery1->database(), QStringLiteral("select * from company where comp_name = ?"), {session().company});
    report.addDataset(name, RowListSource::fromQuery(q));
}

int Tclasslist_base::gridHeight() const
{
    // Example: a body 600 high gives 600 - 34 - 70 + 40 = 536; a short body never goes below 120.
    return std::max(body->height() - kControlsHeight - 70 + 40, 120);
}

void Tclasslist_base::resizeEvent(QResizeEvent *event)
{
    Tbase::resizeEvent(event);
    // Windows up to 1024 wide keep a fixed content width of 940. Wider ones use the full width
    // less both insets, e.g. 1280 gives 1256.
    const int w = width() <= 1024 ? 940 : width() - 2 * kLeft;
    if (QWidget *row = body->findChild<QWidget *>(QStringLiteral("controls"), Qt::FindDirectChildrenOnly))
        row->setGeometry(0, 0, w + kLeft, kControlsHeight);
    // Subclasses call this first, then trim the grid's geometry for whatever they put beneath it.
    TfrmColorDBGrid1->setGeometry(kLeft, kControlsHeight + 4, w, gridHeight());
}

} // namespace orl

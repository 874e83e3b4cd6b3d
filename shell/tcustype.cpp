/*
 * Edits the company's category lists, one tab per entry of categoryTabs. All tabs share the
 * catQuery dataset, which openKind reopens for the kind of the tab shown. Field defaults give each
 * new row the session company, the current kind and the next order number. Save posts, removes
 * rows with a blank name, applies and reopens. Switching tabs discards an edit that was not
 * posted.
 */
#include "tcustype.h"

#include "core/categoryrules.h"
#include "core/datamodule.h"
#include "core/sqldialect.h"
#include "framework/formkit.h"
#include "framework/reporting.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orl {

Tcustype::Tcustype(QWidget *parent, const ModuleContext &context)
    : Tbase(parent, context)
{
    setWindowName(QStringLiteral("custype"));
    setWindowTitle(QStringLiteral("常用類別設定"));
    title->setText(QStringLiteral("常用類別設定"));
    resize(1000, 600);
    toolbar->Edit1->hide();
    toolbar->SpeedButton10->hide();

    catQuery = new Dataset(TDataModule1::CUSConnection1(), QStringLiteral("catlog"), this);
    auto *outer = new QVBoxLayout(body);
    outer->setContentsMargins(22, 0, 0, 0);
    PageControl1 = new QTabWidget(body);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setAccessibleName(QStringLiteral("類別"));
    outer->addWidget(PageControl1, 0, Qt::AlignLeft | Qt::AlignTop);

    // Every tab's buttons are wired to the same three slots. These act on currentGrid and
    // catQuery, so they always work on the visible tab.
    for (int i = 0; i < kTabs; ++i) {
        const QString caption = categoryTabs()[size_t(i)].first;
        auto *page = new QWidget;
        auto *v = new QVBoxLayout(page);
        v->setContentsMargins(20, 8, 20, 8);
        auto *bar = new QHBoxLayout;
        addButtons[size_t(i)] = namedButton(QStringLiteral("Add%1").arg(i + 1), QStringLiteral("新增"), page);
        deleteButtons[size_t(i)] = namedButton(QStringLiteral("Delete%1").arg(i + 1), QStringLiteral("刪除"), page);
        saveButtons[size_t(i)] = namedButton(QStringLiteral("Save%1").arg(i + 1), QStringLiteral("存檔"), page);
        for (QPushButton *b : {addButtons[size_t(i)], deleteButtons[size_t(i)], saveButtons[size_t(i)]}) {
            b->setAccessibleName(caption + b->text());
            bar->addWidget(b);
        }
        bar->addStretch(1);
        v->addLayout(bar);
        grids[size_t(i)] = new TfrmColorDBGrid(page);
        grids[size_t(i)]->setObjectName(QStringLiteral("TfrmColorDBGrid%1").arg(i + 1));
        grids[size_t(i)]->setAccessibleName(caption + QStringLiteral("內容"));
        v->addWidget(grids[size_t(i)], 1);
        PageControl1->addTab(page, caption);
        connect(addButtons[size_t(i)], &QPushButton::clicked, this, &Tcustype::addClick);
        connect(deleteButtons[size_t(i)], &QPushButton::clicked, this, &Tcustype::deleteClick);
        connect(saveButtons[size_t(i)], &QPushButton::clicked, this, &Tcustype::saveClick);
    }
    FormCreate();
}

void Tcustype::FormCreate()
{
    Tbase::FormCreate();
    catQuery->setDisplayLabel(QStringLiteral("cat_name"), QStringLiteral("內容"));
    openKind();
    // A new entry belongs to the company and the kind shown, after the list's last number.
    catQuery->setFieldDefault(QStringLiteral("comp"), [] { return QVariant(session().company); });
    catQuery->setFieldDefault(QStringLiteral("cat_type"), [this] { return QVariant(m_kind); });
    // Evaluated at each append: the next number is taken from the rows loaded at that moment and
    // remembered in m_lastOrder.
    catQuery->setFieldDefault(QStringLiteral("sn"), [this] {
        m_lastOrder = nextOrderNumber(*catQuery);
        return QVariant(m_lastOrder);
    });
    // All grids show the same dataset; only the one on the visible tab matters.
    for (TfrmColorDBGrid *grid : grids) {
        grid->setDataset(catQuery, {{QStringLiteral("cat_name"), QStringLiteral("內容"), 200}});
        grid->setReadOnly(false);
    }
    // Enabled once, from the rights at creation; each click handler checks the right again.
    for (int i = 0; i < kTabs; ++i) {
        addButtons[size_t(i)]->setEnabled(rights().add);
        deleteButtons[size_t(i)]->setEnabled(rights().del);
        saveButtons[size_t(i)]->setEnabled(rights().save);
    }
    connect(PageControl1, &QTabWidget::currentChanged, this, &Tcustype::PageControl1Change);
    installKeyPreview(this);
    CheckBtnState();
}

TfrmColorDBGrid *Tcustype::currentGrid() const
{
    // currentIndex is -1 only when there are no tabs; clamping to 0 keeps the index inside the
    // array.
    return grids[size_t(std::max(0, PageControl1->currentIndex()))];
}

void Tcustype::openKind()
{
    // The kind is derived from the tab's caption, so captions must match what categoryKindOfTab
    // expects.
    m_kind = categoryKindOfTab(PageControl1->tabText(PageControl1->currentIndex()));
    const QSqlDatabase db = catQuery->database();
    // Sorted on sn through numericOrder for the connection's SQL dialect, with rid breaking ties
    // between equal numbers.
    openReporting(this, *catQuery,
                  QStringLiteral("select * from catlog where cat_type = ? and comp = ? order by %1, rid")
                      .arg(numericOrder(dialectOf(db), QStringLiteral("sn"))),
                  {m_kind, session().company});
    // With rows loaded, this is one less than the next number; if nextOrderNumber gives 8,
    // m_lastOrder becomes "7".
    m_lastOrder = catQuery->isEmpty() ? QStringLiteral("0") : QString::number(nextOrderNumber(*catQuery).toInt() - 1);
}

void Tcustype::PageControl1Change()
{
    // What was not saved goes with the list it belonged to.
    for (TfrmColorDBGrid *grid : grids)
        grid->commitEdit();
    if (catQuery->isEditing())
        catQuery->cancel();
    openKind();
}

void Tcustype::addClick()
{
    if (!rights().add)
        return;
    currentGrid()->commitEdit();
    // The sn default runs during append; a failure there is reported and no row is selected.
    if (!reportFailures(this, [&] { catQuery->append(); }))
        return;
    TfrmColorDBGrid *grid = currentGrid();
    // Selects the new row's first column and focuses the grid, so typing fills cat_name at once.
    grid->DBGrid1->setCurrentIndex(grid->model()->index(catQuery->recNo(), 0));
    grid->DBGrid1->setFocus();
}

void Tcustype::deleteClick()
{
    if (!rights().del)
        return;
    currentGrid()->commitEdit();
    if (!catQuery->isEmpty())
        catQuery->deleteRecord();
}

void Tcustype::saveClick()
{
    if (!rights().save)
        return;
    currentGrid()->commitEdit();
    // Rows left with a blank cat_name are dropped before applying, so an added but unfilled row is
    // never saved. On failure nothing is reopened and the edits stay on screen.
    if (!reportFailures(this, [&] {
            if (catQuery->isEditing())
                catQuery->post();
            dropBlankRows(*catQuery, QStringLiteral("cat_name"));
            catQuery->applyUpdates();
        }))
        return;
    openKind();
}

void Tcustype::resizeEvent(QResizeEvent *event)
{
    Tbase::resizeEvent(event);
    const int w = width();
    // Up to 1050 pixels wide, the tabs get 60 less, at most 937; beyond that, 80 less. For
    // example, 1000 gives 937, 1200 gives 1120, and 300 gives 240, which is raised to the 300
    // minimum.
    const int pageWidth = w <= 1050 ? std::min(937, w - 60) : w - 80;
    PageControl1->setFixedSize(std::max(300, pageWidth), std::max(200, body->height() - 20));
}

} // namespace orl

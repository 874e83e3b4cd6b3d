/*
 * Edits a company's charge items in one grid. The constructor builds the service_list dataset and
 * the grid, then FormCreate labels the fields, opens the company's rows, sets defaults for new
 * rows and loads the category pick list. Toolbar actions work on the dataset's pending batch:
 * insert and typing add to it, post checks it with prepareChargeItems and applies it, cancel
 * discards it, and search reopens the rows. After each successful save the categories are
 * reloaded, so a newly typed category appears in the first column's pick list. Each action ends
 * with CheckBtnState, so the toolbar follows the dataset's state.
 */
#include "tservice_base.h"

#include "chargerules.h"

#include "framework/dialogs.h"
#include "framework/formkit.h"
#include "framework/reporting.h"

#include "core/datamodule.h"
#include "core/sqldialect.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>

namespace orl {

namespace {

const char *const kRows = "select * from service_list where comp = ?";
// Left margin of the grid; resizeEvent takes it from the right edge as well.
const int kGridLeft = 22;

} // namespace

Tservice_base::Tservice_base(QWidget *parent, const ModuleContext &context)
    : Tbase(parent, context)
{
    setWindowName(QStringLiteral("service_base"));
    setWindowTitle(QStringLiteral("收費項目"));
    title->setText(QStringLiteral("收費項目"));
    resize(1000, 640);

    serlistQuery = new Dataset(TDataModule1::CUSConnection1(), QStringLiteral("service_list"), this);
    TfrmColorDBGrid1 = new TfrmColorDBGrid(body);
    TfrmColorDBGrid1->setObjectName(QStringLiteral("TfrmColorDBGrid1"));

    FormCreate();
}

void Tservice_base::FormCreate()
{
    Tbase::FormCreate();
    CheckBtnState();

    serlistQuery->setDisplayLabel(QStringLiteral("item_cat"), QStringLiteral("類別"));
    serlistQuery->setDisplayLabel(QStringLiteral("item_name"), QStringLiteral("項目"));
    serlistQuery->setDisplayLabel(QStringLiteral("item_p"), QStringLiteral("金額"));
    openRows(QString());
    // The lambda reads the company from the session when a row is added, not when the window
    // opens; a new item's amount starts at 0.
    serlistQuery->setFieldDefault(QStringLiteral("comp"), [] { return QVariant(session().company); });
    serlistQuery->setFieldDefault(QStringLiteral("item_p"), QVariant(0));
    TfrmColorDBGrid1->setDataset(serlistQuery, {{QStringLiteral("item_cat"), QStringLiteral("類別"), 151},
                                                {QStringLiteral("item_name"), QStringLiteral("項目"), 427},
                                                {QStringLiteral("item_p"), QStringLiteral("金額")}});
    TfrmColorDBGrid1->setReadOnly(false);
    // The list is short and kept in an order of the operator's choosing, so sorting is offered.
    TfrmColorDBGrid1->N2->setVisible(true);
    TfrmColorDBGrid1->N3->setVisible(true);
    // Moving between rows or changing the dataset's state re-evaluates which toolbar buttons are
    // enabled.
    connect(serlistQuery, &Dataset::afterScroll, this, &Tbase::CheckBtnState);
    connect(serlistQuery, &Dataset::stateChanged, this, &Tbase::CheckBtnState);
    loadCategories();
    installKeyPreview(TfrmColorDBGrid1);
    CheckBtnState();
}

std::vector<ButtonRule> Tservice_base::buttonRules() const
{
    // Saving is offered whenever the right is there: deletions wait in the batch too.
    auto rules = replacingRule(commonButtonRules(), {ToolButton::Post, InAnyState, Right::Save});
    // The window prints nothing.
    return replacingRule(std::move(rules), {ToolButton::Print, 0, Right::Print});
}

void Tservice_base::openRows(const QString &search)
{
    // The company is always the first parameter. A search adds two more, both the same
    // contains-pattern: one for the item name and one for the category, giving {company, pattern,
    // pattern}.
    QString sql = QLatin1String(kRows);
    QVariantList values{session().company};
    if (!search.isEmpty()) {
        sql += QStringLiteral(" and (item_name like ?%1 or item_cat like ?%1)").arg(QLatin1String(kLikeEscape));
        values << likeContains(search) << likeContains(search);
    }
    // In their position order, so that the numbers a save writes stay as the operator sees them.
    sql += QStringLiteral(" order by %1, rid")
               .arg(numericOrder(dialectOf(serlistQuery->database()), QStringLiteral("sn")));
    openReporting(this, *serlistQuery, sql, values);
}

void Tservice_base::loadCategories()
{
    // Cleared first, so a failed query leaves no stale categories behind; blank categories are
    // skipped, and the pick list is set even after a failure.
    m_categories.clear();
    reportFailures(this, [&] {
        QSqlQuery q =
            exec(serlistQuery->database(),
                 QStringLiteral("select distinct item_cat from service_list where comp = ? order by item_cat"),
                 {session().company});
        while (q.next())
            if (const QString cat = q.value(0).toString(); !cat.isEmpty())
                m_categories << cat;
    });
    TfrmColorDBGrid1->setPickList(0, m_categories);
}

bool Tservice_base::applyChanges()
{
    return reportFailures(this, [&] { serlistQuery->applyUpdates(); });
}

void Tservice_base::toolbarsbinsertClick()
{
    serlistQuery->append();
    // The appended row is the current record; the grid cursor goes to its first column, the
    // category, so typing starts there.
    const QModelIndex cell = TfrmColorDBGrid1->model()->index(serlistQuery->recNo(), 0);
    TfrmColorDBGrid1->DBGrid1->setCurrentIndex(cell);
    TfrmColorDBGrid1->DBGrid1->setFocus();
    CheckBtnState();
}

void Tservice_base::toolbarsbpostClick()
{
    // commitEdit comes first, so a cell still being typed reaches the dataset before it is checked
    // and saved.
    TfrmColorDBGrid1->commitEdit();
    // A rejected batch stops here: nothing is applied, and the pending changes stay for
    // correction.
    if (!reportFailures(this, [&] { prepareChargeItems(*serlistQuery); }))
        return;
    if (applyChanges())
        loadCategories();
    CheckBtnState();
}

void Tservice_base::toolbarsbcancelClick()
{
    TfrmColorDBGrid1->commitEdit();
    // Drops every pending insert, edit and deletion made since the last save.
    serlistQuery->cancelUpdates();
    CheckBtnState();
}

void Tservice_base::toolbarsbdeleteClick()
{
    TfrmColorDBGrid1->commitEdit();
    if (dialogs().question(this, QStringLiteral("刪除確認"), QStringLiteral("確定要刪除嗎?"), MsgIcon::Question))
        serlistQuery->deleteRecord();
    if (applyChanges())
        loadCategories();
    CheckBtnState();
}

void Tservice_base::toolbarSpeedButton10Click()
{
    // Reopening the rows discards the batch, so the operator is asked only when there is something
    // to lose.
    if (serlistQuery->hasPendingUpdates() &&
        !dialogs().question(this, QStringLiteral("搜尋"),
                            QStringLiteral("尚有未存檔的修改，搜尋會放棄這些修改，確定要搜尋嗎?"), MsgIcon::Question))
        return;
    openRows(toolbar->Edit1->text().trimmed());
    CheckBtnState();
}

void Tservice_base::toolbarsbexitClick()
{
    TfrmColorDBGrid1->commitEdit();
    if ((serlistQuery->isEditing() || serlistQuery->hasPendingUpdates()) &&
        !dialogs().question(this, QStringLiteral("離開確認"), QStringLiteral("確定要離開嗎?"), MsgIcon::Warning))
        return;
    closeWindow();
}

void Tservice_base::resizeEvent(QResizeEvent *event)
{
    Tbase::resizeEvent(event);
    // Up to 1024 pixels wide, the grid keeps a fixed 950. Wider, it fills the window less both
    // margins, e.g. 1280 gives 1236. The height leaves 70 pixels below and never falls under 100.
    const int w = width() <= 1024 ? 950 : width() - 2 * kGridLeft;
    const int top = body->y() + 6;
    TfrmColorDBGrid1->setGeometry(kGridLeft, 6, w, std::max(height() - top - 70, 100));
}

} // namespace orl

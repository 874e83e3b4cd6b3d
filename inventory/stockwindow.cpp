/*
 * Implements StockWindow, the document window shared by stock kinds. It adapts a DocumentSpec so
 * that the stock_m headers and stock_item lines are filtered by the kind's stock type, then wires
 * up the product picker, the drop button, the grid's ellipsis and the calendar. New lines take
 * their company, type, number, date and warehouse from defaults, and take a line number one past
 * the highest present. When a line is edited, lineChanged compares it with the snapshot that
 * remember() took and then either looks up the new product or calls figuresChanged. m_filling
 * keeps the window's own line edits from re-entering that handler. Saving and deleting go to the
 * core stock functions and then announce the products touched.
 */
#include "stockwindow.h"

#include "framework/datachanges.h"
#include "framework/dbwidgets.h"
#include "framework/dialogs.h"
#include "framework/docsave.h"
#include "framework/formkit.h"
#include "framework/frmcolordbgrid.h"
#include "framework/lookups.h"
#include "framework/reporting.h"

#include "core/session.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace orl {

DocumentSpec StockWindow::stockSpec(DocumentSpec s, const StockKind &kind)
{
    s.kind = kind.numbering;
    s.headerTable = QStringLiteral("stock_m");
    s.listSql =
        QStringLiteral("select rid, stock_no from stock_m where comp = ? and stock_type = ? order by stock_no desc");
    // Only the stock type is supplied here; the comp and stock_no placeholders are not in these
    // lists.
    s.listValues = {kind.stockType};
    s.linesTable = QStringLiteral("stock_item");
    s.linesSql = QStringLiteral(
        "select * from stock_item where comp = ? and stock_no = ? and stock_type = ? order by stock_sn, rid");
    s.linesValues = {kind.stockType};
    s.linesKey = QStringLiteral("stock_no");
    s.linesEditable = true;
    s.audit = false;
    s.approval = false;
    s.panelColour = moduleColours().skyBlue1;
    // The type is copied into the lambda, so the lookup does not hold on to the kind reference.
    const QString type = kind.stockType;
    s.documentLookup = [type](QWidget *parent, const QString &search) {
        return std::make_unique<Tshrec>(parent, LookupArgs{type, search, {}, {}, {}});
    };
    return s;
}

StockWindow::StockWindow(DocumentSpec definition, const StockKind &kind, QWidget *parent, const ModuleContext &context)
    : DocumentWindow(stockSpec(std::move(definition), kind), parent, context)
    , m_kind(kind)
{
    pickButton = namedButton(QStringLiteral("pickButton"), QStringLiteral("選取產品"), body);
    dropButton = namedButton(QStringLiteral("dropButton"), QStringLiteral("刪除產品"), body);
    connect(pickButton, &QPushButton::clicked, this, &StockWindow::pickButtonClick);
    connect(dropButton, &QPushButton::clicked, this, &StockWindow::dropButtonClick);
    // Only the ellipsis in column 0 opens the product picker; the other columns' ellipses do
    // nothing here.
    connect(linesGrid(), &TfrmColorDBGrid::ellipsisClicked, this, [this](int column) {
        if (column == 0)
            pickButtonClick();
    });
    // Scrolling and resets both refresh the snapshot, so lineChanged compares against the values
    // the current line had before the user's edit.
    connect(lines(), &Dataset::rowChanged, this, &StockWindow::lineChanged);
    connect(lines(), &Dataset::afterScroll, this, &StockWindow::remember);
    connect(lines(), &Dataset::rowsReset, this, &StockWindow::remember);
    // Only a pick for stock_date proposes a new number; other calendar fields are ignored.
    connect(calendar(), &MonthCalendar::datePicked, this, [this](const QString &field, const QString &) {
        if (field == QLatin1String("stock_date"))
            proposeNumber(this, numbering(), *header());
    });
}

QHBoxLayout *StockWindow::lineButtons()
{
    // The layout is built once on the first call and then reused, so the two buttons are added
    // only once.
    if (!m_lineButtons) {
        m_lineButtons = new QHBoxLayout;
        m_lineButtons->addWidget(pickButton);
        m_lineButtons->addWidget(dropButton);
    }
    return m_lineButtons;
}

std::vector<ButtonRule> StockWindow::buttonRules() const
{
    // No form is defined for these documents.
    return replacingRule(DocumentWindow::buttonRules(), {ToolButton::Print, 0});
}

void StockWindow::setDefaults()
{
    // Returns a callable rather than a value, so the header field is read each time the default is
    // taken, not once when setDefaults runs.
    const auto fromHeader = [this](const char *field) {
        return [this, field] { return header()->value(QLatin1String(field)); };
    };
    header()->setFieldDefault(QStringLiteral("stock_type"), m_kind.stockType);
    header()->setFieldDefault(QStringLiteral("stock_store"), QStringLiteral("總倉"));
    lines()->setFieldDefault(QStringLiteral("comp"), [] { return QVariant(session().company); });
    lines()->setFieldDefault(QStringLiteral("stock_type"), m_kind.stockType);
    for (const char *field : {"stock_no", "stock_date", "stock_store"})
        lines()->setFieldDefault(QLatin1String(field), fromHeader(field));
    // The next line number of the document (the save numbers the lines again, in their order).
    lines()->setFieldDefault(QStringLiteral("stock_sn"), [this] {
        // Finds the highest numeric stock_sn among the loaded lines, counting non-numeric ones as
        // 0. Lines numbered 1 and 3 give lineNumber(4).
        int highest = 0;
        const int sn = lines()->fieldIndex(QStringLiteral("stock_sn"));
        for (int row = 0; row < lines()->recordCount(); ++row)
            highest = std::max(highest, lines()->valueAt(row, sn).toString().toInt());
        return QVariant(lineNumber(highest + 1));
    });
    lines()->setDisplayLabel(QStringLiteral("item_no"), QStringLiteral("產品編號"));
}

void StockWindow::newDocument()
{
    header()->setValue(QStringLiteral("stock_type"), m_kind.stockType);
    header()->setValue(QStringLiteral("stock_store"), QStringLiteral("總倉"));
}

bool StockWindow::linesEditable() const
{
    // Needs a loaded header, and either a document being added or the save right.
    return !header()->isEmpty() && (isAdding() || rights().save);
}

void StockWindow::updateControls()
{
    const bool editable = linesEditable();
    pickButton->setEnabled(editable);
    dropButton->setEnabled(editable);
    linesGrid()->setReadOnly(!editable);
    // The snapshot is retaken whenever the controls are refreshed, so the next edit is compared
    // with the current line.
    remember();
}

void StockWindow::linesReloaded()
{
    remember();
}

void StockWindow::remember()
{
    if (lines()->isEmpty()) {
        m_lineProduct.clear();
        m_lineFigures = {};
        return;
    }
    m_lineProduct = lines()->text(QStringLiteral("item_no")).trimmed();
    m_lineFigures = lineFigures(*lines());
}

void StockWindow::lineChanged(int row)
{
    // Posting and cancelling tell of the row as well, with its edit already gone.
    if (m_filling || row < 0 || row != lines()->recNo() || !lines()->isEditing() || !lines()->isModified())
        return;
    const QString product = lines()->text(QStringLiteral("item_no")).trimmed();
    // was is taken before anything changes, so figuresChanged can compare the line with what it
    // was.
    const LineFigures was = m_lineFigures;
    // Set so that the setValue and deleteRecord calls inside productSet and figuresChanged do not
    // re-enter this handler.
    m_filling = true;
    bool kept = true;
    // A different product means the item_no cell was edited, so the product row is looked up. A
    // failed lookup leaves item empty, and productSet then treats the product as unknown and
    // deletes the line. A product cleared to empty is left as it is, and kept stays true.
    if (product != m_lineProduct) {
        QVariantMap item;
        if (!product.isEmpty() && !reportFailures(this, [&] { item = productRow(header()->database(), product); }))
            item.clear();
        if (!product.isEmpty())
            kept = productSet(item);
    } else {
        reportFailures(this, [&] { figuresChanged(was); });
    }
    m_filling = false;
    // The snapshot is retaken after m_filling is cleared, so it reflects the line after the
    // lookup. linesChanged runs only when the line was not deleted.
    remember();
    if (kept)
        linesChanged();
    CheckBtnState();
}

bool StockWindow::productSet(const QVariantMap &product)
{
    if (product.isEmpty()) {
        refuse(this, QStringLiteral("產品編號錯誤!"));
        // A line of no product would make stock of nothing: it goes.
        lines()->deleteRecord();
        return false;
    }
    // Only item_name is copied here; subclasses may override this to take more of the product row.
    reportFailures(this,
                   [&] { lines()->setValue(QStringLiteral("item_name"), product.value(QStringLiteral("item_name"))); });
    return true;
}

void StockWindow::dateButtonClick()
{
    // The date may be picked only while a document is being added.
    if (isAdding())
        calendar()->showFor(header(), QStringLiteral("stock_date"), pickButton);
}

void StockWindow::pickButtonClick()
{
    if (!linesEditable())
        return;
    Tshprod2 lookup(this);
    // The picker is modal, so productsPicked reads its choice once exec returns; an empty pick
    // does nothing.
    lookup.exec();
    productsPicked(lookup);
}

void StockWindow::productsPicked(const Tsbase &lookup)
{
    const std::vector<QVariantMap> rows = lookup.pickedRows();
    if (rows.empty() || !linesEditable())
        return;
    // A pending cell edit is committed and posted first, so append does not leave it behind.
    linesGrid()->commitEdit();
    reportFailures(this, [&] {
        if (lines()->isEditing())
            lines()->post();
        // m_filling stays set for the whole loop, so the rowChanged signals from append and
        // setValue are ignored. It is cleared after reportFailures even when a step failed.
        m_filling = true;
        for (const QVariantMap &r : rows) {
            lines()->append();
            lines()->setValue(QStringLiteral("item_no"), r.value(QStringLiteral("item_no")));
            productSet(r);
            if (lines()->isEditing())
                lines()->post();
        }
    });
    m_filling = false;
    remember();
    linesChanged();
    CheckBtnState();
}

void StockWindow::dropButtonClick()
{
    // The grid edit is committed before the checks, so a pending cell value is posted first.
    linesGrid()->commitEdit();
    if (lines()->isEmpty() || !linesEditable())
        return;
    lines()->deleteRecord();
    remember();
    linesChanged();
    CheckBtnState();
}

bool StockWindow::saveDocument()
{
    // The product numbers are collected before saving and are then announced as this company's
    // stock_item change.
    const QStringList products = touchedKeys(*lines(), QStringLiteral("item_no"));
    const bool renumbered = saveStockDocument(m_kind, session().company, *header(), *lines());
    announceChange(this, {QStringLiteral("stock_item"), session().company, products});
    // Returns what saveStockDocument reports, passed on unchanged.
    return renumbered;
}

QString StockWindow::deleteRefusal()
{
    // An empty string means there is no refusal.
    return stockDeleteRefusal(m_kind, header()->value(QStringLiteral("acct_no")),
                              header()->value(QStringLiteral("stock_ar")), number())
        .value_or(QString());
}

void StockWindow::deleteDocument()
{
    // The products are gathered before the lines are deleted, so the announcement can still name
    // them.
    const QStringList products = touchedKeys(*lines(), QStringLiteral("item_no"));
    deleteStockDocument(m_kind, header()->database(), session().company, number(),
                        header()->value(QStringLiteral("acct_no")), header()->value(QStringLiteral("stock_ar")));
    announceChange(this, {QStringLiteral("stock_item"), session().company, products});
}

} // namespace orl

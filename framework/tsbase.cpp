/*
 * Builds and runs the lookup dialogs that a LookupSpec describes. The constructor lays out the
 * search box, an optional category or kind drop-down, the finished box and the multi-pick buttons
 * over one grid, then opens an empty query. Each later search is assembled by the free query
 * builders and opened through run(), which drops the picks and restores the bare column captions.
 * A single pick copies the hand-back fields into the shared LookupPicks and accepts. A multi pick
 * toggles storage rows in m_picked, and wholeRows() re-reads full rows by row id when the list
 * shows only some columns. Every way of leaving goes through reject(), which applies the spec's
 * LeaveMode.
 */
#include "tsbase.h"

#include "dialogs.h"
#include "frmcolordbgrid.h"
#include "uifonts.h"

#include "core/datamodule.h"
#include "core/dataset.h"
#include "core/session.h"
#include "core/sqldialect.h"
#include "core/telephonesearch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

namespace orl {

namespace {

// Sort marks appended to a caption by title sorting: kDown marks a descending sort, kUp an
// ascending one.
const QString kDown = QStringLiteral(" ▼");
const QString kUp = QStringLiteral(" ▲");

// Clauses are left out when empty; e.g. select "a", from "t", where {"x = ?"}, orderBy "a" gives
// "select a from t where x = ? order by a".
QString sqlOf(const LookupSpec &definition, const QStringList &where)
{
    QString sql = QStringLiteral("select ") + definition.select + QStringLiteral(" from ") + definition.from;
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    if (!definition.orderBy.isEmpty())
        sql += QStringLiteral(" order by ") + definition.orderBy;
    return sql;
}

// Rows of the multi-pick grid: picked rows in the selection colour, the current row (when not
// picked) white on black, the rest white.
class PickDelegate : public QStyledItemDelegate
{
public:
    explicit PickDelegate(Tsbase *dialog)
        : QStyledItemDelegate(dialog)
        , m_dialog(dialog)
    {
    }

    // A picked row keeps the selection colours even when it is also the current row; "current"
    // compares the dataset's record number with the view row.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const Dataset *ds = m_dialog->query();
        const bool picked = m_dialog->isPicked(index.row());
        const bool current = ds && ds->recNo() == index.row();
        QColor back = Qt::white;
        QColor fore = Qt::black;
        if (picked) {
            back = option.palette.color(QPalette::Active, QPalette::Highlight);
            fore = option.palette.color(QPalette::Active, QPalette::HighlightedText);
        } else if (current) {
            back = Qt::black;
            fore = Qt::white;
        }
        paintGridCell(painter, option, index, back, fore);
    }

private:
    Tsbase *m_dialog;
};

} // namespace

// A function-local static, so the one store is created on first use and shared by every dialog for
// the rest of the run.
LookupPicks &LookupPicks::instance()
{
    static LookupPicks picks;
    return picks;
}

// Scans a fixed list of number fields in order and returns the first one the stored values
// contain; a kind with nothing stored yields an empty map and so an empty string.
QString LookupPicks::number(PickKind kind) const
{
    const QVariantMap v = values(kind);
    static const QStringList numberFields{
        QStringLiteral("cus_no"), QStringLiteral("acct_no"), QStringLiteral("stock_no"), QStringLiteral("par_no"),
        QStringLiteral("ser_no"), QStringLiteral("rent_no"), QStringLiteral("class_no")};
    for (const QString &f : numberFields)
        if (v.contains(f))
            return v.value(f).toString();
    return {};
}

// Placeholders and values are built in the same order: the company first, then the search pieces,
// then the spec's conditions. E.g. company column "co" and search columns a, b give "co = ? and
// (piece a or piece b) and …".
LookupQuery lookupSearchQuery(const LookupSpec &definition, const LookupState &state, const QString &company,
                              const QString &box, bool caseInsensitiveLike)
{
    QStringList where;
    QVariantList values;
    if (!definition.companyColumn.isEmpty()) {
        where << definition.companyColumn + QStringLiteral(" = ?");
        values << company;
    }
    // A blank box adds no condition: every row the fixed conditions allow is listed.
    if (!box.isEmpty() && !definition.searchColumns.isEmpty()) {
        // PostgreSQL's ilike is used when the caller asks for case-insensitive matching; otherwise
        // plain like.
        const QString like = caseInsensitiveLike ? QStringLiteral(" ilike ?") : QStringLiteral(" like ?");
        QStringList any;
        for (const QString &column : definition.searchColumns)
            any << searchContains(column, box, values, like);
        where << QLatin1Char('(') + any.join(QStringLiteral(" or ")) + QLatin1Char(')');
    }
    // The conditions function is optional; calling an empty std::function would throw, so it is
    // tested first.
    if (definition.conditions)
        for (const SqlPiece &piece : definition.conditions(state)) {
            where << piece.sql;
            values += piece.values;
        }
    return {sqlOf(definition, where), values};
}

// Filters on the category alone (plus the company): the search box text and the spec's conditions
// play no part here.
LookupQuery lookupCategoryQuery(const LookupSpec &definition, const QString &company, const QString &category)
{
    QStringList where;
    QVariantList values;
    if (!definition.companyColumn.isEmpty()) {
        where << definition.companyColumn + QStringLiteral(" = ?");
        values << company;
    }
    where << definition.categoryColumn + QStringLiteral(" = ?");
    values << category;
    return {sqlOf(definition, where), values};
}

// "1 = 0" opens the query with its columns but no rows, so the grid shows its headers before any
// search.
LookupQuery lookupEmptyQuery(const LookupSpec &definition)
{
    return {sqlOf(definition, {QStringLiteral("1 = 0")}), {}};
}

Tsbase::Tsbase(LookupSpec definition, QWidget *parent, LookupArgs args)
    : QDialog(parent)
    , m_definition(std::move(definition))
    , m_args(std::move(args))
    , m_query(new Dataset(TDataModule1::CUSConnection1(), QString(), this))
{
    setObjectName(m_definition.name);
    setWindowTitle(m_definition.caption);
    setModal(true);
    setFont(uiFont(10));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(166, 202, 240));
    setPalette(pal);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    topRow = new QHBoxLayout;
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(QStringLiteral("關鍵字"));
    Edit1->setMinimumWidth(200);
    Edit1->setText(m_args.searchText);
    BitBtn2 = new QPushButton(QStringLiteral("搜尋"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn1 = new QPushButton(QStringLiteral("離開"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    topRow->addWidget(Edit1);
    topRow->addWidget(BitBtn2);
    // Without search columns there is nothing to match, so the box and the search button are
    // hidden.
    const bool hasSearch = !m_definition.searchColumns.isEmpty();
    Edit1->setVisible(hasSearch);
    BitBtn2->setVisible(hasSearch);

    // A kind list takes precedence over a category column for the label and the items.
    if (!m_definition.categoryColumn.isEmpty() || !m_definition.kinds.isEmpty()) {
        const bool kinds = !m_definition.kinds.isEmpty();
        auto *label = new QLabel(kinds ? QStringLiteral("種類") : QStringLiteral("類別"), this);
        ComboBox1 = new QComboBox(this);
        ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
        ComboBox1->setMinimumWidth(120);
        label->setBuddy(ComboBox1);
        ComboBox1->setAccessibleName(label->text());
        topRow->addSpacing(12);
        topRow->addWidget(label);
        topRow->addWidget(ComboBox1);
        if (kinds) {
            ComboBox1->addItems(m_definition.kinds);
            // Kinds start on the first entry, so the first search already has a kind.
            ComboBox1->setCurrentIndex(0);
        } else {
            // A failed category query shows the error and leaves the drop-down empty; the dialog
            // still opens.
            try {
                QVariantList values = m_definition.categoryValues;
                // With categoryByCompany the company becomes the first bound value, so
                // categorySql's first placeholder must be the company.
                if (m_definition.categoryByCompany)
                    values.prepend(company());
                QSqlQuery q = orl::exec(m_query->database(), m_definition.categorySql, values);
                while (q.next())
                    ComboBox1->addItem(q.value(0).toString());
            } catch (const DbError &e) {
                dialogs().message(this, QStringLiteral("資料錯誤"), e.message(), MsgIcon::Error);
            }
            // No category is chosen at first, so no category filter runs until the user picks one.
            ComboBox1->setCurrentIndex(-1);
        }
        // activated fires only on a user choice, not on the setCurrentIndex calls above, so
        // building the drop-down triggers no query.
        connect(ComboBox1, &QComboBox::activated, this, &Tsbase::ComboBox1Change);
    }
    if (m_definition.finishedBox) {
        CheckBox1 = new QCheckBox(QStringLiteral("包含已結束"), this);
        CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
        topRow->addSpacing(12);
        topRow->addWidget(CheckBox1);
    }
    topRow->addStretch(1);
    if (m_definition.pick == PickMode::Multi) {
        Button4 = new QPushButton(QStringLiteral("全部選取"), this);
        Button4->setObjectName(QStringLiteral("Button4"));
        // Stays disabled until a search or a category choice yields rows.
        Button4->setEnabled(false);
        Button3 = new QPushButton(QStringLiteral("選取後離開"), this);
        Button3->setObjectName(QStringLiteral("Button3"));
        topRow->addWidget(Button4);
        topRow->addWidget(Button3);
        connect(Button3, &QPushButton::clicked, this, &Tsbase::Button3Click);
        connect(Button4, &QPushButton::clicked, this, &Tsbase::Button4Click);
    }
    topRow->addWidget(BitBtn1);
    layout->addLayout(topRow);

    bottomRow = new QHBoxLayout;
    Label1 = new QLabel(m_definition.hint, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setVisible(!m_definition.hint.isEmpty());
    bottomRow->addWidget(Label1);
    bottomRow->addStretch(1);
    layout->addLayout(bottomRow);

    buildGrid();
    // Only one of the two grids exists, chosen by the pick mode in buildGrid().
    layout->addWidget(m_definition.pick == PickMode::Multi ? static_cast<QWidget *>(DBGrid1)
                                                           : static_cast<QWidget *>(TfrmColorDBGrid1),
                      1);

    connect(BitBtn2, &QPushButton::clicked, this, &Tsbase::BitBtn2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &Tsbase::BitBtn1Click);
    // Enter is ours (it moves on, or presses the focused button), never the dialog's default button.
    for (QPushButton *b : findChildren<QPushButton *>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // The filter routes Enter through FormKeyPress; controls this spec did not create are null and
    // are skipped.
    for (QWidget *w : {static_cast<QWidget *>(Edit1), static_cast<QWidget *>(BitBtn2), static_cast<QWidget *>(BitBtn1),
                       static_cast<QWidget *>(ComboBox1), static_cast<QWidget *>(CheckBox1),
                       static_cast<QWidget *>(Button3), static_cast<QWidget *>(Button4)})
        if (w)
            w->installEventFilter(this);

    // A fixed border, wide enough for the grid's columns within reason.
    int width = 60;
    // E.g. columns of width 80, 0 and 120 give 60 + 80 + 100 + 120 = 360, which is clamped up to
    // 640.
    for (const GridColumn &c : m_definition.columns)
        width += c.width > 0 ? c.width : 100;
    setFixedSize(std::clamp(width, 640, 1000), 480);
    // Runs after every control exists but before the first query, so it can adjust controls and
    // the layout.
    if (m_definition.onCreate)
        m_definition.onCreate(*this);
    run(lookupEmptyQuery(m_definition));
    if (m_definition.autoSearch)
        BitBtn2Click();
}

Tsbase::~Tsbase() = default;

void Tsbase::buildGrid()
{
    // Amounts stand to the right, as in every grid; the query's tables say which columns hold numbers.
    std::vector<const TableDef *> tables;
    // Every word of the from text is tried as a table name (with "(" turned into a space so joined
    // or nested names split off); words that are not tables are ignored.
    for (const QString &word :
         QString(m_definition.from).replace(QLatin1Char('('), QLatin1Char(' ')).split(QLatin1Char(' ')))
        if (const TableDef *t = findTable(word))
            tables.push_back(t);
    // A column with an alignment already set keeps it; otherwise the first table that has the
    // field decides, and a field found in no table keeps none.
    for (GridColumn &c : m_definition.columns) {
        if (c.alignment)
            continue;
        for (const TableDef *t : tables)
            if (const ColumnDef *def = t->column(c.field)) {
                const bool number = def->type == ColumnType::Integer || def->type == ColumnType::Float;
                c.alignment = (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
                break;
            }
    }
    if (m_definition.pick != PickMode::Multi) {
        TfrmColorDBGrid1 = new TfrmColorDBGrid(this);
        TfrmColorDBGrid1->setObjectName(QStringLiteral("TfrmColorDBGrid1"));
        TfrmColorDBGrid1->setDataset(m_query, m_definition.columns);
        m_model = TfrmColorDBGrid1->model();
        TfrmColorDBGrid1->N2->setVisible(true);
        TfrmColorDBGrid1->N3->setVisible(true);
        connect(TfrmColorDBGrid1->DBGrid1, &QAbstractItemView::doubleClicked, this,
                [this](const QModelIndex &index) { DBGrid1DblClick(index.row()); });
        if (m_definition.titleSort) {
            // Here a title click sorts instead of opening the grid's menu.
            QHeaderView *header = TfrmColorDBGrid1->DBGrid1->horizontalHeader();
            // Drops the grid's own handling of title clicks before connecting the sort, so a click
            // does only one thing.
            disconnect(header, &QHeaderView::sectionClicked, TfrmColorDBGrid1, nullptr);
            connect(header, &QHeaderView::sectionClicked, this, &Tsbase::DBGrid1TitleClick);
        }
    } else {
        DBGrid1 = new QTableView(this);
        DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
        DBGrid1->setAccessibleName(QStringLiteral("資料表"));
        m_model = new DatasetModel(m_query, this);
        m_model->setColumns(m_definition.columns);
        DBGrid1->setModel(m_model);
        DBGrid1->setItemDelegate(new PickDelegate(this));
        // No selection: picks are drawn by PickDelegate from m_picked, not by the view's
        // selection.
        DBGrid1->setSelectionMode(QAbstractItemView::NoSelection);
        DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
        DBGrid1->setShowGrid(false);
        DBGrid1->setWordWrap(false);
        DBGrid1->verticalHeader()->setDefaultSectionSize(22);
        DBGrid1->verticalHeader()->setFixedWidth(14);
        DBGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        DBGrid1->horizontalHeader()->setHighlightSections(false);
        DBGrid1->horizontalHeader()->setFixedHeight(24);
        DBGrid1->setStyleSheet(QStringLiteral("QTableView { background: white; border: 1px solid gray; }"
                                              "QHeaderView::section { background: rgb(192, 220, 192); border: none;"
                                              " border-right: 1px solid gray; border-bottom: 1px solid gray;"
                                              " padding: 2px; }"));
        for (int c = 0; c < int(m_definition.columns.size()); ++c)
            if (m_definition.columns[size_t(c)].width > 0)
                DBGrid1->setColumnWidth(c, m_definition.columns[size_t(c)].width);
        connect(DBGrid1, &QAbstractItemView::pressed, this,
                [this](const QModelIndex &index) { DBGrid1CellClick(index.row()); });
        if (m_definition.titleSort)
            connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &Tsbase::DBGrid1TitleClick);
        // Repaints on every record move, so the current-row colours follow the dataset.
        connect(m_query, &Dataset::afterScroll, DBGrid1->viewport(), qOverload<>(&QWidget::update));
        // Wheel events on the viewport are taken over in eventFilter().
        DBGrid1->viewport()->installEventFilter(this);
    }
    // The bare captions, kept so that columnLabelsReset() can strip the sort marks.
    for (const GridColumn &c : m_definition.columns)
        m_labels.push_back(c.caption);
}

QTableView *Tsbase::view() const
{
    return DBGrid1 ? DBGrid1 : TfrmColorDBGrid1->DBGrid1;
}

QString Tsbase::company() const
{
    return session().company;
}

// Picks are cleared first because the storage rows of a new result no longer match the old ones.
void Tsbase::run(const LookupQuery &q)
{
    m_picked.clear();
    try {
        m_query->open(q.sql, q.values);
    } catch (const DbError &e) {
        dialogs().message(this, QStringLiteral("資料錯誤"), e.message(), MsgIcon::Error);
    }
    // A new result is not sorted by title, so the marks are removed; this also runs when open()
    // failed.
    columnLabelsReset();
    if (DBGrid1)
        DBGrid1->viewport()->update();
}

// Restores every caption from m_labels and announces all columns at once; does nothing before the
// model exists.
void Tsbase::columnLabelsReset()
{
    if (!m_model)
        return;
    for (int c = 0; c < int(m_labels.size()); ++c)
        m_model->column(c).caption = m_labels[size_t(c)];
    if (!m_labels.empty())
        emit m_model->headerDataChanged(Qt::Horizontal, 0, int(m_labels.size()) - 1);
}

bool Tsbase::hasRows() const
{
    return m_query->isOpen() && !m_query->isEmpty();
}

// Every shown field is copied first under its lower-case name. Full rows are re-read only when
// select is not "*", the row-id column is in the list and from is a single known table. If that
// re-read fails, the rows keep only the shown columns.
std::vector<QVariantMap> Tsbase::wholeRows(const std::vector<int> &rows) const
{
    std::vector<QVariantMap> out(rows.size());
    const QStringList names = m_query->fieldNames();
    for (size_t i = 0; i < rows.size(); ++i)
        for (int f = 0; f < names.size(); ++f)
            out[i].insert(names[f].toLower(), m_query->valueAt(rows[i], f));
    // A list that shows some columns only: the caller still gets the whole row, read by its key.
    const int ridField = m_query->fieldIndex(QLatin1String(kRowIdColumn));
    if (m_definition.select == QLatin1String("*") || ridField < 0 || !findTable(m_definition.from))
        return out;
    // Maps each row id to its output slot; a duplicated id keeps the later slot.
    QHash<qint64, size_t> byRid;
    for (size_t i = 0; i < rows.size(); ++i)
        byRid.insert(m_query->valueAt(rows[i], ridField).toLongLong(), i);
    const QList<qint64> rids = byRid.keys();
    // Ids are bound in batches of 500; e.g. 1200 ids run three queries of 500, 500 and 200.
    constexpr qsizetype kChunk = 500;
    try {
        for (qsizetype at = 0; at < rids.size(); at += kChunk) {
            const QList<qint64> chunk = rids.mid(at, kChunk);
            QVariantList values;
            for (const qint64 rid : chunk)
                values << rid;
            // One mark per id: three ids give "?,?,?," and chopping the last comma leaves "?,?,?".
            const QString marks = QStringLiteral("?,").repeated(chunk.size()).chopped(1);
            QSqlQuery q = orl::exec(m_query->database(),
                                    QStringLiteral("select * from %1 where %2 in (%3)")
                                        .arg(m_definition.from, QLatin1String(kRowIdColumn), marks),
                                    values);
            // Database columns are merged over the shown ones, so values of the same name are
            // replaced by the table's.
            while (q.next()) {
                const QSqlRecord rec = q.record();
                QVariantMap &row = out[byRid.value(q.value(QLatin1String(kRowIdColumn)).toLongLong())];
                for (int f = 0; f < rec.count(); ++f)
                    row.insert(rec.fieldName(f).toLower(), rec.value(f));
            }
        }
    } catch (const DbError &e) {
        dialogs().message(const_cast<Tsbase *>(this), QStringLiteral("資料錯誤"), e.message(), MsgIcon::Error);
    }
    return out;
}

// Empty when the list is closed or has no rows; otherwise the whole row of the current record.
QVariantMap Tsbase::currentRow() const
{
    if (!hasRows())
        return {};
    return wholeRows({m_query->recNo()}).front();
}

// Walks the view rows in order, so the result follows the list's current sort.
std::vector<QVariantMap> Tsbase::pickedRows() const
{
    std::vector<int> rows;
    for (int r = 0; r < m_query->recordCount(); ++r)
        if (isPicked(r))
            rows.push_back(r);
    return wholeRows(rows);
}

// Maps the view row to its storage row, so a pick stays with its record after sorting; rows out of
// range are never picked.
bool Tsbase::isPicked(int row) const
{
    return row >= 0 && row < m_query->recordCount() && m_picked.count(m_query->storageRowAt(row)) > 0;
}

// The first hand-back field of the last pick; empty when the spec names no hand-back fields or
// nothing was picked.
QString Tsbase::pickedNumber() const
{
    return m_definition.handBackFields.isEmpty() ? QString()
                                                 : m_lastPick.value(m_definition.handBackFields.first()).toString();
}

// Reads the model's header, so the text includes any sort mark.
QString Tsbase::titleCaption(int column) const
{
    return m_model->headerData(column, Qt::Horizontal).toString();
}

// Only a plain Return or Enter (keypad allowed) is handled: a focused button is clicked and any
// other control except a list view passes focus on. handled tells the caller to consume the event.
void Tsbase::FormKeyPress(QKeyEvent *event, bool &handled)
{
    handled = false;
    if ((event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) || event->modifiers() & ~Qt::KeypadModifier)
        return;
    if (auto *button = qobject_cast<QPushButton *>(focusWidget())) {
        button->click();
        handled = true;
        return;
    }
    // A list view keeps its own Enter handling.
    if (focusWidget() && qobject_cast<QAbstractItemView *>(focusWidget()))
        return;
    focusNextChild();
    handled = true;
}

bool Tsbase::eventFilter(QObject *watched, QEvent *event)
{
    // Key presses reach here from the controls registered in the constructor.
    if (event->type() == QEvent::KeyPress) {
        bool handled = false;
        FormKeyPress(static_cast<QKeyEvent *>(event), handled);
        if (handled)
            return true;
    }
    if (DBGrid1 && watched == DBGrid1->viewport() && event->type() == QEvent::Wheel) {
        // One record per notch, as in every grid.
        const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
        // A negative delta (wheel turned towards the user) moves to the next record.
        if (delta < 0)
            m_query->next();
        else if (delta > 0)
            m_query->prior();
        if (m_query->recNo() >= 0)
            DBGrid1->scrollTo(m_model->index(m_query->recNo(), 0));
        // The event is consumed so the view does not also scroll itself by pixels.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The kind is passed only when the drop-down holds kinds; a category choice does not enter a box
// search.
void Tsbase::BitBtn2Click()
{
    const LookupState state{m_args, ComboBox1 && !m_definition.kinds.isEmpty() ? ComboBox1->currentText() : QString(),
                            CheckBox1 && CheckBox1->isChecked()};
    run(lookupSearchQuery(m_definition, state, company(), Edit1->text(),
                          dialectOf(m_query->database()) == Dialect::PostgreSQL));
    if (Button4)
        Button4->setEnabled(hasRows());
}

void Tsbase::BitBtn1Click()
{
    reject();
}

// The close box, Escape and 離開 all end here. EmptyList reopens the empty query, which also drops
// the multi picks, so query() holds no rows after closing. ClearPick forgets this dialog's pick
// and the shared one of its kind.
void Tsbase::reject()
{
    switch (m_definition.leave) {
    case LeaveMode::EmptyList:
        run(lookupEmptyQuery(m_definition));
        break;
    case LeaveMode::ClearPick:
        m_lastPick.clear();
        lookupPicks().clear(m_definition.handBack);
        break;
    case LeaveMode::KeepPick:
    case LeaveMode::Close:
        break;
    }
    QDialog::reject();
}

void Tsbase::DBGrid1DblClick(int row)
{
    // Multi pick and view-only lists never pick on a double click.
    if (m_definition.pick != PickMode::Single)
        return;
    if (!hasRows()) {
        if (m_definition.emptyPickCloses)
            QDialog::reject(); // nothing to leave behind: the list is empty already
        return;
    }
    // A negative row (no cell) keeps the current record.
    if (row >= 0)
        m_query->moveTo(row);
    if (m_definition.handBack != PickKind::None) {
        m_lastPick.clear();
        // Hand-back values are taken as the field texts of the current record and replace whatever
        // the shared store held for this kind.
        for (const QString &f : m_definition.handBackFields)
            m_lastPick.insert(f, m_query->text(f));
        lookupPicks().set(m_definition.handBack, m_lastPick);
    }
    accept();
}

void Tsbase::DBGrid1CellClick(int row)
{
    if (m_definition.pick != PickMode::Multi || row < 0 || row >= m_query->recordCount())
        return;
    const int storage = m_query->storageRowAt(row);
    // erase() returns 0 when the row was not picked, in which case it is inserted: each click
    // toggles.
    if (!m_picked.erase(storage))
        m_picked.insert(storage);
    m_query->moveTo(row);
    DBGrid1->viewport()->update();
}

void Tsbase::Button3Click()
{
    // Leaving with nothing picked is refused; the dialog stays open.
    if (m_picked.empty())
        return;
    accept();
}

void Tsbase::Button4Click()
{
    // Picks every row of the current list, by storage row.
    for (int r = 0; r < m_query->recordCount(); ++r)
        m_picked.insert(m_query->storageRowAt(r));
    if (DBGrid1)
        DBGrid1->viewport()->update();
}

void Tsbase::ComboBox1Change()
{
    if (!ComboBox1)
        return;
    // With kinds, a change searches again with the box text and the new kind.
    if (!m_definition.kinds.isEmpty()) {
        BitBtn2Click();
        return;
    }
    // Index -1 means no category is chosen, so no query runs.
    if (ComboBox1->currentIndex() < 0)
        return;
    // The category query replaces the list and ignores the search box.
    run(lookupCategoryQuery(m_definition, company(), ComboBox1->currentText()));
    if (Button4)
        Button4->setEnabled(hasRows());
}

void Tsbase::DBGrid1TitleClick(int column)
{
    if (!m_definition.titleSort || column < 0 || column >= int(m_labels.size()) || !m_query->isOpen())
        return;
    // A column not yet marked sorts descending first; after that each click flips between
    // descending and ascending.
    const bool ascending = m_model->column(column).caption.endsWith(kDown);
    try {
        m_query->setSort(m_model->columns()[size_t(column)].field, ascending);
    } catch (const FieldError &e) {
        dialogs().message(this, QStringLiteral("資料錯誤"), e.message(), MsgIcon::Error);
        return;
    }
    columnLabelsReset();
    m_model->column(column).caption = m_labels[size_t(column)] + (ascending ? kUp : kDown);
    emit m_model->headerDataChanged(Qt::Horizontal, column, column);
    // Moves to the first record, so the list shows the top of the new order.
    m_query->first();
    if (TfrmColorDBGrid1)
        TfrmColorDBGrid1->setFocusedColumn(column);
    else if (m_query->recNo() >= 0)
        DBGrid1->setCurrentIndex(m_model->index(0, column));
}

} // namespace orl

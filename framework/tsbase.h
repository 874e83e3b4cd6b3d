#pragma once

#include "datasetmodel.h"

#include <QDialog>
#include <QHash>
#include <QVariantMap>
#include <functional>
#include <set>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace orl {

class Dataset;
class TfrmColorDBGrid;
class Tsbase;

// The kinds of value the lookup dialogs hand back to their callers.
enum class PickKind {
    None,
    Member,         // cus_no, cus_name, cus_tel1, cus_add
    Vendor,         // cus_no, cus_name, cus_tel1, cus_add, cus_att
    Receipt,        // acct_no
    VendorPayment,  // acct_no
    StockDocument,  // stock_no
    Prepayment,     // par_no
    ChargeDocument, // ser_no
    FeePeriod,      // rent_no
    Course,         // class_no
    Activity,       // class_no
};

// Picked values shared for the whole run; each pick replaces the values of its kind.
class LookupPicks
{
public:
    static LookupPicks &instance();
    QVariantMap values(PickKind kind) const { return m_values.value(int(kind)); }
    // The first hand-back field (the number) of a kind; empty when nothing is picked.
    QString number(PickKind kind) const;
    void set(PickKind kind, const QVariantMap &values) { m_values.insert(int(kind), values); }
    void clear(PickKind kind) { m_values.remove(int(kind)); }
    void clearAll() { m_values.clear(); }

private:
    QHash<int, QVariantMap> m_values;
};

inline LookupPicks &lookupPicks()
{
    return LookupPicks::instance();
}

// What a caller gives a dialog before showing it.
struct LookupArgs {
    QString documentKind; // the calling module's document kind (document dialogs, transaction history)
    QString searchText;   // text the search box starts with
    QString member;       // prepayments of one member only (member mode)
    QString product;      // transaction history: the product
    QString party;        // transaction history: the member or vendor
};

// One condition of a query with the values bound into it.
struct SqlPiece {
    QString sql;
    QVariantList values;
};

// What the fixed conditions of a dialog depend on.
struct LookupState {
    const LookupArgs &args;
    QString kind;         // the kind drop-down's choice
    bool includeFinished; // the "包含已結束" box
};

enum class PickMode { Single, Multi, ViewOnly };

// What leaving does: empty the list (the caller takes nothing), clear the picked value, keep it,
// or just close.
enum class LeaveMode { EmptyList, ClearPick, KeepPick, Close };

// One lookup dialog, described: its texts, its query, its grid and how the choice is handed back.
struct LookupSpec {
    QString name; // class name, also the object name
    QString caption;
    QString hint;
    QString select = QStringLiteral("*"); // with "rid" among the columns when not "*" (long lists)
    QString from;
    QString companyColumn;     // restricts to the current company; empty for shared tables
    QStringList searchColumns; // matched against the box; empty: no search box
    std::function<std::vector<SqlPiece>(const LookupState &)> conditions;
    QString orderBy;
    std::vector<GridColumn> columns;
    PickMode pick = PickMode::Single;
    bool autoSearch = false;
    bool titleSort = false;
    LeaveMode leave = LeaveMode::EmptyList;
    // A double click on an empty list closes the dialog (without a pick) instead of doing nothing.
    bool emptyPickCloses = true;
    PickKind handBack = PickKind::None;
    QStringList handBackFields;

    // Category drop-down: its items (first column of the query) and the column it filters.
    QString categorySql;
    bool categoryByCompany = false;
    QVariantList categoryValues;
    QString categoryColumn;

    // Kind drop-down whose change searches again.
    QStringList kinds;
    bool finishedBox = false;

    // Dialog-specific touches once the controls exist.
    std::function<void(Tsbase &)> onCreate;
};

// The query of a search: fixed pieces with every value bound. A blank box lists everything the
// fixed conditions allow; the company restriction covers the whole search group.
struct LookupQuery {
    QString sql;
    QVariantList values;
};
LookupQuery lookupSearchQuery(const LookupSpec &definition, const LookupState &state, const QString &company,
                              const QString &box, bool caseInsensitiveLike);
LookupQuery lookupCategoryQuery(const LookupSpec &definition, const QString &company, const QString &category);
LookupQuery lookupEmptyQuery(const LookupSpec &definition);

// The base of the lookup dialogs: a search box, a search button and a leave button over a list.
// Single pick: a double click picks the row and closes. Multi pick: every click toggles a row.
class Tsbase : public QDialog
{
    Q_OBJECT
public:
    Tsbase(LookupSpec definition, QWidget *parent = nullptr, LookupArgs args = {});
    ~Tsbase() override;

    const LookupSpec &definition() const { return m_definition; }
    const LookupArgs &args() const { return m_args; }

    QLabel *Label1; // the hint
    QLineEdit *Edit1;
    QPushButton *BitBtn2;                        // 搜尋
    QPushButton *BitBtn1;                        // 離開
    QComboBox *ComboBox1 = nullptr;              // category or kind
    QCheckBox *CheckBox1 = nullptr;              // 包含已結束
    QPushButton *Button3 = nullptr;              // 選取後離開
    QPushButton *Button4 = nullptr;              // 全部選取
    TfrmColorDBGrid *TfrmColorDBGrid1 = nullptr; // single pick
    QTableView *DBGrid1 = nullptr;               // multi pick
    QHBoxLayout *topRow;
    QHBoxLayout *bottomRow;

    // The list; stays readable after the dialog closes. It holds the columns the list shows (the member
    // lists: also those callers take); currentRow() and pickedRows() give whole rows.
    Dataset *query() const { return m_query; }
    bool hasRows() const;
    // Every column of the current row (lower-case names); empty when the list has no rows.
    QVariantMap currentRow() const;
    // Multi pick: every column of each picked row, in list order.
    std::vector<QVariantMap> pickedRows() const;
    bool isPicked(int row) const;
    int pickedCount() const { return int(m_picked.size()); }
    // The values the last pick of this dialog handed back (also kept in lookupPicks()).
    QVariantMap picked() const { return m_lastPick; }
    QString pickedNumber() const;

    void FormKeyPress(QKeyEvent *event, bool &handled);
    void BitBtn2Click();
    // 離開; the close box and Escape leave the same way, so none of them picks anything.
    void BitBtn1Click();
    void reject() override;
    // A double click on a row (single pick).
    void DBGrid1DblClick(int row);
    // A click on a row (multi pick): toggles it.
    void DBGrid1CellClick(int row);
    void Button3Click();
    void Button4Click();
    void ComboBox1Change();
    void DBGrid1TitleClick(int column);

    // The grid's captions, with the sort marks of title sorting.
    QString titleCaption(int column) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildGrid();
    std::vector<QVariantMap> wholeRows(const std::vector<int> &rows) const;
    void run(const LookupQuery &q);
    void columnLabelsReset();
    QTableView *view() const;
    QString company() const;

    LookupSpec m_definition;
    LookupArgs m_args;
    Dataset *m_query;
    DatasetModel *m_model = nullptr;
    std::vector<QString> m_labels;
    std::set<int> m_picked; // storage rows, so that sorting keeps the picks
    QVariantMap m_lastPick;
};

} // namespace orl

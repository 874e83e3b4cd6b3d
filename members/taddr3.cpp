/*
 * Finds postal-code rows whose street contains the typed text, or, for rows with no street, whose
 * district contains it, and hands one row back to the caller. The constructor leaves m_query
 * unopened. Button1Click, run by the button and by Enter in the edit, opens m_query with the bound
 * pattern. Button2Click and a double-click both read m_query's current row into m_picked and
 * accept, so pickedRow() is set only when a search has found rows.
 */
#include "taddr3.h"

#include "core/dataset.h"
#include "framework/dialogs.h"
#include "framework/uifonts.h"
#include "zipgrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orl {

Taddr3::Taddr3(QWidget *parent, const QSqlDatabase &db)
    : QDialog(parent)
    , m_query(new Dataset(db, QString(), this))
{
    setWindowTitle(QStringLiteral("地址速查"));
    setFont(uiFont(11));
    resize(900, 520);

    auto *label = new QLabel(QStringLiteral("街路名稱"));
    Edit1 = new QLineEdit;
    Edit1->setAccessibleName(label->text());
    Edit1->setPlaceholderText(QStringLiteral("輸入部分路名或鄉鎮區名"));
    label->setBuddy(Edit1);
    Button1 = new QPushButton(QStringLiteral("查詢"));
    Button2 = new QPushButton(QStringLiteral("選取"));
    connect(Button1, &QPushButton::clicked, this, &Taddr3::Button1Click);
    // Enter in the edit runs the same search as the 查詢 button.
    connect(Edit1, &QLineEdit::returnPressed, this, &Taddr3::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Taddr3::Button2Click);

    auto *top = new QHBoxLayout;
    top->addWidget(label);
    top->addWidget(Edit1, 1);
    top->addWidget(Button1);
    top->addWidget(Button2);

    TfrmColorDBGrid1 = new TfrmColorDBGrid;
    TfrmColorDBGrid1->setAccessibleName(QStringLiteral("查詢結果"));
    showZipcodes(TfrmColorDBGrid1, m_query);
    TfrmColorDBGrid1->setReadOnly(true);
    TfrmColorDBGrid1->DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(TfrmColorDBGrid1->DBGrid1, &QAbstractItemView::doubleClicked, this, &Taddr3::DBGrid1DblClick);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(TfrmColorDBGrid1, 1);
    Edit1->setFocus();
}

void Taddr3::Button1Click()
{
    // Surrounding spaces are trimmed so they do not become part of the pattern.
    const QString text = Edit1->text().trimmed();
    // The same escape clause is put after both placeholders through %1. The text is therefore
    // bound twice, once for each ?.
    try {
        // District rows carry no street, so their district name stands in for it.
        m_query->open(QStringLiteral("select * from ZIPCODE where ROAD like ?%1"
                                     " or (coalesce(ROAD, '') = '' and AREA like ?%1)"
                                     " order by CITY, AREA, ROAD, NUM")
                          .arg(QLatin1String(kLikeEscape)),
                      {likeContains(text), likeContains(text)});
    } catch (const DbError &e) {
        // A failed query shows the database message and returns before the empty-result notice.
        dialogs().message(this, QStringLiteral("地址速查"), e.message(), MsgIcon::Error);
        return;
    }
    // The dialog stays open when nothing matches, so the operator can search again.
    if (m_query->isEmpty())
        dialogs().message(this, QStringLiteral("地址速查"), QStringLiteral("找不到符合的地址!"), MsgIcon::Information);
}

void Taddr3::Button2Click()
{
    // Before any search, or after one that found nothing, 選取 accepts with m_picked still empty, so
    // the caller sees that no row was chosen.
    if (!m_query->isOpen() || m_query->isEmpty()) {
        accept(); // nothing found: closes without a row
        return;
    }
    QVariantMap row;
    // Keys are upper-cased, so callers can look fields up by upper-case name whatever case the
    // dataset reports.
    for (const QString &field : m_query->fieldNames())
        row.insert(field.toUpper(), m_query->value(field));
    m_picked = row;
    accept();
}

void Taddr3::DBGrid1DblClick()
{
    // A double-click on a result row acts exactly like 選取.
    Button2Click();
}

} // namespace orl

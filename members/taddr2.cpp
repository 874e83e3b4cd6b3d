/*
 * Edits the ZIPCODE table in a grid backed by a Dataset that keeps changes pending until 存檔. Each
 * button handler first commits the grid's open cell editor, so a value still being typed reaches
 * the dataset before the cursor moves or anything is saved. Saving posts the current edit and
 * refuses rows added or changed with an empty ZIP, CITY or AREA. It then applies all pending
 * updates. Closing asks whether to save when changes are pending.
 */
#include "taddr2.h"

#include "core/dataset.h"
#include "framework/dialogs.h"
#include "framework/uifonts.h"
#include "zipgrid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace orl {

namespace {

const QString kTitle = QStringLiteral("地址資料庫");

} // namespace

Taddr2::Taddr2(QWidget *parent, const QSqlDatabase &db)
    : QDialog(parent)
    , m_table(new Dataset(db, QStringLiteral("ZIPCODE"), this))
{
    setWindowTitle(kTitle);
    setFont(uiFont(11));
    resize(1080, 600);

    auto *bar = new QHBoxLayout;
    const std::pair<const char *, void (Taddr2::*)()> buttons[] = {
        {"第一筆", &Taddr2::btnFirstClick},  {"上一筆", &Taddr2::btnPriorClick}, {"下一筆", &Taddr2::btnNextClick},
        {"最後一筆", &Taddr2::btnLastClick}, {"新增", &Taddr2::btnInsertClick},  {"刪除", &Taddr2::btnDeleteClick},
        {"取消", &Taddr2::btnCancelClick},
    };
    for (const auto &[caption, handler] : buttons) {
        auto *b = new QPushButton(QString::fromUtf8(caption));
        b->setMinimumWidth(80);
        connect(b, &QPushButton::clicked, this, handler);
        bar->addWidget(b);
    }
    auto *post = new QPushButton(QStringLiteral("存檔"));
    post->setMinimumWidth(80);
    connect(post, &QPushButton::clicked, this, [this] { btnPostClick(); });
    // Inserted at index 6, before 取消, so the bar reads 刪除, 存檔, 取消. It is connected through a
    // lambda because btnPostClick returns bool and cannot sit in the void handler table.
    bar->insertWidget(6, post);
    bar->addStretch();

    TfrmColorDBGrid1 = new TfrmColorDBGrid;
    TfrmColorDBGrid1->setAccessibleName(kTitle);
    showZipcodes(TfrmColorDBGrid1, m_table);
    TfrmColorDBGrid1->setReadOnly(false);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(TfrmColorDBGrid1, 1);

    try {
        // A failing open is reported and leaves the table closed; the insert, delete, save and
        // cancel buttons then return early.
        m_table->open(QStringLiteral("select * from ZIPCODE order by ZIP, CITY, AREA, ROAD, NUM"));
    } catch (const DbError &e) {
        dialogs().message(this, kTitle, e.message(), MsgIcon::Error);
    }
}

void Taddr2::btnFirstClick()
{
    TfrmColorDBGrid1->commitEdit();
    m_table->first();
}

void Taddr2::btnPriorClick()
{
    TfrmColorDBGrid1->commitEdit();
    m_table->prior();
}

void Taddr2::btnNextClick()
{
    TfrmColorDBGrid1->commitEdit();
    m_table->next();
}

void Taddr2::btnLastClick()
{
    TfrmColorDBGrid1->commitEdit();
    m_table->last();
}

void Taddr2::btnInsertClick()
{
    TfrmColorDBGrid1->commitEdit();
    if (!m_table->isOpen())
        return;
    m_table->append();
    TfrmColorDBGrid1->setFocusedColumn(0);
    TfrmColorDBGrid1->DBGrid1->setFocus();
}

void Taddr2::btnDeleteClick()
{
    TfrmColorDBGrid1->commitEdit();
    if (!m_table->isOpen() || m_table->isEmpty())
        return;
    // The confirmation names the row by postal code, city, district and road, trimmed so a row
    // with empty fields still reads cleanly.
    const QString what = m_table->text(QStringLiteral("ZIP")) + QLatin1Char(' ') +
                         m_table->text(QStringLiteral("CITY")) + m_table->text(QStringLiteral("AREA")) +
                         m_table->text(QStringLiteral("ROAD"));
    if (!dialogs().question(this, kTitle, QStringLiteral("確定刪除 %1 ?").arg(what.trimmed()), MsgIcon::Question))
        return;
    m_table->deleteRecord();
}

int Taddr2::incompleteRow(const Dataset &table)
{
    const int fields[] = {table.fieldIndex(QStringLiteral("ZIP")), table.fieldIndex(QStringLiteral("CITY")),
                          table.fieldIndex(QStringLiteral("AREA"))};
    // Only rows inserted or modified since the last save are checked, so older rows with blanks do
    // not block a save. The returned index is the visible row, which moveTo takes.
    for (int row = 0; row < table.recordCount(); ++row) {
        const int storage = table.storageRowAt(row);
        const auto status = table.rowStatus(storage);
        if (status != Dataset::RowStatus::Inserted && status != Dataset::RowStatus::Modified)
            continue;
        for (int f : fields)
            if (table.valueAt(row, f).toString().trimmed().isEmpty())
                return row;
    }
    return -1;
}

bool Taddr2::btnPostClick()
{
    TfrmColorDBGrid1->commitEdit();
    if (!m_table->isOpen())
        return false;
    try {
        if (m_table->isEditing())
            m_table->post();
        const int row = incompleteRow(*m_table);
        if (row >= 0) {
            // The cursor moves to the offending row before the message, and nothing is applied.
            m_table->moveTo(row);
            dialogs().message(this, QStringLiteral("資料錯誤"),
                              QStringLiteral("郵遞區號、縣（市）、鄉鎮區（市）不可空白!"), MsgIcon::Error);
            return false;
        }
        m_table->applyUpdates();
    } catch (const FieldError &e) {
        dialogs().message(this, QStringLiteral("資料錯誤"), e.message(), MsgIcon::Error);
        return false;
    } catch (const DbError &e) {
        dialogs().message(this, kTitle, e.message(), MsgIcon::Error);
        return false;
    }
    return true;
}

void Taddr2::btnCancelClick()
{
    TfrmColorDBGrid1->commitEdit();
    if (!m_table->isOpen())
        return;
    // cancel drops the current row's edit, then cancelUpdates discards every pending change.
    m_table->cancel();
    m_table->cancelUpdates();
}

bool Taddr2::leave()
{
    TfrmColorDBGrid1->commitEdit();
    const bool editing = m_table->isEditing();
    // The current row's changes count only while the table is editing; otherwise only pending
    // updates make closing ask.
    if (!(editing && m_table->isModified()) && !m_table->hasPendingUpdates())
        return true;
    if (dialogs().question(this, kTitle, QStringLiteral("資料已修改, 是否存檔?"), MsgIcon::Question))
        return btnPostClick();
    btnCancelClick();
    return true;
}

void Taddr2::reject()
{
    // Escape and the window's close button also go through reject, so they ask about unsaved
    // changes too.
    if (leave())
        QDialog::reject();
}

} // namespace orl

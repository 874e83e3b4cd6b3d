/*
 * Small builders and dialogs shared by the fee windows: caption-and-box grid fields, a coloured
 * header panel, a box with a trailing button, fixed-width buttons, and an audit strip bound to a
 * dataset. Every widget is created with a parent, so Qt owns it. setApproval writes the approval
 * fields at once and undoes them on failure, reporting a database error as a plain message and a
 * rule error through refuse.
 */
#include "feeform.h"

#include "framework/dbwidgets.h"
#include "framework/dialogs.h"
#include "framework/formparts.h"

#include "core/session.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace orl::feeform {

QLabel *addField(QGridLayout *grid, int row, int column, const QString &caption, QWidget *box, int span)
{
    // The box takes the column after its caption and spans span columns, so one field occupies
    // span + 1 grid columns.
    QLabel *label = captionFor(caption, box, grid->parentWidget());
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(label, row, column);
    grid->addWidget(box, row, column + 1, 1, span);
    return label;
}

QFrame *headerPanel(QWidget *parent, const QColor &colour)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("Panel1"));
    paintPanel(panel, colour);
    // The layout is installed on the panel; callers reach it through the panel's layout().
    new QGridLayout(panel);
    return panel;
}

QWidget *withButton(QWidget *parent, QWidget *box, QPushButton *button)
{
    auto *w = new QWidget(parent);
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    // The box takes all spare width, so the button keeps its size.
    h->addWidget(box, 1);
    h->addWidget(button);
    return w;
}

QPushButton *smallButton(const QString &caption, QWidget *parent, int width)
{
    auto *b = new QPushButton(caption, parent);
    b->setAccessibleName(caption);
    b->setFixedWidth(width);
    // With auto-default off, the button never becomes the default that Return in a box would
    // press.
    b->setAutoDefault(false);
    return b;
}

QWidget *auditStrip(QWidget *parent, Dataset *dataset)
{
    auto *strip = new QWidget(parent);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    // A null caption marks the date text that follows a name without a label of its own; its
    // accessible name falls back to "日期".
    const std::pair<const char *, const char *> fields[] = {
        {"修改人", "rec_save"}, {nullptr, "rec_savetime"}, {"覆核人", "rec_lock"}, {nullptr, "rec_locktime"}};
    for (const auto &[caption, field] : fields) {
        if (caption)
            row->addWidget(new QLabel(QString::fromUtf8(caption), strip));
        auto *text = new DBText(strip);
        text->setObjectName(QString::fromLatin1(field));
        text->setMinimumWidth(80);
        text->setFrameShape(QFrame::Panel);
        text->setFrameShadow(QFrame::Sunken);
        text->setAccessibleName(QString::fromUtf8(caption ? caption : "日期"));
        text->setDataSource(dataset, QString::fromLatin1(field));
        row->addWidget(text);
    }
    row->addStretch(1);
    return strip;
}

void setApproval(QWidget *parent, Dataset &dataset, bool approve)
{
    try {
        dataset.setValue(QStringLiteral("rec_lock"), approve ? session().userName : QString());
        // Unlocking clears both the approver and the date.
        dataset.setValue(QStringLiteral("rec_locktime"), approve ? Session::today() : QString());
        dataset.applyUpdates();
    } catch (const DbError &e) {
        // Both failures drop the edit and any pending updates, so the record returns to its stored
        // state.
        dataset.cancel();
        dataset.cancelUpdates();
        dialogs().message(parent, QString(), e.message(), MsgIcon::Error);
    } catch (const FieldError &e) {
        dataset.cancel();
        dataset.cancelUpdates();
        refuse(parent, e.message());
    }
}

void onTypedExit(QLineEdit *box, const std::function<void()> &check)
{
    // editingFinished comes on Return or focus loss; isModified is set only by typing, since
    // setText clears it, and the flag is reset so leaving again without typing does not rerun the
    // check.
    QObject::connect(box, &QLineEdit::editingFinished, box, [box, check] {
        if (box->isModified() && !box->isReadOnly())
            check();
        box->setModified(false);
    });
}

void refuse(QWidget *parent, const QString &text)
{
    dialogs().message(parent, QStringLiteral("資料錯誤"), text, MsgIcon::Error);
}

bool confirmPosted(QWidget *parent, bool deleting)
{
    // The answer of the question is returned; only the text differs between deleting and editing.
    return dialogs().question(parent, QStringLiteral("傳票確認"),
                              deleting ? QStringLiteral("此單據已轉入傳票，刪除後傳票不會跟著更改，確定要刪除嗎?")
                                       : QStringLiteral("此單據已轉入傳票，修改後傳票不會跟著更改，確定要修改嗎?"),
                              MsgIcon::Warning);
}

} // namespace orl::feeform

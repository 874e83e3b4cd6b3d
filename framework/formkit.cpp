/*
 * Builds the widgets that module forms are made of and binds them to a Dataset: captions that name
 * their boxes for screen readers, small buttons, painted header panels, the audit strip and
 * table-driven forms. layoutForm walks FormRows, asks makeBox for one data-bound control per
 * FormField, wraps the control with an optional button, and records boxes and buttons by field in
 * a FormBoxes. Database work either goes through reportFailures (openReporting, setApproval,
 * OperatorComboBox) or is caught as DbError (catlogNames, operatorNames). In the DbError case a
 * failed read leaves a list empty rather than stopping the form. Combo lists are read again from
 * the database each time they drop down.
 */
#include "formkit.h"

#include "dialogs.h"
#include "reporting.h"

#include "core/datamodule.h"
#include "core/dataset.h"
#include "core/session.h"
#include "core/sqldialect.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <algorithm>

namespace orl {

const ModuleColours &moduleColours()
{
    // Built once, on the first call, and shared by every caller for the rest of the run.
    static const ModuleColours colours;
    return colours;
}

QLabel *captionFor(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // The buddy takes focus when the caption's mnemonic is used. It also takes the caption's text
    // as its accessible name, so a screen reader announces the box by what the operator reads
    // beside it.
    label->setBuddy(buddy);
    buddy->setAccessibleName(text);
    return label;
}

QPushButton *namedButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAccessibleName(text);
    return b;
}

QPushButton *smallButton(const QString &caption, QWidget *parent, int width)
{
    auto *b = new QPushButton(caption, parent);
    b->setAccessibleName(caption);
    // Never narrower than its caption: a cut caption can't be read.
    b->setFixedWidth(std::max(width, b->sizeHint().width()));
    // Keeps the button from becoming the dialog's default button when it gets focus, so Enter in a
    // neighbouring box does not press it.
    b->setAutoDefault(false);
    return b;
}

void paintPanel(QWidget *panel, const QColor &colour)
{
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, colour);
    panel->setPalette(pal);
}

QFrame *headerPanel(QWidget *parent, const QColor &colour)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("Panel1"));
    paintPanel(panel, colour);
    // The grid is owned by the panel; callers reach it through the panel's layout().
    new QGridLayout(panel);
    return panel;
}

QLabel *addField(QGridLayout *grid, int row, int column, const QString &caption, QWidget *box, int span)
{
    QLabel *label = captionFor(caption, box, grid->parentWidget());
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(label, row, column);
    // The box starts one column right of its caption and spans span columns, so the next pair
    // starts at column + 1 + span.
    grid->addWidget(box, row, column + 1, 1, span);
    return label;
}

QWidget *withButton(QWidget *parent, QWidget *box, QPushButton *button)
{
    auto *w = new QWidget(parent);
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    // The box is reparented into the wrapper and is destroyed with it. Stretch 1 gives the box all
    // spare width while the button keeps its own width.
    box->setParent(w);
    h->addWidget(box, 1);
    h->addWidget(button);
    return w;
}

QWidget *auditStrip(QWidget *parent, Dataset *dataset)
{
    auto *strip = new QWidget(parent);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    // Each name field is followed by its time field. A null caption means no label is placed, and
    // that box is then announced as 日期.
    const std::pair<const char *, const char *> fields[] = {
        {"修改人", "rec_save"}, {nullptr, "rec_savetime"}, {"覆核人", "rec_lock"}, {nullptr, "rec_locktime"}};
    for (const auto &[caption, field] : fields) {
        if (caption)
            row->addWidget(new QLabel(QString::fromUtf8(caption), strip));
        auto *text = new DBText(strip);
        // The field doubles as the object name of its box.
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

bool openReporting(QWidget *parent, Dataset &dataset, const QString &sql, const QVariantList &values)
{
    // Returns what reportFailures gives for the open call, so the caller can stop when the query
    // failed.
    return reportFailures(parent, [&] { dataset.open(sql, values); });
}

void addPeriod(QString &sql, QVariantList &values, const QString &column, const DateMaskEdit *from,
               const DateMaskEdit *to)
{
    // An empty box adds no condition, and values are appended in the order their placeholders
    // appear. Example: with only to filled, sql gains " and col <= ?" and values gains one entry,
    // to's dateText().
    if (from->isFilled()) {
        sql += QStringLiteral(" and %1 >= ?").arg(column);
        values << from->dateText();
    }
    if (to->isFilled()) {
        sql += QStringLiteral(" and %1 <= ?").arg(column);
        values << to->dateText();
    }
}

void onTypedExit(QLineEdit *box, const std::function<void()> &check)
{
    QObject::connect(box, &QLineEdit::editingFinished, box, [box, check] {
        // QLineEdit::isModified is set by typing and cleared by setText, so a box filled by the
        // program never runs check. Read-only boxes are skipped as well.
        if (box->isModified() && !box->isReadOnly())
            check();
        // Cleared after every exit, so a second editingFinished without new typing (Enter, then
        // leaving the box) does not run check again.
        box->setModified(false);
    });
}

void setApproval(QWidget *parent, Dataset &dataset, bool approve)
{
    // Both lock fields are set, and are emptied when unlocking. applyUpdates then writes them in
    // the same call, so anything else pending in the record is written with them.
    const bool ok = reportFailures(parent, [&] {
        dataset.setValue(QStringLiteral("rec_lock"), approve ? session().userName : QString());
        dataset.setValue(QStringLiteral("rec_locktime"), approve ? Session::today() : QString());
        dataset.applyUpdates();
    });
    if (!ok) {
        // On failure, both the edit and the pending updates are dropped, so the refused values are
        // not left waiting to be written.
        dataset.cancel();
        dataset.cancelUpdates();
        return;
    }
    // Another operator may have changed other fields of the row meanwhile: show it as stored.
    reportFailures(parent, [&] { dataset.refresh(); });
}

bool confirmPosted(QWidget *parent, bool deleting)
{
    // deleting picks which of the two messages is shown; the result is the operator's answer.
    return dialogs().question(parent, QStringLiteral("傳票確認"),
                              deleting ? QStringLiteral("此單據已轉入傳票，刪除後傳票不會跟著更改，確定要刪除嗎?")
                                       : QStringLiteral("此單據已轉入傳票，修改後傳票不會跟著更改，確定要修改嗎?"),
                              MsgIcon::Warning);
}

QStringList catlogNames(const QString &type)
{
    QStringList names;
    try {
        const QSqlDatabase db = TDataModule1::CUSConnection1();
        // numericOrder builds the ordering expression for sn in this connection's dialect, and rid
        // breaks ties. The type and the company are bound as parameters.
        QSqlQuery q =
            exec(db,
                 QStringLiteral("select cat_name from catlog where cat_type = ? and comp = ? order by %1, rid")
                     .arg(numericOrder(dialectOf(db), QStringLiteral("sn"))),
                 {type, session().company});
        while (q.next())
            names << q.value(0).toString();
    } catch (const DbError &) {
        // An unreadable list leaves the combo empty; the operator may still type a value.
    }
    return names;
}

QStringList operatorNames()
{
    QStringList names;
    try {
        // Unlike catlogNames, a failure here returns an explicitly empty list, dropping any names
        // already read.
        QSqlQuery q = exec(TDataModule1::CUSConnection1(),
                           QStringLiteral("select distinct user_name from account where comp = ? order by user_name"),
                           {session().company});
        while (q.next())
            names << q.value(0).toString();
    } catch (const DbError &) {
        return {};
    }
    return names;
}

void OperatorComboBox::showPopup()
{
    // The typed text is saved first because clear() also empties an editable combo's text.
    const QString typed = currentText();
    {
        // Signals are blocked while the list is rebuilt, so clearing and refilling emit no index
        // or text changes to listeners.
        const QSignalBlocker block(this);
        clear();
        // A failed read is reported, and the list stays as far as it had been filled.
        reportFailures(this, [&] {
            QSqlQuery q = exec(TDataModule1::CUSConnection1(),
                               QStringLiteral("select distinct user_name from account where comp = ? "
                                              "order by user_name"),
                               {session().company});
            while (q.next())
                addItem(q.value(0).toString());
        });
        setEditText(typed);
    }
    DBComboBox::showPopup();
}

CatlogComboBox::CatlogComboBox(const QString &catType, QWidget *parent)
    : DBComboBox(parent)
    , m_type(catType)
{
}

void CatlogComboBox::refill()
{
    const QString typed = currentText();
    const QSignalBlocker block(this);
    clear();
    // catlogNames gives an empty list when the read fails, so the combo then drops down empty but
    // keeps the typed text.
    addItems(catlogNames(m_type));
    setEditText(typed);
}

void CatlogComboBox::showPopup()
{
    // Read again on every drop-down, so entries added to catlog in the meantime appear.
    refill();
    DBComboBox::showPopup();
}

namespace {

QWidget *makeBox(const FormField &f, QWidget *parent, Dataset *dataset)
{
    // Shared by Digits and Amount: a bound line edit whose validator accepts only the given
    // pattern, optionally right-aligned.
    auto numeric = [&](const QString &pattern, bool right) {
        auto *e = new DBEdit(parent);
        e->setDataSource(dataset, f.field);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), e));
        if (right)
            e->setAlignment(Qt::AlignRight);
        return e;
    };
    switch (f.kind) {
    case FormField::Text:
    // Text and ReadOnly build the same edit; only the read-only flag differs.
    case FormField::ReadOnly: {
        auto *e = new DBEdit(parent);
        e->setDataSource(dataset, f.field);
        e->setReadOnly(f.kind == FormField::ReadOnly);
        return e;
    }
    case FormField::Digits:
        // Digits and dots only, with no sign.
        return numeric(QStringLiteral("[0-9.]*"), false);
    case FormField::Amount:
        // An optional leading minus, then digits; no decimal point.
        return numeric(QStringLiteral("-?[0-9]*"), true);
    case FormField::Date: {
        auto *e = new DBDateEdit(parent);
        e->setDataSource(dataset, f.field);
        return e;
    }
    case FormField::Time: {
        auto *e = new DBTimeEdit(parent);
        e->setDataSource(dataset, f.field);
        return e;
    }
    case FormField::Memo: {
        auto *m = new DBMemo(parent);
        m->setDataSource(dataset, f.field);
        return m;
    }
    case FormField::Combo: {
        auto *c = new DBComboBox(parent);
        c->setEditable(true);
        c->addItems(f.choices);
        c->setDataSource(dataset, f.field);
        return c;
    }
    case FormField::Choice: {
        auto *c = new DBLookupComboBox(parent);
        // Each choice is stored as the same text it shows.
        for (const QString &choice : f.choices)
            c->addChoice(choice, choice);
        c->setDataSource(dataset, f.field);
        return c;
    }
    case FormField::Catlog: {
        // choices holds the category type as its first entry; value(0) gives an empty type when
        // choices is empty.
        auto *c = new CatlogComboBox(f.choices.value(0), parent);
        c->setEditable(true);
        c->setDataSource(dataset, f.field);
        return c;
    }
    }
    return nullptr;
}

} // namespace

FormBoxes layoutForm(QGridLayout *grid, Dataset *dataset, const FormRows &rows, int firstRow)
{
    FormBoxes out;
    QWidget *parent = grid->parentWidget();
    for (size_t r = 0; r < rows.size(); ++r) {
        int column = 0;
        for (const FormField &f : rows[r]) {
            QWidget *box = makeBox(f, parent, dataset);
            // The object name falls back to the field when name is empty.
            box->setObjectName(f.name.isEmpty() ? f.field : f.name);
            QWidget *placed = box;
            if (!f.button.isEmpty()) {
                // Captions longer than two characters get 90 pixels and shorter ones 44;
                // smallButton widens either one to fit its caption.
                QPushButton *b = smallButton(f.button, parent, f.button.size() > 2 ? 90 : 44);
                if (!f.buttonName.isEmpty())
                    b->setAccessibleName(f.buttonName);
                placed = withButton(parent, box, b);
                // Buttons are keyed by field, so a second field of the same name replaces the
                // first in FormBoxes.
                out.m_buttons.insert(f.field, b);
            }
            // The caption's buddy is the box, not the wrapper, so focus and the accessible name go
            // to the control itself.
            QLabel *label = captionFor(f.caption, box, parent);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(label, firstRow + int(r), column);
            grid->addWidget(placed, firstRow + int(r), column + 1, 1, f.span);
            out.m_boxes.insert(f.field, box);
            // Example: spans of 1 then 2 put captions in columns 0 and 2, and boxes in column 1
            // and columns 3 to 4. The next pair would start at column 5.
            column += 1 + f.span;
        }
    }
    return out;
}

} // namespace orl

/*
 * Data-aware widgets that each show and edit one field of a Dataset's current record. Each widget
 * owns a FieldLink. The link calls the widget's show function whenever the dataset scrolls,
 * changes state, resets or changes its current row, and the widget calls write when the operator
 * edits, which goes through Dataset::setValue. The link's m_showing flag stops the two directions
 * from feeding each other. MonthCalendar is a popup that writes a picked date into a field in the
 * same way.
 */
#include "dbwidgets.h"

#include "amounts.h"
#include "dialogs.h"

#include "core/session.h"

#include <QMouseEvent>

namespace orl {

FieldLink::FieldLink(QWidget *owner, std::function<void(const QVariant &)> show)
    : QObject(owner)
    , m_owner(owner)
    , m_show(std::move(show))
{
}

void FieldLink::bind(Dataset *dataset, const QString &field)
{
    // Rebinding drops every connection to the previous dataset, so it no longer refreshes this
    // widget.
    if (m_dataset)
        m_dataset->disconnect(this);
    m_dataset = dataset;
    m_field = field;
    if (dataset) {
        connect(dataset, &Dataset::afterScroll, this, &FieldLink::refresh);
        connect(dataset, &Dataset::stateChanged, this, &FieldLink::refresh);
        connect(dataset, &Dataset::rowsReset, this, &FieldLink::refresh);
        // A change to any row other than the current one is ignored.
        connect(dataset, &Dataset::rowChanged, this, [this](int row) {
            if (m_dataset && row == m_dataset->recNo())
                refresh();
        });
    }
    refresh();
}

const ColumnDef *FieldLink::column() const
{
    const TableDef *t = m_dataset ? m_dataset->table() : nullptr;
    return t ? t->column(m_field.toLower()) : nullptr;
}

void FieldLink::refresh()
{
    // A show function that changes its widget can set off write or another refresh; while the flag
    // is set, both do nothing.
    if (m_showing)
        return;
    m_showing = true;
    m_show(m_dataset ? m_dataset->value(m_field) : QVariant());
    m_showing = false;
}

bool FieldLink::write(const QVariant &value)
{
    // Returns early while showing, so text that refresh put into the widget is never written back.
    if (!m_dataset || m_showing || !m_dataset->isOpen())
        return false;
    m_showing = true; // the dataset's notification must not overwrite what is being typed
    try {
        // On an empty dataset a record is appended first, so typing into a blank form creates the
        // record.
        if (m_dataset->isEmpty())
            m_dataset->append();
        m_dataset->setValue(m_field, value);
    } catch (const FieldError &e) {
        // The flag is cleared before refresh so the widget shows the stored value again, dropping
        // what was typed.
        m_showing = false;
        dialogs().message(m_owner, QStringLiteral("資料錯誤"), e.message(), MsgIcon::Error);
        refresh();
        return false;
    }
    m_showing = false;
    return true;
}

DBEdit::DBEdit(QWidget *parent)
    : QLineEdit(parent)
    , m_link(this, [this](const QVariant &v) {
        // Typed into, an amount is the plain number the operator enters.
        const bool grouped = m_amount && (isReadOnly() || !hasFocus());
        const QString t = grouped ? amountText(v) : orl::displayText(v);
        if (text() != t)
            setText(t);
    })
{
    connect(this, &QLineEdit::textEdited, this, [this](const QString &t) { m_link.write(t); });
}

void DBEdit::setDataSource(Dataset *dataset, const QString &field)
{
    m_amount = isAmountField(field);
    m_link.bind(dataset, field);
    // Text columns cap input at their schema width; other column types leave the length open.
    if (const ColumnDef *c = m_link.column(); c && c->type == ColumnType::Text)
        setMaxLength(c->width);
}

void DBEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Refreshing on focus turns the grouped text back into the plain number. Keyboard focus
    // selects all of it; a mouse click keeps the cursor where it was clicked.
    if (m_amount && !isReadOnly()) {
        m_link.refresh();
        if (event->reason() != Qt::MouseFocusReason)
            selectAll();
    }
}

void DBEdit::focusOutEvent(QFocusEvent *event)
{
    // Left first (editingFinished sees the box as typed), then shown grouped.
    QLineEdit::focusOutEvent(event);
    // hasFocus is already false here, so the refresh shows the amount grouped again.
    if (m_amount)
        m_link.refresh();
}

void DBEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    QLineEdit::mouseDoubleClickEvent(event);
    if (!isReadOnly())
        emit doubleClicked(this);
}

void MaskedLineEdit::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    // Only a plain left click on a masked edit is adjusted; shift-click selections and edits
    // without a mask are left alone.
    if (event->button() != Qt::LeftButton || (event->modifiers() & Qt::ShiftModifier) || inputMask().isEmpty())
        return;
    const QString shown = displayText();
    // The blank character is what follows ';' in the mask, '_' for "9999/99/99;_"; a mask without
    // one uses a space.
    const QString blanks = inputMask().section(QLatin1Char(';'), 1);
    const QChar blank = blanks.isEmpty() ? QLatin1Char(' ') : blanks.front();
    const int firstBlank = int(shown.indexOf(blank));
    // A click beyond the first unfilled position moves the cursor back to it, so typing fills the
    // mask from its start.
    if (firstBlank >= 0 && cursorPosition() > firstBlank)
        setCursorPosition(firstBlank);
}

DateMaskEdit::DateMaskEdit(QWidget *parent)
    : MaskedLineEdit(parent)
{
    setInputMask(QStringLiteral("9999/99/99;_"));
}

bool DateMaskEdit::isFilledText(const QString &text)
{
    // One digit is enough, so a partly typed date is still passed on; only an all-blank mask
    // yields an empty value.
    for (const QChar c : text)
        if (c.isDigit())
            return true;
    return false;
}

bool DateMaskEdit::isFilled() const
{
    return isFilledText(text());
}

QString DateMaskEdit::dateText() const
{
    return isFilled() ? text() : QString();
}

DBDateEdit::DBDateEdit(QWidget *parent)
    : DateMaskEdit(parent)
    , m_link(this, [this](const QVariant &v) {
        const QString t = v.toString();
        // Compared through dateText, so an empty stored value and a blank mask count as equal and
        // the text is not reset.
        if (dateText() != t)
            setText(t);
    })
{
    connect(this, &QLineEdit::textEdited, this, [this] { m_link.write(dateText()); });
}

DBTimeEdit::DBTimeEdit(QWidget *parent)
    : MaskedLineEdit(parent)
    , m_link(this, [this](const QVariant &v) {
        const QString t = v.toString();
        if (timeText() != t)
            setText(t);
    })
{
    setInputMask(QStringLiteral("99:99;_"));
    connect(this, &QLineEdit::textEdited, this, [this] { m_link.write(timeText()); });
}

QString DBTimeEdit::timeText() const
{
    return DateMaskEdit::isFilledText(text()) ? text() : QString();
}

void DBTimeEdit::setDataSource(Dataset *dataset, const QString &field)
{
    m_link.bind(dataset, field);
}

void DBDateEdit::setDataSource(Dataset *dataset, const QString &field)
{
    m_link.bind(dataset, field);
}

DBComboBox::DBComboBox(QWidget *parent)
    : QComboBox(parent)
    , m_link(this, [this](const QVariant &v) {
        const QString t = orl::displayText(v);
        if (currentText() != t)
            setCurrentText(t);
    })
{
    // The operator may type free text, which is written to the field, but NoInsert keeps it out of
    // the item list.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString &t) { m_link.write(t); });
    connect(this, &QComboBox::activated, this, [this](int i) { m_link.write(itemText(i)); });
}

void DBComboBox::setDataSource(Dataset *dataset, const QString &field)
{
    m_link.bind(dataset, field);
    if (const ColumnDef *c = m_link.column(); c && c->type == ColumnType::Text)
        lineEdit()->setMaxLength(c->width);
}

DBLookupComboBox::DBLookupComboBox(QWidget *parent)
    : QComboBox(parent)
    , m_link(this, [this](const QVariant &v) {
        // Looks the value up among the items' data, and failing that by its text. When nothing
        // matches, the index becomes -1 and nothing shows.
        int i = findData(v);
        if (i < 0 && !v.isNull())
            i = findData(v.toString());
        setCurrentIndex(i);
    })
{
    connect(this, &QComboBox::activated, this, [this](int i) { m_link.write(itemData(i)); });
}

void DBLookupComboBox::setDataSource(Dataset *dataset, const QString &field)
{
    m_link.bind(dataset, field);
}

DBMemo::DBMemo(QWidget *parent)
    : QPlainTextEdit(parent)
    , m_link(this, [this](const QVariant &v) {
        const QString t = v.toString();
        if (toPlainText() != t) {
            // m_loading keeps the textChanged signal raised by setPlainText from writing the
            // loaded text straight back.
            m_loading = true;
            setPlainText(t);
            m_loading = false;
        }
    })
{
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loading && !isReadOnly())
            m_link.write(toPlainText());
    });
}

void DBMemo::setDataSource(Dataset *dataset, const QString &field)
{
    m_link.bind(dataset, field);
}

void DBMemo::mouseDoubleClickEvent(QMouseEvent *event)
{
    QPlainTextEdit::mouseDoubleClickEvent(event);
    if (!isReadOnly())
        emit doubleClicked(this);
}

DBCheckBox::DBCheckBox(const QString &caption, QWidget *parent)
    : QCheckBox(caption, parent)
    , m_link(this, [this](const QVariant &v) { setChecked(v.toString() == m_checked); })
{
    // clicked fires only on user action, so setChecked during a refresh writes nothing. Any stored
    // value other than m_checked shows unchecked.
    connect(this, &QCheckBox::clicked, this, [this](bool on) { m_link.write(on ? m_checked : m_unchecked); });
}

void DBCheckBox::setDataSource(Dataset *dataset, const QString &field)
{
    m_link.bind(dataset, field);
}

void DBCheckBox::setValues(const QString &checked, const QString &unchecked)
{
    m_checked = checked;
    m_unchecked = unchecked;
    // Refreshes at once so the box reflects the new values.
    m_link.refresh();
}

DBText::DBText(QWidget *parent)
    : QLabel(parent)
    , m_link(this, [this](const QVariant &v) {
        // Amounts are always grouped here, since a label is never typed into.
        setText(isAmountField(m_link.field()) ? amountText(v) : orl::displayText(v));
    })
{
}

void DBText::setDataSource(Dataset *dataset, const QString &field)
{
    m_link.bind(dataset, field);
}

MonthCalendar::MonthCalendar(QWidget *parent)
    : QCalendarWidget(parent)
{
    setWindowFlags(Qt::Popup);
    setGridVisible(true);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setLocale(QLocale(QLocale::Chinese, QLocale::Taiwan));
    setSelectedDate(QDate::currentDate());
    setAccessibleName(QStringLiteral("日曆"));
    connect(this, &QCalendarWidget::activated, this, &MonthCalendar::pick);
}

void MonthCalendar::showFor(Dataset *dataset, const QString &field, QWidget *anchor)
{
    m_dataset = dataset;
    m_field = field;
    // Seeds the calendar with the field's text read in the session date format; an empty or
    // invalid text falls back to today.
    const QDate current =
        QDate::fromString(dataset ? dataset->text(field) : QString(), QLatin1String(Session::kDateFormat));
    setSelectedDate(current.isValid() ? current : QDate::currentDate());
    // Opens just below the anchor's bottom-left corner.
    if (anchor)
        move(anchor->mapToGlobal(QPoint(0, anchor->height())));
    show();
    setFocus();
}

void MonthCalendar::pick(const QDate &date)
{
    const QString text = Session::dateText(date);
    if (m_dataset && !m_field.isEmpty()) {
        try {
            // A rejected date leaves the popup open and emits nothing, so the operator can pick
            // again.
            m_dataset->setValue(m_field, text);
        } catch (const FieldError &e) {
            dialogs().message(parentWidget(), QStringLiteral("資料錯誤"), e.message(), MsgIcon::Error);
            return;
        }
    }
    hide();
    // Emitted after hiding. It is also emitted when no dataset or field is set, with whatever
    // field name is held.
    emit datePicked(m_field, text);
}

} // namespace orl

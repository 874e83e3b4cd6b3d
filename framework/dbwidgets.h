#pragma once

#include "core/dataset.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

namespace orl {

// Ties one widget to one field of a dataset: shows the current record's value, and writes what the
// operator types, which puts the record into edit state. A refused value is reported and undone.
class FieldLink : public QObject
{
    Q_OBJECT
public:
    FieldLink(QWidget *owner, std::function<void(const QVariant &)> show);
    void bind(Dataset *dataset, const QString &field);
    Dataset *dataset() const { return m_dataset; }
    QString field() const { return m_field; }
    const ColumnDef *column() const;
    // Writes the value; false (after a message) when the dataset refuses it.
    bool write(const QVariant &value);
    void refresh();

private:
    QWidget *m_owner;
    std::function<void(const QVariant &)> m_show;
    QPointer<Dataset> m_dataset;
    QString m_field;
    bool m_showing = false;
};

// An amount shows its thousands grouped as the prints do, except while it is being typed into.
class DBEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit DBEdit(QWidget *parent = nullptr);
    void setDataSource(Dataset *dataset, const QString &field);
    FieldLink *link() { return &m_link; }

signals:
    void doubleClicked(QWidget *box);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    FieldLink m_link;

private:
    bool m_amount = false;
};

// A box with an input mask: a click past what is filled in puts the caret at the first blank
// place, so that typing starts there wherever the box was clicked.
class MaskedLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

// A date typed as yyyy/mm/dd into the mask "9999/99/99"; blank counts as not filled.
class DateMaskEdit : public MaskedLineEdit
{
    Q_OBJECT
public:
    explicit DateMaskEdit(QWidget *parent = nullptr);
    // Filled when it differs from the blank mask.
    bool isFilled() const;
    // The date text, or empty when blank.
    QString dateText() const;
    static bool isFilledText(const QString &text);
};

class DBDateEdit : public DateMaskEdit
{
    Q_OBJECT
public:
    explicit DBDateEdit(QWidget *parent = nullptr);
    void setDataSource(Dataset *dataset, const QString &field);

private:
    FieldLink m_link;
};

// A time typed as hh:mm into the mask "99:99"; a blank box writes an empty text.
class DBTimeEdit : public MaskedLineEdit
{
    Q_OBJECT
public:
    explicit DBTimeEdit(QWidget *parent = nullptr);
    void setDataSource(Dataset *dataset, const QString &field);
    // The time text, or empty when blank.
    QString timeText() const;

private:
    FieldLink m_link;
};

// An editable combo box: the list offers values, the operator may type another.
class DBComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit DBComboBox(QWidget *parent = nullptr);
    void setDataSource(Dataset *dataset, const QString &field);

private:
    FieldLink m_link;
};

// A pick list: one of fixed choices, each shown by its text and stored as its value.
class DBLookupComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit DBLookupComboBox(QWidget *parent = nullptr);
    void setDataSource(Dataset *dataset, const QString &field);
    void addChoice(const QString &text, const QVariant &value) { addItem(text, value); }

private:
    FieldLink m_link;
};

class DBMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit DBMemo(QWidget *parent = nullptr);
    void setDataSource(Dataset *dataset, const QString &field);
    FieldLink *link() { return &m_link; }

signals:
    void doubleClicked(QWidget *box);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    FieldLink m_link;
    bool m_loading = false;
};

// A check box storing one of two texts ("Y"/"N" unless set otherwise).
class DBCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit DBCheckBox(const QString &caption, QWidget *parent = nullptr);
    void setDataSource(Dataset *dataset, const QString &field);
    void setValues(const QString &checked, const QString &unchecked);

private:
    FieldLink m_link;
    QString m_checked = QStringLiteral("Y");
    QString m_unchecked = QStringLiteral("N");
};

// A read-only label showing a field.
class DBText : public QLabel
{
    Q_OBJECT
public:
    explicit DBText(QWidget *parent = nullptr);
    void setDataSource(Dataset *dataset, const QString &field);

private:
    FieldLink m_link;
};

// The month calendar a window shows from its date buttons: a double click writes the day as
// "yyyy/mm/dd" into the field the button named and hides the calendar.
class MonthCalendar : public QCalendarWidget
{
    Q_OBJECT
public:
    explicit MonthCalendar(QWidget *parent = nullptr);
    // Shows the calendar beside the anchor for the given field.
    void showFor(Dataset *dataset, const QString &field, QWidget *anchor = nullptr);
    QString targetField() const { return m_field; }
    // What a double click on a day does.
    void pick(const QDate &date);

signals:
    void datePicked(const QString &field, const QString &date);

private:
    QPointer<Dataset> m_dataset;
    QString m_field;
};

} // namespace orl

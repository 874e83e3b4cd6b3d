#pragma once

#include "dbwidgets.h"

#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <vector>

class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace orl {

class Dataset;

// The pieces module forms are laid out with.

// Colours with which modules paint their title label and header panel.
struct ModuleColours {
    QColor skyBlue1{166, 202, 240};
    QColor skyBlue2{166, 202, 240};
    QColor moneyGreen{192, 220, 192};
};
const ModuleColours &moduleColours();

// A caption for a control; the control is its buddy and is known by the caption's text.
QLabel *captionFor(const QString &text, QWidget *buddy, QWidget *parent);
// A push button with its given name, known by its caption.
QPushButton *namedButton(const QString &name, const QString &text, QWidget *parent);
// A small button beside a box ("日期", "瀏覽"), known by its caption unless named otherwise.
QPushButton *smallButton(const QString &caption, QWidget *parent, int width = 44);
// Paints a panel's background.
void paintPanel(QWidget *panel, const QColor &colour);
// The coloured header panel of a document window, with a grid layout.
QFrame *headerPanel(QWidget *parent, const QColor &colour);
// A caption and its box in a grid row; the caption names the box for screen readers.
QLabel *addField(QGridLayout *grid, int row, int column, const QString &caption, QWidget *box, int span = 1);
// A box with its button at the right.
QWidget *withButton(QWidget *parent, QWidget *box, QPushButton *button);
// The "修改人 name date" and "覆核人 name date" strip shown beside the toolbar.
QWidget *auditStrip(QWidget *parent, Dataset *dataset);

// Opens the dataset; a database error is shown to the operator and gives false.
bool openReporting(QWidget *parent, Dataset &dataset, const QString &sql, const QVariantList &values = {});
// Adds " and column >= ?" and " and column <= ?" for the period boxes that are filled.
void addPeriod(QString &sql, QVariantList &values, const QString &column, const DateMaskEdit *from,
               const DateMaskEdit *to);
// Runs check when the operator leaves a box after typing into it (not when a program filled it).
void onTypedExit(QLineEdit *box, const std::function<void()> &check);
// Approves (the current user and today) or unlocks the current record and writes it at once,
// with whatever else of the record is pending, then reads the dataset again as stored; a failure
// is reported and the change dropped.
void setApproval(QWidget *parent, Dataset &dataset, bool approve);
// The second confirmation for a document already posted as a voucher.
bool confirmPosted(QWidget *parent, bool deleting);

// An editable combo whose list is read from catlog of the company each time it drops down.
class CatlogComboBox : public DBComboBox
{
    Q_OBJECT
public:
    CatlogComboBox(const QString &catType, QWidget *parent = nullptr);
    void showPopup() override;
    void refill();

private:
    QString m_type;
};
// The clerk list: the company's operators, read again each time it drops down.
class OperatorComboBox : public DBComboBox
{
    Q_OBJECT
public:
    using DBComboBox::DBComboBox;
    void showPopup() override;
};
// The display names of the company's operators, in order; empty when unreadable.
QStringList operatorNames();

// The names of a category list of the current company, in their order; empty when unreadable.
QStringList catlogNames(const QString &type);

// One box of a form laid out from a table: caption, field of the form's dataset, kind of box,
// columns it spans, and the caption of a button at its right.
struct FormField {
    enum Kind {
        Text,     // typed text
        ReadOnly, // shown only
        Digits,   // whole or decimal number without sign
        Amount,   // signed whole amount, right-aligned
        Date,     // masked "yyyy/mm/dd"
        Time,     // masked "hh:mm"
        Memo,     // several lines
        Combo,    // typed or picked from a list
        Choice,   // one of the fixed choices
        Catlog    // typed or picked from a category list (choices holds its type)
    };
    QString caption = {};
    QString field = {};
    Kind kind = Text;
    int span = 1;
    QString button = {};      // empty: no button
    QString name = {};        // object name; the field's when empty
    QString buttonName = {};  // accessible name of the button; its caption when empty
    QStringList choices = {}; // Choice: the texts offered (stored as shown); Catlog: {type}
};
using FormRows = std::vector<std::vector<FormField>>;

// The boxes and buttons a form table made, by field.
class FormBoxes
{
public:
    QWidget *box(const QString &field) const { return m_boxes.value(field); }
    QPushButton *button(const QString &field) const { return m_buttons.value(field); }
    template <class T> T *as(const QString &field) const { return qobject_cast<T *>(box(field)); }
    DBEdit *edit(const QString &field) const { return as<DBEdit>(field); }

private:
    friend FormBoxes layoutForm(QGridLayout *, Dataset *, const FormRows &, int);
    QHash<QString, QWidget *> m_boxes;
    QHash<QString, QPushButton *> m_buttons;
};

// Lays the rows out in the grid from firstRow on, each row's fields left to right as caption and box
// (the box spanning its columns), bound to the dataset's fields; every box is known by its caption.
FormBoxes layoutForm(QGridLayout *grid, Dataset *dataset, const FormRows &rows, int firstRow = 0);

} // namespace orl

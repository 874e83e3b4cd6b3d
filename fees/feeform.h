#pragma once

#include <QString>
#include <functional>

class QColor;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace orl {

class Dataset;
class DBText;

// Layout helpers shared by the fee windows.
namespace feeform {

// A caption and its box in a grid row; the caption names the box for screen readers.
QLabel *addField(QGridLayout *grid, int row, int column, const QString &caption, QWidget *box, int span = 1);
// The coloured header panel of a document window, with a grid layout.
QFrame *headerPanel(QWidget *parent, const QColor &colour);
// A box with its button at the right ("日期", "地址").
QWidget *withButton(QWidget *parent, QWidget *box, QPushButton *button);
QPushButton *smallButton(const QString &caption, QWidget *parent, int width = 44);
// The "修改人 name date" and "覆核人 name date" strip shown beside the toolbar.
QWidget *auditStrip(QWidget *parent, Dataset *dataset);
// Approves (the current user and today) or unlocks the current record and writes it at once;
// a failure is reported and the change dropped.
void setApproval(QWidget *parent, Dataset &dataset, bool approve);
// Runs check when the operator leaves a box after typing into it (not when a program filled it).
void onTypedExit(QLineEdit *box, const std::function<void()> &check);
// Tells the operator about a refused rule ("資料錯誤", error icon).
void refuse(QWidget *parent, const QString &text);
// The second confirmation for a document already posted as a voucher.
bool confirmPosted(QWidget *parent, bool deleting);

} // namespace feeform
} // namespace orl

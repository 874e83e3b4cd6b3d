#pragma once

#include <QColor>
#include <QString>
#include <QVariantList>

namespace orl {
class Dataset;
}

class QLabel;
class QPushButton;
class QWidget;

namespace orl {

// Small pieces module forms are laid out with.

// A caption for a control; the control is its buddy and is known by the caption's text.
QLabel *captionFor(const QString &text, QWidget *buddy, QWidget *parent);
// A push button with its given name, known by its caption.
QPushButton *namedButton(const QString &name, const QString &text, QWidget *parent);
// Paints a panel's background.
void paintPanel(QWidget *panel, const QColor &colour);
// Opens the dataset; a database error is shown to the operator and gives false.
bool openReporting(QWidget *parent, Dataset &dataset, const QString &sql, const QVariantList &values = {});

} // namespace orl

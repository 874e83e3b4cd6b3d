/*
 * Provides small form helpers: captions that lend their text to their buddy as its accessible
 * name, named buttons, painted panels, and a dataset open that reports a database error to the
 * operator.
 */
#include "formparts.h"

#include "core/dataset.h"
#include "framework/dialogs.h"

#include <QLabel>
#include <QPushButton>

namespace orl {

QLabel *captionFor(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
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

void paintPanel(QWidget *panel, const QColor &colour)
{
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, colour);
    panel->setPalette(pal);
}

bool openReporting(QWidget *parent, Dataset &dataset, const QString &sql, const QVariantList &values)
{
    try {
        dataset.open(sql, values);
    } catch (const DbError &e) {
        dialogs().message(parent, QString(), e.message(), MsgIcon::Error);
        return false;
    }
    return true;
}

} // namespace orl

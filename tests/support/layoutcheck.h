#pragma once

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QStringList>
#include <QStyle>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>

namespace orl::test {

namespace detail {

inline QString describe(const QWidget *w)
{
    QString name = w->accessibleName();
    if (name.isEmpty())
        if (const auto *b = qobject_cast<const QAbstractButton *>(w))
            name = b->text();
    if (name.isEmpty())
        if (const auto *l = qobject_cast<const QLabel *>(w))
            name = l->text();
    if (name.isEmpty())
        name = w->objectName();
    return QStringLiteral("%1 \"%2\"").arg(QLatin1String(w->metaObject()->className()), name);
}

// Cells, headers and editors of a grid scroll; what lies in a scrolling area is not cut.
inline bool scrolls(const QWidget *w, const QWidget *window)
{
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea *>(p))
            return true;
    return false;
}

inline void checkShown(QWidget *window, QStringList &cut)
{
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window) || w->isWindow() || scrolls(w, window))
            continue;
        const QRect at(w->mapTo(window, QPoint(0, 0)), w->size());
        if (!window->rect().contains(at))
            cut << describe(w) + QStringLiteral(" reaches outside the window");
        if (const auto *button = qobject_cast<const QAbstractButton *>(w)) {
            // The caption and its icon need their room inside the button's margins (or as much as the
            // button itself asks for, when it asks less).
            QString text = button->text();
            text.remove(QLatin1Char('&'));
            const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
            const int margins = 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) + 4;
            const int needed = button->fontMetrics().horizontalAdvance(text) + icon + margins;
            if (!text.isEmpty() && button->width() < std::min(needed, button->sizeHint().width()))
                cut << describe(w) + QStringLiteral(" shows its text cut");
        } else if (const auto *label = qobject_cast<const QLabel *>(w)) {
            if (label->text().isEmpty() || !label->pixmap().isNull())
                continue;
            if (label->wordWrap() ? label->heightForWidth(w->width()) > w->height()
                                  : w->width() < w->minimumSizeHint().width())
                cut << describe(w) + QStringLiteral(" shows its text cut");
        }
    }
}

} // namespace detail

// The controls of a shown window that can't be read whole: a caption wider than its button or
// label, or a control reaching outside the window. Every page of its tab widgets is looked at.
inline QStringList cutWidgets(QWidget *window)
{
    QStringList cut;
    detail::checkShown(window, cut);
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
        const int current = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
            detail::checkShown(window, cut);
        }
        tabs->setCurrentIndex(current);
    }
    cut.removeDuplicates();
    return cut;
}

} // namespace orl::test

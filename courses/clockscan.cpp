#include "clockscan.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QWidget>

namespace orl {

namespace {

// Long enough after the gap of a burst that no key of it can still be on its way.
const int kPauseMs = 100;

bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

bool plain(const QKeyEvent *key)
{
    return !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

bool isCharacter(const QKeyEvent *key)
{
    const QString text = key->text();
    return plain(key) && !text.isEmpty() && text.at(0).isPrint();
}

bool isEndKey(const QKeyEvent *key)
{
    const int k = key->key();
    return plain(key) && (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Tab);
}

} // namespace

ScanCatcher::ScanCatcher(QWidget *window, QWidget *entry)
    : QObject(window)
    , m_window(window)
    , m_entry(entry)
{
    m_pause.setSingleShot(true);
    m_pause.setInterval(kPauseMs);
    connect(&m_pause, &QTimer::timeout, this, &ScanCatcher::complete);
    // The whole program's keys, for those of the window's pop-up lists as well.
    qApp->installEventFilter(this);
}

bool ScanCatcher::watches(QObject *receiver) const
{
    // Keys reach the program's window object first and then the focused control: only the
    // control's delivery counts.
    if (!receiver->isWidgetType())
        return false;
    for (auto *w = static_cast<QWidget *>(receiver); w; w = w->parentWidget()) {
        if (w == m_entry)
            return false;
        if (w == m_window)
            return true;
        // A message box of the window takes its own keys; a course list's pop-up belongs to it.
        if (w->isWindow() && w->windowType() != Qt::Popup)
            return false;
    }
    return false;
}

bool ScanCatcher::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (m_replaying || (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::MouseButtonPress))
        return false;
    if (!watches(watched))
        return false;
    if (type == QEvent::MouseButtonPress) {
        // What was typed lands where it was typed, before the click moves on.
        complete();
        return false;
    }
    auto *key = static_cast<QKeyEvent *>(event);
    if (type == QEvent::KeyRelease)
        return !m_held.empty() && isCharacter(key);
    return keyPress(watched, key);
}

bool ScanCatcher::keyPress(QObject *receiver, QKeyEvent *key)
{
    if (isModifierKey(key->key()))
        return false; // a reader presses Shift for capitals
    if (isEndKey(key) && m_burst.isScan()) {
        finish(true);
        return true;
    }
    const qint64 at = qint64(key->timestamp());
    if (!isCharacter(key) || key->isAutoRepeat() || !m_burst.continues(at))
        complete();
    if (!isCharacter(key) || key->isAutoRepeat())
        return false;
    if (m_burst.isEmpty())
        emit burstStarted();
    m_burst.hold(key->text(), at);
    m_held.push_back({receiver, std::unique_ptr<QKeyEvent>(key->clone())});
    m_pause.start();
    return true;
}

void ScanCatcher::complete()
{
    m_pause.stop();
    if (m_burst.isScan()) {
        finish(false);
        return;
    }
    m_burst.take();
    const std::vector<Held> held = std::move(m_held);
    m_held.clear();
    QScopedValueRollback replaying(m_replaying, true);
    for (const Held &h : held) {
        if (!h.receiver)
            continue;
        const QKeyEvent &p = *h.press;
        QKeyEvent press(QEvent::KeyPress, p.key(), p.modifiers(), p.nativeScanCode(), p.nativeVirtualKey(),
                        p.nativeModifiers(), p.text());
        QApplication::sendEvent(h.receiver, &press);
        if (!h.receiver)
            continue;
        QKeyEvent release(QEvent::KeyRelease, p.key(), p.modifiers(), p.nativeScanCode(), p.nativeVirtualKey(),
                          p.nativeModifiers(), p.text());
        QApplication::sendEvent(h.receiver, &release);
    }
}

void ScanCatcher::finish(bool ended)
{
    m_pause.stop();
    const QString text = m_burst.take();
    m_held.clear();
    // A course list left open would take the next keys.
    if (QWidget *popup = QApplication::activePopupWidget(); popup && watches(popup))
        popup->close();
    emit scanned(text, ended);
}

} // namespace orl

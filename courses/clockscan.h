#pragma once

#include "core/attendanceclock.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <vector>

class QKeyEvent;
class QWidget;

namespace orl {

// Takes a card reader's burst wherever the focus is in the clock window. The keys of a possible
// burst are held back from the focused control (a course list would jump to the course the digits
// name, a button would press on a space): keys at a person's pace go on to their control as typed,
// a burst goes to the quick-clocking entry as one scan. Keys typed into the entry itself pass.
class ScanCatcher : public QObject
{
    Q_OBJECT
public:
    ScanCatcher(QWidget *window, QWidget *entry);

    // The pause after the held keys has passed: typing goes on to its control, a burst without its
    // end key to the entry. The pause timer calls it.
    void complete();

signals:
    // A new burst or typing began, so the last answer no longer stands.
    void burstStarted();
    // A burst; ended when Return, Enter or Tab closed it, otherwise it still waits for one.
    void scanned(const QString &text, bool ended);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool watches(QObject *receiver) const;
    bool keyPress(QObject *receiver, QKeyEvent *key);
    void finish(bool ended);

    struct Held {
        QPointer<QObject> receiver;
        std::unique_ptr<QKeyEvent> press;
    };

    QWidget *m_window;
    QWidget *m_entry;
    attendance::ScanBurst m_burst;
    std::vector<Held> m_held;
    QTimer m_pause;
    bool m_replaying = false;
};

} // namespace orl

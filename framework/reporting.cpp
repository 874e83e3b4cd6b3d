/*
 * Turns exceptions into messages for the operator. reportFailures guards one piece of work, and
 * GuardedApplication guards every event delivery. Both pass the caught exception to a helper that
 * rethrows it and picks the message by its type.
 */
#include "reporting.h"

#include "dialogs.h"

#include "core/sqldialect.h"
#include "core/usererror.h"

#include <QWidget>

namespace orl {

namespace {

void reportCurrentException(QWidget *parent)
{
    try {
        // The bare throw rethrows the exception currently being handled, so this helper may only
        // be called from inside a catch block. The handlers are tried in order: UserError, then
        // DbError, then any std::exception.
        throw;
    } catch (const UserError &e) {
        refuse(parent, e.message());
    } catch (const DbError &e) {
        dialogs().message(parent, QString(), e.message(), MsgIcon::Error);
    } catch (const std::exception &e) {
        dialogs().message(parent, QString(), QString::fromLocal8Bit(e.what()), MsgIcon::Error);
    }
}

} // namespace

bool reportFailures(QWidget *parent, const std::function<void()> &work)
{
    try {
        work();
    } catch (const std::exception &) {
        reportCurrentException(parent);
        return false;
    }
    return true;
}

void refuse(QWidget *parent, const QString &text)
{
    dialogs().message(parent, QStringLiteral("資料錯誤"), text, MsgIcon::Error);
}

GuardedApplication::GuardedApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &) {
        // The message is parented to the receiver's top-level window; a receiver that is not a
        // widget gets an unparented message.
        QWidget *parent = receiver && receiver->isWidgetType() ? static_cast<QWidget *>(receiver)->window() : nullptr;
        reportCurrentException(parent);
    }
    // An event whose handler threw is reported to Qt as not handled.
    return false;
}

} // namespace orl

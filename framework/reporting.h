#pragma once

#include <QApplication>
#include <QString>
#include <functional>

class QWidget;

namespace orl {

// Runs work and reports what went wrong: a UserError under "資料錯誤" with the error icon, a
// database error plainly, anything else with its text. True when work finished.
bool reportFailures(QWidget *parent, const std::function<void()> &work);

// Tells the operator about a refused rule ("資料錯誤", error icon).
void refuse(QWidget *parent, const QString &text);

// The application of both programs: an exception that escapes an event handler is shown to the
// operator and the program goes on, so that pending edits are never lost with it.
class GuardedApplication : public QApplication
{
    Q_OBJECT
public:
    GuardedApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace orl

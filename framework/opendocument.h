#pragma once

#include <QString>

class QWidget;

namespace orl {

// Opens the window of a service document's kind ("銷售" the charging window, "報名" the enrolment
// window) on that document, through the launcher with its open-window and rights checks. A kind
// whose window is not there yet is told under the caller's title; another kind opens nothing.
void openServiceDocument(QWidget *parent, const QString &title, const QString &serType, const QString &serNo);

} // namespace orl

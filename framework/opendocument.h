#pragma once

#include <QString>

class QWidget;

namespace orl {

// Opens the window of a service document's kind ("銷售" the charging window, "報名" the enrolment
// window) on that document, through the launcher with its open-window and rights checks. A kind
// whose window is not there yet is told under the caller's title; another kind opens nothing.
void openServiceDocument(QWidget *parent, const QString &title, const QString &serType, const QString &serNo);
// The same for a stock document: "進貨" opens the purchase window, "進貨退回" the purchase-return
// window, with the kind handed over; a kind that no window shows is named to the operator.
bool openStockDocument(QWidget *parent, const QString &stockType, const QString &stockNo);

} // namespace orl

/*
 * Maps a document kind to the window name and program code that show it, then hands the document
 * number to openDocumentModule, which tells the operator when that window is not registered.
 * Service kinds come from two fixed pairs; stock kinds come from stockDocumentModule.
 */
#include "opendocument.h"

#include "dialogs.h"
#include "shellservices.h"

#include "core/referencedata.h"

namespace orl {

void openServiceDocument(QWidget *parent, const QString &title, const QString &serType, const QString &serNo)
{
    QString window, code;
    if (serType == QStringLiteral("銷售")) {
        window = QStringLiteral("numservice");
        code = QStringLiteral("G02");
    } else if (serType == QStringLiteral("報名")) {
        window = QStringLiteral("service");
        code = QStringLiteral("C04");
    } else {
        // Any other service kind returns quietly, with no message.
        return;
    }
    openDocumentModule(parent, title, window, code, serNo);
}

bool openStockDocument(QWidget *parent, const QString &stockType, const QString &stockNo)
{
    const QString title = QStringLiteral("調閱單據");
    const ModuleEntry *module = stockDocumentModule(stockType);
    if (!module) {
        dialogs().message(parent, title, QStringLiteral("「%1」單據沒有可調閱的畫面。").arg(stockType),
                          MsgIcon::Information);
        return false;
    }
    // The stock kind goes along as the document kind, so one window can serve both purchases and
    // returns.
    return openDocumentModule(parent, title, module->formName, module->programCode, stockNo, stockType);
}

} // namespace orl

#include "opendocument.h"

#include "shellservices.h"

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
        return;
    }
    openDocumentModule(parent, title, window, code, serNo);
}

} // namespace orl

#include "opendocument.h"

#include "dialogs.h"
#include "moduleregistry.h"
#include "shellservices.h"

#include "core/referencedata.h"

namespace orl {

namespace {

QString moduleCaption(const QString &windowName)
{
    for (const auto &m : moduleEntries())
        if (m.formName == windowName)
            return m.caption;
    return windowName;
}

} // namespace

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
    const ShellServices &shell = shellServices();
    if (!modules().has(window) || !shell.openModule) {
        dialogs().message(parent, title,
                          QStringLiteral("「%1」尚未提供，無法調閱這張單據。").arg(moduleCaption(window)),
                          MsgIcon::Information);
        return;
    }
    shell.openModule(window, code, serNo);
    if (shell.refreshBar)
        shell.refreshBar();
}

} // namespace orl

#include "core/datamodule.h"
#include "framework/dialogs.h"
#include "shell/frmsetup.h"

#include <QApplication>
#include <QDir>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("KAVRO.exe"));

    orl::TDataModule1 dataModule(QDir::currentPath());
    const bool opened = dataModule.FormCreate();
    if (!dataModule.linkError().isEmpty())
        orl::dialogs().message(nullptr, QString(), dataModule.linkError(), orl::MsgIcon::Error);
    if (!opened) {
        orl::TfrmSetup setup(&dataModule);
        setup.exec();
        if (setup.leaveRequested())
            return 0;
    }
    return 0;
}

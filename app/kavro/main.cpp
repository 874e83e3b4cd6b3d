#include "charges/charges.h"
#include "core/datamodule.h"
#include "courses/courses.h"
#include "fees/fees.h"
#include "framework/datachanges.h"
#include "framework/dialogs.h"
#include "framework/reporting.h"
#include "framework/shellservices.h"
#include "inventory/inventory.h"
#include "members/addresswizard.h"
#include "members/members.h"
#include "shell/frmsetup.h"
#include "shell/launcher.h"
#include "shell/mainform.h"
#include "shell/shellmodules.h"
#include "shell/tfavor.h"
#include "shell/tflowimage.h"
#include "vouchers/vouchers.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QLockFile>
#include <QScreen>
#include <QSettings>
#include <QTranslator>

namespace {

// One KAVRO per installation: two of them on the same database files would get in each other's way.
QString lockFilePath(const QString &programFolder)
{
    const QByteArray key = QCryptographicHash::hash(programFolder.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QDir(QDir::tempPath()).filePath(QStringLiteral("orlenta-kavro-%1.lock").arg(QString::fromLatin1(key)));
}

} // namespace

int main(int argc, char *argv[])
{
    orl::GuardedApplication app(argc, argv);
    // The folder of the program itself, wherever it is started from: a start from another folder
    // must not find (or make) a database there.
    const QString programFolder = QCoreApplication::applicationDirPath();
    QDir::setCurrent(programFolder);

    // Calendars, dates and standard dialogs in Traditional Chinese, whatever the system locale is.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan));
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qtbase_zh_TW"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTranslator);

    QLockFile lock(lockFilePath(programFolder));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(100)) {
        orl::dialogs().message(nullptr, QStringLiteral("Orlenta"),
                               QStringLiteral("Orlenta 已在執行中!\n請先關閉正在執行的程式, 再重新開啟."),
                               orl::MsgIcon::Error);
        return 1;
    }

    app.setApplicationName(QStringLiteral("KAVRO.exe"));
    app.setWindowIcon(QIcon(QDir(programFolder).filePath(QStringLiteral("pic/orlenta.png"))));

    orl::TDataModule1 dataModule(programFolder);
    bool opened = dataModule.FormCreate();
    if (!dataModule.linkError().isEmpty())
        orl::dialogs().message(nullptr, QString(), dataModule.linkError(), orl::MsgIcon::Error);
    if (!dataModule.tempWarning().isEmpty())
        orl::dialogs().message(nullptr, QString(), dataModule.tempWarning(), orl::MsgIcon::Warning);
    while (!opened) {
        if (!dataModule.openError().isEmpty())
            orl::dialogs().message(nullptr, QString(), dataModule.openError(), orl::MsgIcon::Error);
        orl::TfrmSetup setup(&dataModule);
        setup.exec();
        if (setup.leaveRequested())
            return 0;
        opened = dataModule.FormCreate();
    }

    // Module folders register their windows here, before the menu is built.
    orl::registerChargesModules();
    orl::registerCoursesModules();
    orl::registerFeesModules();
    orl::registerShellModules();
    orl::registerMembersModules();
    orl::registerAddressWizard();
    orl::registerInventoryModules();
    orl::registerVouchersModules();

    // The module windows tell each other what their saves changed; it outlives them.
    orl::DataChanges dataChanges;
    orl::shellServices().dataChanges = &dataChanges;
    orl::TMainForm mainForm(&dataModule);
    QSettings registry(QStringLiteral("ftxjvtaa"), QStringLiteral("kavro"));
    if (!mainForm.FormCreate(registry))
        return 0;
    orl::ShellServices &services = orl::shellServices();
    services.openModule = [&mainForm](const QString &window, const QString &code, const QString &kind,
                                      const QString &document) {
        mainForm.launcher()->openModule(window, code, kind, true, true, document);
    };
    services.refreshBar = [&mainForm] { mainForm.launcher()->MainMDIspeedButtonCheck(); };
    orl::registerFavouritesHandler();
    // Without a window manager maximising does nothing: take the whole screen first.
    mainForm.setGeometry(mainForm.screen()->availableGeometry());
    mainForm.showMaximized();
    orl::Tflowimage *flow = orl::Tflowimage::create(&mainForm);
    // Re-login: the new instance must not find this one's lock.
    flow->releaseInstanceLock = [&lock] { lock.unlock(); };
    return app.exec();
}

/*
 * Runs the SMS sending window as a program of its own. It fixes the working folder, the
 * Traditional Chinese locale and the Qt translation, then opens the wizard's database. It builds
 * the window from settings in the same QSettings scope the main program uses, centres the window
 * and hands it the program folder before the event loop runs. A database that won't open or a
 * window that fails to create shows an error and ends with exit code 1.
 */
#include "core/smsgateway.h"
#include "framework/dialogs.h"
#include "framework/reporting.h"
#include "smswizard/tsend_sms.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QSettings>
#include <QTranslator>

int main(int argc, char *argv[])
{
    orl::GuardedApplication app(argc, argv);
    // The hand-off file and link.txt lie beside the program, wherever it is started from.
    const QString programFolder = QCoreApplication::applicationDirPath();
    QDir::setCurrent(programFolder);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan));
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qtbase_zh_TW"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTranslator);
    app.setApplicationName(QStringLiteral("smsquill"));

    QString error;
    if (!orl::openWizardDatabase(programFolder, &error)) {
        orl::dialogs().message(nullptr, QStringLiteral("發送簡訊精靈"), QStringLiteral("資料連結錯誤\n") + error,
                               orl::MsgIcon::Error);
        return 1;
    }
    const QSettings settings(QStringLiteral("ftxjvtaa"), QStringLiteral("kavro"));
    orl::Tsend_sms window(orl::SmsSettings::read(settings));
    if (!window.FormCreate()) {
        orl::dialogs().message(nullptr, QStringLiteral("發送簡訊精靈"), QStringLiteral("資料連結錯誤"),
                               orl::MsgIcon::Error);
        return 1;
    }
    // The window's own centre is subtracted from the screen's to centre it; with no primary screen
    // it keeps its default place.
    if (const QScreen *screen = app.primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    window.show();
    window.start(programFolder);
    return app.exec();
}

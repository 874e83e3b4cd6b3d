// backup: copies the database of the program folder (the current folder) into the database
// folder's "backup" folder and tells where. "--no-dialog" reports on the standard output only.
#include "databasebackup.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTextStream>
#include <QTranslator>

int main(int argc, char *argv[])
{
    const bool quiet = argc > 1 && QByteArray(argv[1]) == "--no-dialog";
    if (quiet)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("backup"));
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qtbase_zh_TW"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTranslator);

    const orl::BackupResult result = orl::backupDatabase(QDir::currentPath());
    QTextStream(stdout) << result.message << Qt::endl;
    if (!quiet) {
        QMessageBox box(result.ok ? QMessageBox::Information : QMessageBox::Critical, QStringLiteral("資料備份"),
                        result.message, QMessageBox::Ok);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("確定"));
        box.exec();
    }
    return result.ok ? 0 : 1;
}

// transfer: copies the whole membership database from one connection to another and proves the
// copy table by table. Without arguments it opens the window, with the program folder's link.txt
// as the source. From a script:
//   transfer --from <link line or file> --to <link line or file> [--replace]
// prints the progress and each table's figures and exits non-zero on any failure.
#include "transferjob.h"
#include "transferwindow.h"

#include "core/sqldialect.h"
#include "core/usererror.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLibraryInfo>
#include <QTextStream>
#include <QTranslator>

namespace {

// Exits 2 when either endpoint cannot be parsed, before anything is opened; 1 with the reason on
// stderr when the copy fails; 0 after the per-table figures and the total.
int runFromCommandLine(const QString &from, const QString &to, bool replace, const QString &programFolder)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    QString error;
    const auto source = orl::parseEndpoint(from, &error);
    if (!source) {
        err << "來源設定錯誤: " << error << Qt::endl;
        return 2;
    }
    const auto target = orl::parseEndpoint(to, &error);
    if (!target) {
        err << "目標設定錯誤: " << error << Qt::endl;
        return 2;
    }
    try {
        const orl::TransferJob job(*source, *target, programFolder);
        QString current;
        const auto figures = job.run(
            replace,
            [&](const orl::TransferProgress &p) {
                // The callback fires many times per table; a line is printed at the first call of
                // each table and at every verifying call.
                if (p.table != current || p.verifying) {
                    current = p.table;
                    out << QStringLiteral("[%1/%2] %3 %4 筆%5")
                               .arg(p.tableIndex + 1)
                               .arg(p.tableCount)
                               .arg(p.table)
                               .arg(p.tableRows)
                               .arg(p.verifying ? QStringLiteral(" 驗證") : QString())
                        << Qt::endl;
                }
            },
            [] { return false; });
        qint64 rows = 0;
        for (const orl::TransferTable &t : figures) {
            // arg(t.table, -16) pads the name on the right to 16 columns and arg(t.rows, 10)
            // right-aligns the count in 10, so short table names line up in columns.
            out << QStringLiteral("%1\t%2\t%3").arg(t.table, -16).arg(t.rows, 10).arg(QString::fromLatin1(t.checksum))
                << Qt::endl;
            // Summed in qint64 for the total line.
            rows += t.rows;
        }
        out << QString::fromUtf8(orl::kTransferDone) << QStringLiteral(" (%1 筆)").arg(rows) << Qt::endl;
        return 0;
    } catch (const orl::UserError &e) {
        err << e.message() << Qt::endl;
    } catch (const orl::DbError &e) {
        err << e.message() << Qt::endl;
    } catch (const std::exception &e) {
        err << QString::fromStdString(e.what()) << Qt::endl;
    }
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    bool script = false;
    // argv is scanned by hand because the platform must be chosen before QApplication exists;
    // matching by prefix catches both --from x and --from=x.
    for (int i = 1; i < argc; ++i)
        script = script || QByteArray(argv[i]).startsWith("--from") || QByteArray(argv[i]).startsWith("--to");
    if (script)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("transfer"));
    QTranslator qtTranslator;
    // Qt's own texts in Traditional Chinese when the translation is installed; without it the run
    // goes on.
    if (qtTranslator.load(QStringLiteral("qtbase_zh_TW"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTranslator);
    // The executable's folder: link.txt is looked for there and the job gets it as the program
    // folder.
    const QString programFolder = QCoreApplication::applicationDirPath();

    QCommandLineParser parser;
    parser.addOption({QStringLiteral("from"), QStringLiteral("source link line or file"), QStringLiteral("link")});
    parser.addOption({QStringLiteral("to"), QStringLiteral("target link line or file"), QStringLiteral("link")});
    parser.addOption({QStringLiteral("replace"), QStringLiteral("replace the rows of a target that has some")});
    parser.process(app);
    // Either option alone starts the scripted run; the one not given is passed on as an empty
    // string.
    if (parser.isSet(QStringLiteral("from")) || parser.isSet(QStringLiteral("to")))
        return runFromCommandLine(parser.value(QStringLiteral("from")), parser.value(QStringLiteral("to")),
                                  parser.isSet(QStringLiteral("replace")), programFolder);

    QString error;
    // Without options the source is always link.txt beside the executable; if it cannot be read
    // the window never opens and the exit code is 2.
    const auto source = orl::parseEndpoint(QDir(programFolder).filePath(QStringLiteral("link.txt")), &error);
    if (!source) {
        QTextStream(stderr) << error << Qt::endl;
        return 2;
    }
    orl::TransferWindow window(*source, programFolder);
    window.show();
    return app.exec();
}

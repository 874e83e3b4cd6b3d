// Lays out a 2,000-row list report and exports it to PDF, printing how long each step takes.
// Usage: bench_report [output.pdf]
#include "report/reportlayout.h"
#include "report/reportrender.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

using namespace orl;

int main(int argc, char **argv)
{
    // An existing QT_QPA_PLATFORM is kept, so the run can use a real display; when it is empty,
    // offscreen is used.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int rowCount = 2000;

    ReportTemplate tmpl;
    QString error;
    // The template is read from the source tree; if it fails to load, its error is printed and the
    // program exits with 1.
    if (!tmpl.load(QStringLiteral(ORLENTA_SOURCE_DIR "/rep/slist1.fr3"), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QStringList cats = {QStringLiteral("才藝課程"), QStringLiteral("教材"), QStringLiteral("場地租借")};
    auto list = std::make_shared<RowListSource>(
        QStringList{"item_name", "item_cat", "ser_no", "ser_date", "ser_ip", "ser_att", "item_p"});
    // The category index i * 3 / 2000 puts rows 0–666 in the first category, 667–1333 in the
    // second and 1334–1999 in the third. Amounts step by 250 from 500 to 2000 over i % 7, and
    // members cycle through 400.
    for (int i = 0; i < rowCount; ++i)
        list->appendRow(QVariantList{QStringLiteral("兒童美術班學費 第%1期").arg(i % 12 + 1),
                                     cats[i * cats.size() / rowCount], QStringLiteral("S%1").arg(113030100 + i),
                                     QStringLiteral("2024/03/%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                                     QStringLiteral("M%1").arg(i % 400, 4, 10, QLatin1Char('0')),
                                     QStringLiteral("會員%1").arg(i % 400), 500 + (i % 7) * 250});
    ReportData data;
    data.addDataset(QStringLiteral("slist1rep1"), list);
    // A separate one-row dataset carries the title field.
    data.addDataset(
        QStringLiteral("slist1rep7"),
        RowListSource::fromMaps({QVariantMap{{QStringLiteral("comp_title"), QStringLiteral("晨光藝術教育協會")}}}));
    data.setVariable(QStringLiteral("date1"), QStringLiteral("2024/03/01"));
    data.setVariable(QStringLiteral("date2"), QStringLiteral("2024/03/31"));

    QElapsedTimer timer;
    // One timer covers layout and PDF export; the PDF time is printed as the total minus the
    // layout time.
    timer.start();
    const ReportDocument doc = layoutReport(tmpl, data);
    const qint64 layoutMs = timer.elapsed();
    QTemporaryDir dir;
    // Without an argument the PDF goes into a temporary folder that exists until main returns.
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath(QStringLiteral("bench.pdf"));
    if (!exportPdf(doc, path, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const qint64 totalMs = timer.elapsed();
    std::printf("bench_report: %d rows, %d pages: layout %lld ms, PDF %lld ms, total %lld ms (target < 2000 ms)\n",
                rowCount, int(doc.pages.size()), layoutMs, totalMs - layoutMs, totalMs);
    // Exit code 2 marks a missed target, distinct from 1 for a load or export error.
    return totalMs < 2000 ? 0 : 2;
}

// Parses a report template and lays it out over a few rows of every dataset it names: no input
// may crash, hang or exhaust memory, and a refused one says why.
#include "report/reportlayout.h"

#include <QGuiApplication>
#include <cstdlib>

namespace {

QGuiApplication &app()
{
    static int argc = 1;
    static char name[] = "fuzz_template";
    static char *argv[] = {name, nullptr};
    static QGuiApplication a(argc, argv);
    return a;
}

} // namespace

// Fontconfig keeps its font cache until the process ends, past the leak check at exit.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    app();
    using namespace orl;
    ReportTemplate t;
    QString error;
    if (!t.parse(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)), &error)) {
        if (error.isEmpty())
            std::abort(); // a refusal always says why
        return 0;
    }
    // Every dataset the bands name, with the group fields among its columns.
    QStringList fields{QStringLiteral("n")};
    for (const ReportBand &b : t.bands)
        if (!b.field.isEmpty() && !fields.contains(b.field))
            fields << b.field;
    ReportData reportData;
    for (const ReportBand &b : t.bands)
        if (!b.dataset.isEmpty() && !reportData.hasDataset(b.dataset)) {
            auto rows = std::make_shared<RowListSource>(fields);
            for (int i = 0; i < 3; ++i) {
                QVariantList values{i};
                for (int f = 1; f < fields.size(); ++f)
                    values << QStringLiteral("值%1").arg(i / 2);
                rows->appendRow(values);
            }
            reportData.addDataset(b.dataset, rows);
        }
    reportData.setBlankLabels(int(size % 7));
    LayoutOptions options;
    options.programFolder = QStringLiteral("/nonexistent");
    options.now = QDateTime(QDate(2024, 5, 1), QTime(9, 30));
    const ReportDocument doc = layoutReport(t, reportData, options);
    if (doc.pages.size() > kMaxReportPages || (doc.pages.isEmpty() && doc.error.isEmpty()))
        std::abort();
    return 0;
}

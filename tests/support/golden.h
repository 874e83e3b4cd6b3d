#pragma once

#include "report/reportlayout.h"
#include "report/reportsource.h"
#include "report/reporttemplate.h"

#include <QDateTime>
#include <QFile>
#include <QString>

namespace orl::test {

// A template of rep/ laid out with the data at a fixed print time, as its dump.
inline QString layoutDump(const QString &sourceDir, const QString &templateFile, const ReportData &data)
{
    ReportTemplate t;
    QString error;
    if (!t.load(sourceDir + QStringLiteral("/rep/") + templateFile, &error))
        return error;
    LayoutOptions options;
    options.now = QDateTime(QDate(2024, 5, 6), QTime(9, 0));
    options.programFolder = sourceDir;
    return layoutReport(t, data, options).dump();
}

// Empty when the dump equals the golden file (path), else what differs. ORLENTA_UPDATE_GOLDEN
// set writes the dump as the new golden file first.
inline QString goldenCompare(const QString &path, const QString &dump)
{
    if (qEnvironmentVariableIsSet("ORLENTA_UPDATE_GOLDEN")) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(dump.toUtf8());
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("no golden file ") + path;
    const QString want = QString::fromUtf8(f.readAll());
    return want == dump ? QString() : QStringLiteral("differs from ") + path + QLatin1Char('\n') + dump;
}

} // namespace orl::test

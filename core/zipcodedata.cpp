#include "zipcodedata.h"

#include "schema.h"
#include "sqldialect.h"

#include <QFile>
#include <QSqlError>
#include <QStringList>

namespace orl {

namespace {

// data/zipcode.csv: a heading row naming ZIPCODE columns, then plain comma-separated rows.
QList<QStringList> shippedRows(QStringList *heading)
{
    QFile file(QStringLiteral(":/data/zipcode.csv"));
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QSqlError(QStringLiteral("郵遞區號資料遺失"), file.errorString()), file.fileName());
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QList<QStringList> rows;
    for (const QString &line : lines)
        rows << line.trimmed().split(QLatin1Char(','));
    if (!rows.isEmpty())
        *heading = rows.takeFirst();
    return rows;
}

} // namespace

void insertZipcodeRows(const QSqlDatabase &db, int version)
{
    if (version != 1)
        return;
    QStringList columns;
    const QList<QStringList> rows = shippedRows(&columns);
    const QString sql = insertStatement(*findTable(QStringLiteral("ZIPCODE")), columns);
    for (const QStringList &row : rows) {
        QVariantList values;
        for (int i = 0; i < columns.size(); ++i)
            values << row.value(i);
        exec(db, sql, values);
    }
}

} // namespace orl

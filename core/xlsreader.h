#pragma once

#include "sheetreader.h"

#include <QByteArray>

namespace orl::xls {

// Reads the BIFF8 records of an Excel 97-2003 workbook, the whole .xls file given. Only what an
// import needs: sheet names and cell values (cached results for formulas). Every length and
// index is checked against what the stream holds. Throws SheetError.
QStringList sheetNames(const QByteArray &file);
SheetTable readSheet(const QByteArray &file, const QString &sheetName, const SheetLimits &limits);

} // namespace orl::xls

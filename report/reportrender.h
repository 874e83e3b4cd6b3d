#pragma once

#include "reportlayout.h"

#include <QImage>

class QPainter;
class QPrinter;

namespace orl {

// Paints one laid-out page on a painter whose device origin is the paper's top left corner.
// Fonts keep their point size on any device, so the preview, the printer and the PDF agree.
void paintPage(QPainter &painter, const ReportDocument &doc, int page);
// The page as an image at the given resolution (preview, screenshots); cutLines adds the outlines
// of a label sheet's labels, as the sheet looks before printing.
QImage renderPage(const ReportDocument &doc, int page, double dpi, bool cutLines = false);
// Writes every page to a PDF file with its text as real, searchable text and the fonts embedded.
bool exportPdf(const ReportDocument &doc, const QString &path, QString *error);
// Prints every page (or the printer's chosen range) on the printer.
bool printDocument(const ReportDocument &doc, QPrinter &printer, QString *error);

} // namespace orl

#pragma once

#include "reportsource.h"
#include "reporttemplate.h"

#include <QDateTime>
#include <QFont>
#include <QLineF>
#include <QRectF>

namespace orl {

// One object placed on a page, in millimetres from the page's top left corner.
struct LaidItem {
    ReportObject::Kind kind = ReportObject::Kind::Text;
    QString name;
    QRectF rect;
    QLineF line;  // lines
    QString text; // text; barcode: the 13 digits; picture: the resolved file
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    double fontSize = 10;
    bool bold = false;
    bool italic = false;
    QString fontFamily;
    QString frame;
    bool wrap = false;
    double lineWidth = 0.2;
    int band = -1;   // where the item comes from in the template: band index,
    int object = -1; // and object index within that band (the designer finds it by these)
};

struct ReportPage {
    QList<LaidItem> items;
};

// A report laid out into pages, ready to preview, print or export.
struct ReportDocument {
    QString title;
    QSizeF pageSize; // millimetres
    bool landscape = false;
    QList<ReportPage> pages;
    QList<QRectF> labelCells; // a label sheet's labels, for the preview's cut lines (never printed)
    QStringList warnings;     // template faults found while filling (unknown dataset, refused picture, ...)
    QString error;            // why the report was refused (a limit); it then has no pages

    // One line per item: page, kind, name, position and text; used by the golden-file tests.
    QString dump() const;
    // The topmost item of a page at a point (millimetres); null when there is none.
    const LaidItem *itemAt(int page, const QPointF &mm) const;
};

struct LayoutOptions {
    QString programFolder; // for pictures; the session's program folder when empty
    QDateTime now;         // "today" of the report; the clock when invalid
};

ReportDocument layoutReport(const ReportTemplate &tmpl, const ReportData &data, const LayoutOptions &options = {});

// The labels of a label sheet on its page, left to right, then top to bottom (millimetres).
QList<QRectF> labelCells(const ReportPageSetup &page);

// The font reports print with: the family a text asks for, falling back to the interface face
// (Traditional Chinese glyphs) for what it lacks; the interface face alone when none is asked for.
QFont reportFont(double pointSize, bool bold, bool italic = false, const QString &family = {});
// The font of a text object.
QFont objectFont(const ReportObject &o);
// Height in millimetres that a text needs in a box of the given width.
double textHeightMm(const QString &text, const QFont &font, double widthMm, bool wrap);

// Inner padding between a text and its box.
constexpr double kTextPaddingMm = 0.6;

} // namespace orl

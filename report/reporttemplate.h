#pragma once

#include <QList>
#include <QSizeF>
#include <QString>

namespace orl {

// A report template as the "rep" folder keeps it (XML, see rep/README.md). Lengths are in
// millimetres, font sizes in points.

struct ReportObject {
    enum class Kind { Text, Line, Box, Picture, Barcode };
    Kind kind = Kind::Text;
    QString name;
    double x = 0, y = 0, w = 0, h = 0; // for a line: from (x, y) to (x + w, y + h)
    QString text;                      // text content, or the expression naming a picture / barcode
    QString visible;                   // bracketed conditions that must all hold; empty = always
    // text
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    double fontSize = 10;
    bool bold = false;
    bool italic = false;
    QString fontFamily; // empty = the interface face; Chinese always falls back to it
    QString frame;      // sides drawn: any of "l", "t", "r", "b"
    bool wrap = false;
    bool grow = false;
    QString format;         // "#,##0", "0", "0.00"; empty = whole numbers without decimals
    double lineWidth = 0.2; // frames, lines and boxes
};

struct ReportBand {
    enum class Kind { Title, PageHeader, GroupHeader, Master, Detail, GroupFooter, Summary, PageFooter };
    Kind kind = Kind::Master;
    QString dataset; // master and detail
    QString field;   // group header / footer: the master field that starts a group
    double height = 0;
    QList<ReportObject> objects;
};

struct LabelSheet {
    int columns = 0; // 0 = not a label sheet
    int rows = 0;
    double width = 0; // one label
    double height = 0;
    double gapX = 0; // between labels
    double gapY = 0;
    bool active() const { return columns > 0 && rows > 0; }
};

struct ReportPageSetup {
    QString paper = QStringLiteral("A4"); // A4, A5, B5, Letter, A4Half, Custom
    bool landscape = false;
    double width = 210, height = 297; // custom paper; otherwise filled from the paper name
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    LabelSheet labels;
    QSizeF size() const; // after orientation
};

struct ReportTemplate {
    QString title;
    ReportPageSetup page;
    QList<ReportBand> bands;

    // Parses the XML text; false with a message naming the line on an error.
    bool parse(const QString &xml, QString *error);
    bool load(const QString &path, QString *error);
    QString toXml() const;

    const ReportBand *band(ReportBand::Kind kind) const;
    QList<const ReportBand *> bandsOf(ReportBand::Kind kind) const;
    const ReportBand *master() const { return band(ReportBand::Kind::Master); }
};

// What a template may ask for; a file beyond these is refused with a message naming the limit,
// before anything is laid out.
inline constexpr qint64 kMaxTemplateBytes = 1024 * 1024;
inline constexpr int kMaxLabelColumns = 100;
inline constexpr int kMaxLabelRows = 100;
inline constexpr double kMaxLengthMm = 10000; // any length, position or gap, either sign
inline constexpr double kMaxFontSize = 1000;
// Pages of one laid-out report (list reports and label sheets alike).
inline constexpr int kMaxReportPages = 10000;

QString bandKindName(ReportBand::Kind kind);
QString objectKindName(ReportObject::Kind kind);
// Width and height in portrait of a named paper size; invalid for an unknown name.
QSizeF paperSize(const QString &paper);

} // namespace orl

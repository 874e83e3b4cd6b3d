/*
 * Turns a laid-out ReportDocument into an image, a printout or a PDF. paintPage converts each
 * item's millimetre geometry with the target device's logical DPI. renderPage, exportPdf and
 * printDocument each set up a device and call it page by page. pageLayout gives the PDF and the
 * printer a zero-margin page; printers get A4 for smaller custom sizes. exportPdf then reads its
 * finished file back and patches the PDF's character-map entries in place, keeping each entry's
 * length so no other byte moves.
 */
#include "reportrender.h"

#include "core/privatefiles.h"
#include "ean13.h"

#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace orl {

namespace {

// Lays the bars out on a grid 113 modules wide (11 quiet, the symbol's 95, 7 quiet), so a 56.5 mm
// wide rect gives 0.5 mm modules. Nothing at all is drawn when ean13Modules returns an empty
// string.
void drawBarcode(QPainter &p, const QRectF &r, const QString &digits)
{
    const QString modules = ean13Modules(digits);
    if (modules.isEmpty())
        return;
    // 11 modules of quiet zone on the left hold the leading digit, 7 on the right.
    const double mw = r.width() / 113.0;
    // Normal bars stop at 80% of the height and guard bars at 88%, leaving the strip below for the
    // digits.
    const double barBottom = r.top() + r.height() * 0.80;
    const double guardBottom = r.top() + r.height() * 0.88;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (int i = 0; i < modules.size(); ++i) {
        if (modules.at(i) != QLatin1Char('1'))
            continue;
        // Modules 0–2, 45–49 and 92 onward are the start, centre and end guards, which are drawn
        // longer.
        const bool guard = i < 3 || (i >= 45 && i < 50) || i >= 92;
        p.drawRect(QRectF(r.left() + (11 + i) * mw, r.top(), mw, (guard ? guardBottom : barBottom) - r.top()));
    }
    QFont f = reportFont(10, false);
    f.setFamily(QStringLiteral("DejaVu Sans Mono"));
    f.setPixelSize(qMax(1, qRound(r.height() * 0.17)));
    p.setFont(f);
    p.setPen(Qt::black);
    const double textTop = barBottom + r.height() * 0.01;
    const double textH = r.bottom() - textTop;
    // The leading digit sits right-aligned in the left quiet zone; digits 2–7 and 8–13 are centred
    // under the two halves, which start at modules 14 and 61.
    p.drawText(QRectF(r.left(), textTop, 10 * mw, textH), Qt::AlignRight | Qt::AlignVCenter, digits.left(1));
    p.drawText(QRectF(r.left() + 14 * mw, textTop, 42 * mw, textH), Qt::AlignCenter, digits.mid(1, 6));
    p.drawText(QRectF(r.left() + 61 * mw, textTop, 42 * mw, textH), Qt::AlignCenter, digits.mid(7, 6));
}

// The code point a PDF reader should extract for a glyph that Qt's text map names by an alias.
ushort canonicalCodePoint(ushort u)
{
    // Tab is extracted as a space.
    if (u == 0x0009)
        return 0x0020;
    // In the Kangxi and CJK radical blocks, NFKC folding yields the ideograph itself, e.g. U+2F24
    // becomes U+5927. A result longer than one character, or an unchanged one, keeps the original
    // code point.
    if (u >= 0x2E80 && u <= 0x2FDF) {
        const QString n = QString(QChar(u)).normalized(QString::NormalizationForm_KC);
        if (n.size() == 1 && n.at(0).unicode() != u)
            return n.at(0).unicode();
    }
    return u;
}

// Reads the four hex digits at offset at and writes back the canonical code point as four
// upper-case hex digits, so 0009 becomes 0020 and the byte count never changes. Text that is not
// hex is left as it is.
void rewriteHex4(QByteArray &pdf, qsizetype at)
{
    bool ok = false;
    const ushort u = ushort(pdf.mid(at, 4).toUInt(&ok, 16));
    if (!ok)
        return;
    const ushort c = canonicalCodePoint(u);
    if (c != u)
        pdf.replace(at, 4, QByteArray::number(c, 16).toUpper().rightJustified(4, '0'));
}

// Qt's PDF text maps name each glyph by the lowest code point the font draws with it. With CJK
// fonts that is often a Kangxi radical (U+2F24 for 大, U+2F47 for 日), and the space glyph turns
// into a tab, so copied or searched text comes out wrong. Point those entries back at the
// characters themselves; every entry keeps its length, so the file's offsets stay valid.
void fixTextMaps(QByteArray &pdf)
{
    // Each pass handles one begincmap…endcmap block and resumes the search at its end. A block
    // with no endcmap stops the scan.
    qsizetype pos = 0;
    while ((pos = pdf.indexOf("begincmap", pos)) >= 0) {
        const qsizetype end = pdf.indexOf("endcmap", pos);
        if (end < 0)
            break;
        qsizetype lineStart = pos;
        while (lineStart < end) {
            qsizetype lineEnd = pdf.indexOf('\n', lineStart);
            if (lineEnd < 0 || lineEnd > end)
                lineEnd = end;
            const QByteArray line = pdf.mid(lineStart, lineEnd - lineStart);
            // "<g> <g> [<u> <u> ...]" (one code point per glyph), "<g> <u>" (single glyph) and
            // "<g> <g> <u>" for a range of one glyph; longer linear ranges are left alone.
            const qsizetype bracket = line.indexOf('[');
            if (bracket >= 0) {
                // Only <XXXX> tokens with exactly four hex digits (a '>' five characters on) are
                // rewritten; the offset passed is relative to the whole file.
                for (qsizetype i = line.indexOf('<', bracket); i >= 0; i = line.indexOf('<', i + 1))
                    if (i + 5 < line.size() && line.at(i + 5) == '>')
                        rewriteHex4(pdf, lineStart + i + 1);
            } else {
                const QList<QByteArray> parts = line.trimmed().split(' ');
                // A line of two tokens maps one glyph, and so does a line of three whose first two
                // are equal. For example, "<0003> <0003> <0009>" qualifies, and its last token
                // becomes <0020>.
                const bool single = parts.size() == 2 || (parts.size() == 3 && parts.at(0) == parts.at(1));
                if (single && parts.last().size() == 6 && parts.last().startsWith('<'))
                    rewriteHex4(pdf, lineStart + line.lastIndexOf('<') + 1);
            }
            lineStart = lineEnd + 1;
        }
        pos = end;
    }
}

} // namespace

// An out-of-range page paints nothing. The painter state is saved and restored, so callers keep
// their pen, brush and font from page to page.
void paintPage(QPainter &p, const ReportDocument &doc, int pageIndex)
{
    if (pageIndex < 0 || pageIndex >= doc.pages.size())
        return;
    // Separate x and y factors; at 600 dpi each is about 23.6 device units per millimetre.
    const double k = p.device()->logicalDpiX() / 25.4; // device units per millimetre
    const double ky = p.device()->logicalDpiY() / 25.4;
    auto rect = [&](const QRectF &mmRect) {
        return QRectF(mmRect.x() * k, mmRect.y() * ky, mmRect.width() * k, mmRect.height() * ky);
    };
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (const LaidItem &item : doc.pages.at(pageIndex).items) {
        // Widths are in millimetres but never below one device unit, so hairlines stay visible on
        // screen.
        QPen pen(Qt::black, qMax(1.0, item.lineWidth * k));
        pen.setCapStyle(Qt::SquareCap);
        const QRectF r = rect(item.rect);
        switch (item.kind) {
        case ReportObject::Kind::Text: {
            if (!item.text.isEmpty()) {
                p.setFont(reportFont(item.fontSize, item.bold, item.italic, item.fontFamily));
                p.setPen(Qt::black);
                // Text is inset by the full padding horizontally and by half of it vertically;
                // alignment and optional word wrap then apply inside that box.
                const QRectF inner = r.adjusted(kTextPaddingMm * k, kTextPaddingMm * ky * 0.5, -kTextPaddingMm * k,
                                                -kTextPaddingMm * ky * 0.5);
                p.drawText(inner, int(item.align) | (item.wrap ? Qt::TextWordWrap : 0), item.text);
            }
            if (!item.frame.isEmpty()) {
                p.setPen(pen);
                // frame holds any of the letters l, t, r and b; each letter draws that edge of the
                // rect.
                if (item.frame.contains(QLatin1Char('l')))
                    p.drawLine(r.topLeft(), r.bottomLeft());
                if (item.frame.contains(QLatin1Char('t')))
                    p.drawLine(r.topLeft(), r.topRight());
                if (item.frame.contains(QLatin1Char('r')))
                    p.drawLine(r.topRight(), r.bottomRight());
                if (item.frame.contains(QLatin1Char('b')))
                    p.drawLine(r.bottomLeft(), r.bottomRight());
            }
            break;
        }
        case ReportObject::Kind::Line:
            p.setPen(pen);
            p.drawLine(QPointF(item.line.x1() * k, item.line.y1() * ky),
                       QPointF(item.line.x2() * k, item.line.y2() * ky));
            break;
        case ReportObject::Kind::Box:
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
            break;
        case ReportObject::Kind::Picture: {
            // For pictures, text is an image file path, and an unreadable file draws nothing. The
            // image is scaled to fit the rect, keeping its aspect ratio, and is centred.
            const QImage img(item.text);
            if (!img.isNull()) {
                const QSizeF s = QSizeF(img.size()).scaled(r.size(), Qt::KeepAspectRatio);
                const QRectF target(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2, s.width(),
                                    s.height());
                p.setRenderHint(QPainter::SmoothPixmapTransform, true);
                p.drawImage(target, img);
            }
            break;
        }
        case ReportObject::Kind::Barcode:
            drawBarcode(p, r, item.text);
            break;
        }
    }
    p.restore();
}

QImage renderPage(const ReportDocument &doc, int page, double dpi, bool cutLines)
{
    // Converts millimetres to pixels; A4 at 96 dpi gives 794 × 1123 pixels.
    const QSize px(qRound(doc.pageSize.width() / 25.4 * dpi), qRound(doc.pageSize.height() / 25.4 * dpi));
    QImage img(px, QImage::Format_RGB32);
    // The image's dots per metre set its logical DPI, which paintPage reads for its millimetre
    // factor. They must therefore be set before painting.
    img.setDotsPerMeterX(qRound(dpi / 0.0254));
    img.setDotsPerMeterY(qRound(dpi / 0.0254));
    img.fill(Qt::white);
    QPainter p(&img);
    // Label outlines are drawn first, dashed and with 1.5 mm corners, so the page content lands on
    // top of them.
    if (cutLines && !doc.labelCells.isEmpty()) {
        const double k = dpi / 25.4;
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(QColor(0xb8, 0xc0, 0xc8), 1, Qt::DashLine));
        for (const QRectF &c : doc.labelCells)
            p.drawRoundedRect(QRectF(c.x() * k, c.y() * k, c.width() * k, c.height() * k), 1.5 * k, 1.5 * k);
    }
    paintPage(p, doc, page);
    return img;
}

static QPageLayout pageLayout(const ReportDocument &doc, bool forPrinter)
{
    // The size is given in portrait with its orientation, so printers feed the sheet the usual way.
    const QSizeF portrait = doc.landscape ? doc.pageSize.transposed() : doc.pageSize;
    QPageSize size(portrait, QPageSize::Millimeter);
    // Office printers hold A4 and may refuse an odd size: a smaller form (the half-A4 receipt) is printed
    // on A4 from its top edge.
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    // For example, a 210 × 148.5 mm form fits within the 0.5 mm tolerance and goes out on A4,
    // while sizes Qt knows as standard keep their own id. The PDF always gets the exact size.
    if (forPrinter && size.id() == QPageSize::Custom && portrait.width() <= a4.width() + 0.5 &&
        portrait.height() <= a4.height() + 0.5)
        size = QPageSize(QPageSize::A4);
    // Zero margins put the painter's origin at the paper corner, which is where paintPage expects
    // it.
    return QPageLayout(size, doc.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

bool exportPdf(const ReportDocument &doc, const QString &path, QString *error)
{
    // The writer fills the file made here, which keeps its owner-only mode.
    if (!preparePrivateFile(path, error))
        return false;
    QPdfWriter writer(path);
    // This resolution becomes the logical DPI that paintPage scales by.
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("Orlenta"));
    writer.setTitle(doc.title);
    writer.setPageLayout(pageLayout(doc, false));
    QPainter p;
    if (!p.begin(&writer)) {
        if (error)
            *error = QStringLiteral("無法寫入檔案：%1").arg(path);
        return false;
    }
    for (int i = 0; i < doc.pages.size(); ++i) {
        if (i > 0)
            writer.newPage();
        paintPage(p, doc, i);
    }
    // The file is complete only after end(), so it is read back then. An empty read counts as a
    // failure.
    QFile file(path);
    QByteArray pdf;
    if (!p.end() || !file.open(QIODevice::ReadOnly) || (pdf = file.readAll()).isEmpty()) {
        if (error)
            *error = QStringLiteral("無法寫入檔案：%1").arg(path);
        return false;
    }
    file.close();
    fixTextMaps(pdf);
    // Opening for writing truncates the file, which then gets the patched bytes (same length as
    // read). A short write is reported as an error.
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size()) {
        if (error)
            *error = QStringLiteral("無法寫入檔案：%1").arg(path);
        return false;
    }
    return true;
}

bool printDocument(const ReportDocument &doc, QPrinter &printer, QString *error)
{
    // Full-page mode places the painter's origin at the paper corner rather than at the printable
    // area.
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout(doc, true));
    printer.setDocName(doc.title);
    int from = 1, to = int(doc.pages.size());
    // Printer page numbers are 1-based, and a toPage of 0 means the last page. With 5 pages and a
    // chosen range of 2–9, pages 2 to 5 are printed.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = qMax(1, printer.fromPage());
        to = qMin(to, printer.toPage() > 0 ? printer.toPage() : to);
    }
    QPainter p;
    if (!p.begin(&printer)) {
        if (error)
            *error = QStringLiteral("無法開始列印，請檢查印表機。");
        return false;
    }
    for (int i = from; i <= to; ++i) {
        if (i > from)
            printer.newPage();
        paintPage(p, doc, i - 1);
    }
    p.end();
    return true;
}

} // namespace orl

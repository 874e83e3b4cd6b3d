#include "reportrender.h"

#include "ean13.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace orl {

namespace {

void drawBarcode(QPainter &p, const QRectF &r, const QString &digits)
{
    const QString modules = ean13Modules(digits);
    if (modules.isEmpty())
        return;
    // 11 modules of quiet zone on the left hold the leading digit, 7 on the right.
    const double mw = r.width() / 113.0;
    const double barBottom = r.top() + r.height() * 0.80;
    const double guardBottom = r.top() + r.height() * 0.88;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (int i = 0; i < modules.size(); ++i) {
        if (modules.at(i) != QLatin1Char('1'))
            continue;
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
    p.drawText(QRectF(r.left(), textTop, 10 * mw, textH), Qt::AlignRight | Qt::AlignVCenter, digits.left(1));
    p.drawText(QRectF(r.left() + 14 * mw, textTop, 42 * mw, textH), Qt::AlignCenter, digits.mid(1, 6));
    p.drawText(QRectF(r.left() + 61 * mw, textTop, 42 * mw, textH), Qt::AlignCenter, digits.mid(7, 6));
}

} // namespace

void paintPage(QPainter &p, const ReportDocument &doc, int pageIndex)
{
    if (pageIndex < 0 || pageIndex >= doc.pages.size())
        return;
    const double k = p.device()->logicalDpiX() / 25.4; // device units per millimetre
    const double ky = p.device()->logicalDpiY() / 25.4;
    auto rect = [&](const QRectF &mmRect) {
        return QRectF(mmRect.x() * k, mmRect.y() * ky, mmRect.width() * k, mmRect.height() * ky);
    };
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (const LaidItem &item : doc.pages.at(pageIndex).items) {
        QPen pen(Qt::black, qMax(1.0, item.lineWidth * k));
        pen.setCapStyle(Qt::SquareCap);
        const QRectF r = rect(item.rect);
        switch (item.kind) {
        case ReportObject::Kind::Text: {
            if (!item.text.isEmpty()) {
                p.setFont(reportFont(item.fontSize, item.bold));
                p.setPen(Qt::black);
                const QRectF inner = r.adjusted(kTextPaddingMm * k, kTextPaddingMm * ky * 0.5, -kTextPaddingMm * k,
                                                -kTextPaddingMm * ky * 0.5);
                p.drawText(inner, int(item.align) | (item.wrap ? Qt::TextWordWrap : 0), item.text);
            }
            if (!item.frame.isEmpty()) {
                p.setPen(pen);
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

QImage renderPage(const ReportDocument &doc, int page, double dpi)
{
    const QSize px(qRound(doc.pageSize.width() / 25.4 * dpi), qRound(doc.pageSize.height() / 25.4 * dpi));
    QImage img(px, QImage::Format_RGB32);
    img.setDotsPerMeterX(qRound(dpi / 0.0254));
    img.setDotsPerMeterY(qRound(dpi / 0.0254));
    img.fill(Qt::white);
    QPainter p(&img);
    paintPage(p, doc, page);
    return img;
}

static QPageLayout pageLayout(const ReportDocument &doc)
{
    // The size is given in portrait with its orientation, so printers feed the sheet the usual way.
    const QSizeF portrait = doc.landscape ? doc.pageSize.transposed() : doc.pageSize;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                       doc.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

bool exportPdf(const ReportDocument &doc, const QString &path, QString *error)
{
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("Orlenta"));
    writer.setTitle(doc.title);
    writer.setPageLayout(pageLayout(doc));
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
    if (!p.end()) {
        if (error)
            *error = QStringLiteral("無法寫入檔案：%1").arg(path);
        return false;
    }
    return true;
}

bool printDocument(const ReportDocument &doc, QPrinter &printer, QString *error)
{
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout(doc));
    printer.setDocName(doc.title);
    int from = 1, to = int(doc.pages.size());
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

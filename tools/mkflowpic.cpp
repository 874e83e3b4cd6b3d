// Draws the pictures of the flow launcher and the favourites window into a folder:
// backup.jpg, dsb<n>01.png / dsb<n>02.png, favor.png, logout0/1.png, exit0/1.png, icon0-1.png ...
// icon3-1.png, favorbtn.png and myfavor.png. Run: mkflowpic <folder>
#include "shell/flowlayout.h"

#include <QDir>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace fl = orl::flowlayout;
namespace fv = orl::favorlayout;

namespace {

// Builds the font for every caption in this tool. The size is set in pixels rather than points, so
// text takes the same number of image pixels whatever the screen DPI. Full hinting snaps the
// glyphs to the pixel grid.
QFont face(int pixelSize, bool bold = false)
{
    QFont f(QStringLiteral("Noto Sans CJK TC"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

// Premultiplied ARGB filled with transparent, so tiles, buttons and icons keep see-through corners
// and shadows when saved as PNG.
QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// Turns on smoothing for shapes, text and scaled pixmaps; every picture function calls it right
// after opening its painter.
void smooth(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
}

// --- Pictograms, drawn in a 40 × 40 box ---------------------------------------------------------

void person(QPainter &p, QPointF at, qreal s)
{
    // The head is a circle of radius 6·s centred 9·s above the anchor, and the body a 22·s × 16·s
    // rounded rectangle starting 1·s above it. With s = 0.7 the figure reaches 10.5 above and
    // below the anchor. It draws with whatever pen and brush the caller set.
    p.drawEllipse(at + QPointF(0, -9 * s), 6 * s, 6 * s);
    QPainterPath body;
    body.addRoundedRect(QRectF(at.x() - 11 * s, at.y() - 1 * s, 22 * s, 16 * s), 8 * s, 8 * s);
    p.drawPath(body);
}

// The save, translate and scale map a 40 × 40 design grid onto box, so a 36 × 36 box scales by
// 0.9. The closing restore hands the caller back its pen, brush, font and transform. ink is the
// drawing colour and paper cuts holes back to the background colour; a number with no case draws
// nothing.
void glyph(QPainter &p, int number, const QRectF &box, const QColor &ink, const QColor &paper)
{
    p.save();
    p.translate(box.topLeft());
    p.scale(box.width() / 40.0, box.height() / 40.0);
    // Stroke width 3 is in grid units, so it scales with the box like the shapes do.
    const QPen line(ink, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // Cases that share a body (17/13, 4/5, 19/24, 25/8) fall into one block and branch on number
    // inside it.
    switch (number) {
    case 18: // member card
        p.setPen(line);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(3, 8, 34, 25), 4, 4);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        person(p, QPointF(13, 21), 0.7);
        p.drawRect(QRectF(22, 15, 11, 3));
        p.drawRect(QRectF(22, 21, 11, 3));
        p.drawRect(QRectF(22, 27, 7, 3));
        break;
    case 17: // calendar with a tick
    case 13: // clock
        if (number == 17) {
            p.setPen(line);
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(5, 8, 30, 27), 3, 3);
            p.drawLine(QPointF(5, 15), QPointF(35, 15));
            p.drawLine(QPointF(12, 4), QPointF(12, 10));
            p.drawLine(QPointF(28, 4), QPointF(28, 10));
            p.drawPolyline(QPolygonF({QPointF(13, 25), QPointF(18, 30), QPointF(27, 20)}));
        } else {
            p.setPen(line);
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(20, 21), 15, 15);
            p.drawLine(QPointF(20, 21), QPointF(20, 11));
            p.drawLine(QPointF(20, 21), QPointF(27, 25));
        }
        break;
    case 10: // magnifier over a person
        person(p, QPointF(16, 20), 0.7);
        p.setPen(line);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(18, 18), 12, 12);
        p.drawLine(QPointF(27, 27), QPointF(36, 36));
        break;
    case 12: // phone with bars
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(4, 6, 14, 28), 3, 3);
        p.setBrush(paper);
        p.drawRect(QRectF(7, 10, 8, 16));
        p.setBrush(ink);
        p.drawRect(QRectF(22, 24, 4, 10));
        p.drawRect(QRectF(28, 17, 4, 17));
        p.drawRect(QRectF(34, 10, 4, 24));
        break;
    case 4: // agreement with a coin
    case 5: // coins into a box
        p.setPen(line);
        p.setBrush(Qt::NoBrush);
        if (number == 4) {
            p.drawRoundedRect(QRectF(6, 4, 22, 30), 2, 2);
            p.drawLine(QPointF(11, 12), QPointF(23, 12));
            p.drawLine(QPointF(11, 18), QPointF(23, 18));
        } else {
            p.drawRoundedRect(QRectF(4, 20, 32, 15), 3, 3);
            p.drawLine(QPointF(14, 26), QPointF(26, 26));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        // The coin sits at (29, 28) for 4 and at (20, 10) for 5. The 18 × 18 text box below is
        // placed so its centre falls on the same point: 20 + 9 = 29, 19 + 9 = 28, and 11 + 9 = 20,
        // 1 + 9 = 10.
        p.drawEllipse(number == 4 ? QPointF(29, 28) : QPointF(20, 10), 9, 9);
        // The text pen is paper, so the dollar sign reads as a cut-out in the filled coin.
        p.setPen(QPen(paper, 2.5));
        p.setFont(face(12, true));
        p.drawText(QRectF(number == 4 ? 20 : 11, number == 4 ? 19 : 1, 18, 18), Qt::AlignCenter, QStringLiteral("$"));
        break;
    case 19: // bar chart
    case 24:
        // The bars use the ink brush set before the switch; only the base line uses the stroke
        // pen.
        p.drawRect(QRectF(6, 22, 7, 13));
        p.drawRect(QRectF(16, 12, 7, 23));
        p.drawRect(QRectF(26, 5, 7, 30));
        p.setPen(line);
        p.drawLine(QPointF(3, 36), QPointF(37, 36));
        if (number == 24) {
            p.setPen(Qt::NoPen);
            p.setBrush(paper);
            // Number 24 adds a paper dot centred on the top of the tallest bar, which spans x
            // 26–33 with its top at 5.
            p.drawEllipse(QPointF(29.5, 10), 2.5, 2.5);
        }
        break;
    case 9: // pie chart with a person
    {
        // Angles are in sixteenths of a degree, counter-clockwise from three o'clock. The first
        // pie covers 90° to 360°. The lighter quarter from 0° to 90° is drawn in a box shifted 3
        // right and 2 up, so it looks pulled out.
        p.drawPie(QRectF(3, 5, 28, 28), 90 * 16, 270 * 16);
        p.setBrush(ink.lighter(140));
        p.drawPie(QRectF(6, 3, 28, 28), 0, 90 * 16);
        p.setBrush(ink);
        person(p, QPointF(31, 28), 0.5);
        break;
    }
    case 6: // open book
    {
        p.setPen(line);
        p.setBrush(Qt::NoBrush);
        QPainterPath book;
        book.moveTo(20, 10);
        book.cubicTo(14, 6, 8, 6, 3, 8);
        book.lineTo(3, 33);
        book.cubicTo(8, 31, 14, 31, 20, 35);
        book.cubicTo(26, 31, 32, 31, 37, 33);
        book.lineTo(37, 8);
        book.cubicTo(32, 6, 26, 6, 20, 10);
        book.lineTo(20, 35);
        p.drawPath(book);
        break;
    }
    case 20: // clipboard with a pen
        p.setPen(line);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(6, 7, 22, 29), 3, 3);
        p.drawLine(QPointF(11, 16), QPointF(22, 16));
        p.drawLine(QPointF(11, 22), QPointF(20, 22));
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawRoundedRect(QRectF(12, 3, 10, 7), 2, 2);
        // The pen is drawn rotated 35° about (30, 22); the inner save and restore keep that
        // rotation away from any later shape.
        p.save();
        p.translate(30, 22);
        p.rotate(35);
        p.drawRect(QRectF(-2.5, -14, 5, 22));
        p.drawPolygon(QPolygonF({QPointF(-2.5, 8), QPointF(2.5, 8), QPointF(0, 13)}));
        p.restore();
        break;
    case 25: // list with ticks
    case 8:  // group of people
        if (number == 25) {
            p.setPen(line);
            for (int i = 0; i < 3; ++i) {
                // Rows sit at y 9, 20 and 31. Each row has a tick from x 4 to 12 and a line from
                // 17 to 36.
                const qreal y = 9 + i * 11;
                p.drawPolyline(QPolygonF({QPointF(4, y), QPointF(7, y + 3), QPointF(12, y - 3)}));
                p.drawLine(QPointF(17, y), QPointF(36, y));
            }
        } else {
            // The two side figures are lighter and smaller. The front one is drawn last so it
            // overlaps them.
            p.setBrush(ink.lighter(135));
            person(p, QPointF(10, 22), 0.65);
            person(p, QPointF(30, 22), 0.65);
            p.setBrush(ink);
            person(p, QPointF(20, 24), 0.85);
        }
        break;
    case 7: // flag
        p.setPen(line);
        p.drawLine(QPointF(9, 4), QPointF(9, 37));
        p.setPen(Qt::NoPen);
        // The pole is a stroke and the pennant a filled triangle, so the pen is dropped before the
        // polygon.
        p.drawPolygon(QPolygonF({QPointF(10, 5), QPointF(34, 11), QPointF(10, 21)}));
        break;
    case 2: // price tag
    {
        QPainterPath tag;
        tag.moveTo(4, 18);
        tag.lineTo(18, 4);
        tag.lineTo(35, 4);
        tag.lineTo(35, 21);
        tag.lineTo(21, 35);
        tag.closeSubpath();
        // The tag is filled in ink and its hole punched with paper.
        p.drawPath(tag);
        p.setBrush(paper);
        p.drawEllipse(QPointF(28, 11), 3, 3);
        break;
    }
    case 11: // wallet
        p.drawRoundedRect(QRectF(3, 10, 32, 24), 4, 4);
        p.setBrush(paper);
        p.drawRoundedRect(QRectF(24, 17, 14, 10), 3, 3);
        p.setBrush(ink);
        p.drawEllipse(QPointF(29, 22), 2, 2);
        p.drawRect(QRectF(7, 5, 20, 4));
        break;
    case 27: // cash register
        p.drawRoundedRect(QRectF(4, 20, 32, 15), 2, 2);
        p.drawRect(QRectF(10, 12, 20, 8));
        p.setBrush(paper);
        // A paper slot is cut into the display body, and three paper keys into the base at x 9, 18
        // and 27.
        p.drawRect(QRectF(13, 14, 14, 4));
        p.setBrush(ink);
        p.drawRect(QRectF(16, 4, 8, 8));
        p.setBrush(paper);
        for (int i = 0; i < 3; ++i)
            p.drawRect(QRectF(9 + i * 9, 25, 5, 3));
        break;
    default:
        break;
    }
    p.restore();
}

// --- Module pictures ----------------------------------------------------------------------------

QString captionOf(int number)
{
    // Linear search of kSteps; an unknown number yields an empty caption, which draws no text.
    for (const fl::Step &s : fl::kSteps)
        if (s.number == number)
            return QString::fromUtf8(s.caption);
    return QString();
}

// Normal: a calm blue tile. Lit: the same tile in warm light, clearly brighter.
QImage moduleTile(int number, bool lit)
{
    // The tile rectangle leaves 2 px round the sides and top and 3 px below, which is room for the
    // shadow drawn 2 px lower.
    QImage img = canvas(fl::kTileWidth, fl::kTileHeight);
    QPainter p(&img);
    smooth(p);
    const QRectF r(2, 2, fl::kTileWidth - 4, fl::kTileHeight - 5);
    // Shadow.
    p.setPen(Qt::NoPen);
    // The shadow is drawn first so the tile body covers all of it except the offset strip.
    p.setBrush(QColor(0, 0, 0, lit ? 50 : 40));
    p.drawRoundedRect(r.translated(0, 2), 12, 12);
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    if (lit) {
        fill.setColorAt(0, QColor(255, 252, 226));
        fill.setColorAt(1, QColor(255, 214, 110));
    } else {
        fill.setColorAt(0, QColor(78, 122, 176));
        fill.setColorAt(1, QColor(44, 82, 134));
    }
    p.setBrush(fill);
    p.setPen(QPen(lit ? QColor(245, 160, 30) : QColor(30, 60, 104), lit ? 2.5 : 1.5));
    p.drawRoundedRect(r, 12, 12);
    // Sheen on the upper half.
    QLinearGradient sheen(r.topLeft(), QPointF(r.left(), r.center().y()));
    sheen.setColorAt(0, QColor(255, 255, 255, lit ? 150 : 70));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sheen);
    // The sheen stops at the vertical middle of the tile. It is inset 3 px, with radius 9 so it
    // follows the 12 px corner at that inset.
    p.drawRoundedRect(r.adjusted(3, 3, -3, -r.height() / 2), 9, 9);

    // Ink and paper change with the state so the glyph stays readable on either fill.
    const QColor ink = lit ? QColor(176, 84, 0) : QColor(255, 255, 255);
    const QColor paper = lit ? QColor(255, 238, 170) : QColor(58, 100, 152);
    // The glyph box is 36 × 36, centred horizontally at y 8; the caption rectangle below starts at
    // y 48.
    glyph(p, number, QRectF(fl::kTileWidth / 2.0 - 18, 8, 36, 36), ink, paper);
    const QString caption = captionOf(number);
    // Captions longer than four characters drop from 16 to 14 px so they fit the tile width.
    p.setFont(face(caption.size() > 4 ? 14 : 16, true));
    p.setPen(lit ? QColor(90, 40, 0) : QColor(255, 255, 255));
    p.drawText(QRectF(2, 48, fl::kTileWidth - 4, 28), Qt::AlignCenter, caption);
    p.end();
    return img;
}

// --- Buttons of the bottom band ---------------------------------------------------------------

QImage pillButton(const QSize &size, const QString &caption, const QColor &top, const QColor &bottom, bool pressed,
                  int symbol)
{
    // size is the whole image. r leaves 2 px on each side and 4 px below the body for the shadow.
    // When pressed, the body moves 2 px down, loses its shadow and gets an upside-down gradient,
    // so it looks pushed in. With a 160 × 50 image, r is 156 × 44 at (2, 2), which gives an end
    // radius of 22.
    QImage img = canvas(size.width(), size.height());
    QPainter p(&img);
    smooth(p);
    const QRectF r = QRectF(QPointF(2, 2), QSizeF(size) - QSizeF(4, 6)).translated(0, pressed ? 2 : 0);
    p.setPen(Qt::NoPen);
    if (!pressed) {
        p.setBrush(QColor(0, 0, 0, 60));
        p.drawRoundedRect(r.translated(0, 3), r.height() / 2, r.height() / 2);
    }
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, pressed ? bottom : top);
    fill.setColorAt(1, pressed ? top.darker(110) : bottom);
    p.setBrush(fill);
    p.setPen(QPen(bottom.darker(140), 1.5));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    // Symbol in a white disc at the left.
    const QPointF c(r.left() + r.height() / 2, r.center().y());
    const qreal rad = r.height() / 2 - 7;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawEllipse(c, rad, rad);
    p.setPen(QPen(bottom.darker(120), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (symbol == 0) { // star
        QPolygonF star;
        // Ten points, 36° apart and starting straight up, alternate between the full radius and
        // 0.45 of it to form a five-pointed star.
        for (int i = 0; i < 10; ++i) {
            const qreal a = -M_PI / 2 + i * M_PI / 5;
            const qreal len = (i % 2 ? 0.45 : 1.0) * (rad - 3);
            star << c + QPointF(std::cos(a) * len, std::sin(a) * len);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(240, 170, 20));
        p.drawPolygon(star);
    } else if (symbol == 1) { // circular arrow: log in again
        const QRectF arc(c.x() - rad + 6, c.y() - rad + 6, 2 * rad - 12, 2 * rad - 12);
        // The arc runs from 60° through 280° and leaves the gap between 340° and 60°. tip is the
        // point at 60°, with y subtracted because image y grows downward. The two short strokes
        // from tip form the arrowhead.
        p.drawArc(arc, 60 * 16, 280 * 16);
        const QPointF tip(arc.center().x() + arc.width() / 2 * std::cos(M_PI / 3),
                          arc.center().y() - arc.height() / 2 * std::sin(M_PI / 3));
        p.drawLine(tip, tip + QPointF(-1, -7));
        p.drawLine(tip, tip + QPointF(7, 1));
    } else { // power sign: exit
        // The arc spans from 120° round to 60° and leaves a 60° gap at the top. The vertical
        // stroke runs through that gap, from near the disc edge down to 2 px above the centre.
        p.drawArc(QRectF(c.x() - rad + 6, c.y() - rad + 6, 2 * rad - 12, 2 * rad - 12), 120 * 16, 300 * 16);
        p.drawLine(c + QPointF(0, -rad + 4), c + QPointF(0, -2));
    }
    // The caption takes the largest size that fits beside the symbol.
    const QRectF text(r.left() + r.height() - 6, r.top(), r.width() - r.height() - 2, r.height());
    int pixels = 19;
    // Shrinks from 19 px one step at a time. It stops at 11 even if the caption is still wider, so
    // an overlong caption is drawn at 11 px and may overflow.
    while (pixels > 11 && QFontMetricsF(face(pixels, true)).horizontalAdvance(caption) > text.width())
        --pixels;
    p.setPen(Qt::white);
    p.setFont(face(pixels, true));
    p.drawText(text, Qt::AlignCenter, caption);
    p.end();
    return img;
}

// --- Help centre --------------------------------------------------------------------------------

QImage helpIcon(int which)
{
    // Index 0 is the large help button sized by kHelpOpen; 1 to 3 are the smaller items. which
    // picks the colour, symbol and caption from four-entry tables.
    const bool main = which == 0;
    const QSize size = main ? fl::kHelpOpen.size() : QSize(fl::kHelpItemWidth, fl::kHelpItemHeight);
    QImage img = canvas(size.width(), size.height());
    QPainter p(&img);
    smooth(p);
    static const QColor colours[] = {QColor(40, 130, 110), QColor(52, 110, 190), QColor(200, 110, 40),
                                     QColor(140, 80, 170)};
    const QColor base = colours[which];
    // The badge centre is at y 22 with radius 19, so it spans y 3 to 41 and leaves y 44 onward for
    // the caption.
    const QPointF c(size.width() / 2.0, 22);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 45));
    p.drawEllipse(c + QPointF(0, 2), 19, 19);
    // The gradient's centre is offset up and to the left, so the badge looks lit from that side.
    QRadialGradient fill(c + QPointF(-6, -6), 24);
    fill.setColorAt(0, base.lighter(150));
    fill.setColorAt(1, base);
    p.setBrush(fill);
    p.drawEllipse(c, 19, 19);
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (which) {
    case 0: // question mark
        p.setFont(face(26, true));
        p.drawText(QRectF(c.x() - 19, c.y() - 21, 38, 40), Qt::AlignCenter, QStringLiteral("?"));
        break;
    case 1: // disk: backup
        // A disk shape: a square, plus a shutter notch at the top formed by three strokes.
        p.drawRoundedRect(QRectF(c.x() - 10, c.y() - 10, 20, 20), 2, 2);
        p.drawLine(c + QPointF(-5, -10), c + QPointF(-5, -4));
        p.drawLine(c + QPointF(-5, -4), c + QPointF(5, -4));
        p.drawLine(c + QPointF(5, -4), c + QPointF(5, -10));
        break;
    case 2: // speech bubbles: forum
        p.drawRoundedRect(QRectF(c.x() - 12, c.y() - 10, 17, 12), 4, 4);
        p.drawRoundedRect(QRectF(c.x() - 3, c.y() - 2, 16, 12), 4, 4);
        break;
    default: // graduation cap: tutorial
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({c + QPointF(-13, -3), c + QPointF(0, -10), c + QPointF(13, -3), c + QPointF(0, 4)}));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(c.x() - 8, c.y() - 6, 16, 14), 180 * 16, 180 * 16);
        break;
    }
    static const char *captions[] = {"協助中心", "資料備份", "線上討論區", "新手教學"};
    const QString caption = QString::fromUtf8(captions[which]);
    // Captions longer than four characters use 11 px instead of 12.
    p.setFont(face(caption.size() > 4 ? 11 : 12, true));
    p.setPen(QColor(30, 50, 80));
    p.drawText(QRectF(0, 44, size.width(), 18), Qt::AlignCenter, caption);
    p.end();
    return img;
}

// --- Backgrounds --------------------------------------------------------------------------------

void arrow(QPainter &p, QPointF from, QPointF to, const QColor &colour)
{
    // The shaft stops 6 px before to, so its round cap hides under the head. The head reaches 11
    // px back along x only, so the arrow only points rightward and expects from and to to share a
    // y.
    p.setPen(QPen(colour, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to - QPointF(6, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(QPolygonF({to, to + QPointF(-11, -7), to + QPointF(-11, 7)}));
}

// An opaque RGB32 image that the first gradient covers entirely, so it needs no clearing; main
// saves it as the JPEG.
QImage flowBackground()
{
    QImage img(fl::kWidth, fl::kHeight, QImage::Format_RGB32);
    QPainter p(&img);
    smooth(p);
    QLinearGradient paper(0, 0, 0, fl::kHeight);
    paper.setColorAt(0, QColor(246, 249, 253));
    paper.setColorAt(1, QColor(226, 236, 247));
    p.fillRect(img.rect(), paper);

    // Header.
    QLinearGradient head(0, 0, fl::kWidth, 0);
    head.setColorAt(0, QColor(24, 62, 110));
    head.setColorAt(1, QColor(38, 122, 160));
    // The header band is 66 px tall. The title and hint are placed right of kLogo, which leaves
    // the logo's area blank.
    p.fillRect(QRect(0, 0, fl::kWidth, 66), head);
    p.setPen(Qt::white);
    p.setFont(face(26, true));
    p.drawText(QRect(fl::kLogo.right() + 16, 8, 400, 50), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("每日工作流程"));
    p.setPen(QColor(255, 255, 255, 190));
    p.setFont(face(14));
    p.drawText(QRect(fl::kLogo.right() + 200, 12, 360, 46), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("依步驟點選圖示，開啟對應的作業"));

    static const QColor laneColours[] = {QColor(70, 140, 200), QColor(60, 160, 120), QColor(150, 100, 190),
                                         QColor(210, 120, 60)};
    // Each lane gets a faint tint of its colour (alpha 26), a solid label block 92 px wide inset 6
    // px, and the places of its own steps.
    for (int lane = 0; lane < fl::kLaneCount; ++lane) {
        const QRect l = fl::laneRect(lane);
        const QColor c = laneColours[lane];
        p.setPen(QPen(c.lighter(130), 1.5));
        p.setBrush(QColor(c.red(), c.green(), c.blue(), 26));
        p.drawRoundedRect(l, 14, 14);
        // Lane label: a coloured block at the left.
        const QRectF label(l.left() + 6, l.top() + 6, 92, l.height() - 12);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(label, 10, 10);
        p.setPen(Qt::white);
        p.setFont(face(18, true));
        p.drawText(label, Qt::AlignCenter, QString::fromUtf8(fl::kLaneCaptions[lane]));

        // Places of the steps and the arrows between them.
        for (const fl::Step &s : fl::kSteps) {
            if (s.lane != lane)
                continue;
            // The place is the tile rectangle grown 5 px on each side, so a tile image laid on
            // tileRect sits inside the dashed frame.
            const QRectF place = QRectF(fl::tileRect(s.lane, s.slot)).adjusted(-5, -5, 5, 5);
            p.setPen(QPen(c, 1.5, Qt::DashLine));
            p.setBrush(QColor(255, 255, 255, 170));
            p.drawRoundedRect(place, 15, 15);
            // Step number in a small disc above the place's corner.
            const QPointF disc(place.left() + 6, place.top() + 6);
            p.setPen(Qt::NoPen);
            p.setBrush(c.darker(115));
            p.drawEllipse(disc, 11, 11);
            p.setPen(Qt::white);
            p.setFont(face(12, true));
            // slot counts from 0, so the disc shows slot + 1.
            p.drawText(QRectF(disc.x() - 11, disc.y() - 11, 22, 22), Qt::AlignCenter, QString::number(s.slot + 1));
            // An arrow is drawn only when this lane holds a step at the next slot and
            // fl::endsChain does not exclude this step number.
            const bool hasNext = std::any_of(std::begin(fl::kSteps), std::end(fl::kSteps), [&](const fl::Step &o) {
                return o.lane == s.lane && o.slot == s.slot + 1;
            });
            if (hasNext && !fl::endsChain(s.number)) {
                const QRect from = fl::tileRect(s.lane, s.slot);
                // The arrow starts 8 px right of the tile. Its tip lies at from.right() +
                // kSlotStep − kTileWidth − 6. Since QRect::right() is left + width − 1, that is 7
                // px left of a tile starting kSlotStep further right.
                arrow(p, QPointF(from.right() + 8, from.center().y()),
                      QPointF(from.right() + fl::kSlotStep - fl::kTileWidth - 6, from.center().y()), c.darker(110));
            }
        }
    }

    // Bottom band.
    const QRect band(0, fl::kBandTop, fl::kWidth, fl::kHeight - fl::kBandTop);
    // The band runs from kBandTop to the bottom edge, and a 1 px line marks its top.
    QLinearGradient foot(band.topLeft(), band.bottomLeft());
    foot.setColorAt(0, QColor(214, 226, 240));
    foot.setColorAt(1, QColor(190, 208, 230));
    p.fillRect(band, foot);
    p.setPen(QPen(QColor(160, 182, 210), 1));
    p.drawLine(band.topLeft(), band.topRight());
    p.end();
    return img;
}

QImage favouritesBackground()
{
    // Built the same opaque way as the flow background, with warm colours and an 82 px header.
    QImage img(fv::kWidth, fv::kHeight, QImage::Format_RGB32);
    QPainter p(&img);
    smooth(p);
    QLinearGradient paper(0, 0, 0, fv::kHeight);
    paper.setColorAt(0, QColor(252, 248, 236));
    paper.setColorAt(1, QColor(240, 230, 206));
    p.fillRect(img.rect(), paper);
    QLinearGradient head(0, 0, fv::kWidth, 0);
    head.setColorAt(0, QColor(150, 70, 20));
    head.setColorAt(1, QColor(214, 140, 40));
    p.fillRect(QRect(0, 0, fv::kWidth, 82), head);
    // A large star beside the title.
    QPolygonF star;
    const QPointF c(48, 41);
    // Ten points with outer radius 25 and inner radius 11, centred at (48, 41), so the star sits
    // vertically centred in the 82 px header.
    for (int i = 0; i < 10; ++i) {
        const qreal a = -M_PI / 2 + i * M_PI / 5;
        const qreal len = i % 2 ? 11 : 25;
        star << c + QPointF(std::cos(a) * len, std::sin(a) * len);
    }
    p.setPen(QPen(QColor(255, 255, 255, 200), 2));
    p.setBrush(QColor(255, 214, 60));
    p.drawPolygon(star);
    p.setPen(Qt::white);
    p.setFont(face(30, true));
    p.drawText(QRect(84, 0, 300, 82), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("我的最愛"));
    // Faint places of the fifteen buttons.
    p.setPen(QPen(QColor(214, 190, 150), 1, Qt::DashLine));
    p.setBrush(QColor(255, 255, 255, 90));
    // Five rows of three places, each a buttonRect grown 3 px, marking where the favourite buttons
    // go.
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 3; ++column)
            p.drawRoundedRect(QRectF(fv::buttonRect(row, column)).adjusted(-3, -3, 3, 3), 12, 12);
    p.end();
    return img;
}

QImage favouriteButton()
{
    QImage img = canvas(fv::kButtonWidth, fv::kButtonHeight);
    QPainter p(&img);
    smooth(p);
    // Same inset as the tiles: 2 px round the body and 4 px below for the shadow, which is offset
    // by 3.
    const QRectF r(2, 2, fv::kButtonWidth - 4, fv::kButtonHeight - 6);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawRoundedRect(r.translated(0, 3), 12, 12);
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, QColor(255, 255, 255));
    fill.setColorAt(1, QColor(222, 234, 248));
    p.setBrush(fill);
    p.setPen(QPen(QColor(120, 150, 190), 1.5));
    p.drawRoundedRect(r, 12, 12);
    // A gold band at the left edge.
    QPainterPath outline;
    // Inset by 0.75, half the 1.5 px border, so the clip follows the border's inner edge. The gold
    // band keeps the rounded left corners without covering the border.
    outline.addRoundedRect(r.adjusted(0.75, 0.75, -0.75, -0.75), 12, 12);
    p.setClipPath(outline);
    p.fillRect(QRectF(r.left(), r.top(), 12, r.height()), QColor(232, 170, 40));
    p.end();
    return img;
}

bool save(const QImage &img, const QDir &dir, const QString &name)
{
    // A null format lets Qt pick the format from the suffix. JPEG files are written at quality 92,
    // others at the default (-1).
    return img.save(dir.filePath(name), nullptr, name.endsWith(QLatin1String(".jpg")) ? 92 : -1);
}

} // namespace

int main(int argc, char *argv[])
{
    // Choosing the offscreen platform before QGuiApplication is built lets the tool render fonts
    // without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Exit code 2 means no output folder was given.
    if (argc < 2)
        return 2;
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    bool ok = save(flowBackground(), dir, QStringLiteral("backup.jpg"));
    for (const fl::Step &s : fl::kSteps) {
        // Each save comes before && so a failure never skips later files. ok turns false once any
        // save fails, and main then returns 1. The number and suffix go in as separate arguments
        // because a literal 01 right after %1 would be read as placeholder %10; step 18 gives
        // dsb1801.png and dsb1802.png.
        ok = save(moduleTile(s.number, false), dir,
                  QStringLiteral("dsb%1%2.png").arg(s.number).arg(QStringLiteral("01"))) &&
             ok;
        ok = save(moduleTile(s.number, true), dir,
                  QStringLiteral("dsb%1%2.png").arg(s.number).arg(QStringLiteral("02"))) &&
             ok;
    }
    const QColor gold(250, 196, 70), goldDark(214, 130, 20);
    ok = save(pillButton(fl::kFavourites.size(), QStringLiteral("我的最愛"), gold, goldDark, false, 0), dir,
              QStringLiteral("favor.png")) &&
         ok;
    const QColor blue(96, 150, 214), blueDark(40, 88, 150);
    const QColor red(232, 110, 96), redDark(170, 50, 40);
    // pressed 0 and 1 give the up and down pictures, for example logout0.png and logout1.png.
    for (int pressed = 0; pressed < 2; ++pressed) {
        ok = save(pillButton(fl::kLogout.size(), QStringLiteral("重新登入"), blue, blueDark, pressed, 1), dir,
                  QStringLiteral("logout%1.png").arg(pressed)) &&
             ok;
        ok = save(pillButton(fl::kExit.size(), QStringLiteral("離開"), red, redDark, pressed, 2), dir,
                  QStringLiteral("exit%1.png").arg(pressed)) &&
             ok;
    }
    // Writes icon0-1.png to icon3-1.png, one for each help icon.
    for (int i = 0; i < 4; ++i)
        ok = save(helpIcon(i), dir, QStringLiteral("icon%1-1.png").arg(i)) && ok;
    ok = save(favouriteButton(), dir, QStringLiteral("favorbtn.png")) && ok;
    ok = save(favouritesBackground(), dir, QStringLiteral("myfavor.png")) && ok;
    return ok ? 0 : 1;
}

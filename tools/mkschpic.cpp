// Draws pic/sch.jpg, the background of today's to-do list: a desk calendar page and a check list
// at the left, a soft sky above, leaving the right side calm for the list. Run: mkschpic <output.jpg>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 2;

    // A fixed 640 × 420 opaque canvas that the sky gradient covers entirely.
    const int w = 640, h = 420;
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(214, 236, 250));
    sky.setColorAt(1, QColor(250, 246, 232));
    p.fillRect(img.rect(), sky);

    // Gentle hills along the bottom.
    QPainterPath hills;
    // The path is closed along the bottom edge. It rises from the left corner to 60 px above it,
    // crosses in two curves to 100 px above the right edge, and drops back down.
    hills.moveTo(0, h);
    hills.lineTo(0, h - 60);
    hills.cubicTo(160, h - 110, 300, h - 30, 460, h - 70);
    hills.cubicTo(540, h - 90, 600, h - 80, w, h - 100);
    hills.lineTo(w, h);
    p.fillPath(hills, QColor(196, 226, 196));

    // A calendar page with rings and a marked day.
    const QRectF page(22, 60, 110, 130);
    p.setPen(QPen(QColor(90, 110, 140), 2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(page, 8, 8);
    p.setBrush(QColor(214, 80, 72));
    // The red header is a rounded rectangle 30 px tall; the plain rectangle over its lower 14 px
    // squares off its bottom corners.
    p.drawRoundedRect(QRectF(page.left(), page.top(), page.width(), 30), 8, 8);
    p.drawRect(QRectF(page.left(), page.top() + 16, page.width(), 14));
    p.setBrush(QColor(70, 80, 96));
    // Three rings on the top edge, at x 47, 77 and 107.
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(page.left() + 25 + i * 30, page.top()), 5, 5);
    p.setPen(QPen(QColor(200, 206, 214), 1));
    p.setBrush(QColor(246, 248, 252));
    // Four rows by five columns of 17 × 19 cells, stepped 19 across and 21 down from (30, 100).
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            p.drawRect(QRectF(page.left() + 8 + c * 19, page.top() + 40 + r * 21, 17, 19));
    p.setPen(QPen(QColor(214, 80, 72), 3));
    p.setBrush(Qt::NoBrush);
    // Rings column 2 of row 1. That cell starts at (68, 121), and the ellipse extends 3 px beyond
    // it on each side, so it measures 23 × 25.
    p.drawEllipse(QRectF(page.left() + 8 + 2 * 19 - 3, page.top() + 40 + 21 - 3, 23, 25));

    // A check list below it.
    const QRectF list(22, 210, 110, 120);
    p.setPen(QPen(QColor(90, 110, 140), 2));
    p.setBrush(QColor(255, 252, 236));
    p.drawRoundedRect(list, 6, 6);
    for (int i = 0; i < 4; ++i) {
        const qreal y = list.top() + 18 + i * 26;
        p.setPen(QPen(QColor(90, 110, 140), 2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(list.left() + 10, y - 7, 14, 14));
        p.setPen(QPen(QColor(160, 170, 186), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(list.left() + 34, y), QPointF(list.right() - 12 - (i % 2) * 18, y));
        if (i < 2) {
            p.setPen(QPen(QColor(46, 150, 90), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPainterPath tick;
            tick.moveTo(list.left() + 12, y);
            tick.lineTo(list.left() + 17, y + 5);
            tick.lineTo(list.left() + 27, y - 9);
            p.setBrush(Qt::NoBrush);
            p.drawPath(tick);
        }
    }

    // The heading band the list sits under.
    QFont f(QStringLiteral("Noto Sans CJK TC"));
    f.setPixelSize(26);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(40, 70, 120));
    // The heading starts at x 150, right of the calendar and list, with a rule below it at y 60.
    p.drawText(QRectF(150, 16, w - 180, 44), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("今日待辦事項"));
    p.setPen(QPen(QColor(120, 160, 210), 2));
    p.drawLine(QPointF(150, 60), QPointF(w - 30, 60));
    p.end();
    // Saved as JPEG at quality 90. Exits 0 on success, 1 if writing fails, and 2 when no path is
    // given.
    return img.save(QString::fromLocal8Bit(argv[1]), "JPG", 90) ? 0 : 1;
}

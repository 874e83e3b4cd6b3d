// Draws pic/clock.png, the background of the attendance clock: a calm morning gradient with a
// wall clock in the bottom right corner, below the boxes. Run: mkclockpic <output.png>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 2;

    const int w = 560, h = 400;
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, w, h);
    sky.setColorAt(0, QColor(226, 238, 250));
    sky.setColorAt(1, QColor(248, 244, 230));
    p.fillRect(img.rect(), sky);

    // A soft band along the bottom.
    QPainterPath band;
    band.moveTo(0, h);
    band.lineTo(0, h - 40);
    band.cubicTo(180, h - 70, 360, h - 10, w, h - 50);
    band.lineTo(w, h);
    p.fillPath(band, QColor(206, 228, 210));

    // A wall clock, faint, in the corner below the boxes.
    const QPointF c(w - 60, h - 62);
    const qreal r = 44;
    p.setPen(QPen(QColor(150, 170, 196, 150), 4));
    p.setBrush(QColor(255, 255, 255, 120));
    p.drawEllipse(c, r, r);
    p.setPen(QPen(QColor(120, 140, 170, 150), 2));
    for (int i = 0; i < 12; ++i) {
        const qreal a = i * M_PI / 6;
        p.drawLine(QPointF(c.x() + std::sin(a) * (r - 9), c.y() - std::cos(a) * (r - 9)),
                   QPointF(c.x() + std::sin(a) * (r - 3), c.y() - std::cos(a) * (r - 3)));
    }
    p.setPen(QPen(QColor(90, 110, 140, 170), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c, QPointF(c.x() + 18, c.y() - 10));
    p.setPen(QPen(QColor(90, 110, 140, 170), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c, QPointF(c.x() - 4, c.y() - 32));
    p.end();
    return img.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}

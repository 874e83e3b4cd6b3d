// Draws pic/login.png, the picture of the login dialog: its shape on a yellow background (the
// transparent colour) and the labels of its fields. Run: mkloginpic <output.png>
#include "shell/loginlayout.h"

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace ll = orl::loginlayout;

namespace {

// Pixel-sized font helper, so captions keep the same pixel size at any DPI.
QFont face(int pixelSize, bool bold = false)
{
    QFont f(QStringLiteral("Noto Sans CJK TC"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

// Two figures and a book: the members and the courses the system keeps.
void drawEmblem(QPainter &p, QPointF centre)
{
    // The emblem stays within a 48 px radius of centre: a faint disc, two heads 14 px either side,
    // two 30 × 22 bodies meeting at the centre line, and a gold book below.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 60));
    p.drawEllipse(centre, 48, 48);
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawEllipse(centre + QPointF(-14, -18), 10, 10);
    p.drawEllipse(centre + QPointF(14, -18), 10, 10);
    QPainterPath bodies;
    bodies.addRoundedRect(QRectF(centre.x() - 30, centre.y() - 4, 30, 22), 10, 10);
    bodies.addRoundedRect(QRectF(centre.x(), centre.y() - 4, 30, 22), 10, 10);
    p.drawPath(bodies);
    p.setBrush(QColor(255, 214, 102));
    QPainterPath book;
    // Six points trace a shallow open-book band whose spine lies 28 to 38 px below centre.
    book.moveTo(centre + QPointF(-26, 22));
    book.lineTo(centre + QPointF(0, 28));
    book.lineTo(centre + QPointF(26, 22));
    book.lineTo(centre + QPointF(26, 32));
    book.lineTo(centre + QPointF(0, 38));
    book.lineTo(centre + QPointF(-26, 32));
    book.closeSubpath();
    p.drawPath(book);
}

// The window icon: the emblem on a round blue badge.
bool saveIcon(const QString &path)
{
    // A transparent 128 px square; the badge circle is inset 2 px, for a radius of 62.
    QImage icon(128, 128, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 128, 128);
    fill.setColorAt(0, QColor(30, 74, 128));
    fill.setColorAt(1, QColor(38, 122, 160));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(2, 2, 124, 124));
    // Moves the origin to the middle and scales by 1.25, so the emblem's 48 px disc becomes 60 px
    // and fits inside the badge. The emblem's centre at (0, −4) lands 5 px above the middle.
    p.translate(64, 64);
    p.scale(1.25, 1.25);
    drawEmblem(p, QPointF(0, -4));
    p.end();
    return icon.save(path);
}

} // namespace

// mkloginpic <login picture> [<window icon>]
int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 2;

    // kTransparent fills the whole image, and every pixel outside the card keeps that colour.
    QImage img(ll::kWidth, ll::kHeight, QImage::Format_RGB32);
    img.fill(ll::kTransparent);
    QPainter p(&img);

    // The outline is drawn without smoothing: a blended edge would leave a yellow fringe.
    const QRectF card(4, 4, ll::kWidth - 8, ll::kHeight - 8);
    QPainterPath shape;
    shape.addRoundedRect(card, 22, 22);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillPath(shape, QColor(247, 249, 252));

    // The blue band is 200 px wide. It is intersected with the card shape so it follows the
    // rounded left corners, and it is filled without smoothing for the same fringe reason.
    const QRectF band(card.left(), card.top(), 200, card.height());
    QPainterPath bandPath;
    bandPath.addRect(band);
    QLinearGradient blue(band.topLeft(), band.bottomRight());
    blue.setColorAt(0, QColor(24, 62, 110));
    blue.setColorAt(1, QColor(38, 122, 160));
    p.fillPath(shape.intersected(bandPath), blue);

    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // Clipping to the card keeps the glow, emblem and text from spilling onto the transparent
    // colour.
    p.setClipPath(shape);
    QRadialGradient glow(band.left() + 40, band.bottom() - 30, 160);
    glow.setColorAt(0, QColor(255, 255, 255, 50));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(band, glow);
    drawEmblem(p, QPointF(band.center().x(), 110));

    p.setPen(Qt::white);
    p.setFont(face(34, true));
    p.drawText(QRectF(band.left(), 170, band.width(), 50), Qt::AlignCenter, QStringLiteral("Orlenta"));
    p.setFont(face(17));
    p.drawText(QRectF(band.left(), 218, band.width(), 30), Qt::AlignCenter, QStringLiteral("會員管理系統"));
    p.setPen(QColor(255, 255, 255, 150));
    p.setFont(face(12));
    p.drawText(QRectF(band.left(), card.bottom() - 40, band.width(), 24), Qt::AlignCenter,
               QStringLiteral("會員 · 課程 · 活動 · 收費"));

    // Title and labels of the right-hand side.
    p.setPen(QColor(24, 62, 110));
    p.setFont(face(24, true));
    p.drawText(QRectF(ll::kLabelX, 32, 300, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("使用者登入"));
    p.setPen(QPen(QColor(38, 122, 160), 2));
    p.drawLine(QPointF(ll::kLabelX, 78), QPointF(ll::kFieldX + ll::kFieldWidth, 78));

    const char *labels[] = {"公司名稱", "倉　　庫", "使 用 者", "密　　碼"};
    p.setFont(face(15));
    for (int row = 0; row < 4; ++row) {
        // Each field box is fieldRect grown 2 px. Its label is right-aligned in labelRect so the
        // text ends next to the field.
        const QRect field = ll::fieldRect(row).adjusted(-2, -2, 2, 2);
        p.setPen(QPen(QColor(190, 204, 220), 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(field, 5, 5);
        p.setPen(QColor(50, 60, 75));
        p.drawText(ll::labelRect(row), Qt::AlignRight | Qt::AlignVCenter, QString::fromUtf8(labels[row]));
    }

    // The border is drawn last, unclipped and without smoothing, so it covers the hard edge with
    // single-colour pixels.
    p.setClipping(false);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(150, 170, 195), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    p.end();
    // Returns 1 if the login picture can't be saved. The icon is written only when a second path
    // is given, and a failure there also returns 1.
    if (!img.save(QString::fromLocal8Bit(argv[1])))
        return 1;
    return argc < 3 || saveIcon(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}

/*
 * Draws a report template as a page in a graphics scene measured in millimetres, and turns mouse,
 * key, wheel and drop input into calls on the TemplateModel. rebuild() clears the scene and
 * creates the paper, the margins, the band strips and one DesignerObjectItem per object again from
 * the model. It runs on every model change and after every mouse release, so a drag only moves
 * items as a preview until the release commits it. m_bandAreas and m_items are filled by rebuild
 * and map band indices and ObjectRefs to scene geometry, and hit testing reads them. Two
 * DesignerRuler widgets sit in the viewport margins and repaint when the zoom or the scroll
 * changes.
 */
#include "designercanvas.h"

#include "reportlayout.h"

#include <QGraphicsItem>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

namespace orl {

namespace {

constexpr double kCaptionMm = 4.5; // the strip above a band that carries its name
// The width in screen pixels of both rulers; the constructor reserves it as a viewport margin, and
// resizeEvent places the rulers inside it.
constexpr int kRulerPx = 22;

// Builds the strip text from the local band name, then the kind name from bandKindName, then the
// dataset and the field, each after a full-width colon when set; a kind missing from the map gives
// an empty leading name.
QString bandCaption(const ReportBand &b)
{
    static const QMap<ReportBand::Kind, QString> names = {
        {ReportBand::Kind::Title, QStringLiteral("報表標題")},
        {ReportBand::Kind::PageHeader, QStringLiteral("頁首")},
        {ReportBand::Kind::GroupHeader, QStringLiteral("群組首")},
        {ReportBand::Kind::Master, QStringLiteral("主資料")},
        {ReportBand::Kind::Detail, QStringLiteral("明細")},
        {ReportBand::Kind::GroupFooter, QStringLiteral("群組尾")},
        {ReportBand::Kind::Summary, QStringLiteral("報表結尾")},
        {ReportBand::Kind::PageFooter, QStringLiteral("頁尾")},
    };
    QString caption = QStringLiteral("%1 %2").arg(names.value(b.kind), bandKindName(b.kind));
    if (!b.dataset.isEmpty())
        caption += QStringLiteral("：%1").arg(b.dataset);
    if (!b.field.isEmpty())
        caption += QStringLiteral("：%1").arg(b.field);
    return caption;
}

// Draws a text in a rectangle given in mm, in a font of `points` points.
void drawMmText(QPainter *p, const QRectF &mm, QFont font, double points, int flags, const QString &text)
{
    // Scaled so that a pixel size carries a hundredth of a millimetre: point sizes keep their true size.
    p->save();
    // After scale(0.01) one painter unit is 0.01 mm, so the rectangle and the font size are
    // multiplied by 100. Example: 10 points is 10 × 25.4 / 72 ≈ 3.53 mm, so the pixel size is 353.
    // qMax keeps any size that would round to zero at 1.
    p->scale(0.01, 0.01);
    font.setPixelSize(qMax(1, qRound(points * 25.4 / 72 * 100)));
    p->setFont(font);
    p->drawText(QRectF(mm.x() * 100, mm.y() * 100, mm.width() * 100, mm.height() * 100), flags, text);
    p->restore();
}

// Returns the square of side size centred on handle 0 to 7, counted clockwise from the top-left
// corner: 1 top middle, 2 top-right, 3 right middle, 4 bottom-right, 5 bottom middle, 6
// bottom-left, 7 left middle. pos has no other rows, so handle must lie in 0..7.
QRectF handleRect(const QRectF &r, int handle, double size)
{
    const double xs[] = {r.left(), r.center().x(), r.right()};
    const double ys[] = {r.top(), r.center().y(), r.bottom()};
    static const int pos[8][2] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}};
    return QRectF(xs[pos[handle][0]] - size / 2, ys[pos[handle][1]] - size / 2, size, size);
}

} // namespace

// An object of the template drawn at its place: its text shows the expression as written.
class DesignerObjectItem : public QGraphicsItem
{
public:
    // Keeps its own copy of the object. Ghost copies, which stand for the other labels of a sheet,
    // get z value 1 against 2 for editable items, and the canvas never puts them in m_items, so
    // they cannot be picked.
    DesignerObjectItem(const ReportObject &o, bool ghost)
        : m_o(o)
        , m_ghost(ghost)
    {
        setPos(o.x, o.y);
        setZValue(ghost ? 1 : 2);
    }
    const ReportObject &object() const { return m_o; }
    // Normalized because a line may have a negative width or height, so the outline, the hit area
    // and the handles use the positive rectangle.
    QRectF rect() const { return QRectF(0, 0, m_o.w, m_o.h).normalized(); }
    void setSize(double w, double h)
    {
        // boundingRect depends on w and h, so the scene must be told before they change; without
        // this it keeps stale repaint and index areas.
        prepareGeometryChange();
        m_o.w = w;
        m_o.h = h;
    }
    // Sets only the flag that paint reads and repaints; the canvas keeps the real selection in
    // m_selection.
    void setSelected(bool on)
    {
        m_selected = on;
        update();
    }
    // Two scene units (mm) of room around the rectangle, so the stroke falls inside the repainted
    // area.
    QRectF boundingRect() const override { return rect().adjusted(-2, -2, 2, 2); }
    // Grabbed at its outline even when thin (a line).
    bool hits(const QPointF &local, double slop) const
    {
        // slop is in mm; the canvas passes 3 screen pixels converted with pixelMm, so a
        // zero-height line can still be grabbed.
        return rect().adjusted(-slop, -slop, slop, slop).contains(local);
    }

    void paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        const QColor ink = m_ghost ? QColor(170, 170, 170) : QColor(Qt::black);
        // The stroke is the object's line width in mm, at least 0.1 mm so that a zero width still
        // shows. It is not cosmetic, so it scales with the zoom like the paper.
        QPen pen(ink, std::max(m_o.lineWidth, 0.1));
        pen.setCosmetic(false);
        p->setPen(pen);
        p->setBrush(Qt::NoBrush);
        const QRectF r = rect();
        switch (m_o.kind) {
        case ReportObject::Kind::Text: {
            // frame holds the letters l, t, r and b for the sides to draw; other letters draw
            // nothing here.
            if (m_o.frame.contains(QLatin1Char('l')))
                p->drawLine(r.topLeft(), r.bottomLeft());
            if (m_o.frame.contains(QLatin1Char('t')))
                p->drawLine(r.topLeft(), r.topRight());
            if (m_o.frame.contains(QLatin1Char('r')))
                p->drawLine(r.topRight(), r.bottomRight());
            if (m_o.frame.contains(QLatin1Char('b')))
                p->drawLine(r.bottomLeft(), r.bottomRight());
            if (m_o.frame.isEmpty() && !m_ghost) { // where a frameless text stands
                // A pen of width 0 is one device pixel wide at any zoom, so this guide does not
                // thicken when zoomed.
                p->setPen(QPen(QColor(190, 200, 220), 0, Qt::DotLine));
                p->drawRect(r);
            }
            p->setPen(ink);
            // The text is inset by kTextPaddingMm on the left and right and shown exactly as
            // written, brackets included; wrap adds word wrapping to the alignment flags.
            drawMmText(p, r.adjusted(kTextPaddingMm, 0, -kTextPaddingMm, 0), objectFont(m_o), m_o.fontSize,
                       int(m_o.align) | (m_o.wrap ? Qt::TextWordWrap : 0), m_o.text);
            break;
        }
        case ReportObject::Kind::Line:
            // Drawn to the unnormalized corner (w, h), so a line with a negative width or height
            // keeps its direction.
            p->drawLine(QPointF(0, 0), QPointF(m_o.w, m_o.h));
            break;
        case ReportObject::Kind::Box:
            p->drawRect(r);
            break;
        case ReportObject::Kind::Picture:
        case ReportObject::Kind::Barcode: {
            p->setPen(QPen(ink, 0));
            p->setBrush(m_ghost ? Qt::NoBrush : QBrush(QColor(236, 240, 246)));
            p->drawRect(r);
            if (m_o.kind == ReportObject::Kind::Barcode) {
                p->setBrush(ink);
                p->setPen(Qt::NoPen);
                // Decorative bars from 10% to 90% of the width, one every 1.1 mm and each 0.2 to
                // 0.8 mm wide. Example: at x = 1.0 the width is fmod(7, 0.6) + 0.2 = 0.6 mm.
                for (double x = r.width() * 0.1; x < r.width() * 0.9; x += 1.1)
                    p->drawRect(QRectF(x, r.height() * 0.1, std::fmod(x * 7, 0.6) + 0.2, r.height() * 0.6));
            }
            p->setPen(ink);
            const QString what =
                m_o.kind == ReportObject::Kind::Picture ? QStringLiteral("圖片") : QStringLiteral("條碼");
            // A picture shows its caption above its file name; a barcode gets no text.
            drawMmText(p, r, reportFont(7, false), 7, Qt::AlignCenter | Qt::TextWrapAnywhere,
                       m_o.kind == ReportObject::Kind::Picture ? what + QLatin1Char('\n') + m_o.text : QString());
            break;
        }
        }
        if (m_selected) {
            // One device pixel in item units, so the dashed outline and the 6-pixel handles keep
            // their screen size at any zoom; mousePressEvent tests a handle over an 8-pixel
            // square.
            const double px = 1 / p->worldTransform().m11();
            p->setPen(QPen(QColor(0, 90, 220), 1.5 * px, Qt::DashLine));
            p->setBrush(Qt::NoBrush);
            p->drawRect(r);
            p->setPen(QPen(QColor(0, 90, 220), px));
            p->setBrush(Qt::white);
            for (int h = 0; h < 8; ++h)
                p->drawRect(handleRect(r, h, 6 * px));
        }
    }

private:
    ReportObject m_o;
    bool m_ghost;
    bool m_selected = false;
};

// A ruler along the canvas in millimetres from the paper's edge.
class DesignerRuler : public QWidget
{
public:
    // A child of the view and not of its viewport, so it can sit in the margin that
    // setViewportMargins reserves.
    DesignerRuler(QGraphicsView *view, Qt::Orientation o)
        : QWidget(view)
        , m_view(view)
        , m_o(o)
    {
        setAccessibleName(o == Qt::Horizontal ? QStringLiteral("水平尺規") : QStringLiteral("垂直尺規"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(240, 240, 240));
        p.setPen(QColor(120, 120, 120));
        const bool h = m_o == Qt::Horizontal;
        // Pixels per mm are measured from where scene points 0 and 10 mm land in the viewport, so
        // both zoom and scroll are taken into account. Example: a logical dpi of 96 at zoom 1
        // gives about 3.78.
        const QPointF origin = m_view->mapFromScene(QPointF(0, 0));
        const QPointF tenMm = m_view->mapFromScene(QPointF(10, 10));
        const double perMm = (h ? tenMm.x() - origin.x() : tenMm.y() - origin.y()) / 10;
        // The top ruler starts a ruler's width left of the page view, the left one level with it.
        const double start = h ? origin.x() + kRulerPx : origin.y();
        const int length = h ? width() : height();
        QFont f = font();
        f.setPixelSize(9);
        p.setFont(f);
        // first and last are the mm values at the two ends of the ruler, widened to whole mm so
        // that ticks partly in view are still drawn.
        const int first = int(std::floor((0 - start) / perMm));
        const int last = int(std::ceil((length - start) / perMm));
        for (int mm = first; mm <= last; ++mm) {
            const double at = start + mm * perMm;
            // Ticks are 10 px every 10 mm, 6 px every 5 mm and 3 px otherwise, and the 3 px ones
            // are dropped when a mm is under 3 px. The tests also work for negative mm, since -10
            // % 10 is 0 in C++.
            int tick = mm % 10 == 0 ? 10 : mm % 5 == 0 ? 6 : 3;
            if (tick == 3 && perMm < 3)
                continue;
            if (h)
                p.drawLine(QPointF(at, kRulerPx), QPointF(at, kRulerPx - tick));
            else
                p.drawLine(QPointF(kRulerPx, at), QPointF(kRulerPx - tick, at));
            // Numbers appear every 10 mm, or only every 50 mm when a mm is under 2 px; at 96 dpi
            // and zoom 0.5 it is about 1.89 px.
            if (mm % 10 == 0 && (perMm >= 2 || mm % 50 == 0)) {
                if (h)
                    p.drawText(QPointF(at + 2, 9), QString::number(mm));
                else
                    p.drawText(QRectF(0, at + 1, kRulerPx - 2, 10), Qt::AlignRight, QString::number(mm));
            }
        }
    }

private:
    QGraphicsView *m_view;
    Qt::Orientation m_o;
};

// The rulers are created before setZoom and rebuild because both of them call updateRulers.
DesignerCanvas::DesignerCanvas(TemplateModel *model, QWidget *parent)
    : QGraphicsView(parent)
    , m_model(model)
    , m_scene(new QGraphicsScene(this))
{
    setAccessibleName(QStringLiteral("版面"));
    setScene(m_scene);
    setBackgroundBrush(QColor(128, 132, 138));
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    // Reserves a ruler-wide strip on the top and left of the viewport; resizeEvent puts the rulers
    // there.
    setViewportMargins(kRulerPx, kRulerPx, 0, 0);
    m_top = new DesignerRuler(this, Qt::Horizontal);
    m_left = new DesignerRuler(this, Qt::Vertical);
    // Every model change brings a full rebuild, so the scene never keeps edits of its own.
    connect(m_model, &TemplateModel::changed, this, &DesignerCanvas::rebuild);
    setZoom(1);
    rebuild();
}

void DesignerCanvas::rebuild()
{
    // clear deletes every item, including any rubber band or edge line still shown, so those
    // pointers are reset together with the maps.
    m_scene->clear();
    m_items.clear();
    m_bandAreas.clear();
    m_rubber = nullptr;
    m_edge = nullptr;
    const ReportTemplate &t = m_model->tmpl();
    const QSizeF paper = t.page.size();
    const bool labels = t.page.labels.active();
    const QList<QRectF> cells = labels ? labelCells(t.page) : QList<QRectF>();
    const double contentW = paper.width() - t.page.marginLeft - t.page.marginRight;
    // Bands are stacked downward from the top margin, each below a caption strip of kCaptionMm.
    // Example: a top margin of 10 and bands of 20 and 30 mm give areas from 14.5 to 34.5 and from
    // 39 to 69.
    double y = t.page.marginTop;
    for (int b = 0; b < t.bands.size(); ++b) {
        const ReportBand &band = t.bands.at(b);
        QRectF area;
        if (labels) // only the master band prints on a label sheet: the first label is its area
            area = band.kind == ReportBand::Kind::Master ? cells.value(0) : QRectF();
        else
            area = QRectF(t.page.marginLeft, y + kCaptionMm, contentW, band.height);
        m_bandAreas << area;
        // A null area marks a band that is not shown, such as a non-master band on a label sheet.
        // It keeps its slot, so m_bandAreas stays indexed like t.bands.
        if (area.isNull())
            continue;
        y = area.bottom();
    }
    // The white page grows to hold every band plus the bottom margin, so nothing falls off it.
    const double pageH = std::max(paper.height(), y + t.page.marginBottom);
    auto *page = m_scene->addRect(QRectF(QPointF(0, 0), QSizeF(paper.width(), pageH)), QPen(Qt::black, 0), Qt::white);
    page->setZValue(-3);
    if (pageH > paper.height()) // the bands reach past the paper: show where it ends
        m_scene->addLine(0, paper.height(), paper.width(), paper.height(), QPen(Qt::red, 0, Qt::DashLine));
    // The dashed blue rectangle is the area inside the margins, using the real paper height.
    m_scene
        ->addRect(QRectF(t.page.marginLeft, t.page.marginTop, contentW,
                         paper.height() - t.page.marginTop - t.page.marginBottom),
                  QPen(QColor(120, 160, 220), 0, Qt::DashLine))
        ->setZValue(-2);

    for (int b = 0; b < t.bands.size(); ++b) {
        const QRectF area = m_bandAreas.at(b);
        if (area.isNull())
            continue;
        const ReportBand &band = t.bands.at(b);
        const QRectF caption(area.left(), area.top() - kCaptionMm, area.width(), kCaptionMm);
        auto *strip = m_scene->addRect(caption, QPen(Qt::NoPen), QColor(218, 226, 240));
        strip->setZValue(-1);
        // The caption font is set to 100 pixels and scaled by 8 × 25.4 / 72 / 100 ≈ 0.0282, which
        // makes the text about 2.82 mm, or 8 points, tall in the mm scene.
        QFont captionFont = reportFont(8, false);
        captionFont.setPixelSize(100);
        auto *name = m_scene->addSimpleText(bandCaption(band), captionFont);
        name->setScale(8 * 25.4 / 72 / 100); // 8 points tall
        name->setPos(caption.left() + 1, caption.top() + 0.3);
        name->setBrush(QColor(40, 60, 100));
        name->setZValue(-1);
        // The band equal to m_band gets a faint yellow tint; the others get a faint blue-white.
        m_scene->addRect(area, QPen(Qt::NoPen), QColor(b == m_band ? 250 : 252, 252, b == m_band ? 240 : 255))
            ->setZValue(-1);
        m_scene->addLine(QLineF(area.bottomLeft(), area.bottomRight()), QPen(QColor(90, 120, 180), 0))->setZValue(-1);
        // Each editable object is placed at its band's origin plus its own x and y, and registered
        // under ObjectRef{band, index}, the key that hit testing and selection use.
        for (int o = 0; o < band.objects.size(); ++o) {
            auto *item = new DesignerObjectItem(band.objects.at(o), false);
            item->moveBy(area.left(), area.top());
            m_scene->addItem(item);
            m_items.insert(ObjectRef{b, o}, item);
        }
        // The other labels of the sheet show what the first one holds, greyed.
        for (int c = 1; labels && c < cells.size(); ++c) {
            m_scene->addRect(cells.at(c), QPen(QColor(170, 170, 170), 0, Qt::DashLine))->setZValue(0);
            for (const ReportObject &o : band.objects) {
                auto *ghost = new DesignerObjectItem(o, true);
                ghost->moveBy(cells.at(c).left(), cells.at(c).top());
                m_scene->addItem(ghost);
            }
        }
        if (labels)
            m_scene->addRect(area, QPen(QColor(90, 120, 180), 0))->setZValue(0);
    }
    // Leaves 10 mm of room around the page for scrolling.
    m_scene->setSceneRect(QRectF(-10, -10, paper.width() + 20, pageH + 20));
    // Refs that still exist stay selected; refs that vanished are dropped, and selectionChanged
    // fires only if some were dropped.
    QList<ObjectRef> kept;
    for (const ObjectRef &r : std::as_const(m_selection))
        if (m_items.contains(r)) {
            kept << r;
            m_items.value(r)->setSelected(true);
        }
    const bool lost = kept != m_selection;
    m_selection = kept;
    if (lost)
        emit selectionChanged();
    updateRulers();
}

// Skips refs that have no item, so m_selection only holds refs present in m_items, and the lookups
// elsewhere rely on this. The first ref's band becomes current and is scrolled into view with a
// 20-pixel margin. selectionChanged is emitted even when nothing changed.
void DesignerCanvas::setSelection(const QList<ObjectRef> &refs)
{
    for (DesignerObjectItem *item : std::as_const(m_items))
        item->setSelected(false);
    m_selection.clear();
    for (const ObjectRef &r : refs)
        if (DesignerObjectItem *item = m_items.value(r)) {
            item->setSelected(true);
            m_selection << r;
        }
    if (!m_selection.isEmpty()) {
        m_band = m_selection.first().band;
        ensureVisible(m_items.value(m_selection.first()), 20, 20);
    }
    emit selectionChanged();
}

// Falls back in order: the first selected object's band, then the remembered band if it is shown,
// then the first Master band, else -1.
int DesignerCanvas::currentBand() const
{
    if (!m_selection.isEmpty())
        return m_selection.first().band;
    if (m_band >= 0 && m_band < m_bandAreas.size() && !m_bandAreas.at(m_band).isNull())
        return m_band;
    for (int b = 0; b < m_bandAreas.size(); ++b)
        if (m_model->tmpl().bands.at(b).kind == ReportBand::Kind::Master)
            return b;
    return -1;
}

void DesignerCanvas::setZoom(double factor)
{
    // The factor is clamped to 0.5–4, and the transform then maps 1 mm to zoom × dpi / 25.4
    // pixels; at 96 dpi and zoom 1 that is about 3.78.
    m_zoom = std::clamp(factor, 0.5, 4.0);
    QTransform t;
    t.scale(m_zoom * logicalDpiX() / 25.4, m_zoom * logicalDpiY() / 25.4);
    setTransform(t);
    updateRulers();
    emit zoomChanged(m_zoom);
}

double DesignerCanvas::pixelMm() const
{
    // The inverse of the horizontal scale: at 96 dpi and zoom 1, one pixel is about 0.265 mm.
    return 25.4 / (m_zoom * logicalDpiX());
}

double DesignerCanvas::snapped(double mm) const
{
    // With snap on, positions go to whole millimetres; otherwise roundMm decides.
    return m_snap ? std::round(mm) : roundMm(mm);
}

int DesignerCanvas::bandAt(const QPointF &scenePos) const
{
    for (int b = 0; b < m_bandAreas.size(); ++b) {
        const QRectF a = m_bandAreas.at(b);
        // The caption strip above a band counts as part of the band, and the first matching band
        // wins.
        if (!a.isNull() && a.adjusted(0, -kCaptionMm, 0, 0).contains(scenePos))
            return b;
    }
    return -1;
}

DesignerObjectItem *DesignerCanvas::objectAt(const QPointF &scenePos) const
{
    // Stays null when no item lies within 3 screen pixels of the point.
    DesignerObjectItem *found = nullptr;
    for (DesignerObjectItem *item : m_items) // the last one drawn lies on top
        if (item->hits(item->mapFromScene(scenePos), 3 * pixelMm()))
            found = item;
    return found;
}

int DesignerCanvas::bandEdgeAt(const QPointF &scenePos) const
{
    if (m_model->tmpl().page.labels.active())
        return -1; // a label's height is that of the sheet
    for (int b = 0; b < m_bandAreas.size(); ++b) {
        const QRectF a = m_bandAreas.at(b);
        // A hit lies within 3 screen pixels above or below a band's bottom edge and within its
        // width.
        if (!a.isNull() && std::abs(scenePos.y() - a.bottom()) <= 3 * pixelMm() && scenePos.x() >= a.left() &&
            scenePos.x() <= a.right())
            return b;
    }
    return -1;
}

void DesignerCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    // Takes keyboard focus so the arrow keys nudge whatever this click selects.
    setFocus();
    const QPointF p = mapToScene(event->position().toPoint());
    m_pressAt = p;
    // m_delta is reset, so a press with no move commits no movement on release.
    m_delta = {};
    // Handles are tried first, and only for a single selection in a model that allows edits; the
    // hit square is 8 pixels against the 6 that are drawn.
    if (m_selection.size() == 1 && m_model->isValid()) {
        DesignerObjectItem *item = m_items.value(m_selection.first());
        const QRectF r = item->rect().translated(item->pos());
        for (int h = 0; h < 8; ++h)
            if (handleRect(r, h, 8 * pixelMm()).contains(p)) {
                m_drag = Drag::Resize;
                m_handle = h;
                m_resized = r;
                return;
            }
    }
    if (DesignerObjectItem *item = objectAt(p)) {
        const ObjectRef ref = m_items.key(item);
        QList<ObjectRef> sel = m_selection;
        // Ctrl or Shift toggles the clicked object. A plain click on an unselected object makes it
        // the only selection, and a plain click on a selected one keeps the whole group so it can
        // be dragged together.
        if (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) {
            if (!sel.removeOne(ref))
                sel << ref;
        } else if (!sel.contains(ref)) {
            sel = {ref};
        }
        setSelection(sel);
        // A Ctrl-click that removed the object starts no drag, and neither does a model that is
        // not valid.
        m_drag = sel.contains(ref) && m_model->isValid() ? Drag::Move : Drag::None;
        return;
    }
    // Band edges are tried after objects, so an object lying on an edge is grabbed first; the
    // dashed line is the live preview of the new bottom.
    if ((m_dragBand = bandEdgeAt(p)) >= 0 && m_model->isValid()) {
        m_drag = Drag::BandHeight;
        m_edge =
            m_scene->addLine(QLineF(m_bandAreas.at(m_dragBand).bottomLeft(), m_bandAreas.at(m_dragBand).bottomRight()),
                             QPen(QColor(0, 90, 220), 0, Qt::DashLine));
        return;
    }
    // On empty space, the band under the press becomes current (-1 outside every band) and a
    // rubber-band selection starts, which adds to the selection when Ctrl is held.
    m_band = bandAt(p);
    if (!(event->modifiers() & Qt::ControlModifier))
        setSelection({});
    m_drag = Drag::Rubber;
    m_rubber = m_scene->addRect(QRectF(p, p), QPen(QColor(0, 90, 220), 0, Qt::DashLine), QColor(0, 90, 220, 30));
    m_rubber->setZValue(10);
}

void DesignerCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF p = mapToScene(event->position().toPoint());
    switch (m_drag) {
    case Drag::None:
        // While no button drag runs, the cursor shows a vertical resize shape over a band's bottom
        // edge.
        viewport()->setCursor(bandEdgeAt(p) >= 0 ? Qt::SizeVerCursor : Qt::ArrowCursor);
        break;
    case Drag::Move: {
        // The first object chosen lands on the grid; the others keep their distance to it.
        const ReportObject &lead = m_items.value(m_selection.first())->object();
        const QPointF d = p - m_pressAt;
        // Example with snap on: a lead at x 12.3 dragged 5.0 mm gives snapped(17.3) = 17, so delta
        // x is 4.7, and an object at 30.0 shows at 34.7.
        m_delta = QPointF(snapped(lead.x + d.x()) - lead.x, snapped(lead.y + d.y()) - lead.y);
        for (const ObjectRef &r : std::as_const(m_selection)) {
            DesignerObjectItem *item = m_items.value(r);
            // Positions are computed each time from the model values plus the delta rather than
            // added up, and each object uses the origin of its own band.
            item->setPos(m_bandAreas.at(r.band).topLeft() + QPointF(item->object().x, item->object().y) + m_delta);
        }
        break;
    }
    case Drag::Resize: {
        DesignerObjectItem *item = m_items.value(m_selection.first());
        const QPointF origin = m_bandAreas.at(m_selection.first().band).topLeft();
        const ReportObject &o = item->object();
        QRectF r(o.x, o.y, o.w, o.h);
        const QPointF at = p - origin;
        // hx and hy tell which side a handle moves: 0 for left or top, 2 for right or bottom, 1
        // for neither. Example: handle 3, right middle, gives hx 2 and hy 1, so only the right
        // edge changes.
        const int hx = QList<int>{0, 6, 7}.contains(m_handle) ? 0 : QList<int>{2, 3, 4}.contains(m_handle) ? 2 : 1;
        const int hy = QList<int>{0, 1, 2}.contains(m_handle) ? 0 : QList<int>{4, 5, 6}.contains(m_handle) ? 2 : 1;
        // Each moved edge is held so it cannot pass the opposite one, which keeps width and height
        // from going below zero.
        if (hx == 0)
            r.setLeft(std::min(snapped(at.x()), r.right()));
        if (hx == 2)
            r.setRight(std::max(snapped(at.x()), r.left()));
        if (hy == 0)
            r.setTop(std::min(snapped(at.y()), r.bottom()));
        if (hy == 2)
            r.setBottom(std::max(snapped(at.y()), r.top()));
        // m_resized is kept relative to the band, the form that setGeometry receives on release.
        m_resized = r;
        item->setPos(origin + r.topLeft());
        item->setSize(r.width(), r.height());
        break;
    }
    case Drag::BandHeight: {
        const QRectF a = m_bandAreas.at(m_dragBand);
        // The new bottom is snapped relative to the band top and never goes above it, so the
        // height is at least zero.
        const double y = a.top() + std::max(0.0, snapped(p.y() - a.top()));
        m_edge->setLine(QLineF(a.left(), y, a.right(), y));
        break;
    }
    case Drag::Rubber:
        m_rubber->setRect(QRectF(m_pressAt, p).normalized());
        break;
    }
    QGraphicsView::mouseMoveEvent(event);
}

void DesignerCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    // The mode is read and reset first, so the signals and the rebuild below see no drag in
    // progress.
    const Drag drag = m_drag;
    m_drag = Drag::None;
    switch (drag) {
    case Drag::None:
        break;
    case Drag::Move:
        // A click with no movement leaves the model untouched.
        if (!m_delta.isNull())
            m_model->moveObjects(m_selection, m_delta.x(), m_delta.y());
        break;
    case Drag::Resize:
        m_model->setGeometry(m_selection.first(), m_resized);
        break;
    case Drag::BandHeight:
        // The new height is the y of the preview line minus the band top.
        m_model->setBandHeight(m_dragBand, roundMm(m_edge->line().y1() - m_bandAreas.at(m_dragBand).top()));
        break;
    case Drag::Rubber: {
        const QRectF r = m_rubber->rect();
        // The rubber item is taken out of the scene, deleted and its pointer nulled here, before
        // rebuild clears the scene.
        m_scene->removeItem(m_rubber);
        delete m_rubber;
        m_rubber = nullptr;
        QList<ObjectRef> sel = m_selection;
        // A rubber band under 3 screen pixels in both directions counts as a plain click and adds
        // nothing. Otherwise each object whose rectangle meets it joins the selection once.
        if (r.width() > pixelMm() * 3 || r.height() > pixelMm() * 3)
            for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
                if (r.intersects(it.value()->rect().translated(it.value()->pos())) && !sel.contains(it.key()))
                    sel << it.key();
        setSelection(sel);
        break;
    }
    }
    rebuild(); // what was dragged shows the model again, changed or not
    QGraphicsView::mouseReleaseEvent(event);
}

void DesignerCanvas::nudge(double dx, double dy)
{
    // The extra text names the refs as band.object pairs; objects 2 of band 0 and 0 of band 1 give
    // "keys 0.2 1.0".
    QStringList key;
    for (const ObjectRef &r : std::as_const(m_selection))
        key << QStringLiteral("%1.%2").arg(r.band).arg(r.object);
    m_model->moveObjects(m_selection, dx, dy, QStringLiteral("keys ") + key.join(QLatin1Char(' ')));
}

void DesignerCanvas::keyPressEvent(QKeyEvent *event)
{
    // Arrow keys move by 0.5 mm, or by 5 mm with Shift, without snapping.
    const double step = event->modifiers() & Qt::ShiftModifier ? 5 : 0.5;
    switch (event->key()) {
    case Qt::Key_Left:
        nudge(-step, 0);
        return;
    case Qt::Key_Right:
        nudge(step, 0);
        return;
    case Qt::Key_Up:
        nudge(0, -step);
        return;
    case Qt::Key_Down:
        nudge(0, step);
        return;
    // Escape empties the selection, and the panel then shows the band and the page.
    case Qt::Key_Escape:
        setSelection({});
        return;
    default:
        break;
    }
    // Other keys go to the view, which handles its own scrolling keys.
    QGraphicsView::keyPressEvent(event);
}

void DesignerCanvas::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // Ctrl+wheel multiplies the zoom by 1.25 or 0.8. Since 1.25 × 0.8 = 1, one step up and one
        // down return to the same zoom, within the 0.5–4 clamp.
        setZoom(m_zoom * (event->angleDelta().y() > 0 ? 1.25 : 0.8));
        return;
    }
    QGraphicsView::wheelEvent(event);
    // Plain wheel scrolling moves the page under the rulers, so they repaint.
    updateRulers();
}

void DesignerCanvas::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    const QRect vp = viewport()->geometry();
    // The top ruler also covers the corner square left of the viewport, which is why DesignerRuler
    // adds kRulerPx to its horizontal start.
    m_top->setGeometry(vp.left() - kRulerPx, vp.top() - kRulerPx, vp.width() + kRulerPx, kRulerPx);
    m_left->setGeometry(vp.left() - kRulerPx, vp.top(), kRulerPx, vp.height());
}

void DesignerCanvas::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
    // Keeps the ruler marks in line with the scrolled page.
    updateRulers();
}

void DesignerCanvas::updateRulers()
{
    m_top->update();
    m_left->update();
}

void DesignerCanvas::dragEnterEvent(QDragEnterEvent *event)
{
    // Only data that carries kMimeType is accepted.
    if (event->mimeData()->hasFormat(QLatin1String(kMimeType)))
        event->acceptProposedAction();
}

void DesignerCanvas::dragMoveEvent(QDragMoveEvent *event)
{
    // While dragging, a drop is offered only over a band or its caption strip.
    const int band = bandAt(mapToScene(event->position().toPoint()));
    if (event->mimeData()->hasFormat(QLatin1String(kMimeType)) && band >= 0)
        event->acceptProposedAction();
    else
        event->ignore();
}

void DesignerCanvas::dropEvent(QDropEvent *event)
{
    const QPointF p = mapToScene(event->position().toPoint());
    const int band = bandAt(p);
    if (band < 0)
        return;
    event->acceptProposedAction();
    // The drop point becomes mm from the band's top-left, clamped to zero and snapped. The payload
    // is read as UTF-8 and only emitted; the canvas creates nothing itself.
    const QPointF at = p - m_bandAreas.at(band).topLeft();
    emit dropped(band, QPointF(snapped(std::max(0.0, at.x())), snapped(std::max(0.0, at.y()))),
                 QString::fromUtf8(event->mimeData()->data(QLatin1String(kMimeType))));
}

} // namespace orl

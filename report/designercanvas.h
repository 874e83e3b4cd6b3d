#pragma once

#include "templatemodel.h"

#include <QGraphicsView>
#include <QMap>

class QGraphicsRectItem;
class QGraphicsLineItem;

namespace orl {

class DesignerObjectItem;
class DesignerRuler;

// The page of the designer at true size: paper and margins, the bands as strips with their
// names (a label sheet as its grid of labels, the first one editable), and the objects, which
// are chosen, moved and resized with the mouse or the keyboard. Every change goes through the
// template model; the scene is rebuilt from the model after each one. Scene units are mm.
class DesignerCanvas : public QGraphicsView
{
    Q_OBJECT
public:
    explicit DesignerCanvas(TemplateModel *model, QWidget *parent = nullptr);

    QList<ObjectRef> selection() const { return m_selection; }
    void setSelection(const QList<ObjectRef> &refs);
    // The band new objects go to: that of the selection, else the last band clicked.
    int currentBand() const;

    void setZoom(double factor); // 0.5 to 4
    double zoom() const { return m_zoom; }
    void setSnap(bool on) { m_snap = on; }
    bool snap() const { return m_snap; }

    // A band's area on the canvas and the band under a point (scene mm; -1 when none).
    QRectF bandArea(int band) const { return m_bandAreas.value(band); }
    int bandAt(const QPointF &scenePos) const;
    // Moves the selection by the arrow keys' step.
    void nudge(double dx, double dy);

    static constexpr const char *kMimeType = "application/x-orlenta-report-item";

signals:
    void selectionChanged();
    void zoomChanged(double factor);
    // Something from the field list or the palette was dropped on a band (mm within the band).
    void dropped(int band, const QPointF &at, const QString &what);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    enum class Drag { None, Move, Resize, BandHeight, Rubber };
    void rebuild();
    DesignerObjectItem *objectAt(const QPointF &scenePos) const;
    int bandEdgeAt(const QPointF &scenePos) const;
    double snapped(double mm) const;
    double pixelMm() const; // one screen pixel in mm at the zoom
    void updateRulers();

    TemplateModel *m_model;
    QGraphicsScene *m_scene;
    QList<ObjectRef> m_selection;
    QMap<ObjectRef, DesignerObjectItem *> m_items;
    QList<QRectF> m_bandAreas;
    int m_band = -1;
    double m_zoom = 1;
    bool m_snap = true;

    Drag m_drag = Drag::None;
    QPointF m_pressAt;
    QPointF m_delta;
    int m_handle = -1;
    int m_dragBand = -1;
    QRectF m_resized;
    QGraphicsRectItem *m_rubber = nullptr;
    QGraphicsLineItem *m_edge = nullptr;
    DesignerRuler *m_top;
    DesignerRuler *m_left;
};

} // namespace orl

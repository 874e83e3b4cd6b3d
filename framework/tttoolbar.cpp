/*
 * Draws the toolbar strip across the top of a window: a star label that emits favorClicked when
 * the mouse is released over it, a search text box, and a row of tool buttons built by one lambda
 * so they share height, icon size, font, flat look and no focus. Search, home and exit start
 * enabled, the nine editing, printing and navigation buttons start disabled, and reload starts
 * hidden. paintEvent lays a gradient under the frame's own drawing.
 */
#include "tttoolbar.h"

#include "uifonts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolButton>

namespace orl {

namespace {

// Ten points alternate between radius 10.5 and 4.5, 36 degrees apart, starting straight up from
// the centre (12, 12.5); the first lands at (12, 2).
QPixmap favouriteStar()
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? 4.5 : 10.5;
        const double a = -M_PI / 2 + i * M_PI / 5;
        const QPointF pt(12 + r * std::cos(a), 12.5 + r * std::sin(a));
        // The first point starts the path and each later one draws an edge to it.
        i ? star.lineTo(pt) : star.moveTo(pt);
    }
    star.closeSubpath();
    p.setPen(QPen(QColor(176, 112, 0), 1));
    p.setBrush(QColor(255, 200, 40));
    p.drawPath(star);
    return pm;
}

} // namespace

Tttoolbar::Tttoolbar(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("toolbar"));
    setFixedHeight(41);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(2);

    favor = new QLabel(this);
    favor->setObjectName(QStringLiteral("favor"));
    favor->setPixmap(favouriteStar());
    favor->setCursor(Qt::PointingHandCursor);
    favor->setToolTip(QStringLiteral("加入最愛"));
    favor->setAccessibleName(QStringLiteral("加入最愛"));
    // A QLabel has no click signal, so the toolbar watches the label's events itself.
    favor->installEventFilter(this);
    row->addWidget(favor);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFixedSize(120, 25);
    Edit1->setAccessibleName(QStringLiteral("搜尋文字"));
    row->addWidget(Edit1);

    auto button = [this, row](const char *name, const QString &caption, const QString &hint, int width,
                              QStyle::StandardPixmap icon) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        b->setToolTip(hint);
        // simplified trims and collapses spaces, so " 首 頁" is announced as "首 頁".
        b->setAccessibleName(caption.simplified());
        b->setIcon(style()->standardIcon(icon));
        b->setIconSize(QSize(14, 14));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        b->setFixedSize(width, 25);
        b->setFont(uiFont(9));
        // Clicking a button does not take keyboard focus from the widget that had it.
        b->setFocusPolicy(Qt::NoFocus);
        row->addWidget(b);
        return b;
    };
    SpeedButton10 = button("SpeedButton10", QStringLiteral("搜尋"), QString(), 65, QStyle::SP_FileDialogContentsView);
    sbinsert = button("sbinsert", QStringLiteral("新增"), QStringLiteral("ALT+A "), 60, QStyle::SP_FileIcon);
    sbdelete = button("sbdelete", QStringLiteral("刪除"), QStringLiteral("ALT+D"), 60, QStyle::SP_TrashIcon);
    sbpost = button("sbpost", QStringLiteral("存檔"), QStringLiteral("ALT+S"), 60, QStyle::SP_DialogSaveButton);
    sbcancel = button("sbcancel", QStringLiteral("取消"), QStringLiteral("ALT+C"), 60, QStyle::SP_DialogCancelButton);
    sbprint = button("sbprint", QStringLiteral("列印"), QStringLiteral("ALT+P"), 60, QStyle::SP_FileDialogDetailedView);
    sbprior = button("sbprior", QStringLiteral("前筆"), QStringLiteral("ALT+V"), 60, QStyle::SP_ArrowBack);
    sbnext = button("sbnext", QStringLiteral("後筆"), QStringLiteral("ALT+N"), 60, QStyle::SP_ArrowForward);
    sblock = button("sblock", QStringLiteral("審核"), QStringLiteral("ALT+L"), 60, QStyle::SP_DialogApplyButton);
    sbunlock = button("sbunlock", QStringLiteral("解鎖"), QStringLiteral("ALT+U"), 60, QStyle::SP_DialogResetButton);
    SpeedButton2 =
        button("SpeedButton2", QStringLiteral("重讀"), QStringLiteral("ALT+R"), 60, QStyle::SP_BrowserReload);
    SpeedButton1 =
        button("SpeedButton1", QStringLiteral(" 首 頁"), QStringLiteral("ALT+H"), 80, QStyle::SP_DirHomeIcon);
    sbexit = button("sbexit", QStringLiteral(" 離 開"), QStringLiteral("ALT+X"), 80, QStyle::SP_DialogCloseButton);
    // The stretch keeps all buttons packed against the left edge.
    row->addStretch(1);

    // These nine start disabled; nothing in this file enables them again.
    for (QToolButton *b : {sbinsert, sbdelete, sbpost, sbcancel, sbprint, sbprior, sbnext, sblock, sbunlock})
        b->setEnabled(false);
    SpeedButton2->hide();
}

void Tttoolbar::paintEvent(QPaintEvent *event)
{
    // Light sky blue, fading downwards, with a darker rule along the bottom.
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(214, 232, 250));
    g.setColorAt(1, QColor(166, 202, 240));
    p.fillRect(rect(), g);
    p.setPen(QColor(120, 158, 204));
    p.drawLine(0, height() - 1, width(), height() - 1);
    // The frame draws after the gradient so its lines sit on top.
    QFrame::paintEvent(event);
}

bool Tttoolbar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == favor && event->type() == QEvent::MouseButtonRelease) {
        emit favorClicked();
        // The release is consumed here; every other event on the label and any other watched
        // object goes on to QFrame.
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace orl

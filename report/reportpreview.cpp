/*
 * Shows a laid-out report one page at a time, as an image in a scroll area, with page buttons,
 * zoom, printing, PDF export and an optional design button. setDocument, setPage and setZoom each
 * clamp their state and call refresh. refresh updates the buttons, fixes the shown dpi and renders
 * the page at it. The event filter uses that same dpi to turn a click into millimetres and report
 * the item under it. showReport and reportPdf load a template from the rep folder by file name and
 * lay it out. reload lays it out again after the designer saves.
 */
#include "reportpreview.h"

#include "reportdesigner.h"

#include "core/session.h"
#include "framework/dialogs.h"
#include "framework/uifonts.h"
#include "reportfiles.h"
#include "reportrender.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace orl {

namespace {
// A zoom above 0 scales the screen's dpi; 0 fits the whole page and -1 fits the page width, as
// effectiveDpi reads them.
struct ZoomChoice {
    const char *caption;
    double zoom;
};
const ZoomChoice kZooms[] = {{"整頁", 0},   {"頁寬", -1},   {"50%", 0.5},  {"75%", 0.75},
                             {"100%", 1.0}, {"125%", 1.25}, {"150%", 1.5}, {"200%", 2.0}};

// The accessible name repeats the caption, so screen readers announce the button's text.
QPushButton *button(QWidget *parent, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setAccessibleName(caption);
    b->setFont(uiFont(10));
    return b;
}
} // namespace

TReportPreview::TReportPreview(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("預覽列印"));
    setFont(uiFont(10));
    m_first = button(this, QStringLiteral("第一頁"));
    m_prior = button(this, QStringLiteral("上一頁"));
    m_next = button(this, QStringLiteral("下一頁"));
    m_last = button(this, QStringLiteral("最後一頁"));
    m_print = button(this, QStringLiteral("列印"));
    m_pdf = button(this, QStringLiteral("匯出PDF"));
    m_close = button(this, QStringLiteral("關閉"));
    m_design = button(this, QStringLiteral("設計"));
    m_design->setVisible(false);
    m_pageLabel = new QLabel(this);
    m_pageLabel->setMinimumWidth(110);
    m_pageLabel->setAlignment(Qt::AlignCenter);
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setAccessibleName(QStringLiteral("縮放"));
    for (const ZoomChoice &z : kZooms)
        m_zoomBox->addItem(QString::fromUtf8(z.caption), z.zoom);
    // Runs before the combo's signal is connected at the end of the constructor, so it does not
    // reach cbZoomChange.
    m_zoomBox->setCurrentIndex(m_zoomBox->findData(1.0));

    auto *bar = new QHBoxLayout;
    bar->addWidget(m_first);
    bar->addWidget(m_prior);
    bar->addWidget(m_pageLabel);
    bar->addWidget(m_next);
    bar->addWidget(m_last);
    auto *zoomLabel = new QLabel(QStringLiteral("縮放"), this);
    zoomLabel->setBuddy(m_zoomBox);
    bar->addSpacing(16);
    bar->addWidget(zoomLabel);
    bar->addWidget(m_zoomBox);
    bar->addStretch();
    bar->addWidget(m_print);
    bar->addWidget(m_pdf);
    bar->addWidget(m_design);
    bar->addWidget(m_close);

    m_canvas = new QLabel;
    m_canvas->setAlignment(Qt::AlignCenter);
    m_canvas->setAccessibleName(QStringLiteral("頁面"));
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_canvas);
    m_scroll->setWidgetResizable(true);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // The same grey as the page frame's fill in pageImage, so the frame blends into the desk.
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: #808890; } QLabel { background: #808890; }"));

    // The viewport is watched for resizes that refit fitted zooms, and the canvas for clicks on
    // the page.
    m_scroll->viewport()->installEventFilter(this);
    m_canvas->installEventFilter(this);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);
    root->addLayout(bar);
    root->addWidget(m_scroll, 1);

    connect(m_first, &QPushButton::clicked, this, &TReportPreview::btnFirstClick);
    connect(m_prior, &QPushButton::clicked, this, &TReportPreview::btnPriorClick);
    connect(m_next, &QPushButton::clicked, this, &TReportPreview::btnNextClick);
    connect(m_last, &QPushButton::clicked, this, &TReportPreview::btnLastClick);
    connect(m_print, &QPushButton::clicked, this, &TReportPreview::btnPrintClick);
    connect(m_pdf, &QPushButton::clicked, this, &TReportPreview::btnPdfClick);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_design, &QPushButton::clicked, this, &TReportPreview::btnDesignClick);
    connect(m_zoomBox, &QComboBox::currentIndexChanged, this, &TReportPreview::cbZoomChange);
    auto shortcut = [this](const QKeySequence &keys, void (TReportPreview::*handler)()) {
        auto *s = new QShortcut(keys, this);
        // The keys act only while focus is inside this preview, not elsewhere in its parent
        // window.
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, handler);
    };
    shortcut(QKeySequence(Qt::Key_PageDown), &TReportPreview::btnNextClick);
    shortcut(QKeySequence(Qt::Key_PageUp), &TReportPreview::btnPriorClick);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Home), &TReportPreview::btnFirstClick);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_End), &TReportPreview::btnLastClick);
    shortcut(QKeySequence::Print, &TReportPreview::btnPrintClick);
    resize(1000, 760);
    refresh();
}

void TReportPreview::setDocument(const ReportDocument &doc)
{
    m_doc = doc;
    if (!doc.title.isEmpty())
        setWindowTitle(QStringLiteral("預覽列印 - %1").arg(doc.title));
    // The current page is kept when still in range; a reloaded document with fewer pages lands on
    // its last page.
    m_page = qBound(0, m_page, qMax(0, pageCount() - 1));
    refresh();
}

void TReportPreview::setPage(int index)
{
    // qMax keeps the upper bound at least 0, so with no pages the index is 0.
    m_page = qBound(0, index, qMax(0, pageCount() - 1));
    refresh();
}

// The combo is moved with its signals blocked, so cbZoomChange does not refresh a second time. A
// zoom not in the list leaves the combo where it is.
void TReportPreview::setZoom(double zoom)
{
    m_zoom = zoom;
    const int i = m_zoomBox->findData(zoom);
    if (i >= 0 && i != m_zoomBox->currentIndex()) {
        m_zoomBox->blockSignals(true);
        m_zoomBox->setCurrentIndex(i);
        m_zoomBox->blockSignals(false);
    }
    refresh();
}

void TReportPreview::setCloseVisible(bool visible)
{
    m_close->setVisible(visible);
}

void TReportPreview::btnFirstClick()
{
    setPage(0);
}

void TReportPreview::btnPriorClick()
{
    setPage(m_page - 1);
}

void TReportPreview::btnNextClick()
{
    setPage(m_page + 1);
}

void TReportPreview::btnLastClick()
{
    setPage(pageCount() - 1);
}

void TReportPreview::cbZoomChange(int index)
{
    m_zoom = m_zoomBox->itemData(index).toDouble();
    refresh();
}

void TReportPreview::btnPrintClick()
{
    if (m_doc.pages.isEmpty())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_doc.title);
    QPrintDialog dlg(&printer, this);
    dlg.setWindowTitle(QStringLiteral("列印"));
    // The printer dialog offers only the document's pages.
    dlg.setMinMax(1, pageCount());
    if (dlg.exec() != QDialog::Accepted)
        return;
    QString error;
    if (!printDocument(m_doc, printer, &error))
        dialogs().message(this, QStringLiteral("列印"), error, MsgIcon::Error);
}

void TReportPreview::btnPdfClick()
{
    if (m_doc.pages.isEmpty())
        return;
    const QString suggested = m_doc.title.isEmpty() ? QStringLiteral("報表.pdf") : m_doc.title + QStringLiteral(".pdf");
    QString path = dialogs().saveFile(this, QStringLiteral("匯出PDF"), QDir::home().filePath(suggested),
                                      QStringLiteral("PDF 檔案 (*.pdf)"));
    if (path.isEmpty())
        return;
    // The extension is added when the chosen name lacks it in any letter case.
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    QString error;
    if (!exportPdf(m_doc, path, &error)) {
        dialogs().message(this, QStringLiteral("匯出PDF"), error, MsgIcon::Error);
        return;
    }
    dialogs().message(this, QStringLiteral("匯出PDF"), QStringLiteral("已匯出：%1").arg(QDir::toNativeSeparators(path)),
                      MsgIcon::Information);
}

// A 24 px margin stays around the page and the result is never under 10 dpi. For a 824 × 600
// viewport and an A4 page, width gives 800 / (210 / 25.4) ≈ 96.8 and height 576 / (297 / 25.4) ≈
// 49.3, so the whole page shows at 49.3 dpi.
double TReportPreview::effectiveDpi() const
{
    const double screenDpi = screen() ? screen()->logicalDotsPerInch() : 96.0;
    if (m_zoom > 0 || m_doc.pages.isEmpty())
        return screenDpi * (m_zoom > 0 ? m_zoom : 1.0);
    const QSize view = m_scroll->viewport()->size() - QSize(24, 24);
    const double byWidth = view.width() / (m_doc.pageSize.width() / 25.4);
    if (m_zoom < 0) // leave room for the scroll bar that a long page brings
        return qMax(10.0, (view.width() - m_scroll->verticalScrollBar()->sizeHint().width()) /
                              (m_doc.pageSize.width() / 25.4));
    return qMax(10.0, qMin(byWidth, view.height() / (m_doc.pageSize.height() / 25.4)));
}

// The image is 6 px larger than the page, with a shadow offset by 4 px. It renders at m_shownDpi,
// so that must be set first.
QImage TReportPreview::pageImage() const
{
    if (m_doc.pages.isEmpty())
        return {};
    // Paper on a grey desk with a thin shadow, as it will come out of the printer.
    const QImage page = renderPage(m_doc, m_page, m_shownDpi, true);
    QImage framed(page.size() + QSize(6, 6), QImage::Format_RGB32);
    framed.fill(QColor(0x80, 0x88, 0x90));
    QPainter p(&framed);
    p.fillRect(QRect(QPoint(4, 4), page.size()), QColor(0x40, 0x44, 0x48));
    p.drawImage(QPoint(0, 0), page);
    p.setPen(QColor(0x30, 0x30, 0x30));
    p.drawRect(QRect(QPoint(0, 0), page.size() - QSize(1, 1)));
    return framed;
}

void TReportPreview::refresh()
{
    const int n = pageCount();
    m_pageLabel->setText(n ? QStringLiteral("第 %1 / %2 頁").arg(m_page + 1).arg(n) : QStringLiteral("沒有資料"));
    m_first->setEnabled(m_page > 0);
    m_prior->setEnabled(m_page > 0);
    m_next->setEnabled(m_page < n - 1);
    m_last->setEnabled(m_page < n - 1);
    m_print->setEnabled(n > 0);
    m_pdf->setEnabled(n > 0);
    // The dpi is stored before the image is built; clicks are converted with this same value.
    m_shownDpi = effectiveDpi();
    m_canvas->setPixmap(QPixmap::fromImage(pageImage()));
}

bool TReportPreview::eventFilter(QObject *watched, QEvent *event)
{
    // Fitted zooms follow the visible area.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize && m_zoom <= 0)
        refresh();
    // The base class still gets every event, so presses and resizes go on as usual.
    if (watched == m_canvas && event->type() == QEvent::MouseButtonPress && !m_doc.pages.isEmpty()) {
        // The page sits centred in the canvas.
        const QSize pix = m_canvas->pixmap().size();
        const QPointF origin((m_canvas->width() - pix.width()) / 2.0, (m_canvas->height() - pix.height()) / 2.0);
        // The canvas position is shifted by the page's offset, then pixels times 25.4 / dpi give
        // millimetres: at 96 dpi, 96 px right of the page edge is 25.4 mm.
        const QPointF mm = (static_cast<QMouseEvent *>(event)->position() - origin) * (25.4 / m_shownDpi);
        if (const LaidItem *item = m_doc.itemAt(m_page, mm))
            emit itemClicked(item->band, item->object);
    }
    return QWidget::eventFilter(watched, event);
}

void TReportPreview::setDesignSource(const QString &templateFile, const ReportData &reportData)
{
    // The data is kept so reload can lay the template out again; an empty file name hides the
    // design button.
    m_designFile = templateFile;
    m_designData = reportData;
    m_design->setVisible(!templateFile.isEmpty());
}

void TReportPreview::btnDesignClick()
{
    // The designer belongs to the window that printed, so it stays open when the preview closes.
    TReportDesigner *designer = designReport(parentWidget() ? parentWidget() : this, m_designFile, m_designData);
    // When no designer is returned, no reload is connected.
    if (designer)
        connect(designer, &TReportDesigner::saved, this, &TReportPreview::reload);
}

void TReportPreview::reload()
{
    ReportTemplate tmpl;
    // The path is found again through the folder listing. A missing file or a failed load leaves
    // the current pages shown.
    const QString path = ReportFolder(session().programFolder).pathOf(m_designFile);
    if (path.isEmpty() || !tmpl.load(path, nullptr))
        return;
    // A refused layout keeps the pages shown.
    if (ReportDocument doc = layoutReport(tmpl, m_designData); doc.error.isEmpty())
        setDocument(std::move(doc));
}

namespace {

// The template of the "rep" folder by its file name, loaded; false with the reason otherwise.
bool loadTemplate(const QString &templateFile, ReportTemplate &tmpl, QString *error)
{
    // Only a file listed in the rep folder resolves; the error shows the path the name would have
    // had.
    const ReportFolder folder(session().programFolder);
    const QString path = folder.pathOf(templateFile);
    if (path.isEmpty()) {
        *error = QStringLiteral("找不到報表範本：%1")
                     .arg(QDir::toNativeSeparators(folder.folder() + QLatin1Char('/') + templateFile));
        return false;
    }
    return tmpl.load(path, error);
}

} // namespace

TReportPreview *showReport(QWidget *parent, const QString &templateFile, const ReportData &data)
{
    ReportTemplate tmpl;
    QString error;
    // Any failure is shown as a message, and no window is created.
    if (!loadTemplate(templateFile, tmpl, &error)) {
        dialogs().message(parent, QStringLiteral("列印"), error, MsgIcon::Error);
        return nullptr;
    }
    ReportDocument doc = layoutReport(tmpl, data);
    if (!doc.error.isEmpty()) {
        dialogs().message(parent, QStringLiteral("列印"), doc.error, MsgIcon::Error);
        return nullptr;
    }
    auto *preview = new TReportPreview(parent);
    // A top-level window that stays owned by the parent and is deleted when closed.
    preview->setWindowFlag(Qt::Window);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setDocument(std::move(doc));
    preview->setDesignSource(templateFile, data);
    preview->show();
    return preview;
}

QByteArray reportPdf(const QString &templateFile, const ReportData &data, QString *error)
{
    ReportTemplate tmpl;
    if (!loadTemplate(templateFile, tmpl, error))
        return QByteArray();
    const ReportDocument doc = layoutReport(tmpl, data);
    if (!doc.error.isEmpty()) {
        *error = doc.error;
        return QByteArray();
    }
    // The PDF is written to a temporary folder and read back. The folder and file are removed when
    // dir goes out of scope. On failure an empty array is returned, with error set by the failing
    // step.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    if (!dir.isValid() || !exportPdf(doc, path, error))
        return QByteArray();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return QByteArray();
    }
    return file.readAll();
}

} // namespace orl

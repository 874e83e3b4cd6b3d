#pragma once

#include "reportlayout.h"
#include "reportsource.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace orl {

// The report preview: one page at a time with page navigation and zoom, printing on the
// system's printers and export to PDF.
class TReportPreview : public QWidget
{
    Q_OBJECT
public:
    explicit TReportPreview(QWidget *parent = nullptr);

    void setDocument(const ReportDocument &doc);
    const ReportDocument &document() const { return m_doc; }
    int pageIndex() const { return m_page; }
    int pageCount() const { return int(m_doc.pages.size()); }
    void setPage(int index);
    // Zoom factor (1 = real size); 0 fits the whole page, -1 fits the page width.
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    // Shows or hides the close button (hidden when the preview sits inside the designer).
    void setCloseVisible(bool visible);
    QImage pageImage() const; // the current page as shown
    // The template and data the page was filled from: "設計" opens them in the report designer
    // (behind its password) and the page is filled again whenever the designer saves.
    void setDesignSource(const QString &templateFile, const ReportData &reportData);
    void btnDesignClick();
    void reload();

    void btnFirstClick();
    void btnPriorClick();
    void btnNextClick();
    void btnLastClick();
    void btnPrintClick();
    void btnPdfClick();
    void cbZoomChange(int index);

signals:
    // The operator clicked an object of the page (template band and object indices).
    void itemClicked(int band, int object);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    double effectiveDpi() const;

    ReportDocument m_doc;
    int m_page = 0;
    double m_zoom = 1.0;
    double m_shownDpi = 96; // resolution of the page as shown
    QPushButton *m_first;
    QPushButton *m_prior;
    QPushButton *m_next;
    QPushButton *m_last;
    QPushButton *m_print;
    QPushButton *m_pdf;
    QPushButton *m_close;
    QPushButton *m_design;
    QString m_designFile;
    ReportData m_designData;
    QLabel *m_pageLabel;
    QComboBox *m_zoomBox;
    QScrollArea *m_scroll;
    QLabel *m_canvas;
};

// Loads a template of the "rep" folder by its file name ("acct2.fr3"), fills it and shows the
// preview window. A missing or faulty template is reported to the operator; null then.
TReportPreview *showReport(QWidget *parent, const QString &templateFile, const ReportData &data);
// The filled template as a PDF file's bytes; empty, with the reason, when it can't be made.
QByteArray reportPdf(const QString &templateFile, const ReportData &data, QString *error);

} // namespace orl

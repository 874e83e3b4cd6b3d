#pragma once

#include "reportsource.h"
#include "templatemodel.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QTabWidget;
class QTimer;

namespace orl {

class DesignerCanvas;
class DesignerProperties;
class TReportPreview;

// The report designer: the page drawn at true size with its bands and objects, edited with the
// mouse, the keyboard and a property panel; the template's text in a second tab (edits in either
// show in the other); the report filled from the caller's data in a third, redrawn a moment after
// each change. Saves back to the "rep" folder.
class TReportDesigner : public QWidget
{
    Q_OBJECT
public:
    // path: a template file that ReportFolder listed.
    TReportDesigner(const QString &path, const ReportData &reportData, QWidget *parent = nullptr);

    bool load(QString *error);
    QString templateText() const;
    // Replaces the template as an edit of the text view would (one undo step).
    void setTemplateText(const QString &text);
    bool isModified() const;
    // The error of the text as it stands; empty when it parses.
    QString problem() const { return m_model->error(); }
    TReportPreview *preview() const { return m_preview; }
    TemplateModel *model() const { return m_model; }
    DesignerCanvas *canvas() const { return m_canvas; }
    DesignerProperties *properties() const { return m_properties; }

    void btnSaveClick();
    // Puts back the template shipped with the program (saved only with "儲存").
    void btnRestoreClick();
    void updatePreview();
    // Double-clicking a field: in the text view its expression goes to the cursor; on the page
    // it goes into the chosen text, or becomes a new text in the current band.
    void lstFieldsDblClick(QListWidgetItem *item);
    QListWidget *fieldList() const { return m_fields; }
    // Chooses an object on the page and puts the text cursor on its element (clicked in the preview).
    void selectObject(int band, int object);
    // A field ("field:<expression>|<name>") or a new object ("new:text", "new:line", ...) placed
    // on a band at a point (mm within the band); the new object is chosen.
    void addItem(int band, const QPointF &at, const QString &what);
    void editCopy();
    void editCut();
    void editPaste();
    void editDelete();
    void alignSelection(AlignMode mode);

signals:
    // The template was written to its file.
    void saved();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void syncEditor();
    void commitEditor();
    void showStatus(const QString &text, bool error);

    QString m_path;
    ReportData m_data;
    QByteArray m_bom; // a byte order mark the file began with, written back as found
    TemplateModel *m_model;
    DesignerCanvas *m_canvas;
    DesignerProperties *m_properties;
    QTabWidget *m_tabs;
    QPlainTextEdit *m_editor;
    QListWidget *m_fields;
    QListWidget *m_palette;
    TReportPreview *m_preview;
    QComboBox *m_zoom;
    QLabel *m_status;
    QTimer *m_previewTimer;
    QTimer *m_editorTimer;
    bool m_syncing = false;
};

// The design entry of the report windows: asks for the designer password and, only when it is
// right, opens the designer on a template of the "rep" folder. Null otherwise.
TReportDesigner *designReport(QWidget *parent, const QString &templateFile, const ReportData &data);

} // namespace orl

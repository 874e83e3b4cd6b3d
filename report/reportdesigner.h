#pragma once

#include "reportsource.h"

#include <QWidget>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace orl {

class TReportPreview;

// The report designer: the template's text on the left, the report filled from the caller's
// data on the right, redrawn a moment after each change; saves back to the "rep" folder.
class TReportDesigner : public QWidget
{
    Q_OBJECT
public:
    // path: a template file that ReportFolder listed.
    TReportDesigner(const QString &path, const ReportData &reportData, QWidget *parent = nullptr);

    bool load(QString *error);
    QString templateText() const;
    void setTemplateText(const QString &text);
    bool isModified() const { return m_modified; }
    // The error of the text as it stands; empty when it parses.
    QString problem() const { return m_problem; }
    TReportPreview *preview() const { return m_preview; }

    void btnSaveClick();
    void updatePreview();
    // Double-clicking a field of the list writes its expression at the cursor.
    void lstFieldsDblClick(QListWidgetItem *item);
    QListWidget *fieldList() const { return m_fields; }
    // Puts the cursor on the element of a template object (clicked in the preview).
    void selectObject(int band, int object);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QString m_path;
    ReportData m_data;
    QString m_problem;
    bool m_modified = false;
    QPlainTextEdit *m_editor;
    QListWidget *m_fields;
    TReportPreview *m_preview;
    QLabel *m_status;
    QPushButton *m_save;
    QTimer *m_timer;
};

// The design entry of the report windows: asks for the designer password and, only when it is
// right, opens the designer on a template of the "rep" folder. Null otherwise.
TReportDesigner *designReport(QWidget *parent, const QString &templateFile, const ReportData &data);

} // namespace orl

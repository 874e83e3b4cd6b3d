#pragma once

#include "templatemodel.h"

#include <QScrollArea>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSpinBox;
class QToolButton;

namespace orl {

// The designer's property panel: what the chosen objects look like (position and size in mm,
// font, alignment, frame, wrapping, the expression with a field picker), or the page and the
// current band when nothing is chosen. Every change is one step of the model's undo stack.
class DesignerProperties : public QScrollArea
{
    Q_OBJECT
public:
    explicit DesignerProperties(TemplateModel *model, QWidget *parent = nullptr);

    // The entries of the field picker: caption and expression ("acct2rep1.acct_no", "[acct2rep1."acct_no"]").
    void setFieldChoices(const QList<std::pair<QString, QString>> &choices);
    // Where pictures are picked from (the folders "image" and "pic" under it).
    void setProgramFolder(const QString &folder) { m_programFolder = folder; }
    void setSelection(const QList<ObjectRef> &refs, int band);
    void refresh();

private:
    void edit(const std::function<void(ReportObject &)> &change, const QString &label);
    void editSize(int which, double value);
    void editPageValue(const std::function<void(ReportPageSetup &)> &change);
    void insertField(const QString &expression);
    void pickPicture();
    QDoubleSpinBox *mmBox(const QString &name, double max = 999);

    TemplateModel *m_model;
    QList<ObjectRef> m_refs;
    int m_band = -1;
    QString m_programFolder;

    QGroupBox *m_objectGroup, *m_textGroup, *m_frameGroup, *m_pageGroup, *m_labelGroup, *m_bandGroup;
    QLabel *m_kind;
    QLineEdit *m_name;
    QDoubleSpinBox *m_x, *m_y, *m_w, *m_h;
    QLineEdit *m_expression;
    QToolButton *m_fieldButton;
    QMenu *m_fieldMenu;
    QToolButton *m_pictureButton;
    QLineEdit *m_visible;
    QComboBox *m_family;
    QLabel *m_fallback;
    QDoubleSpinBox *m_size;
    QCheckBox *m_bold, *m_italic, *m_wrap, *m_grow;
    QComboBox *m_hAlign, *m_vAlign, *m_format;
    QCheckBox *m_sides[4];
    QDoubleSpinBox *m_lineWidth;
    QComboBox *m_paper, *m_orientation;
    QDoubleSpinBox *m_paperW, *m_paperH;
    QDoubleSpinBox *m_margins[4];
    QSpinBox *m_columns, *m_rows;
    QDoubleSpinBox *m_labelW, *m_labelH, *m_gapX, *m_gapY;
    QLabel *m_bandName;
    QDoubleSpinBox *m_bandHeight;
};

} // namespace orl

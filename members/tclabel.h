#pragma once

#include "report/labels.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <vector>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableView;

namespace orl {

// A column of a label list grid: the slot it shows, its caption and width.
struct LabelColumn {
    const char *field;
    const char *caption;
    int width;
    bool hidden = false; // kept for layouts that print it, not shown
};

// The label list as a dialog's grid shows and edits it, in the dialog's columns.
class LabelListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    LabelListModel(LabelList *list, std::vector<LabelColumn> columns, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Tells the views that the list changed as a whole.
    void reload();

private:
    LabelList *m_list;
    std::vector<LabelColumn> m_columns;
};

// What both label dialogs share: the heading (a click opens the chosen layout in the designer),
// the close button, the format combo of one kind of layout and the editable list kept in memory.
class TLabelDialog : public QDialog
{
    Q_OBJECT
public:
    QComboBox *ComboBox1; // 格式
    QTableView *DBGrid1;

    // The template file of the chosen layout; empty (with a message) when none is chosen.
    QString chosenTemplate();
    // The heading: opens the chosen layout in the designer.
    virtual void Label1Click() = 0;

protected:
    TLabelDialog(QWidget *parent, const QString &heading, const char *layoutPrefix, std::vector<LabelColumn> columns);

    // The heading with the close button, for the top of the dialog's layout.
    QHBoxLayout *headingRow() const { return m_top; }
    // Takes the current row out of the list.
    void removeCurrentRow();
    bool eventFilter(QObject *watched, QEvent *event) override;

    LabelList m_list;
    LabelListModel *m_model;

private:
    QLabel *m_heading;
    QHBoxLayout *m_top;
    const char *m_prefix;
};

// "標籤列印": collects members in a list of its own and prints them through a member label
// layout ("zr*.fr3" in the report folder).
class TTclabel : public TLabelDialog
{
    Q_OBJECT
public:
    explicit TTclabel(QWidget *parent);

    // The working list; the annual-fee statistics fill it before showing the dialog.
    LabelList &list() { return m_list; }
    void listChanged() { m_model->reload(); }

    // Adds members (rows of `custom`) in the given order.
    void addMembers(const QList<QVariantMap> &members);

    QSpinBox *SpinBox1;        // 前面留空白 … 張
    QPushButton *SpeedButton1; // 選取對象

    void SpeedButton1Click(); // 選取對象: members picked in the member browser
    void SpeedButton2Click(); // 刪除對象
    void SpeedButton3Click(); // 列印標籤
    void Label1Click() override;
};

} // namespace orl

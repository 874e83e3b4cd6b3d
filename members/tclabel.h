#pragma once

#include "report/labels.h"

#include <QAbstractTableModel>
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableView;

namespace orl {

// The rows a member label print lays out: `blanks` empty labels first (so a half-used sheet can
// be fed again), then the list in its order.
std::shared_ptr<RowListSource> memberLabelRows(int blanks, const LabelList &list);

// The label list as the dialog's grid shows and edits it: 編號, 名稱, 聯絡人, 地址, 電話.
class LabelListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit LabelListModel(LabelList *list, QObject *parent = nullptr);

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
};

// "標籤列印": collects members in a list of its own and prints them through a member label
// layout ("zr*.fr3" in the report folder).
class TTclabel : public QDialog
{
    Q_OBJECT
public:
    explicit TTclabel(QWidget *parent);

    // The working list; the annual-fee statistics fill it before showing the dialog.
    LabelList &list() { return m_list; }
    void listChanged() { m_model->reload(); }

    // Adds members (rows of `custom`) in the given order.
    void addMembers(const QList<QVariantMap> &members);

    QComboBox *ComboBox1;      // 格式
    QSpinBox *SpinBox1;        // 前面留空白 … 張
    QPushButton *SpeedButton1; // 選取對象
    QTableView *DBGrid1;

    void SpeedButton1Click(); // 選取對象: members picked in the member browser
    void SpeedButton2Click(); // 刪除對象
    void SpeedButton3Click(); // 列印標籤
    void Label1Click();       // the heading: opens the chosen layout in the designer

    // The template file of the chosen layout; empty (with a message) when none is chosen.
    QString chosenTemplate();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    LabelList m_list;
    LabelListModel *m_model;
    QLabel *m_heading;
};

} // namespace orl

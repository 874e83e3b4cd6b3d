/*
 * Shows a LabelList kept in memory in an editable grid and prints or designs it through a label
 * layout. LabelListModel maps the list onto the grid column by column through each LabelColumn's
 * field, and reload resets the views after the list is changed directly. TLabelDialog builds the
 * parts both dialogs share: a heading that opens the designer on release, a close button, a combo
 * of layout names for one prefix, and the grid. TTclabel adds the blank-label count, member
 * picking, removal and printing. Printing and designing both take the file from chosenTemplate and
 * the data from memberLabelData.
 */
#include "tclabel.h"

#include "core/session.h"
#include "framework/dialogs.h"
#include "framework/lookups.h"
#include "framework/uifonts.h"
#include "report/reportdesigner.h"
#include "report/reportfiles.h"
#include "report/reportpreview.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

namespace orl {

namespace {

// Slots P01 to P05 with their captions and widths. None is hidden, so the grid shows all five.
const std::vector<LabelColumn> kColumns = {
    {"P01", "編號", 90}, {"P02", "名稱", 120}, {"P03", "聯絡人", 90}, {"P04", "地址", 300}, {"P05", "電話", 110},
};

const QString kErrorTitle = QStringLiteral("資料錯誤");

} // namespace

LabelListModel::LabelListModel(LabelList *list, std::vector<LabelColumn> columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_list(list)
    , m_columns(std::move(columns))
{
}

int LabelListModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: any valid parent has no rows, as a table model requires.
    return parent.isValid() ? 0 : m_list->rowCount();
}

int LabelListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant LabelListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // Other roles get an empty value. The cell reads its row's value under the column's field name
    // and shows it as text.
    return m_list->row(index.row()).value(QLatin1String(m_columns[size_t(index.column())].field)).toString();
}

bool LabelListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // Writes straight into the list, then signals a change to this one cell only.
    m_list->setValue(index.row(), QLatin1String(m_columns[size_t(index.column())].field), value.toString());
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags LabelListModel::flags(const QModelIndex &index) const
{
    // Every cell of every column is editable.
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

QVariant LabelListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display captions come from the columns. Other requests, such as row numbers,
    // fall back to the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < int(m_columns.size()))
        return QString::fromUtf8(m_columns[size_t(section)].caption);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void LabelListModel::reload()
{
    // Nothing happens between begin and end because the list has already changed. The reset just
    // makes the views read everything again.
    beginResetModel();
    endResetModel();
}

TLabelDialog::TLabelDialog(QWidget *parent, const QString &heading, const char *layoutPrefix,
                           std::vector<LabelColumn> columns)
    : QDialog(parent)
    , m_prefix(layoutPrefix)
{
    setWindowTitle(QStringLiteral("Tagrino"));
    setFont(uiFont(10));
    resize(820, 520);

    m_heading = new QLabel(heading);
    m_heading->setFont(uiFont(16, true));
    m_heading->setCursor(Qt::PointingHandCursor);
    m_heading->setToolTip(QStringLiteral("按一下以設計所選的標籤格式"));
    // The filter turns a mouse release on the heading into Label1Click.
    m_heading->installEventFilter(this);
    auto *close = new QPushButton(QStringLiteral("關閉"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    m_top = new QHBoxLayout;
    m_top->addWidget(m_heading);
    m_top->addStretch();
    m_top->addWidget(close);

    ComboBox1 = new QComboBox;
    ComboBox1->setMinimumWidth(160);
    ComboBox1->setAccessibleName(QStringLiteral("格式"));
    // The combo lists only layouts with this dialog's prefix. Index −1 leaves none chosen, so
    // chosenTemplate refuses until the operator picks one.
    ComboBox1->addItems(ReportFolder(session().programFolder).labelNames(QLatin1String(m_prefix)));
    ComboBox1->setCurrentIndex(-1);

    m_model = new LabelListModel(&m_list, columns, this);
    DBGrid1 = new QTableView;
    DBGrid1->setModel(m_model);
    DBGrid1->setAccessibleName(QStringLiteral("標籤清單"));
    DBGrid1->setAlternatingRowColors(true);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->setDefaultSectionSize(24);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // Widths and the hidden flag come from the same columns as the model, in the same order.
    for (int c = 0; c < int(columns.size()); ++c) {
        DBGrid1->setColumnWidth(c, columns[size_t(c)].width);
        DBGrid1->setColumnHidden(c, columns[size_t(c)].hidden);
    }
}

void TLabelDialog::removeCurrentRow()
{
    const int row = DBGrid1->currentIndex().row();
    // Without a current index the row is −1, and nothing is removed.
    if (row < 0 || row >= m_list.rowCount())
        return;
    m_list.removeAt(row);
    m_model->reload();
    // Selects the same position, or the new last row when the last row was removed. With rows 0 to
    // 4, removing row 4 selects row 3.
    if (m_list.rowCount() > 0)
        DBGrid1->selectRow(std::min(row, m_list.rowCount() - 1));
}

QString TLabelDialog::chosenTemplate()
{
    const QString file =
        ReportFolder(session().programFolder).labelFile(QLatin1String(m_prefix), ComboBox1->currentText());
    // The message is shown here, so callers only need to return on an empty result.
    if (file.isEmpty())
        dialogs().message(this, kErrorTitle, QStringLiteral("請先選擇標籤格式!"), MsgIcon::Error);
    return file;
}

bool TLabelDialog::eventFilter(QObject *watched, QEvent *event)
{
    // A release, not a press, triggers the click. Returning true keeps the label from handling it
    // again.
    if (watched == m_heading && event->type() == QEvent::MouseButtonRelease) {
        Label1Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

TTclabel::TTclabel(QWidget *parent)
    : TLabelDialog(parent, QStringLiteral("標籤列印"), ReportFolder::kMemberLabelPrefix, kColumns)
{
    auto *blankLabel = new QLabel(QStringLiteral("前面留空白"));
    SpinBox1 = new QSpinBox;
    // The first 0 to 999 labels on the sheet are left blank before the first member.
    SpinBox1->setRange(0, 999);
    SpinBox1->setAccessibleName(QStringLiteral("前面留空白"));
    blankLabel->setBuddy(SpinBox1);
    auto *formatLabel = new QLabel(QStringLiteral("張，格式"));
    formatLabel->setBuddy(ComboBox1);

    SpeedButton1 = new QPushButton(QStringLiteral("選取對象"));
    auto *remove = new QPushButton(QStringLiteral("刪除對象"));
    auto *print = new QPushButton(QStringLiteral("列印標籤"));
    connect(SpeedButton1, &QPushButton::clicked, this, &TTclabel::SpeedButton1Click);
    connect(remove, &QPushButton::clicked, this, &TTclabel::SpeedButton2Click);
    connect(print, &QPushButton::clicked, this, &TTclabel::SpeedButton3Click);

    auto *bar = new QHBoxLayout;
    bar->addWidget(blankLabel);
    bar->addWidget(SpinBox1);
    bar->addWidget(formatLabel);
    bar->addWidget(ComboBox1);
    bar->addSpacing(12);
    bar->addWidget(SpeedButton1);
    bar->addWidget(remove);
    bar->addStretch();
    bar->addWidget(print);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(headingRow());
    layout->addLayout(bar);
    layout->addWidget(DBGrid1, 1);
}

void TTclabel::addMembers(const QList<QVariantMap> &members)
{
    // An empty pick leaves the list, the model and the selection untouched.
    if (members.isEmpty())
        return;
    for (const QVariantMap &m : members)
        m_list.addMember(m);
    m_model->reload();
    // Selects the last row added.
    DBGrid1->selectRow(m_list.rowCount() - 1);
}

void TTclabel::SpeedButton1Click()
{
    // The browser runs modally. Whatever rows it reports afterwards are added, and none are added
    // if nothing was picked.
    Tshcus2 browser(this);
    browser.exec();
    const std::vector<QVariantMap> picked = browser.pickedRows();
    addMembers(QList<QVariantMap>(picked.begin(), picked.end()));
}

void TTclabel::SpeedButton2Click()
{
    removeCurrentRow();
}

void TTclabel::SpeedButton3Click()
{
    // An empty list is refused before the operator is asked for a layout.
    if (m_list.rowCount() == 0) {
        dialogs().message(this, kErrorTitle, QStringLiteral("沒有資料!"), MsgIcon::Error);
        return;
    }
    const QString file = chosenTemplate();
    if (file.isEmpty())
        return;
    // The blank count travels with the list's source into the label data, for both printing here
    // and designing in Label1Click.
    showReport(this, file, memberLabelData(m_list.source(), SpinBox1->value()));
}

void TTclabel::Label1Click()
{
    const QString file = chosenTemplate();
    if (file.isEmpty())
        return;
    designReport(this, file, memberLabelData(m_list.source(), SpinBox1->value()));
}

} // namespace orl

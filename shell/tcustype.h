#pragma once

#include "framework/frmcolordbgrid.h"
#include "framework/tbase.h"

#include <array>

class QPushButton;
class QTabWidget;

namespace orl {

// The company's category lists read by the member, phone-visit and activity windows, one tab per
// kind. Each tab adds, deletes and saves the list of its kind; changing the tab drops what was
// not saved.
class Tcustype : public Tbase
{
    Q_OBJECT
public:
    explicit Tcustype(QWidget *parent = nullptr, const ModuleContext &context = {});

    static constexpr int kTabs = 5;
    Dataset *catQuery;
    QTabWidget *PageControl1;
    // Per tab, in tab order.
    std::array<TfrmColorDBGrid *, kTabs> grids{};
    std::array<QPushButton *, kTabs> addButtons{};
    std::array<QPushButton *, kTabs> deleteButtons{};
    std::array<QPushButton *, kTabs> saveButtons{};

    std::vector<ButtonRule> buttonRules() const override { return exitOnlyButtonRules(); }

    // The kind being edited and the order number the last entry took.
    QString kind() const { return m_kind; }
    QString lastOrderNumber() const { return m_lastOrder; }

    void FormCreate();
    void PageControl1Change();
    void addClick();    // 新增
    void deleteClick(); // 刪除
    void saveClick();   // 存檔

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    TfrmColorDBGrid *currentGrid() const;
    void openKind();

    QString m_kind;
    QString m_lastOrder;
};

} // namespace orl

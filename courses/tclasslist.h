#pragma once

#include "framework/frmcolordbgrid.h"
#include "framework/tbase.h"

class QHBoxLayout;
class QLineEdit;
class QPushButton;

namespace orl {

class ReportData;

// What the course and activity reports share: a code with its lookup, a query that fills the grid
// and then offers to print, the spreadsheet export, and a toolbar that only moves, prints and leaves.
// The grid takes typing but nothing is ever stored.
class Tclasslist_base : public Tbase
{
    Q_OBJECT
public:
    Dataset *ADOQuery1; // the rows of the grid
    TfrmColorDBGrid *TfrmColorDBGrid1;
    QLineEdit *Edit1;          // 課程代號
    QPushButton *browseButton; // 瀏覽
    QPushButton *queryButton;  // 查詢
    QPushButton *exportButton; // 匯出 EXCEL

    Dataset *mainDataset() const override { return ADOQuery1; }
    std::vector<ButtonRule> buttonRules() const override;
    ButtonContext buttonContext() const override;

    void queryButtonClick();
    void exportButtonClick();
    virtual void browseButtonClick() = 0;
    // The datasets and variables the template prints from.
    virtual ReportData reportData() const = 0;

    void toolbarsbprintClick() override;
    void toolbarsbexitClick() override;

protected:
    Tclasslist_base(QWidget *parent, const ModuleContext &context, const QString &templateFile);

    // Fills the grid for the code; a UserError refuses.
    virtual void runQuery(const QString &code) = 0;
    // The controls row, for a window to add its own after the code box.
    QHBoxLayout *controls() const { return m_controls; }
    // The company row as the templates read it.
    void addCompany(ReportData &report, const QString &name) const;
    void finishControls();
    // Where the grid starts; a window with more below the grid shrinks it.
    int gridHeight() const;

    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_template;
    QHBoxLayout *m_controls;
    bool m_queried = false;
};

} // namespace orl

#pragma once

#include "dbwidgets.h"
#include "frmcolordbgrid.h"
#include "tbase.h"

#include "core/statlists.h"

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace orl {

// What the statistics windows share: rows of controls above a grid that is only read, a period
// whose "日曆" buttons follow one rule (the from button fills both boxes, the to button only the
// to box), a query that fills the grid and may then offer to print, the spreadsheet export, a
// toolbar that only moves, prints and leaves, and the grid's size rule. Nothing is ever written.
class TStatList : public Tbase
{
    Q_OBJECT
public:
    Dataset *ADOQuery1; // the listed rows
    TfrmColorDBGrid *TfrmColorDBGrid1;
    MonthCalendar *MonthCalendar1;
    DateMaskEdit *Edit1 = nullptr;  // 期間從
    DateMaskEdit *Edit2 = nullptr;  // 到
    QPushButton *Button1 = nullptr; // 日曆 (from)
    QPushButton *Button2 = nullptr; // 日曆 (to)
    QPushButton *queryButton;       // 查詢

    Dataset *mainDataset() const override { return ADOQuery1; }
    std::vector<ButtonRule> buttonRules() const override;
    ButtonContext buttonContext() const override;

    bool isQueried() const { return m_queried; }
    // The period of the boxes; a box holding part of a date is refused (UserError).
    stats::Period period() const;

    void queryButtonClick();
    void Button1Click();
    void Button2Click();
    void calendarPicked(const QString &field, const QString &date);
    void exportButtonClick();
    void toolbarsbprintClick() override;
    void toolbarsbexitClick() override;

protected:
    struct Options {
        int gridWidth = 940; // the grid's width while the window is at most 1024 wide
        bool prints = false; // print is offered after a query (with the question "是否要列印?")
    };
    TStatList(QWidget *parent, const ModuleContext &context, const Options &options);

    // A further row of controls below the others.
    QHBoxLayout *addControlRow();
    QHBoxLayout *firstRow() const { return m_rows.front(); }
    // The period boxes with their "日曆" buttons, on the given row.
    void addPeriod(QHBoxLayout *row, const QString &fromCaption = QStringLiteral("期間從"),
                   const QString &toCaption = QStringLiteral("到"));
    QPushButton *addButton(QHBoxLayout *row, const QString &caption);
    // "匯出EXCEL" (or as the window spells it): the grid's spreadsheet export.
    QPushButton *addExportButton(QHBoxLayout *row, const QString &caption);
    // Called once the window's controls are in place.
    void finishControls();

    // Fills ADOQuery1 from the boxes; a UserError refuses and leaves the grid as it was.
    virtual void runQuery() = 0;
    // After a query that listed: totals, buttons of the window.
    virtual void queried() {}
    // What printing shows; windows that print override it.
    virtual void printReport() {}

    void resizeEvent(QResizeEvent *event) override;

private:
    Options m_options;
    QWidget *m_controls;
    QVBoxLayout *m_controlsLayout;
    std::vector<QHBoxLayout *> m_rows;
    bool m_queried = false;
};

} // namespace orl

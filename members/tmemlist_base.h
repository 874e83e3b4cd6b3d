#pragma once

#include "core/smshandoff.h"
#include "framework/frmcolordbgrid.h"
#include "framework/tbase.h"

class QCalendarWidget;
class QGridLayout;
class QLineEdit;
class QPushButton;

namespace orl {

struct BoundQuery;

// What the member query and the phone-visit statistics share: a criteria panel above a read-only
// list that the operator prunes ("刪除", the database is not touched), exports, and hands to the
// SMS wizard ("發送簡訊"). The toolbar offers only exit.
class Tmemlist_base : public Tbase
{
    Q_OBJECT
public:
    Dataset *Query1; // the result
    TfrmColorDBGrid *TfrmColorDBGrid1;
    QGridLayout *criteria; // the panel's boxes
    QPushButton *searchButton;
    QPushButton *deleteButton; // 刪除
    QPushButton *smsButton;    // 發送簡訊
    QPushButton *excelButton;  // 匯出到 EXCEL
    QPushButton *mailButton;   // 發送電子報

    Dataset *mainDataset() const override { return Query1; }
    std::vector<ButtonRule> buttonRules() const override { return exitOnlyButtonRules(); }
    void CheckBtnState() override;

    void searchButtonClick();
    void deleteButtonClick();
    void excelButtonClick();
    // Writes the hand-off file in the program folder and starts the wizard there.
    void smsButtonClick();

    // Hands the listed members to the mail window and opens it.
    void mailButtonClick();
    // The listed members' numbers, each once, in list order.
    QStringList listedMembers() const;

    // The hand-off lines of the listed rows, in list order; rows without a mobile number give none.
    QList<HandoffEntry> handoffEntries() const;

protected:
    Tmemlist_base(QWidget *parent, const ModuleContext &context, const QString &searchCaption);
    // The statement of the panel; a UserError refuses.
    virtual BoundQuery searchQuery() const = 0;
    // The name a listed row is handed over under.
    virtual QString handoffName(int row) const = 0;
    // Finishes the window once the panel and the grid columns are set.
    void finish(const std::vector<GridColumn> &columns);
    // The window's month calendar, shown below the anchor; a picked day goes to picked.
    void showCalendar(QWidget *anchor, std::function<void(const QDate &)> picked);
    QString textAt(int row, const char *field) const;

    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_panel;
    QCalendarWidget *m_calendar = nullptr;
    std::function<void(const QDate &)> m_picked;
    bool m_searched = false;
};

} // namespace orl

#pragma once

#include "framework/dbwidgets.h"
#include "framework/formkit.h"
#include "framework/frmcolordbgrid.h"
#include "framework/tbase.h"

#include <QHash>
#include <utility>

class QHBoxLayout;
class QPushButton;
class QTabWidget;

namespace orl {

class Tsbase;

// What the course and activity windows share: the list of one class type with its finished toggle
// and search, the members page with the member lookup, and saving, cancelling and deleting a class
// with its rows in one transaction. A window builds its own pages and list columns, then calls
// startClassWindow().
class Tclass_base : public Tbase
{
    Q_OBJECT
public:
    ~Tclass_base() override;

    Dataset *ADOQuery1; // classes of the type
    Dataset *ADOQuery2; // members of the class

    TfrmColorDBGrid *TfrmColorDBGrid1; // classes
    TfrmColorDBGrid *memberGrid;
    QTabWidget *PageControl1;
    MonthCalendar *MonthCalendar1;
    FormBoxes form;

    QPushButton *Button1;      // 顯示已結束課程 / 隱藏已結束課程
    QPushButton *dateButton;   // 日曆
    QPushButton *pickButton;   // 會員瀏覽
    QPushButton *removeButton; // 刪除 (member)

    Dataset *mainDataset() const override { return ADOQuery1; }
    std::vector<Dataset *> lineDatasets() const override;
    std::vector<ButtonRule> buttonRules() const override;
    void CheckBtnState() override;

    bool showingFinished() const { return m_showFinished; }
    // The member count shown for a class (kept until the next save writes it).
    int shownCount(const QString &code) const { return m_counts.value(code, -1); }

    void Button1Click();
    void dateButtonClick();
    void pickButtonClick();
    // What the member lookup handed back (tests hand over a dialog they drove).
    void membersPicked(const Tsbase &lookup);
    void removeButtonClick();

    void toolbarsbinsertClick() override;
    void toolbarsbdeleteClick() override;
    void toolbarsbpostClick() override;
    void toolbarsbcancelClick() override;
    void toolbarsbpriorClick() override;
    void toolbarsbnextClick() override;
    void toolbarSpeedButton10Click() override;

protected:
    Tclass_base(QWidget *parent, const ModuleContext &context, const QString &classType);

    // The members page: a bar (pick, remove, then what the window adds) over the member grid.
    QWidget *membersPage(QHBoxLayout **bar);
    // The list column of the member count.
    GridColumn countColumn(const QString &caption, int width);
    // Connects, opens the list and shows the first class; the last step of a window's constructor.
    void startClassWindow();

    // Pages beyond the members, saved before them.
    virtual std::vector<Dataset *> extraPages() const { return {}; }
    virtual void loadExtraPages(const QString &code, bool none)
    {
        Q_UNUSED(code)
        Q_UNUSED(none)
    }
    // Before the rows are written: drop incomplete rows, carry a new class's key.
    virtual void prepareExtraPages() {}
    virtual QString deleteRefusal(const QSqlDatabase &db, const QString &code) const = 0;
    // Inside the delete's transaction, after the checks.
    virtual void deleteDependents(const QSqlDatabase &db, const QString &code) const
    {
        Q_UNUSED(db)
        Q_UNUSED(code)
    }
    // custom column -> member row column, copied from a picked or typed member.
    virtual std::vector<std::pair<QString, QString>> memberFields() const = 0;
    virtual void updateOwnControls() {}

    void commitEdits();
    void putCourseInEdit();
    QString code() const;
    const QString &classType() const { return m_type; }

    void resizeEvent(QResizeEvent *event) override;

private:
    void openList(const QString &search, const QString &keepCode, bool all = false);
    void reloadAll(const QString &keepCode);
    void courseScroll();
    void loadPages();
    bool memberChange(int row);
    void fillMember(const QString &number);
    void addMember(const QString &number);

    QString m_type;
    bool m_showFinished = false;
    bool m_reopening = false;
    bool m_inMemberChange = false;
    QHash<QString, int> m_counts;
    std::vector<Dataset *> m_watched;
};

} // namespace orl

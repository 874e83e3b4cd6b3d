#pragma once

#include "framework/dbwidgets.h"
#include "framework/formkit.h"
#include "framework/frmcolordbgrid.h"
#include "framework/tbase.h"

#include <QHash>

class QPushButton;
class QTabWidget;

namespace orl {

class Tsbase;

// Courses of the company: the list, the course's data, its enrolled members and its lesson dates.
class Tclass_set : public Tbase
{
    Q_OBJECT
public:
    explicit Tclass_set(QWidget *parent = nullptr, const ModuleContext &context = {});
    ~Tclass_set() override;

    Dataset *ADOQuery1; // courses
    Dataset *ADOQuery2; // enrolled members of the course
    Dataset *ADOQuery3; // lesson dates of the course

    TfrmColorDBGrid *TfrmColorDBGrid1; // courses
    TfrmColorDBGrid *memberGrid;
    TfrmColorDBGrid *lessonGrid;
    QTabWidget *PageControl1;
    MonthCalendar *MonthCalendar1;
    FormBoxes form;

    QPushButton *Button1;      // 顯示已結束課程 / 隱藏已結束課程
    QPushButton *dateButton;   // 日曆
    QPushButton *pickButton;   // 會員瀏覽
    QPushButton *removeButton; // 刪除 (enrolment)
    QPushButton *openButton;   // 調閱單據
    QPushButton *Button2;      // 產生
    QPushButton *Button3;      // 刪除 (lesson date)

    Dataset *mainDataset() const override { return ADOQuery1; }
    std::vector<Dataset *> lineDatasets() const override { return {ADOQuery2, ADOQuery3}; }
    std::vector<ButtonRule> buttonRules() const override;
    void CheckBtnState() override;

    bool showingFinished() const { return m_showFinished; }
    // The enrolment count shown for a course (kept until the next save writes it).
    int shownCount(const QString &code) const { return m_counts.value(code, -1); }

    void Button1Click();
    void dateButtonClick();
    void pickButtonClick();
    // What the member lookup handed back (tests hand over a dialog they drove).
    void membersPicked(const Tsbase &lookup);
    void removeButtonClick();
    void openButtonClick();
    void Button2Click();
    void Button3Click();

    void toolbarsbinsertClick() override;
    void toolbarsbdeleteClick() override;
    void toolbarsbpostClick() override;
    void toolbarsbcancelClick() override;
    void toolbarsbpriorClick() override;
    void toolbarsbnextClick() override;
    void toolbarSpeedButton10Click() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void openList(const QString &search, const QString &keepCode, bool all = false);
    void reloadAll(const QString &keepCode);
    void courseScroll();
    void loadPages();
    void commitEdits();
    void putCourseInEdit();
    bool memberChange(int row);
    void addMember(const QString &number);
    QString code() const;

    bool m_showFinished = false;
    bool m_reopening = false;
    bool m_inMemberChange = false;
    QHash<QString, int> m_counts;
};

} // namespace orl

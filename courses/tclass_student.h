#pragma once

#include "framework/dbwidgets.h"
#include "framework/formkit.h"
#include "framework/frmcolordbgrid.h"
#include "framework/tbase.h"

class QFrame;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace orl {

class Tsbase;

// Member by member: the classes a member joined and, for the class selected, the member's
// per-period charges generated from the class's periods.
class Tclass_student : public Tbase
{
    Q_OBJECT
public:
    explicit Tclass_student(QWidget *parent = nullptr, const ModuleContext &context = {});
    ~Tclass_student() override;

    Dataset *Query1;      // members
    Dataset *classQuery;  // classes of the member
    Dataset *chargeQuery; // charges of the member in the selected class
    Dataset *periodQuery; // periods of the selected class

    FormBoxes memberBoxes;
    QPushButton *Button1; // 選取
    QGroupBox *GroupBox1; // 已參加班別
    TfrmColorDBGrid *classGrid;
    QPushButton *Button2; // 參加新班別
    QPushButton *Button3; // 刪除班別
    QPushButton *Button4; // 產生每期收費
    QTabWidget *PageControl1;
    TfrmColorDBGrid *chargeGrid;
    QPushButton *Button5; // 刪除 (charge)

    QFrame *Panel2; // 學生報名
    DateMaskEdit *joinDate;
    QPushButton *joinDateButton;
    QLineEdit *joinCode;
    QLineEdit *joinName;
    QPushButton *Button6; // 選取班別
    QPushButton *Button7; // 報名
    QPushButton *Button8; // 取消
    MonthCalendar *MonthCalendar1;

    Dataset *mainDataset() const override { return Query1; }
    std::vector<Dataset *> lineDatasets() const override { return {classQuery, chargeQuery}; }
    std::vector<ButtonRule> buttonRules() const override;
    void CheckBtnState() override;

    // The member the window shows; false when the company has no such member.
    bool showMember(const QString &number);
    void Button1Click();
    void memberPicked(const Tsbase &lookup);
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void classPicked(const Tsbase &lookup);
    void Button7Click();
    void Button8Click();
    void chargeDateEllipsis(int column);

    void toolbarsbpostClick() override;
    void toolbarsbcancelClick() override;
    void toolbarsbpriorClick() override;
    void toolbarsbnextClick() override;
    void toolbarSpeedButton10Click() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void openList(const QString &search, const QString &keepMember, const QString &keepClass);
    void memberScroll();
    void classScroll();
    void chargeScroll();
    bool chargeChange(int row);
    void setAmountCaptions();
    bool save();
    QString member() const;
    QString classCode() const;

    bool m_reopening = false;
    bool m_inChargeChange = false;
};

} // namespace orl

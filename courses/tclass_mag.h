#pragma once

#include "framework/dbwidgets.h"
#include "framework/frmcolordbgrid.h"
#include "framework/tbase.h"

class QPushButton;
class QTabWidget;

namespace orl {

class Tsbase;

// Every course and activity of the company: the members' seat numbers and remarks, and the
// teaching material handed out to the class.
class Tclass_mag : public Tbase
{
    Q_OBJECT
public:
    explicit Tclass_mag(QWidget *parent = nullptr, const ModuleContext &context = {});
    ~Tclass_mag() override;

    Dataset *ADOQuery1; // classes
    Dataset *ADOQuery2; // members of the class
    Dataset *ADOQuery3; // material lines

    TfrmColorDBGrid *TfrmColorDBGrid1;
    TfrmColorDBGrid *studentGrid;
    TfrmColorDBGrid *materialGrid;
    QTabWidget *PageControl1;
    MonthCalendar *MonthCalendar1;
    QPushButton *Button1; // 選取產品
    QPushButton *Button2; // 刪除產品

    Dataset *mainDataset() const override { return ADOQuery1; }
    std::vector<Dataset *> lineDatasets() const override { return {ADOQuery2, ADOQuery3}; }
    std::vector<ButtonRule> buttonRules() const override;
    void CheckBtnState() override;

    void Button1Click();
    // What the product lookup handed back (tests hand over a dialog they drove).
    void productsPicked(const Tsbase &lookup);
    void Button2Click();
    void materialEllipsis(int column);

    void toolbarsbpostClick() override;
    void toolbarsbcancelClick() override;
    void toolbarsbpriorClick() override;
    void toolbarsbnextClick() override;
    void toolbarSpeedButton10Click() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void openList(const QString &search, const QString &keepCode);
    void classScroll();
    void appendMaterial(const QString &itemNo, const QVariant &itemName);
    bool materialChange(int row);
    QString code() const;

    bool m_reopening = false;
    bool m_inMaterialChange = false;
    int m_nextLine = 1;
};

} // namespace orl

/*
 * Declares the member window as a Tbase subclass. ADOQuery1 is its main dataset and cushisQuery
 * its only line dataset, so phone visits are edited as detail rows of the member record. Each
 * history page pairs a dataset with a grid, and period pages also get a from/to DateMaskEdit pair
 * and a query button through buildPeriodPage. Button rules, button context and CheckBtnState feed
 * the base toolbar, and the handlers call CheckBtnState after each change they make.
 */
#pragma once

#include "framework/dbwidgets.h"
#include "framework/formkit.h"
#include "framework/frmcolordbgrid.h"
#include "framework/tbase.h"

class QFrame;
class QPushButton;
class QTabWidget;

namespace orl {

// Member records of the company: the list, the member's data on seven pages, phone visits edited
// with the member, read-only histories, and the import of a member sheet.
class Tnuminput : public Tbase
{
    Q_OBJECT
public:
    explicit Tnuminput(QWidget *parent = nullptr, const ModuleContext &context = {});
    ~Tnuminput() override;

    // The list shows a few columns of every member; the member being edited is read whole by its rid.
    Dataset *Query1;
    // Main dataset: the record the toolbar edits, posts and cancels, and the target of the picker
    // buttons.
    Dataset *ADOQuery1;
    // Phone visits of the current member, filtered by company and member number and appended to in
    // place; changes stay pending until the toolbar writes them.
    Dataset *cushisQuery;
    Dataset *classQuery;
    Dataset *activeQuery;
    // Service documents whose ser_ip is the current member; its current row drives openDocClick.
    Dataset *serviceQuery;
    // stock_m rows of type 會費 for the current member.
    Dataset *feeQuery;
    // Members whose cus_up is the current member's number.
    Dataset *downQuery;

    TfrmColorDBGrid *TfrmColorDBGrid1; // member list
    QTabWidget *PageControl1;
    TfrmColorDBGrid *hisGrid;
    TfrmColorDBGrid *classGrid;
    TfrmColorDBGrid *activeGrid;
    TfrmColorDBGrid *serviceGrid;
    TfrmColorDBGrid *feeGrid;
    TfrmColorDBGrid *downGrid;
    // One calendar serves every date button: calendarClick binds it to a record field or, with no
    // dataset, to a period box by name.
    MonthCalendar *MonthCalendar1;

    DBEdit *cus_no;
    DBEdit *cus_date;
    DBEdit *cus_name;
    DBEdit *cus_ename;
    CatlogComboBox *cus_type;
    DBDateEdit *cus_birth;
    DBEdit *cus_tel1;
    DBEdit *cus_tel2;
    DBEdit *cus_tel3;
    DBEdit *cus_id;
    DBComboBox *cus_sex;
    CatlogComboBox *cus_tech;
    DBComboBox *cus_blod;
    DBComboBox *cus_mery;
    DBEdit *cus_zip;
    DBEdit *cus_add;
    DBEdit *cus_add1;
    DBEdit *cus_school;
    DBEdit *cus_job;
    DBEdit *cus_inv;
    DBEdit *cus_mail;
    DBMemo *cus_mono;
    DBEdit *cus_up;
    DBEdit *cus_upname;
    CatlogComboBox *cus_rel;
    QLabel *Image1;
    QLabel *noPicture;

    QPushButton *dateButton;  // beside 建檔日
    QPushButton *birthButton; // beside 生日
    QPushButton *addButton;   // beside 連絡地址
    QPushButton *add1Button;  // beside 戶籍地址
    QPushButton *mailButton;
    QPushButton *upButton; // 瀏覽
    QPushButton *picButton;
    QPushButton *importButton;
    QPushButton *exportButton;

    DateMaskEdit *hisFrom, *hisTo, *serFrom, *serTo, *feeFrom, *feeTo;
    QPushButton *hisQueryButton, *hisAddButton, *hisDeleteButton, *hisDateButton;
    QPushButton *serQueryButton, *openDocButton, *feeQueryButton, *downQueryButton;

    // Hidden again once an import succeeds.
    QFrame *importPanel; // "EXCEL資料"
    QLineEdit *importFile;
    QPushButton *importChoose, *importRun, *importClose;

    Dataset *mainDataset() const override { return ADOQuery1; }
    // Only the visit rows count as detail rows; the history datasets are read-only lists.
    std::vector<Dataset *> lineDatasets() const override { return {cushisQuery}; }
    std::vector<ButtonRule> buttonRules() const override;
    ButtonContext buttonContext() const override;
    void CheckBtnState() override;

    void FormCreate();
    // Moving to a member: its record, picture, phone visits, courses and activities.
    void memberScroll();

    void toolbarsbinsertClick() override;
    void toolbarsbdeleteClick() override;
    void toolbarsbpostClick() override;
    void toolbarsbcancelClick() override;
    void toolbarsbprintClick() override;
    void toolbarsbpriorClick() override;
    void toolbarsbnextClick() override;
    void toolbarSpeedButton10Click() override;

    void hisQueryClick();
    void hisAddClick();
    void hisDeleteClick();
    void serQueryClick();
    void openDocClick();
    void feeQueryClick();
    void downQueryClick();
    void upButtonClick();
    // True fills cus_add and cus_zip; false fills cus_add1 only.
    void addressClick(bool contact);
    void mailButtonClick();
    void picButtonClick();
    // target is a field name (cus_date, cus_birth, his_date) or the accessibleName of a period
    // box.
    void calendarClick(QWidget *anchor, const QString &target);
    void importChooseClick();
    void importRunClick();
    void exportClick();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildBasicPage(QWidget *page);
    // Creates the page's widgets and hands them back through the reference parameters.
    QWidget *buildPeriodPage(const QString &name, DateMaskEdit *&from, DateMaskEdit *&to, QPushButton *&query,
                             TfrmColorDBGrid *&grid, const QString &prefix);
    void openList(const QString &search, const QString &keepNumber);
    void loadMember();
    void showPicture();
    void setCreating(bool creating);
    void loadVisitTypes();
    // Returns whether the query ran; callers use it to enable follow-up buttons.
    bool runQuery(Dataset *ds, const QString &sql, const QVariantList &values = {});
    void calendarPicked(const QString &target, const QString &date);
    // Key used by every per-member query and by the import's list reopen.
    QString memberNumber() const;

    bool m_creating = false;
    bool m_reopening = false;
};

} // namespace orl

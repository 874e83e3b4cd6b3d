#pragma once

#include "framework/dbwidgets.h"
#include "framework/frmcolordbgrid.h"
#include "framework/tbase.h"

class QComboBox;
class QFrame;
class QPushButton;
class QTabWidget;

namespace orl {

class MailSetPage;

// Every company of the database with its details and stores, and five category lists of the
// current company. Saving a company gives it an "admin", that admin's right to administer
// users and a main warehouse, each only when missing.
class Tsysset : public Tbase
{
    Q_OBJECT
public:
    explicit Tsysset(QWidget *parent = nullptr, const ModuleContext &context = {});

    Dataset *compTable;
    Dataset *storeQuery;
    Dataset *catQuery;
    QLabel *Label1;                    // the company limit note
    TfrmColorDBGrid *TfrmColorDBGrid1; // companies
    QFrame *Panel1;                    // company details
    DBEdit *DBEdit1;                   // 公司名稱
    DBEdit *DBEdit2;                   // 公司抬頭
    DBEdit *DBEdit3;                   // 公司電話
    DBEdit *DBEdit4;                   // 公司地址
    DBEdit *DBEdit5;                   // 公司傳真
    DBEdit *DBEdit6;                   // 公司網址
    DBEdit *DBEdit7;                   // 電子郵件
    DBEdit *DBEdit8;                   // 統一編號
    QPushButton *Button1;
    QTabWidget *PageControl1;
    TfrmColorDBGrid *TfrmColorDBGrid2; // stores
    QPushButton *Button2;              // store 新增
    QPushButton *Button3;              // store 刪除
    QComboBox *ComboBox1;              // category kind
    TfrmColorDBGrid *TfrmColorDBGrid3; // categories
    QPushButton *Button4;              // category 新增
    QPushButton *Button5;              // category 刪除
    QPushButton *Button8;              // category 存檔
    MailSetPage *mailPage;             // 郵件設定 of the selected company

    // The kinds of the common-data page: caption and stored code.
    static const std::vector<std::pair<QString, QString>> &categoryKinds();

    Dataset *mainDataset() const override { return compTable; }
    std::vector<Dataset *> lineDatasets() const override { return {storeQuery}; }
    std::vector<ButtonRule> buttonRules() const override;

    void FormCreate();
    void compTableAfterScroll();
    // The company name being committed: refused when another company has it.
    bool compTablecomp_nameSetText(const QString &text);
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void ComboBox1Change(int index);
    void Button4Click();
    void Button5Click();
    void Button8Click();

    void toolbarsbinsertClick() override;
    void toolbarsbpostClick() override;
    void toolbarsbcancelClick() override;
    void toolbarsbdeleteClick() override;
    void toolbarsbexitClick() override;

    void refreshControls();
    // What "修正日期格式" tells the operator on this system.
    static QString dateFormatNote();

private:
    void openCompanies(const QString &keepName);
    void openStores();
    void openCategories();
    void storeEdited();
    QString currentKind() const;
    // False, with the message, without the save right of this window.
    bool maySaveCategories();

    QString m_returnTo;
    QString m_acceptedName;
    int m_kindIndex = -1;
};

} // namespace orl

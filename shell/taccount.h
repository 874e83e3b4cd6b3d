#pragma once

#include "framework/dbwidgets.h"
#include "framework/frmcolordbgrid.h"
#include "framework/tbase.h"

class QComboBox;
class QFrame;
class QPushButton;

namespace orl {

// The operators of the current company and, for each, one rights row per program. Operators and
// rights are saved together; "載入權限" and deleting an operator are written at once.
class TTaccount : public Tbase
{
    Q_OBJECT
public:
    explicit TTaccount(QWidget *parent = nullptr, const ModuleContext &context = {});

    Dataset *accountQuery;
    Dataset *rightQuery;
    TfrmColorDBGrid *TfrmColorDBGrid1; // operators
    TfrmColorDBGrid *TfrmColorDBGrid2; // rights
    QFrame *Panel1;                    // operator details
    DBEdit *DBEdit1;                   // 帳號
    DBEdit *DBEdit2;                   // 姓名
    // A new password: never shown, stored as a hash; left empty the stored one stays.
    QLineEdit *Edit1;
    DBEdit *DBEdit4; // 電話
    DBEdit *DBEdit5; // Email
    DBEdit *DBEdit6; // 地址
    QPushButton *Button7;
    QPushButton *Button6;
    QPushButton *Button10;
    QFrame *Panel2; // batch setting
    // 使用, 新增, 刪除, 存檔, 列印, 審核
    QComboBox *ComboBox[6];
    QPushButton *Button11;
    QPushButton *Button12;

    Dataset *mainDataset() const override { return accountQuery; }
    std::vector<Dataset *> lineDatasets() const override { return {rightQuery}; }
    std::vector<ButtonRule> buttonRules() const override;

    // The flag columns of the rights grid, in grid order after the program name.
    static const QStringList &flagFields();

    void FormCreate();
    void accountQueryAfterScroll();
    // Flips "Y"/"N" of one flag of the current rights row; other values and columns stay.
    void changevalue(const QString &field);
    void TfrmColorDBGrid2DblClick(const QModelIndex &cell);
    void Button7Click();
    void Button6Click();
    void Button10Click();
    void Button11Click();
    void Button12Click();

    void toolbarsbinsertClick() override;
    void toolbarsbpostClick() override;
    void toolbarsbcancelClick() override;
    void toolbarsbdeleteClick() override;
    void toolbarsbexitClick() override;

    // Buttons, the operator list and the account box follow the records.
    void refreshControls();

private:
    bool rightsPending() const;
    bool accountChanging() const;
    void openAccounts(const QString &keepUserNo);
    void openRights();
    QString currentUserNo() const;
    // False, with the message, without the save right of this window.
    bool mayChangeRights();
    // True, with the message, when the change would take admin's own rights administration.
    bool protectedRight(const QString &field, const QString &value);

    QString m_returnTo; // the operator that was current when a new one was started
};

} // namespace orl

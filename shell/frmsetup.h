#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace orl {

class TDataModule1;

// "資料庫設定": tests new connection settings, writes them to link.txt and opens the main and
// postal-code connections on them. A missing embedded database is made only when the operator
// says so; a temporary folder that holds the program's own folders is refused.
class TfrmSetup : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSetup(TDataModule1 *dataModule, QWidget *parent = nullptr);

    // True once "離開" was pressed: the program is to end.
    bool leaveRequested() const { return m_leave; }

    void btbtnCheckClick();
    void BitBtn1Click();

    QComboBox *ComboBox1 = nullptr; // 資料庫類別
    QLineEdit *Edit1 = nullptr;     // 資料庫主機
    QLineEdit *Edit2 = nullptr;     // 資料庫名稱
    QLineEdit *Edit3 = nullptr;     // 資料庫帳號
    QLineEdit *Edit4 = nullptr;     // 資料庫密碼
    QLineEdit *Edit5 = nullptr;     // 圖檔路徑
    QLineEdit *Edit6 = nullptr;     // 資料庫路徑
    QLineEdit *Edit7 = nullptr;     // 暫存路徑
    QPushButton *btbtnCheck = nullptr;
    QPushButton *BitBtn1 = nullptr;

signals:
    void leaving();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormCreate();

    TDataModule1 *m_dm;
    bool m_leave = false;
};

} // namespace orl

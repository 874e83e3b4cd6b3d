#pragma once

#include "loginlogic.h"

#include <QDialog>
#include <QPixmap>
#include <QPoint>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSettings;

namespace orl {

// "使用者登入": a borderless dialog shaped by its picture, in which the operator picks the company,
// the store and the user and types the password.
class TTlogin : public QDialog
{
    Q_OBJECT
public:
    TTlogin(QSqlDatabase db, QSettings &registry, const QString &programFolder, QWidget *parent = nullptr);

    // True once "離開" was pressed: the program is to end.
    bool leaveRequested() const { return m_leave; }
    const LoginLogic::Result &lastResult() const { return m_result; }

    void SpeedButton1Click();
    void SpeedButton2Click();
    void ComboBox1Change();

    QComboBox *ComboBox1 = nullptr; // company
    QComboBox *ComboBox3 = nullptr; // store
    QComboBox *ComboBox2 = nullptr; // user numbers
    QLineEdit *Edit1 = nullptr;     // password
    QPushButton *SpeedButton1 = nullptr;
    QPushButton *SpeedButton2 = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate(const QString &programFolder);
    static void refill(QComboBox *box, const QStringList &items);

    LoginLogic m_logic;
    QPixmap m_picture;
    QPoint m_dragOffset;
    bool m_dragging = false;
    bool m_leave = false;
    LoginLogic::Result m_result;
};

} // namespace orl

#pragma once

#include "core/mailsender.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace orl {

// The "郵件設定" page of the company settings: the selected company's mail server, login, sender
// and sending pace. The stored password is never shown: an empty password box keeps it. "測試"
// sends one message to the sender through what the boxes hold.
class MailSetPage : public QWidget
{
    Q_OBJECT
public:
    explicit MailSetPage(QWidget *parent = nullptr);

    QLineEdit *hostEdit;
    QSpinBox *portBox;
    QComboBox *securityBox;
    QLineEdit *userEdit;
    QLineEdit *passwordEdit;
    QLineEdit *senderNameEdit;
    QLineEdit *senderEdit;
    QSpinBox *paceBox;
    QPushButton *saveButton; // 存檔
    QPushButton *testButton; // 測試
    QLabel *passwordNote;

    // Shows the company's settings; saving needs the window's save right.
    void setCompany(const QString &comp, bool maySave);
    QString company() const { return m_comp; }
    // What the boxes hold; an empty password box stands for the stored password.
    MailSettings typedSettings() const;
    bool isTesting() const { return m_testing; }
    MailRun &testRun() { return m_run; }

    void saveButtonClick();
    void testButtonClick();

private:
    void refresh();
    void testFinished(const QString &error);

    QString m_comp;
    bool m_maySave = false;
    bool m_stored = false; // a password is stored
    bool m_testing = false;
    QString m_testStatus;
    MailRun m_run;
};

} // namespace orl

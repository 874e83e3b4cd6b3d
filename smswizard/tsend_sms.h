#pragma once

#include "core/smsgateway.h"
#include "framework/datasetmodel.h"

#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>

class QFrame;
class QPlainTextEdit;
class QPushButton;
class QThread;

namespace orl {

class TfrmColorDBGrid;

// Opens the database link.txt of the program folder names, as the main program left it: an
// existing database only, never created or brought to a newer schema. False with why.
bool openWizardDatabase(const QString &programFolder, QString *error);

// The SMS wizard "發送簡訊精靈": the recipients handed over by the main program, one message text
// for all or per recipient, the common messages, sending through the gateway off the screen's
// thread, the account's remaining messages and the gateway's account pages.
class Tsend_sms : public QWidget
{
    Q_OBJECT
public:
    explicit Tsend_sms(const SmsSettings &settings, QWidget *parent = nullptr);
    ~Tsend_sms() override;

    // Makes the transport of one job; tests hand in their own.
    using TransportMaker = std::function<std::unique_ptr<HttpTransport>(const std::atomic_bool *cancel)>;
    void setTransportMaker(TransportMaker maker) { m_makeTransport = std::move(maker); }

    Dataset *ADOQuery1; // the recipients, kept in the window only
    Dataset *smsQuery;  // the common messages (table sms)
    TfrmColorDBGrid *TfrmColorDBGrid1;
    TfrmColorDBGrid *smsGrid;
    QPlainTextEdit *Memo1; // the message text
    QPlainTextEdit *Memo2; // 發送紀錄
    QFrame *Panel1;        // the common messages
    QPushButton *deleteButton, *fillButton, *commonButton, *sendButton, *balanceButton, *topUpButton, *sendQueryButton,
        *detailButton, *exitButton;
    QPushButton *saveButton, *removeButton, *useButton, *closeButton;

    // Reads the company data and opens the lists; false when the database can't be read.
    bool FormCreate();
    // Reads the hand-off file of the folder and, when it could be read, asks for the balance.
    void start(const QString &programFolder);
    // Adds the recipients of a hand-off file; false (after a message) when it can't be read.
    bool readHandoffFile(const QString &path);

    QList<SmsRecipient> recipients() const;
    bool isBusy() const { return m_worker != nullptr; }
    // Waits for the request under way (tests).
    void waitIdle();

    void deleteButtonClick();
    void fillButtonClick();
    void commonButtonClick();
    void sendButtonClick();
    void balanceButtonClick();
    void topUpButtonClick();
    void sendQueryButtonClick();
    void saveButtonClick();
    void removeButtonClick();
    void useButtonClick();
    void closeButtonClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void log(const QString &line);
    void postGrids();
    void dropRecipientsWithoutMobile();
    void queryBalance(bool asked);
    void openPage(const char *path);
    // Runs work on a thread of its own; done runs on the screen's thread afterwards.
    void runJob(std::function<void(HttpTransport &)> work, std::function<void()> done);
    void updateButtons();

    SmsSettings m_settings;
    SmsCompany m_company;
    TransportMaker m_makeTransport;
    QThread *m_worker = nullptr;
    std::atomic_bool m_cancel{false};
    int m_lastNo = 0;
    bool m_dropping = false;
    bool m_dropQueued = false;
    std::vector<GridColumn> m_columns; // of the recipient grid
};

} // namespace orl

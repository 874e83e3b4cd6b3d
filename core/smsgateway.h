#pragma once

#include "httptransport.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <atomic>
#include <functional>

class QSettings;

namespace orl {

// Where and as whom the wizard talks to the SMS gateway: per-user settings of the group "sms".
struct SmsSettings {
    QString sendBase;    // "sms/sendBase": base address of the sending host
    QString accountBase; // "sms/accountBase": base address of the account pages
    QString account;     // "sms/account": the installation's account, sent as yhy and dc2a
    QString dealerCode;  // "sms/dealerCode": sent as rvg2c

    static SmsSettings read(const QSettings &settings);
};

// The fixed caller code (vw2a).
inline constexpr const char *kSmsCaller = "ftxjvtaa";
// Longest message text a recipient takes.
inline constexpr int kSmsTextLength = 255;

// The first missing key the requests need ("sms/account"), or empty; forSending: the send host,
// else the account host.
QString missingSmsSetting(const SmsSettings &settings, bool forSending);

// A value as the gateway reads it: its code page 950 bytes, letters and digits kept, a space as
// "+", every other byte "%XX".
QByteArray formEncode(const QString &value);
// True when every character of the text has a code page 950 byte form.
bool fitsCodePage(const QString &text);
// What shows of the account: its last four characters.
QString shownAccount(const QString &account);
// The text with every occurrence of the account replaced by what shows of it.
QString hideAccount(const QString &text, const QString &account);
// The text of an answer in its Content-Type charset, else code page 950.
QString answerText(const QByteArray &body, const QByteArray &contentType);

// The date and time a recipient row gets: "2024/5/1" and "09:30:00".
QString smsDate(const QDate &date);
QString smsTime(const QTime &time);

struct SmsRecipient {
    QString name;
    QString mobile;
    QString text;
    QString date;
    QString time;
    bool sent = false;
};

// The company data of the balance query: the first company row.
struct SmsCompany {
    QString title;
    QString invoiceNo;
    QString tel;
    QString fax;
    QString address;
};

HttpRequest sendRequest(const SmsSettings &settings, const SmsRecipient &recipient);
HttpRequest balanceRequest(const SmsSettings &settings, const SmsCompany &company);
// An account page ("/STANDARD/MTMK.asp", "/STANDARD/TVRVRE_A.ASP") with the four gateway parameters.
QByteArray pageAddress(const SmsSettings &settings, const char *path);

// Whom "開始發送" sends to: every recipient with a mobile number and a text that was not sent yet.
bool isToSend(const SmsRecipient &recipient);
// Why the list can't be sent: the first recipient to send whose mobile number holds a space, or
// whose text is too long or has a character code page 950 lacks (it would arrive as "?"). Empty
// when it can be sent.
QString sendRefusal(const QList<SmsRecipient> &recipients);

struct SendOutcome {
    int sent = 0;
    int failedAt = -1; // the recipient the walk stopped at, or -1
    QString error;     // names the recipient and the host
};

// Sends to the recipients to send, one request at a time in list order; each answer is reported
// as it arrives. A request that fails or answers other than 2xx (a redirect the send did not
// follow among them) stops the walk there. cancel, when set, stops it before the next request.
SendOutcome sendWalk(HttpTransport &transport, const SmsSettings &settings, const QList<SmsRecipient> &recipients,
                     const std::function<void(int index, const QString &answer)> &sentOne,
                     const std::atomic_bool *cancel = nullptr);

// The remaining-message count, or an error text (the account hidden).
struct BalanceOutcome {
    QString answer;
    QString error;
};
BalanceOutcome queryBalance(HttpTransport &transport, const SmsSettings &settings, const SmsCompany &company);

} // namespace orl

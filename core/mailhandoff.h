#pragma once

#include "mailmessage.h"
#include "mailrecipients.h"

#include <QObject>
#include <optional>

namespace orl {

// What another window hands the mail window: members, and for a receipt a subject, a text and the
// receipt as an attachment that belongs to its member. A draft without a message is a new list:
// the message of an earlier draft is not its own.
struct MailDraft {
    QList<MailHandoffEntry> members;
    QString subject;
    QString text;
    QList<MailAttachment> attachments;
};

// Why the attachments can't go to the recipients: one that belongs to a member (a receipt) goes
// to that member alone, never to a list. Empty when they can.
QString memberAttachmentRefusal(const QList<MailAttachment> &attachments, const QList<MailRecipient> &recipients);

// The windows that fill the mail window never include it: they leave a draft here and open the
// window by its name. An open mail window hears of a new draft through handed().
class MailHandoff : public QObject
{
    Q_OBJECT
public:
    static MailHandoff &instance();

    void hand(const MailDraft &draft);
    // The draft left, once; nothing when none is waiting.
    std::optional<MailDraft> take();

signals:
    void handed();

private:
    std::optional<MailDraft> m_draft;
};

} // namespace orl

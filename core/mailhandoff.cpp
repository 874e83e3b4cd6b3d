/*
 * Passes a mail draft from any window to the mail window through one shared object: hand stores
 * the draft and emits handed, and take gives it out once.
 */
#include "mailhandoff.h"

namespace orl {

QString memberAttachmentRefusal(const QList<MailAttachment> &attachments, const QList<MailRecipient> &recipients)
{
    for (const MailAttachment &a : attachments) {
        if (a.member.isEmpty())
            continue;
        // The refusal names the first recipient who is not the attachment's member.
        for (const MailRecipient &r : recipients)
            if (r.number != a.member)
                return QStringLiteral("附件「%1」只屬於會員 %2, 不能寄給 %3 %4.\n請刪除其他收件人, 或移除這個附件.")
                    .arg(a.fileName, a.member, r.number, r.name);
    }
    return QString();
}

MailHandoff &MailHandoff::instance()
{
    static MailHandoff handoff;
    return handoff;
}

void MailHandoff::hand(const MailDraft &draft)
{
    // A draft that has not been taken yet is replaced.
    m_draft = draft;
    emit handed();
}

std::optional<MailDraft> MailHandoff::take()
{
    std::optional<MailDraft> out;
    out.swap(m_draft);
    return out;
}

} // namespace orl

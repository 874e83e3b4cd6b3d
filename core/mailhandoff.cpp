#include "mailhandoff.h"

namespace orl {

MailHandoff &MailHandoff::instance()
{
    static MailHandoff handoff;
    return handoff;
}

void MailHandoff::hand(const MailDraft &draft)
{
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

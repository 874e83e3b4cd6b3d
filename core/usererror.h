#pragma once

#include <QString>
#include <stdexcept>

namespace orl {

// A refusal the operator can put right: a value too long for its column, a date that can't be
// numbered, a bill another operator settled meanwhile. Shown under "資料錯誤"; nothing was written.
class UserError : public std::runtime_error
{
public:
    explicit UserError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    virtual QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace orl

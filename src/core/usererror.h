#pragma once

#include <stdexcept>

#include <QString>

namespace mv {

// A failure the operator is told about: the text is shown as it stands.
class UserError : public std::runtime_error
{
public:
    explicit UserError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {}
    const QString &message() const noexcept
    {
        return m_message;
    }

private:
    QString m_message;
};

} // namespace mv

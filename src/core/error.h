#pragma once

#include <stdexcept>

#include <QString>

namespace mv {

// The base of the program's failures: a text for people, kept as a QString so that Chinese
// messages arrive unchanged.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message)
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

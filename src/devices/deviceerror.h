#pragma once

#include <stdexcept>

#include <QString>

namespace mv {

// A device could not be used; the text is meant for the operator.
class DeviceError : public std::runtime_error
{
public:
    explicit DeviceError(const QString &message)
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

#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QString>

#include "core/devices/devices.h"

class QSerialPort;

namespace mv {

// The bytes of one display message: "\033s" + mode digit, then "\033QA" + amount + "\r".
QByteArray DisplayMessage(DisplayMode mode, const QString &amount);

// The customer display on a serial port through QtSerialPort. Port numbers 1..6 name device
// files through `devicePath` (config.ini; /dev/ttyS0../dev/ttyS5 by default). A port that cannot
// be opened leaves the display silent: the sale goes on without it.
class SerialCustomerDisplay : public CustomerDisplay
{
public:
    using DevicePath = std::function<QString(int port)>;

    explicit SerialCustomerDisplay(DevicePath devicePath);
    ~SerialCustomerDisplay() override;
    SerialCustomerDisplay(const SerialCustomerDisplay &) = delete;
    SerialCustomerDisplay &operator=(const SerialCustomerDisplay &) = delete;

    void init(int port, int baud) override;
    void send(DisplayMode mode, const QString &amount) override;
    void reset() override;

    bool isOpen() const;

private:
    void write(const QByteArray &bytes);
    void close();

    DevicePath m_devicePath;
    std::unique_ptr<QSerialPort> m_port;
};

} // namespace mv

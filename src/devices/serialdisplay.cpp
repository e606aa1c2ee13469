/*
 * Drives a customer display over a serial port opened with QtSerialPort, building each message
 * from escape codes and the GBK-encoded amount. init opens the port, and send and reset write to
 * it. Any failure to open or write leaves m_port empty, and writes are then skipped until init is
 * called again. reset sends the display's own initialisation and then closes the port.
 */
#include "devices/serialdisplay.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QSerialPort>
#include <QStringEncoder>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

Q_LOGGING_CATEGORY(lcDevices, "morvique.devices")

// How long a message may take to leave; a display at 2400 baud takes 4 ms per byte.
constexpr int kWriteTimeoutMs = 500;
// ESC @: the display's own initialisation, which clears it.
const QByteArray kResetCommand = "\x1b@"_ba;

} // namespace

QByteArray DisplayMessage(DisplayMode mode, const QString &amount)
{
    QStringEncoder gbk("GBK");
    // The mode's numeric value as ASCII digits: for a mode of value 2 and amount "12.50" the
    // message is ESC s 2, ESC Q A, 12.50, CR.
    const QByteArray digit = QByteArray::number(static_cast<int>(mode));
    return "\x1bs"_ba + digit + "\x1bQA"_ba + QByteArray(gbk.encode(amount)) + "\r"_ba;
}

SerialCustomerDisplay::SerialCustomerDisplay(DevicePath devicePath)
    : m_devicePath(std::move(devicePath))
{}

SerialCustomerDisplay::~SerialCustomerDisplay()
{
    close();
}

bool SerialCustomerDisplay::isOpen() const
{
    return m_port && m_port->isOpen();
}

void SerialCustomerDisplay::init(int port, int baud)
{
    // Any earlier port is closed first, so a rejected or failed init leaves the display closed.
    close();
    // Only ports 1 to 6 at 2400 or 9600 baud are accepted; anything else leaves the display silent
    // without a warning.
    if (port < 1 || port > 6 || (baud != 2400 && baud != 9600))
        return;
    const QString path = m_devicePath(port);
    if (path.trimmed().isEmpty())
        return;
    auto serial = std::make_unique<QSerialPort>();
    serial->setPortName(path.trimmed());
    serial->setBaudRate(baud);
    serial->setDataBits(QSerialPort::Data8);
    serial->setParity(QSerialPort::NoParity);
    serial->setStopBits(QSerialPort::OneStop);
    serial->setFlowControl(QSerialPort::NoFlowControl);
    if (!serial->open(QIODevice::WriteOnly)) {
        qCWarning(lcDevices).noquote()
            << u"customer display: cannot open"_s << path << serial->errorString();
        return;
    }
    // Kept only once open has succeeded, so isOpen is false after every failure path above.
    m_port = std::move(serial);
}

void SerialCustomerDisplay::write(const QByteArray &bytes)
{
    if (!isOpen())
        return;
    // Both a short write and bytes still unsent after 500 ms count as failure.
    if (m_port->write(bytes) != bytes.size() || !m_port->waitForBytesWritten(kWriteTimeoutMs)) {
        // Unplugged or stuck: stop talking to it rather than slowing every later message.
        qCWarning(lcDevices).noquote()
            << u"customer display: write failed,"_s << m_port->errorString();
        close();
    }
}

void SerialCustomerDisplay::send(DisplayMode mode, const QString &amount)
{
    write(DisplayMessage(mode, amount));
}

void SerialCustomerDisplay::reset()
{
    // The write waits for the bytes to leave before the port is closed; if it fails, the port is
    // already closed.
    write(kResetCommand);
    close();
}

void SerialCustomerDisplay::close()
{
    // Does nothing when already closed, so the destructor, init, write and reset may all call it.
    if (m_port) {
        m_port->close();
        m_port.reset();
    }
}

} // namespace mv

/*
 * Device implementations that do nothing but record each call in a public member, in call order,
 * so a test can run code against them and then inspect the kicks counted, the display calls as
 * text, the receipt jobs and the announcements.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "core/devices/devices.h"

namespace mv::test {

// Stand-ins for the shop's devices that record what they were asked to do.
class RecordingDrawer : public CashDrawer
{
public:
    int kicks = 0;
    void kick() override
    {
        ++kicks;
    }
};

class RecordingDisplay : public CustomerDisplay
{
public:
    QStringList calls; // "init <port> <baud>", "send <mode digit> <amount>", "reset"
    void init(int port, int baud) override
    {
        calls << QStringLiteral("init %1 %2").arg(port).arg(baud);
    }
    void send(DisplayMode mode, const QString &amount) override
    {
        // The mode is written as its underlying integer, so a test compares text such as "send 2
        // 12.50" rather than an enum name.
        calls << QStringLiteral("send %1 %2").arg(static_cast<int>(mode)).arg(amount);
    }
    void reset() override
    {
        calls << QStringLiteral("reset");
    }
};

class RecordingReceipts : public ReceiptOutput
{
public:
    struct Job
    {
        ReceiptRoute route;
        QString device;
        QByteArray bytes;
    };
    QList<Job> printed;
    void print(ReceiptRoute route, const QString &device, const QByteArray &bytes) override
    {
        printed.append({route, device, bytes});
    }
};

class RecordingAnnouncer : public Announcer
{
public:
    QList<QPair<QString, QString>> announced; // tendered, change
    void announce(const QString &tendered, const QString &change) override
    {
        announced.append({tendered, change});
    }
};

} // namespace mv::test

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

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
    QStringList calls; // "init", "send <type> <amount>", "reset"
    void init() override
    {
        calls << QStringLiteral("init");
    }
    void send(int type, const QString &amount) override
    {
        calls << QStringLiteral("send %1 %2").arg(type).arg(amount);
    }
    void reset() override
    {
        calls << QStringLiteral("reset");
    }
};

class RecordingReceipts : public ReceiptOutput
{
public:
    QList<QByteArray> printed;
    void print(const QByteArray &bytes) override
    {
        printed << bytes;
    }
};

class RecordingAnnouncer : public Announcer
{
public:
    QList<QPair<double, double>> announced; // tendered, change
    void announce(double tendered, double change) override
    {
        announced.append({tendered, change});
    }
};

} // namespace mv::test

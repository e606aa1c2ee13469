#pragma once

#include <gtest/gtest.h>
#include <memory>

#include <QDateTime>

#include "fakedevices.h"
#include "scripted.h"
#include "testhome.h"
#include "ui/context/appcontext.h"

namespace mv::test {

// What a window test opens its windows in: a fresh copy of the shipped data file, a fake clock,
// and scripted message boxes and file dialogs (an unexpected one fails the test). Fixtures
// derived from it add their rows in SetUp(). Windows that open the data file themselves (the
// login, the main window) start with it closed.
struct WindowFixture : ::testing::Test
{
    enum class Data { Open, Closed };

    TestHome home;
    FakeClock *clock = nullptr; // owned by ctx
    AppContext ctx;
    ScriptedPrompt *prompt = nullptr;
    ScriptedFileChooser *files = nullptr;
    RecordingDrawer *drawer = nullptr;

    explicit WindowFixture(const QDateTime &now = QDateTime(QDate(2026, 5, 1), QTime(8, 0)),
                           Data data = Data::Open)
        : ctx(home.file(QStringLiteral("config.ini")), MakeClock(now, clock))
    {
        auto p = std::make_unique<ScriptedPrompt>();
        prompt = p.get();
        ctx.setPrompt(std::move(p));
        auto f = std::make_unique<ScriptedFileChooser>();
        files = f.get();
        ctx.setFileChooser(std::move(f));
        auto d = std::make_unique<RecordingDrawer>();
        drawer = d.get();
        ctx.setDrawer(std::move(d));
        if (data == Data::Open)
            home.openData(ctx.db());
    }

private:
    static std::unique_ptr<Clock> MakeClock(const QDateTime &now, FakeClock *&out)
    {
        auto c = std::make_unique<FakeClock>(now);
        out = c.get();
        return c;
    }
};

} // namespace mv::test

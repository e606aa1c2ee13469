#pragma once

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

#include <QDialog>
#include <QList>
#include <QString>
#include <QUrl>

#include "scripted.h"
#include "testhome.h"
#include "ui/app/commands.h"
#include "ui/context/appcontext.h"
#include "windowfixture.h"

namespace mv::test {

// A window the main window opens by name: records how it was opened and closes at once.
class RecordingWindow : public QDialog
{
public:
    RecordingWindow(std::function<int()> onExec, QWidget *parent)
        : QDialog(parent)
        , m_onExec(std::move(onExec))
    {}
    int exec() override
    {
        return m_onExec();
    }

private:
    std::function<int()> m_onExec;
};

// Finds only the programs it is told are installed and records what it starts and opens.
class RecordingLauncher : public DesktopLauncher
{
public:
    QStringList installed;
    QStringList started; // program and arguments, joined by blanks
    QList<QUrl> urls;

    QString findExecutable(const QString &name) const override
    {
        return installed.contains(name) ? QStringLiteral("/usr/bin/") + name : QString();
    }
    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        started << (QStringList{program} + arguments).join(u' ');
        return true;
    }
    bool openUrl(const QUrl &url) override
    {
        urls << url;
        return true;
    }
};

// A main window's context with a fresh data file, a fixed clock, scripted prompts and an empty
// window registry that each test fills with its own stand-ins.
struct MainFixture : WindowFixture
{
    MainFixture()
        : WindowFixture(QDateTime(QDate(2026, 3, 9), QTime(14, 5, 7)), Data::Closed)
    {}

    struct Opened
    {
        QString name;
        int mode;
        bool operator==(const Opened &) const = default;
        friend void PrintTo(const Opened &o, std::ostream *os)
        {
            *os << o.name.toStdString() << " mode " << o.mode;
        }
    };

    QList<Opened> opened;

    void SetUp() override
    {
        ctx.windows() = WindowRegistry();
    }

    // Registers a stand-in under `name` that records its opening and returns `result`.
    void addWindow(const QString &name, int result = QDialog::Rejected)
    {
        ctx.windows().add(
            name,
            [this, name, result](AppContext &, const WindowOpening &opening, QWidget *parent) {
                const int mode = opening.mode;
                return std::make_unique<RecordingWindow>(
                    [this, name, mode, result] {
                        opened.append({name, mode});
                        return result;
                    },
                    parent);
            });
    }

    // Registers a login stand-in that runs `body` and admits the operator when it returns true.
    void addLogin(std::function<bool()> body)
    {
        ctx.windows().add(
            QStringLiteral("Tt_login"),
            [this, body](AppContext &, const WindowOpening &opening, QWidget *parent) {
                const int mode = opening.mode;
                return std::make_unique<RecordingWindow>(
                    [this, body, mode] {
                        opened.append({QStringLiteral("Tt_login"), mode});
                        return body() ? QDialog::Accepted : QDialog::Rejected;
                    },
                    parent);
            });
    }

    // A login that opens the test's data file and admits `userId` / `name`.
    void addWorkingLogin(qint64 userId = 1, const QString &name = QStringLiteral("系统管理员"))
    {
        addLogin([this, userId, name] {
            home.openData(ctx.db());
            ctx.session().userId = userId;
            ctx.session().userName = name;
            ctx.session().dataPath = home.dataFile();
            return true;
        });
    }
};

} // namespace mv::test

/*
 * Shared setup for member window tests: a test home with the shipped data file, an AppContext
 * driven by a FakeClock, scripted prompts and file chooser, the administrator logged in, and two
 * member levels. AddMemberRow writes a member with fixed balances around the given card, name,
 * level and flags. The context is built in a member initialiser, so clock already points into it
 * when SetUp runs.
 */
#pragma once

#include <functional>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include "core/data/db.h"
#include "memberrows.h"
#include "modal.h"
#include "scripted.h"
#include "testhome.h"
#include "ui/context/appcontext.h"

namespace mv::test {

// A member row as the list shows it.
struct MemberRow
{
    qint64 id;
    QString card;
    QString name;
    QString level = QStringLiteral("金卡");
    bool stopped = false;
    QString birth = {}; // "yyyy-MM-dd 00:00:00"
    QString mobile = {};
};

// Every row gets discount 85, points 12.5, wallet 300 and 4 uses, which the picker tests read
// back.
inline void AddMemberRow(Db &db, const MemberRow &m)
{
    // No birthday: the column stays NULL.
    InsertMember(db,
                 {.memberid = m.id,
                  .card = m.card,
                  .member = m.name,
                  .hydj = m.level,
                  .djzk = 85,
                  .jf = 12.5,
                  .dzqb = 300,
                  .kycs = 4,
                  .sj = m.mobile,
                  .csrq = m.birth.isEmpty() ? std::nullopt : std::optional<QString>(m.birth),
                  .ty = m.stopped});
}

// A test with the shipped data file, the administrator logged in, scripted prompts and files.
struct MemberWindowTest : ::testing::Test
{
    TestHome home;
    FakeClock *clock = nullptr;
    // The lambda runs during member initialisation, after home, so home.file gives a path in the
    // test home; clock keeps a raw pointer to the FakeClock that AppContext then owns.
    std::unique_ptr<AppContext> ctxHolder = [this] {
        auto c = std::make_unique<FakeClock>(QDateTime(QDate(2026, 5, 1), QTime(9, 0)));
        clock = c.get();
        return std::make_unique<AppContext>(home.file(QStringLiteral("config.ini")), std::move(c));
    }();
    // Refers into ctxHolder and stays valid for the fixture's whole life.
    AppContext &ctx = *ctxHolder;
    ScriptedPrompt *prompt = nullptr;
    ScriptedFileChooser *files = nullptr;

    void SetUp() override
    {
        // ctx owns the prompt and the chooser; the raw pointers let tests queue answers on them.
        auto p = std::make_unique<ScriptedPrompt>();
        prompt = p.get();
        ctx.setPrompt(std::move(p));
        auto f = std::make_unique<ScriptedFileChooser>();
        files = f.get();
        ctx.setFileChooser(std::move(f));
        home.openData(ctx.db());
        ctx.session().userId = 1;
        ctx.session().userName = QStringLiteral("系统管理员");
        // Two levels: one at discount 85 with discounts enabled, one at 100 without.
        ctx.db().exec(QStringLiteral("insert into t_member_dj (hydj, djjf, djzk, zkqy) values "
                                     "('金卡', 1000, 85, 1), ('普通卡', 0, 100, 0)"));
    }

    // The template keyword is needed because findChild is called on a dependent type.
    template <typename W> static QPushButton *button(W &w, const QString &name)
    {
        auto *b = w.template findChild<QPushButton *>(name);
        EXPECT_NE(b, nullptr) << name.toStdString();
        return b;
    }
    // Runs a single-value SQL query and returns the result as an integer.
    qint64 count(const QString &sql)
    {
        return ctx.db().scalar(sql).toLongLong();
    }
};

} // namespace mv::test

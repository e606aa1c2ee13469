#pragma once

#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include "core/admin/users.h"
#include "modal.h"
#include "scripted.h"
#include "testhome.h"
#include "ui/context/appcontext.h"
#include "windowfixture.h"

namespace mv::test {

// A context on a fresh data file with scripted prompts and files, logged in as the
// administrator, with a few users (ids 2 to 4) in two departments.
struct UserWindowFixture : WindowFixture
{
    UserWindowFixture()
        : WindowFixture(QDateTime(QDate(2026, 3, 9), QTime(9, 30)))
    {}

    void SetUp() override
    {
        ctx.session() = Session{1, kAdministratorName, home.dataFile()};
        Db &db = ctx.db();
        db.exec(
            QStringLiteral("insert into t_bmfl (bmmc, parentname, isbase) values "
                           "('美发部', '全部', 0), ('烫染组', '美发部', 0), ('前台', '全部', 0)"));
        addUser(2, QStringLiteral("张三"), QStringLiteral("zs"), QStringLiteral("美发部"));
        addUser(3, QStringLiteral("李四"), QStringLiteral("ls"), QStringLiteral("烫染组"));
        addUser(4, QStringLiteral("王五"), QStringLiteral("ww"), QStringLiteral("前台"));
    }

    // A user row written directly (no password hash: these users do not log in).
    void addUser(qint64 id, const QString &name, const QString &pym, const QString &dept)
    {
        Query q(ctx.db(),
                QStringLiteral("insert into t_user_info (userid, userbh, name, pym, bm, jbgz) "
                               "values (:a, :b, :c, :d, :e, 1000)"));
        q.bind(QStringLiteral("a"), id)
            .bind(QStringLiteral("b"), QString::number(id * 10))
            .bind(QStringLiteral("c"), name)
            .bind(QStringLiteral("d"), pym)
            .bind(QStringLiteral("e"), dept)
            .exec();
    }
    int count(const QString &sql)
    {
        return ctx.db().scalar(sql).toInt();
    }
};

inline ContactInput Mobile(const QString &number)
{
    ContactInput c;
    c.mobile = number;
    return c;
}

} // namespace mv::test

/*
 * Answers whether an operator holds a named right by looking for a matching row in t_user_qx, with
 * fixed exceptions for an empty right and for the administrator, and builds the refusal message a
 * command shows.
 */
#include "core/admin/rights.h"

#include "core/admin/session.h"
#include "core/data/db.h"

using namespace Qt::StringLiterals;

namespace mv {

bool HasRight(Db &db, qint64 userId, const QString &right)
{
    Query q(db, u"select id from t_user_qx where userid=:a and qxmc=:b"_s);
    q.bind(u"a"_s, userId).bind(u"b"_s, right);
    // first() only reports whether any row exists; the id it selects is never read.
    return q.first();
}

bool MayUse(Db &db, const Session &session, const QString &right)
{
    if (right.isEmpty())
        return true;
    if (right == kRightsRight && session.isAdministrator())
        return true;
    return HasRight(db, session.userId, right);
}

QString RefusalText(RefusalWording wording, const QString &name)
{
    const QString whom = wording == RefusalWording::Manager ? u"系统管理"_s : u"系统管理员"_s;
    return u"您没有["_s + name + u"]权限，请联系"_s + whom + u"赋予权限"_s;
}

} // namespace mv

#pragma once

#include <QString>

namespace mv {

class Db;
struct Session;

// The right to edit rights. The administrator holds it without a row in t_user_qx, so that the
// shop can never lock itself out of the rights editor.
inline const QString kRightsRight = QStringLiteral("权限管理");

// Whether the operator holds the right `right`: at least one row of t_user_qx for the pair.
// Rights take effect at once, so every command asks the table when it is used.
bool HasRight(Db &db, qint64 userId, const QString &right);

// Whether the session's operator may use `right`: the one check every command, button and
// drill-down makes. An empty right is free; the administrator passes kRightsRight; every other
// right is HasRight. Throws DbError when the data file cannot be read.
bool MayUse(Db &db, const Session &session, const QString &right);

// The two wordings of the refusal that a command shows when its right is missing; each command
// keeps the one its window always used.
enum class RefusalWording {
    Manager,      // "...请联系系统管理赋予权限"
    Administrator // "...请联系系统管理员赋予权限"
};
QString RefusalText(RefusalWording wording, const QString &name);

} // namespace mv

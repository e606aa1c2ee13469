#pragma once

#include <QString>

namespace mv {

class Db;

// Whether the operator holds the right `right`: at least one row of t_user_qx for the pair.
// Rights take effect at once, so every command asks the table when it is used.
bool HasRight(Db &db, qint64 userId, const QString &right);

// The two wordings of the refusal that a command shows when its right is missing; each command
// keeps the one its window always used.
enum class RefusalWording {
    Manager,      // "...请联系系统管理赋予权限"
    Administrator // "...请联系系统管理员赋予权限"
};
QString RefusalText(RefusalWording wording, const QString &name);

} // namespace mv

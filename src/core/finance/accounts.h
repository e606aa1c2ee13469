#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "core/data/sqltext.h"
#include "core/reports/columns.h"

namespace mv {

class Clock;
class Db;
struct Session;

// The money accounts (t_yh_detail). The balance is kept by every movement:
// amount = qcje + sr - zc.
namespace Accounts {

const QList<ColumnSpec> &Columns();
SqlStatement List(); // every account

// The account editor's boxes.
struct Input
{
    QString name;    // 账户名称
    QString opening; // 期初金额 as typed; empty counts as 0
    QString remark;  // 摘要
};
inline const QString NameField = QStringLiteral("name");
inline const QString OpeningField = QStringLiteral("opening");

// The account `id` as its editor shows it (the opening amount written plainly), or nothing
// when it is gone.
std::optional<Input> Load(Db &db, qint64 id);

// Each edit appends its entry to the money journal (operator and time from `session` and
// `clock`) in the edit's own transaction.
// Adds an account whose balance is its opening amount. Throws FieldError ("请输入账户名称", an
// opening amount that is no number). Returns the row id.
qint64 Add(Db &db, const Session &session, const Clock &clock, const Input &input);
// Changes name, remark and opening amount of the account `id`. A new opening amount replaces
// the old one and moves the balance by the difference.
void Update(Db &db, const Session &session, const Clock &clock, qint64 id, const Input &input);

// The refusal for an account that must stay ("现金"), or an empty text.
QString DeleteRefusal(const QString &name);
// Deletes the account `id`; the records naming it stay. Throws UserError for "现金".
void Delete(Db &db, const Session &session, const Clock &clock, qint64 id);

} // namespace Accounts

} // namespace mv

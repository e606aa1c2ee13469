#pragma once

#include <optional>

#include <QString>

#include "core/data/db.h"

namespace mv::test {

// A member of t_member. Only the columns given are written; the others keep the table's
// defaults. With designated initialisers, in this order:
//   test::InsertMember(db, {.memberid = 1, .card = u"A1"_s, .member = u"张三"_s, .jf = 100});
struct MemberRecord
{
    qint64 memberid = 0;
    QString card = {};
    std::optional<QString> member = std::nullopt; // the name
    std::optional<QString> hydj = std::nullopt;   // the level
    std::optional<double> djzk = std::nullopt;    // the level's discount
    std::optional<double> jf = std::nullopt;      // points
    std::optional<double> dzqb = std::nullopt;    // wallet
    std::optional<double> kycs = std::nullopt;    // uses left
    std::optional<double> xfcs = std::nullopt;    // uses spent
    std::optional<QString> sj = std::nullopt;     // mobile
    std::optional<QString> pym = std::nullopt;    // pinyin initials of the name
    std::optional<QString> csrq = std::nullopt;   // birthday, "yyyy-MM-dd 00:00:00"
    std::optional<bool> ty = std::nullopt;        // stopped
};
qint64 InsertMember(Db &db, const MemberRecord &member);

} // namespace mv::test

#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "core/data/sqltext.h"

namespace mv {

class Db;

// A member level (t_member_dj): a name, a points figure that is only recorded, and a discount
// percentage that prices members' purchases when it is enabled.
struct MemberLevel
{
    qint64 id = 0; // the row's own key
    QString name;  // hydj
    double points = 0;
    int discount = 0; // djzk, percent
    bool discountEnabled = false;
    QString remark;
};

// The level editor's boxes as typed. Empty numbers count as 0.
struct LevelInput
{
    QString name;
    QString points;   // 等级积分: a number
    QString discount; // 等级折扣: a whole number of percent
    QString remark;
    bool discountEnabled = false;
};

// Add and change throw UserError with the editor's message when the name is empty or a number
// does not read; nothing is written then.
qint64 AddLevel(Db &db, const LevelInput &input);
void UpdateLevel(Db &db, qint64 id, const LevelInput &input);
void DeleteLevel(Db &db, qint64 id);

// The first level with this name, the row the price rule and the member editor read.
std::optional<MemberLevel> FindLevel(Db &db, const QString &name);
std::optional<MemberLevel> LevelById(Db &db, qint64 id);
QStringList LevelNames(Db &db);
namespace LevelList {
// The level list's rows, in the order they were added.
SqlStatement All();
} // namespace LevelList

} // namespace mv

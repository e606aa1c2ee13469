#pragma once

#include <QString>

namespace mv {

class Db;

// Each kind of record draws its next number as the largest number in use plus one (1 when there
// is none). Gaps are never reused. Inside a posting, call this within the transaction.
enum class IdKind { User, Customer, Bill, Settlement, Member, Item };
qint64 NextId(Db &db, IdKind kind);
// The statement NextId reads the largest number in use with (column "id", NULL when there is
// none), for reading it as a part of a larger statement.
QString LastIdStatement(IdKind kind);

// Per-item running numbers of retail sales (t_packthno) and retail returns (t_packno): the
// stored number plus one, 1 without a row.
enum class PackKind { Sale, Return };
qint64 NextPackNo(Db &db, qint64 goodsId, PackKind kind);

} // namespace mv

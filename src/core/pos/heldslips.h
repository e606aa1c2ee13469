#pragma once

#include <QDateTime>
#include <QString>

#include "core/data/sqltext.h"

namespace mv {

class Clock;
class Db;
struct Session;

// Held slips (挂单): the open sale slip parked in t_sale_gdqd under the moment it was held, and
// brought back later. Each is one transaction, with its entry in the money journal: on failure
// both tables stay as they were. A held
// slip stays with the till that held it (Db::till()): another till neither lists nor retrieves it.

// Parks every line of the open slip under `now` (whole seconds) with the slip's member card,
// then empties the slip. Returns false, writing nothing, when the slip has no lines.
// Throws DbError.
bool HoldSlip(
    Db &db, const Session &session, const Clock &clock, const QDateTime &now, const QString &card);

// What a retrieved slip brings back besides its lines: the member card and the guide of the
// entry chosen.
struct RetrievedSlip
{
    QString card;
    QString guide;
    int lines = 0;
};
// Appends the lines held at `heldAt` to the open slip and removes that held slip whole (every
// list entry of it, whatever their guides). Returns the card and guide of the first entry that
// matches `guide` (the entry chosen), or of the first line. Throws DbError.
RetrievedSlip RetrieveSlip(Db &db,
                           const Session &session,
                           const Clock &clock,
                           const QDateTime &heldAt,
                           const QString &guide);

namespace HeldSlipList {
// One entry per held moment, guide, price strategy and card, oldest first: fssj (the held
// moment), cxyname, jgcl, card.
SqlStatement All(const Db &db);
// The lines held at one moment, in the order they were rung up.
SqlStatement Lines(const Db &db, const QDateTime &heldAt);
} // namespace HeldSlipList

} // namespace mv

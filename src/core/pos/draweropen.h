#pragma once

#include <QString>

namespace mv {

class CashDrawer;
class Clock;
class Db;
struct Session;

// Opens the drawer without a posting (F4 at the till, the cash box's button): the money
// journal's entry, with the reason the cashier gave, and the kick in one transaction. A drawer
// that fails to open leaves no entry; a journal that cannot be written leaves the drawer shut.
// Throws DbError or the drawer's error.
void OpenDrawerWithoutSale(
    Db &db, const Session &session, const Clock &clock, CashDrawer &drawer, const QString &reason);

} // namespace mv

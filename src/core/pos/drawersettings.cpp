/*
 * Reads how the cash drawer is cabled: each switch is tested across every t_jbsz row, and the
 * names come from the first row returned.
 */
#include "core/pos/drawersettings.h"

#include "core/data/db.h"

using namespace Qt::StringLiterals;

namespace mv {

DrawerSettings ReadDrawerSettings(Db &db)
{
    DrawerSettings s;
    // A row whose switch is null or false does not match, so the switch counts as on only when
    // some row holds TRUE.
    s.viaPrinter = Query(db, u"select 1 from t_jbsz where QIANXIANGJIEKOUONE = TRUE"_s).first();
    s.viaPort = Query(db, u"select 1 from t_jbsz where QIANXIANGJIEKOUTWO = TRUE"_s).first();
    Query names(db, u"select DAYINJI, QIANXIANGJIEKOU from t_jbsz"_s);
    // With no row, the printer and port names stay empty.
    if (names.first()) {
        s.printer = names.text(u"DAYINJI"_s);
        s.port = names.text(u"QIANXIANGJIEKOU"_s);
    }
    return s;
}

} // namespace mv

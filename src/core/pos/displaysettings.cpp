/*
 * Reads the customer display's port and baud rate from t_jbsz as numbers, with 0 for any value not
 * accepted, so DisplaySettings::usable can reject them.
 */
#include "core/pos/displaysettings.h"

#include "core/data/db.h"

using namespace Qt::StringLiterals;

namespace mv {

int DisplayPortNumber(const QString &name)
{
    const QString n = name.trimmed().toUpper();
    if (n.size() != 4 || !n.startsWith(u"COM"_s))
        return 0;
    // Only one digit after "COM" is read: "COM10" fails the length test, and "COM7" or "COMX" give
    // 0 here.
    const int port = n.at(3).digitValue();
    return port >= 1 && port <= 6 ? port : 0;
}

int DisplayBaud(const QString &text)
{
    const QString t = text.trimmed();
    if (t == u"2400"_s)
        return 2400;
    if (t == u"9600"_s)
        return 9600;
    return 0;
}

DisplaySettings ReadDisplaySettings(Db &db)
{
    DisplaySettings s;
    Query q(db, u"select QIYONGGUXIAN, GUXIANJIEKOU, BOTELV from t_jbsz"_s);
    // The query has no ordering, so it reads whichever row comes first. With no row the display
    // stays disabled.
    if (!q.first())
        return s;
    s.enabled = q.boolean(u"QIYONGGUXIAN"_s);
    s.port = DisplayPortNumber(q.text(u"GUXIANJIEKOU"_s));
    s.baud = DisplayBaud(q.text(u"BOTELV"_s));
    return s;
}

} // namespace mv

/*
 * Collects column names and their values side by side from the fields a MemberRecord sets, then
 * runs one insert naming only those columns.
 */
#include "memberrows.h"

#include <QStringList>
#include <QVariantList>

using namespace Qt::StringLiterals;

namespace mv::test {

qint64 InsertMember(Db &db, const MemberRecord &m)
{
    QStringList columns{u"memberid"_s, u"card"_s};
    QVariantList values{m.memberid, m.card};
    // Both helpers add a column and its value together, keeping the two lists at matching
    // positions; an empty optional adds neither.
    const auto text = [&](const char16_t *column, const std::optional<QString> &value) {
        if (value) {
            columns << QString::fromUtf16(column);
            values << *value;
        }
    };
    const auto number = [&](const char16_t *column, const std::optional<double> &value) {
        if (value) {
            columns << QString::fromUtf16(column);
            values << *value;
        }
    };
    text(u"member", m.member);
    text(u"hydj", m.hydj);
    number(u"djzk", m.djzk);
    number(u"jf", m.jf);
    number(u"dzqb", m.dzqb);
    number(u"kycs", m.kycs);
    number(u"xfcs", m.xfcs);
    text(u"sj", m.sj);
    text(u"pym", m.pym);
    text(u"csrq", m.csrq);
    // ty is a bool, so it is added here rather than through the text or number helper.
    if (m.ty) {
        columns << u"ty"_s;
        values << *m.ty;
    }
    QStringList marks;
    // Marks are numbered by position: memberid, card and jf give values(:v0, :v1, :v2).
    for (int i = 0; i < columns.size(); ++i)
        marks << u":v"_s + QString::number(i);
    Query q(
        db,
        u"insert into t_member(%1) values(%2)"_s.arg(columns.join(u", "_s), marks.join(u", "_s)));
    for (int i = 0; i < values.size(); ++i)
        q.bind(u"v"_s + QString::number(i), values.at(i));
    q.exec();
    return m.memberid;
}

} // namespace mv::test

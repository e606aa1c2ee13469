/*
 * Turns program and user text into safe pieces of SQL: user values are cut, escaped or bound as
 * parameters, and only names checked by RequireIdentifier go into the SQL text itself.
 */
#include "core/data/sqltext.h"

#include <QRegularExpression>

#include "core/data/db.h"

using namespace Qt::StringLiterals;

namespace mv {

void RequireIdentifier(const QString &name)
{
    // The pattern is anchored at both ends, so "a b" or "x;y" is refused as a whole.
    static const QRegularExpression re(u"^[A-Za-z_][A-Za-z0-9_]*$"_s);
    if (!re.match(name).hasMatch())
        throw DbError(u"无效的名称: "_s + name);
}

QString SearchText(const QString &text)
{
    QString out = text;
    // NULs go first, so the length limit counts only the characters that remain.
    out.remove(QChar(u'\0'));
    if (out.size() > kMaxSearchText)
        out.truncate(kMaxSearchText);
    return out;
}

QString LikeEscaped(const QString &rawText)
{
    const QString text = SearchText(rawText);
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // The backslash is doubled as well, so a typed "\" still matches itself: "50%" becomes
        // "50\%".
        if (c == u'%' || c == u'_' || c == u'\\')
            out += u'\\';
        out += c;
    }
    return out;
}

QString CategoryCondition(const QString &column, const QStringList &names, SqlStatement &st)
{
    QStringList marks;
    for (int i = 0; i < names.size(); ++i) {
        // Each name gets its own mark, :k0, :k1 ..., in list order.
        const QString mark = u":k"_s + QString::number(i);
        marks << mark;
        st.bind(mark, names[i]);
    }
    return column + u" in ("_s + marks.join(u", "_s) + u')';
}

QString SumIsNotZero(const QString &column)
{
    RequireIdentifier(column);
    // The column is checked before it goes into the text.
    return u"abs(sum("_s + column + u")) >= 0.0000005"_s;
}

} // namespace mv

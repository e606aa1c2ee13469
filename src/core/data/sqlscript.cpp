/*
 * Splits a script into statements at semicolons, walking one character at a time with a state for
 * plain code, each quote kind and each comment kind. Quoted texts are copied whole, so a semicolon
 * inside them never splits; comments are dropped. Inside a CREATE TRIGGER the semicolons of its
 * body are kept until the collected text ends with the word END. Blank statements are left out and
 * the last statement needs no closing semicolon.
 */
#include "core/data/db.h"

using namespace Qt::StringLiterals;

namespace mv {

QStringList SplitSqlScript(const QString &script)
{
    QStringList out;
    QString current;
    enum class State { Normal, Single, Double, LineComment, BlockComment } state = State::Normal;
    const auto isTrigger = [](const QString &s) {
        // simplified() folds line breaks and runs of spaces, so "CREATE\n  TRIGGER" still matches;
        // 40 characters cover the longest prefix checked.
        const QString head = s.simplified().left(40).toUpper();
        return head.startsWith(u"CREATE TRIGGER"_s) || head.startsWith(u"CREATE TEMP TRIGGER"_s)
               || head.startsWith(u"CREATE TEMPORARY TRIGGER"_s);
    };
    const auto endsWithEnd = [](const QString &s) {
        const QString t = s.trimmed().toUpper();
        // END must be a whole word: "...; END" ends the trigger, while "BACKEND" does not, because
        // the character before its END is a letter.
        return t.endsWith(u"END"_s)
               && (t.size() == 3
                   || !(t.at(t.size() - 4).isLetterOrNumber() || t.at(t.size() - 4) == u'_'));
    };

    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        const QChar next = i + 1 < script.size() ? script.at(i + 1) : QChar();
        switch (state) {
        case State::LineComment:
            if (c == u'\n') {
                state = State::Normal;
                // The newline that ends a line comment is kept, so the words on either side stay
                // apart.
                current += c;
            }
            continue;
        case State::BlockComment:
            if (c == u'*' && next == u'/') {
                state = State::Normal;
                ++i;
            }
            continue;
        case State::Single:
            current += c;
            // A doubled quote closes and at once reopens the text: 'it''s' stays one quoted text,
            // in four state changes.
            if (c == u'\'')
                state = State::Normal;
            continue;
        case State::Double:
            current += c;
            if (c == u'"')
                state = State::Normal;
            continue;
        case State::Normal:
            break;
        }
        if (c == u'-' && next == u'-') {
            state = State::LineComment;
            ++i;
        } else if (c == u'/' && next == u'*') {
            state = State::BlockComment;
            ++i;
        } else if (c == u'\'') {
            state = State::Single;
            current += c;
        } else if (c == u'"') {
            state = State::Double;
            current += c;
        } else if (c == u';') {
            // Inside a trigger body the semicolon is kept and the statement goes on.
            if (isTrigger(current) && !endsWithEnd(current)) {
                current += c;
                continue;
            }
            const QString statement = current.trimmed();
            if (!statement.isEmpty())
                out << statement;
            current.clear();
        } else {
            current += c;
        }
    }
    // Whatever follows the last semicolon is the final statement.
    const QString rest = current.trimmed();
    if (!rest.isEmpty())
        out << rest;
    return out;
}

} // namespace mv

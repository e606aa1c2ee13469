#pragma once

#include <sqlite3.h>

#include <QByteArray>
#include <QString>

namespace mv::bench {

// How a floor reads a row: each value as what it is stored as, the way a hand-written program
// reads it (sqlite3_column_int64 / _double / _text / _blob), a text turned into a QString as any
// program showing it must. Returns a figure made of every value, so that nothing is left unread.
inline qint64 ReadTypedRow(sqlite3_stmt *st)
{
    qint64 sum = 0;
    for (int c = 0, n = sqlite3_column_count(st); c < n; ++c) {
        switch (sqlite3_column_type(st, c)) {
        case SQLITE_INTEGER:
            sum += sqlite3_column_int64(st, c);
            break;
        case SQLITE_FLOAT:
            sum += qint64(sqlite3_column_double(st, c));
            break;
        case SQLITE_TEXT: {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
            sum += QString::fromUtf8(text, sqlite3_column_bytes(st, c)).size();
            break;
        }
        case SQLITE_BLOB: {
            const auto *blob = static_cast<const char *>(sqlite3_column_blob(st, c));
            sum += QByteArray(blob, sqlite3_column_bytes(st, c)).size();
            break;
        }
        default:
            break;
        }
    }
    return sum;
}

} // namespace mv::bench

#pragma once

#include <QString>

namespace mv {

// A profile file of [sections] and key=value lines. Section and key names match without regard
// to case; the first matching section and key win, as with the classic profile functions.
// Booleans are written "1"/"0" and read as true for any non-zero number. Nothing is cached:
// every read goes to the file and every write rewrites it (atomically), keeping the lines it
// does not understand. The file is UTF-8; an older file in GBK is still read.
class Ini
{
public:
    explicit Ini(QString path);

    const QString &path() const
    {
        return m_path;
    }
    bool exists() const;

    QString readString(const QString &section, const QString &key, const QString &def = {}) const;
    bool readBool(const QString &section, const QString &key, bool def) const;
    // A plain decimal integer; the default when the value is missing or not a number.
    int readInt(const QString &section, const QString &key, int def) const;

    // Creates the file and the section when needed. Returns false when the file cannot be written.
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeBool(const QString &section, const QString &key, bool value);

private:
    QString m_path;
};

} // namespace mv

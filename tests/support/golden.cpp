/*
 * Compares receipt bytes with a stored file, or rewrites that file in update mode.
 */
#include "golden.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "testhome.h"

using namespace Qt::StringLiterals;

namespace mv::test {

void ExpectGolden(const QByteArray &actual, const QString &name)
{
    const QString path = QStringLiteral(MORVIQUE_TEST_DATA "/receipts/") + name;
    if (qEnvironmentVariableIsSet("MORVIQUE_UPDATE_GOLDEN")) {
        // Update mode creates missing folders and overwrites the file, then returns without
        // comparing.
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(actual);
        return;
    }
    // An empty or unreadable file counts as missing and stops the test here.
    const QByteArray expected = ReadAll(path);
    ASSERT_FALSE(expected.isEmpty()) << "missing golden file " << path.toStdString();
    if (actual != expected) {
        // Each side gets its own decoder, and every CRLF shows as a pilcrow before the newline.
        QStringDecoder d1("GBK"), d2("GBK");
        const QString a = QString(d1.decode(actual)).replace(u"\r\n"_s, u"¶\n"_s);
        const QString e = QString(d2.decode(expected)).replace(u"\r\n"_s, u"¶\n"_s);
        ADD_FAILURE() << name.toStdString() << " differs\n--- expected\n"
                      << e.toStdString() << "--- actual\n"
                      << a.toStdString();
    }
}

} // namespace mv::test

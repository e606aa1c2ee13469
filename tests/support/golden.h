#pragma once

#include <QByteArray>
#include <QString>

namespace mv::test {

// Compares receipt bytes with tests/data/receipts/<name>; MORVIQUE_UPDATE_GOLDEN=1 writes the file
// instead. On a difference both texts are shown decoded, with the line ends visible.
void ExpectGolden(const QByteArray &actual, const QString &name);

} // namespace mv::test

#pragma once

#include "core/reports/columns.h"

namespace mv::test {

// A few retail lines in two categories, as a grid hands them to export and print: a date, a name
// with characters that need escaping (`specialName`), the category (the group column when
// `grouped`), a quantity and an amount (one shown rounded). `extraRows` more lines follow.
TableData SampleSales(bool grouped = false,
                      const QString &specialName = QStringLiteral("烫发 <特价> & \"染\t发\""),
                      int extraRows = 0);

} // namespace mv::test

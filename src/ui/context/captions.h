#pragma once

#include <QString>

namespace mv {

// The captions of the program's message boxes, each kept by the windows that always used it.
inline const QString kTip = QStringLiteral("提示");
inline const QString kSmallTip = QStringLiteral("小提示");
inline const QString kHintCaption = QStringLiteral("温馨提示");
inline const QString kErrorCaption = QStringLiteral("错误！");

} // namespace mv

#pragma once

#include <QString>

namespace mv {

// The captions of the program's message boxes, each kept by the windows that always used it.
// A message box takes its caption from here, never from a literal (the window_rules test).
inline const QString kTip = QStringLiteral("提示");
inline const QString kSmallTip = QStringLiteral("小提示");
inline const QString kHintCaption = QStringLiteral("温馨提示");
inline const QString kErrorCaption = QStringLiteral("错误！");
inline const QString kWarningCaption = QStringLiteral("警告");
// The backup window's: "提示！" after a backup, "成功！" after compacting the data file.
inline const QString kTipExclaimed = QStringLiteral("提示！");
inline const QString kSuccessCaption = QStringLiteral("成功！");
// The main window's question before quitting.
inline const QString kQuitCaption = QStringLiteral("退出软件");

} // namespace mv

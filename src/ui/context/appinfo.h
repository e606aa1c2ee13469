#pragma once

#include <QString>

namespace mv {

inline const QString kProductName = QStringLiteral("Morvique会员管理系统");
// The version as the login window shows it (leading blank included) and as a three-digit code
// that the version check compares.
inline const QString kVersionText = QStringLiteral(" Ver 1.5.0");
inline const QString kVersionCode = QStringLiteral("150");
inline const QString kSupportText = QStringLiteral("技术支持: support@morvique.cn");

} // namespace mv

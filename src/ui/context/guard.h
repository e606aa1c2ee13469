#pragma once

#include <exception>
#include <functional>

#include <QString>

class QWidget;

namespace mv {

class AppContext;

// What the cashier reads when the data file (or anything else nobody could foresee) fails; the
// technical text, SQL included, goes to the log only.
inline const QString kFailureText =
    QStringLiteral("数据读写失败，操作没有完成。请重试，如果仍然失败，请联系技术支持。");

// Shows `text` (kFailureText unless a window names its own failure; caption "提示" unless it
// names its own) over `parent` and logs what failed.
void ReportFailure(AppContext &ctx,
                   QWidget *parent,
                   const std::exception &failure,
                   const QString &text = kFailureText,
                   const QString &caption = QStringLiteral("提示"));

// Runs `work`. A database error or any other unexpected failure is reported as above; a
// UserError is not caught (its text is for the cashier, and each window shows it its own way).
// Returns whether `work` ran to its end.
bool RunGuarded(AppContext &ctx,
                QWidget *parent,
                const std::function<void()> &work,
                const QString &failureText = kFailureText);

} // namespace mv

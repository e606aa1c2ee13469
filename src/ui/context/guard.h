#pragma once

#include <exception>
#include <functional>

#include <QString>

#include "ui/context/captions.h"

class QWidget;

namespace mv {

class AppContext;

// What the cashier reads when the data file (or anything else nobody could foresee) fails; the
// technical text, SQL included, goes to the log only.
inline const QString kFailureText =
    QStringLiteral("数据读写失败，操作没有完成。请重试，如果仍然失败，请联系技术支持。");

// Puts the technical text of `failure` (SQL included) in the log, under "morvique.failure".
// For a failure the window deliberately does not show (a timer's check, a form left as it was
// by design); a failure the cashier sees goes through ReportFailure, which logs it too.
void LogFailure(const std::exception &failure);

// Shows `text` (kFailureText unless a window names its own failure; caption kTip unless it
// names its own) over `parent` and logs what failed.
void ReportFailure(AppContext &ctx,
                   QWidget *parent,
                   const std::exception &failure,
                   const QString &text = kFailureText,
                   const QString &caption = kTip);

// Runs `work`. A database error or any other unexpected failure is reported as above; a
// UserError is not caught (its text is for the cashier, and each window shows it its own way).
// Returns whether `work` ran to its end.
bool RunGuarded(AppContext &ctx,
                QWidget *parent,
                const std::function<void()> &work,
                const QString &failureText = kFailureText);

} // namespace mv

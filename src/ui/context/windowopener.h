#pragma once

#include <functional>
#include <memory>

#include <QDialog>
#include <QString>

#include "ui/context/windowopening.h"

class QWidget;

namespace mv {

class AppContext;

// What guards a command, a button or a drill-down: the right it needs (empty: none) and the
// refusal shown to an operator who lacks it.
struct RightGate
{
    QString right;
    QString refusal;
};

// Whether the operator may go on past `gate` (core MayUse, with the administrator rule). Shows
// the refusal when the right is missing, and "数据库连接失败" when the data file cannot be read.
bool PassGate(AppContext &ctx, QWidget *parent, const RightGate &gate);

// The one door to a window: opens the window registered as `name` modally over `parent` for
// `opening` (its mode and what it works on), behind `gate`. `prepare`, when given, gets the
// window before it runs (a picker's interface, a booking to fill in).
// Returns the window once it has closed, so the caller can read what it chose; null when the
// operator was refused or the window is not installed (which it says).
std::unique_ptr<QDialog> OpenWindow(AppContext &ctx,
                                    QWidget *parent,
                                    const QString &name,
                                    const WindowOpening &opening,
                                    const RightGate &gate = {},
                                    const std::function<void(QDialog *)> &prepare = {});

} // namespace mv

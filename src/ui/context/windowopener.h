#pragma once

#include <functional>
#include <memory>

#include <QDialog>
#include <QString>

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

// Opens the window registered as `name` modally over `parent` with opening mode `mode`, behind
// `gate`. `prepare`, when given, gets the window before it runs (to hand it what it works on).
// Returns the window once it has closed, so the caller can read what it chose; null when the
// operator was refused or the window is not installed (which it says).
std::unique_ptr<QDialog> OpenWindow(AppContext &ctx,
                                    QWidget *parent,
                                    const QString &name,
                                    int mode,
                                    const RightGate &gate,
                                    const std::function<void(QDialog *)> &prepare = {});

} // namespace mv

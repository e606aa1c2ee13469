#pragma once

#include <functional>
#include <memory>
#include <type_traits>

#include <QDialog>
#include <QHash>
#include <QString>
#include <QStringList>

#include "ui/context/f_base_1.h"
#include "ui/context/windowopening.h"

class QWidget;

namespace mv {

class AppContext;

// Opens the program's windows by name ("Tt_member", "Tt_bfhf", ...). Each subsystem registers
// the windows it has; a command whose window is not registered is shown as unavailable.
class WindowRegistry
{
public:
    using Factory =
        std::function<std::unique_ptr<QDialog>(AppContext &, const WindowOpening &, QWidget *)>;

    void add(const QString &name, const Factory &factory)
    {
        m_factories.insert(name, factory);
    }
    bool has(const QString &name) const
    {
        return m_factories.contains(name);
    }
    // Every registered name, sorted.
    QStringList names() const
    {
        QStringList out = m_factories.keys();
        out.sort();
        return out;
    }
    // Nullptr when the window is not registered.
    std::unique_ptr<QDialog> create(const QString &name,
                                    AppContext &ctx,
                                    const WindowOpening &opening,
                                    QWidget *parent) const
    {
        const auto it = m_factories.constFind(name);
        return it == m_factories.constEnd() ? nullptr : (*it)(ctx, opening, parent);
    }

private:
    QHash<QString, Factory> m_factories;
};

// Shown on the controls of a command whose window this build does not have.
inline const QString kUnavailableTip = QStringLiteral("此功能尚未安装");

// Registers window class W under `name`. Windows that take their opening mode in the
// constructor get it there; the others through setMode() when they have one. A window on the
// base gets the whole opening (setOpening) before it is shown.
template <typename W> void RegisterWindow(WindowRegistry &registry, const QString &name)
{
    registry.add(name,
                 [](AppContext &ctx,
                    const WindowOpening &opening,
                    QWidget *parent) -> std::unique_ptr<QDialog> {
                     const int mode = opening.mode;
                     std::unique_ptr<W> w;
                     if constexpr (std::is_constructible_v<W, AppContext &, int, QWidget *>) {
                         w = std::make_unique<W>(ctx, mode, parent);
                     } else {
                         w = std::make_unique<W>(ctx, parent);
                         if constexpr (requires { w->setMode(mode); })
                             w->setMode(mode);
                     }
                     if constexpr (std::is_base_of_v<Tt_base_1, W>)
                         w->setOpening(opening);
                     return w;
                 });
}

} // namespace mv

#pragma once

#include <functional>
#include <memory>

#include <QDialog>
#include <QHash>
#include <QString>

class QWidget;

namespace mv {

class AppContext;

// Opens the program's windows by name ("Tt_member", "Tt_bfhf", ...). Each subsystem registers
// the windows it has; a command whose window is not registered is shown as unavailable.
class WindowRegistry
{
public:
    using Factory = std::function<std::unique_ptr<QDialog>(AppContext &, int mode, QWidget *)>;

    void add(const QString &name, Factory factory)
    {
        m_factories.insert(name, std::move(factory));
    }
    bool has(const QString &name) const
    {
        return m_factories.contains(name);
    }
    // Nullptr when the window is not registered.
    std::unique_ptr<QDialog>
    create(const QString &name, AppContext &ctx, int mode, QWidget *parent) const
    {
        const auto it = m_factories.constFind(name);
        return it == m_factories.constEnd() ? nullptr : (*it)(ctx, mode, parent);
    }

private:
    QHash<QString, Factory> m_factories;
};

// Fills the registry with every window the program has (windows.cpp).
void RegisterWindows(WindowRegistry &registry);

} // namespace mv

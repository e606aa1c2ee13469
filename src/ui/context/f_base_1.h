#pragma once

#include <functional>

#include <QDialog>

#include "ui/context/windowopening.h"

namespace mv {

class AppContext;

// The base of the program's dialogs: fixed size, centred on the screen, the CJK font at 12 px,
// Esc closes. A window with a help box shows it in the main window's help area while open.
class Tt_base_1 : public QDialog
{
    Q_OBJECT
public:
    explicit Tt_base_1(AppContext &ctx, QWidget *parent = nullptr);

    AppContext &context() const
    {
        return m_ctx;
    }
    // The opening mode the window settled on (each window documents its values in its `Mode`).
    int mode() const
    {
        return m_mode;
    }
    void setMode(int mode)
    {
        m_mode = mode;
    }
    // What the opener handed over: the record's id, its row's value, its period (the mode the
    // opener asked for is `opening().mode`; `mode()` is what the window made of it).
    const WindowOpening &opening() const
    {
        return m_opening;
    }
    void setOpening(const WindowOpening &opening)
    {
        m_opening = opening;
    }
    void setHelpBox(const QString &caption)
    {
        m_helpBox = caption;
    }
    const QString &helpBox() const
    {
        return m_helpBox;
    }

    // Runs `work`; a database error or any other unexpected failure shows the cashier a plain
    // message and puts the technical text in the log (guard.h). Returns whether `work` finished.
    bool guarded(const std::function<void()> &work);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    AppContext &m_ctx;
    int m_mode = 0;
    WindowOpening m_opening;
    QString m_helpBox;
    bool m_placed = false;
};

} // namespace mv

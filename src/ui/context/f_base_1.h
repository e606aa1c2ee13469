#pragma once

#include <functional>

#include <QDialog>

#include "ui/context/windowopening.h"

namespace mv {

class AppContext;

// The base of the program's dialogs: fixed size, centred on the screen, the CJK font at 12 px,
// Esc closes. A window with a help box shows it in the main window's help area while open. A
// list that wants the room (keepSizeFree) keeps its size free and the dialog's own placement.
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
    // Runs once, the first time the window is shown, after it is placed: the window reads its
    // record or list, fills its boxes and sets the first focus here. Every window's opening work
    // goes here, none keeps a flag of its own.
    virtual void firstShown() {}
    // Called in the constructor by a window that is not of a fixed size.
    void keepSizeFree()
    {
        m_sizeFree = true;
    }

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    AppContext &m_ctx;
    int m_mode = 0;
    WindowOpening m_opening;
    QString m_helpBox;
    bool m_placed = false;
    bool m_sizeFree = false;
    bool m_opened = false;
};

} // namespace mv

#pragma once

#include <memory>

#include <QObject>
#include <QString>

#include "core/admin/session.h"
#include "core/data/clock.h"
#include "core/data/config.h"
#include "core/data/db.h"
#include "core/devices/devices.h"
#include "devices/camera.h"
#include "devices/soundqueue.h"
#include "ui/context/filechooser.h"
#include "ui/context/launcher.h"
#include "ui/context/prompt.h"
#include "ui/context/windowregistry.h"

namespace mv {

class HelpBoard;

// What one window tells the others without knowing them: each signal says that some data
// changed, and whoever shows that data reads it again.
class AppEvents : public QObject
{
    Q_OBJECT
signals:
    // Schedule entries were saved or deleted.
    void scheduleChanged();
    // The sale window's colours (config.ini [YANSE], [ZTYANSE]) were changed.
    void posColoursChanged();
    // A held slip was brought back into the open sale slip, with its member card and guide.
    void heldSlipRetrieved(const QString &card, const QString &guide);
    // The program moved onto another data source (a data file or a database server) while an
    // operator stays logged in: whatever shows the session's source reads it again.
    void dataSourceChanged();
};

// Everything a window needs from the rest of the program. Built once by the program's entry and
// handed to each window when it is created; there are no other globals. The entry registers the
// windows; tests register only the windows they open.
class AppContext
{
public:
    AppContext(const QString &configPath, std::unique_ptr<Clock> clock);

    Db &db()
    {
        return m_db;
    }
    Config &config()
    {
        return m_config;
    }
    const Clock &clock() const
    {
        return *m_clock;
    }
    Session &session()
    {
        return m_session;
    }
    Prompt &prompt()
    {
        return *m_prompt;
    }
    FileChooser &files()
    {
        return *m_files;
    }
    WindowRegistry &windows()
    {
        return m_windows;
    }
    DesktopLauncher &launcher()
    {
        return *m_launcher;
    }
    AppEvents &events()
    {
        return m_events;
    }
    // The shop's devices. The real ones by default; tests put recording fakes in their place.
    CashDrawer &drawer()
    {
        return *m_drawer;
    }
    CustomerDisplay &display()
    {
        return *m_display;
    }
    ReceiptOutput &receipts()
    {
        return *m_receipts;
    }
    Announcer &announcer()
    {
        return *m_announcer;
    }
    Camera &camera()
    {
        return *m_camera;
    }
    // The program's one queue of sound files (spoken time, reminder chime), stepped by the sale
    // window's timer.
    SoundQueue &sounds()
    {
        return *m_sounds;
    }
    // The main window's help area; null until the main window exists.
    HelpBoard *helpBoard() const
    {
        return m_helpBoard;
    }

    // Tests put scripted stand-ins in place of the message boxes and file dialogs.
    void setPrompt(std::unique_ptr<Prompt> prompt)
    {
        m_prompt = std::move(prompt);
    }
    void setFileChooser(std::unique_ptr<FileChooser> files)
    {
        m_files = std::move(files);
    }
    void setLauncher(std::unique_ptr<DesktopLauncher> launcher)
    {
        m_launcher = std::move(launcher);
    }
    void setDrawer(std::unique_ptr<CashDrawer> drawer)
    {
        m_drawer = std::move(drawer);
    }
    void setDisplay(std::unique_ptr<CustomerDisplay> display)
    {
        m_display = std::move(display);
    }
    void setReceipts(std::unique_ptr<ReceiptOutput> receipts)
    {
        m_receipts = std::move(receipts);
    }
    void setAnnouncer(std::unique_ptr<Announcer> announcer)
    {
        m_announcer = std::move(announcer);
    }
    void setCamera(std::unique_ptr<Camera> camera)
    {
        m_camera = std::move(camera);
    }
    // Tests put a recording player under the sound queue.
    void setSoundPlayer(std::unique_ptr<SoundPlayer> player);
    void setHelpBoard(HelpBoard *board)
    {
        m_helpBoard = board;
    }

private:
    Db m_db;
    Config m_config;
    std::unique_ptr<Clock> m_clock;
    Session m_session;
    std::unique_ptr<Prompt> m_prompt;
    std::unique_ptr<FileChooser> m_files;
    std::unique_ptr<DesktopLauncher> m_launcher;
    std::unique_ptr<CashDrawer> m_drawer;
    std::unique_ptr<CustomerDisplay> m_display;
    std::unique_ptr<ReceiptOutput> m_receipts;
    std::unique_ptr<Announcer> m_announcer;
    std::unique_ptr<Camera> m_camera;
    std::unique_ptr<SoundPlayer> m_player;
    std::unique_ptr<SoundQueue> m_sounds;
    WindowRegistry m_windows;
    AppEvents m_events;
    HelpBoard *m_helpBoard = nullptr;
};

} // namespace mv

#include "ui/context/appcontext.h"

#include "core/pos/drawersettings.h"
#include "core/text/speech.h"
#include "devices/announcer.h"
#include "devices/cashdrawer.h"
#include "devices/mediasoundplayer.h"
#include "devices/receiptprinter.h"
#include "devices/serialdisplay.h"

namespace mv {
namespace {

// Stands in until the spoken announcement is in place.
class QuietAnnouncer : public Announcer
{
public:
    void announce(const QString &, const QString &) override {}
};

} // namespace

AppContext::AppContext(const QString &configPath, std::unique_ptr<Clock> clock)
    : m_config(configPath)
    , m_clock(std::move(clock))
    , m_prompt(std::make_unique<MessageBoxPrompt>())
    , m_files(std::make_unique<DialogFileChooser>())
    , m_launcher(std::make_unique<DesktopLauncher>())
    // The drawer settings change while the program runs: read them at every kick.
    , m_drawer(std::make_unique<DeviceCashDrawer>([this] {
        return ReadDrawerSettings(m_db);
    }))
    // config.ini is read afresh whenever the display is initialised.
    , m_display(std::make_unique<SerialCustomerDisplay>([this](int port) {
        return m_config.serialDevice(port);
    }))
    , m_receipts(std::make_unique<DeviceReceiptOutput>())
    // The voice settings too are read at every announcement; without config.ini nothing is
    // spoken.
    , m_announcer(std::make_unique<VoiceAnnouncer>(
          [this] {
              VoiceAnnouncer::Settings s;
              s.enabled = m_config.exists() && m_config.saleVoice();
              s.male = m_config.voice() == Config::Voice::Male;
              s.decimals = SpokenDecimals(m_config.voiceDigits());
              return s;
          },
          std::make_unique<AudioPcmQueue>()))
    , m_camera(std::make_unique<MultimediaCamera>())
{
    setSoundPlayer(std::make_unique<MediaSoundPlayer>());
}

void AppContext::setSoundPlayer(std::unique_ptr<SoundPlayer> player)
{
    // The queue keeps a reference to its player: the old queue goes first.
    m_sounds.reset();
    m_player = std::move(player);
    m_sounds = std::make_unique<SoundQueue>(*m_player, DefaultSoundFolder());
}

} // namespace mv

// The web host: the game in a browser page. The canvas shows the screen, browser keys land in
// the BIOS buffer, the speaker plays through Web Audio, and every wait of the game yields to
// the browser (Asyncify), so the game keeps its loops as they are. A scripted run (URL keys)
// uses a virtual clock like the headless host, so it matches a native run byte for byte. When
// the game waits after drawing, the page is told of the changed picture and draws it at its next
// repaint, the only time a picture is seen. A played run paces machine time on the page's wall
// clock (WallPace), which stands still while the page is hidden or unfocused; a wait that shows a
// new picture sleeps until the repaint that shows it, and one that has ended by then goes on
// inside that repaint, so the browser wakes once for both.
// Built only by Emscripten; made by web_main.cpp.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "host/shared/key_script.h"
#include "host/shared/screen_frame.h"
#include "host/shared/screen_words.h"
#include "host/shared/scripted_run.h"
#include "host/shared/speaker_synth.h"
#include "host/shared/typematic.h"
#include "host/shared/wall_pace.h"
#include "platform/host.h"

namespace host {

class WebHost final : public pc::Host {
  public:
    // scripted: keys come from script on a virtual clock (else script is unused); max_frames
    // < 0 runs on.
    WebHost(std::string script, bool scripted, int64_t max_frames);

    void wait_until(int64_t t_us) override;
    void poll() override;
    void wait_key() override;
    int64_t key_time_us() override;
    void speaker(int64_t t_us, uint16_t hz, uint16_t divisor) override;
    void frame_end() override;

    ~WebHost() override;
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    // Tells the page of a changed picture, which it shows at its next repaint.
    void present();
    // Hands the picture to the page's canvas, if it changed since it was last drawn.
    void draw();
    // look is called whenever the host looks at the page (it may end the run by throwing): what
    // the page asks of the game between its calls.
    void look_at_page(std::function<void()> look) { look_ = std::move(look); }
    // A resumed game catching up: its replay runs on the virtual clock, unseen and unheard, with
    // the page's keys let go. Off: the game is the player's again, paused where it stopped.
    void catch_up(bool on);

  private:
    // The page's wall clock, and the same less the time the page was paused.
    int64_t wall_us() const;
    int64_t running_wall_us() const;
    void pump();
    void feed_audio();
    void yield_if_due();

    ScriptedRun run_;  // the script, a scripted run's time, and the frames of any run
    bool scripted_;
    bool catching_up_ = false;
    std::function<void()> look_;
    WallPace pace_;  // a played run's, on the running wall clock
    int64_t last_yield_us_ = 0;
    int64_t audio_rendered_us_ = 0;
    bool sent_silence_ = false;  // the last samples sent were silent
    Typematic typematic_;
    SpeakerSynth synth_;
    std::vector<int16_t> samples_;
    FrameSource screen_;        // in the canvas' order: the page draws it from here, uncopied
    ScreenWords screen_words_;  // what the page's screen reader hears at each wait for a key
    int lives_ = 0;             // at the last frame's end: a loss or a hit is felt
    int32_t score_ = 0;
};

}  // namespace host

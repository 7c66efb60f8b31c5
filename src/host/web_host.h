// The web host: the game in a browser page. The canvas shows the screen, browser keys land in
// the BIOS buffer, the speaker plays through Web Audio, and every wait of the game yields to
// the browser (Asyncify), so the game keeps its loops as they are. A scripted run (URL keys)
// uses a virtual clock like the headless host, so it matches a native run byte for byte.
// Built only by Emscripten; made by web_main.cpp.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "host/key_script.h"
#include "host/scripted_keys.h"
#include "host/speaker_synth.h"
#include "host/typematic.h"
#include "platform/host.h"

namespace host {

class WebHost final : public pc::Host {
  public:
    // scripted: keys come from script on a virtual clock; max_frames < 0 runs on.
    WebHost(std::vector<ScriptKey> script, bool scripted, int64_t max_frames);

    int64_t now_us() override;
    void wait_until(int64_t t_us) override;
    void poll() override;
    void wait_key() override;
    void speaker(int64_t t_us, uint16_t hz, uint16_t divisor) override;
    void frame_end() override;

    // Shows the screen now, whatever the time since the last picture.
    void present_now();

  private:
    int64_t real_us() const;
    void pump();
    // A scripted run's virtual clock follows the machine's, as the headless host's does.
    void catch_up();
    void present_if_due();
    void feed_audio();
    void yield_if_due();

    ScriptedKeys script_;
    bool scripted_;
    int64_t max_frames_;
    int64_t frames_ = 0;
    int64_t virtual_us_ = 0;
    int64_t last_present_us_ = -1000000;
    int64_t last_yield_us_ = 0;
    int64_t audio_rendered_us_ = 0;
    Typematic typematic_;
    SpeakerSynth synth_;
    std::vector<int16_t> samples_;
    std::vector<uint8_t> rgba_;
};

}  // namespace host

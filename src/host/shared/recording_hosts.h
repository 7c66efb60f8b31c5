// The hosts that make and play recordings (recording.h), wrapped around whichever host runs the
// game: the recorder notes the keys the host inside delivers at each call, and the replay feeds
// a recording's keys back at their points. Made by main for --record, --replay and the game kept
// for resuming, and by the page for a recording dropped on it and for its own kept game.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "host/shared/forwarding_host.h"
#include "host/shared/recording.h"
#include "platform/host_calls.h"

namespace host {

// Counts the inner host's polls, waits and frame ends and notes the keys it delivers in each.
class RecordingHost final : public ForwardingHost {
  public:
    RecordingHost(pc::Host& inner, int32_t seed, pc::Adapter adapter, pc::MachineKind machine);

    const Recording& recording() const { return rec_; }
    // Called after every call of the game with the recording so far.
    void after_each_call(std::function<void(const Recording&)> follow) {
        follow_ = std::move(follow);
    }

    void wait_until(int64_t t_us) override;
    void poll() override;
    void wait_key() override;
    void frame_end() override;

  private:
    // key_wait: the call is wait_key, whose key may have come later than the clock stood.
    template <class Call>
    void counted(Call call, bool key_wait = false);

    Recording rec_;
    std::function<void(const Recording&)> follow_;
};

// Feeds a recording's keys back at their points. The inner host keeps the clock, the screen
// and the sound; keys it delivers itself are taken back out until the recording is used up,
// after which it has the keyboard again (the player plays on, a headless run ends).
class ReplayHost final : public ForwardingHost {
  public:
    // The recording must outlive the host.
    ReplayHost(pc::Host& inner, const Recording& recording);
    ReplayHost(pc::Host& inner, Recording&& recording) = delete;

    void wait_until(int64_t t_us) override;
    void poll() override;
    // Throws pc::ProcessExit{2} (with a message, also kept in misfit()) when the game waits for
    // a key at a point where the recording has none: the recording does not belong to this game.
    void wait_key() override;
    // The time of the key the last wait had: the recording's, when it gave the key.
    int64_t key_time_us() override;
    void frame_end() override;

    bool used_up() const { return next_ >= rec_.keys.size(); }
    const std::string& misfit() const { return misfit_; }
    // Calls hand_over just before the game's call calls + 1: the replayed part is over.
    void hand_over_after(int64_t calls, std::function<void()> hand_over) {
        hand_over_calls_ = calls;
        hand_over_ = std::move(hand_over);
    }

  private:
    template <class Call>
    void replayed(Call call);
    void deliver();

    void count();

    const Recording& rec_;
    size_t next_ = 0;
    int64_t calls_ = 0;
    int64_t answered_ = 0;  // the last wait_key the recording answered
    int64_t came_us_ = 0;   // the time its key came at, when timed
    int64_t hand_over_calls_ = -1;
    std::function<void()> hand_over_;
    std::string misfit_;
};

}  // namespace host

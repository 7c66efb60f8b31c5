// The command line, parsed (command_line.cpp). Read by main and by every host.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/host_calls.h"

namespace host {

struct Options {
    int32_t seed = -1;  // -1: the low 16 bits of the time
    pc::Adapter adapter = pc::Adapter::vga;
    pc::MachineKind machine = pc::MachineKind::pc;  // whose pace the game keeps
    bool machine_given = false;                     // by --machine
    bool type_start_command = true;  // at exit, type bookmark's start command into the terminal

    // Window host
    int scale = 0;  // 0: fit the desktop
    bool fullscreen = false;
    bool no_aspect = false;
    bool integer_scale = false;
    bool mute = false;
    int volume = 100;  // percent
    bool speaker_filter = true;
    std::string config;  // settings file; empty: the XDG one
    bool no_config = false;
    int window_width = 0, window_height = 0;  // --window-size or the settings; 0: --scale
    std::string settings_file;                // the settings read for this run; empty: none
    std::string screenshot_dir;      // from the settings; empty: korvane in the pictures folder
    bool settings_writable = false;  // it may be written back at exit (it could be read)
    bool resume = true;              // keep the window's game for resuming, and offer a game kept

    // Recordings
    std::string record;
    std::string replay;

    // Headless host
    bool headless = false;
    std::string script;     // the key script's text (from --keys or --keys-file), checked
    std::string keys_file;  // where it was read from, if from a file
    int64_t max_frames = -1;
    std::string dump_screen;
    std::vector<std::pair<int64_t, std::string>> shots;  // frame, file
    std::string dump_text;
    std::string dump_bios;
    std::string sound_log;
    std::string wav;
    std::string trace;
};

}  // namespace host

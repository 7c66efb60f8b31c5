// Outside input quoted in a message: shown as typed where that is safe, escaped where it could
// do more than show, and cut at a character.
#include "platform/message_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    const char* what;
    std::string in;
    const char* utf8;   // what a UTF-8 terminal is shown
    const char* ascii;  // what any other terminal is shown
};

TEST(MessageText, ShowsNamesInUtf8AndEscapesWhatCouldDoMore) {
    const Case cases[] = {
        {"plain", "game.rec", "game.rec", "game.rec"},
        {"accents and other scripts", "café-игра-遊戲.rec", "café-игра-遊戲.rec",
         "caf\\xC3\\xA9-\\xD0\\xB8\\xD0\\xB3\\xD1\\x80\\xD0\\xB0-\\xE9\\x81\\x8A\\xE6\\x88\\xB2"
         ".rec"},
        {"four bytes", "\xF0\x9F\x9A\x80", "\xF0\x9F\x9A\x80", "\\xF0\\x9F\\x9A\\x80"},
        {"C0 controls and DEL", "a\x1b[2J\x07\x7f", "a\\x1B[2J\\x07\\x7F", "a\\x1B[2J\\x07\\x7F"},
        {"C1 controls (CSI, NEL)",
         "a\xC2\x9B"
         "2J\xC2\x85",
         "a\\xC2\\x9B2J\\xC2\\x85", "a\\xC2\\x9B2J\\xC2\\x85"},
        {"a raw C1 byte",
         "a\x9b"
         "2J",
         "a\\x9B2J", "a\\x9B2J"},
        {"bidi override turning the name round", "x\xE2\x80\xAEgpj.exe", "x\\xE2\\x80\\xAEgpj.exe",
         "x\\xE2\\x80\\xAEgpj.exe"},
        {"bidi isolate", "\xE2\x81\xA6x", "\\xE2\\x81\\xA6x", "\\xE2\\x81\\xA6x"},
        {"zero width space, line separator, byte-order mark",
         "\xE2\x80\x8B\xE2\x80\xA8\xEF\xBB\xBF", "\\xE2\\x80\\x8B\\xE2\\x80\\xA8\\xEF\\xBB\\xBF",
         "\\xE2\\x80\\x8B\\xE2\\x80\\xA8\\xEF\\xBB\\xBF"},
        {"invalid: stray continuation, cut sequence", "\x80z\xC3", "\\x80z\\xC3", "\\x80z\\xC3"},
        {"invalid: overlong slash and NUL", "\xC0\xAF\xC0\x80", "\\xC0\\xAF\\xC0\\x80",
         "\\xC0\\xAF\\xC0\\x80"},
        {"invalid: surrogate, past U+10FFFF", "\xED\xA0\x80\xF4\x90\x80\x80",
         "\\xED\\xA0\\x80\\xF4\\x90\\x80\\x80", "\\xED\\xA0\\x80\\xF4\\x90\\x80\\x80"},
    };
    for (bool utf8 : {true, false}) {
        pc::set_message_utf8(utf8);
        for (const Case& c : cases)
            EXPECT_EQ(pc::message_text(c.in, 200), utf8 ? c.utf8 : c.ascii)
                << c.what << (utf8 ? " (UTF-8)" : " (ASCII)");
    }
    pc::set_message_utf8(false);
}

TEST(MessageText, CutsAtACharacterNeverInsideOne) {
    pc::set_message_utf8(true);
    EXPECT_EQ(pc::message_text("ééé", 2), "éé...");
    EXPECT_EQ(pc::message_text("ééé", 3), "ééé");
    EXPECT_EQ(pc::message_text("\x80\x80\x80", 2), "\\x80\\x80...");
    // An escaped character counts its bytes: a message of them is no longer than of others.
    EXPECT_EQ(pc::message_text("\xE2\x80\xAE\xE2\x80\xAE", 4), "\\xE2\\x80\\xAE\\xE2...");
    pc::set_message_utf8(false);
    EXPECT_EQ(pc::message_text("abc", 2), "ab...");
    EXPECT_EQ(pc::message_text("é", 1), "\\xC3...");
}

}  // namespace

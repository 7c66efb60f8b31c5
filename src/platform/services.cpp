/*
 * Carries out the program's console, keyboard, sound, time, random number and heap calls on one
 * shared machine state, and turns to the host for audible sound, pacing and key input. Keys pass
 * through a ring in the BIOS bytes: push_key stores them at the tail and getch takes them from the
 * head, giving a key without a character in two calls. Text goes into the machine's cells, with
 * the cursor mirrored into the BIOS bytes. Many calls first charge their cost to the machine's
 * clock. The program ends through a ProcessExit exception.
 */
#include "platform/services.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

#include "platform/host.h"
#include "platform/machine.h"
#include "platform/timing.h"

namespace pc {

namespace {

// Negative means no override, and time_seconds then reads the clock.
int32_t seed_override = -1;
// Blocks handed out by alloc(), with their sizes; kept here so that a run ended mid-game leaks
// nothing and a freed block goes back to the heap.
struct Block {
    std::unique_ptr<uint8_t[]> data;
    uint16_t size;
};
std::vector<Block> blocks;

int next_slot(int offset) {
    return offset + 2 >= kBiosKbdBufEnd ? kBiosKbdBufStart : offset + 2;
}

// A head or tail pointer that something wrote out of the buffer is brought back inside it.
int slot_pointer(int offset) {
    int p = bios_word(offset);
    // An odd offset would take scan codes for characters. The repaired value is only returned; the
    // stored word changes when the pointer next moves.
    if (p < kBiosKbdBufStart || p >= kBiosKbdBufEnd || (p & 1)) p = kBiosKbdBufStart;
    return p;
}

void scroll_text_up() {
    Machine& m = machine();
    for (int i = 0; i < kTextCols * (kTextRows - 1); ++i) m.text[i] = m.text[i + kTextCols];
    for (int i = kTextCols * (kTextRows - 1); i < kTextCols * kTextRows; ++i)
        m.text[i] = static_cast<uint16_t>((m.text_attr << 8) | ' ');
}

void sync_bios_cursor() {
    Machine& m = machine();
    m.bios[kBiosCursorPos] = static_cast<uint8_t>(m.cursor_col);
    m.bios[kBiosCursorPos + 1] = static_cast<uint8_t>(m.cursor_row);
}

// Digits come out lowest first, so they are gathered backwards and copied in reverse: -120 is
// gathered as 0, 2, 1, -. A short buffer keeps the leading characters: 12345 with size 4 gives
// 123. Callers pass 16 or 32-bit values, so the negation fits in 64 bits.
char* decimal(int64_t value, char* buf, int size) {
    if (size <= 0) return buf;
    char digits[24];
    int n = 0;
    bool negative = value < 0;
    uint64_t v = negative ? static_cast<uint64_t>(-value) : static_cast<uint64_t>(value);
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    if (negative) digits[n++] = '-';
    int out = 0;
    while (n > 0 && out < size - 1) buf[out++] = digits[--n];
    buf[out] = '\0';
    return buf;
}

}  // namespace

void sound(uint16_t hz) {
    charge(timing::kSound);
    // The divisor must fit 16 bits: 1193181 / 19 is 62799, but 1193181 / 18 is 66287. A lower
    // pitch leaves the current tone sounding.
    if (hz <= 18) return;
    Machine& m = machine();
    uint16_t divisor = static_cast<uint16_t>(1193181u / hz);
    if (m.speaker_hz == hz) return;
    m.speaker_hz = hz;
    m.speaker_divisor = divisor;
    host().speaker(clock_us(), hz, divisor);
}

void nosound() {
    charge(timing::kNosound);
    Machine& m = machine();
    if (m.speaker_hz == 0) return;
    m.speaker_hz = 0;
    m.speaker_divisor = 0;
    host().speaker(clock_us(), 0, 0);
}

void delay(uint16_t ms) {
    // The drawing time since the last delay is already on the clock: the wait is ms after it.
    // The host only paces it; whatever its own clock does, the machine's moves by ms.
    settle_charged_time();
    machine().delay_us += static_cast<int64_t>(ms) * 1000;
    host().wait_until(clock_us());
}

int kbhit() {
    charge(timing::kKbhit);
    host().poll();
    Machine& m = machine();
    return m.pending_scan >= 0 || keys_waiting() > 0;
}

int getch() {
    charge(timing::kGetKey);
    Machine& m = machine();
    // The second half of a key goes out before the buffer is looked at, so a newer key cannot come
    // between the 0 and its scan code.
    if (m.pending_scan >= 0) {
        int scan = m.pending_scan;
        m.pending_scan = -1;
        return scan;
    }
    if (keys_waiting() == 0) {
        host().wait_key();
        // A key that came at a later machine time kept the machine waiting until then.
        set_clock_us(std::max(clock_us(), host().key_time_us()));
        // The wait can end with the buffer still empty; there is then no key to return, and the
        // program ends with status 0.
        if (keys_waiting() == 0) throw ProcessExit{0};
    }
    int head = slot_pointer(kBiosKbdHead);
    uint8_t character = m.bios[head];
    uint8_t scan = m.bios[head + 1];
    set_bios_word(kBiosKbdHead, static_cast<uint16_t>(next_slot(head)));
    if (character == 0) {
        m.pending_scan = scan;
        return 0;
    }
    return character;
}

bool push_key(uint8_t character, uint8_t scan) {
    Machine& m = machine();
    int tail = slot_pointer(kBiosKbdTail);
    int next = next_slot(tail);
    // One slot stays empty, because equal head and tail mean an empty buffer. A key that would
    // fill it is dropped and false returned.
    if (next == slot_pointer(kBiosKbdHead)) return false;
    m.bios[tail] = character;
    m.bios[tail + 1] = scan;
    set_bios_word(kBiosKbdTail, static_cast<uint16_t>(next));
    // Storing the tail through set_bios_word has just raised this flag, so it must be cleared
    // afterwards: this key came through push_key, not from the program writing the tail.
    m.program_typed_ahead = false;
    return true;
}

// Lists keys without taking them out. The tail is used unrepaired, so one outside the buffer is
// never met and the slot count ends the loop.
std::vector<std::pair<uint8_t, uint8_t>> keys_from_slot(int from) {
    std::vector<std::pair<uint8_t, uint8_t>> keys;
    const int tail = bios_word(kBiosKbdTail);
    const int slots = (kBiosKbdBufEnd - kBiosKbdBufStart) / 2;
    for (int slot = from; slot != tail && static_cast<int>(keys.size()) < slots;
         slot = next_slot(slot)) {
        if (slot < kBiosKbdBufStart || slot >= kBiosKbdBufEnd || (slot & 1)) break;
        keys.emplace_back(bios_byte(slot), bios_byte(slot + 1));
    }
    return keys;
}

int keys_waiting() {
    int head = slot_pointer(kBiosKbdHead);
    int tail = slot_pointer(kBiosKbdTail);
    int slots = (kBiosKbdBufEnd - kBiosKbdBufStart) / 2;
    // Adding slots keeps the distance positive after the tail wraps: in a ring of 16, head slot 14
    // and tail slot 2 give -12 + 16 = 4 keys.
    return ((tail - head) / 2 + slots) % slots;
}

uint8_t bios_byte(int offset) {
    return machine().bios[offset & 0xFF];
}
void set_bios_byte(int offset, uint8_t value) {
    Machine& m = machine();
    m.bios[offset & 0xFF] = value;
    // The program moving the tail itself types ahead for the program after it.
    if ((offset & 0xFE) == kBiosKbdTail) m.program_typed_ahead = true;
}
uint16_t bios_word(int offset) {
    return static_cast<uint16_t>(bios_byte(offset) | (bios_byte(offset + 1) << 8));
}
void set_bios_word(int offset, uint16_t value) {
    set_bios_byte(offset, static_cast<uint8_t>(value & 0xFF));
    set_bios_byte(offset + 1, static_cast<uint8_t>(value >> 8));
}

void set_cursor_type(uint8_t start, uint8_t end) {
    Machine& m = machine();
    m.cursor_start = start;
    m.cursor_end = end;
    m.bios[kBiosCursorType] = end;
    m.bios[kBiosCursorType + 1] = start;
}

uint32_t time_seconds() {
    if (seed_override >= 0) return static_cast<uint32_t>(seed_override);
    // The machine's own time of day: it runs on with the machine's clock, drawing time and all.
    return static_cast<uint32_t>(machine().time_at_reset_s + clock_us() / 1'000'000);
}

void set_seed_override(int32_t seed) {
    seed_override = seed;
}

void srand(uint16_t seed) {
    machine().rand_state = seed;
}

int16_t rand() {
    charge(timing::kRand);
    Machine& m = machine();
    m.rand_state = m.rand_state * 22695477u + 1u;
    // Bits 16 to 30 are the result, 0..32767, as the low bits of such a generator repeat quickly.
    // Seed 1 gives state 22695478 and returns 346.
    return static_cast<int16_t>((m.rand_state >> 16) & 0x7FFF);
}

// A word goes out as two byte writes, low byte first, to neighbouring ports. Writing 301Eh to 3D8h
// sets mode_control to 1Eh and color_select to 30h; a value below 100h there sets color_select to
// 0.
void outport(uint16_t port, uint16_t value) {
    charge(timing::kPortWrite);
    Machine& m = machine();
    auto write = [&m](uint16_t p, uint8_t v) {
        if (p == 0x3D8) m.mode_control = v;
        if (p == 0x3D9) m.color_select = v;
    };
    write(port, static_cast<uint8_t>(value & 0xFF));
    write(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

int find_file(const char* name, int attributes) {
    (void)attributes;  // only plain files are ever looked for; directories never match
    if (!name) return -1;
    DIR* dir = opendir(".");
    if (!dir) return -1;
    int found = -1;
    while (dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, name) != 0) continue;
        struct stat st;
        // A directory of that name does not end the search, since another entry may differ only in
        // case.
        if (stat(entry->d_name, &st) == 0 && S_ISREG(st.st_mode)) {
            found = 0;
            break;
        }
    }
    closedir(dir);
    return found;
}

void clrscr() {
    Machine& m = machine();
    for (auto& cell : m.text) cell = static_cast<uint16_t>((m.text_attr << 8) | ' ');
    m.cursor_col = 0;
    m.cursor_row = 0;
    sync_bios_cursor();
}

void gotoxy(int col, int row) {
    if (col < 1 || col > kTextCols || row < 1 || row > kTextRows) return;
    Machine& m = machine();
    m.cursor_col = static_cast<int16_t>(col - 1);
    m.cursor_row = static_cast<int16_t>(row - 1);
    sync_bios_cursor();
}

void cputs(const char* text) {
    Machine& m = machine();
    for (const char* p = text; *p; ++p) {
        char c = *p;
        // A line feed keeps the column; the text needs a carriage return as well to start at the
        // left.
        if (c == '\n') {
            ++m.cursor_row;
        } else if (c == '\r') {
            m.cursor_col = 0;
        } else if (c == '\a') {
            // the bell is not heard on the console
        } else {
            m.text[m.cursor_row * kTextCols + m.cursor_col] =
                static_cast<uint16_t>((m.text_attr << 8) | static_cast<uint8_t>(c));
            if (++m.cursor_col >= kTextCols) {
                m.cursor_col = 0;
                ++m.cursor_row;
            }
        }
        // Checked after every character, so the next one has a valid row. Filling the last cell of
        // the screen therefore scrolls at once.
        if (m.cursor_row >= kTextRows) {
            scroll_text_up();
            m.cursor_row = kTextRows - 1;
        }
    }
    sync_bios_cursor();
}

void textattr(uint8_t attribute) {
    machine().text_attr = attribute;
}

std::string text_row(int row) {
    std::string s;
    if (row < 0 || row >= kTextRows) return s;
    for (int c = 0; c < kTextCols; ++c) {
        uint8_t ch = static_cast<uint8_t>(machine().text[row * kTextCols + c] & 0xFF);
        s += (ch < 32 || ch > 126) ? ' ' : static_cast<char>(ch);
    }
    return s;
}

char* itoa(int16_t value, char* buf, int size) {
    return decimal(value, buf, size);
}
char* ltoa(int32_t value, char* buf, int size) {
    return decimal(value, buf, size);
}
int toupper(int c) {
    return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
}

void* alloc(uint16_t size) {
    Machine& m = machine();
    if (size > m.heap_free) return nullptr;
    m.heap_free -= size;
    // A zero size still gets one byte, so the block has an address of its own for release to find,
    // while the heap count is unchanged.
    blocks.push_back(Block{std::make_unique<uint8_t[]>(size ? size : 1), size});
    return blocks.back().data.get();
}

// A pointer not in the list, null included, changes nothing.
void release(void* block) {
    for (auto it = blocks.begin(); it != blocks.end(); ++it) {
        if (it->data.get() == block) {
            // A block from before a machine reset does not grow the heap past its size.
            static const int32_t whole = Machine{}.heap_free;
            machine().heap_free = std::min(whole, machine().heap_free + it->size);
            blocks.erase(it);
            return;
        }
    }
}

void exit_process(int status) {
    throw ProcessExit{status};
}

void frame_end() {
    charge(timing::kFrameCode);  // the game's own code of the frame, between its calls
    host().frame_end();
}

}  // namespace pc

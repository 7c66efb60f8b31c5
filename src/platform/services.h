// The PC's small services as the game calls them: speaker, delay, keyboard, BIOS data area,
// cursor, time, random numbers, ports, files, text console, numbers, memory and process end.
// All called by the game (flow/ and play/); the host is reached through pc::host().
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/pc_types.h"

namespace pc {

// Speaker. sound(hz): 18 Hz or less changes nothing; otherwise a square wave with timer
// divisor 1193181 / hz. 32768 Hz and up cannot be heard.
void sound(uint16_t hz);
void nosound();

// Busy-waits ms milliseconds of machine time: the clock moves on by ms after the drawing time
// charged since the last delay, and the host is asked to wait until then.
void delay(uint16_t ms);

// Keyboard: kbhit() is nonzero when a key waits (it stays waiting); getch() waits for a key and
// returns its character, or 0 and then the scan code on the next call for an extended key.
int kbhit();
int getch();

// The keys (character, scan code) in the buffer from slot `from` up to the tail, in order; a
// slot outside the buffer ends them. For the calls hosts make (host_calls.h).
std::vector<std::pair<uint8_t, uint8_t>> keys_from_slot(int from);
uint8_t bios_byte(int offset);
void set_bios_byte(int offset, uint8_t value);
uint16_t bios_word(int offset);
void set_bios_word(int offset, uint16_t value);

// BIOS video service: text cursor shape, first and last scan line.
void set_cursor_type(uint8_t start, uint8_t end);

// Seconds since 1 January 1970 (32 bits): the time the machine was reset, moved on by its clock.
uint32_t time_seconds();

// The C library's random source: state * 22695477 + 1, bits 16..30.
void srand(uint16_t seed);
int16_t rand();

// One 16-bit port write: low byte to port, high byte to port + 1.
void outport(uint16_t port, uint16_t value);

// Directory search in the current directory: 0 when a file of that name is found. Attribute 4
// finds plain, read-only, archive and system files; never directories. Names match in any case.
int find_file(const char* name, int attributes);

// Text console (text mode only): clear in the current attribute, 1-based positioning, print
// where "\n" moves down a line and "\r" returns to column 1, attribute.
void clrscr();
void gotoxy(int col, int row);
void cputs(const char* text);
void textattr(uint8_t attribute);

// Numbers: decimal text into buf of size bytes, cut to fit and always terminated; returns buf.
char* itoa(int16_t value, char* buf, int size);
char* ltoa(int32_t value, char* buf, int size);
int toupper(int c);

// Memory: nullptr when memory is short.
void* alloc(uint16_t size);
void release(void* block);

// Ends the process with a status (throws ProcessExit).
[[noreturn]] void exit_process(int status);

// The game tells the host that a frame of play has ended.
void frame_end();

}  // namespace pc

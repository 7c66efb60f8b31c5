// The graphics library with its built-in CGA driver, on the emulated CGA screen.
// Called by the game's flow/ and play/ code exactly as the original called its library.
#pragma once
#include <cstdint>

namespace pc {

constexpr int CGA = 1;
constexpr int CGAC1 = 1;  // "320 x 200 CGA C1"
constexpr int CGAC2 = 2;  // "320 x 200 CGA C2"
constexpr int SOLID_LINE = 0;
constexpr int DASHED_LINE = 3;
constexpr int SOLID_FILL = 1;
constexpr int COPY_PUT = 0;
constexpr int XOR_PUT = 1;
constexpr int AND_PUT = 3;
constexpr int DEFAULT_FONT = 0;
constexpr int HORIZ_DIR = 0;

// Stores the detected adapter's driver code in *driver and a mode in *mode.
void detectgraph(int16_t* driver, int16_t* mode);
// Registers the CGA driver built into the program; returns the driver number.
int registerfarbgidriver(const void* driver);
// Opens graphics: the adapter goes into CGA mode *mode, video memory cleared, defaults set.
void initgraph(int16_t* driver, int16_t* mode, const char* path);
// Switches to CGA mode (2: green-red-brown), clears, restores every default setting.
void setgraphmode(int mode);
// Back to the text mode that was active before initgraph.
void closegraph();
void cleardevice();
void setviewport(int left, int top, int right, int bottom, int clip);
void clearviewport();
void setcolor(int color);
void setlinestyle(int style, unsigned pattern, int thickness);
void line(int x1, int y1, int x2, int y2);
void rectangle(int left, int top, int right, int bottom);
void setfillstyle(int pattern, int color);
void bar(int left, int top, int right, int bottom);
// Image records: width - 1, height - 1 (16-bit little-endian), then packed rows of 2-bit pixels.
void putimage(int x, int y, const uint8_t* image, int op);
void getimage(int left, int top, int right, int bottom, uint8_t* image);
unsigned imagesize(int left, int top, int right, int bottom);
int getpixel(int x, int y);
void outtextxy(int x, int y, const char* text);
void settextstyle(int font, int direction, int size);

}  // namespace pc

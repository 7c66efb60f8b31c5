// Program start-up, graphics set-up and exit, and the small key and memory routines.
#include "flow/startup.h"

#include "flow/game_flow.h"
#include "flow/game_main.h"
#include "platform/graphics.h"
#include "platform/machine.h"
#include "platform/picture.h"
#include "platform/services.h"
#include "screen/palette.h"
#include "state/game_state.h"
#include "state/keyboard.h"

namespace game {

namespace {

// Handle of the CGA driver linked into the program, so that initgraph reads no driver file.
constexpr uint8_t builtin_cga_driver[1] = {};

void use_cga_mode_1() {
    g.graph_mode = pc::CGAC1;
    g.graph_driver = pc::CGA;
    pc::registerfarbgidriver(builtin_cga_driver);
}

// A Hercules card can still run us under a CGA emulator: ask before going on.
void ask_about_emulator() {
    pc::clrscr();
    pc::gotoxy(25, 10);
    pc::cputs("This program needs CGA graphics\n");
    pc::gotoxy(20, 12);
    pc::cputs("Do you have a CGA emulater installed?(Y/N)\n");
    g.key = w16(pc::getch());
    if (g.key == 'y' || g.key == 'Y') {
        use_cga_mode_1();
        return;
    }
    pc::textattr(0x07);
    normal_cursor();
    pc::clrscr();
    queue_start_command();
    pc::exit_process(0);
}

[[noreturn]] void refuse_adapter() {
    pc::clrscr();
    pc::gotoxy(25, 10);
    pc::cputs("This program requires CGA graphics.\n");
    pc::gotoxy(28, 12);
    pc::cputs("Press any key to continue.\n");
    pc::getch();
    queue_start_command();
    pc::exit_process(0);
}

}  // namespace

void main() {
    pc::delay(1);  // first use: the delay service calibrates itself
    pc::nosound();
    g.fuel_rate = 5;
    open_graphics();
    select_cyan_red_grey_palette();

    pc::pcx_set_display(0);
    pc::pcx_display_file(kTitlePicture, 0, 0, 0);
    flush_keyboard();
    pc::delay(300);
    flush_keyboard();
    g.key = get_key();

    pc::srand(static_cast<uint16_t>(pc::time_seconds() & 0xFFFF));
    g.depot_under = alloc_or_die(kDepotUnderSize);

    g.play_again = 'Y';
    game_loop();

    pc::closegraph();
    pc::release(g.depot_under);
    g.depot_under = nullptr;
    queue_start_command();
}

void open_graphics() {
    pc::detectgraph(&g.graph_driver, &g.graph_mode);
    switch (g.graph_driver) {
        case 1:  // CGA
        case 2:  // MCGA
        case 3:  // EGA
        case 4:  // EGA with 64 KB
        case 5:  // EGA monochrome
        case 6:  // IBM 8514
        case 8:  // AT&T 400-line
        case 9:  // VGA
            use_cga_mode_1();
            break;
        case 7:  // Hercules
            ask_about_emulator();
            break;
        default:  // nothing found, IBM 3270 PC, or a detection error
            refuse_adapter();
    }
    pc::initgraph(&g.graph_driver, &g.graph_mode, "");
}

void queue_start_command() {
    if (pc::find_file("bookmark", 4) != 0) return;
    // Only the low bytes: the standard buffer lives at 1Eh..3Dh, so the high bytes are zero.
    pc::set_bios_byte(pc::kBiosKbdHead, 0x1E);
    pc::set_bios_byte(pc::kBiosKbdTail, 0x1E + 2 * 6);
    const char command[] = "START\r";
    for (int i = 0; i < 6; ++i) pc::set_bios_byte(0x1E + 2 * i, static_cast<uint8_t>(command[i]));
}

void wait_any_key() {
    flush_keyboard();
    pc::setcolor(kColorRed);
    pc::outtextxy(60, 180, "Press any key to continue.");
    g.key = get_key();
}

uint8_t* alloc_or_die(uint16_t size) {
    auto* block = static_cast<uint8_t*>(pc::alloc(size));
    if (!block) {
        pc::textattr(0x4E);
        pc::cputs("\n\rNot enough memory!!!\n\r");
        pc::exit_process(1);
    }
    return block;
}

void normal_cursor() {
    // Bits 4 and 5 both set: the machine started in 80-column monochrome text.
    if ((pc::bios_byte(pc::kBiosEquipment) & 0x30) == 0x30)
        pc::set_cursor_type(11, 12);
    else
        pc::set_cursor_type(6, 7);
}

}  // namespace game

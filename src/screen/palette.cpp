// The palette switch the game makes itself, by a port write instead of the graphics library.
#include "screen/palette.h"

#include "platform/services.h"

namespace game {

void select_cyan_red_grey_palette() {
    pc::outport(0x3D8, 0x002E);
}

}  // namespace game

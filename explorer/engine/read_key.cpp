#include "explorer/engine/read_key.h"

#include "pc/bios.h"
#include "pc/bus.h"
#include "pc/registers.h"

namespace kalderon {

int16_t read_key() {
    // Bit 4 of the keyboard flags at 0040h:0096h: an enhanced keyboard is installed.
    const bool enhanced = (pc::peek(0x40, 0x96) & 0x10) != 0;
    pc::Registers r;
    r.ax = enhanced ? 0x1000 : 0x0000;
    pc::int16(r);
    uint8_t character = r.al();
    uint8_t scan = r.ah();
    if (character == 0xE0 && scan != 0) {
        character = 0;  // the separate cursor block reads like the keypad's cursor keys
    } else if (scan == 0xE0) {
        scan = character;  // keypad Enter and keypad slash
        character = 0;
    }
    if (character == 0) return static_cast<int16_t>(1000 + scan);
    return character;
}

}  // namespace kalderon

#include "viewer/cursor_shape.h"

#include "pc/bios.h"
#include "pc/registers.h"

namespace lektor {

namespace {

void set_cursor_shape(uint8_t start_line, uint8_t end_line) {
    pc::Registers r;
    r.set_ah(0x01);
    r.set_ch(start_line);
    r.set_cl(end_line);
    pc::int10(r);
}

}  // namespace

// A start line below the end line hides the cursor.
void hide_cursor() { set_cursor_shape(15, 0); }

void show_cursor() { set_cursor_shape(11, 12); }

}  // namespace lektor

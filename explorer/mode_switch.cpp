/*
 * Sends mode changes to the video BIOS, using either the register words recorded by apply_mode or
 * fixed ones for text.
 */
#include "explorer/mode_switch.h"

#include "explorer/engine/pixel_access.h"
#include "explorer/video_modes.h"

namespace kalderon {

void switch_mode_on() {
    video_bios_call(applied_registers.ax, applied_registers.bx, applied_registers.cx,
                    applied_registers.dx);
}

void set_text_mode() { video_bios_call(0x0003, 0, 0, 0); }

}  // namespace kalderon

// The ROM BIOS services: video (interrupt 10h) and keyboard (interrupt 16h).
#pragma once

#include <cstdint>

#include "pc/registers.h"

namespace pc {

// Interrupt 10h. Functions: 00h mode set (mode 03h, the standard graphics modes, the vendor
// modes of the adapter, and AX = 0070h with BX selecting an extended mode); a mode set clears
// the screen and resets the graphics controller, also when the mode is unchanged (AL bit 7
// set keeps the memory, as on the PC); the modes are listed in video_modes.cpp. 01h cursor
// shape (CH start, CL end; start > end hides it), 02h set / 03h get cursor position (page 0),
// 0Ch write pixel (AL colour, bit 7 XORs in modes under 256 colours; CX column, DX row),
// 0Dh read pixel (AL), 0Eh teletype output (text and graphics modes), 0Fh get mode.
// Unknown functions do nothing. Registers are changed as the BIOS returns them.
void int10(Registers& r);

// A stretch of function 0Ch in one call: exactly int10 with AH = 0Ch, AL = colors[i],
// CX = column + i, DX = row for i = 0 .. count - 1 in that order (bit 7 XORs, pixels outside
// the screen are left alone), with the same video memory after it.
void write_pixel_stretch(uint16_t column, uint16_t row, const uint8_t* colors, uint16_t count);

// Interrupt 16h. 00h wait for and take a key (the 84-key view: cursor-block E0h prefix folded
// to 00h, keypad Enter 0Dh/1Ch, keypad slash 2Fh/35h, keys only an enhanced keyboard has are
// skipped), 01h is a key waiting (zero flag clear and the key in AX, not taken; same view as
// 00h), 10h wait for and take a key as stored, 11h is a key waiting as stored, 02h/12h shift
// state (no shift key is ever held), 05h store the word in CX (AL 0, or 1 when full).
// The waits block the calling process until the front end, the key script or another
// process puts a key in the buffer.
void int16(Registers& r);

// Blocks until a key is waiting, without taking it (a program that waits for a key press but
// reads it later). Counts as a wait for a key for the key script.
void wait_until_key_waiting();

}  // namespace pc

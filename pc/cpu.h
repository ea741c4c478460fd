// The processor identification tests, answered by the machine's processor model.
#pragma once

#include <cstdint>

namespace pc {

// PUSH SP then POP: true when the pushed value equals SP before the push (80286 and later).
bool cpu_push_sp_keeps_old_value();
// SHL of `value` by `count`: the 80186 and later use the low five bits of the count.
uint16_t cpu_shift_left(uint16_t value, uint8_t count);
// SGDT: 16-bit limit then the base; the 80286 stores FFh in the sixth byte.
void cpu_store_gdtr(uint8_t out[6]);
// SMSW: bit 0 (protection enable) set in virtual-8086 mode.
uint16_t cpu_machine_status_word();

}  // namespace pc

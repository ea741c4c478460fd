#include "explorer/engine/processor_type.h"

#include "pc/cpu.h"

namespace kalderon {

int16_t processor_type() {
    if (!pc::cpu_push_sp_keeps_old_value()) {
        // Before the 80286: the 80186 masks a shift count to five bits, the 8086 does not.
        return pc::cpu_shift_left(0xBA, 32) == 0 ? 86 : 186;
    }
    uint8_t gdtr[6];
    pc::cpu_store_gdtr(gdtr);
    int16_t type = gdtr[5] == 0xFF ? 286 : 386;  // the 80286 has a 24-bit base
    if (pc::cpu_machine_status_word() & 1) type = static_cast<int16_t>(-type);  // protected
    return type;
}

}  // namespace kalderon

// The processor identification tests, answered from the machine's processor model.
#include "pc/cpu.h"

#include "pc/model/machine.h"

namespace pc {
namespace {

CpuModel model() { return machine().cpu; }

bool at_least_286() { return model() >= CpuModel::i80286; }

}  // namespace

bool cpu_push_sp_keeps_old_value() { return at_least_286(); }

uint16_t cpu_shift_left(uint16_t value, uint8_t count) {
    // The 8086 shifts by the whole count; later processors by its low five bits.
    unsigned n = model() == CpuModel::i8086 ? count : (count & 0x1Fu);
    return n >= 16 ? uint16_t{0} : static_cast<uint16_t>(value << n);
}

void cpu_store_gdtr(uint8_t out[6]) {
    // Limit FFFFh and base 0, as after reset. The 80286 has a 24-bit base and stores FFh
    // in the sixth byte; the 80386 stores the base's top byte.
    out[0] = 0xFF;
    out[1] = 0xFF;
    out[2] = out[3] = out[4] = 0;
    out[5] = model() >= CpuModel::i80386 ? 0x00 : 0xFF;
}

uint16_t cpu_machine_status_word() {
    switch (model()) {
        case CpuModel::i80386_v86: return 0x0001;  // protection enabled
        case CpuModel::i80386: return 0x0000;
        default: return 0xFFF0;  // the 80286's unused bits read as ones
    }
}

}  // namespace pc

// The key reader over the keyboard BIOS, and the processor check over the processor models.
#include <gtest/gtest.h>

#include "engine_machine.h"
#include "explorer/engine/processor_type.h"
#include "explorer/engine/read_key.h"
#include "pc/model/display.h"
#include "pc/bios.h"
#include "pc/bus.h"

using namespace enginetest;

namespace {

TEST(ReadKey, Codes) {
    struct Case {
        const char* name;
        bool enhanced;   // bit 4 of 0040h:0096h
        uint16_t word;   // as the keyboard stored it: scan << 8 | character
        int16_t code;
    };
    const Case cases[] = {
        {"keypad cursor up", true, 0x4800, 1072},
        {"cursor-block up, E0h folded", true, 0x48E0, 1072},
        {"E0h typed by its code", true, 0x00E0, 224},
        {"keypad Enter", true, 0xE00D, 1013},
        {"keypad slash", true, 0xE02F, 1047},
        {"main Enter", true, 0x1C0D, 13},
        {"Ctrl-Break", true, 0x0000, 1000},
        {"letter", true, 0x1E61, 'a'},
        {"F1", true, 0x3B00, 1059},
        {"Ctrl-cursor up", true, 0x8DE0, 1141},
        // Without the flag the 84-key function reads the keys as such a keyboard gives them.
        {"keypad Enter, standard function", false, 0xE00D, 13},
        {"keypad slash, standard function", false, 0xE02F, '/'},
        {"cursor-block up, standard function", false, 0x48E0, 1072},
        {"Esc, standard function", false, 0x011B, 27},
    };
    test_machine();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear_keys();
        pc::poke(0x40, 0x96, c.enhanced ? 0x10 : 0x00);
        ASSERT_TRUE(pc::push_key(pc::machine(), c.word));
        EXPECT_EQ(kalderon::read_key(), c.code);
        EXPECT_EQ(keys_waiting(), 0);  // the key was taken
    }
    pc::poke(0x40, 0x96, 0x10);
}

TEST(ProcessorType, EachModel) {
    struct Case {
        pc::CpuModel model;
        int16_t type;
    };
    const Case cases[] = {
        {pc::CpuModel::i8086, 86},    {pc::CpuModel::i80186, 186},     {pc::CpuModel::i80286, 286},
        {pc::CpuModel::i80386, 386},  {pc::CpuModel::i80386_v86, -386},
    };
    pc::Machine& m = test_machine();
    for (const Case& c : cases) {
        m.cpu = c.model;
        EXPECT_EQ(kalderon::processor_type(), c.type) << int(c.model);
    }
    m.cpu = pc::CpuModel::i80386_v86;
}

}  // namespace

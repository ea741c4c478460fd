// The key codes the explorer acts on, as read_key gives them: the character code of a key
// that has one, else 1000 plus its scan code.
#pragma once

#include <cstdint>

namespace kalderon {

constexpr int16_t kKeyTab = 9;
constexpr int16_t kKeyEnter = 13;
constexpr int16_t kKeyEsc = 27;
constexpr int16_t kKeyBreak = 1000;  // both bytes of the keystroke zero
constexpr int16_t kKeyF1 = 1059;
constexpr int16_t kKeyF10 = 1068;
constexpr int16_t kKeyHome = 1071;
constexpr int16_t kKeyUp = 1072;
constexpr int16_t kKeyPageUp = 1073;
constexpr int16_t kKeyLeft = 1075;
constexpr int16_t kKeyRight = 1077;
constexpr int16_t kKeyEnd = 1079;
constexpr int16_t kKeyDown = 1080;
constexpr int16_t kKeyPageDown = 1081;
constexpr int16_t kKeyInsert = 1082;
constexpr int16_t kKeyDelete = 1083;
constexpr int16_t kKeyShiftF1 = 1084;
constexpr int16_t kKeyAltF10 = 1113;
constexpr int16_t kKeyCtrlLeft = 1115;
constexpr int16_t kKeyCtrlRight = 1116;
constexpr int16_t kKeyCtrlUp = 1141;
constexpr int16_t kKeyCtrlDown = 1145;

}  // namespace kalderon

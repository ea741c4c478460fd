// The terminal's answers to the questions the front end asks at start: the primary device
// attributes (attribute 4: sixel graphics), the kitty graphics query, the text area's size,
// the number of sixel colour registers and the largest sixel image.
#pragma once

#include <cstdint>
#include <vector>

namespace host {

struct TerminalAnswers {
    bool primary = false;  // the primary device attributes came: all answers are in
    bool sixel = false;    // attribute 4
    bool kitty = false;    // the kitty graphics query (image 31) was answered OK
    int text_width = 0, text_height = 0;  // the text area in pixels (CSI 4 ; h ; w t)
    int colour_registers = 0;  // sixel colour registers (CSI ? 1 ; 0 ; n S), 0: not told
    // The largest sixel image the terminal shows (CSI ? 2 ; 0 ; w ; h S), 0: not told.
    int sixel_width = 0, sixel_height = 0;
};

// Takes the whole answers out of `bytes` into `a`; whatever else came (keys typed meanwhile)
// and an answer not yet complete stay in `bytes`, in order. True when the bytes end in the
// start of an answer (or of another sequence) whose rest has not come yet.
bool take_terminal_answers(std::vector<uint8_t>& bytes, TerminalAnswers& a);

// Reads from `fd` until the primary device attributes have come or `wait_ms` have passed,
// taking the answers out as they come; the other bytes read stay in `bytes`, in order.
void read_terminal_answers(int fd, int wait_ms, std::vector<uint8_t>& bytes, TerminalAnswers& a);

}  // namespace host

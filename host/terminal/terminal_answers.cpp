/*
 * Sorts the terminal's replies out of a byte stream that may also hold typed keys. One pass scans
 * from ESC to ESC, records the replies it recognises in TerminalAnswers and puts the other bytes
 * back in order. The reading loop appends each read to the same buffer and runs that pass again,
 * so a reply split over two reads is recognised once its end is there. The device attributes end
 * the loop, so their question has to be sent last.
 */
#include "host/terminal/terminal_answers.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace host {

bool take_terminal_answers(std::vector<uint8_t>& bytes, TerminalAnswers& a) {
    std::vector<uint8_t> rest;
    size_t i = 0;
    bool cut_short = false;
    while (i < bytes.size()) {
        // An ESC that is the very last byte is kept like a key and does not count as cut short.
        if (bytes[i] != 0x1B || i + 1 >= bytes.size()) {
            rest.push_back(bytes[i++]);
            continue;
        }
        const uint8_t kind = bytes[i + 1];
        if (kind == '_') {  // APC ... ST: the kitty answer
            size_t end = i + 2;
            while (end + 1 < bytes.size() && !(bytes[end] == 0x1B && bytes[end + 1] == '\\')) ++end;
            if (end + 1 >= bytes.size()) {  // not all here yet
                cut_short = true;
                break;
            }
            std::string body(bytes.begin() + static_cast<long>(i) + 2, bytes.begin() + static_cast<long>(end));
            // Another APC string, such as a refusal, is dropped too but leaves the flag as it was.
            if (body.rfind("Gi=31", 0) == 0 && body.find(";OK") != std::string::npos) a.kitty = true;
            i = end + 2;
            continue;
        }
        if (kind == '[') {  // CSI: the device attributes or the text area's size
            // Parameters lie below 0x40, so the first byte from 0x40 to 0x7E ends the sequence.
            size_t end = i + 2;
            while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E)) ++end;
            if (end >= bytes.size()) {
                cut_short = true;
                break;
            }
            std::string params(bytes.begin() + static_cast<long>(i) + 2, bytes.begin() + static_cast<long>(end));
            const char final = static_cast<char>(bytes[end]);
            if (final == 'c' && !params.empty() && params[0] == '?') {
                a.primary = true;
                // "?62;4;6c": attribute 4 is sixel graphics.
                size_t at = 1;
                while (at < params.size()) {
                    size_t next = params.find(';', at);
                    if (next == std::string::npos) next = params.size();
                    // Whole fields are compared, so 64 or 14 does not pass for 4.
                    if (params.substr(at, next - at) == "4") a.sixel = true;
                    at = next + 1;
                }
                i = end + 1;
                continue;
            }
            // XTSMGRAPHICS: "?1;0;n" the colour registers, "?2;0;w;h" the largest image; a
            // refusal ("?2;3;0") tells nothing.
            int item = 0, status = 0, value = 0, height = 0;
            const int numbers = final == 'S' ? std::sscanf(params.c_str(), "?%d;%d;%d;%d", &item, &status, &value, &height) : 0;
            if (numbers >= 3 && (item == 1 || item == 2)) {
                if (status == 0 && item == 1 && value > 0) a.colour_registers = value;
                if (status == 0 && item == 2 && numbers == 4 && value > 0 && height > 0) {
                    a.sixel_width = value;
                    a.sixel_height = height;
                }
                // A refusal is taken out as well: "?2;3;0" gives three numbers with status 3, so
                // nothing is stored.
                i = end + 1;
                continue;
            }
            int kind_number = 0, h = 0, w = 0;
            if (final == 't' && std::sscanf(params.c_str(), "%d;%d;%d", &kind_number, &h, &w) == 3 &&
                kind_number == 4) {
                a.text_height = h;
                a.text_width = w;
                i = end + 1;
                continue;
            }
        }
        // An unrecognised sequence, such as a cursor key's ESC [ A, gives up only its ESC here;
        // its other bytes follow as plain ones.
        rest.push_back(bytes[i++]);
    }
    // After a break, i still stands on the unfinished sequence's ESC, so the whole start is kept
    // for the next call.
    rest.insert(rest.end(), bytes.begin() + static_cast<long>(i), bytes.end());
    bytes.swap(rest);
    return cut_short;
}

void read_terminal_answers(int fd, int wait_ms, std::vector<uint8_t>& bytes, TerminalAnswers& a) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(wait_ms);
    while (!a.primary) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        // Waits only for the time left, so replies arriving in pieces cannot stretch the total
        // beyond wait_ms.
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        uint8_t buf[256];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        bytes.insert(bytes.end(), buf, buf + n);
        take_terminal_answers(bytes, a);
    }
}

}  // namespace host

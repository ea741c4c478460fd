// What a recording keeps and how it is laid out, for every recorder: the GIF writer of pcrun
// and the window (gif_recording.cpp) and the page's (host/web/page/pc_gif.js, through the
// module's exports). Each picture shown is kept exactly, held for the time it was on screen
// in the hundredths of a second GIF counts, rounded on the running time; a picture replaced
// within less than kShortestDelayCs gives way to the one that replaced it. The file's screen
// is the largest picture met, a smaller one centred on black.
#pragma once

#include <cstdint>

namespace host::recording {

inline constexpr uint64_t kShortestDelayCs = 2;  // the shortest delay GIF players keep
inline constexpr uint64_t kLongestDelayCs = 65535;  // a frame's delay is 16 bits

// `ns` since the recording began, in hundredths of a second, rounded.
uint64_t centiseconds(uint64_t ns);

// A new picture at `now_cs` while the one shown since `shown_cs` is on screen: true when the
// one shown was there too briefly and gives way (the new one takes its start time).
bool gives_way(uint64_t shown_cs, uint64_t now_cs);

// How long the last picture is held when the recording ends at `end_cs`.
uint64_t held_at_end(uint64_t shown_cs, uint64_t end_cs);

// The size of a picture's colour table: `colors` rounded up to a power of two, 2..256; the
// entries beyond `colors` are black.
int colour_table_size(int colors);

// The black a smaller picture is centred on, for its colour table (`palette` holds `colors`
// RGB triples, the table colour_table_size(colors) entries): the table's first black; else
// black added as the first entry of a table twice as large; else (a full table without black)
// its darkest colour.
struct Black {
    int index = 0;
    int table_size = 0;  // the table's size with that black
};
Black black_of(const uint8_t (*palette)[3], int colors);

// Where a picture of `inner` pixels starts across the file's `outer`.
int centred(int outer, int inner);

}  // namespace host::recording

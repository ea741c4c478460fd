// The reader of 3D Studio ASCII meshes: strictly positional, it counts lines and characters
// and reads on to given stop characters, never comparing a label with an expected word.
//
// A file that ends early stops the reader: what was read stays, the rest stays cleared.
// Counts above 501 read every announced entry (so that later parts of the file are found)
// but keep only the first 501; counts below 1 read nothing.
#pragma once

#include <cstdint>

#include "meshview/mesh_input.h"
#include "meshview/number_text.h"

namespace meshview {

constexpr uint8_t kCountLimit = 7;    // characters kept of the two counts
constexpr uint8_t kNumberLimit = 20;  // characters kept of every other number
constexpr uint8_t kRoundingFault = 207;

// The character operations of the reader.
void skip_line(MeshInput& in);            // up to and including a CR
void skip_to_colon(MeshInput& in);        // up to and including a ":"
void skip_chars(MeshInput& in, int n);    // n characters, whatever they are
void skip_field(MeshInput& in, int n);    // at most n, stopping in front of a CR or the end
// Reads up to and including `stop`; keeps the non-blank characters before it, at most `limit`.
NumberText collect_number(MeshInput& in, uint8_t stop, uint8_t limit);

// Reads a whole mesh into the tables and counts (clear_mesh first). Returns 0, the DOS error
// of a failed read, or 207 when a corner cannot be rounded; reading stops at either fault.
uint8_t read_mesh_from(MeshInput& in);

// Opens, reads and closes the file at `path`. Returns 0 or the run-time error code that ends
// the program: the DOS error of the open or a read, or 207.
uint8_t load_mesh(const char* path);

// load_mesh, and on a fault the run-time error report that ends the program.
void read_mesh(const char* path);

}  // namespace meshview

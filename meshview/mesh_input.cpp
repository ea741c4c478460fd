/*
 * Serves the mesh reader single bytes from a text file or a memory block; each call picks the
 * source by whether `file` is set. read_char and peek_char both ask at_end first, which also picks
 * up file errors. Only read_char sets `ended`, so after pass_over a read_char must follow to take
 * the stop byte or notice the end.
 */
#include "meshview/mesh_input.h"

namespace meshview {

MeshInput file_input(pc::TextFile& file) {
    MeshInput in;
    in.file = &file;
    return in;
}

MeshInput memory_input(const uint8_t* bytes, size_t size) {
    MeshInput in;
    in.bytes = bytes;
    in.size = size;
    return in;
}

namespace {

bool at_end(MeshInput& in) {
    if (in.ended) return true;
    if (in.file != nullptr) {
        bool end = pc::text_eof(*in.file);
        // A failed test counts as the end but leaves `ended` unset, so after a peek only `error`
        // tells of the failure.
        if (in.file->error != 0) {
            in.error = in.file->error;
            return true;
        }
        return end;
    }
    return in.pos >= in.size || in.bytes[in.pos] == kEndOfText;
}

}  // namespace

uint8_t read_char(MeshInput& in) {
    if (at_end(in)) {
        in.ended = true;
        return kEndOfText;
    }
    if (in.file != nullptr) {
        uint8_t c = pc::text_read(*in.file);
        if (in.file->error != 0) {
            in.error = in.file->error;
            in.ended = true;
            return kEndOfText;
        }
        return c;
    }
    return in.bytes[in.pos++];
}

void pass_over(MeshInput& in, uint8_t stop) {
    if (in.ended) return;
    if (in.file != nullptr) {
        pc::text_skip_to(*in.file, stop);
        return;
    }
    while (in.pos < in.size && in.bytes[in.pos] != stop && in.bytes[in.pos] != kEndOfText) ++in.pos;
}

uint8_t peek_char(MeshInput& in) {
    if (at_end(in)) return kEndOfText;
    if (in.file != nullptr) return pc::text_peek(*in.file);
    return in.bytes[in.pos];
}

}  // namespace meshview

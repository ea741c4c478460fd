/*
 * Fills the global vertex and face tables from the text by position alone. read_mesh_from takes
 * the header lines and the two counts, then the vertices, then the faces; every step starts where
 * the previous one left the input, so the skips and stop characters must keep their order. Once
 * the input has ended the character operations do nothing more, and the `stopped` tests between
 * fields keep later fields from being overwritten with zeros. load_mesh wraps this in opening and
 * closing the file, and read_mesh turns a fault into a run-time error.
 */
#include "meshview/mesh_reader.h"

#include "meshview/fault_places.h"
#include "meshview/mesh.h"
#include "pc/dos.h"

namespace meshview {

namespace {

constexpr uint8_t kCR = 13;

pc::TextFile mesh_file;

// A flag character: "1" shows the edge, "0" hides it, anything else leaves it as it is.
void read_flag(MeshInput& in, uint8_t& flag) {
    uint8_t c = read_char(in);
    if (c == '1') flag = 1;
    if (c == '0') flag = 0;
}

uint16_t low_bits(int32_t value) { return static_cast<uint16_t>(value); }

// The run-time error code of a failed read (a DOS error number fits a byte).
uint8_t read_fault(const MeshInput& in) {
    if (in.error == 0) return 0;
    // A plain cast would lose the high byte: error 256 would become 0 and pass for success.
    return in.error <= 0xFF ? static_cast<uint8_t>(in.error) : pc::kDiskReadError;
}

// A stop of the whole reading: the end of the input, a read failure or a rounding fault.
bool stopped(const MeshInput& in) { return in.ended || in.error != 0; }

bool read_vertex(MeshInput& in, Vertex* slot) {
    Vertex scratch{0.0, 0.0, 0.0};
    // An entry beyond the table is still parsed, into the scratch vertex, so that the input moves
    // on to the next entry.
    Vertex& v = slot != nullptr ? *slot : scratch;
    skip_to_colon(in);
    // In "Vertex 0:  X: 1.5  Y: -2", the four characters after the first colon are "  X:". The
    // collecting then keeps "1.5" and takes the "Y", and skipping 2 passes ": ".
    skip_chars(in, 4);
    v.x = text_to_real(collect_number(in, 'Y', kNumberLimit));
    if (stopped(in)) return false;
    skip_chars(in, 2);
    v.y = text_to_real(collect_number(in, 'Z', kNumberLimit));
    if (stopped(in)) return false;
    skip_chars(in, 2);
    v.z = text_to_real(collect_number(in, kCR, kNumberLimit));
    return !stopped(in);
}

// Returns 0 to go on, or the code that stops the reading (207; the end of the input is
// seen by the caller).
uint8_t read_face(MeshInput& in, Face* slot) {
    Face scratch{0, 0, 0, 0, 0, 0, 0};
    Face& f = slot != nullptr ? *slot : scratch;
    int32_t rounded = 0;

    skip_to_colon(in);
    skip_chars(in, 6);
    // This corner must be a whole number, "1.6" giving 0, while the next two are read as reals and
    // rounded, "1.6" giving 2. So only those two can cause fault 207.
    f.a = low_bits(text_to_integer(collect_number(in, 'B', kNumberLimit)));
    if (stopped(in)) return 0;
    skip_chars(in, 1);
    if (!round_real(text_to_real(collect_number(in, 'C', kNumberLimit)), rounded))
        return kRoundingFault;
    f.b = low_bits(rounded);
    if (stopped(in)) return 0;
    skip_chars(in, 1);
    if (!round_real(text_to_real(collect_number(in, 'A', kNumberLimit)), rounded))
        return kRoundingFault;
    f.c = low_bits(rounded);
    if (stopped(in)) return 0;
    skip_chars(in, 2);
    read_flag(in, f.ab_visible);
    skip_chars(in, 4);
    read_flag(in, f.bc_visible);
    skip_chars(in, 4);
    read_flag(in, f.ca_visible);
    // After the last flag this takes the CR. The 12 that follow cover a line feed and "Smoothing:
    // ", or fewer if a CR comes first.
    skip_chars(in, 1);
    skip_field(in, 12);
    if (stopped(in)) return 0;
    f.smoothing = static_cast<int16_t>(text_to_integer(collect_number(in, kCR, kNumberLimit)));
    return 0;
}

}  // namespace

void skip_line(MeshInput& in) {
    pass_over(in, kCR);
    while (!in.ended && read_char(in) != kCR) {
    }
}

void skip_to_colon(MeshInput& in) {
    // pass_over halts in front of the colon, or at a 1Ah or the end; the loop then takes the colon
    // or marks the input ended.
    pass_over(in, ':');
    while (!in.ended && read_char(in) != ':') {
    }
}

void skip_chars(MeshInput& in, int n) {
    for (int i = 0; i < n && !in.ended; ++i) read_char(in);
}

void skip_field(MeshInput& in, int n) {
    for (int i = 0; i < n && !in.ended; ++i) {
        if (peek_char(in) == kCR || in.error != 0) return;
        read_char(in);
    }
}

NumberText collect_number(MeshInput& in, uint8_t stop, uint8_t limit) {
    NumberText n{};
    if (limit > kNumberTextMax) limit = kNumberTextMax;
    while (!in.ended) {
        uint8_t c = read_char(in);
        if (in.ended || c == stop) break;
        // Characters beyond the limit are dropped but still taken, so the input always ends up
        // behind the stop character, however long the number.
        if (c != ' ' && n.length < limit) n.text[n.length++] = static_cast<char>(c);
    }
    n.text[n.length] = '\0';
    return n;
}

uint8_t read_mesh_from(MeshInput& in) {
    vertex_count = 0;
    face_count = 0;

    skip_line(in);
    skip_line(in);
    skip_line(in);
    // In "Tri-mesh, Vertices: 8  Faces: 12" the two skips pass "Tri-mesh, " and "Vertices: ", 10
    // characters each. The count is collected up to the "F", and the later 6 pass "aces: ".
    skip_field(in, 10);
    skip_field(in, 10);
    vertex_count = static_cast<int16_t>(text_to_integer(collect_number(in, 'F', kCountLimit)));
    if (stopped(in)) return read_fault(in);
    skip_field(in, 6);
    face_count = static_cast<int16_t>(text_to_integer(collect_number(in, kCR, kCountLimit)));
    if (stopped(in)) return read_fault(in);
    skip_line(in);

    for (int k = 0; k < vertex_count; ++k) {
        if (!read_vertex(in, k < kMeshSlots ? &vertices[k] : nullptr))
            return read_fault(in);
    }
    skip_line(in);

    for (int k = 0; k < face_count; ++k) {
        uint8_t fault = read_face(in, k < kMeshSlots ? &faces[k] : nullptr);
        if (fault != 0) return fault;
        if (stopped(in)) return read_fault(in);
    }
    return read_fault(in);
}

uint8_t load_mesh(const char* path) {
    uint16_t error = pc::text_open(mesh_file, path);
    if (error != 0) return error <= 0xFF ? static_cast<uint8_t>(error) : pc::kDiskReadError;
    MeshInput in = file_input(mesh_file);
    uint8_t fault = read_mesh_from(in);
    pc::text_close(mesh_file);
    return fault;
}

void read_mesh(const char* path) {
    uint8_t fault = load_mesh(path);
    if (fault == kRoundingFault) pc::runtime_error(fault, kReaderSegment, kRoundingPlace);
    if (fault != 0) pc::runtime_error(fault, kReaderSegment, kFilePlace);
}

}  // namespace meshview

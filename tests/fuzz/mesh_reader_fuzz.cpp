// Any bytes as a mesh file: the reader, a turn and the wire frame must stay inside the
// tables and end on every input.
#include <cstddef>
#include <cstdint>

#include "meshview/mesh.h"
#include "meshview/mesh_input.h"
#include "meshview/mesh_reader.h"
#include "meshview/turning.h"
#include "meshview/wireframe.h"

namespace {

void count_segment(meshview::ScreenPoint, meshview::ScreenPoint, void* context) {
    ++*static_cast<size_t*>(context);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    meshview::clear_mesh();
    meshview::MeshInput in = meshview::memory_input(data, size);
    if (meshview::read_mesh_from(in) != 0) return 0;
    meshview::set_turning();
    size_t segments = 0;
    if (meshview::draw_wireframe(count_segment, &segments) != 0) return 0;
    meshview::turn_mesh();
    meshview::draw_wireframe(count_segment, &segments);
    return 0;
}

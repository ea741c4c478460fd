/*
 * Holds the viewer's one mesh in fixed arrays, with its counts.
 */
#include "meshview/mesh.h"

namespace meshview {

Vertex vertices[kMeshSlots];
Face faces[kMeshSlots];
int16_t vertex_count = 0;
int16_t face_count = 0;

// Empties the slots but leaves both counts alone.
void clear_mesh() {
    for (Vertex& v : vertices) v = Vertex{0.0, 0.0, 0.0};
    for (Face& f : faces) f = Face{0, 0, 0, 0, 0, 0, 0};
}

// Limits a count to the array: -3 gives 0, and one above kMeshSlots gives kMeshSlots.
int slots_used(int16_t count) {
    if (count < 1) return 0;
    return count < kMeshSlots ? count : kMeshSlots;
}

}  // namespace meshview

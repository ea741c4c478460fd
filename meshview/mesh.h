// The mesh tables: the vertices and faces of one triangle mesh and the two counts that the
// file announces. Filled by the reader, turned in place by turn_mesh.
#pragma once

#include <cstdint>

namespace meshview {

constexpr int kMeshSlots = 501;  // slots 0 to 500 in each table

struct Vertex {
    double x;  // to the right of the screen
    double y;  // downwards
    double z;  // depth, never drawn
};

struct Face {
    uint16_t a;  // vertex slots of the three corners
    uint16_t b;
    uint16_t c;
    uint8_t ab_visible;  // 1: the edge is drawn
    uint8_t bc_visible;
    uint8_t ca_visible;
    int16_t smoothing;  // every edge with an end in this slot is left out
};

extern Vertex vertices[kMeshSlots];
extern Face faces[kMeshSlots];
extern int16_t vertex_count;  // as the file's header announces them
extern int16_t face_count;

// Every vertex to (0, 0, 0), every field of every face to 0.
void clear_mesh();

// How many slots of a table a count covers: none for counts below 1, at most the table.
int slots_used(int16_t count);

}  // namespace meshview

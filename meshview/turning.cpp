#include "meshview/turning.h"

#include <cmath>

#include "meshview/mesh.h"

namespace meshview {

double turn_angle = 0.0;
double turn_sin = 0.0;
double turn_cos = 0.0;

void set_turning() {
    turn_angle = 0.01;
    turn_sin = std::sin(turn_angle);
    turn_cos = std::cos(turn_angle);
}

void turn_mesh() {
    // The pivot is slot 2 as it stands at each use: slots after it turn about its new place.
    const Vertex& p = vertices[2];
    int used = slots_used(vertex_count);
    for (int i = 0; i < used; ++i) {
        Vertex& v = vertices[i];
        // Each step stores its result before the next one reads it.
        v.x = ((v.x - p.x) * turn_cos + p.x) - (v.z - p.z) * turn_sin;
        v.z = ((v.z - p.z) * turn_cos + p.z) + (v.x - p.x) * turn_sin;
        v.y = v.y * turn_cos + v.z * turn_sin;
        v.z = v.z * turn_cos - v.y * turn_sin;
    }
}

}  // namespace meshview

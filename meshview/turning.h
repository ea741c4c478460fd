// The turn of the mesh on every pass: about the vertical line through the third vertex,
// then about the horizontal line through the origin.
#pragma once

namespace meshview {

extern double turn_angle;  // radians per pass about each axis
extern double turn_sin;
extern double turn_cos;

// turn_angle 0.01 and its sine and cosine.
void set_turning();

// Turns vertices 0 to vertex_count - 1 (at most the table) by one step, in place.
void turn_mesh();

}  // namespace meshview

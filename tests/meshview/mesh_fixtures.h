// Small mesh files for the tests.
#pragma once

#include <string>
#include <vector>

#include "meshview/mesh.h"
#include "meshview/mesh_input.h"
#include "meshview/mesh_reader.h"

namespace meshtest {

// Lines joined by CR LF, with CR LF after the last one too.
inline std::string crlf(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& line : lines) s += line + "\r\n";
    return s;
}

// The three-vertex, one-face file that the reader reads correctly.
inline std::string sample_mesh(const std::string& smoothing = "1") {
    return crlf({"any text", "any text", "any text", "Tri-mesh, Vertices: 3     Faces: 1",
                 "Vertex list:", "Vertex 0:  X: -50.0     Y: -50.0     Z: 0.0",
                 "Vertex 1:  X: 50.0     Y: -50.0     Z: 0.0",
                 "Vertex 2:  X: 0.0     Y: 50.0     Z: 10.0", "Face list:",
                 "Face 0:    A:0 B:1 C:2 AB:1 BC:1 CA:0", "Smoothing:  " + smoothing});
}

// Clears the tables and reads `bytes` as a mesh file.
inline uint8_t read_bytes(const std::string& bytes) {
    meshview::clear_mesh();
    meshview::MeshInput in =
        meshview::memory_input(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return meshview::read_mesh_from(in);
}

}  // namespace meshtest

/*
 * Checks how the mesh reader turns the text of an exported mesh into the global vertex and face
 * tables, and which error code it returns. Some tests go through load_mesh and a file on disk, the
 * others through read_bytes, which feeds the bytes from memory. The tables and counts outlive a
 * read, so they are cleared before each one; read_bytes does this itself, while callers of
 * load_mesh and read_mesh_from must call clear_mesh first. Many of the expected values record what
 * the reader makes of badly laid out input, so they are not what a tolerant parser would give.
 */
#include "meshview/mesh_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <fcntl.h>
#include <unistd.h>

#include "meshview/mesh.h"
#include "mesh_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

using meshtest::crlf;
using meshtest::read_bytes;
using meshtest::sample_mesh;
using meshview::faces;
using meshview::vertices;

// One folder for the whole run, removed when the tests end, passed or failed.
std::string temp_file(const std::string& name, const std::string& bytes) {
    static const pctest::TempFolder dir("mesh_reader_test");
    std::string path = dir / name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a test opens it by path.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Compares exactly, with no tolerance: the reader has to give the same value as the compiler does
// for the same decimal number.
void expect_vertex(int slot, double x, double y, double z) {
    EXPECT_EQ(vertices[slot].x, x) << "slot " << slot;
    EXPECT_EQ(vertices[slot].y, y) << "slot " << slot;
    EXPECT_EQ(vertices[slot].z, z) << "slot " << slot;
}

// Looks at the vertex and the face with the same index, so it holds only for a slot that neither
// table uses.
bool slot_is_clear(int k) {
    const meshview::Face& f = faces[k];
    const meshview::Vertex& v = vertices[k];
    return v.x == 0 && v.y == 0 && v.z == 0 && f.a == 0 && f.b == 0 && f.c == 0 &&
           f.ab_visible == 0 && f.bc_visible == 0 && f.ca_visible == 0 && f.smoothing == 0;
}

TEST(MeshReader, SampleFileFillsExactlyTheTables) {
    std::string path = temp_file("sample.asc", sample_mesh());
    meshview::clear_mesh();
    ASSERT_EQ(meshview::load_mesh(path.c_str()), 0);
    EXPECT_EQ(meshview::vertex_count, 3);
    EXPECT_EQ(meshview::face_count, 1);
    expect_vertex(0, -50, -50, 0);
    expect_vertex(1, 50, -50, 0);
    expect_vertex(2, 0, 50, 10);
    const meshview::Face& f = faces[0];
    EXPECT_EQ(f.a, 0);
    EXPECT_EQ(f.b, 1);
    EXPECT_EQ(f.c, 2);
    EXPECT_EQ(f.ab_visible, 1);
    EXPECT_EQ(f.bc_visible, 1);
    EXPECT_EQ(f.ca_visible, 0);
    EXPECT_EQ(f.smoothing, 1);
    // faces[1] is checked by its own fields because vertex slot 1 is in use and slot_is_clear(1)
    // would be false.
    EXPECT_TRUE(slot_is_clear(3) && faces[1].a == 0 && faces[1].smoothing == 0);
    for (int k = 3; k < meshview::kMeshSlots; ++k) ASSERT_TRUE(slot_is_clear(k)) << k;
}

// Lines of megabytes before the counts are passed over as the reader skips any line.
TEST(MeshReader, LongLinesAreSkippedWhole) {
    // The x's go in front of the first line's own text and add no line break, so the counts are
    // still on the fourth line.
    std::string path = temp_file("long.asc", std::string(3 << 20, 'x') + sample_mesh());
    meshview::clear_mesh();
    ASSERT_EQ(meshview::load_mesh(path.c_str()), 0);
    EXPECT_EQ(meshview::vertex_count, 3);
    EXPECT_EQ(meshview::face_count, 1);
    expect_vertex(2, 0, 50, 10);
}

TEST(MeshReader, FileThatCannotBeOpenedOrReadGivesItsDosError) {
    meshview::clear_mesh();
    EXPECT_EQ(meshview::load_mesh("/nonexistent-folder-of-meshes/none.asc"), 3);
    // The file "x" is made only to learn the path of the temporary folder.
    std::string dir = std::filesystem::path(temp_file("x", "")).parent_path().string();
    EXPECT_EQ(meshview::load_mesh((dir + "/missing.asc").c_str()), 2);
    EXPECT_EQ(meshview::load_mesh(dir.c_str()), 5);  // a folder

    // A read that fails (here on a descriptor open only for writing) ends the reading with
    // its DOS error.
    std::string path = temp_file("unreadable.asc", meshtest::sample_mesh());
    static pc::TextFile file;
    ASSERT_EQ(pc::text_open(file, path.c_str()), 0);
    // The file is opened normally first so that its record is valid; only the descriptor is then
    // replaced, which makes the first read fail rather than the opening.
    close(file.fd);
    file.fd = open(path.c_str(), O_WRONLY);
    meshview::clear_mesh();
    meshview::MeshInput in = meshview::file_input(file);
    EXPECT_EQ(meshview::read_mesh_from(in), pc::kDiskReadError);
    EXPECT_EQ(meshview::vertex_count, 0);
    pc::text_close(file);
}

// One small file per way the positional reading goes, and what it leaves in the tables.
TEST(MeshReader, PositionalEdgeCases) {
    // The part before the vertices: three lines of any text, the counts and the list title. A case
    // joins it to its own vertex 0, then v12 and face, so that only the piece under test differs
    // from a good file.
    const std::string head = "a\r\nb\r\nc\r\nTri-mesh, Vertices: 3     Faces: 1\r\nVertex list:\r\n";
    const std::string v12 = crlf({"Vertex 1:  X: 1.0     Y: 2.0     Z: 3.0",
                                  "Vertex 2:  X: 4.0     Y: 5.0     Z: 6.0"});
    // Smoothing 7 is the last value in the file, so finding it in the table shows that the reader
    // was still in step at the end.
    const std::string face = crlf({"Face list:", "Face 0:    A:0 B:1 C:2 AB:1 BC:1 CA:1",
                                   "Smoothing:  7"});
    struct Case {
        const char* what;
        std::string file;
        // Run after the file has been read; it looks at the global tables, so it needs no
        // arguments.
        std::function<void()> check;
    } cases[] = {
        {"blanks inside a number are dropped",
         head + crlf({"Vertex 0:  X: - 12.5     Y: 1 000     Z: 0.0"}) + v12 + face,
         [] { expect_vertex(0, -12.5, 1000, 0); }},
        {"a value right after its colon loses its first character",
         head + crlf({"Vertex 0:  X: 1.0     Y:-5.0     Z:50.0"}) + v12 + face,
         [] { expect_vertex(0, 1, 5, 0); }},
        {"text after z (a texture) makes z 0",
         head + crlf({"Vertex 0:  X: 1.0     Y: 2.0     Z: 1.0     U: 0.5"}) + v12 + face,
         [] { expect_vertex(0, 1, 2, 0); }},
        {"a number is cut to its first 20 characters",
         head + crlf({"Vertex 0:  X: 123456789012345678901234     Y: 2.0     Z: 3.0"}) + v12 + face,
         [] { EXPECT_EQ(vertices[0].x, 12345678901234567890.0); }},
        {"the counts are cut to 7 characters",
         "a\r\nb\r\nc\r\nTri-mesh, Vertices: 0000003 5     Faces: 00000012\r\nVertex list:\r\n" +
             crlf({"Vertex 0:  X: 9.0     Y: 2.0     Z: 3.0"}) + v12 + face,
         [] {
             // Both fields are longer than seven characters: 0000003 is kept of the first, giving
             // 3 and not 35, and 0000001 of the second, giving 1 and not 12.
             EXPECT_EQ(meshview::vertex_count, 3);
             EXPECT_EQ(meshview::face_count, 1);
             expect_vertex(0, 9, 2, 3);
             EXPECT_EQ(faces[0].smoothing, 7);
         }},
        {"a blank before a flag is read as the flag and hides the edge",
         head + crlf({"Vertex 0:  X: 1.0     Y: 2.0     Z: 3.0"}) + v12 +
             crlf({"Face list:", "Face 0:    A:0 B:1 C:2 AB:1 BC:1 CA: 1", "Smoothing:  7"}),
         [] {
             EXPECT_EQ(faces[0].ab_visible, 1);
             EXPECT_EQ(faces[0].bc_visible, 1);
             EXPECT_EQ(faces[0].ca_visible, 0);
             // The flag's digit is taken for the line's CR, so the smoothing line is left.
             EXPECT_EQ(faces[0].smoothing, 0);
         }},
        {"a second line shorter than 11 characters gives smoothing 0",
         head + crlf({"Vertex 0:  X: 1.0     Y: 2.0     Z: 3.0"}) + v12 +
             crlf({"Face list:", "Face 0:    A:0 B:1 C:2 AB:1 BC:1 CA:1", "S: 5", "Face 1:"}),
         [] {
             // The flags come from the line before and are kept. The 5 stands within the first 11
             // characters of its line, so it is not taken as the number.
             EXPECT_EQ(faces[0].ca_visible, 1);
             EXPECT_EQ(faces[0].smoothing, 0);
         }},
        {"a goes through the integer conversion, b and c are rounded",
         head + crlf({"Vertex 0:  X: 1.0     Y: 2.0     Z: 3.0"}) + v12 +
             crlf({"Face list:", "Face 0:    A:1.0 B:1.0 C:0.6 AB:1 BC:0 CA:1",
                   "Smoothing:  $10"}),
         [] {
             // "1.0" is no integer, so a becomes 0 without an error, while the same text gives 1
             // for b and 0.6 rounds up to 1 for c. The $ marks a hexadecimal number, so $10 is 16.
             EXPECT_EQ(faces[0].a, 0);
             EXPECT_EQ(faces[0].b, 1);
             EXPECT_EQ(faces[0].c, 1);
             EXPECT_EQ(faces[0].bc_visible, 0);
             EXPECT_EQ(faces[0].smoothing, 16);
         }},
        {"corners and smoothing keep the low 16 bits",
         head + crlf({"Vertex 0:  X: 1.0     Y: 2.0     Z: 3.0"}) + v12 +
             crlf({"Face list:", "Face 0:    A:-1 B:65537.4 C:-2.5 AB:1 BC:1 CA:1",
                   "Smoothing:  -40000"}),
         [] {
             // -1 wraps to 65535. 65537.4 rounds to 65537, which is 65536 + 1, so 1 is left. -2.5
             // rounds away from zero to -3, which wraps to 65533, and -40000 + 65536 is 25536.
             EXPECT_EQ(faces[0].a, 65535);
             EXPECT_EQ(faces[0].b, 1);
             EXPECT_EQ(faces[0].c, 65533);
             EXPECT_EQ(faces[0].smoothing, 25536);
         }},
        {"fewer than three vertices leave slot 2 at the origin",
         "a\r\nb\r\nc\r\nTri-mesh, Vertices: 2     Faces: 1\r\nVertex list:\r\n" +
             crlf({"Vertex 0:  X: 1.0     Y: 2.0     Z: 3.0",
                   "Vertex 1:  X: 4.0     Y: 5.0     Z: 6.0"}) + face,
         [] {
             // The face still names corner 2, which the file never gave, so that corner is the
             // cleared slot.
             expect_vertex(1, 4, 5, 6);
             expect_vertex(2, 0, 0, 0);
             EXPECT_EQ(faces[0].smoothing, 7);
         }},
        {"counts below 1 read nothing of their table",
         "a\r\nb\r\nc\r\nTri-mesh, Vertices: -4     Faces: 1\r\nVertex list:\r\n" + face,
         [] {
             // The count is stored as it stands, not raised to 0. No vertex is read, so the face
             // list must follow the title directly for the face to be found.
             EXPECT_EQ(meshview::vertex_count, -4);
             expect_vertex(0, 0, 0, 0);
             EXPECT_EQ(faces[0].c, 2);
             EXPECT_EQ(faces[0].smoothing, 7);
         }},
        {"a file that ends inside a vertex keeps what was read",
         head + "Vertex 0:  X: 1.0     Y: 2.0     Z: 3.0\r\nVertex 1:  X: 4.5     Y: 5",
         [] {
             // The counts come from the header, so face_count is 1 although no face was reached.
             // The y cut off by the end of the file still counts as 5, and z keeps its cleared 0.
             EXPECT_EQ(meshview::face_count, 1);
             expect_vertex(0, 1, 2, 3);
             expect_vertex(1, 4.5, 5, 0);
             expect_vertex(2, 0, 0, 0);
             EXPECT_EQ(faces[0].c, 0);
         }},
        {"a last line without its CR LF still gives its number",
         sample_mesh().substr(0, sample_mesh().size() - 2),
         [] { EXPECT_EQ(faces[0].smoothing, 1); }},
        {"a byte 1Ah ends the file",
         head + "Vertex 0:  X: 1.0     Y: 2.0     Z: 3.0\r\n\x1A" + v12 + face,
         [] {
             // Vertices 1 and 2 and the face do follow in the bytes, but nothing after the 1Ah is
             // read.
             expect_vertex(0, 1, 2, 3);
             expect_vertex(1, 0, 0, 0);
             EXPECT_EQ(faces[0].c, 0);
         }},
        {"an empty file reads nothing", "",
         [] {
             EXPECT_EQ(meshview::vertex_count, 0);
             EXPECT_EQ(meshview::face_count, 0);
         }},
        {"a second object is never read",
         sample_mesh() + crlf({"", "Named object: \"two\"", "Tri-mesh, Vertices: 3     Faces: 1",
                               "Vertex list:", "Vertex 0:  X: 7.0     Y: 7.0     Z: 7.0"}),
         [] {
             // The second object's vertex 0 is at 7, 7, 7. It would show in slot 0 if it replaced
             // the first object, or in slot 3 if it were added after it.
             EXPECT_EQ(meshview::vertex_count, 3);
             expect_vertex(0, -50, -50, 0);
             EXPECT_TRUE(slot_is_clear(3));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Odd layouts are not errors: each of these files must give code 0. The tables are cleared
        // here, so no case sees what the one before it left.
        EXPECT_EQ(read_bytes(c.file), 0);
        c.check();
    }
}

TEST(MeshReader, CornerThatCannotBeRoundedIsFault207) {
    std::string file = sample_mesh();
    // "AB:1" contains "B:1" too, but the corner comes earlier in the line, so find gives the
    // corner and not the flag.
    file.replace(file.find("B:1"), 3, "B:2147483647.5");
    // The limit is that of a signed 32-bit integer, not of the 16-bit field: this value rounds to
    // 2147483648, one too many, whereas 65537.4 above is only cut to its low bits. -3e9 lies
    // beyond the lower end.
    EXPECT_EQ(read_bytes(file), 207);
    file = sample_mesh();
    file.replace(file.find("C:2"), 3, "C:-3e9");
    EXPECT_EQ(read_bytes(file), 207);
}

// More entries than the table holds: all are read, so the faces after them are found, but
// only the first 501 are kept.
TEST(MeshReader, CountsAboveTheTableReadEveryEntryAndKeep501) {
    // 501 slots are indexes 0 to 500, so vertices 501 to 599 and face 501 have to be read and
    // dropped.
    std::string file = "a\r\nb\r\nc\r\nTri-mesh, Vertices: 600     Faces: 502\r\nVertex list:\r\n";
    for (int k = 0; k < 600; ++k)
        file += "Vertex " + std::to_string(k) + ":  X: " + std::to_string(k) + ".0     Y: 1.0     Z: 2.0\r\n";
    file += "Face list:\r\n";
    for (int k = 0; k < 502; ++k)
        file += "Face " + std::to_string(k) + ":    A:" + std::to_string(k) +
                " B:1 C:2 AB:1 BC:1 CA:1\r\nSmoothing:  " + std::to_string(k) + "\r\n";
    ASSERT_EQ(read_bytes(file), 0);
    EXPECT_EQ(meshview::vertex_count, 600);
    EXPECT_EQ(meshview::face_count, 502);
    // Index 500 is the last slot. Its own values here and in faces[500] show that the entries
    // dropped later did not overwrite it.
    expect_vertex(500, 500, 1, 2);
    EXPECT_EQ(faces[0].a, 0);
    EXPECT_EQ(faces[500].a, 500);
    EXPECT_EQ(faces[500].smoothing, 500);
}

// 32767 is the largest signed 16-bit count. The entries run out at once, yet the read must finish
// with code 0 and leave the counts as the header gave them.
TEST(MeshReader, HugeCountsOnAShortFileEnd) {
    EXPECT_EQ(read_bytes("a\r\nb\r\nc\r\nTri-mesh, Vertices: 32767  Faces: 32767\r\nx\r\n"), 0);
    EXPECT_EQ(meshview::vertex_count, 32767);
    EXPECT_EQ(meshview::face_count, 32767);
}

// Files written by 3D Studio and others as they are: not in the layout the reader reads
// correctly, but read to the end without a fault.
TEST(MeshReader, RealExportsAreReadToTheEnd) {
    struct Case {
        const char* file;
        int16_t vertices;
        int16_t faces;
    } cases[] = {
        {"t3d_cube01_single_object.asc", 8, 12},
        {"sr_testi_three_objects.asc", 7, 7},
        {"pinball_plunger_uv_dialect.asc", 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string path = std::string(PC_TESTDATA_DIR) + "/asc/" + c.file;
        meshview::clear_mesh();
        ASSERT_EQ(meshview::load_mesh(path.c_str()), 0);
        // Only the counts are compared in this loop, since the entries of these files are not laid
        // out as the reader expects.
        EXPECT_EQ(meshview::vertex_count, c.vertices);
        EXPECT_EQ(meshview::face_count, c.faces);
    }
    // The first vertex of the cube: x after "X:" is whole, y right after "Y:" loses its sign.
    std::string cube = std::string(PC_TESTDATA_DIR) + "/asc/t3d_cube01_single_object.asc";
    // The loop left the mesh of its last file in the tables, so they are cleared before the cube
    // is read again.
    meshview::clear_mesh();
    ASSERT_EQ(meshview::load_mesh(cube.c_str()), 0);
    expect_vertex(0, -1.013187, 0.999930, 0.000001);
}

}  // namespace

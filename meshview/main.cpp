// meshview: shows a 3D Studio ASCII mesh as a turning red wire frame until a key is pressed,
// then the two counts that the file announced.
#include <cstddef>

#include "meshview/animation.h"
#include "meshview/mesh.h"
#include "meshview/mesh_reader.h"
#include "meshview/turning.h"
#include "meshview/usage.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/graph.h"
#include "pc/session.h"

namespace {

constexpr size_t kTypedNameLength = 13;

const char* const kNotes[] = {
    "UWAGI:",
    "1.Plik nie moze byc podzielony na strony -> a wiec nalezy wymazac z",
    "  niego slowa PAGE nr i towarzyszace im puste linie.",
    "2.Plik moze zawierac tylko jedna figure <- druga nie zostanie",
    "  odczytana.",
    "3.Figura nie moze miec tekstury.",
};

const char kCredit[] = "meshview - przegladarka siatek 3D Studio, projekt pcrevival";

// One byte more than the longest name, for the ending zero. It outlives ask_for_name, so the
// pointer returned from there is still valid when main reads the mesh.
char typed_name[kTypedNameLength + 1];

// The prompt screen; returns the typed name, at most 13 characters, or "" for none.
const char* ask_for_name() {
    pc::console_clear();
    pc::console_text_color(pc::kGreen);
    pc::console_write_line("               Podaj nazwe pliku 3D STUDIO w formacie ASCii.");
    pc::console_text_color(pc::kLightGrey);
    for (const char* line : kNotes) pc::console_write_line(line);
    pc::console_write_line("");
    pc::console_write("?");
    pc::console_text_color(pc::kWhite);
    pc::console_read_line(typed_name, kTypedNameLength);
    return typed_name;
}

// Prints the counts as the file's header announced them, which can be more than the 501 slots of a
// table.
void show_counts() {
    pc::console_write("Vertices: ");
    pc::console_write_number(meshview::vertex_count);
    pc::console_write_line("(ilosc punktow)");
    pc::console_write("Faces: ");
    pc::console_write_number(meshview::face_count);
    pc::console_write_line("(ilosc lin)");
    pc::console_write_line("");
    pc::console_write_line("");
    pc::console_write_line(kCredit);
}

}  // namespace

// Takes the file name from the command line, or asks for it when there is none; an empty answer
// ends the program with exit code 0 before graphics are opened.
int main(int argc, char** argv) {
    pc::start(argc, argv, "meshview", meshview::kUsage);

    const char* name = pc::dos_argument(1);
    if (name[0] == '\0') {
        name = ask_for_name();
        if (name[0] == '\0') {
            pc::console_write_line("");
            pc::console_write_line(kCredit);
            pc::console_write_line("Koniec.");
            pc::dos_exit(0);
        }
    }

    pc::graph_open();
    pc::graph_text(10, 470, "Dowolny klawisz -> koniec");
    // The reader fills the tables zeroed here and the animation then turns them in place, so
    // clearing has to come first.
    meshview::clear_mesh();
    meshview::read_mesh(name);
    meshview::set_turning();
    // Comes back with the key press still unread. A coordinate that cannot be rounded ends the
    // program in there, and the counts are then not shown.
    meshview::run_animation();
    pc::graph_close();
    show_counts();
    pc::dos_exit(0);
}

/*
 * Sets white on black, prints why the viewer cannot continue, then exits to DOS.
 */
#include "viewer/refusals.h"

#include "pc/console.h"
#include "pc/dos.h"

namespace lektor {

void refuse_missing_name() {
    pc::console_background(pc::kBlack);
    pc::console_text_color(pc::kWhite);
    // Splitting the literal keeps \x9C from absorbing the hex digits A and e that follow.
    pc::console_write_line("B\x9C" "AD: Nie poda\x9C" "es nazwy pliku");
    pc::dos_exit(0);
}

void refuse_too_large() {
    pc::console_background(pc::kBlack);
    pc::console_clear();
    pc::console_text_color(pc::kWhite);
    pc::console_write("B\x9C" "AD: Plik za duzy, nie moge zmiescic go w pamieci");
    pc::dos_exit(1);
}

}  // namespace lektor

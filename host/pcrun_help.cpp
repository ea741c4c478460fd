// pcrun --help beyond the options: the key script, the screenshot formats, the exit codes
// and the environment; and pcrun --version.
#include "host/pcrun_help.h"

#ifndef PC_VERSION
// Holds the two constant texts that parse_run_options writes to standard output before it exits
// with 0: the long help, which follows the usage lines, and the one-line version. Both are fixed
// at compile time and go out through fputs, so a percent sign in them needs no doubling. The
// version is joined from neighbouring literals, so PC_VERSION has to expand to a quoted string; a
// build that defines none gets the fallback here.
#define PC_VERSION "unknown"
#endif

namespace host {

// Carries on the option list of kUsage, which is printed just before it, so the first lines keep
// that text's columns. Much of it restates rules kept in code and has to change with them:
// find_program looks up a bare name, exit_code picks the codes, and parse_seconds and set_option
// decide which values are taken. A const array is local to its file by default; the extern
// declaration in the included header makes it visible to pcrun_options.cpp.
const char kPcrunHelp[] =
    "  --help, -h                              this text\n"
    "  --version                               the version\n"
    "An option's value follows it as the next word or after \"=\" (--display=none). A bare\n"
    "PROGRAM name is looked for beside pcrun, then in the current folder.\n"
    "\n"
    "Key script: tokens separated by white space, in order. A key goes into the keyboard\n"
    "buffer when the program waits for one with the buffer empty.\n"
    "  Esc Enter Tab Space Bksp F1 ... F12     keys by name (in any case)\n"
    "  Up Down Left Right Home End PgUp PgDn Ins Del\n"
    "                                          the cursor block of the enhanced keyboard\n"
    "  KpUp KpDown KpLeft KpRight KpHome KpEnd KpPgUp KpPgDn KpIns KpDel KpCenter\n"
    "  KpEnter KpSlash KpStar KpMinus KpPlus   the numeric keypad\n"
    "  Break                                   Ctrl-Break\n"
    "  S-NAME C-NAME A-NAME                    with Shift, Ctrl or Alt, where the PC's\n"
    "                                          keyboard has that key (S-F10, C-Left, A-F1)\n"
    "  C-x A-x                                 Ctrl with a letter, Alt with a letter or digit\n"
    "  key:CC:SS                               any character and scan code, in hex\n"
    "  x   \"text\"                              types one character, or the text\n"
    "  poll:N                                  the next key at the N-th key-waiting test from\n"
    "                                          there (during a drawing or an animation)\n"
    "  frame:N                                 the next key or shot at the N-th start of a\n"
    "                                          vertical retrace the program waits for\n"
    "                                          (N of both from 1 to 2147483647)\n"
    "  shot:FILE                               a screenshot when the program next waits\n"
    "\n"
    "Screenshot formats, by the file's ending:\n"
    "  .json   the mode, the AX and BX of the last mode set, size, colours and cursor; for a\n"
    "          text mode also the 25 rows (UTF-8) and their attributes (hex)\n"
    "  .pgm    graphics modes: one colour index per pixel (binary PGM)\n"
    "  .png    what the window shows, at 1:1 pixels, any mode\n"
    "\n"
    "Exit codes: PROGRAM's own (128 + the signal's number for one killed by a signal), or\n"
    "  124     pcrun ended it: the timeout passed, or the key script ran out while it\n"
    "          waited for a key\n"
    "  125     pcrun could not start it (a bad option value, no such program, a key file,\n"
    "          transcript, recording or screenshot that cannot be read or written), or a\n"
    "          screenshot, the recording or the transcript failed during the run\n"
    "  130     Ctrl-C three times in the terminal ended the machine (a closed window: 0)\n"
    "  128+N   pcrun itself was ended by signal N from outside (SIGTERM, SIGHUP, ...), after\n"
    "          ending the run in order\n"
    "Each but the program's own comes with one line on standard error saying why.\n"
    "\n"
    "Environment:\n"
    "  PC_DISPLAY=auto|window|terminal|none    the front end of a program started directly\n"
    "                                          (pcrun takes --display)\n"
    "  PC_SCALE=sharp|integer                  the scaling of the window and of pictures in\n"
    "                                          pixels in the terminal (default sharp)\n"
    "  PC_TERMINAL_GRAPHICS=auto|sixel|kitty|symbols\n"
    "                                          pictures in the terminal (default auto)\n"
    "  PC_VERBOSE=1                            the window says why it has no sound\n"
    "  PC_MACHINE_FD, PC_TRANSCRIPT_FD         set by pcrun for the program; not for users\n"
    "\n"
    "More in the manual: man pcrun.\n";

// With PC_VERSION defined as "1.2", quotes included, the three literals become "pcrun (pcrevival)
// 1.2" and a line end; without a definition the last word is "unknown". The line end belongs to
// the text because fputs adds none.
const char kPcrunVersion[] = "pcrun (pcrevival) " PC_VERSION "\n";

}  // namespace host

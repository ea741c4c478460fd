// A program that reaches past the PC's headers into the machine model; it must not build.
#include "pc/model/machine.h"
#include "pc/session.h"

int main(int argc, char** argv) {
    pc::start(argc, argv, "program_with_model");
    return pc::machine().mode.width == 0;
}

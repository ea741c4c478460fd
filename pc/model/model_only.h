// Included by every header of the machine model. The model is for the program library, the
// front ends, the runner and the tests (their build defines PC_MACHINE_MODEL); a program sees
// the PC only through bios.h, bus.h, console.h, cpu.h, dos.h, graph.h, registers.h and
// session.h.
#pragma once

#ifndef PC_MACHINE_MODEL
#error "the machine model is not for programs: include the PC's own headers (pc/bios.h, pc/dos.h, ...)"
#endif

// The machine's life: power-on state, private and shared mappings, the machine of this
// process and its lock.
#include "pc/model/machine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/os/os.h"
#include "pc/model/quoted_text.h"
#include "pc/model/video_modes.h"

namespace pc {
namespace {

// Belongs to this process alone and stays outside Machine, which holds no pointers because other
// processes map the same bytes.
Machine* g_machine = nullptr;

}  // namespace

Machine& machine() {
    if (g_machine == nullptr) {
        std::fputs("pc: no machine attached to this process\n", stderr);
        std::abort();
    }
    return *g_machine;
}

void attach_machine(Machine* m) { g_machine = m; }

void power_on(Machine& m) {
    // Zeroes the default member initialisers too, so every field whose resting value is not 0 has
    // to be set again below, and the lock can only be initialised after this.
    std::memset(static_cast<void*>(&m), 0, sizeof(Machine));
    m.magic = kMachineMagic;
    m.size = sizeof(Machine);
    os::init_lock(m.lock);

    m.adapter_present = 1;
    m.cpu = CpuModel::i80386_v86;
    m.bios_keyboard_flags_96 = 0x10;  // enhanced keyboard installed
    m.display = DisplayKind::none;
    m.clock_origin_ns = os::now_ns();
    // Brings back the -1 ("never") countdowns that the zeroing turned into 0.
    m.runner = RunnerLink{};

    set_video_mode(m, *find_video_mode(0x0003, 0), true);
}

Machine* create_private_machine() {
    Machine* m = static_cast<Machine*>(os::private_memory(sizeof(Machine)));
    if (m == nullptr) {
        std::perror("pc: cannot allocate a machine");
        std::abort();
    }
    power_on(*m);
    return m;
}

Machine* create_shared_machine(int* fd_out) {
    int handle = -1;
    Machine* m = static_cast<Machine*>(os::shared_memory(sizeof(Machine), &handle));
    // Unlike the private machine, a failure here goes back to the caller, with `fd_out` left
    // unwritten.
    if (m == nullptr) return nullptr;
    power_on(*m);
    if (fd_out != nullptr) *fd_out = handle;
    return m;
}

namespace {

// The mapping as a machine, or nullptr (and unmapped) when it holds none.
Machine* checked(void* p) {
    Machine* m = static_cast<Machine*>(p);
    // Null passes straight through. The size test turns away a machine whose creator laid out
    // Machine with a different size.
    if (m == nullptr || (m->magic == kMachineMagic && m->size == sizeof(Machine))) return m;
    os::unmap(m, sizeof(Machine));
    return nullptr;
}

}  // namespace

Machine* map_shared_machine(int fd) { return checked(os::map_handle(fd, sizeof(Machine))); }

Machine* inherited_machine(const char* program, int* handle) {
    const char* named = "";
    int inherited = -1;
    Machine* m = checked(os::inherited_memory(sizeof(Machine), &inherited, &named));
    if (m == nullptr) {
        // `named` stays empty when nothing was handed down, so that ordinary case is silent;
        // `handle` is written only on success.
        if (named[0] != '\0') {
            std::fprintf(stderr, "%s: %s names no machine; starting a new one\n", program,
                         quoted_text(named).c_str());
        }
        return nullptr;
    }
    *handle = inherited;
    return m;
}

void lock_machine(Machine& m) { os::lock(m.lock); }

void unlock_machine(Machine& m) { os::unlock(m.lock); }

bool lock_machine_within(Machine& m, int ms) { return os::lock_within(m.lock, ms); }

MachineLock::MachineLock(Machine& m) : m_(m) { os::lock(m_.lock); }

MachineLock::~MachineLock() { os::unlock(m_.lock); }

void signal_change(Machine& m) {
    // The number goes up before the wake, so a waiter about to sleep on the old value finds it
    // changed.
    __atomic_fetch_add(&m.change_seq, 1u, __ATOMIC_RELEASE);
    os::wake(&m.change_seq);
}

void wait_for_change(Machine& m, int ms) {
    // Read while the lock is still held: a change signalled between the unlock and the sleep makes
    // the word differ from `seen`, and the wait returns at once.
    const uint32_t seen = __atomic_load_n(&m.change_seq, __ATOMIC_ACQUIRE);
    os::unlock(m.lock);
    os::wait(&m.change_seq, seen, ms);
    os::lock(m.lock);
}

bool wait_for_change_within(Machine& m, int ms, int lock_ms) {
    const uint32_t seen = __atomic_load_n(&m.change_seq, __ATOMIC_ACQUIRE);
    os::unlock(m.lock);
    os::wait(&m.change_seq, seen, ms);
    // On false the caller must not unlock.
    return os::lock_within(m.lock, lock_ms);
}

void wait_for_signal(Machine& m, int ms) {
    os::wait(&m.change_seq, __atomic_load_n(&m.change_seq, __ATOMIC_ACQUIRE), ms);
}

void add_end_note(Machine& m, const char* text) {
    if (m.end_note_count >= kEndNotes) return;
    char line[kEndNoteSize];
    size_t n = 0;
    // Stops at the first newline or after 1023 bytes: at n = 1023, n + 1 equals kEndNoteSize,
    // leaving line[1023] for the terminator.
    for (; text[n] != '\0' && text[n] != '\n' && n + 1 < kEndNoteSize; ++n) line[n] = text[n];
    line[n] = '\0';
    // The same failure again (Enter pressed on the menu once more) is told once.
    for (int i = 0; i < m.end_note_count; ++i) {
        if (std::strcmp(m.end_notes[i], line) == 0) return;
    }
    std::memcpy(m.end_notes[m.end_note_count++], line, n + 1);
}

}  // namespace pc

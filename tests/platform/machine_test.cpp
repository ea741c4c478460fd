// The machine in shared memory, its lock, and the processor probes.
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "machine_fixture.h"
#include "pc/model/display.h"
#include "pc/bus.h"
#include "pc/cpu.h"

namespace {

// Puts the machine in shared memory to use across processes: a forked child maps the descriptor,
// attaches the mapping, and its screen write and key show in the parent's mapping. Further tests
// hold the memory to its size, have descriptors without a machine refused, and take the lock after
// its holder has exited. The last one steps a private machine through the processor models. BIOS
// and bus calls work on the attached machine, so attach_machine comes before them.
TEST(SharedMachine, AChildSeesAndChangesTheSameMachine) {
    int fd = -1;
    pc::Machine* m = pc::create_shared_machine(&fd);
    ASSERT_NE(m, nullptr);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(m->mode.number, 3);
    EXPECT_EQ(m->bios_keyboard_flags_96, 0x10);
    EXPECT_EQ(m->cpu, pc::CpuModel::i80386_v86);

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Mapped anew from the inherited descriptor, not reached through the parent's pointer, so
        // that map_shared_machine is tested too. Exit code 1 means no mapping, 2 a refused key.
        pc::Machine* same = pc::map_shared_machine(fd);
        if (same == nullptr) _exit(1);
        pc::attach_machine(same);
        pc::poke(0xB800, 0, 'K');
        _exit(pc::push_key(pc::machine(), 0x2C7A) ? 0 : 2);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(m->text_memory[0], 'K');
    pc::attach_machine(m);
    pc::Registers r;
    r.ax = 0x1000;
    pc::int16(r);
    EXPECT_EQ(r.ax, 0x2C7A);
    close(fd);
}

// The machine's memory keeps its size: no process can shrink it under the others' mappings
// or grow it.
TEST(SharedMachine, TheMemoryIsSealedAtItsSize) {
    int fd = -1;
    ASSERT_NE(pc::create_shared_machine(&fd), nullptr);
    for (const off_t size : {off_t{0}, off_t{sizeof(pc::Machine) - 1}, off_t{sizeof(pc::Machine) + 4096}}) {
        EXPECT_NE(ftruncate(fd, size), 0) << size;
        EXPECT_EQ(errno, EPERM) << size;
    }
    // The size it already has neither shrinks nor grows the memory, so the seals let this call
    // through.
    EXPECT_EQ(ftruncate(fd, sizeof(pc::Machine)), 0);
}

TEST(SharedMachine, OnlyAMachineIsMapped) {
    int fd = memfd_create("not-a-machine", 0);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(pc::map_shared_machine(fd), nullptr) << "empty";
    // ftruncate fills with zeros: now the size is right and only the content can be refused.
    ASSERT_EQ(ftruncate(fd, sizeof(pc::Machine)), 0);
    EXPECT_EQ(pc::map_shared_machine(fd), nullptr) << "no magic";
    close(fd);
    EXPECT_EQ(pc::map_shared_machine(-1), nullptr);
}

TEST(SharedMachine, TheLockSurvivesAHolderThatDied) {
    int fd = -1;
    pc::Machine* m = pc::create_shared_machine(&fd);
    ASSERT_NE(m, nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Taken without MachineLock, and _exit runs no destructors, so nothing releases the lock
        // before the process ends.
        pc::lock_machine(*m);
        _exit(0);  // dies holding the lock
    }
    waitpid(child, nullptr, 0);
    {
        pc::MachineLock lock(*m);
        m->bell_count = 5;
    }
    // The block above released the lock, so this shows that it can be taken again after the
    // recovery.
    pc::MachineLock again(*m);
    EXPECT_EQ(m->bell_count, 5u);
    close(fd);
}

TEST_F(MachineTest, ProcessorProbesFollowTheModel) {
    struct Case {
        pc::CpuModel model;
        bool push_keeps_old;
        uint16_t shifted;  // BAh shifted left by 32
        uint8_t gdtr_top;
        bool protected_mode;
    };
    const Case cases[] = {
        {pc::CpuModel::i8086, false, 0x0000, 0xFF, false},
        {pc::CpuModel::i80186, false, 0x00BA, 0xFF, false},
        {pc::CpuModel::i80286, true, 0x00BA, 0xFF, false},
        {pc::CpuModel::i80386, true, 0x00BA, 0x00, false},
        {pc::CpuModel::i80386_v86, true, 0x00BA, 0x00, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.model));
        m->cpu = c.model;
        EXPECT_EQ(pc::cpu_push_sp_keeps_old_value(), c.push_keeps_old);
        // The 8086 shifts by the full count and loses every bit; later processors keep five bits
        // of it, and 32 & 31 = 0 leaves BAh as it was.
        EXPECT_EQ(pc::cpu_shift_left(0xBA, 32), c.shifted);
        EXPECT_EQ(pc::cpu_shift_left(0xBA, 4), 0x0BA0);
        uint8_t gdtr[6];
        pc::cpu_store_gdtr(gdtr);
        EXPECT_EQ(gdtr[5], c.gdtr_top);
        EXPECT_EQ((pc::cpu_machine_status_word() & 1) != 0, c.protected_mode);
    }
}

}  // namespace

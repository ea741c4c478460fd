// A native stand-in for the page (page_host.h), so that the page's process model (os_page.cpp)
// runs in the normal test suite: each instance a fresh process, the machine copied in and out,
// waits that a run abandoned by the page never returns from.
#include "pc/os/page_host_fake.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "pc/os/page_host.h"
#include "pc/os/start_process.h"

namespace pc::os {
namespace {

// What an instance was given by whoever started it, read once from its environment.
struct Given {
    bool read = false;
    char folder[PATH_MAX] = {};
    int notes = -1;
    int abandon = -1;
    int machine_in = -1;
    int machine_out = -1;
    int32_t id = 1;
};

int number_from(const char* name, int otherwise) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return otherwise;
    return std::atoi(text);
}

Given& given() {
    static Given g;
    if (!g.read) {
        g.read = true;
        const char* folder = std::getenv("PCTEST_PAGE_FOLDER");
        std::snprintf(g.folder, sizeof g.folder, "%s", folder != nullptr ? folder : ".");
        g.notes = number_from("PCTEST_PAGE_NOTES", -1);
        g.abandon = number_from("PCTEST_PAGE_ABANDON", -1);
        g.machine_in = number_from("PCTEST_PAGE_MACHINE_IN", -1);
        g.machine_out = number_from("PCTEST_PAGE_MACHINE_OUT", -1);
        g.id = number_from("PCTEST_PAGE_ID", 1);
    }
    return g;
}

void note(const char* what) {
    Given& g = given();
    if (g.notes < 0) return;
    char line[64];
    const int n = std::snprintf(line, sizeof line, "%s %d\n", what, static_cast<int>(g.id));
    ssize_t written = write(g.notes, line, static_cast<size_t>(n));
    (void)written;
}

bool abandoned() {
    Given& g = given();
    if (g.abandon < 0) return false;
    pollfd p{g.abandon, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
}

// As the page leaves an abandoned instance: suspended for good.
[[noreturn]] void stay_suspended() {
    note("suspended");
    for (;;) pause();
}

void* g_machine = nullptr;
size_t g_machine_size = 0;
bool g_woken = false;

// At the instance's end its machine goes back, as the page copies it out of the instance.
void give_machine_back() {
    Given& g = given();
    if (g.machine_out < 0 || g_machine == nullptr) return;
    const char* p = static_cast<const char*>(g_machine);
    size_t left = g_machine_size;
    while (left > 0) {
        const ssize_t n = write(g.machine_out, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        p += n;
        left -= static_cast<size_t>(n);
    }
    close(g.machine_out);
    g.machine_out = -1;
}

// The program `name` in the page's folder; false when the path does not fit.
bool program_path(const char* name, char (&out)[PATH_MAX]) {
    const int n = std::snprintf(out, sizeof out, "%s/%s", given().folder, name);
    return n > 0 && static_cast<size_t>(n) < sizeof out;
}

void set_number(const char* name, long value) {
    char text[32];
    std::snprintf(text, sizeof text, "%ld", value);
    setenv(name, text, 1);
}

}  // namespace

namespace page {

void machine_at(void* at, size_t size) {
    if (g_machine == nullptr) std::atexit(give_machine_back);
    g_machine = at;
    g_machine_size = size;
}

bool inherit_machine(void* at, size_t size) {
    Given& g = given();
    if (g.machine_in < 0) return false;
    size_t got = 0;
    while (got < size) {
        const ssize_t n = pread(g.machine_in, static_cast<char*>(at) + got, size - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    close(g.machine_in);
    g.machine_in = -1;
    return got == size;
}

int32_t program_id() { return given().id; }

bool has_program(const char* name) {
    char path[PATH_MAX];
    return program_path(name, path) && access(path, X_OK) == 0;
}

void wake() { g_woken = true; }

void wait(int ms) {
    if (abandoned()) stay_suspended();
    if (g_woken) {
        g_woken = false;
        return;
    }
    note("wait");
    Given& g = given();
    if (g.abandon >= 0) {
        pollfd p{g.abandon, POLLIN, 0};
        poll(&p, 1, ms);
    } else {
        usleep(static_cast<useconds_t>(ms) * 1000);
    }
    if (abandoned()) stay_suspended();
}

void turn() {
    if (abandoned()) stay_suspended();
}

int run_child(const char* name, char* const argv[], void* machine, size_t size) {
    if (abandoned()) stay_suspended();
    fake_page::Instance child = fake_page::start(name, argv, given().id + 1, machine, size, false);
    if (child.pid < 0) return 125;
    bool came_back = false;
    const int code = fake_page::finish(child, machine, size, &came_back);
    if (abandoned()) stay_suspended();
    return code;
}

double now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

}  // namespace page

namespace fake_page {

void be_the_page(const char* folder, int notes_fd, int abandon_fd) {
    setenv("PCTEST_PAGE_FOLDER", folder, 1);
    set_number("PCTEST_PAGE_NOTES", notes_fd);
    set_number("PCTEST_PAGE_ABANDON", abandon_fd);
    unsetenv("PCTEST_PAGE_MACHINE_IN");
    unsetenv("PCTEST_PAGE_MACHINE_OUT");
    unsetenv("PCTEST_PAGE_ID");
}

Instance start(const char* name, char* const argv[], int32_t id, const void* machine, size_t size,
               bool own_group) {
    given();  // this instance's own settings are read before the child's are set
    Instance instance;
    char path[PATH_MAX];
    if (!program_path(name, path)) return instance;
    int image = -1;
    if (machine != nullptr) {
        image = memfd_create("pc-page-machine", 0);
        if (image < 0 || write(image, machine, size) != static_cast<ssize_t>(size)) {
            if (image >= 0) close(image);
            return instance;
        }
    }
    int back[2];
    if (pipe2(back, O_CLOEXEC) != 0) {
        if (image >= 0) close(image);
        return instance;
    }
    fcntl(back[1], F_SETFD, 0);  // the child's end is inherited
    if (image >= 0) {
        set_number("PCTEST_PAGE_MACHINE_IN", image);
    } else {
        unsetenv("PCTEST_PAGE_MACHINE_IN");
    }
    set_number("PCTEST_PAGE_MACHINE_OUT", back[1]);
    set_number("PCTEST_PAGE_ID", id);
    int error = 0;
    instance.pid = start_process(path, argv, own_group, &error);
    close(back[1]);
    if (image >= 0) close(image);
    if (instance.pid < 0) {
        close(back[0]);
        return instance;
    }
    instance.machine_back = back[0];
    return instance;
}

int finish(Instance& instance, void* back, size_t size, bool* came_back) {
    // Read whole before it is copied: a machine that comes back cut short changes nothing.
    char* image = static_cast<char*>(std::malloc(size));
    size_t got = 0;
    for (;;) {
        char spare[256];
        const bool room = image != nullptr && got < size;
        const ssize_t n = read(instance.machine_back, room ? image + got : spare, room ? size - got : sizeof spare);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    *came_back = image != nullptr && got == size;
    if (*came_back) std::memcpy(back, image, size);
    std::free(image);
    close(instance.machine_back);
    instance.machine_back = -1;
    return wait_for_exit(instance.pid);
}

}  // namespace fake_page
}  // namespace pc::os

#include "pc/os/start_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace pc {

pid_t start_process(const char* file, char* const argv[], bool own_group, int* error) {
    // The child tells through this pipe why execv failed; it closes by itself on success.
    int status_pipe[2];
    if (pipe2(status_pipe, O_CLOEXEC) != 0) {
        *error = errno;
        return -1;
    }
    std::fflush(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        *error = errno;
        close(status_pipe[0]);
        close(status_pipe[1]);
        return -1;
    }
    if (pid == 0) {
        // Only async-signal-safe calls here: the parent may have other threads.
        close(status_pipe[0]);
        if (own_group) setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        signal(SIGPIPE, SIG_DFL);  // an ignored signal would stay ignored across execv
        execv(file, argv);
        const int failure = errno;
        ssize_t written = write(status_pipe[1], &failure, sizeof failure);
        (void)written;
        _exit(127);
    }
    if (own_group) setpgid(pid, pid);  // also here, so that the group exists before any kill
    close(status_pipe[1]);
    int exec_error = 0;
    ssize_t got;
    do {
        got = read(status_pipe[0], &exec_error, sizeof exec_error);
    } while (got < 0 && errno == EINTR);
    close(status_pipe[0]);
    if (got == static_cast<ssize_t>(sizeof exec_error)) {
        wait_for_exit(pid);
        *error = exec_error;
        return -1;
    }
    return pid;
}

int wait_for_exit(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 0;
}

}  // namespace pc

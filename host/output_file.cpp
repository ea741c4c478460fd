// Output files written beside their name and renamed onto it when complete.
#include "host/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace host {
namespace {

// Builds a file out of sight and puts it under its name by a rename in the same folder. create
// opens the new file, the caller writes through fd(), and commit closes and renames it, while
// discard, which the destructor also runs, drops it. Between these calls fd_ from 0 up means an
// open file, and a non-empty temporary_ is a hidden name that discard would unlink.
// write_output_file goes through the whole sequence for bytes in memory.
std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // For "/x" the slash is at 0 and the part before it would be empty, so the root is returned by
    // itself.
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A hidden name beside `path` that no other writer uses: ".NAME.XXXXXX".
std::string temporary_name(const std::string& path) {
    // Tells apart names made by one process at nearly the same clock reading. After the shift and
    // the 24-bit mask its low four bits reach the name.
    static std::atomic<unsigned> counter{0};
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const unsigned long mix = static_cast<unsigned long>(getpid()) * 2654435761ul ^
                              static_cast<unsigned long>(now.tv_nsec) ^ (counter.fetch_add(1) << 20);
    char tail[16];
    std::snprintf(tail, sizeof tail, ".%06lx", mix & 0xFFFFFF);
    return folder + "." + base + tail;
}

}  // namespace

bool can_replace(const std::string& path, std::string& error) {
    struct stat st{};
    if (lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return true;
        error = std::strerror(errno);
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        // A link to a process's descriptor (/dev/stdout, /dev/stdin are such links) is never
        // replaced: replacing /dev/stdout would break it for every process of the system.
        char target[64];
        const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
        const std::string text = n > 0 ? std::string(target, static_cast<size_t>(n)) : "";
        if (text.rfind("/proc/", 0) == 0 || text.rfind("/dev/fd/", 0) == 0) {
            error = "a link to a descriptor (" + text + "), not a file";
            return false;
        }
        return true;
    }
    if (S_ISREG(st.st_mode)) return true;
    error = S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file";
    return false;
}

OutputFile::~OutputFile() { discard(); }

bool OutputFile::create(const std::string& path, std::string& error) {
    // Drops a file left from an earlier create, so that its descriptor and hidden name are not
    // lost.
    discard();
    std::string why;
    if (!can_replace(path, why)) {
        error = path + ": " + why;
        return false;
    }
    path_ = path;
    // A file without a name until commit: nothing is left behind by a process killed meanwhile.
    fd_ = open(folder_of(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // A file system without unnamed files: a hidden new name, made exclusively.
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            temporary_ = temporary_name(path);
            fd_ = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            // Only a name already taken is worth another try; any other error would come back.
            if (fd_ < 0 && errno != EEXIST) break;
        }
        // The last name tried was not made here. Kept, it would let discard unlink a file of
        // someone else.
        if (fd_ < 0) temporary_.clear();
    }
    if (fd_ < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool OutputFile::commit(std::string& error) {
    if (fd_ < 0) {
        error = path_ + ": no file to write";
        return false;
    }
    int failure = 0;
    if (temporary_.empty()) {
        // The unnamed file gets a hidden name first: rename then replaces the name in one step.
        char self[32];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd_);
        for (int attempt = 0; attempt < 100; ++attempt) {
            temporary_ = temporary_name(path_);
            if (linkat(AT_FDCWD, self, AT_FDCWD, temporary_.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
            // Without /proc, a privileged process can still name the file by its descriptor.
            if (errno == ENOENT && linkat(fd_, "", AT_FDCWD, temporary_.c_str(), AT_EMPTY_PATH) == 0) break;
            failure = errno;
            temporary_.clear();
            if (failure != EEXIST) break;
        }
    }
    // A file replaced keeps its permission bits, as an editor keeps them (a private 0600 shot
    // stays private); a link replaced, or a new name, gets the usual ones.
    struct stat old{};
    if (failure == 0 && lstat(path_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        fchmod(fd_, old.st_mode & 0777);
    }
    if (close(fd_) != 0 && failure == 0) failure = errno;
    fd_ = -1;
    if (failure == 0 && !temporary_.empty() && rename(temporary_.c_str(), path_.c_str()) != 0) failure = errno;
    if (failure != 0) {
        if (!temporary_.empty()) unlink(temporary_.c_str());
        temporary_.clear();
        error = path_ + ": " + std::strerror(failure);
        return false;
    }
    temporary_.clear();
    return true;
}

// Can be called repeatedly, as both members are reset. An unnamed file vanishes with its last
// descriptor.
void OutputFile::discard() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
}

bool write_output_file(const std::string& path, const void* bytes, size_t count, std::string& error) {
    OutputFile file;
    if (!file.create(path, error)) return false;
    const char* p = static_cast<const char*>(bytes);
    while (count > 0) {
        // write may take fewer bytes than asked, so the loop moves on by what it took. A count of
        // 0 skips the loop and commits an empty file.
        const ssize_t n = write(file.fd(), p, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so EIO stands in as the reason. Returning here
            // destroys `file`, which discards the partial data.
            error = path + ": " + std::strerror(n < 0 ? errno : EIO);
            return false;
        }
        p += n;
        count -= static_cast<size_t>(n);
    }
    return file.commit(error);
}

}  // namespace host

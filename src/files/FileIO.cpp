#include "files/FileIO.h"

#include "TempFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

namespace files {

std::string ErrorText(int err) {
    return std::strerror(err);
}

namespace {

// The mode a newly created file gets: 0666 less the process's umask.
mode_t NewFileMode() {
    static const mode_t mode = [] {
        const mode_t m = umask(022);
        umask(m);
        return static_cast<mode_t>(0666 & ~m);
    }();
    return mode;
}

void SplitPath(const std::string& path, std::string& dir, std::string& base) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        dir = ".";
        base = path;
    } else {
        dir = slash == 0 ? "/" : path.substr(0, slash);
        base = path.substr(slash + 1);
    }
}

bool WriteAll(int fd, const std::uint8_t* p, std::size_t n, int& err) {
    while (n > 0) {
        const ssize_t w = write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            return false;
        }
        if (w == 0) {
            err = ENOSPC;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

} // namespace

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    const bool hasA = stat(a.c_str(), &sa) == 0, hasB = stat(b.c_str(), &sb) == 0;
    if (hasA && hasB)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    if (hasA != hasB)
        return false;
    // Neither exists yet: the same name in the same folder.
    auto where = [](const std::string& path) {
        std::string dir, base;
        SplitPath(path, dir, base);
        char real[PATH_MAX];
        return std::make_pair(realpath(dir.c_str(), real) ? std::string(real) : dir, base);
    };
    return where(a) == where(b);
}

// ---------------------------------------------------------------- Temporary files

// Temporary files are named ".<name>.tmp-<pid>-XXXXXX": the pid tells a later
// run whether the writer is still alive.
std::string TemporaryPrefix(const std::string& target) {
    return "." + target + ".tmp-";
}

bool IsTemporaryFor(const std::string& name, const std::string& target) {
    const std::string prefix = TemporaryPrefix(target);
    if (target.empty() || target.find('/') != std::string::npos ||
        target.find('\0') != std::string::npos || name.size() <= prefix.size() + 7 ||
        name.compare(0, prefix.size(), prefix) != 0)
        return false;
    // <pid>-XXXXXX: a pid of digits, six letters or digits as mkostemp makes
    // them, and nothing else.
    const std::string rest = name.substr(prefix.size());
    const auto dash = rest.find('-');
    if (dash == std::string::npos || dash == 0 || dash > 10 || rest.size() - dash - 1 != 6)
        return false;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        const bool digit = c >= '0' && c <= '9';
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (i < dash ? !digit : i > dash && !digit && !letter)
            return false;
    }
    return true;
}

namespace {

// Removes temporary files for target in dir left by writers that died.
void RemoveStaleTemporaries(const std::string& dir, const std::string& target) {
    DIR* d = opendir(dir.c_str());
    if (!d)
        return;
    const std::string prefix = TemporaryPrefix(target);
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (!IsTemporaryFor(name, target))
            continue;
        const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        if (pid <= 0 || pid == getpid())
            continue;
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue; // still alive
        unlinkat(dirfd(d), name.c_str(), 0);
    }
    closedir(d);
}

// Temporary files being written now, so that a signal handler can remove them.
constexpr int kSlots = 16;
std::atomic<bool> slotUsed[kSlots];
char slotPath[kSlots][PATH_MAX];

// A group's commit and a handler removing temporary files exclude each other:
// each says it has begun, then looks at the other.
std::atomic<int> commitsRunning{0};
std::atomic<int> handlersRunning{0};

int Register(const std::string& path) {
    if (path.size() >= PATH_MAX)
        return -1;
    for (int i = 0; i < kSlots; ++i) {
        bool expected = false;
        if (slotUsed[i].compare_exchange_strong(expected, true)) {
            std::memcpy(slotPath[i], path.c_str(), path.size() + 1);
            std::atomic_signal_fence(std::memory_order_seq_cst);
            return i;
        }
    }
    return -1;
}

// Held while a temporary file is made and registered.
std::mutex& MakingTemporaries() {
    static std::mutex m;
    return m;
}

extern "C" void RemoveTemporariesAndDie(int sig) {
    handlersRunning.fetch_add(1);
    // Once a commit has begun its staged files are the new set: they stay,
    // and the next holder of the folder puts them in place.
    if (commitsRunning.load() == 0)
        for (int i = 0; i < kSlots; ++i)
            if (slotUsed[i].load())
                unlink(slotPath[i]);
    signal(sig, SIG_DFL);
    raise(sig);
}

// A closed pipe on the output (make | head -c1) stops the run as a stop
// signal does.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

} // namespace

void Unregister(int slot) {
    if (slot >= 0)
        slotUsed[slot].store(false);
}

CommitWindow::CommitWindow() {
    commitsRunning.fetch_add(1);
    // A handler that began before is removing temporary files and ends the
    // process: nothing may be renamed meanwhile.
    while (handlersRunning.load() != 0)
        usleep(1000);
}

CommitWindow::~CommitWindow() {
    commitsRunning.fetch_sub(1);
}

StopSignalsHeld::StopSignalsHeld() {
    sigset_t s;
    sigemptyset(&s);
    for (int sig : kStopSignals)
        sigaddset(&s, sig);
    pthread_sigmask(SIG_BLOCK, &s, &old_);
}

StopSignalsHeld::~StopSignalsHeld() {
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
}

void RemoveTemporariesOnSignals() {
    for (int sig : kStopSignals) {
        struct sigaction sa {};
        sa.sa_handler = RemoveTemporariesAndDie;
        sigemptyset(&sa.sa_mask);
        sigaction(sig, &sa, nullptr);
    }
    // Past the file size limit a write fails and the bank is reported, rather
    // than the process being killed with its temporary file left behind.
    signal(SIGXFSZ, SIG_IGN);
}

void StopSignalsOnAThreadOfTheirOwn() {
    RemoveTemporariesOnSignals();
    sigset_t stops;
    sigemptyset(&stops);
    for (int sig : kStopSignals)
        sigaddset(&stops, sig);
    // Held here before any other thread is started, so that every thread is
    // born with them held; only the thread below takes them.
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    std::thread([stops] {
        int sig = 0;
        while (sigwait(&stops, &sig) != 0)
            ;
        // Renames under way are let finish, and none begins after: the
        // folder holds its old set or its new one, with no note.
        for (;;) {
            handlersRunning.fetch_add(1);
            if (commitsRunning.load() == 0)
                break;
            handlersRunning.fetch_sub(1);
            usleep(1000);
        }
        // No temporary file is being made meanwhile, nor after: every one
        // there is registered, and removed.
        MakingTemporaries().lock();
        for (int i = 0; i < kSlots; ++i)
            if (slotUsed[i].load())
                unlink(slotPath[i]);
        // Dies of the signal, as the process would have.
        signal(sig, SIG_DFL);
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, sig);
        pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
        raise(sig);
        _exit(128 + sig);
    }).detach();
}

// ---------------------------------------------------------------- Replacing a file

FileResult CheckTarget(const std::string& path, mode_t& mode) {
    mode = NewFileMode();
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return FileResult::Fail(ErrorText(EISDIR));
        if (S_ISLNK(st.st_mode))
            return FileResult::Fail("is a symbolic link; not replaced");
        if (!S_ISREG(st.st_mode))
            return FileResult::Fail("not a regular file; not replaced");
        if ((st.st_mode & 0222) == 0)
            return FileResult::Fail("file is read-only");
        if (access(path.c_str(), W_OK) != 0)
            return FileResult::Fail(ErrorText(errno));
        // At most the old file's read and write bits, within what the umask
        // allows a new file: a received file's execute, setuid, setgid or
        // sticky bits, or its writable-by-all, are not handed on to what the
        // user writes.
        mode = st.st_mode & NewFileMode();
    } else if (errno != ENOENT) {
        return FileResult::Fail(ErrorText(errno));
    }
    return {};
}

FileResult WriteTemporary(const std::string& dir, const std::string& base, const void* data,
                          std::size_t size, mode_t mode, std::string& tmp, int& slot) {
    RemoveStaleTemporaries(dir, base);
    tmp = (dir == "." ? std::string() : dir + "/") + TemporaryPrefix(base) +
          std::to_string(getpid()) + "-XXXXXX";
    int fd;
    {
        StopSignalsHeld hold;
        // Made and registered as one step for the stop thread too, which
        // runs beside this one (StopSignalsOnAThreadOfTheirOwn).
        std::lock_guard<std::mutex> making(MakingTemporaries());
        fd = mkostemp(tmp.data(), O_CLOEXEC);
        if (fd < 0)
            return FileResult::Fail(ErrorText(errno));
        slot = Register(tmp);
    }
    int err = 0;
    bool ok = WriteAll(fd, static_cast<const std::uint8_t*>(data), size, err);
    if (ok && fchmod(fd, mode) != 0)
        ok = false, err = errno;
    if (ok && fsync(fd) != 0)
        ok = false, err = errno;
    if (close(fd) != 0 && ok)
        ok = false, err = errno;
    if (!ok) {
        unlink(tmp.c_str());
        Unregister(slot);
        slot = -1;
        return FileResult::Fail(ErrorText(err));
    }
    return {};
}

void SyncFolder(const std::string& dir) {
    const int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
}

std::string InFolder(const std::string& dir, const std::string& name) {
    return dir == "." ? name : dir + (dir.back() == '/' ? "" : "/") + name;
}

FileResult CanReplace(const std::string& path) {
    std::string dir, base;
    SplitPath(path, dir, base);
    if (base.empty())
        return FileResult::Fail("no file name");
    mode_t mode;
    return CheckTarget(path, mode);
}

namespace {

// ReplaceFile, with a last look at what the rename replaces: true when it
// may go ahead.
template <class Unchanged>
FileResult Replace(const std::string& path, const void* data, std::size_t size,
                   Unchanged unchanged) {
    std::string dir, base;
    SplitPath(path, dir, base);
    if (base.empty())
        return FileResult::Fail("no file name");
    mode_t mode;
    if (FileResult r = CheckTarget(path, mode); !r)
        return r;
    std::string tmp;
    int slot = -1;
    if (FileResult r = WriteTemporary(dir, base, data, size, mode, tmp, slot); !r)
        return r;
    FileResult kept = unchanged();
    const bool ok = kept && rename(tmp.c_str(), path.c_str()) == 0;
    const int err = errno;
    if (!ok)
        unlink(tmp.c_str());
    Unregister(slot);
    if (!kept)
        return kept;
    if (!ok)
        return FileResult::Fail(ErrorText(err));
    // Make the rename itself durable.
    SyncFolder(dir);
    return {};
}

} // namespace

FileResult ReplaceFile(const std::string& path, const void* data, std::size_t size) {
    return Replace(path, data, size, [] { return FileResult{}; });
}

FileResult ReplaceFileIfUnchanged(const std::string& path, const void* data, std::size_t size,
                                  const std::vector<std::uint8_t>* was, bool& changed) {
    changed = false;
    return Replace(path, data, size, [&]() -> FileResult {
        std::vector<std::uint8_t> now;
        const bool there = Present(path);
        changed = there != (was != nullptr) ||
                  (there && (!ReadFile(path, now, was->size() + 1) || now != *was));
        if (changed)
            return FileResult::Fail("the file changed since it was read (another program "
                                    "writing it?); it is not written over");
        return {};
    });
}

namespace {

// Today's date as the names of files kept aside carry it ("2026-12-16").
std::string Today() {
    char date[16];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(date, sizeof date, "%Y-%m-%d", &local);
    return date;
}

} // namespace

FileResult KeepAside(const std::string& path, std::string& aside) {
    const std::string date = Today();
    std::vector<std::uint8_t> bytes;
    if (FileResult r = ReadFile(path, bytes, std::size_t(256) << 20); !r)
        return FileResult::Fail(path + ": " + r.Reason);
    for (int n = 1; n < 1000; ++n) {
        aside = path + "." + date + (n > 1 ? "-" + std::to_string(n) : "");
        // A new file only: an earlier copy is never written over.
        const int fd = open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, NewFileMode());
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return FileResult::Fail(aside + ": " + ErrorText(errno));
        }
        int err = 0;
        bool ok = WriteAll(fd, bytes.data(), bytes.size(), err);
        if (ok && fsync(fd) != 0)
            ok = false, err = errno;
        if (close(fd) != 0 && ok)
            ok = false, err = errno;
        if (!ok) {
            unlink(aside.c_str());
            return FileResult::Fail(aside + ": " + ErrorText(err));
        }
        return {};
    }
    return FileResult::Fail(path + ": too many copies kept aside today");
}

bool Present(const std::string& path, bool* link) {
    struct stat st;
    const bool there = lstat(path.c_str(), &st) == 0;
    if (link)
        *link = there && S_ISLNK(st.st_mode);
    return there;
}

FileResult MoveAside(const std::string& path, std::string& aside) {
    const std::string date = Today();
    for (int n = 1; n < 1000; ++n) {
        aside = path + "." + date + (n > 1 ? "-" + std::to_string(n) : "");
        struct stat st;
        if (lstat(aside.c_str(), &st) == 0)
            continue; // an earlier one is never written over
        if (rename(path.c_str(), aside.c_str()) != 0)
            return FileResult::Fail(path + ": " + ErrorText(errno));
        return {};
    }
    return FileResult::Fail(path + ": too many set aside today");
}

std::string NotRegularFileText(unsigned mode) {
    if (S_ISREG(mode))
        return "";
    if (S_ISDIR(mode))
        return "is a directory";
    if (S_ISFIFO(mode))
        return "is a FIFO, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "is a device, not a regular file";
    if (S_ISSOCK(mode))
        return "is a socket, not a regular file";
    return "is not a regular file";
}

namespace {

// Reads a whole regular file into out (a byte vector or a PageBuffer).
template <typename Buffer>
FileResult ReadWhole(const std::string& path, Buffer& out, std::size_t maxSize, std::size_t* size) {
    out.clear();
    if (size)
        *size = 0;
    // Not blocking: opening a FIFO must not wait for a writer. The type is
    // checked on what was opened, so a link swapped meanwhile changes nothing.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return FileResult::Fail(ErrorText(errno));
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        const int e = errno;
        close(fd);
        return FileResult::Fail(ErrorText(e));
    }
    if (const std::string why = NotRegularFileText(st.st_mode); !why.empty()) {
        close(fd);
        return FileResult::Fail(why);
    }
    if (size)
        *size = static_cast<std::size_t>(st.st_size);
    auto tooLarge = [&](std::size_t n) {
        close(fd);
        out.clear();
        return FileResult::Fail("too large (" + std::to_string(n) + " bytes; at most " +
                                std::to_string(maxSize) + ")");
    };
    if (static_cast<std::size_t>(st.st_size) > maxSize)
        return tooLarge(static_cast<std::size_t>(st.st_size));
    // Read straight into a buffer of the file's size; a file that grows
    // meanwhile is read to its end, but never past maxSize.
    try {
        out.resize(std::min(static_cast<std::size_t>(st.st_size), maxSize) + 1);
        std::size_t have = 0;
        for (;;) {
            if (have == out.size()) {
                if (have > maxSize)
                    return tooLarge(have);
                out.resize(std::min(out.size() * 2, maxSize + 1));
            }
            const ssize_t r = read(fd, out.data() + have, out.size() - have);
            if (r < 0) {
                if (errno == EINTR)
                    continue;
                const int e = errno;
                close(fd);
                out.clear();
                return FileResult::Fail(ErrorText(e));
            }
            if (r == 0)
                break;
            have += static_cast<std::size_t>(r);
        }
        if (have > maxSize)
            return tooLarge(have);
        out.resize(have);
    } catch (const std::bad_alloc&) {
        close(fd);
        out.clear();
        return FileResult::Fail("not enough memory to read it (" + std::to_string(st.st_size) +
                                " bytes)");
    }
    close(fd);
    return {};
}

// Huge pages are this large where the system has them (x86-64, and most
// others); elsewhere the advice is ignored.
constexpr std::size_t kHugePage = std::size_t(2) << 20;

} // namespace

FileResult ReadFile(const std::string& path, std::vector<std::uint8_t>& out, std::size_t maxSize,
                    std::size_t* size) {
    return ReadWhole(path, out, maxSize, size);
}

FileResult ReadFile(const std::string& path, PageBuffer& out, std::size_t maxSize,
                    std::size_t* size) {
    FileResult r = ReadWhole(path, out, maxSize, size);
    if (r)
        out.Seal();
    return r;
}

PageBuffer::~PageBuffer() {
    clear();
}

void PageBuffer::clear() {
    if (base_)
        munmap(base_, mapped_);
    base_ = nullptr;
    size_ = mapped_ = 0;
}

void PageBuffer::resize(std::size_t n) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t want = (std::max<std::size_t>(n, 1) + page - 1) / page * page;
    if (want <= mapped_) {
        size_ = n;
        return;
    }
    if (base_) {
        // Grown in place or moved by the system, the bytes kept.
        void* p = mremap(base_, mapped_, want, MREMAP_MAYMOVE);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        base_ = static_cast<std::uint8_t*>(p);
        mapped_ = want;
        size_ = n;
        return;
    }
    // Mapped with room to start on a huge-page boundary; the rest is given
    // back at once.
    const std::size_t slack = want >= kHugePage ? kHugePage : 0;
    void* p = mmap(nullptr, want + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                   -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    auto* raw = static_cast<std::uint8_t*>(p);
    std::uint8_t* start = raw;
    if (slack) {
        start = reinterpret_cast<std::uint8_t*>(
            (reinterpret_cast<std::uintptr_t>(raw) + kHugePage - 1) & ~(kHugePage - 1));
        if (start > raw)
            munmap(raw, std::size_t(start - raw));
        const std::size_t after = std::size_t(raw + want + slack - (start + want));
        if (after)
            munmap(start + want, after);
        // Only whole huge pages: the tail keeps small pages and costs no more
        // memory than the file.
        madvise(start, want / kHugePage * kHugePage, MADV_HUGEPAGE);
    }
    base_ = start;
    mapped_ = want;
    size_ = n;
}

void PageBuffer::Seal() {
    if (base_)
        mprotect(base_, mapped_, PROT_READ);
}

} // namespace files

#include "platform/FileIO.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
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
#include <new>
#include <utility>

namespace platform {

namespace {

std::string ErrorText(int err) {
    return std::strerror(err);
}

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
    if (name.size() <= prefix.size() + 7 || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    const std::string rest = name.substr(prefix.size()); // <pid>-XXXXXX
    const auto dash = rest.find('-');
    if (dash == std::string::npos || dash == 0 || rest.size() - dash - 1 != 6)
        return false;
    for (std::size_t i = 0; i < dash; ++i)
        if (rest[i] < '0' || rest[i] > '9')
            return false;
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

void Unregister(int slot) {
    if (slot >= 0)
        slotUsed[slot].store(false);
}

// Signals are held off while a temporary file is created and registered, so
// that none can be left behind unregistered.
class BlockSignals {
public:
    BlockSignals() {
        sigset_t s;
        sigemptyset(&s);
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
            sigaddset(&s, sig);
        pthread_sigmask(SIG_BLOCK, &s, &old_);
    }
    ~BlockSignals() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

private:
    sigset_t old_;
};

extern "C" void RemoveTemporariesAndDie(int sig) {
    for (int i = 0; i < kSlots; ++i)
        if (slotUsed[i].load())
            unlink(slotPath[i]);
    signal(sig, SIG_DFL);
    raise(sig);
}

} // namespace

void RemoveTemporariesOnSignals() {
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        struct sigaction sa {};
        sa.sa_handler = RemoveTemporariesAndDie;
        sigemptyset(&sa.sa_mask);
        sigaction(sig, &sa, nullptr);
    }
    // Past the file size limit a write fails and the bank is reported, rather
    // than the process being killed with its temporary file left behind.
    signal(SIGXFSZ, SIG_IGN);
}

// ---------------------------------------------------------------- Replacing a file

namespace {

// Whether path can be replaced; mode gets the mode the new file takes: an
// existing file's read and write bits, else a new file's.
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

// Writes data into a new temporary file for base in dir, with mode, synced
// and registered for removal on a signal. tmp gets its path, slot its
// registration.
FileResult WriteTemporary(const std::string& dir, const std::string& base, const void* data,
                          std::size_t size, mode_t mode, std::string& tmp, int& slot) {
    RemoveStaleTemporaries(dir, base);
    tmp = (dir == "." ? std::string() : dir + "/") + TemporaryPrefix(base) +
          std::to_string(getpid()) + "-XXXXXX";
    int fd;
    {
        BlockSignals hold;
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

} // namespace

FileResult CanReplace(const std::string& path) {
    std::string dir, base;
    SplitPath(path, dir, base);
    if (base.empty())
        return FileResult::Fail("no file name");
    mode_t mode;
    return CheckTarget(path, mode);
}

FileResult ReplaceFile(const std::string& path, const void* data, std::size_t size) {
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
    const bool ok = rename(tmp.c_str(), path.c_str()) == 0;
    const int err = errno;
    if (!ok)
        unlink(tmp.c_str());
    Unregister(slot);
    if (!ok)
        return FileResult::Fail(ErrorText(err));
    // Make the rename itself durable.
    SyncFolder(dir);
    return {};
}

FileResult KeepAside(const std::string& path, std::string& aside) {
    char date[16];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(date, sizeof date, "%Y-%m-%d", &local);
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

// ---------------------------------------------------------------- Files replaced together

// The note: "<temporary>\t<name>\n" a file, then "end\n", so that a note cut
// short is known as such. Both names are of files in the folder.

FileGroup::FileGroup(std::string dir) : dir_(dir.empty() ? "." : std::move(dir)) {}

FileGroup::~FileGroup() {
    Drop();
}

void FileGroup::Drop() {
    for (const Entry& s : staged_) {
        unlink(s.Temporary.c_str());
        Unregister(s.Slot);
    }
    staged_.clear();
}

FileResult FileGroup::Stage(const std::string& name, const void* data, std::size_t size) {
    if (name.empty() || name.find('/') != std::string::npos)
        return FileResult::Fail("not a file name of the folder");
    const std::string path = InFolder(dir_, name);
    mode_t mode;
    if (FileResult r = CheckTarget(path, mode); !r)
        return r;
    Entry s{name, {}, -1};
    if (FileResult r = WriteTemporary(dir_, name, data, size, mode, s.Temporary, s.Slot); !r)
        return r;
    staged_.push_back(std::move(s));
    return {};
}

FileResult FileGroup::Commit(void (*beforeRename)(std::size_t), std::size_t* failed) {
    if (staged_.empty())
        return {};
    std::string note;
    for (const Entry& s : staged_) {
        const std::string tmpName = s.Temporary.substr(s.Temporary.rfind('/') + 1);
        note += tmpName + "\t" + s.Name + "\n";
    }
    note += "end\n";
    const std::string notePath = InFolder(dir_, kGroupNoteName);
    // Signals are held until the group is in place: a handler that removed
    // the temporary files among the renames would leave the group half done.
    BlockSignals hold;
    if (FileResult r = ReplaceFile(notePath, note.data(), note.size()); !r) {
        Drop();
        return FileResult::Fail(std::string(kGroupNoteName) + ": " + r.Reason);
    }
    for (std::size_t i = 0; i < staged_.size(); ++i) {
        if (beforeRename)
            beforeRename(i);
        const Entry& s = staged_[i];
        if (rename(s.Temporary.c_str(), InFolder(dir_, s.Name).c_str()) == 0) {
            Unregister(s.Slot);
            continue;
        }
        const int err = errno;
        if (failed)
            *failed = i;
        if (i == 0) {
            // Nothing is in place yet: the old files stay, every one.
            Drop();
            unlink(notePath.c_str());
            SyncFolder(dir_);
            return FileResult::Fail(ErrorText(err));
        }
        // Some are in place: the note stays, and the next holder of the
        // folder's lock puts the rest in place (CompleteGroup).
        for (std::size_t k = i; k < staged_.size(); ++k)
            Unregister(staged_[k].Slot);
        staged_.clear();
        return FileResult::Fail(ErrorText(err) + " (" + std::to_string(i) + " of the " +
                                "files are in place; the next run into the folder puts the "
                                "rest there)");
    }
    staged_.clear();
    SyncFolder(dir_);
    unlink(notePath.c_str());
    SyncFolder(dir_);
    return {};
}

bool GroupPending(const std::string& dir) {
    struct stat st {};
    return lstat(InFolder(dir.empty() ? "." : dir, kGroupNoteName).c_str(), &st) == 0;
}

FileResult CompleteGroup(const std::string& dir0) {
    const std::string dir = dir0.empty() ? "." : dir0;
    const std::string notePath = InFolder(dir, kGroupNoteName);
    if (!GroupPending(dir))
        return {};
    std::vector<std::uint8_t> bytes;
    if (FileResult r = ReadFile(notePath, bytes, 1 << 16); !r)
        return FileResult::Fail(notePath + ": " + r.Reason);
    const std::string text(bytes.begin(), bytes.end());
    // Every line is checked before a file is renamed: a note that is not
    // whole, or names anything but our temporary files, renames nothing.
    std::vector<std::pair<std::string, std::string>> moves;
    bool ended = false;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            break;
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line == "end") {
            ended = at == text.size();
            break;
        }
        const auto tab = line.find('\t');
        const std::string tmp = line.substr(0, tab), name = tab == std::string::npos ? "" :
                                                                 line.substr(tab + 1);
        if (name.empty() || name.find('/') != std::string::npos ||
            tmp.find('/') != std::string::npos || !IsTemporaryFor(tmp, name))
            break;
        moves.emplace_back(tmp, name);
    }
    if (!ended)
        return FileResult::Fail(notePath + ": not a whole note of files to put in place; "
                                "remove it once the folder's files are checked");
    for (const auto& [tmp, name] : moves) {
        struct stat st {};
        const std::string from = InFolder(dir, tmp);
        if (lstat(from.c_str(), &st) != 0)
            continue; // put in place before the stop
        if (!S_ISREG(st.st_mode) || rename(from.c_str(), InFolder(dir, name).c_str()) != 0)
            return FileResult::Fail(InFolder(dir, name) + ": " +
                                    (S_ISREG(st.st_mode) ? ErrorText(errno)
                                                         : std::string("not a regular file")));
    }
    SyncFolder(dir);
    if (unlink(notePath.c_str()) != 0 && errno != ENOENT)
        return FileResult::Fail(notePath + ": " + ErrorText(errno));
    SyncFolder(dir);
    return {};
}

// ---------------------------------------------------------------- A folder's lock

FolderLock::~FolderLock() {
    Release();
}

void FolderLock::Release() {
    if (fd_ >= 0)
        close(fd_); // the lock goes with the descriptor
    fd_ = -1;
}

FileResult FolderLock::Take(const std::string& dir0, int waitMs) {
    Release();
    const std::string dir = dir0.empty() ? "." : dir0;
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return FileResult::Fail(dir + ": " + ErrorText(errno));
    // The folder itself is locked (flock on its descriptor): no lock file is
    // left behind, and the system drops the lock of a process that dies.
    for (int waited = 0;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            break;
        if (errno != EWOULDBLOCK && errno != EINTR) {
            const int e = errno;
            close(fd);
            return FileResult::Fail(dir + ": cannot be locked: " + ErrorText(e));
        }
        if (waited >= waitMs) {
            close(fd);
            return FileResult::Fail(dir + ": another run or save is writing into this folder "
                                          "(waited " +
                                    std::to_string((waitMs + 999) / 1000) +
                                    " s); try again when it is done");
        }
        constexpr int kStep = 20;
        usleep(kStep * 1000);
        waited += kStep;
    }
    fd_ = fd;
    if (FileResult r = CompleteGroup(dir); !r) {
        Release();
        return FileResult::Fail("a set left half in place by a stopped run cannot be completed: " +
                                r.Reason);
    }
    return {};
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

} // namespace platform

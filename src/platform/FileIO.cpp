#include "platform/FileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

std::string ErrorText(int err) { return std::strerror(err); }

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
            if (errno == EINTR) continue;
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

bool IsTemporaryFor(const std::string& name, const std::string& target) {
    const std::string prefix = "." + target + ".tmp-";
    return name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0;
}

FileResult ReplaceFile(const std::string& path, const void* data, std::size_t size) {
    std::string dir, base;
    SplitPath(path, dir, base);
    if (base.empty()) return FileResult::Fail("no file name");

    mode_t mode = NewFileMode();
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return FileResult::Fail(ErrorText(EISDIR));
        if (S_ISLNK(st.st_mode)) return FileResult::Fail("is a symbolic link; not replaced");
        if (!S_ISREG(st.st_mode)) return FileResult::Fail("not a regular file; not replaced");
        if ((st.st_mode & 0222) == 0) return FileResult::Fail("file is read-only");
        if (access(path.c_str(), W_OK) != 0) return FileResult::Fail(ErrorText(errno));
        mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return FileResult::Fail(ErrorText(errno));
    }

    // The temporary file: ".<name>.tmp-XXXXXX" beside the target.
    std::string tmp = (dir == "." ? std::string() : dir + "/") + "." + base + ".tmp-XXXXXX";
    const int fd = mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return FileResult::Fail(ErrorText(errno));

    int err = 0;
    bool ok = WriteAll(fd, static_cast<const std::uint8_t*>(data), size, err);
    if (ok && fchmod(fd, mode) != 0) ok = false, err = errno;
    if (ok && fsync(fd) != 0) ok = false, err = errno;
    if (close(fd) != 0 && ok) ok = false, err = errno;
    if (ok && rename(tmp.c_str(), path.c_str()) != 0) ok = false, err = errno;
    if (!ok) {
        unlink(tmp.c_str());
        return FileResult::Fail(ErrorText(err));
    }
    // Make the rename itself durable.
    const int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    return {};
}

FileResult ReadFile(const std::string& path, std::vector<std::uint8_t>& out) {
    out.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return FileResult::Fail(ErrorText(errno));
    struct stat st {};
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int e = S_ISDIR(st.st_mode) ? EISDIR : errno;
        close(fd);
        return FileResult::Fail(ErrorText(e));
    }
    std::uint8_t buf[65536];
    for (;;) {
        const ssize_t r = read(fd, buf, sizeof buf);
        if (r < 0) {
            if (errno == EINTR) continue;
            const int e = errno;
            close(fd);
            return FileResult::Fail(ErrorText(e));
        }
        if (r == 0) break;
        out.insert(out.end(), buf, buf + r);
    }
    close(fd);
    return {};
}

} // namespace platform

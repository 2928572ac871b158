// Files: replacing a file whole, so that a reader only ever sees the old
// contents or the new ones, and reading a file whole.
//
// Failures: every call returns a FileResult holding the system's reason; none
// throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The result of a file operation: ok, or the reason it failed.
struct FileResult {
    bool Ok = true;
    std::string Reason; // the system's error text when !Ok
    explicit operator bool() const { return Ok; }
    static FileResult Fail(std::string why) { return {false, std::move(why)}; }
};

// Replaces path with size bytes of data: a temporary file in the same
// directory, fsync, rename over path, fsync of the directory. An existing file
// keeps its permission bits. A file whose permission bits allow nobody to
// write, a directory or a symbolic link at path is not replaced. On failure the
// old file is untouched and no temporary file is left.
FileResult ReplaceFile(const std::string& path, const void* data, std::size_t size);

// Reads a whole regular file of at most maxSize bytes. Anything else (a FIFO,
// a device, a socket, a directory) is refused without waiting on it or reading
// a byte, and so is a file larger than maxSize. size, when given, gets the
// file's size whenever the file could be looked at (0 otherwise), so that a
// caller can say how large a refused file is.
FileResult ReadFile(const std::string& path, std::vector<std::uint8_t>& out, std::size_t maxSize,
                    std::size_t* size = nullptr);

// Memory of its own for a large file's bytes, read once and then kept
// read-only: pages straight from the system, not filled with zeros first,
// and in huge pages where the system offers them, so that reading tens of
// megabytes of fonts costs little more than the copy itself.
class PageBuffer {
public:
    PageBuffer() = default;
    ~PageBuffer();
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;

    const std::uint8_t* data() const { return base_; }
    std::uint8_t* data() { return base_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Room for n bytes, the first size() kept; throws std::bad_alloc.
    void resize(std::size_t n);
    void clear();
    // No more writes: the pages become read-only.
    void Seal();

private:
    std::uint8_t* base_ = nullptr;
    std::size_t size_ = 0;
    std::size_t mapped_ = 0;
};

// ReadFile into a PageBuffer, with the same checks; the bytes are sealed.
FileResult ReadFile(const std::string& path, PageBuffer& out, std::size_t maxSize,
                    std::size_t* size = nullptr);

// Why a file of this type cannot be read as data ("is a FIFO", "is a
// device", ...), or empty for a regular file. mode is a stat st_mode.
std::string NotRegularFileText(unsigned mode);

// True when paths a and b name the same file: the same file on disk when both
// exist, else the same name in the same folder (links followed).
bool SameFile(const std::string& a, const std::string& b);

// True when name is a temporary file that ReplaceFile makes for target name
// (".<target>.tmp-<pid>-XXXXXX"). ReplaceFile removes those whose writer died.
bool IsTemporaryFor(const std::string& name, const std::string& target);

// On SIGINT, SIGTERM, SIGHUP or SIGQUIT, removes the temporary files being
// written and dies of the signal; SIGXFSZ is ignored, so that a write past
// the file size limit fails like any other. For the process's entry.
void RemoveTemporariesOnSignals();

} // namespace platform

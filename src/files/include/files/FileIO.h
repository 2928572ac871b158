// Files: replacing a file whole, so that a reader only ever sees the old
// contents or the new ones; reading a file whole; the stop signals.
// Several files of a folder replaced together, and the folder's lock, are
// in FileGroup.h.
//
// Failures: every call returns a FileResult holding the system's reason; none
// throws.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace files {

// The result of a file operation: ok, or the reason it failed.
struct FileResult {
    bool Ok = true;
    std::string Reason; // the system's error text when !Ok
    explicit operator bool() const { return Ok; }
    static FileResult Fail(std::string why) { return {false, std::move(why)}; }
};

// Replaces path with size bytes of data: a temporary file in the same
// directory, fsync, rename over path, fsync of the directory. The new file
// gets 0666 less the umask, and no more than the read and write bits of an
// existing file it replaces (never execute, setuid, setgid or sticky). A file whose permission bits allow nobody
// to write, a directory or a symbolic link at path is not replaced. On failure
// the old file is untouched and no temporary file is left.
FileResult ReplaceFile(const std::string& path, const void* data, std::size_t size);

// ReplaceFile for a file read, changed and written back: just before the
// rename, path must still hold exactly was (or, with was null, nothing be
// there), else nothing is replaced and *changed is set: another program
// wrote the file since it was read, and writing over it would lose that.
FileResult ReplaceFileIfUnchanged(const std::string& path, const void* data, std::size_t size,
                                  const std::vector<std::uint8_t>* was, bool& changed);

// Whether ReplaceFile could replace path, as far as can be told before
// writing: the reason it would refuse, or ok.
FileResult CanReplace(const std::string& path);

// Keeps a copy of path beside it, named with the date ("settings.conf.2026-12-16",
// then "-2", "-3", ... where that is taken); aside gets its path. path
// itself stays as it is. For a file the user made that is about to be
// replaced because it cannot be read.
FileResult KeepAside(const std::string& path, std::string& aside);

// Whether anything is at path, a dangling link included (nothing is
// followed); link, when given, gets whether it is a symbolic link.
bool Present(const std::string& path, bool* link = nullptr);

// Moves what is at path (a file, a symbolic link itself, a FIFO, a device
// node) aside under the same kind of name, by rename: nothing is read,
// opened or followed. For a file of the program's own that it cannot use.
FileResult MoveAside(const std::string& path, std::string& aside);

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
// (".<target>.tmp-<pid>-XXXXXX", the pid in digits, XXXXXX six letters or
// digits), and target a file name (no slash, no NUL). ReplaceFile removes
// those whose writer died.
bool IsTemporaryFor(const std::string& name, const std::string& target);

// On SIGINT, SIGTERM, SIGHUP, SIGQUIT or SIGPIPE, removes the temporary files being
// written (but not those of a group whose commit has begun: FileGroup.h) and
// dies of the signal; SIGXFSZ is ignored, so that a write past
// the file size limit fails like any other. For the process's entry.
void RemoveTemporariesOnSignals();

// The same for a process whose threads are not all its own (a window's
// toolkit starts some): the stop signals are held in every thread, and taken
// by one thread of the program's own, which lets renames under way finish
// (FileGroup's commit) before it removes the temporary files and dies of the
// signal. Call it first, before any other thread is started.
void StopSignalsOnAThreadOfTheirOwn();

// Holds off the stop signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE) in this
// thread while it lives; a thread started meanwhile is born with them held.
// Worker threads are started under one, so that a stop is handled by the
// thread that runs the program.
class StopSignalsHeld {
public:
    StopSignalsHeld();
    ~StopSignalsHeld();
    StopSignalsHeld(const StopSignalsHeld&) = delete;
    StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

private:
    sigset_t old_;
};

} // namespace files

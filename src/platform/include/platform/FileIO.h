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

// Reads a whole file.
FileResult ReadFile(const std::string& path, std::vector<std::uint8_t>& out);

// True when name is a temporary file that ReplaceFile makes for target name
// (".<target>.tmp-<pid>-XXXXXX"). ReplaceFile removes those whose writer died.
bool IsTemporaryFor(const std::string& name, const std::string& target);

// On SIGINT, SIGTERM, SIGHUP or SIGQUIT, removes the temporary files being
// written and dies of the signal; SIGXFSZ is ignored, so that a write past
// the file size limit fails like any other. For the process's entry.
void RemoveTemporariesOnSignals();

} // namespace platform

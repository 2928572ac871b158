// Temporary files beside their targets, shared by ReplaceFile (FileIO.cpp)
// and the files a group puts in place together (FileGroup.cpp): written,
// synced and registered so that a stop signal removes them, unless a group's
// commit has begun.
#pragma once

#include "files/FileIO.h"

#include <sys/types.h>

#include <string>

namespace files {

std::string ErrorText(int err);

// Whether path can be replaced; mode gets the mode the new file takes: an
// existing file's read and write bits, else a new file's.
FileResult CheckTarget(const std::string& path, mode_t& mode);

// Writes data into a new temporary file for base in dir, with mode, synced
// and registered for removal on a stop signal. tmp gets its path, slot its
// registration (for Unregister).
FileResult WriteTemporary(const std::string& dir, const std::string& base, const void* data,
                          std::size_t size, mode_t mode, std::string& tmp, int& slot);
void Unregister(int slot);

void SyncFolder(const std::string& dir);
std::string InFolder(const std::string& dir, const std::string& name);

// While one lives, a stop signal removes no temporary file: a group's commit
// has begun, and its staged files are what the next holder of the folder
// puts in place. A handler already removing them is waited for (it ends the
// process) before the constructor returns.
class CommitWindow {
public:
    CommitWindow();
    ~CommitWindow();
    CommitWindow(const CommitWindow&) = delete;
    CommitWindow& operator=(const CommitWindow&) = delete;
};

} // namespace files

// Several files of one folder replaced together, and the folder's lock that
// whoever writes into it holds.
//
// Failures: every call returns a FileResult holding the reason; none throws.
#pragma once

#include "files/FileIO.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace files {

// Files of one folder replaced as a group: each is written into a temporary
// file beside it (Stage), and all of them are put in place at the end
// (Commit). Before the first rename a note of the renames (kGroupNoteName) is
// written and synced, so that a process stopped among the renames leaves a
// group that the next CompleteGroup puts in place whole. A group dropped
// before Commit removes its temporary files: the old files stay as they were.
// Hold the folder's lock (FolderLock) from the first Stage to the end.
class FileGroup {
public:
    // members: the names of the files the group may hold, the only ones its
    // note may name.
    FileGroup(std::string dir, std::vector<std::string> members);
    ~FileGroup();
    FileGroup(const FileGroup&) = delete;
    FileGroup& operator=(const FileGroup&) = delete;

    // Writes data into a temporary file beside name (one of the members);
    // name itself is not touched yet.
    FileResult Stage(const std::string& name, const void* data, std::size_t size);
    // Puts every staged file in place, in the order staged. beforeRename,
    // when given, is called with each file's index before it is renamed
    // (tests stop or slow the process there). A rename that fails: failed,
    // when given, gets its index, and the files before it are in place; when
    // it is the first, nothing is in place and the group is dropped, else the
    // note and the staged files stay for CompleteGroup.
    FileResult Commit(void (*beforeRename)(std::size_t) = nullptr, std::size_t* failed = nullptr);
    std::size_t Staged() const { return staged_.size(); }

private:
    struct Entry {
        std::string Name, Temporary;
        int Slot;
        std::size_t Size;
        std::uint64_t Sum;
    };
    void Drop();
    std::string dir_;
    std::vector<std::string> members_;
    std::vector<Entry> staged_;
};

// The note a group's commit leaves while it renames. No output of the
// program's may be written over it.
constexpr const char* kGroupNoteName = ".glyphsmith-commit";

// Completes a group whose commit was stopped among its renames (its note is
// still in dir): the files it had staged are put in place and the note is
// removed. Nothing to do is ok. The note is checked whole before a file is
// touched: it may name only members and their temporary files, each with
// the size and sum of its bytes; where a staged file is gone, the member
// must already hold those bytes. Anything else is refused with the reason,
// nothing renamed, and the note kept. Call it with dir's lock held.
FileResult CompleteGroup(const std::string& dir, const std::vector<std::string>& members);

// True when dir holds the note of a group not yet put in place whole.
bool GroupPending(const std::string& dir);

// Whether dir is a folder that can be opened (and so locked).
bool FolderOpens(const std::string& dir);

// An exclusive lock on a folder, held by whoever writes into it (a run of
// the banks, a saved fix), released when the object goes or the process
// ends, however it ends. Another holder is waited for up to waitMs, then
// refused, naming it as the system's table of locks does (a reader or a
// run or save, its process and command).
class FolderLock {
public:
    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes dir's lock and completes a group of members left half in place
    // there (CompleteGroup). Fails, with the reason, when dir cannot be
    // opened, another holder keeps it past waitMs, or that group cannot be
    // completed. Shared, it is a reader's: other readers hold it too, a
    // writer waits for them all and they for it (but a set to complete is
    // completed holding it alone).
    FileResult Take(const std::string& dir, int waitMs, const std::vector<std::string>& members,
                    bool shared = false);
    bool Held() const { return fd_ >= 0; }
    void Release();

private:
    int fd_ = -1;
};

} // namespace files

#include "files/FileGroup.h"

#include "TempFiles.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

namespace files {

namespace {

// The note: a line a file, "<temporary>\t<name>\t<size>\t<sum>\n", then
// "end\t<sum>\n" with the sum of every byte before it, so that a note cut
// short or changed is known as such. The sums are 64-bit FNV-1a, in 16
// lower-case hex digits.
std::uint64_t Sum(const void* data, std::size_t size) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i)
        h = (h ^ p[i]) * 0x100000001b3ull;
    return h;
}

std::string Hex(std::uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

bool ParseHex(const std::string& text, std::uint64_t& v) {
    if (text.size() != 16)
        return false;
    v = 0;
    for (char c : text) {
        const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0)
            return false;
        v = v << 4 | std::uint64_t(d);
    }
    return true;
}

// The largest file a group stages: a set's files are banks of 256 KiB, and
// a note naming more was not written by this program (nothing of a file it
// names is read before its size is checked against this).
constexpr std::size_t kMaxMemberSize = std::size_t(16) << 20;

bool ParseSize(const std::string& text, std::size_t& v) {
    if (text.empty() || text.size() > 12)
        return false;
    v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + std::size_t(c - '0');
    }
    return v <= kMaxMemberSize;
}

bool IsMember(const std::vector<std::string>& members, const std::string& name) {
    return std::find(members.begin(), members.end(), name) != members.end();
}

// "a", "a and b", "a, b and c".
std::string ListOf(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return text;
}

struct NoteEntry {
    std::string Temporary, Name;
    std::size_t Size = 0;
    std::uint64_t Sum = 0;
};

// Reads the note's entries; false with why when it is not a whole note of
// this form naming members only.
bool ParseNote(const std::string& text, const std::vector<std::string>& members,
               std::vector<NoteEntry>& entries, std::string& why) {
    if (text.find('\0') != std::string::npos) {
        why = "holds a NUL byte";
        return false;
    }
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            break;
        const std::string line = text.substr(at, end - at);
        std::vector<std::string> fields;
        for (std::size_t from = 0;;) {
            const std::size_t tab = line.find('\t', from);
            fields.push_back(line.substr(from, tab - from));
            if (tab == std::string::npos)
                break;
            from = tab + 1;
        }
        if (fields.size() == 2 && fields[0] == "end") {
            std::uint64_t sum = 0;
            if (end + 1 != text.size() || !ParseHex(fields[1], sum) ||
                sum != Sum(text.data(), at)) {
                why = "its last line does not match what comes before it";
                return false;
            }
            if (entries.empty()) {
                why = "names no file";
                return false;
            }
            return true;
        }
        NoteEntry e;
        if (fields.size() != 4 || !ParseSize(fields[2], e.Size) || !ParseHex(fields[3], e.Sum)) {
            why = "line " + std::to_string(entries.size() + 1) + " is not a file's line";
            return false;
        }
        e.Temporary = fields[0];
        e.Name = fields[1];
        if (!IsMember(members, e.Name) || !IsTemporaryFor(e.Temporary, e.Name)) {
            why = "it names a file this program does not put in place there";
            return false;
        }
        for (const NoteEntry& o : entries)
            if (o.Name == e.Name) {
                why = "it names a file twice";
                return false;
            }
        entries.push_back(std::move(e));
        at = end + 1;
    }
    why = "it is not whole (its last line is missing)";
    return false;
}

// Whether path is a regular file of the folder (no link to one elsewhere)
// holding exactly size bytes that sum to sum; its size is looked at before
// a byte of it is read.
bool Holds(const std::string& path, std::size_t size, std::uint64_t sum) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || std::size_t(st.st_size) != size)
        return false;
    std::vector<std::uint8_t> bytes;
    return ReadFile(path, bytes, size) && bytes.size() == size &&
           Sum(bytes.data(), bytes.size()) == sum;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

} // namespace

// ---------------------------------------------------------------- Files replaced together

FileGroup::FileGroup(std::string dir, std::vector<std::string> members)
    : dir_(dir.empty() ? "." : std::move(dir)), members_(std::move(members)) {}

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
    if (!IsMember(members_, name))
        return FileResult::Fail("not a file of the group");
    const std::string path = InFolder(dir_, name);
    mode_t mode;
    if (FileResult r = CheckTarget(path, mode); !r)
        return r;
    Entry s{name, {}, -1, size, Sum(data, size)};
    if (FileResult r = WriteTemporary(dir_, name, data, size, mode, s.Temporary, s.Slot); !r)
        return r;
    staged_.push_back(std::move(s));
    return {};
}

FileResult FileGroup::Commit(void (*beforeRename)(std::size_t), std::size_t* failed) {
    if (staged_.empty())
        return {};
    std::string note;
    for (const Entry& s : staged_)
        note += s.Temporary.substr(s.Temporary.rfind('/') + 1) + "\t" + s.Name + "\t" +
                std::to_string(s.Size) + "\t" + Hex(s.Sum) + "\n";
    note += "end\t" + Hex(Sum(note.data(), note.size())) + "\n";
    const std::string notePath = InFolder(dir_, kGroupNoteName);
    // From here a stop signal removes none of the staged files (they are the
    // new set, put in place by this commit or the next holder of the
    // folder), and this thread takes none until the group is in place.
    StopSignalsHeld hold;
    CommitWindow window;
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
        // Some are in place: the note and the rest stay, and the next holder
        // of the folder's lock puts them in place (CompleteGroup).
        for (std::size_t k = i; k < staged_.size(); ++k)
            Unregister(staged_[k].Slot);
        staged_.clear();
        return FileResult::Fail(ErrorText(err));
    }
    staged_.clear();
    SyncFolder(dir_);
    unlink(notePath.c_str());
    SyncFolder(dir_);
    return {};
}

bool GroupPending(const std::string& dir) {
    return Exists(InFolder(dir.empty() ? "." : dir, kGroupNoteName));
}

bool FolderOpens(const std::string& dir) {
    const int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

FileResult CompleteGroup(const std::string& dir0, const std::vector<std::string>& members) {
    const std::string dir = dir0.empty() ? "." : dir0;
    const std::string notePath = InFolder(dir, kGroupNoteName);
    if (!GroupPending(dir))
        return {};
    std::vector<std::uint8_t> bytes;
    if (FileResult r = ReadFile(notePath, bytes, 1 << 16); !r)
        return FileResult::Fail(notePath + ": " + r.Reason);
    std::vector<NoteEntry> entries;
    if (std::string why; !ParseNote(std::string(bytes.begin(), bytes.end()), members, entries, why))
        return FileResult::Fail(notePath + ": not a note this program wrote (" + why +
                                "); nothing was put in place, and the note is kept: remove it "
                                "to take the files as they stand");
    // Where each file stands, before anything is renamed.
    std::vector<std::string> inPlace, waiting, missing, damaged;
    for (const NoteEntry& e : entries) {
        const std::string from = InFolder(dir, e.Temporary);
        if (Exists(from))
            (Holds(from, e.Size, e.Sum) ? waiting : damaged).push_back(e.Name);
        else
            (Holds(InFolder(dir, e.Name), e.Size, e.Sum) ? inPlace : missing).push_back(e.Name);
    }
    if (!missing.empty() || !damaged.empty()) {
        auto are = [](const std::vector<std::string>& v) {
            return v.size() == 1 ? " is " : " are ";
        };
        std::string text = notePath + ": the set cannot be completed";
        if (!missing.empty())
            text += "; the new " + ListOf(missing) + are(missing) + "gone";
        if (!damaged.empty())
            text += "; the new " + ListOf(damaged) + " staged beside the old" + are(damaged) +
                    "not what the note says";
        if (!inPlace.empty())
            text += "; new: " + ListOf(inPlace);
        if (!waiting.empty())
            text += "; old, the new one staged: " + ListOf(waiting);
        return FileResult::Fail(text + "; nothing was renamed, and the note is kept: remove it to "
                                       "take the files as they stand, and make the set again");
    }
    for (const NoteEntry& e : entries) {
        const std::string from = InFolder(dir, e.Temporary);
        if (!Exists(from))
            continue; // put in place before the stop
        if (rename(from.c_str(), InFolder(dir, e.Name).c_str()) != 0)
            return FileResult::Fail(InFolder(dir, e.Name) + ": " + ErrorText(errno) +
                                    "; the note is kept for the next try");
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

namespace {

// The program a process runs and its first word ("glyphsmith-cli make"),
// or empty where it cannot be seen (another user's, or gone).
std::string CommandOf(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string args(512, '\0');
    in.read(args.data(), std::streamsize(args.size()));
    args.resize(std::size_t(in.gcount()));
    std::vector<std::string> words;
    for (std::size_t at = 0; at < args.size() && words.size() < 2;) {
        const std::size_t end = std::min(args.find('\0', at), args.size());
        words.push_back(args.substr(at, end - at));
        at = end + 1;
    }
    if (words.empty())
        return {};
    std::string text = words[0].substr(words[0].rfind('/') + 1);
    if (words.size() > 1 && !words[1].empty() && words[1][0] != '-')
        text += " " + words[1];
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return text;
}

// Who holds dir's lock, as the system's table of locks tells it: found,
// a reader or a writer, and "process 1234, glyphsmith-cli view".
struct Holder {
    bool Found = false, Reader = false;
    std::string Process;
};
Holder HolderOf(const std::string& dir) {
    Holder h;
    struct stat st {};
    if (stat(dir.c_str(), &st) != 0)
        return h;
    char inode[64];
    std::snprintf(inode, sizeof inode, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a waiter's line
    // ("1: -> FLOCK ...") holds nothing.
    std::ifstream locks("/proc/locks");
    std::string line;
    for (int n = 0; n < 100000 && std::getline(locks, line); ++n) {
        std::istringstream words(line);
        std::string id, kind, advisory, mode, where;
        long pid = 0;
        if (!(words >> id >> kind >> advisory >> mode >> pid >> where) || kind != "FLOCK" ||
            where != inode)
            continue;
        const std::string command = CommandOf(pid);
        h.Found = true;
        h.Reader = mode == "READ";
        h.Process = "process " + std::to_string(pid) + (command.empty() ? "" : ", " + command);
        break;
    }
    return h;
}

} // namespace

FileResult FolderLock::Take(const std::string& dir0, int waitMs,
                            const std::vector<std::string>& members, bool shared) {
    Release();
    const std::string dir = dir0.empty() ? "." : dir0;
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return FileResult::Fail(dir + ": " + ErrorText(errno));
    // The folder itself is locked (flock on its descriptor): no lock file is
    // left behind, and the system drops the lock of a process that dies.
    // Readers share it; a set left half in place is completed under the
    // lock alone.
    for (int waited = 0;;) {
        const bool alone = !shared || GroupPending(dir);
        if (flock(fd, (alone ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) {
            // A note written between the look and the lock needs the lock alone.
            if (alone || !GroupPending(dir))
                break;
            flock(fd, LOCK_UN);
            continue;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            const int e = errno;
            close(fd);
            return FileResult::Fail(dir + ": cannot be locked: " + ErrorText(e));
        }
        if (waited >= waitMs) {
            close(fd);
            const Holder holder = HolderOf(dir);
            const std::string waited = (holder.Found ? holder.Process + "; " : std::string()) +
                                       "waited " + std::to_string((waitMs + 999) / 1000) + " s";
            return FileResult::Fail(dir +
                                    (holder.Reader ? ": a reader holds this folder ("
                                                   : ": another run or save is writing into "
                                                     "this folder (") +
                                    waited + "); try again when it is done");
        }
        constexpr int kStep = 20;
        usleep(kStep * 1000);
        waited += kStep;
    }
    fd_ = fd;
    if (FileResult r = CompleteGroup(dir, members); !r) {
        Release();
        return FileResult::Fail("a set left half in place by a stopped run cannot be completed: " +
                                r.Reason);
    }
    return {};
}

} // namespace files

/*
 * Gives the tests their fixtures: temporary folders, byte-level file access, child processes with
 * captured output, glyph cells as text, and fonts made on the spot. Run is the core for processes
 * that are waited for: Cli puts the batch command in front of its arguments, and the font writers
 * go through RunFontScript, which turns a failed run into an exception. Spawn and Wait form a
 * separate pair for a program that runs alongside the test. Bank records pass from ReadBytes
 * through RecordArt into the same '#' and '.' text that Art builds, so a test can compare cells as
 * plain strings.
 */
#include "Helpers.h"

#include <cctype>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace testing_helpers {

namespace fs = std::filesystem;

TempDir::TempDir() {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/glyphsmith-test-XXXXXX";
    if (!mkdtemp(tmpl))
        throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    // Filesystem errors go into ec because a destructor must not throw. The iterator enters a
    // folder only on increment, after the loop body has restored its permissions, so locked nested
    // folders can still be walked. Links are skipped since permissions would follow them and
    // change their target.
    std::error_code ec;
    // Give back write permission a test may have taken, then remove.
    for (auto it = fs::recursive_directory_iterator(path_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

std::vector<std::string> TempDir::ListOf(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

// Looks at the path itself without following a link, so a dangling symlink counts as existing. A
// path that cannot be examined counts as absent.
bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

namespace {

// Reads until end of file or an error, then closes fd, which it takes over. End of file comes only
// once all copies of the pipe's write end are closed.
std::string Drain(int fd) {
    std::string s;
    char buf[4096];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        s.append(buf, std::size_t(n));
    }
    close(fd);
    return s;
}

} // namespace

ProcessResult Run(const std::vector<std::string>& argv, const std::string& cwd,
                  const std::vector<std::string>& extraEnv, void (*inChild)()) {
    // Close-on-exec keeps these descriptors out of the program being run, and out of programs
    // other threads start meanwhile, which could otherwise hold a write end open and delay end of
    // file.
    int outPipe[2], errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    // The test's own entries replace the environment's of the same name (a
    // variable named twice is read by its first entry).
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    // The environment and the pointer arrays are built before fork, so the child need not allocate
    // memory, which is not allowed after fork in a threaded process.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::none_of(extraEnv.begin(), extraEnv.end(),
                         [&](const std::string& x) { return nameOf(x) == nameOf(*e); }))
            env.emplace_back(*e);
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    // These point into the strings of argv and env, so neither may change before exec. Both arrays
    // end in a null pointer, as execve requires.
    std::vector<char*> args, envp;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork");
    if (pid == 0) {
        // The copies made by dup2 do not carry close-on-exec, so descriptors 1 and 2 survive into
        // the program.
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        int devnull = open("/dev/null", O_RDONLY);
        if (devnull >= 0)
            dup2(devnull, 0);
        // A failed chdir shows up as status 126 and a failed exec as 127, the shell's habit; _exit
        // skips the exit handlers and buffers inherited from the parent.
        if (!cwd.empty() && chdir(cwd.c_str()) != 0)
            _exit(126);
        if (inChild)
            inChild();
        // execve does not search PATH, so argv[0] must be a path, and a relative one is resolved
        // after the chdir above.
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    // Without closing the parent's own write ends, Drain would never reach end of file.
    close(outPipe[1]);
    close(errPipe[1]);
    ProcessResult r;
    // Both pipes are drained at once: a child blocked on a full stderr pipe would never finish
    // stdout, and reading one after the other would hang.
    std::thread errReader([&] { r.err = Drain(errPipe[0]); });
    r.out = Drain(outPipe[0]);
    errReader.join();
    int st = 0;
    while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    // An exit code of 3 gives 3; death by SIGKILL, signal 9, gives 137.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return r;
}

// Unlike Run, this searches PATH and keeps the caller's environment. A failed exec is seen only
// later, as 127 from Wait, which also reaps the child.
int Spawn(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork");
    if (pid == 0) {
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
}

int Wait(int pid) {
    int st = 0;
    while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

std::string RecordIn(const TempDir& dir, std::uint16_t cu) {
    // The quotient picks the bank file and the remainder the record within it, so cu must lie
    // inside the range the table covers.
    const auto bank = ReadBytes(dir / kBankTable[cu / kGlyphsPerBank].FileName);
    return RecordArt(&bank[(cu % kGlyphsPerBank) * kGlyphBytes]);
}

std::vector<int> InkRows(const std::string& art) {
    std::vector<int> rows;
    // A row takes kCellSize characters plus its newline; with 16 columns, row 2 starts at 34. Art
    // that ends too early makes substr throw std::out_of_range.
    for (int r = 0; r < kCellSize; ++r)
        if (art.substr(std::size_t(r) * (kCellSize + 1), kCellSize).find('#') != std::string::npos)
            rows.push_back(r);
    return rows;
}

std::vector<std::vector<std::string>> ReportRows(const std::string& path) {
    const auto bytes = ReadBytes(path);
    const std::string text(bytes.begin(), bytes.end());
    std::vector<std::vector<std::string>> rows;
    // After the header, up to the blank line before the blocks.
    for (std::size_t at = text.find('\n') + 1, end;
         (end = text.find('\n', at)) != std::string::npos && end > at; at = end + 1) {
        std::vector<std::string>& fields = rows.emplace_back();
        // Running while f <= end keeps an empty last field: "a" and a tab yields "a" and "". The
        // min stops a search from taking a tab of a later line.
        for (std::size_t f = at, tab; f <= end; f = tab + 1) {
            tab = std::min(text.find('\t', f), end);
            fields.push_back(text.substr(f, tab - f));
        }
    }
    return rows;
}

std::string RecordArt(const std::uint8_t* record) {
    TBitmap cell;
    cell.SetSize(kCellSize, kCellSize);
    CFormat_1bpp format;
    DecodeGlyph(record, &cell, &format);
    return CellArt(cell);
}

std::string Art(std::initializer_list<const char*> rows) {
    std::string s;
    for (const char* r : rows)
        s += std::string(r) + "\n";
    return s;
}

// Filled in during static initialization, so static initializers in other source files must not
// rely on it.
const std::string kUnifontU9FFF = Art({
    // clang-format off
    "...........#....",
    ".......#....#...",
    "################",
    ".......#........",
    "..############..",
    "..#....#.....#..",
    "..############..",
    "..#....#.....#..",
    "..############..",
    "..#....#.....#..",
    ".....##.##......",
    "...###.#.###....",
    "###...###...###.",
    "....#######.....",
    "...#...#...#....",
    "......##........",
    // clang-format on
});

int BankCount(const std::string& out, std::size_t row, const std::string& what) {
    const std::string head = std::string(kBankTable.at(row).FileName) + ": ";
    // Accepts the file name only at the start of a line, skipping mentions within other text.
    std::size_t at = out.find(head);
    while (at != std::string::npos && at > 0 && out[at - 1] != '\n')
        at = out.find(head, at + 1);
    if (at == std::string::npos)
        return -1;
    const std::string line = out.substr(at, out.find('\n', at) - at);
    const std::size_t end = line.find(what);
    if (end == std::string::npos)
        return 0;
    // Walks back over the digits touching what: with " moved", the text "3 kept, 12 moved" gives
    // 12. So what must include the space after the number; with no digit directly before it, stoi
    // throws std::invalid_argument.
    std::size_t from = end;
    while (from > 0 && std::isdigit(static_cast<unsigned char>(line[from - 1])))
        --from;
    return std::stoi(line.substr(from, end - from));
}

std::string BdfText(const BdfFont& f) {
    // The defaults give 14 + 2 = 16. The height divides the scalable width below, so it must not
    // be zero.
    const int height = f.PixelSize > 0 ? f.PixelSize : f.Ascent + f.Descent;
    // A glyph's width is that of its first row, so its other rows must be at least as long.
    int widest = 1;
    for (const BdfGlyph& g : f.Glyphs)
        widest = std::max(widest, g.Rows.empty() ? 1 : int(g.Rows[0].size()));
    std::string s = "STARTFONT 2.1\nFONT -" + f.Foundry + "-" + f.Family + "-medium-r-normal--" +
                    std::to_string(height) + "-" + std::to_string(height * 10) + "-75-75-" +
                    (f.Spacing.empty() ? std::string("c")
                                       : std::string(1, char(std::tolower(f.Spacing[0])))) + "-" +
                    std::to_string(widest * 10) + "-" + f.Registry + "-" + f.Encoding + "\n";
    s += "SIZE " + std::to_string(height) + " 75 75\n";
    s += "FONTBOUNDINGBOX " + std::to_string(widest) + " " + std::to_string(f.Ascent + f.Descent) +
         " 0 -" +
         std::to_string(f.Descent) + "\n";
    // The count must match the properties written below: seven fixed ones, plus SPACING when set.
    s += "STARTPROPERTIES " + std::to_string(f.Spacing.empty() ? 7 : 8) + "\n";
    if (!f.Spacing.empty())
        s += "SPACING \"" + f.Spacing + "\"\n";
    s += "FOUNDRY \"" + f.Foundry + "\"\nFAMILY_NAME \"" + f.Family +
         "\"\nPIXEL_SIZE " +
         std::to_string(height) + "\nFONT_ASCENT " + std::to_string(f.Ascent) +
         "\nFONT_DESCENT " + std::to_string(f.Descent) + "\nCHARSET_REGISTRY \"" + f.Registry +
         "\"\nCHARSET_ENCODING \"" + f.Encoding + "\"\nENDPROPERTIES\n";
    s += "CHARS " + std::to_string(f.Glyphs.size()) + "\n";
    char hex[8];
    for (const BdfGlyph& g : f.Glyphs) {
        const int w = g.Rows.empty() ? 0 : int(g.Rows[0].size());
        // SWIDTH is in thousandths of the em: 8 columns at height 16 give 500. A negative Below
        // falls back to the font's descent.
        s += "STARTCHAR u" + std::to_string(g.Encoding) + "\nENCODING " +
             std::to_string(g.Encoding) + "\nSWIDTH " + std::to_string(w * 1000 / height) +
             " 0\nDWIDTH " + std::to_string(w) + " 0\nBBX " + std::to_string(w) + " " +
             std::to_string(g.Rows.size()) + " 0 -" +
             std::to_string(g.Below >= 0 ? g.Below : f.Descent) + "\nBITMAP\n";
        for (const std::string& row : g.Rows) {
            // Rows are padded with zero bits to whole bytes, leftmost pixel in the highest bit:
            // ten columns with ink at both ends give 8040.
            for (int byte = 0; byte < (w + 7) / 8; ++byte) {
                unsigned v = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    const int x = byte * 8 + bit;
                    v = v << 1 | unsigned(x < w && row[std::size_t(x)] == '#');
                }
                std::snprintf(hex, sizeof hex, "%02X", v);
                s += hex;
            }
            s += "\n";
        }
        s += "ENDCHAR\n";
    }
    return s + "ENDFONT\n";
}

void WriteBdf(const std::string& path, const BdfFont& font) {
    const std::string text = BdfText(font);
    WriteBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// The cache also lives in dir and goes away with it, so dir must outlive the processes given these
// entries.
std::vector<std::string> OwnFontconfig(const TempDir& dir) {
    const std::string conf = dir / "fonts.conf";
    const std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                             "<fontconfig><dir>" +
                             dir.path() + "</dir><cachedir>" + dir.path() +
                             "/cache</cachedir></fontconfig>\n";
    WriteBytes(conf, std::vector<std::uint8_t>(text.begin(), text.end()));
    return {"FONTCONFIG_FILE=" + conf};
}

TFont FontOf(const std::string& name, int emPixels) {
    TFont f;
    f.Name = name;
    // A negative height asks for the em size, a positive one for the whole line height including
    // leading.
    f.Height = -emPixels;
    f.Charset = SHIFTJIS_CHARSET;
    return f;
}

const std::string kCli = GLYPHSMITH_CLI;

ProcessResult Cli(std::vector<std::string> args, const std::vector<std::string>& env,
                  const std::string& cwd) {
    args.insert(args.begin(), kCli);
    // Run takes cwd before the environment, the reverse of this function's own order.
    return Run(args, cwd, env);
}

namespace {

void RunFontScript(const char* script, std::vector<std::string> args) {
    args.insert(args.begin(), {GLYPHSMITH_PYTHON, script});
    const ProcessResult r = Run(args);
    if (r.status != 0)
        throw std::runtime_error(std::string(script) + ": " + r.err);
}

} // namespace

void WriteGridFont(const std::string& path, int dots, int unitsPerEm, const std::string& empty) {
    std::vector<std::string> args = {path, std::to_string(dots), std::to_string(unitsPerEm)};
    // An empty value is left out altogether, so the script gets no blank fourth argument.
    if (!empty.empty())
        args.push_back(empty);
    RunFontScript(GLYPHSMITH_GRID_FONT, args);
}

void WriteReachFont(const std::string& path, int above, int below, const std::string& extra) {
    std::vector<std::string> args = {path, std::to_string(above), std::to_string(below)};
    if (!extra.empty())
        args.push_back(extra);
    RunFontScript(GLYPHSMITH_REACH_FONT, args);
}

void WriteStrikeFont(const std::string& path) {
    RunFontScript(GLYPHSMITH_STRIKE_FONT, {path});
}

void WriteDenseFont(const std::string& path, int points) {
    RunFontScript(GLYPHSMITH_DENSE_FONT, {path, std::to_string(points)});
}

void WriteBoxFont(const std::string& path, const std::string& glyphs) {
    RunFontScript(GLYPHSMITH_BOX_FONT, {path, glyphs});
}

} // namespace testing_helpers

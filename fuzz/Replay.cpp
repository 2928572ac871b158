// Runs a fuzz target without libFuzzer. Over saved inputs: the inputs that
// once found a fault stay in the tests as regression cases. With
// --mutate SECONDS, also over random changes of those inputs for that long
// (bytes flipped, set, cut, repeated or added), so that the targets run in
// every test run without clang; a crash leaves the input that made it in
// fuzz-crash-<pid> in the working folder. libFuzzer's own run (fuzz/build.sh)
// goes much further.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// The input being run, for the crash handler.
const std::uint8_t* gInput = nullptr;
std::size_t gSize = 0;
char gCrashName[64];

extern "C" void KeepCrashingInput(int sig) {
    const int fd = open(gCrashName, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        for (std::size_t at = 0; at < gSize;) {
            const ssize_t n = write(fd, gInput + at, gSize - at);
            if (n <= 0)
                break;
            at += std::size_t(n);
        }
        close(fd);
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

void Run(const std::vector<std::uint8_t>& bytes) {
    gInput = bytes.data();
    gSize = bytes.size();
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
}

// One random change of input.
void Mutate(std::vector<std::uint8_t>& b, std::mt19937& random) {
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n)(random); };
    switch (pick(5)) {
    case 0: // a bit flipped
        if (!b.empty())
            b[pick(b.size() - 1)] ^= std::uint8_t(1u << pick(7));
        break;
    case 1: // a byte set to an edge value
        if (!b.empty()) {
            static const std::uint8_t edges[] = {0, 1, 0x7F, 0x80, 0xFF, '\n', ' ', '-', '9'};
            b[pick(b.size() - 1)] = edges[pick(sizeof edges - 1)];
        }
        break;
    case 2: // cut short
        b.resize(pick(b.size()));
        break;
    case 3: { // a piece repeated
        if (b.empty())
            break;
        const std::size_t from = pick(b.size() - 1), len = std::min<std::size_t>(pick(64), b.size() - from);
        b.insert(b.begin() + std::ptrdiff_t(pick(b.size())), b.begin() + std::ptrdiff_t(from),
                 b.begin() + std::ptrdiff_t(from + len));
        break;
    }
    case 4: // a piece removed
        if (!b.empty()) {
            const std::size_t from = pick(b.size() - 1);
            b.erase(b.begin() + std::ptrdiff_t(from),
                    b.begin() + std::ptrdiff_t(std::min(b.size(), from + pick(64))));
        }
        break;
    default: // random bytes added
        for (std::size_t k = pick(8); k > 0; --k)
            b.insert(b.begin() + std::ptrdiff_t(pick(b.size())), std::uint8_t(pick(255)));
    }
}

} // namespace

int main(int argc, char** argv) {
    double seconds = 0;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--mutate") == 0) {
        seconds = std::atof(argv[2]);
        first = 3;
    }
    std::snprintf(gCrashName, sizeof gCrashName, "fuzz-crash-%d", int(getpid()));
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
        signal(sig, KeepCrashingInput);
    std::vector<std::vector<std::uint8_t>> inputs;
    for (int i = first; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 2;
        }
        inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        Run(inputs.back());
    }
    std::printf("%zu inputs replayed\n", inputs.size());
    if (inputs.empty())
        return 2;
    if (seconds > 0) {
        const unsigned seed = std::random_device{}();
        std::mt19937 random(seed);
        const auto end = std::chrono::steady_clock::now() +
                         std::chrono::duration<double>(seconds);
        long runs = 0;
        while (std::chrono::steady_clock::now() < end) {
            std::vector<std::uint8_t> b =
                inputs[std::uniform_int_distribution<std::size_t>(0, inputs.size() - 1)(random)];
            for (int k = std::uniform_int_distribution<int>(1, 8)(random); k > 0; --k)
                Mutate(b, random);
            Run(b);
            ++runs;
        }
        std::printf("%ld changed inputs run in %.0f s (seed %u)\n", runs, seconds, seed);
    }
    return 0;
}

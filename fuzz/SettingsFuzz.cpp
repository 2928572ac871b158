// libFuzzer target: a settings file's text from anywhere. Whatever reads
// must write back as text that reads as the same choices, and that text
// must be a fixed point; nothing may crash.
#include "bank/Settings.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    RunSettings first;
    if (!ParseSettings(text, first))
        return 0;
    const std::string written = SettingsText(first);
    RunSettings second;
    if (!ParseSettings(written, second) || !(second == first) ||
        SettingsText(second) != written)
        std::abort();
    return 0;
}

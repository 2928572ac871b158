#include "Messages.h"

#include <clocale>
#include <filesystem>
#include <system_error>

void InitMessages() {
    std::setlocale(LC_MESSAGES, "");
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path here = fs::read_symlink("/proc/self/exe", ec).parent_path();
    for (const fs::path& dir : {here / "locale", here / ".." / "share" / "locale"})
        if (fs::is_directory(dir, ec)) {
            bindtextdomain(kMessageDomain, dir.c_str());
            break;
        }
    // Translations are UTF-8 whatever the character type locale is: ours,
    // and the system's error texts (strerror's), which would otherwise come
    // as question marks in the C character type.
    bind_textdomain_codeset(kMessageDomain, "UTF-8");
    bind_textdomain_codeset("libc", "UTF-8");
}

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
    // Translations are UTF-8 whatever the character type locale is.
    bind_textdomain_codeset(kMessageDomain, "UTF-8");
}

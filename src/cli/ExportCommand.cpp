// export: the five banks of a folder as one BDF font.
#include "Commands.h"
#include "Messages.h"

#include "Cli.h"

#include "bank/Bank.h"
#include "bank/Fixes.h"
#include "bank/Sheet.h"
#include "files/FileIO.h"
#include "text/Text.h"

#include <cstdio>

namespace cli {

// The five banks of dir written out as one BDF font (BanksAsBdf).
int Export(const std::string& dir, const std::string& out) {
    if (OutputOverKept("-o", out, KeptFiles(dir)))
        return kExitBadInput;
    BankSet banks;
    std::string failed;
    if (auto r = ReadBankFolder(dir, banks, &failed); !r) {
        std::fprintf(stderr, _("error: %s: %s\n"), Printable(failed).c_str(), r.Reason.c_str());
        return kExitBadInput;
    }
    int count = 0;
    const std::string text = BanksAsBdf(banks, &count);
    if (auto r = files::ReplaceFile(out, text.data(), text.size()); !r) {
        std::fprintf(stderr, _("error: %s: %s\n"), Printable(out).c_str(), r.Reason.c_str());
        return kExitBankFailed;
    }
    std::printf(_("%s: %d glyphs from the banks in %s\n"), Printable(out).c_str(), count,
                Printable(dir).c_str());
    return kExitOk;
}

} // namespace cli

// preview: the 320x64 preview the window shows, as a PNG.
#include "Commands.h"
#include "Messages.h"

#include "Cli.h"

#include "graphics/Png.h"
#include "text/Text.h"

#include <cstdio>

namespace cli {

int Preview(FontOptions o, const std::string& out) {
    if (!ReadSettingsOption(o))
        return kExitBadInput;
    if (!o.settings.empty() && OutputOverKept("-o", out, {{o.settings, "the settings file"}}))
        return kExitBadInput;
    TBitmap preview;
    Measured m;
    const auto font = OpenAndMeasure(o, &preview, m);
    if (!font)
        return kExitBadInput;
    // A refused font's preview holds the message the window shows, drawn in
    // that font (at a tiny size barely legible): the message goes to stderr
    // too, and the status is make's for a refused font.
    if (auto r = graphics::SavePng(preview, out); !r) {
        std::fprintf(stderr, _("error: %s: %s\n"), out.c_str(), r.Reason.c_str());
        return kExitBankFailed;
    }
    // The preview holds no ASCII: whether the line layout cuts the font's is said.
    if (m.preview.Accepted) {
        try {
            if (const std::string w = LayoutCutWarning(LineLayoutCuts(*font)); !w.empty())
                std::fprintf(stderr, _("warning: %s\n"), w.c_str());
        } catch (const EFontError& e) {
            std::fprintf(stderr, _("error: %s\n"), FontErrorText(e).c_str());
            return kExitBadInput;
        }
    }
    if (!m.preview.Accepted) {
        std::fprintf(stderr, _("error: %s\n"), Refusal(*font, m.preview).c_str());
        return kExitRefused;
    }
    return kExitOk;
}

} // namespace cli

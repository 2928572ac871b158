// The words a run's choices and a code unit are written with, wherever
// they are written (a report's row, a range's text, the settings file,
// --hinting and --layout), and read back with.
#pragma once

#include "faces/Font.h"

#include <optional>
#include <string>
#include <string_view>

// The UTF-8 text of a code unit that stands for a character by itself, or
// empty (unassigned, a surrogate, a tab or a line break).
std::string CharacterText(char32_t cp);

// "native", "auto" or "none", as a report's hinting column, --hinting and
// the settings file say it; HintingNamed reads it back (nothing for another text).
const char* HintingText(THinting h);
std::optional<THinting> HintingNamed(std::string_view text);
// "line" or "em", as --layout and the settings file say it.
const char* LayoutText(TLayout l);
std::optional<TLayout> LayoutNamed(std::string_view text);

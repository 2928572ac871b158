// glyphsmith-cli: the banks, the preview and a bank read back, without a window.
#pragma once

// Exit statuses.
constexpr int kExitOk = 0;
constexpr int kExitBankFailed = 1; // some bank was not written
constexpr int kExitBadInput = 2;   // bad options, a font or bank that cannot be read
constexpr int kExitRefused = 3;    // the font's text height does not fit the cell

int RunCli(int argc, char** argv);

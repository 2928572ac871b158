// glyphsmith-cli: its commands and options, and which command runs.
#include "Cli.h"
#include "Commands.h"
#include "Messages.h"

#include "Version.h"

#include "bank/Bank.h"
#include "files/FileIO.h"
#include "fontfind/Fonts.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

using namespace cli;

// Declares the commands and their options, parses the arguments and passes them to one command's
// function, whose result is the exit status. Options are bound by reference to the locals declared
// here, which are filled during the parse and read only after it. The help's group, flags and
// labels are set before the commands are added, since CLI11 copies them to a command when it is
// created. Two cases are settled ahead of the parser: sample, which reads its own arguments, and
// an unknown first word.
int RunCli(int argc, char** argv) {
    files::RemoveTemporariesOnSignals();
    CLI::App app{_("glyphsmith-cli: turns a font into the five 16x16 font bank files of the "
                   "Corvane target, without a window")};
    const std::string version = std::string("glyphsmith-cli ") + kGlyphsmithVersion +
                                " (FreeType " + FreeTypeVersion() + ")";
    // The help in the messages language, its headings too; the commands
    // inherit these.
    app.option_defaults()->group(_("Options"));
    app.set_help_flag("-h,--help", _("Print this help message and exit"));
    app.set_version_flag("--version", version, _("Display program version information and exit"));
    const auto words = app.get_formatter();
    // The left-hand words are the keys CLI11's formatter looks its labels up by, so they stay in
    // English; only the right-hand ones are translated.
    words->label("Usage", _("Usage"));
    words->label("OPTIONS", _("OPTIONS"));
    words->label("SUBCOMMAND", _("SUBCOMMAND"));
    words->label("Positionals", _("Positionals"));
    words->label("REQUIRED", _("REQUIRED"));
    words->label("Excludes", _("Excludes"));
    words->label("Needs", _("Needs"));
    // Exactly one command: with none given the parse throws a ParseError, which ends below as
    // kExitBadInput.
    app.require_subcommand(1);

    FontOptions makeFont, previewFont;
    std::string makeDir = ".", makeReport, previewOut;
    int jobs = BankThreads();

    auto* make = app.add_subcommand("make", _("write the five banks into DIR"));
    AddFontOptions(make, makeFont);
    // The option is kept because makeDir holds "." both by default and after "-o ."; only its
    // count tells Make whether a folder was given.
    auto* makeOut = make->add_option("-o,--output", makeDir,
                                     _("directory for the banks (default: the --settings file's "
                                     "folder, else .)"));
    AddSettingsOption(make, makeFont, _("the set is made"));
    // N_ only marks the unit for the catalogue; WholeNumber translates it when it words a refusal.
    make->add_option("-j,--jobs", jobs, _("threads drawing banks (default: one a core, at most 5)"))
        ->transform(WholeNumber(1, 5, N_("threads")));
    bool checkLegibility = false;
    make->add_flag("--check-legibility", checkLegibility,
                   _("after the banks, the pairs of a built-in list of characters readers confuse "
                   "(è é, 0 O, ー 一, カ 力, 土 士) that the font designs apart and the banks do "
                   "not tell apart: told apart, each glyph is nearer its own design than its "
                   "partner's and they differ in more than one pixel"));
    make->add_option("--report", makeReport,
                     _("FILE.tsv: a row a code unit (source face, hinting, clipped edges, ink, lost "
                     "stroke), then the Unicode blocks with their counts"));

    auto* preview = app.add_subcommand("preview", _("write the 320x64 preview the window shows"));
    AddFontOptions(preview, previewFont);
    preview->add_option("-o,--output", previewOut, _("PNG file"))->required();
    AddSettingsOption(preview, previewFont, _("the preview is drawn"));

    ViewOptions viewOpts;
    auto* view =
        app.add_subcommand("view", _("decode a bank: a PNG sheet of all cells, or one cell as text"));
    view->add_option("bank", viewOpts.bank, _("bank file"))->required();
    view->add_option("-o,--output", viewOpts.out,
                     _("PNG file for a sheet of all 8,192 cells, 16 a row, rows and columns "
                     "labelled"));
    view->add_option("--scale", viewOpts.scale, _("the sheet's pixels this many times larger"))
        ->transform(WholeNumber(1, 8, N_("times")));
    view->add_option("--char", viewOpts.charText,
                     _("one code unit to print as text: U+4123, or the character itself"));
    view->add_option("--first", viewOpts.firstText,
                     _("the bank's first code unit, for a file not named as one of the five banks"));

    std::string exportDir = ".", exportOut;
    auto* exportCmd = app.add_subcommand(
        "export", _("write the five banks of DIR as one BDF font (16x16 cells, Unicode), to edit "
                  "glyphs by hand and draw them again with make --font"));
    exportCmd->add_option("dir", exportDir, _("folder holding the five banks (default: .)"));
    exportCmd->add_option("-o,--output", exportOut, _("BDF file"))->required();

    std::string fontsPattern;
    bool fontsJson = false, fontsNames = false;
    auto* fonts = app.add_subcommand(
        "fonts", _("list the fonts the program can draw from, bitmap families included, by the "
                 "names --font takes: family [foundry], style, kind (outline, bitmap and its "
                 "strikes, a collection's face), charset, spacing, file"));
    fonts->add_option("pattern", fontsPattern, _("only the families whose name holds this (any case)"));
    fonts->add_flag("--json", fontsJson, _("one JSON array of objects, for scripts"));
    fonts->add_flag("--names", fontsNames, _("only the names --font takes, a line each"));

    // sample's rows are groups of font options, read apart from the rest.
    auto* sample = app.add_subcommand(
        "sample", _("a text as the banks get it, a row a setting (--font ... or --banks DIR), its "
                  "cells marked, as a PNG to compare fonts and options (sample --help)"));
    // Declared so that the help lists it; its options are not described to this parser.
    sample->allow_extras();
    // The empty filter returns every command added, where a call without arguments would return
    // only those parsed. The loop therefore has to follow the last add_subcommand.
    for (CLI::App* command : app.get_subcommands({})) {
        command->group(_("Subcommands"));
        if (CLI::Option* help = command->get_help_ptr())
            help->group(_("Options"));
    }
    // argv + 2 skips the program's name and the command's. With nothing after "sample" the range
    // is empty, and Sample gets an empty list.
    if (argc > 1 && std::string(argv[1]) == "sample")
        return Sample(std::vector<std::string>(argv + 2, argv + argc));

    // Empty when no argument was given; that case, like a leading option such as --version, is
    // left to the parser. A new command has to be added to this list and to the message as well,
    // or it is refused here.
    const std::string first = argc > 1 ? argv[1] : "";
    if (!first.empty() && first[0] != '-' && first != "make" && first != "preview" &&
        first != "view" && first != "export" && first != "sample" && first != "fonts") {
        std::fprintf(stderr,
                     _("error: unknown command \"%s\" (expected make, preview, view, export, "
                       "sample or fonts; see --help)\n"),
                     argv[1]);
        return kExitBadInput;
    }
    // Help and version requests are ParseErrors too in CLI11, so their handlers must stand before
    // the general one; app.exit prints their text and gives status 0.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, _("error: %s (see --help)\n"), ParseErrorText(e).c_str());
        return kExitBadInput;
    }
    // A command converts to true once the parse has met it.
    if (*make)
        return Make(makeFont, makeDir, makeOut->count() > 0, jobs, makeReport, checkLegibility);
    if (*preview)
        return Preview(previewFont, previewOut);
    if (*exportCmd)
        return Export(exportDir, exportOut);
    if (*fonts)
        return Fonts(fontsPattern, fontsJson, fontsNames);
    // View needs no test of its own: the other parsed commands have returned above, and a line
    // beginning with sample returned before the parse.
    return View(viewOpts);
}

// A run's lines (each bank's, each text class's, each set's coverage) in the
// messages language.
#include "Commands.h"
#include "Messages.h"

namespace cli {

// Filled anew at each call, so the words follow the language set by then. Labels that lead into
// something carry their own trailing blank or separator ("fallback faces: ", "range ", ", "), and
// a translation has to keep it.
BankLineWords SaidLineWords() {
    BankLineWords words;
    words.FromFont = _("from font");
    words.FromFallback = _("from fallback");
    words.Blank = _("blank");
    words.Clipped = _("clipped");
    words.LostStrokes = _("lost strokes");
    words.Repaired = _("repaired");
    words.Moved = _("moved to be whole");
    words.Smaller = _("drawn smaller to be whole");
    words.EmptyFallback = _("empty in the font, drawn from fallback");
    words.EmptyBlank = _("empty in the font, left blank");
    words.NotRendered = _("not rendered");
    words.KeptApart = _("kept apart from a look-alike");
    words.Composed = _("accented letters composed from their letter and marks");
    words.Alike = _("alike with a look-alike no rendering tells apart");
    words.Fixed = _("fixed by hand");
    words.FallbackFaces = _("fallback faces: ");
    words.Range = _("range ");
    words.Comma = _(", ");
    return words;
}

TextClassWords SaidClassWords() {
    TextClassWords words;
    words.EmLayout = _("em layout: ");
    words.Glyphs = _("glyphs");
    words.TooLarge =
        _("too large for the cell at any em: drawn by the em box, cut where they cross its edge");
    // The slots are numbered, not printf's, so a translation may put the baseline before the size.
    words.AtEm = _("at em %1 px, baseline on row %2");
    words.EmBox = _("the em box's: ");
    words.MovedOne = _("moved on its own to be whole: ");
    words.MovedMany = _("moved on their own to be whole: ");
    words.LeftOut = _("left in the em box as full-width: ");
    words.Closer = _("with their accent drawn closer to be whole: ");
    // The left of each pair stays English in every language and serves as the key; only the right
    // goes through the catalogue. ASCII reads the same in both, so it is not marked.
    words.Names = {{"ASCII", "ASCII"},
                   {"other Latin, Greek, Cyrillic and punctuation",
                    _("other Latin, Greek, Cyrillic and punctuation")},
                   {"bitmap strike", _("bitmap strike")}};
    return words;
}

// Takes the whole set of bank line words as its Counts, so a count is called the same in a
// coverage line as in a bank's line.
CoverageLineWords SaidCoverageWords() {
    CoverageLineWords words;
    words.Counts = SaidLineWords();
    words.Characters = _("characters");
    words.Outside = _("not in the banks written");
    words.CannotBeCounted = _("cannot be counted: ");
    return words;
}

} // namespace cli

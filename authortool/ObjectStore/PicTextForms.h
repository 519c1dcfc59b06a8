// The font's own forms of a text's characters (ligatures, digit forms):
// runs whose style asks for them are shaped with the font's substitution
// tables after the characters were measured one by one, and where the
// font replaced a character's glyph the character keeps the new glyph and
// its advance; a glyph that stands for several characters shares its
// advance out among them, drawn at the first; a glyph the font places off
// its pen (a mark over its base) keeps that offset. Where nothing changed
// the characters stay as measured, each drawn by its code. Runs asking for
// no forms are shaped for their marks alone, and characters standing
// upright in a column take the font's forms for columns one for one (the
// letters drawn there from the horizontal face the forms their style asks
// for, one for one).
#pragma once

#include <cstdint>
#include <vector>

#include "fontaro/Fontaro.h"

class CharMetrics;
class CPicText;
class CTextStyle;

namespace pictext_forms {

// The features a style's forms turn on and off (kerning as `kern` says;
// letters spaced apart take no optional ligatures).
std::vector<fontaro::FontInstance::Feature> FeaturesOf(const CTextStyle& style, bool kern);

// Whether the characters of a style may take the font's forms here: a
// style that asks for some, drawn as in rows (in rows, lying sideways in a
// column or side by side across it) from the outlines of its font (bold or italic made from the
// regular face's; glyphs turned in rows each one for one; no device or
// generic font, no pixel-snapped text, no inline box).
bool TakesForms(const CTextStyle& style, bool vertical, bool deviceFonts);

// Whether the font of a style has small capitals for capitals.
bool HasSmallCapitals(const CTextStyle& style);

// Widens [from, to) to whole runs of a style that takes forms, so that a
// ligature across the edge of what is measured again is shaped whole.
void WidenToRuns(const CPicText& text, bool vertical, bool deviceFonts, int& from, int& to);

// Shapes the runs of [from, to) that take forms, after their characters
// were measured (their `glyph` 0 and `advance` the character's own): the
// forms a run asks for; a run asking for none only for the marks the font
// places over their bases; characters upright in a column for the font's
// forms for columns; letters standing upright or on their heads in a
// column for the forms their style asks for, one for one, each in its
// cell.
void ApplyForms(CPicText& text, CharMetrics& metrics, bool vertical, bool deviceFonts, int from, int to);

// Whether a stretch asking for no forms whose characters all lie below the
// combining marks is left as measured without shaping it (on by default;
// off shapes every such stretch, the reference the tests compare with).
void SetSkipPlainStretches(bool on);

} // namespace pictext_forms

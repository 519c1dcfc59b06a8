// Stand-in for the font library item until documents hold font items: a
// document has none, so every shared font name ("Name*") is a font the
// document lacks. The font item subsystem replaces this header's content;
// callers keep including it.
#pragma once

#include "mivrel/String.h"

class CSketchDoc;
class CTextStyle;

class CFontElem
{
public:
    // The document's font item of that name (one trailing "*" dropped, case
    // ignored, items in the trash left out); none yet.
    static CFontElem* FindFontElem(const CSketchDoc*, const CString&) { return nullptr; }
    // The document's font item for a style's font, made when it has none;
    // none yet.
    static CFontElem* FindFontElemForStyle(CSketchDoc*, const CTextStyle*) { return nullptr; }
    // Takes the glyph ranges and included characters a text embeds.
    void ApplyEmbeddedInfoToFontSymbol(const CString&, const CString&) {}

    // The style the item embeds its font in.
    CTextStyle* GetTextStyle() const { return m_style; }
    // Clear while the item is being read.
    bool IsValid() const { return m_valid; }

private:
    CTextStyle* m_style = nullptr;
    bool m_valid = false;
};

// Styles of a classic text: applying and reading them through attribute
// masks, style runs, ideographic flags, chained substitute fonts and the
// kerning tables of fonts.
#include <algorithm>
#include "ObjectStore/DocumentModel.h"
#include <array>
#include <map>
#include <unordered_map>

#include "FontManagement/FontManagerBase.h"
#include "FontManagement/FontMap.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicText_p.h"
#include "ObjectStore/FontElem.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/ClipContext.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/LibraryDocument.h"
#include "playerengine/CharMetrics.h"

using namespace pictext_detail;

namespace {

// Bits 10 to 14, the attributes that ApplyStyle spreads from the selection to the whole paragraphs
// it touches.
constexpr uint32_t kParagraphBits = 0x7C00;

// Per font menu id: the characters 32 to 255 the font was found to have.
using ChainBits = std::array<uint64_t, 7>;
std::map<uint32_t, ChainBits>& ChainMap()
{
    // Allocated once and never freed, so the map stays usable while other statics are being
    // destroyed at exit.
    static auto* map = new std::map<uint32_t, ChainBits>;
    return *map;
}

FontaroFontManagerBase* Fonts()
{
    return FontaroFontManagerBase::GetInstance();
}

} // namespace

bool UseChainedFontForStyle(const CTextStyle* style)
{
    // DoApplyStyle zeroes chainFontKey in the styles it makes, so restyled text answers false here
    // until a chain font is set again.
    return style && !style->IsGenericFont() && style->chainFontKey != 0;
}

CharMetrics& CPicText::SharedCharMetrics()
{
    // One object serves all texts and keeps the font of its last user. Each caller must therefore
    // call SetFontName before asking it anything; only the font set is renewed here.
    static auto* metrics = new CharMetrics;
    if (FontaroFontManagerBase* fonts = Fonts())
        metrics->SetFontSet(fonts->GetSystemFontSet());
    return *metrics;
}

// ---------------------------------------------------------------------------
// Applying and reading

void CPicText::ApplyStyle(CTextStyle* style, int mask, bool selectionOnly)
{
    if (!style)
        return;
    const uint32_t bits = uint32_t(mask);
    if (!selectionOnly) {
        DoApplyStyle(style, bits, 0, nGlyphs);
    } else {
        // The range grows back to just after the previous return and forward through the next one.
        // In "ab", return, "cd", return, a caret at 4 gives start 3 and end 6, the second
        // paragraph with its return.
        if (bits & kParagraphBits) {
            int start = selStart;
            while (start > 0 && glyphs[size_t(start - 1)].ch != kReturn)
                --start;
            int end = selEnd;
            while (end < nGlyphs && glyphs[size_t(end)].ch != kReturn)
                ++end;
            end = std::min(end + 1, nGlyphs);
            DoApplyStyle(style, bits & kParagraphBits, start, end);
        }
        // With a bare caret, letter spacing goes to the character before it, so it can be adjusted
        // between two characters without selecting.
        if ((bits & CTextStyle::kLetterSpacing) && selStart == selEnd && selStart > 0)
            DoApplyStyle(style, CTextStyle::kLetterSpacing, selStart - 1, selStart);
        if (selStart != selEnd) {
            DoApplyStyle(style, bits, selStart, selEnd);
        } else if (Empty() || (IsEditable() && !(editFlags & kRenderAsHTML))) {
            // An empty text, or an editable one not rendered as HTML, takes the style as a whole,
            // even from a bare caret.
            DoApplyStyle(style, bits, 0, nGlyphs);
        } else {
            // Otherwise no character changes: the new attributes are laid over the style at the
            // caret, and the result is kept in caretStyle.
            CTextStyle caret;
            GetStyle(&caret, true);
            caret.Apply(style, long(bits));
            caretStyle = FindStyle(&caret);
            InvalChars(0, 65535);
        }
    }
    DoApplyTextTypeStyle(style, mask);
}

void CPicText::DoApplyStyle(const CTextStyle* style, uint32_t mask, int start, int end)
{
    start = std::clamp(start, 0, nGlyphs);
    end = std::clamp(end, 0, nGlyphs);
    // Leaves before SaveUndo, so a call that would change nothing makes no undo step.
    if (mask == 0 || start >= end || !style)
        return;
    SaveUndo(true);
    Invalidate(2);
    InvalChars(start, end);
    // The in-use marks are rebuilt from nothing before FindStyle is called. The caret's style is
    // marked separately, since there may be no character that names it.
    for (CTextStyle& s : styles)
        s.styleBits &= uint8_t(~CTextStyle::kInUse);
    for (int i = 0; i < nGlyphs; ++i)
        styles[size_t(glyphs[size_t(i)].styleIndex)].styleBits |= CTextStyle::kInUse;
    if (caretStyle >= 0 && size_t(caretStyle) < styles.size())
        styles[size_t(caretStyle)].styleBits |= CTextStyle::kInUse;
    // Remembers the last style index and its replacement, so a run is looked up once. Indices 2 2
    // 2 5 cost two FindStyle calls; -1 matches no real index at the start.
    int previousOld = -1, previousNew = -1;
    auto restyle = [&](int i) {
        CTextChar& g = glyphs[size_t(i)];
        if (g.styleIndex == previousOld) {
            g.styleIndex = int16_t(previousNew);
            return;
        }
        previousOld = g.styleIndex;
        // A copy is changed, not the shared style, because characters outside the range may use
        // the same index. The substitute font is dropped with it, as the new attributes may call
        // for another.
        CTextStyle copy = styles[size_t(g.styleIndex)];
        copy.Apply(style, long(mask));
        copy.chainFontKey = 0;
        previousNew = FindStyle(&copy);
        g.styleIndex = int16_t(previousNew);
    };
    for (int i = start; i < end; ++i)
        restyle(i);
    // When the range stops just before the final return, that return is restyled too: with 6
    // characters, a range of 2 to 5 also takes index 5.
    if (end == nGlyphs - 1)
        restyle(nGlyphs - 1);
    DoApplyIdeographicStyle();
}

uint32_t CPicText::GetStyle(CTextStyle* out, bool selectionOnly)
{
    if (!out || nGlyphs <= 0)
        return 0;
    // For a caret, a pending caretStyle wins. Failing that, the character before it gives the
    // style, except at the start of a paragraph, where the one after it does.
    if (selectionOnly && selStart == selEnd) {
        if (caretStyle >= 0 && size_t(caretStyle) < styles.size())
            *out = styles[size_t(caretStyle)];
        else if (selStart == 0 || glyphs[size_t(selStart - 1)].ch == kReturn)
            *out = StyleOf(selStart);
        else
            *out = StyleOf(selStart - 1);
        return kAllAttributes;
    }
    const int start = selectionOnly ? selStart : 0;
    const int end = selectionOnly ? selEnd : nGlyphs;
    *out = StyleOf(start);
    // The result is the mask of attributes shared by the whole range, measured against its first
    // character. Comparing only where the index changes is enough, since equal indices compare
    // alike: 3 3 4 4 needs one comparison.
    uint32_t same = kAllAttributes;
    for (int i = start + 1; i < end; ++i)
        if (glyphs[size_t(i)].styleIndex != glyphs[size_t(i - 1)].styleIndex)
            same &= StyleOf(i).Compare(out);
    return same;
}

bool CPicText::GetTextStyleRun(int paragraph, int column, int* outParagraph, int* outColumn, CString& text,
                               int mask, CTextStyle** outStyle)
{
    text = CString();
    int para = 0, col = 0, i = 0;
    for (; i < nGlyphs; ++i) {
        const bool cr = glyphs[size_t(i)].ch == kReturn;
        // A column beyond the paragraph's end stops at its return. A position past the last
        // paragraph is not found, and the method returns false.
        if (para == paragraph && (col >= column || cr))
            break;
        if (cr) {
            ++para;
            col = 0;
        } else {
            ++col;
        }
    }
    if (i >= nGlyphs)
        return false;
    // This points into the styles vector, as does *outStyle, so neither may be kept once styles
    // are added or removed.
    runStyle = &styles[size_t(glyphs[size_t(i)].styleIndex)];
    int outPara = paragraph, outCol = column;
    std::u16string run;
    const uint32_t m = uint32_t(mask);
    for (; i < nGlyphs; ++i) {
        // Only the masked attributes have to match the first character's; a mask of 0 runs to the
        // end of the text.
        if ((m & runStyle->Compare(&StyleOf(i))) != m)
            break;
        const char16_t ch = glyphs[size_t(i)].ch;
        run.push_back(ch);
        // A run may cross returns, and the position handed back is where the next call should
        // begin. In a one-style "ab", return, "cd", return, starting at paragraph 0, column 1
        // gives (2, 0), from which the next call returns false.
        if (ch == kReturn) {
            ++outPara;
            outCol = 0;
        } else {
            ++outCol;
        }
    }
    text = CString(run.c_str(), int(run.size()));
    if (outParagraph)
        *outParagraph = outPara;
    if (outColumn)
        *outColumn = outCol;
    if (outStyle)
        *outStyle = runStyle;
    return true;
}

void CPicText::DoApplyIdeographicStyle()
{
    // Cleared first so that styles differing only in an old flag become equal before they are
    // searched.
    for (CTextStyle& s : styles)
        s.ideographic = 0;
    std::unordered_map<uint32_t, int> done;  // (old index, ideographic) -> new index
    for (int i = 0; i < nGlyphs; ++i) {
        CTextChar& g = glyphs[size_t(i)];
        const CTextStyle& old = styles[size_t(g.styleIndex)];
        const uint8_t ideographic = old.aliasText ? 0 : (IsIdeographicChar(g.ch) ? 1 : 0);
        // The index and the flag share one key: style 5 with an ideographic character gives 11,
        // with any other 10. One style can thus split in two, each half searched for once.
        const uint32_t key = uint32_t(uint16_t(g.styleIndex)) << 1 | ideographic;
        auto it = done.find(key);
        if (it != done.end()) {
            g.styleIndex = int16_t(it->second);
            continue;
        }
        CTextStyle copy = old;
        copy.ideographic = ideographic;
        const int index = FindStyle(&copy);
        done.emplace(key, index);
        g.styleIndex = int16_t(index);
    }
}

// ---------------------------------------------------------------------------
// Font chains and kerning

CString CPicText::GetChainFontName(char16_t code, const CTextStyle* style)
{
    // Turning away codes below 33 also keeps code - 32 from going negative in the bit arithmetic
    // below.
    if (code < 33 || !style)
        return CString();
    // The field's own document finds its font items: a style read through
    // another document (a copied scene is read through a passing one) may
    // still name that one.
    CTextStyle bound = *style;
    bound.document = OwnerModel();
    const CString name = bound.GetRealFontName(true, true, false);
    FontaroFontManagerBase* fonts = Fonts();
    uint32_t menuId = 0;
    if (code <= 255) {
        if (fonts)
            menuId = fonts->GetFontMenuID(fonts->LookupFont(name));
        auto it = ChainMap().find(menuId);
        // Each word holds 32 characters in its low half. Code 65 is word 1, bit 1; code 255 is
        // word 6, bit 31, the last of the seven words. A set bit means no substitute is needed,
        // hence the empty name.
        if (it != ChainMap().end() && (it->second[(code - 32) / 32] >> (code % 32) & 1))
            return CString();
    }
    CharMetrics& metrics = SharedCharMetrics();
    metrics.SetFontName(name.GetString(), 72, style->bold ? 700 : 400, style->italic != 0,
                        IsVertical() && style->ideographic != 0, 0);
    CString found;
    const bool has = metrics.GetChainFontName(code, found);
    // Only a positive answer is remembered; after a negative one the metrics are asked again next
    // time.
    if (has && code < 256) {
        ChainBits& bits = ChainMap()[menuId];
        bits[(code - 32) / 32] |= uint64_t(1) << (code % 32);
    }
    return found;
}

void CPicText::GetKernTable(const CTextStyle* style, int size, KERNINGPAIR*& pairs, int& count)
{
    // Set before anything else, so a null style leaves the caller with no table and a count of 0.
    pairs = nullptr;
    count = 0;
    if (!style)
        return;
    CharMetrics& metrics = SharedCharMetrics();
    metrics.SetFontName(style->GetRealFontName(true, true, false).GetString(), size, style->bold ? 700 : 400,
                        style->italic != 0, style->orientation == 1 && style->ideographic != 0, 0);
    metrics.GetKernTable(pairs, count);
}

void CPicText::ApplyUniGlyphRangesAndIncludedChars(CDocumentModel* doc)
{
    FontaroFontManagerBase* fonts = FontaroFontManagerBase::PeekInstance();
    // The final return is left out unless it is the only character, so its style does not bring in
    // a font the visible text lacks.
    const int end = nGlyphs > 1 ? nGlyphs - 1 : nGlyphs;
    int i = 0;
    while (i < end) {
        const int index = glyphs[size_t(i)].styleIndex;
        CTextStyle& style = styles[size_t(index)];
        CString shared;
        CFontElem* item = nullptr;
        // A shared font is looked up by its shared name, any other by the style itself. Serialize
        // calls this on loading, before it empties the two strings passed on here.
        if (fonts && fonts->IsSharedFont(style.fontKey, shared))
            item = CFontElem::FindFontElem(doc, shared);
        else
            item = CFontElem::FindFontElemForStyle(doc, &style);
        if (item)
            item->ApplyEmbeddedInfoToFontSymbol(uniGlyphRanges, includedChars);
        while (i < end && glyphs[size_t(i)].styleIndex == index)
            ++i;
    }
}

// ---------------------------------------------------------------------------
// Font mappings

void CPicText::UpdateKestoObjectFontMappings(CDocumentModel* doc, CFontMap* map)
{
    if (!doc || !map || styles.empty())
        return;
    std::vector<bool> seen(styles.size(), false);
    bool relayout = false;
    FontaroFontManagerBase* fonts = Fonts();
    for (int i = 0; i < nGlyphs; ++i) {
        const int index = glyphs[size_t(i)].styleIndex;
        if (index < 0 || size_t(index) >= styles.size() || seen[size_t(index)])
            continue;
        // Marked before the checks, so each style is examined once however many runs use it.
        seen[size_t(index)] = true;
        const CTextStyle& style = styles[size_t(index)];
        // A key of 0 means that the font was not found; the name kept in the style is what gets
        // reported.
        if (style.fontKey == 0) {
            map->MarkMissingFont(style.missingFontName);
            relayout = true;
            continue;
        }
        CString shared;
        if (!fonts || !fonts->IsSharedFont(style.fontKey, shared))
            continue;
        relayout = true;
        if (CFontElem* item = CFontElem::FindFontElem(doc, shared)) {
            // The item exists, but the font it stands for may itself be missing, and then that
            // font's name is reported, not the item's.
            if (const CTextStyle* own = item->GetTextStyle(); own && own->fontKey == 0)
                map->MarkMissingFont(own->GetFontName());
        } else {
            map->MarkMissingFont(shared);
        }
    }
    if (relayout)
        LayOutAgain();
}

void CPicText::LayOutAgain()
{
    dirtyStart = 0;
    // Only ever widens the dirty range: with 12 characters, -1 (nothing dirty) becomes 12, while
    // 20 stays 20.
    dirtyEnd = dirtyEnd < 0 ? nGlyphs : std::max(dirtyEnd, nGlyphs);
    needCompose = true;
    SetEffectBitmapDirty(true);
    Invalidate(kInvalidateSelf);
}

// ---------------------------------------------------------------------------
// The font items the styles name, in copies and pastes

// In the shape object's media code.
void PackFoldersForCopy(CDocumentModel* doc, CLibraryItem* item, TVectorOfLibraryFolders* folders,
                        const TLibraryItemID& id);

void CPicText::GetFontSymbolsReferencedInStyles(TVectorOfLibraryItems* items)
{
    if (!items || nGlyphs <= 0 || !theClipContext)
        return;
    CDocumentPage* page = OwnerPage();
    // A temporary page, or a document without a library controller, yields no items, and the
    // caller's list is left as it was.
    if (!page || page->IsTemporary() || !GetLibraryController(page->GetDocModel()))
        return;
    ForEachStyleRun(glyphs, nGlyphs, [&](int index) {
        if (index < 0 || size_t(index) >= styles.size())
            return;
        const CTextStyle& style = styles[size_t(index)];
        for (CFontElem* item : CFontElem::FindSharedFontElems(style.document, style.GetFontName()))
            items->push_back(item);
    });
}

CLibraryItem* CPicText::FindInLibrary()
{
    TVectorOfLibraryItems items;
    GetFontSymbolsReferencedInStyles(&items);
    return items.empty() ? nullptr : items.front();
}

void CPicText::SelectLibraryItemsUsedInTree(TVectorOfLibraryItems* items, TVectorOfLibraryFolders* folders,
                                            const TLibraryItemID& id)
{
    TVectorOfLibraryItems used;
    GetFontSymbolsReferencedInStyles(&used);
    for (CLibraryItem* item : used) {
        // Skipping selected items also handles repeats: the list has an entry per run, so a font
        // used in two runs is there twice.
        if (!item || item->IsSelected())
            continue;
        item->Select(true);
        if (items)
            items->push_back(item);
        if (folders)
            PackFoldersForCopy(item->GetDocModel(), item, folders, id);
    }
}

bool CPicText::SwapMedia(CDocumentModel* doc, bool flag)
{
    CClipContext* clip = theClipContext;
    if (!clip || nGlyphs <= 0)
        return CPicObj::SwapMedia(doc, flag);
    bool shared = false;
    ForEachStyleRun(glyphs, nGlyphs, [&](int index) {
        if (index < 0 || size_t(index) >= styles.size())
            return;
        CTextStyle& style = styles[size_t(index)];
        // The style is moved to the destination document before its font name is asked for, while
        // the items to read are then sought in the document passed in.
        style.document = clip->GetDestModel();
        const CString name = style.GetFontName();
        // A trailing "*" marks the name of a shared font. The empty test must come first, as
        // back() needs a character.
        if (name.IsEmpty() || name.Str().back() != u'*')
            return;
        shared = true;
        for (CFontElem* item : CFontElem::FindSharedFontElems(doc, name))
            clip->ReadFont(item);
    });
    // Laid out where it was read (the clipboard's document), a text in a
    // shared font is measured again in the item of that name the paste's
    // document uses from now on (its own one where the paste kept it).
    if (shared)
        LayOutAgain();
    return CPicObj::SwapMedia(doc, flag);
}

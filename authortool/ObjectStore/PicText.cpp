// The classic text object: construction, the style table, the edit flags
// and their setters, undo, and the run stream of undo and the clipboard.
#include "ObjectStore/PicText.h"
#include "Geometry/ChangeClock.h"
#include "ObjectStore/PicText_p.h"

#include <algorithm>
#include <unordered_map>

#include "FontManagement/FontManagerBase.h"
#include "ObjectStore/KsaVersion.h"
#include "ObjectStore/PersistentData.h"
#include "Utility/Language.h"
#include "Utility/MultiByteText.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

// Keeps a text as characters that point by index into one table of styles, and changes, records
// and restores both. A setter calls SaveUndo before it touches a field, then changes the field
// and, where needed, restyles the characters and marks them for a new layout. Restyling never
// edits a table entry in place for one character: it copies the entry, changes the copy and asks
// FindStyle for an index. An undo item holds the plain fields by value and the characters as the
// stream SaveStream writes, and Apply feeds that stream back through ReadStream. ReadStream ends
// by restyling according to editFlags, so the flags must be right before characters are read.
IMPLEMENT_SERIAL(CPicText, CPicObj, 1)

using namespace pictext_detail;

namespace {


// Windows code page 1252 positions to Mac OS Roman, for the bytes 0x80 to
// 0xFF of older multibyte runs.
constexpr uint8_t kWin2MacTable[128] = {
    222, 223, 226, 196, 227, 201, 160, 224, 246, 228, 186, 220, 206, 173, 179, 178, 176, 212, 213, 210, 211, 165,
    248, 209, 247, 170, 249, 221, 207, 240, 218, 217, 202, 193, 162, 163, 219, 180, 245, 164, 172, 169, 187, 199,
    194, 208, 168, 195, 161, 177, 250, 254, 171, 181, 166, 225, 252, 255, 188, 200, 197, 253, 251, 192, 203, 231,
    229, 204, 128, 129, 174, 130, 233, 131, 230, 232, 237, 234, 235, 236, 198, 132, 241, 238, 239, 205, 133, 215,
    175, 244, 242, 243, 134, 183, 184, 167, 136, 135, 137, 139, 138, 140, 190, 141, 143, 142, 144, 145, 147, 146,
    148, 149, 182, 150, 152, 151, 153, 155, 154, 214, 191, 157, 156, 158, 159, 189, 185, 216};

} // namespace

// Set by the document reader from a document's header: older multibyte text
// is then taken as it stands.
bool gSuppressMapping = false;

// One table serves both directions. Forward it is indexed: 0x80 gives entry 0, which is 222.
// Backward it is searched: 222 is found at i = 0 and gives 0x80 again.
unsigned short CPicText::MapSingleChar(unsigned short ch, bool macToWin)
{
    // Codes outside this range pass through unchanged, which also keeps the index ch - 0x80 within
    // the 128 entries.
    if (ch < 0x80 || ch > 0xFF)
        return ch;
    if (!macToWin)
        return kWin2MacTable[ch - 0x80];
    for (int i = 0; i < 128; ++i)
        if (kWin2MacTable[i] == ch)
            return static_cast<unsigned short>(0x80 + i);
    return ch;
}

SRGB CPicText::s_selectedTextColour{{0xFF, 0xFF, 0xFF, 0xFF}};
SRGB CPicText::s_selectedTextBackground{{0xD7, 0x78, 0x33, 0xFF}};

// The text starts with its closing return, so the glyph list is never empty and StyleOf(0) is
// valid from the start. That return needs a style index, so the default style is put in the table
// first. The dirty range 0 to 1 covers this one character, and needCompose leaves its layout to
// the first geometry query.
CPicText::CPicText(signed char recordUndo)
    : CPicObj(recordUndo != 0), CAccessibleInfo(this), GraphicEffectInstance(this)
{
    AddCapabilities(kSupportsFilters);
    m_effects = this;
    MatrixIdentity(&matrix);
    CTextStyle style;
    style.SetDefault(true);
    const int index = FindStyle(&style);
    CTextChar end;
    end.ch = kReturn;
    end.styleIndex = int16_t(index);
    glyphs.push_back(end);
    nGlyphs = 1;
    dirtyStart = 0;
    dirtyEnd = 1;
    needCompose = true;
}

void CPicText::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCPicText(this);
}

void CPicText::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCPicText(this);
}

CPicText::~CPicText()
{
    // The pointer refers to this same object, so it is cleared before the base class destructors
    // run.
    m_effects = nullptr;
}

// ---------------------------------------------------------------------------
// Derived values

void CPicText::MakeFrameRectValid(SRECT& r)
{
    // The lower edges are clamped first because the upper limits are counted from them. With xmin
    // -200000 and xmax 300000, xmin becomes -115200 and xmax becomes 0, a width of 115200. With
    // xmin 50000 and xmax 300000, xmax first becomes 165200 and then 115200. An upper edge below
    // its lower edge is left that way here.
    r.xmin = std::clamp<SCOORD>(r.xmin, -115200, 115200);
    r.ymin = std::clamp<SCOORD>(r.ymin, -115200, 115200);
    r.xmax = std::min<SCOORD>(r.xmax, r.xmin + 115200);
    r.ymax = std::min<SCOORD>(r.ymax, r.ymin + 115200);
    r.xmax = std::min<SCOORD>(r.xmax, 115200);
    r.ymax = std::min<SCOORD>(r.ymax, 115200);
}

void CPicText::MakeStoredFrameRectValid(SRECT& r)
{
    MakeFrameRectValid(r);
    r.xmax = std::max(r.xmax, r.xmin);
    r.ymax = std::max(r.ymax, r.ymin);
}

// kReadOnly counts only together with kEditable; alone it still gives static text.
int CPicText::GetTextType() const
{
    if (!(editFlags & kEditable))
        return textStatic;
    return (editFlags & kReadOnly) ? textDynamic : textInput;
}

// kMultiline is tested first, so kPassword has no effect on a multiline field, and kWordWrap has
// none on a single-line one. The numbers are those SetLineType takes.
int CPicText::GetLineType() const
{
    if (editFlags & kMultiline)
        return (editFlags & kWordWrap) ? 1 : 2;
    return (editFlags & kPassword) ? 3 : 0;
}

int CPicText::GetTextOrientation()
{
    if (!IsVertical())
        return 0;
    return IsFlowReversed() ? 2 : 1;
}

// The first character answers for the whole text.
bool CPicText::IsFlowReversed() const
{
    return nGlyphs > 0 && StyleOf(0).flowReversed == 1;
}

void CPicText::GetSelection(int* start, int* end) const
{
    if (start)
        *start = selStart;
    if (end)
        *end = selEnd;
}

// The pointer leads into the shared table: a change through it reaches every character with the
// same index, and it is valid only until the table grows.
CTextStyle* CPicText::GetStyleForIndex(int i)
{
    if (i < 0 || i >= nGlyphs)
        return nullptr;
    return &styles[size_t(glyphs[size_t(i)].styleIndex)];
}

void CPicText::GetExtent(SRECT* out)
{
    if (out)
        *out = visibleBounds;
}

// ---------------------------------------------------------------------------
// The style table

int CPicText::FindStyle(const CTextStyle* style)
{
    // The whole table is searched for an equal style before a free slot is used. With slot 2 free
    // and an equal style in slot 5 the answer is 5, so no second copy is made in slot 2.
    int freeSlot = -1;
    for (size_t i = 0; i < styles.size(); ++i) {
        if (!(styles[i].styleBits & CTextStyle::kInUse)) {
            if (freeSlot < 0)
                freeSlot = int(i);
            continue;
        }
        if (styles[i].IsExactMatch(style))
            return int(i);
    }
    if (freeSlot >= 0) {
        styles[size_t(freeSlot)] = *style;
        styles[size_t(freeSlot)].styleBits |= CTextStyle::kInUse;
        return freeSlot;
    }
    // Growing the vector can move all entries, so pointers and references into the table, such as
    // those from StyleOf or GetStyleForIndex, must not be kept across a call.
    styles.push_back(*style);
    styles.back().styleBits |= CTextStyle::kInUse;
    return int(styles.size() - 1);
}

namespace {

// Gives each character a copy of its style changed by `change`, with the
// chain font of that character, shared by every character of the same old
// style and code.
template <class Change>
void RestyleEachCharacter(CPicText& text, Change change)
{
    // The chain font depends on the character code as well as the style, so both make up the key:
    // style 3 with code 0x41 gives 0x00030041. The index goes through uint16_t so that a sign
    // could not spread over the upper bits. Each pair is worked out once, and later characters
    // with it take the stored index.
    std::unordered_map<uint32_t, int> done;  // (old index, code) -> new index
    for (int i = 0; i < text.nGlyphs; ++i) {
        CTextChar& g = text.glyphs[size_t(i)];
        const uint32_t key = uint32_t(uint16_t(g.styleIndex)) << 16 | g.ch;
        auto it = done.find(key);
        if (it != done.end()) {
            g.styleIndex = int16_t(it->second);
            continue;
        }
        // A copy is needed because characters further on may still use the old entry, and because
        // FindStyle may move the table.
        CTextStyle copy = text.styles[size_t(g.styleIndex)];
        // The style's cached document may be one the text was copied from
        // (a symbol made from it, a paste) and be gone: the text's own.
        copy.document = text.OwnerModel();
        change(copy);
        // This comes after the change, since the chain font is chosen for the style as changed.
        copy.SetChainFont(text.GetChainFontName(g.ch, &copy));
        const int index = text.FindStyle(&copy);
        done.emplace(key, index);
        g.styleIndex = int16_t(index);
    }
}

} // namespace

// Editable text is given one look: all characters take the first one's attributes, then those of
// `style` under `mask`. Static text keeps its own styles except for the rendering settings. Text
// rendered as HTML is left alone in both cases. The flag setters pass null and 0, which evens out
// editable text and does nothing to static text.
void CPicText::DoApplyTextTypeStyle(const CTextStyle* style, int mask)
{
    if (nGlyphs <= 0)
        return;
    const bool html = (editFlags & kRenderAsHTML) != 0;
    if (IsEditable()) {
        if (html)
            return;
        // Held by value, because the entry it comes from may move while FindStyle adds styles.
        const CTextStyle first = StyleOf(0);
        RestyleEachCharacter(*this, [&](CTextStyle& copy) {
            // The first character's attributes go on before `style`; in the other order they would
            // overwrite what the caller asked for.
            copy.Apply(&first, long(kAllAttributes));
            if (style)
                copy.Apply(style, long(mask));
        });
        InvalidateCharacters();
        return;
    }
    if (!(mask & (CTextStyle::kAliasText | CTextStyle::kAntiAlias)) || !style || html)
        return;
    CTextStyle applied = *style;
    // A style can carry both settings, but only one is to be applied. If the mask names
    // kAntiAlias, also when it names both, aliasText gives way; otherwise the anti-alias mode
    // does.
    if (applied.antiAlias.mode != 0 && applied.aliasText) {
        if (mask & CTextStyle::kAntiAlias)
            applied.aliasText = 0;
        else
            applied.antiAlias.mode = 0;
    }
    // Static text shares only its rendering settings among all characters;
    // the other attributes stay with the characters they were given to.
    const long shared = long(mask) & long(CTextStyle::kAliasText | CTextStyle::kAntiAlias);
    RestyleEachCharacter(*this, [&](CTextStyle& copy) {
        copy.Apply(&applied, shared);
    });
    InvalidateCharacters();
}

void CPicText::DoApplyFontChains()
{
    for (CTextStyle& s : styles)
        s.chainFontKey = 0;
    // The empty change still has an effect: each copy gets the text's own document and a newly
    // looked-up chain font for its character.
    RestyleEachCharacter(*this, [](CTextStyle&) {});
}

bool CPicText::ContainsOnlyGenericFonts()
{
    if (Empty())
        return true;
    // Neighbouring characters with one style are tested once; -1 equals no table index, so the
    // first character is always tested. Only styles that characters use count, not unused entries
    // left in the table.
    int previous = -1;
    for (int i = 0; i < nGlyphs; ++i) {
        const int index = glyphs[size_t(i)].styleIndex;
        if (index == previous)
            continue;
        previous = index;
        const CTextStyle& s = styles[size_t(index)];
        if (s.IsSharedFont())
            return false;
        if (!IsGenericFontName(s.GetRealFontName(true, false, false)))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Flags and setters

bool CPicText::EditTextFlagsAllowed(uint32_t bits) const
{
    // One forbidden bit refuses the whole set. Static text refuses kPassword through
    // kHasIncludedChars and kRenderAsHTML (0xBFFC). Dynamic text refuses kPassword,
    // kSelectableStatic and kDeviceFonts (0x30004). Input text refuses kNotSelectable and the same
    // two static-text flags (0x30080).
    switch (GetTextType()) {
    case textStatic:
        return (bits & 0xBFFC) == 0;
    case textDynamic:
        return (bits & 0x30004) == 0;
    default:
        return (bits & 0x30080) == 0;
    }
}

bool CPicText::StyleFlagsAllowed(uint32_t mask)
{
    // The answer holds for the current text type only, and for static text also for its current
    // direction.
    switch (GetTextType()) {
    case textDynamic:
        return (mask & 0x470080) == 0;
    case textInput:
        return (mask & 0x4F0280) == 0;
    default:
        return IsVertical() ? (mask & 0x80200) == 0 : (mask & 0x40000) == 0;
    }
}

void CPicText::SetFlags(uint32_t flags)
{
    // The characters are recorded too, because the restyling below can replace the styles of
    // editable text. It has to happen while editFlags still has its old value.
    SaveUndo(true);
    editFlags = flags;
    changeclock::Tick();
    DoApplyTextTypeStyle(nullptr, 0);
}

void CPicText::SetEditTextFlags(uint32_t bits, bool set)
{
    SaveUndo(true);
    if (set)
        editFlags |= bits;
    else
        editFlags &= ~bits;
    changeclock::Tick();
    // This reads the flags just set. Turning kEditable on for static text in several styles
    // therefore gives all of it the first character's attributes, unless it is rendered as HTML.
    DoApplyTextTypeStyle(nullptr, 0);
    bool measure = false;
    // 0x5C is kPassword, kWordWrap, kMultiline and kBorder. The test looks at the bits named by
    // the caller, whether or not their values changed.
    if (bits & 0x5C) {
        Invalidate(1);
        measure = true;
    } else if (!set && (bits & kEditable)) {
        measure = true;
    }
    // The type is the one after the change, so clearing kEditable together with kSelectableStatic
    // takes this branch.
    if (GetTextType() == textStatic) {
        if (bits & kSelectableStatic) {
            Invalidate(1);
            measure = true;
        }
        if (bits & kDeviceFonts)
            measure = true;
    }
    if (measure)
        InvalidateCharacters();
}

// Any value other than dynamic or input gives static text. The calls below each ask for undo, but
// SaveUndo records only once per transaction for the same kind of request. kMultiline and
// kWordWrap are not touched, so a field keeps them through a change of type.
void CPicText::SetTextType(int type)
{
    if (type == textDynamic || type == textInput) {
        CTextStyle style;
        style.SetDefault(true);
        style.characterPosition = 0;
        style.letterSpacing = StyleOf(0).letterSpacing;
        style.autoKern = StyleOf(0).autoKern;
        if (type == textDynamic) {
            SetEditTextFlags(kNotSelectable, true);
            // Both bits are set in one call, so static text does not pass through the input type
            // on its way to dynamic.
            SetEditTextFlags(kEditable | kReadOnly, true);
            SetEditTextFlags(kPassword | kSelectableStatic, false);
            SetMaxLength(0);
            ApplyStyle(&style, 0x300E0, false);
        } else {
            SetEditTextFlags(kEditable, true);
            SetEditTextFlags(kReadOnly | kNotSelectable | kSelectableStatic, false);
            style.url = CString();
            style.target = CString();
            ApplyStyle(&style, 0x302E0, false);
        }
    } else {
        // Once kEditable is cleared, the restyling inside the setter leaves the characters as they
        // are, so the text keeps the look it had as a field.
        SetEditTextFlags(kEditable | kReadOnly | kPassword | kRenderAsHTML | kSelectableStatic, false);
        SetEditTextFlags(kNotSelectable, true);
        SetMaxLength(0);
        SetVariable(CString());
    }
    Invalidate(1);
    InvalidateCharacters();
}

void CPicText::SetMaxLength(uint16_t length)
{
    SaveUndo(false);
    maxLength = length;
}

bool CPicText::SetLineType(int lineType)
{
    uint32_t bits = 0;
    if (lineType == 3)
        bits = kPassword;
    else if (lineType == 2)
        bits = kMultiline;
    else if (lineType == 1)
        bits = kMultiline | kWordWrap;
    const int type = GetTextType();
    // 0x1C is kPassword, kWordWrap and kMultiline, so static text accepts only line type 0. Both
    // refusals come before any change, so false means that nothing was altered or recorded. An
    // unknown line type has no bits and is treated as 0.
    if (type == textStatic && (bits & 0x1C))
        return false;
    if (type == textDynamic && (bits & kPassword))
        return false;
    SetEditTextFlags(kMultiline, lineType == 1 || lineType == 2);
    SetEditTextFlags(kWordWrap, lineType == 1);
    SetEditTextFlags(kPassword, lineType == 3);
    Invalidate(1);
    InvalidateCharacters();
    return true;
}

void CPicText::SetOrientation(int orientation)
{
    CTextStyle style;
    style.SetDefault(true);
    // Values 1 and 2 are both vertical, and 2 also reverses the flow. GetTextOrientation reads the
    // pair back as the same number; any other value gives horizontal text.
    style.orientation = orientation == 1 || orientation == 2 ? 1 : 0;
    style.flowReversed = orientation == 2 ? 1 : 0;
    ApplyStyle(&style, 0x30000, false);
}

void CPicText::SetIncludedChars(const CString& chars)
{
    SaveUndo(false);
    includedChars = chars;
    HandEmbeddingToFontItems();
}

void CPicText::SetUniGlyphRanges(const CString& ranges, bool embedVariants)
{
    SaveUndo(false);
    uniGlyphRanges = ranges;
    embedVariantGlyphs = embedVariants ? 1 : 0;
    HandEmbeddingToFontItems();
}

void CPicText::HandEmbeddingToFontItems()
{
    // The font items of editable text keep its embedding choices, in the
    // same step, so that both document formats keep them.
    if (!IsEditable() || (uniGlyphRanges.IsEmpty() && includedChars.IsEmpty()))
        return;
    if (CDocumentModel* doc = OwnerModel())
        ApplyUniGlyphRangesAndIncludedChars(doc);
}

void CPicText::SetVariable(const CString& name)
{
    SaveUndo(false);
    variable = name;
}

// Records undo, unlike SetStringIdDirect, which only assigns.
void CPicText::SetStringId(const CString& id)
{
    SaveUndo(false);
    stringId = id;
}

void CPicText::SetInstanceName(const CString& name)
{
    SaveUndo(false);
    instanceName = name;
}

// ---------------------------------------------------------------------------
// Undo

void CPicText::SaveUndo(bool withText)
{
    // Without an open transaction, or with undo disabled, the change simply goes unrecorded.
    CUndoTransaction* open = CUndoTransaction::theUndo;
    if (!open || CUndoTransaction::m_undoDisabled)
        return;
    const uint32_t id = uint32_t(CUndoTransaction::theUndoId);
    // An object adds at most two items to one transaction: one without the characters and, if a
    // later change needs them, one with them. With id 7, undoStamp 7 and textUndoStamp 3,
    // SaveUndo(false) returns here while SaveUndo(true) records. An item with text covers both
    // kinds of later request.
    if (undoStamp == id && (!withText || textUndoStamp == id))
        return;
    auto* item = new CPicTextUndoItem(this, withText);
    SaveUndoForGraphicEffectInstance(item);
    if (withText)
        textUndoStamp = id;
    open->AddItem(item);
    undoStamp = id;
}

// The fields are copied by value, but the object is held by a plain pointer, so it must still
// exist whenever the item is applied. For text that is not editable, scrollable is recorded as 0.
CPicTextUndoItem::CPicTextUndoItem(CPicText* object, bool withText)
    : m_object(object),
      m_matrix(object->matrix),
      m_frameRect(object->frameRect),
      m_autoExpand(object->autoExpand),
      m_selStart(object->selStart),
      m_selEnd(object->selEnd),
      m_withText(withText),
      m_editFlags(object->editFlags),
      m_maxLength(object->maxLength),
      m_variable(object->variable),
      m_includedChars(object->includedChars),
      m_uniGlyphRanges(object->uniGlyphRanges),
      m_embedVariantGlyphs(object->embedVariantGlyphs),
      m_scrollable(object->IsEditable() && object->scrollable ? object->scrollable : 0),
      m_instanceName(object->instanceName),
      m_stringId(object->stringId)
{
    if (withText) {
        m_text = new CMemFile(256);
        CArchive ar(m_text, CArchive::store);
        // The closing return is left out, because Apply keeps the one in the object and inserts
        // the stream before it. UTF-16 is used so that no code passes through a code page.
        object->SaveStream(ar, 0, object->nGlyphs - 1, true);
        // Closing ends the writing, so that Apply can later open the same memory file for loading.
        ar.Close();
    }
}

CPicTextUndoItem::~CPicTextUndoItem()
{
    delete m_text;
}

void CPicTextUndoItem::Apply()
{
    CPicText* o = m_object;
    // Comes before any change, while the object still has the place and size it is about to leave.
    o->Invalidate(1);
    // Records the present state in the open transaction before it is overwritten, which is what
    // makes the step reversible. SetInstanceName below asks for undo again and finds the object
    // already stamped.
    o->SaveUndo(m_withText);
    o->matrix = m_matrix;
    o->frameRect = m_frameRect;
    o->autoExpand = m_autoExpand;
    o->InvalidateCharacters();
    o->SetInstanceName(m_instanceName);
    // The flags must be back before the characters. ReadStream ends with DoApplyTextTypeStyle, and
    // with kEditable left over from the newer state it would give restored static text a single
    // style.
    o->editFlags = m_editFlags;
    changeclock::Tick();
    o->maxLength = m_maxLength;
    o->variable = m_variable;
    o->includedChars = m_includedChars;
    o->uniGlyphRanges = m_uniGlyphRanges;
    o->embedVariantGlyphs = m_embedVariantGlyphs;
    o->scrollable = m_scrollable;
    o->stringId = m_stringId;
    if (m_withText && m_text) {
        // Selects everything but the closing return, so clearing leaves just that, and ReadStream
        // then inserts at the start.
        o->SetSelection(0, o->nGlyphs - 1);
        o->ClearSelection();
        // The file position is at the end after writing or after an earlier Apply.
        m_text->SeekToBegin();
        CArchive ar(m_text, CArchive::load);
        o->ReadStream(ar, true);
    }
    // Recorded positions are held to the text as it now is; the last one allowed is just before
    // the closing return.
    const int last = std::max(0, o->nGlyphs - 1);
    const int start = std::clamp(m_selStart, 0, last);
    const int end = std::clamp(m_selEnd, 0, last);
    if (start != o->selStart || end != o->selEnd)
        o->Invalidate(2);
    o->selStart = o->selAnchor = start;
    o->selEnd = end;
    // The remembered column and the pending caret style belong to the caret position that was just
    // replaced.
    o->goalX = CPicText::kNoGoal;
    o->caretStyle = -1;
    ApplyGraphicEffectInstanceUndoItem();
    o->SetEffectBitmapDirty(true);
}

// ---------------------------------------------------------------------------
// The run stream

void CPicText::SaveStream(CArchive& ar, int first, int count, bool unicode)
{
    // The range is cut to the text: with 10 characters, first 8 and count 5 write characters 8 and
    // 9. A negative count writes no run, only the end marker.
    first = std::clamp(first, 0, nGlyphs);
    const int end = std::clamp(first + std::max(count, 0), first, nGlyphs);
    // For archives of version 7 and below, Unicode runs of editable text are written without
    // letter spacing and kerning. Only the local copy of the style is changed.
    const bool plainRuns = IsEditable() && CKsaVersion::GetKsaVersionForStore(ar) <= 7;
    int i = first;
    while (i < end) {
        const int index = glyphs[size_t(i)].styleIndex;
        CTextStyle style = styles[size_t(index)];
        if (unicode) {
            int j = i;
            // Long runs are split, and each part repeats the style: 1000 characters in one style
            // become runs of 512 and 488.
            while (j < end && glyphs[size_t(j)].styleIndex == index && j - i < 512)
                ++j;
            if (plainRuns) {
                style.letterSpacing = 0;
                style.autoKern = 0;
            }
            ar << uint16_t(j - i);
            style.Serialize(ar);
            for (int k = i; k < j; ++k)
                ar << uint16_t(glyphs[size_t(k)].ch);
            i = j;
        } else {
            std::vector<uint8_t> bytes;
            int j = i;
            // Here the limit and the count are in bytes, not characters. The size is tested before
            // a character is added, so a two-byte one at 511 makes 513, still within the 514 that
            // ReadStream accepts.
            while (j < end && glyphs[size_t(j)].styleIndex == index && bytes.size() < 512) {
                const unsigned short mb = UTFMap::WideWordToMBWord(-1, glyphs[size_t(j)].ch, false);
                if (mb < 256) {
                    bytes.push_back(uint8_t(mb));
                } else {
                    bytes.push_back(uint8_t(mb >> 8));
                    bytes.push_back(uint8_t(mb & 0xFF));
                }
                ++j;
            }
            ar << uint16_t(bytes.size());
            style.Serialize(ar);
            ar.Write(bytes.data(), bytes.size());
            i = j;
        }
    }
    ar << uint16_t(0);
}

void CPicText::ReadStream(CArchive& ar, bool)
{
    CTextStyle working;
    std::vector<char16_t> units;
    for (;;) {
        // The count is read as raw bytes so that data ending cleanly between runs can be told from
        // data cut inside a count.
        uint8_t countBytes[2];
        const size_t got = ar.Read(countBytes, 2);
        if (got == 0)
            break;  // the data ended where a run could start: as the end marker
        if (got < 2)
            AfxThrowArchiveException(CArchiveException::endOfFile);
        // Low byte first: 0x2C 0x01 is 300.
        const int count = countBytes[0] | countBytes[1] << 8;
        if (count == 0)
            break;
        // Checked before anything is sized by the count. An exception here or further down leaves
        // the runs already inserted in the text and skips the two closing calls.
        if (count > 514)
            AfxThrowArchiveException(CArchiveException::genericException);
        working.Serialize(ar);
        working.charSet = CTextStyle::GetCharSetFromFontName(working.GetRealFontName(false, true, false));
        units.clear();
        // This is a static member describing the last style read, so it must be tested before
        // another style is read.
        if (CTextStyle::lastStyleReadWasUnicode) {
            units.resize(size_t(count));
            for (int k = 0; k < count; ++k) {
                uint16_t unit;
                ar >> unit;
                units[size_t(k)] = char16_t(unit);
            }
            InsertValidWideChars(units.data(), count, FindStyle(&working));
        } else {
            std::vector<char> bytes(static_cast<size_t>(count), '\0');
            ar.ReadExact(bytes.data(), bytes.size());
            // Bytes from 0x80 up are moved to their Mac positions before the conversion to UTF-16,
            // unless the document's header said to take them as they are.
            if (!gSuppressMapping)
                for (char& b : bytes)
                    if (static_cast<unsigned char>(b) >= 0x80)
                        b = char(kWin2MacTable[static_cast<unsigned char>(b) - 0x80]);
            units.resize(size_t(count) + 1);
            const int made = CUTFConversion::MBCharToWideChar(bytes.data(), count, units.data(), count, -1);
            // Two-byte characters make fewer units than bytes, so the buffer shrinks to what was
            // made; a negative result becomes no characters.
            units.resize(size_t(std::clamp(made, 0, count)));
            InsertValidChars(units.data(), int(units.size()), FindStyle(&working));
        }
    }
    // The runs arrive with the fonts and styles of their source. First each character gets a chain
    // font for this document, then editable text is brought to the style of its first character,
    // so a paste in several styles does not leave a field mixed.
    DoApplyFontChains();
    DoApplyTextTypeStyle(nullptr, 0);
}

// ----- Accessibility ---------------------------------------------------------------------------

void CPicText::PublishAccessibilityInfo(IAccessibilityMovieOutput* output)
{
    if (!instanceName.IsEmpty() && IsEditable())
        DumpAccessibilityInfo(output, instanceName);
}

CString CPicText::GetAccessibilityScript(int scriptVersion)
{
    CString script;
    // In every other case the caller gets an empty string.
    if (!instanceName.IsEmpty() && IsEditable() && HasAccessibilityInfo(false))
        GetScriptText(&instanceName, script, scriptVersion);
    return script;
}

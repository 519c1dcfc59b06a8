// The Text menu's size, character position, alignment, faux styles and
// letter spacing on the edited text or on every selected text object, as
// one step.
#include <algorithm>
#include <memory>
#include <vector>

#include "AppFramework/SketchView.h"
#include "DrawingTools/TextTool.h"
#include "DrawingTools/Tool.h"
#include "DrawingTools/ToolManager.h"
#include "FontManagement/FontManager.h"
#include "FontManagement/FontManagerBase.h"
#include "History/TransactionDescriptor.h"
#include "History/UndoStep.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/TextBehavior.h"
#include "ObjectStore/TextStyle.h"

namespace {

// The mask for a style that holds throughout: every attribute bit CurrentTextStyle can report is
// set, and differing texts clear bits from it.
constexpr uint32_t kAllSame = 0x1fff7fff;
constexpr int kKindNewStep = 256;
constexpr int kKindNothingRecorded = 3;

// Gives null for a null object and for objects that aren't text, so callers can pass ActiveText()
// or any stage object without a test of their own.
ITextBehavior* TextOf(CPicObj* object)
{
    if (!object || !(object->IsPicText() || object->IsPicVeldsparText()))
        return nullptr;
    return dynamic_cast<ITextBehavior*>(object);
}

// These values only feed the undo step's descriptor. The texts themselves are changed from the
// full CTextStyle, which also has the bold and italic flags.
TextStyleValues ValuesOf(const CTextStyle& style)
{
    TextStyleValues v;
    v.size = style.size;
    v.fontName = style.GetFontName();
    v.letterSpacing = style.letterSpacing;
    v.autoKern = style.autoKern != 0;
    v.characterPosition = style.characterPosition;
    v.alignment = style.alignment;
    return v;
}

} // namespace

// Fills style with the values to show or start from and returns the bits of the attributes that
// agree. Text being edited wins over the selection and reports everything as the same. For a
// selection, style is the first text's: with sizes 240, 240 and 280 it keeps 240, and the third
// text clears the size bit in the result.
uint32_t CSketchView::CurrentTextStyle(CTextStyle& style)
{
    if (ITextBehavior* edited = TextOf(ActiveText())) {
        edited->GetStyle(&style, true);
        return kAllSame;
    }
    uint32_t same = kAllSame;
    bool found = false;
    for (CPicObj* object : GetSelectedStageObjects()) {
        ITextBehavior* text = TextOf(object);
        if (!text) {
            // One selected object that isn't text ends the search, and the defaults below replace
            // whatever was gathered from earlier texts.
            found = false;
            break;
        }
        CTextStyle s;
        const uint32_t own = text->GetStyle(&s, true);
        // The first text becomes the reference, so its own comparison below is with itself.
        if (!found)
            style = s;
        // An attribute stays set only if it is uniform inside this text and also equal to the
        // reference; once cleared, a bit can't come back.
        same &= own & style.Compare(&s);
        found = true;
    }
    if (found)
        return same;
    style = CTextStyle();
    style.SetDefault(true);
    return kAllSame;
}

// The common way into the texts for most formatting commands: mask tells which attributes of style
// to apply. The result says whether text on the stage was addressed; without a page nothing
// happens at all, not even to the text tool.
bool CSketchView::ApplyStyle(CTextStyle& style, int mask)
{
    CDocumentPage* page = GetPage();
    if (!page)
        return false;
    // The targets are gathered before the step starts, because the kind of step depends on whether
    // there are any.
    ITextBehavior* edited = TextOf(ActiveText());
    std::vector<CPicText*> texts;
    if (!edited) {
        for (CPicObj* object : GetSelectedStageObjects()) {
            // Rich text takes its styles from the live stage, not from here.
            if (object->IsPicText())
                if (auto* text = dynamic_cast<CPicText*>(object))
                    texts.push_back(text);
        }
    }
    const bool any = edited || !texts.empty();
    std::unique_ptr<TransactionDescriptor> descriptor(
        TransactionDescriptor::GetApplyStyleDescriptor(ValuesOf(style), mask));
    // The step is run even without a target; it then gets the kind for nothing recorded, and the
    // lambda loops over an empty list.
    RunAsUndoStep(
        page, *descriptor,
        [&] {
            if (edited) {
                edited->ApplyStyle(&style, mask, true);
                return;
            }
            for (CPicText* text : texts)
                text->ApplyStyle(&style, mask, false);
        },
        any ? kKindNewStep : kKindNothingRecorded);
    // New text takes the style too, also when nothing else did.
    if (CKestoToolManager* tools = CKestoToolManager::GetInstance(); tools && tools->Text())
        tools->Text()->ApplyTextStyle(&style, static_cast<uint32_t>(mask), true);
    // Without a target only the text tool has changed, so the stage needs no redraw.
    if (any)
        InvalidateDocRect(nullptr, false, false);
    return any;
}

// Only the font key matters in the style built here; the mask keeps its default size, spacing and
// the rest away from the texts.
void CSketchView::ApplyFontFromMenu(uint32_t id)
{
    FontaroFontManagerBase* fonts = FontaroFontManagerBase::GetInstance();
    if (!fonts)
        return;
    // A family's item stands for the family's own face.
    if (fonts->IsMenuIDFamily(id))
        id = fonts->GetFontMenuID(fonts->GetFontStyleRefFromFamilyMenuID(id));
    CTextStyle style;
    style.SetDefault(true);
    style.StyleSetFontKey(id);
    // The face bits go along only for a font that isn't generic.
    const uint32_t mask = fonts->IsGenericFont(id) ? CTextStyle::kFont : (CTextStyle::kFont | CTextStyle::kRealFaces);
    ApplyStyle(style, static_cast<int>(mask));
}

namespace {

// The face of a font key, if the font manager knows one.
FRFontRef FormatFaceOf(FontaroFontManagerBase* fonts, uint32_t key)
{
    return fonts && key ? fonts->GetFontStyleRefFromMenuID(key) : FRFontRef();
}

// The key of the family's face with the style bits, or 0 without one.
uint32_t FormatFaceWithBits(FontaroFontManagerBase* fonts, const FRFontRef& face, int bits)
{
    FRFontRef turned;
    // The font manager must both agree and fill in a face; otherwise the result is 0, which
    // callers take as leaving the font alone.
    if (!face || !fonts->FontCanAddStyle(face, bits, turned) || !turned)
        return 0;
    return fonts->GetFontMenuID(turned);
}

} // namespace

// The style can be toggled only if the text has a known face, all of it is from one family, that
// family has other faces and one of them fits the toggle. checked is cleared first, so a disabled
// item is never checked.
bool CSketchView::RealFaceStyleEnabled(int which, bool& checked)
{
    checked = false;
    FontaroFontManagerBase* fonts = FontaroFontManagerBase::GetInstance();
    if (!fonts || !HasTextToFormat())
        return false;
    CTextStyle style;
    CurrentTextStyle(style);
    bool sameFamily = false, allHaveStyle = false;
    HasDifferentFontsSelection(sameFamily, which, allHaveStyle);
    const FRFontRef face = FormatFaceOf(fonts, style.StyleGetFontKey());
    if (!face || !sameFamily || !fonts->HasSiblings(face))
        return false;
    FRFontRef toggled;
    if (!fonts->FontCanToggleStyle(face, which, toggled))
        return false;
    // The check mark follows the face in the current style, which for several texts is the first
    // one's.
    checked = (face->GetStyle() & which) != 0;
    return true;
}

// Whether the style is added or removed is settled once for the whole selection; each text then
// looks up its own new face, so texts with different faces keep their other style bits.
void CSketchView::ToggleRealFaceStyle(int which)
{
    FontaroFontManagerBase* fonts = FontaroFontManagerBase::GetInstance();
    CDocumentPage* page = GetPage();
    if (!fonts || !page)
        return;
    CTextStyle style;
    CurrentTextStyle(style);
    bool sameFamily = false, allHaveStyle = false;
    HasDifferentFontsSelection(sameFamily, which, allHaveStyle);
    const FRFontRef face = FormatFaceOf(fonts, style.StyleGetFontKey());
    if (!face)
        return;
    // All of it has the style: it goes; otherwise everything gets it.
    const bool remove = allHaveStyle && (face->GetStyle() & which) != 0;
    // With which as 2, a face with bits 1 becomes 3 when adding, and a face with bits 3 becomes 1
    // when removing.
    auto turn = [&](int bits) { return remove ? (bits & ~which) : (bits | which); };
    // When the family has no such face the style keeps its present key.
    if (const uint32_t key = FormatFaceWithBits(fonts, face, turn(face->GetStyle())))
        style.StyleSetFontKey(key);
    std::unique_ptr<TransactionDescriptor> descriptor(
        TransactionDescriptor::GetApplyStyleDescriptor(ValuesOf(style), CTextStyle::kFont));
    RunAsUndoStep(page, *descriptor, [&] {
        if (ITextBehavior* edited = TextOf(ActiveText())) {
            edited->ApplyStyle(&style, CTextStyle::kFont | CTextStyle::kBold | CTextStyle::kItalic, true);
            return;
        }
        for (CPicObj* object : GetSelectedStageObjects()) {
            if (!object->IsPicText())
                continue;
            auto* text = dynamic_cast<CPicText*>(object);
            if (!text)
                continue;
            // Each text turns its own face.
            CTextStyle own;
            text->GetStyle(&own, false);
            const FRFontRef ownFace = FormatFaceOf(fonts, own.StyleGetFontKey());
            // A text whose family lacks the wanted face is left as it was.
            if (const uint32_t key = ownFace ? FormatFaceWithBits(fonts, ownFace, turn(ownFace->GetStyle())) : 0) {
                own.StyleSetFontKey(key);
                text->ApplyStyle(&own, CTextStyle::kFont, false);
                // The last key applied is remembered here, and the text tool gets it after the
                // step.
                style.StyleSetFontKey(key);
            }
        }
    });
    if (CKestoToolManager* tools = CKestoToolManager::GetInstance(); tools && tools->Text())
        tools->Text()->ApplyTextStyle(&style, CTextStyle::kFont, true);
    InvalidateDocRect(nullptr, false, false);
}

void CSketchView::UpdateFontsMenu(orrin::uisupport::Menu* menu)
{
    // A null menu leaves fonts null too, so the one test below covers both.
    FontaroFontManager* fonts = menu ? FontaroFontManager::GetInstance() : nullptr;
    if (!fonts)
        return;
    // Asked first: a changed font list drops the manager's caches.
    const bool changed = fonts->FontMenuDirty();
    // The menu is refilled only when the font list changed or this view's copy was marked stale;
    // otherwise the existing items stay.
    if (!changed && !m_fontMenuStale)
        return;
    fonts->PopulateTextFontMenu(GetDocument(), menu);
    m_fontMenuStale = false;
}

// An item is checked if it is the current face itself or the family that contains it, so a face
// and its family can both be checked.
bool CSketchView::FontMenuItemChecked(uint32_t id)
{
    FontaroFontManagerBase* fonts = FontaroFontManagerBase::GetInstance();
    if (!fonts)
        return false;
    CTextStyle style;
    CurrentTextStyle(style);
    const uint32_t face = style.StyleGetFontKey();
    if (id == face)
        return true;
    if (!fonts->IsMenuIDFamily(id))
        return false;
    const FRFamilyRef family = fonts->FindFamilyForFont(fonts->GetFontStyleRefFromMenuID(face));
    return fonts->GetFontFamilyMenuID(family) == id;
}

void CSketchView::ApplyTextSize(int points)
{
    CTextStyle style;
    CurrentTextStyle(style);
    // Sizes are stored in twentieths of a point: 12 points become 240. The field has 16 bits, so
    // 3276 points, stored as 65520, is the largest whole size that fits.
    style.size = static_cast<uint16_t>(points * 20);
    ApplyStyle(style, CTextStyle::kSize);
}

// Choosing the position that all the text already has returns it to 0. With a mix of 0 and 1,
// choosing 1 sets 1 everywhere, and choosing it again gives 0.
void CSketchView::ToggleCharacterPosition(int position)
{
    CTextStyle style;
    const uint32_t same = CurrentTextStyle(style);
    const bool already = style.characterPosition == position && (same & CTextStyle::kCharacterPosition);
    style.characterPosition = static_cast<uint8_t>(already ? 0 : position);
    ApplyStyle(style, CTextStyle::kCharacterPosition);
}

void CSketchView::ApplyAlignment(int alignment)
{
    CTextStyle style;
    CurrentTextStyle(style);
    style.alignment = static_cast<uint8_t>(alignment);
    ApplyStyle(style, CTextStyle::kAlignment);
}

// One text among the selected objects is enough here, whereas CurrentTextStyle falls back to
// defaults as soon as another kind of object is selected.
bool CSketchView::HasTextToFormat()
{
    if (TextOf(ActiveText()))
        return true;
    for (CPicObj* object : GetSelectedStageObjects())
        if (TextOf(object))
            return true;
    return false;
}

void CSketchView::ToggleFauxStyle(uint32_t bit)
{
    CTextStyle style;
    const uint32_t same = CurrentTextStyle(style);
    uint8_t& flag = bit == CTextStyle::kBold ? style.bold : style.italic;
    // A mixed selection is turned on as a whole; only a uniform one has its flag flipped.
    flag = (same & bit) ? static_cast<uint8_t>(flag ? 0 : 1) : 1;
    ApplyStyle(style, static_cast<int>(bit));
}

void CSketchView::ApplyKern(int direction)
{
    // One step is half a screen pixel; Reset sets the spacing to 0.
    CTextStyle style;
    CurrentTextStyle(style);
    int mask = CTextStyle::kLetterSpacing;
    if (direction == 0) {
        style.letterSpacing = 0;
    } else {
        // The factor's sign gives the direction and its size the number of steps: with a pixel
        // size of 20, a direction of -3 gives -30. The lower limit of 1 keeps a step from
        // vanishing when the pixel size is 1, as 1 / 2 is 0.
        style.letterSpacing = static_cast<int16_t>(direction * std::max(1, GetDevicePixelSize() / 2));
        // Marks the value as a change to each text's present spacing; Reset goes without it, so
        // its 0 is taken as the spacing itself.
        mask |= CTextStyle::kRelative;
    }
    ApplyStyle(style, mask);
}

bool CSketchView::EnableKernMenuItem()
{
    if (TextOf(ActiveText()))
        return true;
    const std::vector<CPicObj*> selected = GetSelectedStageObjects();
    // The size is tested first because front() needs a list that isn't empty.
    return selected.size() == 1 && TextOf(selected.front());
}

// The limit is on the total length: two selected texts of 600 and 500 give 1100 and refuse the
// live drag, while a selection without text counts 0 and allows it.
bool CSketchView::CanDoHotTextLiveDragForTextPI()
{
    CSketchView* view = GetActiveSketchView() ? GetActiveSketchView() : this;
    if (ITextBehavior* edited = TextOf(view->ActiveText()))
        return edited->GetLength() < 1000;
    int64_t length = 0;
    for (CPicObj* object : view->GetSelectedStageObjects())
        if (ITextBehavior* text = TextOf(object))
            length += text->GetLength();
    return length < 1000;
}

bool CSketchView::SelectionHasVeldspar()
{
    // While a text is edited it alone decides, whatever else is selected.
    if (CPicObj* edited = ActiveText())
        return edited->IsPicVeldsparText();
    for (CPicObj* object : GetSelectedStageObjects())
        if (object->IsPicVeldsparText())
            return true;
    return false;
}

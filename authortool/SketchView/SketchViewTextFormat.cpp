// The Text menu's size, character position, alignment, faux styles and
// letter spacing on the edited text or on every selected text object, as
// one step.
#include <algorithm>
#include <memory>
#include <vector>

#include "SketchView/SketchView.h"
#include "FontManagement/FontManager.h"
#include "FontManagement/FontManagerBase.h"
#include "History/TransactionDescriptor.h"
#include "History/UndoStep.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/TextBehavior.h"
#include "ObjectStore/TextStyle.h"

namespace {

// The full set of attribute bits. CurrentTextStyle starts from it and takes away the bits in which
// the selected texts differ.
constexpr uint32_t kAllSame = 0x1fff7fff;
// The step kinds given to RunAsUndoStep: a step of its own, a preview that records nothing, and a
// live change that joins the step before it.
constexpr int kKindNewStep = 256;
constexpr int kKindNothingRecorded = 3;
constexpr int kKindMergingStep = 263;
// Travels inside a style mask but is no attribute. Each method that takes a mask strips it before
// the mask reaches a text or a descriptor.
constexpr uint32_t kLiveBit = 0x2000000;
constexpr EDIT_TYPE kEditMaxLength = 85;
constexpr EDIT_TYPE kEditTextFlag = 86;
constexpr EDIT_TYPE kEditTextProperty = 87;

// Null for a null object and for anything that is not text, so callers can pass ActiveText()
// without a check and use the result as the test.
ITextBehavior* TextOf(CPicObj* object)
{
    if (!object || !(object->IsPicText() || object->IsPicVeldsparText()))
        return nullptr;
    return dynamic_cast<ITextBehavior*>(object);
}

// Copies the style into plain values for the transaction descriptor, turning the numeric flags
// into true or false.
TextStyleValues ValuesOf(const CTextStyle& style)
{
    TextStyleValues v;
    v.size = style.size;
    v.fontName = style.GetFontName();
    v.color = style.color.all;
    v.bold = style.bold != 0;
    v.italic = style.italic != 0;
    v.letterSpacing = style.letterSpacing;
    v.autoKern = style.autoKern != 0;
    v.characterPosition = style.characterPosition;
    v.url = style.url;
    v.target = style.target;
    v.alignment = style.alignment;
    v.rotation = style.rotation;
    v.orientationMode = style.orientation;
    v.orientationDirection = style.flowReversed != 0;
    v.indent = style.indent;
    v.leftMargin = style.leftMargin;
    v.rightMargin = style.rightMargin;
    v.lineSpacing = style.lineSpacing;
    v.aliasText = style.aliasText != 0;
    return v;
}

// The selected classic texts and, apart, the selected rich texts, in
// selection order.
void SelectedTextsByKind(CSketchView& view, std::vector<CPicText*>& classic, std::vector<CPicObj*>& rich)
{
    for (CPicObj* object : view.GetSelectedStageObjects()) {
        // Rich text is asked for first and kept apart because it takes styles through the service
        // callbacks and not through CPicText.
        if (object->IsPicVeldsparText())
            rich.push_back(object);
        else if (object->IsPicText())
            if (auto* text = dynamic_cast<CPicText*>(object))
                classic.push_back(text);
    }
}

// Rich text takes a style through its properties, on the live stage.
void HandRichTextStyle(const CTextStyle& style, int mask, const std::vector<CPicObj*>& rich)
{
    if (rich.empty())
        return;
    // Until a callback is installed, the selected rich texts simply keep their style.
    if (const auto& hand = CSketchView::RichTextStyle().setTextObjectPropertiesFromStyle)
        hand(style, mask, rich);
}

} // namespace

// One set of callbacks shared by all views, empty until someone fills it. Users test each callback
// before calling it.
CSketchView::RichTextStyleServices& CSketchView::RichTextStyle()
{
    static RichTextStyleServices services;
    return services;
}

// Fills the style and returns the mask of attributes that hold for all the texts read. Classic
// text is read directly each time; rich text is read once for the whole selection and then
// answered from the copy kept in the view.
uint32_t CSketchView::GetFastSelectionTextStyle(ITextBehavior* text, CTextStyle& style)
{
    if (!text)
        return 0;
    CPicObj* object = text->GetPicObj();
    if (!object || !object->IsPicVeldsparText())
        return text->GetStyle(&style, true);
    std::vector<CPicObj*> rich;
    for (CPicObj* selected : GetSelectedStageObjects())
        if (selected->IsPicVeldsparText())
            rich.push_back(selected);
    // A rich text outside the selection is read alone, so the answer always covers the text that
    // was asked about.
    if (std::find(rich.begin(), rich.end(), object) == rich.end())
        rich.assign(1, object);
    // Kept while the same rich texts are selected: a new selection reads
    // its own style.
    if (!m_richStyle || rich != m_richStyleTexts) {
        auto kept = std::make_shared<CTextStyle>();
        kept->SetDefault(true);
        // The kept style outlives this call, so it holds no pointer to a document.
        kept->document = nullptr;
        const auto& read = RichTextStyle().styleOfTexts;
        // Without the callback the kept style is the default one and the mask 0, which tells
        // callers that no attribute is known to be common.
        m_richStyleSame = read ? read(rich, *kept) : 0;
        m_richStyle = std::move(kept);
        m_richStyleTexts = rich;
    }
    style = *m_richStyle;
    return m_richStyleSame;
}

uint32_t CSketchView::CurrentTextStyle(CTextStyle& style)
{
    // An edited rich text container keeps its style on the live stage: it
    // is read from there anew each time, since every edit may change it,
    // and holds only the attributes the stage reports alike.
    if (CPicObj* edited = ActiveText(); edited && edited->IsPicVeldsparText()) {
        // Reset first, so attributes the stage does not report carry defaults and not leftovers
        // from the caller.
        style = CTextStyle();
        style.SetDefault(true);
        const auto& read = RichTextStyle().styleOfTexts;
        return read ? read(std::vector<CPicObj*>{edited}, style) : 0;
    }
    // An edited classic text stands alone, so there is nothing it could differ from and every
    // attribute counts as common.
    if (ITextBehavior* edited = TextOf(ActiveText())) {
        edited->GetStyle(&style, true);
        return kAllSame;
    }
    uint32_t same = kAllSame;
    bool found = false;
    for (CPicObj* object : GetSelectedStageObjects()) {
        // A single selected object that is not text voids what was gathered so far, and the caller
        // gets the default style.
        ITextBehavior* text = TextOf(object);
        if (!text) {
            found = false;
            break;
        }
        CTextStyle s;
        const uint32_t own = text->GetStyle(&s, true);
        // The first text supplies the values and later ones only narrow the mask. With one text at
        // 12 points and the next at 14, the style keeps 12 and the size bit is cleared.
        if (!found)
            style = s;
        same &= own & style.Compare(&s);
        found = true;
    }
    if (found)
        return same;
    // With no usable text the defaults are reported as common, so the toggles treat the answer as
    // uniform.
    style = CTextStyle();
    style.SetDefault(true);
    return kAllSame;
}

// The mask decides which attributes are applied, so the rest of the style may hold anything. The
// result tells whether an existing text was changed; on false the style may still have gone to the
// tools for new text.
bool CSketchView::ApplyStyle(CTextStyle& style, int mask)
{
    CDocumentPage* page = GetPage();
    if (!page)
        return false;
    ITextBehavior* edited = TextOf(ActiveText());
    std::vector<CPicText*> texts;
    std::vector<CPicObj*> rich;
    // An edited text takes the style alone; the selection is not looked at then.
    if (!edited)
        SelectedTextsByKind(*this, texts, rich);
    const bool any = edited || !texts.empty() || !rich.empty();
    // The live bit asks for a step that merges with the one before.
    const bool merging = (static_cast<uint32_t>(mask) & kLiveBit) != 0;
    mask = static_cast<int>(static_cast<uint32_t>(mask) & ~kLiveBit);
    std::unique_ptr<TransactionDescriptor> descriptor(
        TransactionDescriptor::GetApplyStyleDescriptor(ValuesOf(style), mask));
    // Without a text the style only goes to new text: no transaction, the
    // document stays unchanged.
    if (any)
        RunAsUndoStep(
            page, *descriptor,
            [&] {
                if (edited) {
                    edited->ApplyStyle(&style, mask, true);
                    return;
                }
                for (CPicText* text : texts)
                    text->ApplyStyle(&style, mask, false);
                HandRichTextStyle(style, mask, rich);
            },
            merging ? kKindMergingStep : kKindNewStep);
    // New text takes the style too, also when nothing else did.
    if (ViewTools* tools = GetViewTools())
        tools->ApplyTextStyle(&style, static_cast<uint32_t>(mask), true);
    if (any)
        InvalidateDocRect(nullptr, false, false);
    return any;
}

void CSketchView::ApplyFontFromMenu(uint32_t id)
{
    FontaroFontManagerBase* fonts = FontaroFontManagerBase::GetInstance();
    if (!fonts)
        return;
    // A family's item stands for the family's own face.
    if (fonts->IsMenuIDFamily(id))
        id = fonts->GetFontMenuID(fonts->GetFontStyleRefFromFamilyMenuID(id));
    // A default style is enough, as the mask below lets only the font through.
    CTextStyle style;
    style.SetDefault(true);
    style.StyleSetFontKey(id);
    // A generic font leaves out the kRealFaces bit, which goes along with any other font.
    const uint32_t mask = fonts->IsGenericFont(id) ? CTextStyle::kFont : (CTextStyle::kFont | CTextStyle::kRealFaces);
    ApplyStyle(style, static_cast<int>(mask));
}

namespace {

// The face of a font key, if the font manager knows one.
FRFontRef FormatFaceOf(FontaroFontManagerBase* fonts, uint32_t key)
{
    // Key 0 stands for no font and gives an empty reference, the same as a missing font manager.
    return fonts && key ? fonts->GetFontStyleRefFromMenuID(key) : FRFontRef();
}

// The key of the family's face with the style bits, or 0 without one.
uint32_t FormatFaceWithBits(FontaroFontManagerBase* fonts, const FRFontRef& face, int bits)
{
    // Both the answer and the filled-in face are needed. A result of 0 tells callers to keep the
    // font key they have.
    FRFontRef turned;
    if (!face || !fonts->FontCanAddStyle(face, bits, turned) || !turned)
        return 0;
    return fonts->GetFontMenuID(turned);
}

} // namespace

bool CSketchView::RealFaceStyleEnabled(int which, bool& checked)
{
    // Cleared first, so every early return leaves the menu item disabled and unchecked.
    checked = false;
    FontaroFontManagerBase* fonts = FontaroFontManagerBase::GetInstance();
    // Rich text names its faces by family, weight and slant, not by a face
    // of the font menu: these commands have none to turn.
    if (!fonts || !HasTextToFormat() || SelectionHasVeldspar())
        return false;
    CTextStyle style;
    CurrentTextStyle(style);
    bool sameFamily = false, allHaveStyle = false;
    HasDifferentFontsSelection(sameFamily, which, allHaveStyle);
    const FRFontRef face = FormatFaceOf(fonts, style.StyleGetFontKey());
    // The item needs one family throughout the selection, and that family must have other faces to
    // switch to.
    if (!face || !sameFamily || !fonts->HasSiblings(face))
        return false;
    FRFontRef toggled;
    if (!fonts->FontCanToggleStyle(face, which, toggled))
        return false;
    checked = (face->GetStyle() & which) != 0;
    return true;
}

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
    // Changes only the bits in `which`. With `which` 2, a face with bits 1 becomes 3 when adding,
    // and one with bits 3 becomes 1 when removing.
    auto turn = [&](int bits) { return remove ? (bits & ~which) : (bits | which); };
    // If the family has no such face, the style keeps its current key.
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
            // Reading the text's own style keeps mixed selections in their own families. A text
            // whose family lacks the wanted face is left as it is.
            text->GetStyle(&own, false);
            const FRFontRef ownFace = FormatFaceOf(fonts, own.StyleGetFontKey());
            if (const uint32_t key = ownFace ? FormatFaceWithBits(fonts, ownFace, turn(ownFace->GetStyle())) : 0) {
                own.StyleSetFontKey(key);
                text->ApplyStyle(&own, CTextStyle::kFont, false);
                // The style ends up with the key of the last text turned, and that is what new
                // text gets below.
                style.StyleSetFontKey(key);
            }
        }
    });
    if (ViewTools* tools = GetViewTools())
        tools->ApplyTextStyle(&style, CTextStyle::kFont, true);
    InvalidateDocRect(nullptr, false, false);
}

void CSketchView::OnStageMovieLoaded()
{
    ForceRecalcOnAllMotionObjects(true, false);
    // A rich text font named by a family and style that this platform
    // describes otherwise is renamed in the document's rich text fonts, and
    // the rich text is drawn again with it.
    if (CSketchDoc* doc = GetDocument())
        if (FontaroFontManager* fonts = FontaroFontManager::GetInstance())
            fonts->ReplacePlatformVeldsparFontReferences(doc);
}

void CSketchView::UpdateFontsMenu(orrin::uisupport::Menu* menu)
{
    FontaroFontManager* fonts = menu ? FontaroFontManager::GetInstance() : nullptr;
    if (!fonts)
        return;
    // Asked first: a changed font list drops the manager's caches.
    const bool changed = fonts->FontMenuDirty();
    // The manager reports changes of the font list; the view's own flag covers a menu that still
    // has to be filled although the list did not change.
    if (!changed && !m_fontMenuStale)
        return;
    fonts->PopulateTextFontMenu(GetDocument(), menu);
    m_fontMenuStale = false;
}

bool CSketchView::FontMenuItemChecked(uint32_t id)
{
    FontaroFontManagerBase* fonts = FontaroFontManagerBase::GetInstance();
    if (!fonts)
        return false;
    CTextStyle style;
    CurrentTextStyle(style);
    const uint32_t face = style.StyleGetFontKey();
    // An item is checked if it is the current face itself or, below, the family that face belongs
    // to, so both can be checked at once.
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
    // Sizes are stored in twentieths of a point: 12 points become 240. The 16-bit field holds up
    // to 3276 points.
    style.size = static_cast<uint16_t>(points * 20);
    ApplyStyle(style, CTextStyle::kSize);
}

void CSketchView::ToggleCharacterPosition(int position)
{
    CTextStyle style;
    const uint32_t same = CurrentTextStyle(style);
    // Choosing the position again turns it off only if every text has it. If one text has position
    // 1 and another 0, the bit is missing from the mask and both get 1.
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
    // Any bit other than kBold is treated as italic.
    uint8_t& flag = bit == CTextStyle::kBold ? style.bold : style.italic;
    // A mixed selection is switched on throughout; only a uniform one is inverted.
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
        // With a pixel size of 20 and direction -1 the step is -10. A pixel size of 1 would halve
        // to 0, so at least 1 is used. The kRelative bit marks the value as an offset; Reset
        // leaves it out to set 0 outright.
        style.letterSpacing = static_cast<int16_t>(direction * std::max(1, GetDevicePixelSize() / 2));
        mask |= CTextStyle::kRelative;
    }
    ApplyStyle(style, mask);
}

bool CSketchView::EnableKernMenuItem()
{
    if (TextOf(ActiveText()))
        return true;
    const std::vector<CPicObj*> selected = GetSelectedStageObjects();
    // With no text being edited, exactly one selected object is allowed, and it must be a text.
    return selected.size() == 1 && TextOf(selected.front());
}

bool CSketchView::CanDoHotTextLiveDragForTextPI()
{
    CSketchView* view = GetActiveSketchView() ? GetActiveSketchView() : this;
    if (ITextBehavior* edited = TextOf(view->ActiveText()))
        return edited->GetLength() < 1000;
    // The lengths of all selected texts are added up, since a live drag restyles all of them on
    // every move. With no text selected the sum is 0 and the answer is true.
    int64_t length = 0;
    for (CPicObj* object : view->GetSelectedStageObjects())
        if (ITextBehavior* text = TextOf(object))
            length += text->GetLength();
    return length < 1000;
}

bool CSketchView::SelectionHasVeldspar()
{
    // While something is edited, it alone decides and the selection is ignored.
    if (CPicObj* edited = ActiveText())
        return edited->IsPicVeldsparText();
    for (CPicObj* object : GetSelectedStageObjects())
        if (object->IsPicVeldsparText())
            return true;
    return false;
}

namespace {

// The edited classic text, else every selected one.
std::vector<CPicText*> FieldTargets(CSketchView& view)
{
    std::vector<CPicText*> out;
    if (CPicObj* edited = view.ActiveText()) {
        if (edited->IsPicText())
            if (auto* text = dynamic_cast<CPicText*>(edited))
                out.push_back(text);
        // If the edited object is not a classic text the list stays empty; the change does not
        // spill over to the selection behind it.
        return out;
    }
    for (CPicObj* object : view.GetSelectedStageObjects())
        if (object->IsPicText())
            if (auto* text = dynamic_cast<CPicText*>(object))
                out.push_back(text);
    return out;
}

// Runs a change of every target as one step of the view's page.
template <class Change>
void RunFieldStep(CSketchView& view, const TransactionDescriptor& descriptor, Change&& change)
{
    CDocumentPage* page = view.GetPage();
    if (!page)
        return;
    const std::vector<CPicText*> texts = FieldTargets(view);
    // No targets means no step, so a command without effect leaves nothing to undo.
    if (texts.empty())
        return;
    RunAsUndoStep(
        page, descriptor,
        [&] {
            for (CPicText* text : texts)
                change(*text);
        },
        kKindNewStep);
    view.InvalidateDocRect(nullptr, false, false);
}

} // namespace

// Unlike ApplyStyle, it passes false to the edited text as well and records a new step even if the
// live bit was set.
void CSketchView::ApplyStyleAll(CTextStyle& style, int mask)
{
    CDocumentPage* page = GetPage();
    if (!page)
        return;
    mask = static_cast<int>(static_cast<uint32_t>(mask) & ~kLiveBit);
    ITextBehavior* edited = TextOf(ActiveText());
    std::vector<CPicText*> texts;
    std::vector<CPicObj*> rich;
    if (!edited)
        SelectedTextsByKind(*this, texts, rich);
    const bool any = edited || !texts.empty() || !rich.empty();
    std::unique_ptr<TransactionDescriptor> descriptor(
        TransactionDescriptor::GetApplyStyleDescriptor(ValuesOf(style), mask));
    if (any)
        RunAsUndoStep(
            page, *descriptor,
            [&] {
                if (edited)
                    edited->ApplyStyle(&style, mask, false);
                for (CPicText* text : texts)
                    text->ApplyStyle(&style, mask, false);
                HandRichTextStyle(style, mask, rich);
            },
            kKindNewStep);
    if (ViewTools* tools = GetViewTools())
        tools->ApplyTextStyle(&style, static_cast<uint32_t>(mask), true);
    if (any)
        InvalidateDocRect(nullptr, false, false);
}

void CSketchView::ApplyStylePreview(CTextStyle& style, int mask)
{
    CSketchView* view = GetActiveSketchView() ? GetActiveSketchView() : this;
    CDocumentPage* page = view->GetPage();
    if (!page)
        return;
    mask = static_cast<int>(static_cast<uint32_t>(mask) & ~kLiveBit);
    // Only classic texts get a preview; rich ones are not among these targets.
    const std::vector<CPicText*> texts = FieldTargets(*view);
    const bool editing = view->ActiveText() != nullptr;
    if (!texts.empty())
        RunAsUndoStep(
            page, TransactionDescriptor(edittype::kUndefined),
            [&] {
                for (CPicText* text : texts)
                    text->ApplyStyle(&style, mask, editing);
            },
            kKindNothingRecorded);
    if (ViewTools* tools = GetViewTools())
        tools->ApplyTextStyle(&style, static_cast<uint32_t>(mask), false);
    if (!texts.empty())
        view->InvalidateDocRect(nullptr, false, false);
}

void CSketchView::SetEditTextFlag(int flag, bool on)
{
    // The flags a script names; any other is an unnamed step.
    const char16_t* property = nullptr;
    bool value = on;
    switch (static_cast<uint32_t>(flag)) {
    case CPicText::kEmbedAll:
    case CPicText::kEmbedSubset:
    case CPicText::kHasIncludedChars:
        property = u"embeddedCharacters";
        break;
    case CPicText::kBorder:
        property = u"border";
        break;
    // This flag is the reverse of the property it is recorded under: switching it on records
    // selectable as false. Only the recorded value is turned round; the text gets `on` unchanged.
    case CPicText::kNotSelectable:
        property = u"selectable";
        value = !on;
        break;
    case CPicText::kRenderAsHTML:
        property = u"renderAsHTML";
        break;
    case CPicText::kSelectableStatic:
        property = u"selectable";
        break;
    case CPicText::kDeviceFonts:
        property = u"useDeviceFonts";
        break;
    default:
        break;
    }
    // Flags without a property name still change the text, but their step carries no arguments to
    // describe it.
    TransactionDescriptor descriptor(property ? kEditTextFlag : edittype::kUndefined);
    if (property)
        descriptor.SetArguments(2, CString(property), value);
    RunFieldStep(*this, descriptor,
                 [&](CPicText& text) { text.SetEditTextFlags(static_cast<uint32_t>(flag), on); });
}

void CSketchView::SetIncludedChars(const CString& chars)
{
    // Uses the same property name as the embedding flags above, but as a text property, with the
    // characters themselves as the value.
    TransactionDescriptor descriptor(kEditTextProperty);
    descriptor.SetArguments(2, CString(u"embeddedCharacters"), chars);
    RunFieldStep(*this, descriptor, [&](CPicText& text) { text.SetIncludedChars(chars); });
}

void CSketchView::SetUniGlyphRanges(const CString& ranges, bool on)
{
    TransactionDescriptor descriptor(kEditTextProperty);
    descriptor.SetArguments(2, CString(u"embedRanges"), ranges);
    RunFieldStep(*this, descriptor, [&](CPicText& text) { text.SetUniGlyphRanges(ranges, on); });
}

void CSketchView::SetMaxLength(int count)
{
    // Clamped before narrowing: 70000 becomes 65535 and -5 becomes 0, while a bare conversion
    // would wrap 70000 to 4464. The recorded step and the texts get the same clamped number.
    const uint16_t length = static_cast<uint16_t>(std::clamp(count, 0, 65535));
    TransactionDescriptor descriptor(kEditMaxLength);
    descriptor.SetArguments(2, CString(u"maxCharacters"), CString(std::to_string(length).c_str()));
    RunFieldStep(*this, descriptor, [&](CPicText& text) { text.SetMaxLength(length); });
}

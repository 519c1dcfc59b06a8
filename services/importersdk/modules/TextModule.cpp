// The text module: classic text fields made and filled run by run by
// plug-ins, and rich text containers. Every copy out of a plug-in's text
// is bounded by the count it gives and by the field's limits.
#include <algorithm>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/PicVeldsparDozade.h"
#include "ObjectStore/PicVeldsparText.h"
#include "Utility/MultiByteText.h"
#include "services/importersdk/modules/Modules.h"
#include "services/importersdk/modules/TextRecords.h"

namespace importersdk {

// ----- The option records

void ZNXTextOptionsDefinition::Reset(int32_t newKind)
{
    // Clears everything a field record holds, the orientation and anti-alias choices included.
    // SetStatic, SetDynamicUC and SetInputUC all start here, so those choices must be made after
    // the kind: SetOrientation(true, false) followed by SetStatic leaves the vertical byte at 0.
    std::fill(std::begin(flags), std::end(flags), uint8_t{0});
    variable.Empty();
    maxChars = 0;
    antiAlias = -1;
    thickness = 0;
    sharpness = 0;
    kind = newKind;
}

void ZNXTextOptionsDefinition::SetStatic(bool deviceFonts, bool selectable)
{
    Reset(0);
    flags[kDeviceFontsByte] = deviceFonts;
    flags[kSelectableByte] = selectable;
}

void ZNXTextOptionsDefinition::SetDynamic(bool multiline, bool html, bool selectable, bool border, bool wrap,
                                          const char* name)
{
    // The flags go in through the wide form with a null name. The converted name has to be stored
    // after that call, since the Reset inside it empties the variable.
    SetDynamicUC(multiline, html, selectable, border, wrap, nullptr);
    if (name)
        variable = ConvertImporterToCString(name);
}

void ZNXTextOptionsDefinition::SetDynamicUC(bool multiline, bool html, bool selectable, bool border, bool wrap,
                                            const char16_t* name)
{
    Reset(1);
    flags[kMultilineByte] = multiline;
    flags[kHtmlByte] = html;
    flags[kSelectableByte] = selectable;
    flags[kBorderByte] = border;
    flags[kWordWrapByte] = wrap;
    variable = TextOf(name);
}

void ZNXTextOptionsDefinition::SetInput(bool multiline, bool password, bool html, bool selectable,
                                        bool notSelectable, bool border, bool wrap, const char* name,
                                        unsigned short most)
{
    // The converted text is held in a local because SetInputUC receives a bare pointer into it,
    // which must stay valid until the call has copied the name into the record.
    const CString text = ConvertImporterToCString(name);
    SetInputUC(multiline, password, html, selectable, notSelectable, border, wrap, text.GetString(), most);
}

void ZNXTextOptionsDefinition::SetInputUC(bool multiline, bool password, bool html, bool selectable,
                                          bool notSelectable, bool border, bool wrap, const char16_t* name,
                                          unsigned short most)
{
    Reset(2);
    flags[kMultilineByte] = multiline;
    flags[kPasswordByte] = password;
    flags[kHtmlByte] = html;
    flags[kSelectableByte] = selectable;
    flags[kNotSelectableByte] = notSelectable;
    flags[kBorderByte] = border;
    flags[kWordWrapByte] = wrap;
    variable = TextOf(name);
    maxChars = most;
}

int ZNXCharacterOptionsDefinition::SetFontUC(const char16_t* name)
{
    return Guarded([&] {
        // The mask bit follows the font, so if storing the name throws, the record does not claim
        // a font it never received.
        style.StyleSetFont(TextOf(name));
        mask |= CTextStyle::kFont;
        return int{kZNXOk};
    });
}

int ZNXCharacterOptionsDefinition::SetFont(const char* name)
{
    const CString text = ConvertImporterToCString(name);
    return SetFontUC(text.GetString());
}

int ZNXCharacterOptionsDefinition::SetFontPSUC(const char16_t* psName, ZNXTextMetric*)
{
    // A generic font chosen earlier wins over the name passed in, which may then even be null. The
    // test below looks at whichever name was picked.
    const char16_t* name = genericFont ? genericFont : psName;
    if (!name || !*name)
        return kZNXNullArgument;
    // One leading @ is dropped, so "@Name" is stored as "Name".
    if (*name == u'@')
        ++name;
    return Guarded([&] {
        style.StyleSetFont(CString(name));
        // Bold and italic are marked as set along with the font, although no value is given to
        // them here. Applying the record therefore also writes whatever style.bold and
        // style.italic hold at that time, be it the defaults or the values from SetBold and
        // SetItalic.
        mask |= CTextStyle::kFont | CTextStyle::kBold | CTextStyle::kItalic;
        return int{kZNXOk};
    });
}

int ZNXCharacterOptionsDefinition::SetFontPS(const char* psName, ZNXTextMetric* metric)
{
    // The multibyte form refuses a null or empty name before genericFont is looked at, so a caller
    // has to pass some name here even when a generic font will replace it.
    if (!psName || !*psName)
        return kZNXNullArgument;
    const CString text = ConvertImporterToCString(psName);
    return SetFontPSUC(text.GetString(), metric);
}

void ZNXCharacterOptionsDefinition::SetColor(const ZNXColor& color)
{
    CopyColor(style.color, color);
    mask |= CTextStyle::kColor;
}

void ZNXCharacterOptionsDefinition::SetTracking(short value, bool)
{
    style.letterSpacing = value;
    mask |= CTextStyle::kLetterSpacing;
    // Two values also act on the rotation: 3030 turns it on and 3031 turns it off. With any other
    // value the rotation and its mask bit keep what SetRomanRotation or an earlier call left
    // there.
    if (value == 3030 || value == 3031) {
        style.rotation = value == 3030 ? 1 : 0;
        mask |= CTextStyle::kRotation;
    }
}

namespace {

// The text up to its terminator, at most `most` units.
CString Bounded(const char16_t* text, int most)
{
    if (!text)
        return CString();
    int length = 0;
    // The limit is tested before the unit is read, so a text without a terminator is never read
    // past `most` units. With a limit of 63, a text of 100 units yields its first 63 and the 64th
    // is not touched.
    while (length < most && text[length])
        ++length;
    return CString(std::u16string(text, static_cast<size_t>(length)));
}

} // namespace

void ZNXCharacterOptionsDefinition::SetUrlLink(const char16_t* link)
{
    style.url = Bounded(link, kMostLinkUnits);
    mask |= CTextStyle::kURL;
}

void ZNXCharacterOptionsDefinition::SetTarget(const char16_t* target)
{
    style.target = Bounded(target, kMostTargetUnits);
    mask |= CTextStyle::kTarget;
}

void ZNXCharacterOptionsDefinition::SetGenericFont(long generic)
{
    static const char16_t* const kGeneric[] = {
        u"_sans", u"_serif", u"_typewriter", u"_\u30B4\u30B7\u30C3\u30AF", u"_\u7B49\u5E45", u"_\u660E\u671D",
    };
    // Choices count from 1: 3 picks "_typewriter", while 0 or 7 gives null, which takes an earlier
    // choice back. Only SetFontPSUC reads the result, so this call must come before the font is
    // set. The pointer refers to the static table and is never freed.
    genericFont = generic >= 1 && generic <= 6 ? kGeneric[generic - 1] : nullptr;
}

// ----- The module

namespace {

// The model's text limits bound every count a plug-in gives.
constexpr unsigned long kMostCharacters = CPicText::kMaxGlyphs;
// The largest field side, twips.
constexpr unsigned long kMostFieldSide = 0x50000;

// Set when AddCharactersUC has inserted a run, cleared when a run holding a carriage return has
// had its paragraph style applied. A call without characters reads it to learn whether paragraph
// work is waiting. It belongs to the module as a whole, not to one field.
bool s_needApplyParaStyle = false;


int ClassicText(void* handle, CPicText*& text)
{
    // Keeps the two failures apart for the callers, which return the status as it is: no handle at
    // all, or a handle that is not a classic text field. `text` is usable only when the status is
    // kZNXOk.
    if (!handle)
        return kZNXNullArgument;
    text = ResolveAs<CPicText>(handle);
    return text ? int{kZNXOk} : int{kZNXWrongKind};
}

// The top-left corner of the field's bounds in its parent's space.
SPOINT Anchor(CPicText* text)
{
    CPicBounds bounds;
    bounds.SetEmpty();
    text->GetBounds(&bounds, false, true);
    return SPOINT{bounds.m_rect.xmin, bounds.m_rect.ymin};
}

// Moves the field back so that its corner is at `anchor` again.
void KeepAnchor(CPicText* text, const SPOINT& anchor)
{
    const SPOINT now = Anchor(text);
    if (now == anchor)
        return;
    // Only the translation changes, by the distance the corner has drifted. If the corner was at x
    // 100 and is now at 80, tx grows by 20; scale and rotation stay as they are.
    MATRIX m;
    text->GetMatrix(&m);
    m.tx += anchor.x - now.x;
    m.ty += anchor.y - now.y;
    text->SetMatrix(&m);
}

// The character style with its mask, bold and italic moved to the font's
// real faces where it has them.
void ApplyCharacterStyle(CPicText* text, const ZNXCharacterOptionsDefinition& character)
{
    CTextStyle style = character.style;
    uint32_t mask = static_cast<uint32_t>(character.mask);
    // Real faces are asked for only when the plug-in set bold or italic and at least one of them
    // is on. A record that merely switches bold off goes through with its mask unchanged.
    if ((mask & (CTextStyle::kBold | CTextStyle::kItalic)) && (style.bold || style.italic))
        mask |= CTextStyle::kRealFaces;
    text->ApplyStyle(&style, static_cast<int>(mask), true);
}

void ApplyParagraphStyle(CPicText* text, const ZNXParagraphOptionsDefinition& paragraph)
{
    // The style is copied because ApplyStyle takes a pointer it could write through, while the
    // plug-in's record is const here. The mask limits the effect to attributes the plug-in set; a
    // record nobody filled has mask 0.
    CTextStyle style = paragraph.style;
    text->ApplyStyle(&style, static_cast<int>(static_cast<uint32_t>(paragraph.mask)), true);
}

// Inserts the units with the style now current; the inserted range is
// the `count` units before the selection's end.
bool InsertWithCurrentStyle(CPicText* text, const char16_t* chars, int count)
{
    // Reads the field's style back and looks up its index, because the insertion takes an index
    // and not a style. ApplyCharacterStyle must have run before, or the run goes in with the style
    // of the text before it.
    CTextStyle current;
    text->GetStyle(&current, true);
    const int index = text->FindStyle(&current);
    return text->InsertValidWideChars(chars, count, index);
}

void ApplyParagraphToInserted(CPicText* text, int count, const ZNXParagraphOptionsDefinition& paragraph)
{
    int start = 0;
    int end = 0;
    text->GetSelection(&start, &end);
    // Relies on the selection ending right after the inserted run. With the end at 12 and a count
    // of 5 it selects 7 to 12, applies the style, then collapses the selection to 12 so that the
    // next run follows on. A count beyond the end is cut at 0.
    text->SetSelection(std::max(end - count, 0), end);
    ApplyParagraphStyle(text, paragraph);
    text->SetSelection(end, end);
}

// The object has no fields of its own: a call resolves its handle afresh and checks the records it
// is given. A plug-in makes the option records here, fills them, passes them to CreateText and to
// the calls that add characters, and hands them back to the matching Destroy method.
class ZNXTextModuleDefinition final : public ZNXTextModule {
public:
    ZNXTextOptions* InitTextOptions() override { return MadeRecord(new ZNXTextOptionsDefinition); }
    void DestroyTextOptions(ZNXTextOptions* options) override { DestroyRecord<ZNXTextOptionsDefinition>(options); }
    ZNXParagraphOptions* InitParagraphOptions() override { return MadeRecord(new ZNXParagraphOptionsDefinition); }
    void DestroyParagraphOptions(ZNXParagraphOptions* options) override
    {
        DestroyRecord<ZNXParagraphOptionsDefinition>(options);
    }
    ZNXCharacterOptions* InitCharacterOptions() override { return MadeRecord(new ZNXCharacterOptionsDefinition); }
    void DestroyCharacterOptions(ZNXCharacterOptions* options) override
    {
        DestroyRecord<ZNXCharacterOptionsDefinition>(options);
    }

    int CreateText(void*& out, void* parentHandle, const ZNXTextOptions* optionsRecord) override
    {
        CPicObj* parent = nullptr;
        if (const int status = FrameOrGroup(parentHandle, parent))
            return status;
        if (!optionsRecord)
            return kZNXNullArgument;
        // The record is looked up before any of its fields is read, and a pointer that does not
        // lead to a live field record ends the call with nothing created.
        ZNXTextOptionsDefinition* options = LiveRecord<ZNXTextOptionsDefinition>(optionsRecord);
        if (!options)
            return kZNXWrongKind;
        return Guarded([&] {
            EditWrapping edit(parent->OwnerPage());
            auto* text = new CPicText(1);
            text->Select(true, false);
            parent->AddChild(text, CPicObj::kFirst);
            CTextStyle style;
            style.SetDefault(true);
            style.alignment = 0;
            if (options->flags[kVerticalByte]) {
                style.orientation = 1;
                // Vertical text is static.
                if (options->kind != 0) {
                    // This writes to the plug-in's own record, not to a copy, so the record stays
                    // static for later CreateText calls. It must happen before the flags are built
                    // below, since they depend on the kind. The other bytes, such as border and
                    // multiline, are kept.
                    options->kind = 0;
                    options->flags[kSelectableByte] = 0;
                    options->flags[kDeviceFontsByte] = 0;
                }
            } else {
                style.orientation = 0;
            }
            // The flow is written for horizontal fields too, because kFlow is always in the mask.
            // Without the left-to-right byte it is 1.
            style.flowReversed = options->flags[kLeftToRightByte] ? 0 : 1;
            uint32_t mask = CTextStyle::kAlignment | CTextStyle::kOrientation | CTextStyle::kFlow;
            // The initial -1 falls outside the range, so a record without an anti-alias choice
            // leaves both attributes out of the mask. Thickness and sharpness count only in custom
            // mode; SetCustomAntiAlias alone changes nothing in the field.
            if (options->antiAlias >= 0 && options->antiAlias <= 4) {
                mask |= CTextStyle::kAliasText | CTextStyle::kAntiAlias;
                style.aliasText = options->antiAlias == kZNXBitmapText ? 1 : 0;
                style.antiAlias.mode = options->antiAlias == kZNXReadability ? 1
                                       : options->antiAlias == kZNXCustom    ? 2
                                                                             : 0;
                if (options->antiAlias == kZNXCustom) {
                    style.antiAlias.thickness = options->thickness;
                    style.antiAlias.sharpness = options->sharpness;
                }
            }
            text->ApplyStyle(&style, static_cast<int>(mask), true);
            text->SetHorizFlex(true);
            uint32_t flags = 0;
            // Selection is decided differently for each kind. Static text has to ask for it,
            // dynamic text loses it unless the selectable byte is set, and input text loses it
            // only through the not-selectable byte. An input field with both bytes at 0 therefore
            // gets no kNotSelectable.
            if (options->kind == 0) {
                if (options->flags[kSelectableByte])
                    flags |= CPicText::kSelectableStatic;
            } else if (options->kind == 1) {
                flags |= CPicText::kEditable | CPicText::kReadOnly;
                if (!options->flags[kSelectableByte])
                    flags |= CPicText::kNotSelectable;
            } else {
                flags |= CPicText::kEditable;
                if (options->flags[kNotSelectableByte])
                    flags |= CPicText::kNotSelectable;
            }
            // Device fonts can be asked for in two ways, through the byte set by SetStatic or
            // through the anti-alias mode, and either one is enough.
            if (options->flags[kDeviceFontsByte] || options->antiAlias == kZNXDeviceFonts)
                flags |= CPicText::kDeviceFonts;
            if (options->flags[kMultilineByte])
                flags |= CPicText::kMultiline;
            if (options->flags[kWordWrapByte])
                flags |= CPicText::kWordWrap;
            if (options->flags[kHtmlByte])
                flags |= CPicText::kRenderAsHTML;
            if (options->flags[kBorderByte])
                flags |= CPicText::kBorder;
            if (options->flags[kPasswordByte])
                flags |= CPicText::kPassword;
            text->SetFlags(flags);
            text->SetVariable(options->variable);
            text->SetMaxLength(options->maxChars);
            // The handle is given out last, so `out` keeps its old value when an earlier step
            // fails.
            out = HandleOf(text);
            return int{kZNXOk};
        });
    }

    int SetInstanceName(void*& handle, const char16_t* name) override
    {
        if (!handle)
            return kZNXNullArgument;
        // Resolved as a general object because both classic fields and rich containers can be
        // named; the text behaviour test turns other objects away before an edit is opened.
        auto* object = ResolveAs<CPicObj>(handle);
        if (!object || !object->GetTextBehavior())
            return kZNXWrongKind;
        return Guarded([&] {
            EditWrapping edit(object->OwnerPage());
            if (auto* text = DYNAMIC_DOWNCAST(CPicText, object))
                text->SetInstanceName(TextOf(name));
            else if (auto* rich = DYNAMIC_DOWNCAST(CPicVeldsparText, object))
                rich->SetInstanceName(TextOf(name));
            return int{kZNXOk};
        });
    }

    int AddCharactersUC(void* handle, const char16_t* chars, unsigned long count, bool newParagraph,
                        const ZNXParagraphOptions* paragraphRecord,
                        const ZNXCharacterOptions* characterRecord) override
    {
        CPicText* text = nullptr;
        if (const int status = ClassicText(handle, text))
            return status;
        if (!paragraphRecord || !characterRecord)
            return kZNXNullArgument;
        const auto* paragraph = LiveRecord<ZNXParagraphOptionsDefinition>(paragraphRecord);
        const auto* character = LiveRecord<ZNXCharacterOptionsDefinition>(characterRecord);
        if (!paragraph || !character)
            return kZNXWrongKind;
        // The count matters only when there are characters. A null pointer is valid and means a
        // call that adds nothing but may finish the paragraph, whatever count comes with it.
        if (chars && count > kMostCharacters)
            return kZNXNullArgument;
        return Guarded([&] {
            EditWrapping edit(text->OwnerPage());
            // Taken before anything is inserted, since new text can change the bounds; KeepAnchor
            // compares against it at the end.
            const SPOINT anchor = Anchor(text);
            if (!chars || count == 0) {
                if (s_needApplyParaStyle) {
                    ApplyParagraphStyle(text, *paragraph);
                    text->Compose(false);
                }
            } else {
                const int units = static_cast<int>(count);
                ApplyCharacterStyle(text, *character);
                // The break goes in before the run and is not counted in `units`, so the paragraph
                // style applied below covers the run alone and not the paragraph that the break
                // ends.
                if (newParagraph)
                    text->InsertChars(CString(u"\r\n"));
                if (!InsertWithCurrentStyle(text, chars, units))
                    return int{kZNXFailed};
                s_needApplyParaStyle = true;
                // A run with a carriage return completes a paragraph and gets its style at once. A
                // run without one, such as "ab", leaves the flag set, and its paragraph style
                // waits for a later call.
                if (std::find(chars, chars + units, u'\r') != chars + units) {
                    ApplyParagraphToInserted(text, units, *paragraph);
                    text->Compose(false);
                    s_needApplyParaStyle = false;
                }
            }
            KeepAnchor(text, anchor);
            return int{kZNXOk};
        });
    }

    int AddCharacters(void* text, const char* chars, unsigned long count, bool newParagraph,
                      const ZNXParagraphOptions* paragraph, const ZNXCharacterOptions* character) override
    {
        if (!chars || count == 0)
            return AddCharactersUC(text, nullptr, 0, newParagraph, paragraph, character);
        // Checked before the buffer is sized and before the count is narrowed to int, so neither
        // can be driven by an oversized count.
        if (count > kMostCharacters)
            return kZNXNullArgument;
        std::vector<char16_t> wide(count + 2, 0);
        const int units = CUTFConversion::MBCharToWideChar(chars, static_cast<int>(count), wide.data(),
                                                           static_cast<int>(count + 2), -1);
        // A negative result from the conversion becomes 0, which sends the wide form down its path
        // for a call without characters.
        return AddCharactersUC(text, wide.data(), static_cast<unsigned long>(std::max(units, 0)), newParagraph,
                               paragraph, character);
    }

    int AddWideCharacters(void* handle, const char16_t* chars, unsigned long count,
                          const ZNXParagraphOptions* paragraphRecord,
                          const ZNXCharacterOptions* characterRecord) override
    {
        CPicText* text = nullptr;
        if (const int status = ClassicText(handle, text))
            return status;
        if (!paragraphRecord || !characterRecord)
            return kZNXNullArgument;
        const auto* paragraph = LiveRecord<ZNXParagraphOptionsDefinition>(paragraphRecord);
        const auto* character = LiveRecord<ZNXCharacterOptionsDefinition>(characterRecord);
        if (!paragraph || !character)
            return kZNXWrongKind;
        return Guarded([&] {
            const CString converted = ConvertImporterToCString(reinterpret_cast<const char*>(chars));
            // The smallest of the three wins: the plug-in's count, the length really converted,
            // and the model's limit. A count of 10 with 4 converted units inserts 4, so the
            // insertion never reads past the converted text.
            const int units = static_cast<int>(
                std::min<unsigned long>({count, static_cast<unsigned long>(converted.GetLength()), kMostCharacters}));
            EditWrapping edit(text->OwnerPage());
            const SPOINT anchor = Anchor(text);
            ApplyCharacterStyle(text, *character);
            if (units > 0 && !InsertWithCurrentStyle(text, converted.GetString(), units))
                return int{kZNXFailed};
            // Here the paragraph style is applied on each call, with or without a carriage return,
            // and the module's waiting flag is neither read nor changed. With 0 units the
            // selection is empty when the style goes in.
            ApplyParagraphToInserted(text, units, *paragraph);
            text->SaveUndo(true);
            text->Invalidate(3);
            text->Compose(false);
            KeepAnchor(text, anchor);
            return int{kZNXOk};
        });
    }

    int GetBaseLineInfo(void* handle, short& first, short& second) override
    {
        CPicText* text = nullptr;
        if (const int status = ClassicText(handle, text))
            return status;
        // Both values start at 0 so that a field without composed lines still gives a defined
        // answer. Otherwise only the first line counts.
        first = second = 0;
        if (!text->lines.empty()) {
            first = text->lines.front().ascent;
            second = text->lines.front().descent;
        }
        return kZNXOk;
    }

    int SetFixedWidth(void* handle, unsigned long width) override
    {
        // The limit is applied before the cast to int, because a very large unsigned width could
        // otherwise turn negative. A width of 0x60000 becomes 0x50000; there is no lower limit, so
        // 0 passes through.
        return FixSize(handle, [&](CPicText* text) { text->SetWidth(static_cast<int>(std::min(width, kMostFieldSide))); });
    }
    int SetFixedHeight(void* handle, unsigned long height) override
    {
        return FixSize(handle,
                       [&](CPicText* text) { text->SetHeight(static_cast<int>(std::min(height, kMostFieldSide))); });
    }

    int GetFrameRect(void* handle, ZNXRect& out) override
    {
        if (!handle)
            return kZNXNullArgument;
        CObject* object = Resolve(handle);
        if (auto* rich = DYNAMIC_DOWNCAST(CPicVeldsparText, object)) {
            CopyRect(out, rich->GetFrameRect());
            return kZNXOk;
        }
        if (auto* text = DYNAMIC_DOWNCAST(CPicText, object)) {
            CopyRect(out, text->frameRect);
            return kZNXOk;
        }
        return kZNXWrongKind;
    }

    int ApplyTransformation(void* handle, ZNXMatrix& matrix) override
    {
        if (!handle)
            return kZNXNullArgument;
        auto* object = ResolveAs<CPicObj>(handle);
        if (!object || !object->GetTextBehavior())
            return kZNXWrongKind;
        return Guarded([&] {
            // The plug-in's matrix is copied into a local and is not written back, although it
            // arrives as a non-const reference.
            MATRIX m;
            CopyMatrix(m, matrix);
            EditWrapping edit(object->OwnerPage());
            object->Transform(&m, false, false, false);
            return int{kZNXOk};
        });
    }

    int SetEmbeddedInfo(void*& handle, const char16_t* ranges, const char16_t* includedChars) override
    {
        if (!handle)
            return kZNXNullArgument;
        CSketchDoc* doc = ViewDocument();
        if (!doc)
            return kZNXFailed;
        const CString rangeText = TextOf(ranges);
        const CString included = TextOf(includedChars);
        // Two empty texts ask for nothing, so the embedding stays as it was. This is answered
        // before the handle is resolved, which means its kind is not checked in that case.
        if (rangeText.IsEmpty() && included.IsEmpty())
            return kZNXOk;
        auto* text = ResolveAs<CPicText>(handle);
        if (!text)
            return kZNXWrongKind;
        return Guarded([&] {
            EditWrapping edit(text->OwnerPage());
            text->SetUniGlyphRanges(rangeText, false);
            text->SetIncludedChars(included);
            text->ApplyUniGlyphRangesAndIncludedChars(ModelOfDocument(doc));
            // Read only after the three calls above, so that any flag they change is carried over
            // when SetFlags writes the set back.
            uint32_t flags = text->editFlags;
            if (included.IsEmpty())
                flags &= ~uint32_t{CPicText::kHasIncludedChars};
            else
                flags |= CPicText::kHasIncludedChars;
            // Subset and full embedding exclude each other: naming ranges or characters switches
            // the field to a subset even if it embedded the whole font before.
            flags = (flags | CPicText::kEmbedSubset) & ~uint32_t{CPicText::kEmbedAll};
            text->SetFlags(flags);
            return int{kZNXOk};
        });
    }

    // The model places point text itself: nothing moves, 0.
    int AdjustMerethPointTextPosition(void* handle, unsigned short* out) override
    {
        if (!handle || !out)
            return kZNXNullArgument;
        CObject* object = Resolve(handle);
        if (!DYNAMIC_DOWNCAST(CPicVeldsparText, object) && !DYNAMIC_DOWNCAST(CPicText, object))
            return kZNXWrongKind;
        *out = 0;
        return kZNXOk;
    }

    // The answer depends only on whether a document is in view. Without one the caller gets
    // kZNXFailed and not 0, so the result should be compared with 1.
    int IsTheVeldsparTextEngineAvailable() override { return ViewDocument() ? 1 : int{kZNXFailed}; }

    int CreateVeldsparText(void*& out, void* parentHandle, const ZNXRect& rect, char16_t* chars,
                           unsigned long length) override
    {
        if (!parentHandle)
            return kZNXNullArgument;
        CPicObj* parent = nullptr;
        if (length == 0 || FrameOrGroup(parentHandle, parent) != kZNXOk)
            return kZNXWrongKind;
        if (!chars || length > kMostCharacters)
            return kZNXNullArgument;
        return Guarded([&] {
            SRECT box;
            CopyRect(box, rect);
            // The text is copied by its length and needs no terminator; a zero unit inside the
            // length does not end the copy.
            auto* rich = new CPicVeldsparText(&box, CString(std::u16string(chars, length)), true);
            out = HandleOf(rich);
            rich->Select(true, false);
            parent->AddChild(rich, CPicObj::kFirst);
            return int{kZNXOk};
        });
    }

    int LinkVeldsparText(void* firstHandle, void* secondHandle, LinkTextBlockOptions option) override
    {
        auto* first = ResolveAs<CPicVeldsparText>(firstHandle);
        auto* second = ResolveAs<CPicVeldsparText>(secondHandle);
        if (!first || !second)
            return kZNXWrongKind;
        return Guarded([&] {
            bool linked = false;
            // Both options name the same order, first and then second. They differ in the side
            // that makes the connection: the first container sets its next one, or the second sets
            // its previous one.
            if (option == kZNXLinkAfter) {
                linked = first->SetNextConnection(second);
                VeldsparDozade::addPrevNextXn(first, second, 1);
            } else if (option == kZNXLinkBefore) {
                linked = second->SetPrevConnection(first);
                VeldsparDozade::addPrevNextXn(second, first, 0);
            } else {
                return int{kZNXNullArgument};
            }
            return linked ? int{kZNXOk} : int{kZNXFailed};
        });
    }

    // Accepts any font without looking at it; the buffer and both bool references keep what the
    // caller put there.
    int RegisterVeldsparFont(const char*, char16_t*, bool&, bool&) override { return kZNXOk; }

    // A container leaves its chain, whose neighbours are linked to each
    // other, before it is deleted.
    int DeleteText(void* handle) override
    {
        if (!handle)
            return kZNXNullArgument;
        auto* object = ResolveAs<CPicObj>(handle);
        if (!object)
            return kZNXWrongKind;
        // Classic fields are refused here; rich containers and other resolved objects go on to be
        // cleared.
        if (DYNAMIC_DOWNCAST(CPicText, object))
            return kZNXWrongKind;
        return Guarded([&] {
            EditWrapping edit(object->OwnerPage());
            if (auto* rich = DYNAMIC_DOWNCAST(CPicVeldsparText, object)) {
                if (!ViewDocument())
                    return int{kZNXFailed};
                // Both neighbours must be fetched before the links are cut, since they can be
                // reached only through this container. Deleting B from A, B, C joins A to C; when
                // B is the first or last of the chain there is nothing to join.
                CPicVeldsparText* before = rich->GetConnectedObject(0);
                CPicVeldsparText* after = rich->GetConnectedObject(1);
                rich->SetNextConnection(nullptr);
                rich->SetPrevConnection(nullptr);
                if (before && after)
                    before->SetNextConnection(after);
            }
            object->Clear();
            return int{kZNXOk};
        });
    }

private:
    template <class Set>
    static int FixSize(void* handle, Set&& set)
    {
        CPicText* text = nullptr;
        if (const int status = ClassicText(handle, text))
            return status;
        return Guarded([&] {
            EditWrapping edit(text->OwnerPage());
            // The field is made editable only while its size is set, then gets back exactly the
            // flags it had, so a static field stays static. Horizontal flex, which CreateText
            // turns on, is turned off and stays off, as the field now has a fixed size.
            const uint32_t flags = text->editFlags;
            text->SetFlags(flags | CPicText::kEditable);
            text->SetHorizFlex(false);
            set(text);
            text->SetFlags(flags);
            return int{kZNXOk};
        });
    }
};

} // namespace

ZNXTextModule* TextModule()
{
    // Built on the first call and shared by every caller after that. The module keeps ownership,
    // so the returned pointer must not be deleted.
    static ZNXTextModuleDefinition module;
    return &module;
}

} // namespace importersdk

/*
 * Lets scripts read and change a library font item. Both callbacks resolve the object through
 * FontOf and load the item's CTextStyle into a local variable. Name, bold, italic, bitmap and size
 * live in that style, so a change reaches the item only when SetTextStyle hands the style back.
 * The embedding settings belong to the item and are set on it directly.
 */
#include "JavaScript/Interp/JSObjLibItemFont.h"

#include "FontManagement/FontManagerBase.h"

#include <js/Conversions.h>
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjTimeline.h"
#include "JavaScript/Interp/JSObjLibItemMedia.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/EmbedRangeList.h"
#include "ObjectStore/FontElem.h"
#include "ObjectStore/TextStyle.h"

namespace JSObjLibItemFont {

namespace {

const JSClass s_class = {"FontItem", JSCLASS_HAS_RESERVED_SLOTS(2) | JSCLASS_FOREGROUND_FINALIZE, nullptr};

// SetProperty tests an id against kFont and kEmbeddedCharacters, so these two must remain the
// lowest and the highest value when an id is added.
enum PropertyId {
    kFont = 0,
    kBold = 1,
    kItalic = 2,
    kBitmap = 3,
    kSize = 4,
    kEmbedVariantGlyphs = 5,
    kIsDefineFont4Symbol = 6,
    kEmbedRanges = 7,
    kEmbeddedCharacters = 8,
};

// The font item behind a live object of a live document; else the
// invalid-object message.
CFontElem* FontOf(ScriptCall& call)
{
    // An item in the trash folder counts as gone even though the pointer resolves. The cast
    // confirms the type, and the document is looked up last. The message is reported here, so
    // callers just return false.
    CLibraryItem* item = JSInterp::JSObjectToLibItem(call.obj);
    auto* font = item && item->GetParentID() != kTrashFolderID && item->IsLibraryFont() ? dynamic_cast<CFontElem*>(item)
                                                                                         : nullptr;
    if (!font || !JSUtility::JSObjectToSketchDoc(call.cx, call.obj)) {
        JSUtility::ReportInvalidObject(call.cx);
        return nullptr;
    }
    return font;
}

using jslibitemmedia::SetString;

bool GetProperty(ScriptCall& call, int tinyid, JS::MutableHandleValue value)
{
    value.setUndefined();
    CFontElem* font = FontOf(call);
    if (!font)
        return false;
    CTextStyle style;
    font->GetTextStyle(style);
    switch (tinyid) {
    case kFont:
        return SetString(call.cx, style.GetPlatformFontName(), value);
    case kBold:
        value.setBoolean(style.GetPlatformBold());
        return true;
    case kItalic:
        value.setBoolean(style.GetPlatformItalic());
        return true;
    case kBitmap:
        value.setBoolean(style.aliasText != 0);
        return true;
    case kSize:
        // The style keeps twentieths of a point, so 240 reads as 12. The division drops fractions:
        // 250 reads as 12 as well.
        value.setInt32(style.size / 20);
        return true;
    case kEmbedVariantGlyphs:
        value.setBoolean((font->GetFlags() & CFontElem::kIncludeVariants) != 0);
        return true;
    case kIsDefineFont4Symbol:
        value.setBoolean(font->IsDefineFont4Symbol());
        return true;
    case kEmbedRanges:
        return SetString(call.cx, font->GetEmbedRanges(), value);
    case kEmbeddedCharacters:
        return SetString(call.cx, font->GetIncludedCharacters(), value);
    default:
        return false;
    }
}

bool ReportBadValue(ScriptCall& call)
{
    return jstimelineclasses::ReportBadValue(call.cx, call.name);
}

// Shared by the text properties. A symbol is refused before the conversion, which would throw for
// it, and an exception from a script's toString is cleared, so that callers can report their own
// message instead.
bool ToText(JSContext* cx, JS::HandleValue value, CString& out)
{
    if (value.isSymbol() || !JSUtility::JSValToCString(cx, value, out)) {
        JS_ClearPendingException(cx);
        return false;
    }
    return true;
}

bool SetFontName(ScriptCall& call, CFontElem* font, CTextStyle& style, JS::HandleValue value)
{
    CString name;
    // A name equal to the one the style already has takes the bad-value path too.
    if (!ToText(call.cx, value, name) || name == style.GetFontName())
        return ReportBadValue(call);
    // Read before the name changes and passed along with it, so that the new font is asked for in
    // the style now in force.
    const bool bold = style.GetPlatformBold();
    const bool italic = style.GetPlatformItalic();
    style.SetBoldItalic(name, bold, italic, true);
    // With a nonzero font key the style fills in its own font information. With key 0 the font is
    // set by name, preferring what GetPSName gives over the script's text, and family and
    // character set are filled only if LookupFont finds the font. Without a font manager just the
    // name is set.
    if (style.StyleGetFontKey() != 0) {
        style.UpdateFontInfo();
    } else if (FontaroFontManagerBase* fonts = FontaroFontManagerBase::GetInstance()) {
        const CString psName = fonts->GetPSName(name, bold, italic, false);
        const CString& used = psName.IsEmpty() ? name : psName;
        style.StyleSetFont(used);
        if (FRFontRef found = fonts->LookupFont(used))
            fonts->GetFontFamilyAndCharSet(found, style.fontFamily, style.charSet);
    } else {
        style.StyleSetFont(name);
    }
    font->SetTextStyle(style);
    return true;
}

// Bold (style bit 2) or italic (bit 1): the family's real face when it has
// styled faces, else the style's own faux flag.
void SetStyleBit(CFontElem* font, CTextStyle& style, bool wantBold, bool on)
{
    // Compared with what the property reads: a real bold face leaves the
    // style's own flag clear, and must still be turned off again.
    if ((wantBold ? style.GetPlatformBold() : style.GetPlatformItalic()) == on)
        return;
    // Both flags are filled with the present state and one of them is then changed, so the other
    // survives: turning bold on for an italic font asks for 2 | 1 = 3.
    bool bold = false, italic = false;
    FontaroFontManagerBase* fonts = FontaroFontManagerBase::GetInstance();
    if (fonts && style.GetFauxOrRealBoldAndItalic(bold, italic)) {
        (wantBold ? bold : italic) = on;
        // If there is no current font or no face for the wanted style, the font key stays as it
        // was.
        FRFontRef current = fonts->GetFontStyleRefFromMenuID(style.StyleGetFontKey());
        FRFontRef face;
        if (current && fonts->FontCanAddStyle(current, (bold ? 2 : 0) | (italic ? 1 : 0), face) && face)
            style.StyleSetFontKey(fonts->GetFontMenuID(face));
    } else {
        (wantBold ? style.bold : style.italic) = on ? 1 : 0;
    }
    font->SetTextStyle(style);
}

bool SetProperty(ScriptCall& call, int tinyid, JS::HandleValue value)
{
    CFontElem* font = FontOf(call);
    if (!font)
        return false;
    if (tinyid < kFont || tinyid > kEmbeddedCharacters)
        return false;
    CTextStyle style;
    font->GetTextStyle(style);
    const bool on = value.isBoolean() ? value.toBoolean() : JS::ToBoolean(value);
    switch (tinyid) {
    case kFont:
        return SetFontName(call, font, style, value);
    case kBold:
    case kItalic:
        SetStyleBit(font, style, tinyid == kBold, on);
        return true;
    case kBitmap:
        // Compared as Booleans, so a nonzero aliasText counts as on, and assigning true to it
        // writes nothing.
        if ((style.aliasText != 0) != on) {
            style.aliasText = on ? 1 : 0;
            font->SetTextStyle(style);
        }
        return true;
    case kSize: {
        int points = 0;
        if (!JSUtility::IsScriptInteger(value, points))
            return ReportBadValue(call);
        // The reverse of the read: 12 points become 240. The item is written only if the size
        // differs.
        const int twips = points * 20;
        if (twips != style.size) {
            style.size = static_cast<uint16_t>(twips & 0xFFFF);
            font->SetTextStyle(style);
        }
        return true;
    }
    case kEmbedVariantGlyphs:
        font->SetIncludeVariants(on);
        return true;
    case kIsDefineFont4Symbol:
        font->SetDefineFont4Symbol(on);
        return true;
    case kEmbedRanges: {
        CString text;
        if (!ToText(call.cx, value, text))
            return ReportBadValue(call);
        // Checked before anything is stored, so a bad string leaves the item's ranges as they
        // were, and the message quotes it.
        if (!EmbedRanges::ValidateEmdeddedRanges(text)) {
            JSUtility::ReportText(call.cx, JSUtility::FormatText(
                                               "$$$/JSObjLibItemFont/error/embedRanges=The embedRanges string ^Q@0^Q is not correct.",
                                               text));
            return false;
        }
        font->SetEmbedRanges(text);
        return true;
    }
    case kEmbeddedCharacters: {
        CString text;
        if (!ToText(call.cx, value, text))
            return ReportBadValue(call);
        font->SetIncludedCharacters(text);
        return true;
    }
    default:
        return false;
    }
}


}  // namespace

// Nine properties and the closing row make up propsNum, which has to be raised with each new row.
const JSPropertyExtraSpec s_props_extra[propsNum] = {
    {"font", kFont, 1, "String"},
    {"bold", kBold, 1, "Boolean"},
    {"italic", kItalic, 1, "Boolean"},
    {"bitmap", kBitmap, 1, "Boolean"},
    {"size", kSize, 1, "int"},
    {"embedVariantGlyphs", kEmbedVariantGlyphs, 1, "Boolean"},
    {"isDefineFont4Symbol", kIsDefineFont4Symbol, 1, "Boolean"},
    {"embedRanges", kEmbedRanges, 1, "String"},
    {"embeddedCharacters", kEmbeddedCharacters, 1, "String"},
    {nullptr, 0, 0, ""},
};

const JSFunctionExtraSpec s_methods_extra[methodsNum] = {
    {nullptr, nullptr, 0, "", ""},
};

const ScriptClassSpec& Spec()
{
    static const ScriptClassSpec spec{&s_class, s_props_extra, s_methods_extra, GetProperty, SetProperty};
    return spec;
}

const JSClass* Class()
{
    return &s_class;
}

JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto)
{
    return jsbinding::InitScriptClass(cx, window, parentProto, Spec(), nullptr);
}

JSObject* CreateInstance(JSContext* cx, JS::HandleObject window, CLibraryItem* item)
{
    return jsbinding::NewInstance(cx, window, "FontItem", &s_class, item);
}

}  // namespace JSObjLibItemFont

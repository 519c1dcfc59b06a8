/*
 * Turns setting values between three forms: the typed value an item holds, the text used by
 * settings files and the dialog, and the script value. Texts enter through SetValueFromString,
 * where numbers fall back to 0 and are clamped, while script values enter through SetJSVal, which
 * ignores kinds it can't use and applies no limits. For the dialog, the settings file is read
 * again to build the layout, the items' texts are collected by variable, and both go to the
 * installed runner. Only an accepted dialog writes the texts back. The runner is shared by the
 * whole process and must be installed before a dialog can appear.
 */
#include "DrawingTools/ToolSettings.h"

#include <cmath>
#include <limits>
#include <utility>

#include <js/Array.h>
#include <js/PropertyAndElement.h>
#include <jsapi.h>

#include "JavaScript/Utility/JSUtilities.h"
#include "DrawingTools/ToolSettingsXML.h"
#include "Utility/Localizer.h"
#include "revozodod/NumberText.h"

namespace {

// A decimal number; false for any other text.
bool ParseNumber(const CString& text, double& out)
{
    double value = 0;
    // NaN is refused here because it would pass through Clamp unchanged: both of its comparisons
    // are false for NaN.
    if (!revozodod::utility::StringToNumber(text.Str(), value, revozodod::utility::kAllowBlanks) || std::isnan(value))
        return false;
    // Written only on success, so a caller's earlier value survives a bad text.
    out = value;
    return true;
}

} // namespace

bool ParseToolSettingInteger(const CString& text, int& out)
{
    double value = 0;
    // The range test must come before the cast, since converting an out-of-range double to int is
    // undefined. A double holds both int limits exactly, so the comparisons lose nothing. A parsed
    // value of 7 passes and 7.5 fails; infinity equals its own truncation but fails the range
    // test.
    if (!ParseNumber(text, value) || value != std::trunc(value) ||
        value < static_cast<double>(std::numeric_limits<int>::min()) ||
        value > static_cast<double>(std::numeric_limits<int>::max()))
        return false;
    out = static_cast<int>(value);
    return true;
}

namespace {

bool ParseInteger(const CString& text, int& out) { return ParseToolSettingInteger(text, out); }

template <class T>
T Clamp(T value, T low, T high)
{
    if (value < low)
        return low;
    if (value > high)
        return high;
    return value;
}

// A number as a script integer when it is one, else truncated.
bool NumberOf(const JS::Value& value, double& out)
{
    // The engine stores a number either as an int32 or as a double, so both forms have to be
    // tested. The fraction is kept here; integer callers drop it with TruncateToInt. Strings and
    // booleans are not converted but refused.
    if (value.isInt32()) {
        out = value.toInt32();
        return true;
    }
    if (value.isDouble()) {
        out = value.toDouble();
        return true;
    }
    return false;
}

int TruncateToInt(double value)
{
    // NaN has no integer value and would make the final cast undefined, so it becomes 0.
    if (std::isnan(value))
        return 0;
    // Rounds toward zero, so 2.9 gives 2 and -2.9 gives -2. Values beyond the int range,
    // infinities included, stop at the nearest limit.
    value = std::trunc(value);
    if (value < static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (value > static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

JS::Value StringValue(JSContext* cx, const CString& text)
{
    // Without a context, or when the string can't be created, the script sees undefined.
    JSString* str = cx ? JSUtility::NewString(cx, text) : nullptr;
    return str ? JS::StringValue(str) : JS::UndefinedValue();
}

bool StringOf(JSContext* cx, JS::HandleValue value, CString& out)
{
    // The type is tested first so that numbers and objects are not turned into text; callers use
    // the false result to try another kind or keep the old value.
    return value.isString() && JSUtility::JSValToCString(cx, value, out);
}

CString FalseText()
{
    return CString(LoadLocalizedText("$$$/private/IDS_EFFECT_BOOL_F=false"));
}

} // namespace

ToolSettingType ToolSettingTypeOf(const CString& text)
{
    // "Number" declares the integer kind, so a fractional text such as "2.5" fails to parse for it
    // and counts as 0; fractions need "Double".
    if (text == u"Number")
        return kToolSettingInteger;
    if (text == u"Double")
        return kToolSettingDouble;
    if (text == u"String" || text == u"ID")
        return kToolSettingString;
    if (text == u"Boolean")
        return kToolSettingBoolean;
    if (text == u"Strings")
        return kToolSettingList;
    return kToolSettingNone;
}

CString ToolSettingTrueText()
{
    // Boolean items both write this text and compare against it, so a true value survives the trip
    // through the dialog.
    return CString(LoadLocalizedText("$$$/private/IDS_EFFECT_BOOL_T=true"));
}

std::vector<CString> SplitToolSettingList(const CString& text)
{
    std::vector<CString> entries;
    int start = 0;
    for (;;) {
        // Tokenize moves start past each token and makes it negative when none is left, which ends
        // the loop. "Red,|Blue" gives "Red" and "Blue", and an empty text gives an empty list.
        CString token = text.Tokenize(u",|", start);
        if (start < 0 || token.IsEmpty())
            break;
        entries.push_back(token);
    }
    return entries;
}

// ----------------------------------------------------------------- integer

CIntegerToolSettingItem::CIntegerToolSettingItem(const CString& name, const CString& variable, int value, int index)
    : CToolSettingItem(name, variable, index, kToolSettingInteger), value(value)
{
}

CToolSettingItem* CIntegerToolSettingItem::Copy() const
{
    auto* copy = new CIntegerToolSettingItem(name, variable, value, index);
    // The constructor takes no limits, so they are copied separately; otherwise the copy would
    // clamp to the default range.
    copy->minValue = minValue;
    copy->maxValue = maxValue;
    return copy;
}

CString CIntegerToolSettingItem::GetStringValue() const
{
    CString text;
    // The cast matches the argument to the width that the format expects.
    text.Format(u"%lli", static_cast<long long>(value));
    return text;
}

void CIntegerToolSettingItem::SetValueFromString(const CString& text)
{
    int parsed = 0;
    if (!ParseInteger(text, parsed))
        parsed = 0;
    // The fallback 0 is clamped too: with limits 5 and 10, "abc" gives 5 and "12" gives 10.
    value = Clamp(parsed, minValue, maxValue);
}

void CIntegerToolSettingItem::SetLimitValues(const CString& min, const CString& max)
{
    int parsed = 0;
    // Each limit is handled alone, and an empty or unreadable text keeps the one in force. The
    // current value is not clamped again until the next SetValueFromString.
    if (!min.IsEmpty() && ParseInteger(min, parsed))
        minValue = parsed;
    if (!max.IsEmpty() && ParseInteger(max, parsed))
        maxValue = parsed;
}

JS::Value CIntegerToolSettingItem::GetJSVal(JSContext*) const { return JS::Int32Value(value); }

void CIntegerToolSettingItem::SetJSVal(JSContext*, JS::HandleValue v)
{
    double number = 0;
    // A script can leave a value outside the limits, and the dialog then pulls it back. With the
    // default limits a script's 70000 is held as is, but accepting the dialog with that text
    // unchanged stores 65536.
    if (NumberOf(v, number))
        value = TruncateToInt(number);
}

// ----------------------------------------------------------------- floating

CDoubleToolSettingItem::CDoubleToolSettingItem(const CString& name, const CString& variable, double value, int index)
    : CToolSettingItem(name, variable, index, kToolSettingDouble), value(value)
{
}

CToolSettingItem* CDoubleToolSettingItem::Copy() const
{
    auto* copy = new CDoubleToolSettingItem(name, variable, value, index);
    copy->minValue = minValue;
    copy->maxValue = maxValue;
    return copy;
}

CString CDoubleToolSettingItem::GetStringValue() const
{
    return CString(revozodod::utility::NumberToString(value, 1, 2, 0, 31));
}

void CDoubleToolSettingItem::SetValueFromString(const CString& text)
{
    double parsed = 0;
    if (!ParseNumber(text, parsed))
        parsed = 0;
    value = Clamp(parsed, minValue, maxValue);
}

void CDoubleToolSettingItem::SetLimitValues(const CString& min, const CString& max)
{
    double parsed = 0;
    // As with integers, an empty or unreadable text keeps the old limit, and the current value is
    // left alone.
    if (!min.IsEmpty() && ParseNumber(min, parsed))
        minValue = parsed;
    if (!max.IsEmpty() && ParseNumber(max, parsed))
        maxValue = parsed;
}

JS::Value CDoubleToolSettingItem::GetJSVal(JSContext*) const { return JS::DoubleValue(value); }

void CDoubleToolSettingItem::SetJSVal(JSContext*, JS::HandleValue v)
{
    double number = 0;
    // Stored without regard to minValue and maxValue; other kinds of script value leave the item
    // unchanged.
    if (NumberOf(v, number))
        value = number;
}

// ----------------------------------------------------------------- text

CStringToolSettingItem::CStringToolSettingItem(const CString& name, const CString& variable, const CString& value,
                                               int index)
    : CToolSettingItem(name, variable, index, kToolSettingString), value(value)
{
}

CToolSettingItem* CStringToolSettingItem::Copy() const
{
    return new CStringToolSettingItem(name, variable, value, index);
}

JS::Value CStringToolSettingItem::GetJSVal(JSContext* cx) const { return StringValue(cx, value); }

void CStringToolSettingItem::SetJSVal(JSContext* cx, JS::HandleValue v)
{
    // Converted into a temporary so that a failed conversion can't disturb the stored value.
    CString text;
    if (StringOf(cx, v, text))
        value = text;
}

// ----------------------------------------------------------------- boolean

CBooleanToolSettingItem::CBooleanToolSettingItem(const CString& name, const CString& variable, bool value, int index)
    : CToolSettingItem(name, variable, index, kToolSettingBoolean), value(value)
{
}

// Pass a CString here, not a bare string literal: a pointer converts to bool by a standard
// conversion, so a literal would select the bool constructor and give true for any text.
CBooleanToolSettingItem::CBooleanToolSettingItem(const CString& name, const CString& variable, const CString& text,
                                                 int index)
    : CToolSettingItem(name, variable, index, kToolSettingBoolean)
{
    SetValueFromString(text);
}

CToolSettingItem* CBooleanToolSettingItem::Copy() const
{
    return new CBooleanToolSettingItem(name, variable, value, index);
}

CString CBooleanToolSettingItem::GetStringValue() const { return value ? ToolSettingTrueText() : FalseText(); }

void CBooleanToolSettingItem::SetValueFromString(const CString& text)
{
    value = text.CompareNoCase(ToolSettingTrueText()) == 0;
}

JS::Value CBooleanToolSettingItem::GetJSVal(JSContext*) const { return JS::BooleanValue(value); }

void CBooleanToolSettingItem::SetJSVal(JSContext*, JS::HandleValue v)
{
    double number = 0;
    // Numbers count as true unless they are 0. A string is ignored, even the "true" text, which
    // only SetValueFromString understands.
    if (v.isBoolean())
        value = v.toBoolean();
    else if (NumberOf(v, number))
        value = number != 0;
}

// ----------------------------------------------------------------- list

CListToolSettingItem::CListToolSettingItem(const CString& name, const CString& variable, int index)
    : CToolSettingItem(name, variable, index, kToolSettingList)
{
}

CToolSettingItem* CListToolSettingItem::Copy() const
{
    auto* copy = new CListToolSettingItem(name, variable, index);
    // Both fields are copied directly rather than through SetCurrentValue, which would turn the
    // "none chosen" index -1 into 0.
    copy->entries = entries;
    copy->currentIndex = currentIndex;
    return copy;
}

CString CListToolSettingItem::GetString(int i) const
{
    // The bounds test is what makes index -1 read as an empty text.
    return i >= 0 && i < GetCount() ? entries[static_cast<size_t>(i)] : CString();
}

CString CListToolSettingItem::GetStringValue() const { return GetString(currentIndex); }

void CListToolSettingItem::SetCurrentValue(int i)
{
    // The empty list needs its own case, because Clamp with a high bound of -1 would turn index 0
    // into -1.
    currentIndex = GetCount() == 0 ? 0 : Clamp(i, 0, GetCount() - 1);
}

void CListToolSettingItem::SetValueFromString(const CString& text)
{
    // Cleared before the search, so an unknown text drops the earlier choice. SetJSVal differs: an
    // unknown string from a script keeps it.
    currentIndex = -1;
    for (int i = 0; i < GetCount(); ++i)
        if (entries[static_cast<size_t>(i)] == text) {
            currentIndex = i;
            return;
        }
}

// Scripts read the chosen entry's text, not its index, and get an empty string while none is
// chosen.
JS::Value CListToolSettingItem::GetJSVal(JSContext* cx) const { return StringValue(cx, GetStringValue()); }

void CListToolSettingItem::SetJSVal(JSContext* cx, JS::HandleValue v)
{
    if (v.isObject() && cx) {
        // Rooted because reading elements can run script code and trigger garbage collection,
        // which may move or free an unrooted object.
        JS::RootedObject array(cx, &v.toObject());
        bool isArray = false;
        if (JS::IsArrayObject(cx, array, &isArray) && isArray) {
            uint32_t length = 0;
            if (!JS::GetArrayLength(cx, array, &length))
                return;
            // Collected aside so that a failed element read leaves the old entries and choice
            // intact. Elements that aren't strings are skipped, so later entries move up.
            std::vector<CString> fresh;
            JS::RootedValue element(cx);
            for (uint32_t i = 0; i < length; ++i) {
                if (!JS_GetElement(cx, array, i, &element))
                    return;
                CString text;
                if (StringOf(cx, element, text))
                    fresh.push_back(text);
            }
            entries = std::move(fresh);
            // The choice is kept by position, not by text: with index 4 and three new entries it
            // becomes 2. An index of -1 stays -1 unless the new list is empty, where it becomes 0.
            if (currentIndex > GetCount() - 1)
                currentIndex = GetCount() == 0 ? 0 : GetCount() - 1;
            return;
        }
    }
    CString text;
    if (StringOf(cx, v, text)) {
        for (int i = 0; i < GetCount(); ++i)
            if (entries[static_cast<size_t>(i)] == text) {
                currentIndex = i;
                return;
            }
        return;
    }
    double number = 0;
    if (NumberOf(v, number)) {
        const int i = TruncateToInt(number);
        // An index out of range is ignored here, whereas SetCurrentValue clamps it. With three
        // entries, 1.9 chooses entry 1 and 3 changes nothing.
        if (i >= 0 && i < GetCount())
            currentIndex = i;
    }
}

// ----------------------------------------------------------------- settings

void CToolSettings::AddItem(const CString& variable, CToolSettingItem* item)
{
    // The key should equal the item's own variable: PostToolSettingsDialog collects texts under
    // item->variable and looks the items up again by this key.
    auto found = m_items.find(variable);
    if (found != m_items.end()) {
        auto at = m_byIndex.find(found->second->index);
        // Two items can share a position, so the mapping is removed only when it points to the
        // item being replaced. This has to precede the erase below, which destroys the item whose
        // index is read here.
        if (at != m_byIndex.end() && at->second == found->second.get())
            m_byIndex.erase(at);
        m_items.erase(found);
    }
    // A null item thus serves to remove the variable's entry.
    if (!item)
        return;
    // An occupied position is not overwritten: of two items at position 2, the one stored first
    // stays in the map.
    m_byIndex.emplace(item->index, item);
    m_items[variable].reset(item);
}

CToolSettingItem* CToolSettings::GetItem(const CString& variable) const
{
    auto found = m_items.find(variable);
    return found == m_items.end() ? nullptr : found->second.get();
}

CToolSettingItem* CToolSettings::GetItem(int index) const
{
    auto found = m_byIndex.find(index);
    // The index field is public and may change after storing, so a mapping counts only while the
    // item still agrees. An item stored at 2 and then moved to 5 is rejected for 2 and found for 5
    // by the scan below.
    if (found != m_byIndex.end() && found->second->index == index)
        return found->second;
    // An item whose position changed after it was stored.
    for (const auto& [variable, item] : m_items)
        if (item->index == index)
            return item.get();
    return nullptr;
}

// ----------------------------------------------------------------- dialog

namespace {

CString EscapeXML(const CString& text)
{
    CString out;
    // The input is walked once and the result never scanned again, so the ampersands that the
    // escapes add are not escaped themselves.
    for (char16_t ch : text.Str()) {
        switch (ch) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"': out += u"&quot;"; break;
        case u'\'': out += u"&apos;"; break;
        default: out.AppendChar(ch); break;
        }
    }
    return out;
}

ToolSettingsDialogRunner& DialogRunner()
{
    // Created on first use, so a runner can be installed even during static initialisation. It
    // stays empty until then.
    static ToolSettingsDialogRunner runner;
    return runner;
}

} // namespace

CString ConvertFlatXMLToXML2UI(const CString& path)
{
    CToolSettingsXML file(path);
    return ConvertToolSettingsToXML2UI(file);
}

CString ConvertToolSettingsToXML2UI(const CToolSettingsXML& file)
{
    const std::vector<CToolSettingsXMLItem*> items = file.GetChildrenNodes();
    if (items.empty())
        return CString();
    CString out;
    out += u"<?xml version=\"1.0\" encoding =\"utf-8\"?>\n";
    out += u"<dialog id=\"anything_xml_parms\" title=\"";
    out += EscapeXML(CString(LoadLocalizedText("$$$/IDS_TOOL_SETTINGS=Tool Settings")));
    out += u"\" buttons=\"accept, cancel\">\n";
    out += u"<grid>\n<columns>\n<column/>\n<column/>\n</columns>\n<rows>\n";
    for (const CToolSettingsXMLItem* item : items) {
        ToolSettingType type = kToolSettingNone;
        CString defaultValue, name, variable;
        std::vector<CString> list;
        // Attributes are gathered before anything is written, since they may come in any order and
        // the type decides which control is needed. The variables are declared inside the loop so
        // that nothing carries over from one item to the next.
        for (const auto& [attribute, value] : item->GetAttributes()) {
            if (attribute == u"type")
                type = ToolSettingTypeOf(value);
            else if (attribute == u"defaultValue")
                defaultValue = value;
            else if (attribute == u"list")
                list = SplitToolSettingList(value);
            else if (attribute == u"name")
                name = value;
            else if (attribute == u"variable")
                variable = value;
        }
        out += u"<row>\n";
        // An item of unknown type still gets its row, but an empty one.
        if (type != kToolSettingNone) {
            out += u"<label value=\"";
            out += EscapeXML(name);
            out += u"\" control=\"";
            // The variable serves as the control's id, which is also the key under which the
            // runner returns the entered text.
            out += EscapeXML(variable);
            out += u"\" />\n";
            switch (type) {
            case kToolSettingList:
                out += u"<menulist id=\"";
                out += EscapeXML(variable);
                out += u"\">\n<menupopup>\n";
                for (const CString& entry : list) {
                    out += u"<menuitem label=\"";
                    out += EscapeXML(entry);
                    out += u"\"/>\n";
                }
                out += u"</menupopup>\n</menulist>\n";
                break;
            case kToolSettingBoolean:
                out += u"<checkbox id=\"";
                out += EscapeXML(variable);
                out += u"\" checked=\"";
                // Only a checkbox carries its default in the description; for the other controls
                // the current values travel in the map given to the runner.
                out += EscapeXML(defaultValue);
                out += u"\" />\n";
                break;
            // Integer, floating and text settings share a plain text box; the limits are not
            // described here but applied when the text is stored.
            default:
                out += u"<textbox id=\"";
                out += EscapeXML(variable);
                out += u"\" width=\"92\" />\n";
                break;
            }
        }
        out += u"</row>\n";
    }
    out += u"</rows>\n</grid>\n</dialog>\n";
    return out;
}

// Replaces any earlier runner; installing an empty function turns the dialog off again.
void InstallToolSettingsDialogRunner(ToolSettingsDialogRunner runner) { DialogRunner() = std::move(runner); }

bool PostToolSettingsDialog(CToolSettings* settings)
{
    if (!settings || !DialogRunner())
        return false;
    const CString description = ConvertFlatXMLToXML2UI(settings->filePath);
    if (description.IsEmpty())
        return false;
    std::map<CString, CString> values;
    // Positions are expected to run from 0 without gaps. With three items at 0, 1 and 5 the loop
    // asks for 0, 1 and 2, so the last one's value is not passed on.
    for (int i = 0; i < settings->GetCount(); ++i)
        if (CToolSettingItem* item = settings->GetItem(i))
            values[item->variable] = item->GetStringValue();
    // The runner edits the map in place. Any result other than 1 counts as a cancel, and the items
    // keep their values whatever the map now holds.
    if (DialogRunner()(description, values) != 1)
        return false;
    // Each value goes to the item of its variable (one look-up each: a
    // dialog of many rows stays linear).
    for (const auto& [variable, text] : values)
        if (CToolSettingItem* item = settings->GetItem(variable))
            item->SetValueFromString(text);
    // Means accepted, not changed: it is also true when the user altered nothing.
    return true;
}

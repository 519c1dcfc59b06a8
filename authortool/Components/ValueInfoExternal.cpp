// Parameter values as ExternalInterface XML, the text a component's live
// preview and custom panel movies are sent, and the values a panel sends
// back.
//
// Every text placed inside the XML is escaped (names, identifiers, class
// names, colour digits and file addresses too), so that no value can close
// an element or add one.
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "Components/UserProps.h"
#include "Components/ValueInfo.h"
#include "ObjectStore/StagePlayer.h"
#include "CallFunctionArgs/CallFunctionParser.h"
#include "Utility/StringUtilities.h"
#include "Utility/URI.h"
#include "Utility/VideoContentPathUtils.h"
#include "playerengine/NumberConversion.h"
#include "revozodod/XmlUtils.h"

// Turns parameter values into the XML that live-preview and panel movies receive, and takes a
// movie's parsed answer back into the same values. Outgoing data runs from CUserProps through
// NameValueInfo and ValueInfo down to SubValue, each level wrapping what the one below returns.
// Incoming data starts at CUserProps::Set, which pairs names with values and leaves each value to
// convert itself by the type it already has. The two directions are not mirror images: cue points,
// skins and previews ignore answers. The hook defined here is consulted only while a Collection is
// being refilled.
bool (*ValueInfo::s_fetchCollectionDefinition)(ValueInfo& value) = nullptr;

namespace {

using VT = ValueInfo::ValueType;

// Plain ASCII has no combining marks, so composing could not change it and the text is returned as
// it is.
CString EIComposed(const CString& text)
{
    if (SketchUtilities::IsPlainASCII(text.GetString()))
        return text;
    return SketchUtilities::ToComposedChars(text);
}

// Composes first, then escapes, so the entity references are added to the final characters.
CString EIEscaped(const CString& text)
{
    return CString(revozodod::xml::utils::EncodeReservedCharacters(EIComposed(text).Str()).c_str());
}

// Neither the tag nor the inner text is escaped here. Callers pass finished XML or text that went
// through EIEscaped; escaping here would damage nested elements.
CString EITagged(const char16_t* tag, const CString& inner)
{
    CString out(u"<");
    out += CString(tag);
    out += CString(u">");
    out += inner;
    out += CString(u"</");
    out += CString(tag);
    out += CString(u">");
    return out;
}

// The id lands inside a quoted attribute, so a caller with free text must escape it first; decimal
// indexes can go in as they are.
CString EIProperty(const CString& id, const CString& inner)
{
    CString out(u"<property id=\"");
    out += id;
    out += CString(u"\">");
    out += inner;
    out += CString(u"</property>");
    return out;
}

CString EIDecimal(long long n)
{
    return CString::FromUtf8(std::to_string(n));
}

// Only the success of the conversion matters here; the number itself is not kept.
bool EIIsPlayerNumber(const CString& text)
{
    return ConvertStringToDoubleW(text.GetString(), nullptr, 1);
}

// A number, a boolean or else a string, by what the text reads as.
CString EIInferred(const CString& text)
{
    const CString escaped = EIEscaped(text);
    if (EIIsPlayerNumber(escaped))
        return EITagged(u"number", escaped);
    if (text == CString(u"true"))
        return CString(u"<true/>");
    if (text == CString(u"false"))
        return CString(u"<false/>");
    return EITagged(u"string", escaped);
}

// "0x" and the colour's digits: a stored colour is "#" and six digits.
CString EIColorNumber(const CString& text)
{
    // Drops the leading "#", so "#ff8000" goes out as 0xff8000. The length check keeps Mid away
    // from an empty text.
    CString digits = text.GetLength() > 0 ? text.Mid(1) : CString();
    return EITagged(u"number", CString(u"0x") + EIEscaped(digits));
}

CString EIPlayerTypeName(VT type)
{
    return ValueInfo::GetPlayer8XmlTypeName(type);
}

// Arrays and objects share one container class, so the kind has to be tested as well as the cast.
// Null comes back for a null argument, another kind or a node that is not a container, which lets
// callers make a single check.
const CQXAObjectFunctionArg* EIAsContainer(const CQXAFunctionArg* arg, int kind)
{
    if (!arg || arg->m_kind != kind)
        return nullptr;
    return dynamic_cast<const CQXAObjectFunctionArg*>(arg);
}

}  // namespace

CString GetVideoContentFullPathForExternalInterfaceXML(const CString& path)
{
    // An empty path is answered before any resolving, so it stays an empty string instead of being
    // combined with the movie's own path.
    if (path.IsEmpty())
        return CString(u"<string></string>");
    CString swfPath;
    VideoContentPathUtils::GetSwfPath(swfPath);
    return EITagged(u"string", EIEscaped(VideoContentPathUtils::GetFullPathForPlayer(path, swfPath)));
}

CString ValueInfo::SubValue::GetExternalInterfaceXML() const
{
    switch (type) {
    case kValueTypeBoolean:
        // The comparison is exact, so any text other than lower-case "true" is sent as false.
        return CString(value == CString(u"true") ? u"<true/>" : u"<false/>");
    case kValueTypeColor:
        return EIColorNumber(value);
    case kValueTypeVideoContentPath:
        return GetVideoContentFullPathForExternalInterfaceXML(value);
    case kValueTypeString:
    case kValueTypeNumber:
    case kValueTypeFontName:
    case kValueTypeWebServiceURL:
    case kValueTypeWebServiceOperation:
    case kValueTypeCategory:
    case kValueTypeClass:
    case kValueTypeVideoCuePoints: {
        // The declared type picks the tag, not the text, so a String element holding "12" is not
        // turned into a number. The local variable keeps the tag's characters alive during the
        // call.
        const CString name = EIPlayerTypeName(type);
        return EITagged(name.GetString(), EIEscaped(value));
    }
    default:
        // The remaining types, Default among them, have no tag of their own here, so the text
        // decides: "12" becomes a number, "true" a boolean and "True" a string.
        return EIInferred(value);
    }
}

CString ValueInfo::GetExternalInterfaceXML() const
{
    const int n = m_values.m_count;
    switch (m_valueType) {
    case kValueTypeArray: {
        CString out(u"<array length=\"");
        out += EIDecimal(n);
        out += CString(u"\">");
        // Property ids are the element indexes: two elements give length 2 and the ids 0 and 1.
        for (int i = 0; i < n; ++i)
            out += EIProperty(EIDecimal(i), m_values[i].GetExternalInterfaceXML());
        out += CString(u"</array>");
        return out;
    }
    case kValueTypeObject: {
        CString out(u"<object>");
        for (int i = 0; i < n; ++i)
            out += EIProperty(EIEscaped(m_values[i].name), m_values[i].GetExternalInterfaceXML());
        out += CString(u"</object>");
        return out;
    }
    case kValueTypeList:
        // The index may lie outside the elements, for example in an empty list, and then an empty
        // string is sent.
        if (m_listIndex >= 0 && m_listIndex < n)
            return m_values[m_listIndex].GetExternalInterfaceXML();
        return CString(u"<string/>");
    case kValueTypeColor:
        return EIColorNumber(GetValue());
    case kValueTypeCollection: {
        // A collection travels as an object with a marker, its two class names and the items under
        // "collectionArray", the property name that SetViaExternalInterface looks for in an
        // answer.
        CString out(u"<object><property id=\"__treatAsCollectionSpecialSauce__\"><true/></property>"
                    u"<property id=\"collectionClass\"><string>");
        out += EIEscaped(m_collectionClass);
        out += CString(u"</string></property><property id=\"collectionItemClass\"><string>");
        out += EIEscaped(m_collectionItem);
        out += CString(u"</string></property><property id=\"collectionArray\"><array length=\"");
        const int items = GetCollectionItemCount();
        const int attributes = m_itemAttributes.m_count;
        out += EIDecimal(items);
        out += CString(u"\">");
        for (int item = 0; item < items; ++item) {
            CString object(u"<object>");
            // Item texts are sent by what they read as; the attribute's declared type is not
            // consulted.
            for (int a = 0; a < attributes; ++a)
                object += EIProperty(EIEscaped(m_itemAttributes[a].name), EIInferred(GetCollectionItemValue(item, a)));
            object += CString(u"</object>");
            out += EIProperty(EIDecimal(item), object);
        }
        out += CString(u"</array></property></object>");
        return out;
    }
    case kValueTypeVideoCuePoints:
        // The stored cue points are not sent; the movie gets an empty array whatever the value
        // holds.
        return CString(u"<array length=\"0\"/>");
    case kValueTypeVideoSkin:
        // Element 1, the live-preview file's location, is preferred; a value with only element 0
        // sends the skin's name.
        if (n >= 2)
            return m_values[1].GetExternalInterfaceXML();
        if (n == 1)
            return m_values[0].GetExternalInterfaceXML();
        return CString();
    case kValueTypeVideoPreview: {
        CString out(u"<string>");
        // Element 2 is the path of the written image file. With fewer than three elements the
        // result is an empty string element, not an empty text.
        if (n >= 3) {
            CURI uri;
            uri.LocalPathToURI(EIComposed(m_values[2].value));
            out += EIEscaped(uri.ToString(false));
        }
        out += CString(u"</string>");
        return out;
    }
    default:
        // The tag follows element 0's own type rather than the value's type. A value without
        // elements gives an empty text.
        return n > 0 ? m_values[0].GetExternalInterfaceXML() : CString();
    }
}

void ValueInfo::SetViaExternalInterface(const CQXAFunctionArg* arg)
{
    if (!arg)
        return;
    switch (m_valueType) {
    case kValueTypeArray:
        if (const CQXAObjectFunctionArg* array = EIAsContainer(arg, CQXAFunctionArg::kArray)) {
            m_values.Clear();
            // Each child arrives as its text with type String, whatever kind the movie returned; a
            // null child still takes up a place as an empty element, so positions are kept.
            for (const CQXAFunctionArg* child : array->m_children)
                AddValue(child ? child->m_text : CString(), kValueTypeString);
        }
        return;
    case kValueTypeObject:
        if (const CQXAObjectFunctionArg* object = EIAsContainer(arg, CQXAFunctionArg::kObject)) {
            m_values.Clear();
            for (size_t i = 0; i < object->m_children.size(); ++i) {
                // Names and children are separate lists, so a child beyond the end of the names
                // gets an empty name.
                const CString name = i < object->m_names.size() ? object->m_names[i] : CString();
                const CQXAFunctionArg* child = object->m_children[i];
                AddValue(name, child ? child->m_text : CString(), kValueTypeString);
            }
        }
        return;
    case kValueTypeList:
        for (int i = 0; i < m_values.m_count; ++i) {
            // The first equal element wins, and a text that matches none leaves the selection
            // alone.
            if (m_values[i].value == arg->m_text) {
                m_listIndex = i;
                return;
            }
        }
        return;
    case kValueTypeColor: {
        if (arg->m_kind != CQXAFunctionArg::kNumber)
            return;
        // Truncated toward zero into 32 bits (out of range: 0).
        const double number = arg->m_number;
        int32_t value = 0;
        // The bounds are checked before the cast because converting an out-of-range double to
        // int32_t is undefined. The lower bound is one below the minimum, since -2147483648.5
        // still truncates to a valid value. For example, 255 gives "0000FF", while 4294967295 is
        // out of range and gives "000000".
        if (std::isfinite(number) && number > -2147483649.0 && number < 2147483648.0)
            value = static_cast<int32_t>(number);
        char digits[16];
        std::snprintf(digits, sizeof digits, "%06X", static_cast<unsigned>(value));
        SetValue(CString::FromUtf8(digits));
        return;
    }
    case kValueTypeCollection: {
        const CQXAObjectFunctionArg* object = EIAsContainer(arg, CQXAFunctionArg::kObject);
        if (!object)
            return;
        const CQXAObjectFunctionArg* array = nullptr;
        for (size_t i = 0; i < object->m_children.size() && i < object->m_names.size(); ++i) {
            if (object->m_names[i] == CString(u"collectionArray")) {
                array = EIAsContainer(object->m_children[i], CQXAFunctionArg::kArray);
                break;
            }
        }
        // Everything that can reject the answer is tested before Clear, so a malformed one leaves
        // the old items in place.
        if (!array)
            return;
        Clear();
        // Clear resets the type to Default but keeps the item attributes, so the type must be
        // restored before the hook and the item calls run.
        m_valueType = kValueTypeCollection;
        if (m_itemAttributes.m_count == 0 && s_fetchCollectionDefinition)
            s_fetchCollectionDefinition(*this);
        for (const CQXAFunctionArg* element : array->m_children) {
            // The item starts with the attributes' defaults, so fields the movie left out keep
            // them, and an element that is no object still yields a default item.
            AddCollectionItem();
            const int item = GetCollectionItemCount() - 1;
            const CQXAObjectFunctionArg* fields = EIAsContainer(element, CQXAFunctionArg::kObject);
            if (!fields)
                continue;
            for (size_t f = 0; f < fields->m_children.size() && f < fields->m_names.size(); ++f) {
                for (int a = 0; a < m_itemAttributes.m_count; ++a) {
                    // Fields are matched by exact name and unknown ones are dropped. If a field
                    // name occurs twice, the later text replaces the earlier.
                    if (m_itemAttributes[a].name == fields->m_names[f]) {
                        const CQXAFunctionArg* child = fields->m_children[f];
                        SetCollectionItemValue(item, a, child ? child->m_text : CString());
                        break;
                    }
                }
            }
        }
        return;
    }
    case kValueTypeVideoCuePoints:
    case kValueTypeVideoSkin:
    case kValueTypeVideoPreview:
        return;
    default:
        // Only an existing element 0 is overwritten; a value without elements stays empty.
        if (m_values.m_count > 0)
            SetValue(arg->m_text);
        return;
    }
}

CString NameValueInfo::GetExternalInterfaceXML(bool asProperties) const
{
    const CString identifier = EITagged(u"string", EIEscaped(GetVariableOrName()));
    const CString value = m_value.GetExternalInterfaceXML();
    // Without properties the result is two sibling elements, as the argument list of onUpdate
    // takes them. With properties there is still no enclosing object, so the caller has to supply
    // it.
    if (!asProperties)
        return identifier + value;
    CString out(u"<property id=\"name\">");
    out += identifier;
    out += CString(u"</property><property id=\"value\">");
    out += value;
    out += CString(u"</property>");
    return out;
}

void NameValueInfo::GetPropValueAtoms(long long& nameAtom, long long& valueAtom, IStagePlayer* player) const
{
    // Without a player both output atoms keep whatever the caller had in them.
    if (!player)
        return;
    // The name goes in as plain composed text, unescaped because it is not placed in XML; the
    // value atom holds XML text.
    nameAtom = player->StringToAtom(EIComposed(GetVariableOrName()), false);
    valueAtom = player->StringToAtom(m_value.GetExternalInterfaceXML(), false);
}

CString CUserProps::GetUpdateInvokeXML() const
{
    CString out(u"<invoke name=\"onUpdate\"><arguments>");
    for (int i = 0; i < GetCount(); ++i)
        out += m_params[i].GetExternalInterfaceXML(false);
    out += CString(u"</arguments></invoke>");
    return out;
}

void CUserProps::Set(const CQXAFunctionArg* answer)
{
    const CQXAObjectFunctionArg* array = EIAsContainer(answer, CQXAFunctionArg::kArray);
    if (!array)
        return;
    const auto& children = array->m_children;
    // The answer is a flat array of name, value, name, value. The i + 1 bound drops a trailing
    // name without a value: five children give two pairs.
    for (size_t i = 0; i + 1 < children.size(); i += 2) {
        const CQXAFunctionArg* name = children[i];
        const CQXAFunctionArg* value = children[i + 1];
        // A bad pair is skipped on its own and the pairs after it are still applied.
        if (!name || name->m_kind != CQXAFunctionArg::kString || !value)
            continue;
        for (int p = 0; p < GetCount(); ++p) {
            if (m_params[p].m_name == name->m_text) {
                m_params[p].m_value.SetViaExternalInterface(value);
                break;
            }
        }
    }
    // Counts once per accepted array, even if no parameter matched; an answer that is not an array
    // returns earlier and leaves the version unchanged.
    ++m_changeVersion;
}

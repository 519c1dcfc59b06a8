/*
 * Builds the XML requests for the preview player, sends them, and interprets what comes back. The
 * named request builders all go through InvokeRequest, which escapes the texts it inserts. The
 * senders convert to UTF-8 at the player's boundary and check for a null player before the call.
 * Two reply shapes are interpreted: an exact text for the colour query and a parsed XML object for
 * the size query. Nothing is remembered between calls, so the functions put no order on each
 * other.
 */
#include "SkinPreviewCalls/SkinPreviewCalls.h"

#include <climits>

#include "Utility/XmlReader.h"
#include "revozodod/XmlUtils.h"

namespace tarvel::dialogs {

namespace {

// A size reply is a few elements; anything far larger is not one.
constexpr size_t kMaxReply = 64 * 1024;

// The leading decimal integer of a text (blanks, then an optional sign and
// digits), held to the range of an int.
int LeadingInteger(const std::u16string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        // Clamping on every digit keeps the accumulator far from overflow however long the number
        // is. The limit is one past INT_MAX because its negation is exactly INT_MIN:
        // "-99999999999" gives -2147483648, while the same digits without the sign give
        // 2147483647.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        return static_cast<int>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

} // namespace

CString EscapeXmlText(const CString& text)
{
    return CString(revozodod::xml::utils::EncodeReservedCharacters(text.Str()));
}

CString InvokeRequest(const CString& name, const std::vector<InvokeArgument>& arguments)
{
    std::u16string request = u"<invoke name=\"" + EscapeXmlText(name).Str() + u"\"";
    if (arguments.empty())
        return CString(request + u"/>");
    request += u"><arguments>";
    for (const InvokeArgument& argument : arguments) {
        // The kind only picks the tag. A kNumber text is not checked to be numeric, so it goes out
        // as given apart from the escaping.
        const char16_t* tag = argument.kind == InvokeArgument::kString ? u"string" : u"number";
        request += u"<" + std::u16string(tag) + u">" + EscapeXmlText(argument.text).Str() + u"</" + tag + u">";
    }
    return CString(request + u"</arguments></invoke>");
}

CString LoadRequest(const CString& url)
{
    return InvokeRequest(CString(u"loadIt"), {{InvokeArgument::kString, url}});
}

CString HideRequest()
{
    return InvokeRequest(CString(u"hideIt"));
}

CString SetColorRequest(const CString& color, const CString& alpha)
{
    // "#666666" becomes "0x666666". An empty colour skips Mid and yields a bare "0x".
    const CString hex = CString(u"0x") + (color.IsEmpty() ? CString() : color.Mid(1));
    return InvokeRequest(CString(u"setColor"), {{InvokeArgument::kNumber, hex}, {InvokeArgument::kNumber, alpha}});
}

CString GetColorMeRequest()
{
    return InvokeRequest(CString(u"getColorMe"));
}

CString GetDimensionsRequest()
{
    return InvokeRequest(CString(u"getDimensions"));
}

bool IsTrueReply(const std::string& reply)
{
    return reply == "<true/>";
}

bool ReadDimensionsReply(const CString& reply, int* width, int* height)
{
    // These checks come before the parser sees the text. The limit counts UTF-16 units, not UTF-8
    // bytes.
    if (reply.IsEmpty() || reply.Str().size() > kMaxReply || reply.Find(u'\0') >= 0)
        return false;
    CXmlReader reader;
    reader.Initialize();
    if (!reader.LoadXmlBuffer(reply.GetString()))
        return false;
    CXmlNode* root = reader.GetRootNode();
    if (!root || root->GetName() != u"object" || root->GetTotalChildren(u"property") < 2)
        return false;
    // Each size is stored as soon as its property is accepted, so width and height may come in
    // either order. Two properties for the same size also pass, leaving the other output untouched
    // although the result is true.
    for (unsigned i = 0; i < 2; ++i) {
        CXmlNode* property = root->GetChildNode(u"property", i);
        if (!property || property->GetTotalChildren(u"number") != 1)
            return false;
        CXmlNode* number = property->GetChildNode(u"number", 0);
        if (!number)
            return false;
        const std::u16string id = property->GetElementAttrValue(u"id");
        const int value = LeadingInteger(number->GetContent());
        if (id == u"minWidth" || id == u"width") {
            // A null output pointer drops the value, but the property still counts as recognised.
            if (width)
                *width = value;
        } else if (id == u"minHeight" || id == u"height") {
            if (height)
                *height = value;
        } else {
            return false;
        }
    }
    return true;
}

void SetVariable(SkinPreviewPlayer* player, const CString& name, const CString& value)
{
    if (player)
        player->SetVariable(name.ToUtf8(), value.ToUtf8());
}

void CallFunction(SkinPreviewPlayer* player, const CString& name)
{
    if (player)
        player->CallFunction(name.ToUtf8());
}

void CallVoidFunctionAS3(SkinPreviewPlayer* player, const CString& request)
{
    std::string reply;
    // The reply is dropped, and so is the result, so a caller cannot tell whether the movie
    // answered.
    if (player)
        player->CallFunction2(request.ToUtf8(), reply);
}

bool CallBooleanFunctionAS3(SkinPreviewPlayer* player, const CString& request)
{
    std::string reply;
    // The order matters: the player is tested before it is used, and the reply text is looked at
    // only when the call reports that one came.
    return player && player->CallFunction2(request.ToUtf8(), reply) && IsTrueReply(reply);
}

bool CallGetDimensionsFunctionAS3(SkinPreviewPlayer* player, int* width, int* height)
{
    std::string reply;
    if (!player || !player->CallFunction2(GetDimensionsRequest().ToUtf8(), reply))
        return false;
    return ReadDimensionsReply(CString::FromUtf8(reply), width, height);
}

} // namespace tarvel::dialogs

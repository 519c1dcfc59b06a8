/*
 * Keeps a video's cue points in two lists, the current ones and those waiting from a parameter
 * value, and joins them when pending cue point text is parsed. SetValue fills the waiting list and
 * ParseCuePointXML the current one, both through AddCuePoints; MergeCuePoints then carries state
 * over from the waiting list and empties it, so SetValue has to come before the parse it should
 * affect. GetValue writes the current list in the positional layout that AddCuePoints reads. The
 * content path and the XML form of a single value stand apart from this flow.
 */
#include "ImportExport/CuePointsModel.h"

#include <algorithm>
#include <string>

#include "Utility/VideoContentPathUtils.h"
#include "revozodod/XmlUtils.h"

namespace tarvel {

namespace {

CString Decimal(uint32_t value)
{
    return CString::FromUtf8(std::to_string(value));
}

// An optional sign and the leading decimal digits; 0 without them. Kept to
// 32 bits as the stored fields are ("-1" is 4294967295).
uint32_t Number(const CString& text)
{
    const std::u16string_view s = text.View();
    size_t i = 0;
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        negative = s[i++] == u'-';
    // Unsigned arithmetic wraps modulo 2^32, so text that is too long still gives a value:
    // "4294967297" becomes 1.
    uint32_t value = 0;
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i)
        value = value * 10u + static_cast<uint32_t>(s[i] - u'0');
    return negative ? 0u - value : value;
}

// By name, then value, each by its UTF-16 code units as unsigned numbers.
bool Before(const std::pair<CString, CString>& a, const std::pair<CString, CString>& b)
{
    const std::u16string_view an = a.first.View(), bn = b.first.View();
    if (an != bn)
        return an < bn;
    return a.second.View() < b.second.View();
}

// Escapes only the text; `name` goes into both tags as it is and has to be a valid element name
// already.
CString Element(const char16_t* name, const CString& text)
{
    std::u16string xml = u"<";
    xml += name;
    xml += u'>';
    xml += revozodod::xml::utils::EncodeReservedCharacters(text.Str());
    xml += u"</";
    xml += name;
    xml += u'>';
    return CString(xml.c_str(), static_cast<int>(xml.size()));
}

} // namespace

// The comparison is strict, as std::stable_sort requires: cue points of equal time count as
// unordered and keep their incoming order.
bool CuePtTimeSort(const CuePoint& a, const CuePoint& b)
{
    return a.time < b.time;
}

void CuePointsModel::SetContentPath(const char16_t* path)
{
    m_contentPath = CString(path ? path : u"");
    m_absoluteContentPath = m_contentPath;
    CString moviePath;
    VideoContentPathUtils::GetSwfPath(moviePath);
    int kind = m_contentPathKind;
    VideoContentPathUtils::ProcessContentPath(m_contentPath.Str().c_str(), moviePath, kind, m_contentPath,
                                              m_absoluteContentPath);
    m_contentPathKind = kind;
}

void CuePointsModel::GetValue(ValueInfo& value) const
{
    constexpr auto kType = ValueInfo::kValueTypeVideoCuePoints;
    value.SetType(kType);
    for (const CuePoint& point : m_cuePoints) {
        // Time and type share the name "t", so only position tells them apart, and the order here
        // has to stay the one AddCuePoints expects. The count precedes the parameters because
        // nothing else marks where the next cue point begins.
        value.AddValue(CString(u"t"), Decimal(point.time), kType);
        value.AddValue(CString(u"n"), point.name, kType);
        value.AddValue(CString(u"t"), Decimal(point.type), kType);
        value.AddValue(CString(u"d"), CString(point.disabled ? u"1" : u"0"), kType);
        value.AddValue(CString(u"p"), Decimal(static_cast<uint32_t>(point.parameters.size())), kType);
        for (const auto& [name, text] : point.parameters)
            value.AddValue(name, text, kType);
    }
}

void CuePointsModel::SetValue(const ValueInfo& value)
{
    AddCuePoints(value, m_existingCuePoints);
}

void CuePointsModel::GetCuePoints(std::vector<CuePoint>& out) const
{
    out = m_cuePoints;
}

void CuePointsModel::AddCuePoints(const ValueInfo& value, std::vector<CuePoint>& out)
{
    CuePoint point;
    const int count = value.GetCount();
    int position = 0;
    for (int i = 0; i < count; ++i) {
        const CString text = value.GetValue(i);
        switch (position) {
        case 0: point.time = Number(text); break;
        case 1: point.name = text; break;
        case 2: point.type = Number(text); break;
        case 3: point.disabled = static_cast<uint8_t>(Number(text) & 0xFFu); break;
        default: {
            // The count, then at most that many parameters (fewer when the
            // value ends first).
            const uint32_t parameters = Number(text);
            // `point` is reused for the whole value, so the previous cue point's parameters have
            // to go first or they would pile up.
            point.parameters.clear();
            // Moves the outer `i` along, leaving it on the last parameter so that the loop's own
            // step lands on the next time. For "1000", "a", "0", "0", "1" and one parameter, the
            // count is at i = 4, the parameter at 5, and 6 ends the value. The bound stops a count
            // larger than the remaining entries from reading past the end.
            for (uint32_t k = 0; k < parameters && i + 1 < count; ++k) {
                ++i;
                point.parameters.emplace_back(value.GetName(i), value.GetValue(i));
            }
            std::stable_sort(point.parameters.begin(), point.parameters.end(), Before);
            out.push_back(point);
            position = 0;
            // Continues the outer loop, skipping the `++position` below, so the next entry is read
            // as a time.
            continue;
        }
        }
        ++position;
    }
}

bool CuePointsModel::ParseCuePointXML()
{
    if (m_cuePointXML.IsEmpty())
        return false;
    ValueInfo value;
    value.FromXMLString(m_cuePointXML, ValueInfo::kValueTypeVideoCuePoints, 0, false);
    // Appending comes before the merge, which hands the disabled state to cue points already in
    // the list. The merge runs even when the text gave none: waiting script cue points still move
    // over and the rest are dropped.
    AddCuePoints(value, m_cuePoints);
    m_cuePointXML = CString();
    MergeCuePoints();
    return true;
}

// Walks both lists side by side, stepping past the earlier entry, so equal times are sure to meet
// only if both lists ascend in time. With 1000 and 3000 current, and 1000 (same name, disabled)
// and 2000 waiting, the first pair matches and passes on the disabled state, 2000 is dropped as
// less than 3000, and 3000 stays as read.
void CuePointsModel::MergeCuePoints()
{
    constexpr uint32_t kScript = 2;
    std::vector<CuePoint> kept;
    size_t read = 0;
    size_t existing = 0;
    while (read < m_cuePoints.size() && existing < m_existingCuePoints.size()) {
        const CuePoint& old = m_existingCuePoints[existing];
        CuePoint& current = m_cuePoints[read];
        if (old.type == kScript) {
            kept.push_back(old);
            ++existing;
        } else if (old.time < current.time) {
            ++existing;
        } else if (old.time > current.time) {
            ++read;
        } else {
            // When only the name differs, just the waiting side advances, so another waiting cue
            // point of the same time can still match this one.
            if (old.name.View() == current.name.View()) {
                current.disabled = old.disabled;
                ++read;
            }
            ++existing;
        }
    }
    for (; existing < m_existingCuePoints.size(); ++existing) {
        if (m_existingCuePoints[existing].type == kScript)
            kept.push_back(m_existingCuePoints[existing]);
    }
    // Noted before the insert, which would make the list non-empty by itself. Sorting is needed
    // only when both parts have entries; being stable, it puts read cue points before kept ones of
    // the same time.
    const bool hadRead = !m_cuePoints.empty();
    m_cuePoints.insert(m_cuePoints.end(), kept.begin(), kept.end());
    if (hadRead && !kept.empty())
        std::stable_sort(m_cuePoints.begin(), m_cuePoints.end(), CuePtTimeSort);
    m_existingCuePoints.clear();
}

CString CuePointsModel::GetExternalInterfaceXML(ValueInfo::ValueType type, const char16_t* textIn)
{
    const CString text(textIn ? textIn : u"");
    switch (type) {
    case ValueInfo::kValueTypeString:
    case ValueInfo::kValueTypeFontName:
    case ValueInfo::kValueTypeWebServiceURL:
    case ValueInfo::kValueTypeWebServiceOperation:
    case ValueInfo::kValueTypeCategory:
    case ValueInfo::kValueTypeClass:
    case ValueInfo::kValueTypeVideoCuePoints:
    case ValueInfo::kValueTypeVideoContentPath:
        return Element(u"string", text);
    case ValueInfo::kValueTypeNumber:
        return Element(u"number", text);
    case ValueInfo::kValueTypeBoolean:
        return CString(text.Str() == u"true" ? u"<true/>" : u"<false/>");
    case ValueInfo::kValueTypeColor: {
        std::u16string xml = u"<number>0x";
        // The first character is replaced by the "0x" prefix: "#FF0000" gives 0xFF0000. The check
        // is needed because substr(1) throws on empty text.
        if (!text.IsEmpty())
            xml.append(text.View().substr(1));
        xml += u"</number>";
        return CString(xml.c_str(), static_cast<int>(xml.size()));
    }
    default:
        break;
    }
    // Tests the characters, not the form of a number: "1,5" passes, and so does empty text, since
    // all_of holds for an empty range.
    const bool numeric = std::all_of(text.View().begin(), text.View().end(), [](char16_t c) {
        return std::u16string_view(u"+-0123456789.,").find(c) != std::u16string_view::npos;
    });
    if (numeric)
        return Element(u"number", text);
    if (text.Str() == u"true")
        return CString(u"<true/>");
    if (text.Str() == u"false")
        return CString(u"<false/>");
    return Element(u"string", text);
}

} // namespace tarvel

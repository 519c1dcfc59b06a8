// The cue points of the video properties as a component parameter value and
// back.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "Components/ValueInfo.h"
#include "ImportExport/standin/CuePointsModel.h"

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
    const std::string utf8 = text.ToUtf8();
    size_t i = 0;
    while (i < utf8.size() && (utf8[i] == ' ' || utf8[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < utf8.size() && (utf8[i] == '+' || utf8[i] == '-'))
        negative = utf8[i++] == '-';
    uint32_t value = 0;
    // Unsigned arithmetic wraps, so a number too long for the field is kept modulo 2^32:
    // "4294967297" reads as 1.
    for (; i < utf8.size() && utf8[i] >= '0' && utf8[i] <= '9'; ++i)
        value = value * 10u + static_cast<uint32_t>(utf8[i] - '0');
    return negative ? 0u - value : value;
}

// Compares names by UTF-16 code units, and values only when the names are equal. Digits are not
// read as numbers, so a=10 sorts before a=2.
bool Before(const std::pair<CString, CString>& a, const std::pair<CString, CString>& b)
{
    const std::u16string_view an = a.first.View(), bn = b.first.View();
    if (an != bn)
        return an < bn;
    return a.second.View() < b.second.View();
}

} // namespace

void CuePointsModel::GetValue(ValueInfo& value) const
{
    constexpr auto kType = ValueInfo::kValueTypeVideoCuePoints;
    value.SetType(kType);
    for (const CuePoint& point : m_cuePoints) {
        // Time and type are both named "t", so only the order tells them apart. AddCuePoints reads
        // by position, and these five entries must stay in step with its cases.
        value.AddValue(CString(u"t"), Decimal(point.time), kType);
        value.AddValue(CString(u"n"), point.name, kType);
        value.AddValue(CString(u"t"), Decimal(point.type), kType);
        value.AddValue(CString(u"d"), CString(point.disabled ? u"1" : u"0"), kType);
        value.AddValue(CString(u"p"), Decimal(static_cast<uint32_t>(point.parameters.size())), kType);
        for (const auto& [name, text] : point.parameters)
            value.AddValue(name, text, kType);
    }
}

// Appends, so a second call adds to the cue points already waiting.
void CuePointsModel::SetValue(const ValueInfo& value)
{
    AddCuePoints(value, m_existingCuePoints);
}

void CuePointsModel::AddCuePoints(const ValueInfo& value, std::vector<CuePoint>& out)
{
    // One object serves all rounds: the four fields are overwritten and the parameters cleared
    // before each push_back, so nothing carries over from the cue point before.
    CuePoint point;
    const int count = value.GetCount();
    int position = 0;
    for (int i = 0; i < count; ++i) {
        const CString text = value.GetValue(i);
        switch (position) {
        case 0: point.time = Number(text); break;
        case 1: point.name = text; break;
        case 2: point.type = Number(text); break;
        // Only the low byte is kept: 256 becomes 0, and 2 stays 2.
        case 3: point.disabled = static_cast<uint8_t>(Number(text) & 0xFFu); break;
        default: {
            // The count, then at most that many parameters (fewer when the
            // value ends first).
            const uint32_t parameters = Number(text);
            point.parameters.clear();
            // Checking i + 1 against the count lets a huge number such as "-1" stop at the last
            // entry instead of reading past it.
            for (uint32_t k = 0; k < parameters && i + 1 < count; ++k) {
                ++i;
                point.parameters.emplace_back(value.GetName(i), value.GetValue(i));
            }
            std::stable_sort(point.parameters.begin(), point.parameters.end(), Before);
            out.push_back(point);
            position = 0;
            // Continues the for loop, past the ++position below, so the next entry is read as a
            // time.
            continue;
        }
        }
        ++position;
    }
}

} // namespace tarvel

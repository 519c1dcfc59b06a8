/*
 * Walks the first tags of an FLV byte buffer and collects what the script tags "onMetaData" and
 * "onXMPData" hold. A bounds-checked reader turns a script tag's bytes into a tree of values, from
 * which the Take functions pick the wanted properties by name. Data that breaks a limit throws
 * Damaged, which is caught in ReadFlvMetadata and becomes a result code there. The file variant
 * feeds the same walk with the beginning of a file, and a last helper turns cue points into
 * parameter text through a temporary CuePointsModel.
 */
#include "ImportExport/FlvMetadata.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "Components/ValueInfo.h"
#include "revozodod/NumberText.h"

namespace tarvel {

namespace {

constexpr uint8_t kTagScript = 18;
// Tags looked at for the metadata before giving up.
constexpr int kMaxTags = 64;
// Read calls itself for nested values, so this also bounds the stack it uses. The outermost value
// has depth 0.
constexpr int kMaxDepth = 32;

enum Amf : uint8_t {
    kNumber = 0,
    kBoolean = 1,
    kString = 2,
    kObject = 3,
    kNull = 5,
    kUndefined = 6,
    kReference = 7,
    kEcmaArray = 8,
    kObjectEnd = 9,
    kStrictArray = 10,
    kDate = 11,
    kLongString = 12,
};

// Thrown from any nesting level to leave the whole tree at once.
struct Damaged {};

// One value of the tag as far as the metadata needs it.
struct Value {
    uint8_t type = kUndefined;
    double number = 0;
    std::string text;
    // Objects and ECMA arrays: names and values side by side.
    std::vector<std::string> names;
    // Runs parallel to `names`: entry i of one belongs to entry i of the other, so both must grow
    // together.
    std::vector<Value> properties;
    std::vector<Value> items;                                // strict arrays
};

// Reads forward through a buffer it does not own, which must outlive it. The position never passes
// the size, and Need relies on that when it subtracts the two.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool AtEnd() const { return m_at >= m_size; }

    uint8_t U8()
    {
        Need(1);
        return m_data[m_at++];
    }
    uint32_t U16() { return static_cast<uint32_t>(U8()) << 8 | U8(); }
    uint32_t U32() { return U16() << 16 | U16(); }
    double Double()
    {
        // One check covers all eight bytes, so the loop below can index without further ones. The
        // first byte ends up most significant: 40 08 followed by six zero bytes gives 3.0.
        Need(8);
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits = bits << 8 | m_data[m_at++];
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    std::string Text(size_t length)
    {
        Need(length);
        std::string text(reinterpret_cast<const char*>(m_data + m_at), length);
        m_at += length;
        return text;
    }

    // Reads one value with everything nested in it. The budget is passed by reference, so all
    // strict arrays in the tree draw on the same count and nesting them does not win more items.
    Value Read(int depth, size_t& cuePointBudget)
    {
        if (depth > kMaxDepth)
            throw Damaged{};
        Value value;
        value.type = U8();
        switch (value.type) {
        case kNumber: value.number = Double(); break;
        case kBoolean: value.number = U8() ? 1 : 0; break;
        case kString: value.text = Text(U16()); break;
        case kLongString: value.text = Text(U32()); break;
        case kNull:
        case kUndefined: break;
        // The referenced object is not looked up: the index is passed over and the value stays
        // empty.
        case kReference: U16(); break;
        case kDate:
            value.number = Double();
            // The time zone is read only to move past it.
            U16();
            break;
        case kEcmaArray:
            U32();  // an approximate count: the properties end with the end mark
            [[fallthrough]];
        case kObject:
            for (;;) {
                std::string name = Text(U16());
                // An empty name alone does not end the object, since it must be followed by the
                // end mark. With another type byte after it, it is a property whose name is empty.
                // Data that stops before the end mark is damage.
                if (name.empty() && Peek() == kObjectEnd) {
                    ++m_at;
                    break;
                }
                Value property = Read(depth + 1, cuePointBudget);
                value.names.push_back(std::move(name));
                value.properties.push_back(std::move(property));
            }
            break;
        case kStrictArray: {
            const uint32_t count = U32();
            // Every item takes at least its type byte.
            if (count > m_size - m_at)
                throw Damaged{};
            for (uint32_t i = 0; i < count; ++i) {
                if (cuePointBudget == 0)
                    throw Damaged{};
                --cuePointBudget;
                value.items.push_back(Read(depth + 1, cuePointBudget));
            }
            break;
        }
        default: throw Damaged{};
        }
        return value;
    }

private:
    void Need(size_t n) const
    {
        // Compares with what is left instead of adding to the position, so a huge length cannot
        // wrap around.
        if (n > m_size - m_at)
            throw Damaged{};
    }
    uint8_t Peek() const
    {
        Need(1);
        return m_data[m_at];
    }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// The first of several properties with the same name wins. The pointer leads into `object` and is
// valid only as long as that value lives; null means there is no such property.
const Value* Property(const Value& object, std::string_view name)
{
    for (size_t i = 0; i < object.names.size(); ++i) {
        if (object.names[i] == name)
            return &object.properties[i];
    }
    return nullptr;
}

CString NumberText(double value)
{
    return CString(revozodod::utility::NumberToString(value, 0, 6, 0, 32));
}

// Objects, arrays, dates, nulls and references give an empty text.
CString Text(const Value& value)
{
    if (value.type == kString || value.type == kLongString)
        return CString::FromUtf8(value.text);
    if (value.type == kBoolean)
        return CString(value.number != 0 ? u"true" : u"false");
    if (value.type == kNumber)
        return NumberText(value.number);
    return CString();
}

// Leaves `out` as it was when the property is missing, is not a number or is not finite. A codec
// given as a string, such as "avc1", is therefore not taken.
void TakeNumber(const Value& object, std::string_view name, CString& out)
{
    const Value* value = Property(object, name);
    if (value && value->type == kNumber && std::isfinite(value->number))
        out = NumberText(value->number);
}

// Zero, negative and non-finite times give 0, and 1.25 gives 1250. The upper limit is tested
// before the cast, because converting a double beyond the range of uint32_t is undefined.
uint32_t Milliseconds(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return 0;
    const double ms = std::round(seconds * 1000.0);
    return ms >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(ms);
}

CuePoint TakeCuePoint(const Value& object)
{
    CuePoint point;
    point.disabled = 0;
    point.time = 0;
    point.type = 0;
    if (const Value* name = Property(object, "name"))
        point.name = Text(*name);
    if (const Value* time = Property(object, "time"); time && time->type == kNumber)
        point.time = Milliseconds(time->number);
    if (const Value* type = Property(object, "type")) {
        const std::string kind = type->text;
        // Only the exact text "navigation" gives 1. Any other text, or a type that is not a
        // string, counts as 0.
        point.type = kind == "navigation" ? 1u : 0u;
    }
    if (const Value* parameters = Property(object, "parameters")) {
        // Only named entries become parameters, so a strict array here adds none. Repeated names
        // are all kept, in their order.
        for (size_t i = 0; i < parameters->names.size(); ++i)
            point.parameters.emplace_back(CString::FromUtf8(parameters->names[i]), Text(parameters->properties[i]));
    }
    return point;
}

void TakeMetadata(const Value& data, FlvMetadata& out)
{
    TakeNumber(data, "width", out.width);
    TakeNumber(data, "height", out.height);
    TakeNumber(data, "duration", out.duration);
    TakeNumber(data, "framerate", out.frameRate);
    // Works because TakeNumber leaves the text empty when "framerate" is missing or unusable.
    if (out.frameRate.IsEmpty())
        TakeNumber(data, "videoframerate", out.frameRate);
    TakeNumber(data, "videocodecid", out.videoCodecID);
    TakeNumber(data, "audiocodecid", out.audioCodecID);
    TakeNumber(data, "avcprofile", out.avcProfile);
    TakeNumber(data, "avclevel", out.avcLevel);
    if (const Value* cuePoints = Property(data, "cuePoints")) {
        // A strict array, or an ECMA array "0", "1", ... as some encoders write.
        for (const Value& item : cuePoints->items)
            out.cuePoints.push_back(TakeCuePoint(item));
        for (const Value& property : cuePoints->properties)
            out.cuePoints.push_back(TakeCuePoint(property));
        // Cuts before sorting, so the points kept are the first ones in the tag, not the earliest
        // in time. The stable sort then leaves points that compare equal in tag order.
        out.cuePoints.resize(std::min(out.cuePoints.size(), kFlvMaxCuePoints));
        std::stable_sort(out.cuePoints.begin(), out.cuePoints.end(), CuePtTimeSort);
    }
}

} // namespace

// An XMP packet found without any "onMetaData" tag stays in `out` although the result is
// kNoMetadata, so a caller can still use it.
FlvMetadataResult ReadFlvMetadata(const uint8_t* data, size_t size, FlvMetadata& out)
{
    out = FlvMetadata();
    if (size < 9 || std::memcmp(data, "FLV", 3) != 0)
        return FlvMetadataResult::kNotFlv;
    bool read = false, xmpRead = false;
    try {
        Reader header(data, size);
        header.Text(5);
        const uint32_t offset = header.U32();
        if (offset < 9 || offset > size)
            return FlvMetadataResult::kDamaged;
        // The first previous-tag size, then the tags.
        size_t at = static_cast<size_t>(offset) + 4;
        for (int tag = 0; tag < kMaxTags; ++tag) {
            // A tag header takes 11 bytes. Ending right at or past the last tag means that no
            // metadata was there; a few leftover bytes mean a header was cut off.
            if (at + 11 > size) {
                if (read)
                    break;
                return at >= size ? FlvMetadataResult::kNoMetadata : FlvMetadataResult::kDamaged;
            }
            // The low five bits hold the tag type, and the next three bytes the body length, high
            // byte first: 00 01 2C is 300. The next tag then starts 11 + 300 + 4 = 315 bytes after
            // this one.
            const uint8_t type = data[at] & 0x1F;
            const uint32_t length = static_cast<uint32_t>(data[at + 1]) << 16 |
                                    static_cast<uint32_t>(data[at + 2]) << 8 | data[at + 3];
            const size_t body = at + 11;
            // The header check above keeps `body` within the size, so the subtraction cannot wrap.
            // Throwing instead of returning lets the handler keep metadata that was already read.
            if (length > size - body || (type == kTagScript && length > kFlvMaxScriptTag))
                throw Damaged{};
            if (type == kTagScript) {
                Reader script(data + body, length);
                // Starts anew for each script tag, and is shared by the tag's name and its value.
                size_t budget = kFlvMaxCuePoints * 4;
                const Value name = script.Read(0, budget);
                if (name.type == kString && name.text == "onMetaData" && !read) {
                    // The whole value is read before anything is copied out, so a tag damaged
                    // halfway fills no field.
                    const Value metadata = script.Read(0, budget);
                    TakeMetadata(metadata, out);
                    read = true;
                } else if (name.type == kString && name.text == "onXMPData" && !xmpRead) {
                    const Value xmpData = script.Read(0, budget);
                    // Set even when the packet is missing, so a later "onXMPData" tag is not
                    // tried.
                    xmpRead = true;
                    if (const Value* packet = Property(xmpData, "liveXML");
                        packet && (packet->type == kString || packet->type == kLongString))
                        out.xmp = packet->text;
                }
                if (read && xmpRead)
                    break;
            }
            // Passes over the body and the four-byte previous-tag size behind it.
            at = body + length + 4;
        }
    } catch (const Damaged&) {
        // Damage after the metadata tag leaves what it told.
        if (read)
            return FlvMetadataResult::kRead;
        out = FlvMetadata();
        return FlvMetadataResult::kDamaged;
    }
    return read ? FlvMetadataResult::kRead : FlvMetadataResult::kNoMetadata;
}

FlvMetadataResult ReadFlvMetadataFile(const std::string& path, FlvMetadata& out)
{
    out = FlvMetadata();
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return FlvMetadataResult::kNotFlv;
    std::vector<uint8_t> prefix(kFlvMaxPrefix);
    file.read(reinterpret_cast<char*>(prefix.data()), static_cast<std::streamsize>(prefix.size()));
    // Cuts off the unread zeros of a shorter file, which would otherwise be parsed as tags. A file
    // that gives no bytes ends as kNotFlv.
    prefix.resize(static_cast<size_t>(std::max<std::streamsize>(file.gcount(), 0)));
    const FlvMetadataResult result = ReadFlvMetadata(prefix.data(), prefix.size(), out);
    // A prefix that ends inside a tag of a longer file is no damage.
    if (result == FlvMetadataResult::kDamaged && prefix.size() == kFlvMaxPrefix && file.peek() != EOF)
        return FlvMetadataResult::kNoMetadata;
    return result;
}

CString CuePointText(const std::vector<CuePoint>& points)
{
    CuePointsModel model;
    model.m_cuePoints = points;
    ValueInfo value;
    model.GetValue(value);
    return value.ToXMLString(false);
}

} // namespace tarvel

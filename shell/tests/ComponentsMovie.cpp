#include "shell/tests/ComponentsMovie.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "SwfReader/SwfMovie.h"
#include "SwfReader/SwfParser.h"
#include "SwfReader/SwfReader.h"

namespace componentsmovie {

namespace {

constexpr int kDoABC = 82;
constexpr int kSymbolClass = 76;

// The bodies of the movie's top-level tags of `code`. The reader passes
// over code blocks, so they are walked here in its inflated bytes; a tag
// running past the end fails the test.
std::vector<std::string> TopLevelBodies(CSwf& swf, int code)
{
    std::vector<std::string> bodies;
    const uint32_t length = static_cast<uint32_t>(swf.m_data.size());
    CSwfParser p(swf.m_data.data(), length);
    p.SetPos(8);
    p.GetRect();
    p.GetWord();  // frame rate
    p.GetWord();  // frame count
    while (!p.Overrun() && p.Remaining() >= 2) {
        const uint16_t head = p.GetWord();
        uint32_t size = head & 0x3F;
        if (size == 0x3F)
            size = p.GetDWord();
        if (p.Overrun() || size > p.Remaining()) {
            ADD_FAILURE() << "tag " << (head >> 6) << " runs past the movie's end";
            break;
        }
        if (head >> 6 == 0)
            break;
        if (head >> 6 == code)
            bodies.emplace_back(reinterpret_cast<const char*>(p.Data() + p.GetPos()), size);
        p.Skip(size);
    }
    return bodies;
}

// The instance name of a placement the reader kept with its character id,
// or empty: the fields after the id up to the name are walked.
std::string PlacementName(const CSwfTag& tag)
{
    uint8_t flags = 0;
    if (const auto* two = dynamic_cast<const CSwfTagPlaceObject2*>(&tag))
        flags = two->m_placeFlags;
    else if (const auto* three = dynamic_cast<const CSwfTagPlaceObject3*>(&tag))
        flags = three->m_placeFlags;
    if (!(flags & 0x20))
        return std::string();
    CSwfParser p(tag.m_data, tag.m_dataLen);
    if (flags & 0x04) {
        MATRIX matrix{};
        p.GetMatrix(&matrix);
    }
    if (flags & 0x08) {
        CXFORM cx{};
        p.GetColorTransform(&cx, true);
    }
    if (flags & 0x10)
        p.GetWord();  // ratio
    uint32_t size = 0;
    const char* name = p.GetString(&size);
    return name && !p.Overrun() ? std::string(name, size) : std::string();
}

}  // namespace

void ExpectTheComponentsMovie(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string movie(std::istreambuf_iterator<char>(in), {});
    CSwfReader reader;
    std::unique_ptr<CSwf> swf = reader.Read(reinterpret_cast<const unsigned char*>(movie.data()), movie.size(), true);
    ASSERT_TRUE(swf) << path;
    ASSERT_FALSE(swf->m_tags.empty()) << "the reader kept no tags of " << path;

    // The parameter script of gauge1 is in the main timeline's code: the
    // generated setter and the flag it sets around the values.
    bool setters = false;
    for (const std::string& body : TopLevelBodies(*swf, kDoABC))
        setters |= body.find("__setProp_gauge1_") != std::string::npos &&
                   body.find("componentInspectorSetting") != std::string::npos;
    EXPECT_TRUE(setters) << "no DoABC block holds gauge1's setter and componentInspectorSetting";

    // SymbolClass names the Gauge clip, which gauge1 places.
    const auto named = swf->m_tagsByName.find(u"ui.Gauge");
    ASSERT_NE(named, swf->m_tagsByName.end()) << "no SymbolClass names ui.Gauge";
    const auto* gauge = dynamic_cast<const CSwfTagWithID*>(named->second);
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(gauge->m_code, 39) << "ui.Gauge names a movie clip";
    int placements = 0;
    for (const auto& tag : swf->m_tags) {
        if ((tag->m_code == 26 || tag->m_code == 70) && PlacementName(*tag) == "gauge1") {
            ++placements;
            EXPECT_EQ(static_cast<const CSwfTagWithID&>(*tag).m_id, gauge->m_id) << "gauge1 places the Gauge clip";
        }
    }
    EXPECT_EQ(placements, 1) << "gauge1's placement";
}

bool MovieBindings::Binds(int id, const std::string& className) const
{
    for (const auto& [bound, name] : classes)
        if (bound == id && name == className)
            return true;
    return false;
}

MovieBindings ReadBindings(const std::filesystem::path& path)
{
    MovieBindings bindings;
    std::ifstream in(path, std::ios::binary);
    const std::string movie(std::istreambuf_iterator<char>(in), {});
    // Unparsed: a parse clears the character ids in the movie's bytes.
    CSwfReader reader;
    std::unique_ptr<CSwf> swf = reader.Read(reinterpret_cast<const unsigned char*>(movie.data()), movie.size(), false);
    if (!swf)
        return bindings;
    for (std::string body : TopLevelBodies(*swf, kSymbolClass)) {
        CSwfParser p(reinterpret_cast<unsigned char*>(body.data()), static_cast<uint32_t>(body.size()));
        const int count = p.GetWord();
        for (int i = 0; i < count && !p.Overrun(); ++i) {
            const int id = p.GetWord();
            uint32_t size = 0;
            const char* name = p.GetString(&size);
            if (!name || p.Overrun())
                break;
            bindings.classes.emplace_back(id, std::string(name, size));
        }
    }
    // PlaceObject2: flags, depth, the character when flag 0x02 is set;
    // PlaceObject3 has a second flags byte before the depth and, when its
    // flag 0x08 is set, a class name before the character.
    for (int code : {26, 70})
        for (std::string body : TopLevelBodies(*swf, code)) {
            CSwfParser p(reinterpret_cast<unsigned char*>(body.data()), static_cast<uint32_t>(body.size()));
            const int flags = p.GetByte();
            const int more = code == 70 ? p.GetByte() : 0;
            p.GetWord();  // depth
            if (more & 0x08) {
                uint32_t size = 0;
                p.GetString(&size);
            }
            if (flags & 0x02) {
                const int id = p.GetWord();
                if (!p.Overrun())
                    bindings.placed.push_back(id);
            }
        }
    return bindings;
}

}  // namespace componentsmovie

// Feeds arbitrary bytes, taken as UTF-16LE text, to the motion XML reader. A motion
// that reads is written, read and written again twice: nothing may crash, and once
// the reader has normalised the motion (the first keyframe at time zero, eases
// sorted) writing and reading must give back the same bytes.

#include "AnimationCore/tests/support/TestMotion.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using AnimationCore::Utilities::UTF16String;

UTF16String RoundTrip(const UTF16String& text)
{
    AnimationCore::Testing::TestMotion motion;
    if (!motion.SetXmlDescription(text, true))
        std::abort(); // text the model wrote itself must read
    UTF16String out;
    if (!motion.GetXmlDescription(out))
        std::abort();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    UTF16String text(size / 2, u'\0');
    if (!text.empty())
        std::memcpy(text.data(), data, text.size() * 2);
    AnimationCore::Testing::TestMotion motion;
    if (!motion.SetXmlDescription(text, true))
        return 0;
    UTF16String first;
    if (!motion.GetXmlDescription(first))
        std::abort();
    const UTF16String second = RoundTrip(first);
    if (RoundTrip(second) != second)
        std::abort();
    return 0;
}

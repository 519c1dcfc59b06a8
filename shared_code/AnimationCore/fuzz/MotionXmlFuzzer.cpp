// Feeds arbitrary bytes, taken as UTF-16LE text, to the motion XML reader. A motion
// that reads is written, read and written again twice: nothing may crash, and once
// the reader has normalised the motion (the first keyframe at time zero, eases
// sorted) writing and reading must give back the same bytes.

#include "AnimationCore/src/properties/CubicBezierProperty.h"
#include "AnimationCore/src/properties/PropertyTypes.h"
#include "AnimationCore/tests/support/TestMotion.h"
#include "testing/FuzzTarget.h"

#include <algorithm>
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

// Reads every eased time and every curve and colour at the first frames: evaluation
// of what a document holds must not crash either.
void Evaluate(AnimationCore::Testing::TestMotion& motion)
{
    using AnimationCore::Utilities::CRationalTime;
    const std::uint64_t scale = motion.GetTimeScale();
    for (std::int64_t frame = -1; frame < 40; ++frame) {
        const CRationalTime t(frame * 1000 + (frame % 3) * 333, scale);
        for (unsigned int i = 0; i < motion.GetTotalTimeMaps(); ++i) {
            CRationalTime out;
            motion.GetPropertyTime(i, t, out);
        }
        const unsigned int entries = std::min(motion.GetHeadContainer().GetTotalChildren(), 4096u);
        for (unsigned int i = 0; i < entries; ++i) {
            auto* property = motion.GetProperty(i);
            if (!property)
                continue; // a container
            double value = 0.0;
            if (auto* curve = dynamic_cast<AnimationCore::Properties::CubicBezierProperty*>(property))
                curve->GetSimpleValueAtTime(t, value, false);
            AnimationCore::DataTypes::BasicRGBAColor color;
            if (auto* tint = dynamic_cast<AnimationCore::Properties::BasicColorProperty*>(property))
                tint->GetValueAtTime(t, color, false);
            AnimationCore::DataTypes::BasicColorGradient gradient;
            if (auto* ramp = dynamic_cast<AnimationCore::Properties::BasicGradientProperty*>(property))
                ramp->GetValueAtTime(t, gradient, false);
        }
    }
}

} // namespace

KESTO_FUZZ_TARGET(AnimationCore_motion_xml_fuzzer)(const std::uint8_t* data, std::size_t size)
{
    UTF16String text(size / 2, u'\0');
    if (!text.empty())
        std::memcpy(text.data(), data, text.size() * 2);
    AnimationCore::Testing::TestMotion motion;
    if (!motion.SetXmlDescription(text, true))
        return 0;
    Evaluate(motion);
    UTF16String first;
    if (!motion.GetXmlDescription(first))
        std::abort();
    const UTF16String second = RoundTrip(first);
    if (RoundTrip(second) != second)
        std::abort();
    return 0;
}

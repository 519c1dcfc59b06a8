// Feeds arbitrary bytes, taken as UTF-16LE text, to the application's motion as
// motion XML. A motion that reads is evaluated at every frame of its span (as far
// as a timeline reaches), its path, orientation and property groups are worked on,
// and it is written and read again: nothing may crash, hang or leak.

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "AnimationCore/src/properties/CubicBezierProperty.h"
#include "AnimationCore/src/properties/PropertyTypes.h"
#include "testing/FuzzTarget.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

using AnimationCore::Utilities::CRationalTime;
using AnimationCore::Utilities::UTF16String;
using KestoMotion::CKestoAnimationCore;

// Calls the getters for their side effects alone: the values land in shared scratch variables and
// the return codes are ignored, because a motion may lack any of these properties.
void EvaluateFrame(CKestoAnimationCore& motion, const CRationalTime& t)
{
    double a = 0, b = 0, c = 0, d[8];
    motion.Get2DPosition(t, a, b);
    motion.Get3DPosition(t, a, b, c);
    motion.Get2DRotation(t, a);
    motion.Get3DRotation(t, a, b, c);
    motion.GetSkew(t, a, b);
    motion.GetScale(t, a, b);
    motion.GetAlphaValue(t, a);
    motion.GetBrightnessValue(t, a);
    KestoMotion::BasicRGBAColor color, other;
    motion.GetTintValues(t, a, color);
    motion.GetAdvancedColorValues(t, d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]);
    // Every filter getter is tried at every index, whatever kind of filter sits there, so
    // mismatched kinds are exercised too. The limit of 16 bounds the work, as this runs for
    // thousands of frames.
    for (unsigned int i = 0; i < motion.GetTotalFilters() && i < 16; ++i) {
        bool k = false, l = false, m = false;
        unsigned int q = 0, type = 0;
        KestoMotion::BasicColorGradient gradient;
        motion.GetDropShadowFilterValues(i, t, d[0], d[1], d[2], d[3], d[4], color, k, l, m, q);
        motion.GetBlurFilterValues(i, t, d[0], d[1], q);
        motion.GetGlowFilterValues(i, t, d[0], d[1], d[2], color, k, l, q);
        motion.GetBevelFilterValues(i, t, d[0], d[1], d[2], d[3], d[4], color, other, k, type, q);
        motion.GetGradientGlowFilterValues(i, t, d[0], d[1], d[2], d[3], d[4], k, type, gradient, q);
        motion.GetGradientBevelFilterValues(i, t, d[0], d[1], d[2], d[3], d[4], k, type, gradient, q);
        motion.GetAdjustColorFilterValues(i, t, d[0], d[1], d[2], d[3]);
    }
    motion.PropertiesHaveKeyframeAtTime(0xFFFFFFFFu, t);
}

} // namespace

KESTO_FUZZ_TARGET(AnimationCore_kesto_motion_xml_fuzzer)(const std::uint8_t* data, std::size_t size)
{
    // An odd last byte is dropped: 5 bytes make 2 characters.
    UTF16String text(size / 2, u'\0');
    // Built byte by byte, low byte first, so the input needs no alignment and means the same on
    // any machine: 0x41 0x00 becomes u'A'.
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));

    CKestoAnimationCore motion;
    if (!motion.SetXmlDescription(text, true))
        return 0;

    const std::uint64_t scale = motion.GetTimeScale();
    // Counts 1000 ticks as a frame. The limit keeps a huge duration in the input from turning the
    // loop below into a hang.
    const std::int64_t frames = std::min<std::int64_t>(motion.GetDuration().GetValue() / 1000, 16001);
    // Starts one frame before zero, to evaluate times ahead of the first keyframe as well.
    for (std::int64_t frame = -1; frame <= frames; ++frame)
        EvaluateFrame(motion, CRationalTime(frame * 1000, scale));

    UTF16String first;
    // Written before the edits below, so the motion is serialised both as it was read and as the
    // edits leave it.
    motion.GetXmlDescription(first);

    // The edits run one after another on the same motion, each on whatever the previous one left,
    // and their results are not checked.
    motion.RecalculateRotationforOrientToPath();
    motion.SetOrientToPath(true);
    motion.ReverseAllProperties();
    motion.SetPathKeyframesRovingStatus(true);
    // At least frame 1, so that the insertion and removal do not aim at the keyframe at time zero:
    // 0 or 1 frames give frame 1, 50 frames give frame 25.
    const CRationalTime middle(std::max<std::int64_t>(frames / 2, 1) * 1000, scale);
    motion.InsertKeyframeAtTime(0xFFFFFFFFu, middle);
    motion.LockChangingPropertiesValuesAtTime(0xFFFFFFFFu, CRationalTime(1000, scale));
    motion.RemoveKeyframeAtTime(0xFFFFFFFFu, middle, true);
    motion.Insert2DRovingPathSegment(0, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}});
    motion.SetAllPropertyMinMaxValues();
    // Switches the motion to the other form, so the second evaluation covers 2D input as 3D and
    // the reverse.
    if (motion.Has3DProperties())
        motion.Remove3DProperties();
    else
        motion.Add3DProperties();
    // Every seventh frame is enough for the second look: at the limit that is 2286 evaluations
    // instead of 16002.
    for (std::int64_t frame = 0; frame <= frames; frame += 7)
        EvaluateFrame(motion, CRationalTime(frame * 1000, scale));

    UTF16String second;
    // Only the absence of a crash matters here; the texts are not compared.
    if (motion.GetXmlDescription(second)) {
        CKestoAnimationCore again;
        again.SetXmlDescription(second, true);
        again.GetXmlDescription(second);
    }
    return 0;
}

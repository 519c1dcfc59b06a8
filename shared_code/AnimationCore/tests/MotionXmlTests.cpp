/*
 * Checks that a motion written as XML reads back as an equal motion, and how the reader treats
 * text it cannot use. BuildRichMotion makes the model for the round trips, and its text, its tree
 * and sampled values are compared with those of the copy. Two outcomes are kept apart: text that
 * fails to parse, nests too deeply or carries a doctype makes the load return false and leaves the
 * motion unchanged, while well-formed text with unusable values loads with parts left out. The
 * remaining tests drive the XML reader and the validity checks directly.
 */
#include "AnimationCore/src/datatypes/ColorTypes.h"
#include "AnimationCore/src/properties/CubicBezierProperty.h"
#include "AnimationCore/src/properties/PropertyTypes.h"
#include "AnimationCore/src/utilities/MotionXmlChecks.h"
#include "AnimationCore/src/xml/XercesXmlReaderWrapper.h"
#include "AnimationCore/src/xml/XmlValueText.h"
#include "support/TestMotion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

using namespace AnimationCore;
using namespace AnimationCore::Properties;
using AnimationCore::DataTypes::BasicColorGradient;
using AnimationCore::DataTypes::BasicRGBAColor;
using AnimationCore::Utilities::CRationalTime;

namespace {

constexpr std::uint64_t kXmlScale = 24000;

CRationalTime XmlFrame(std::int64_t frame)
{
    return CRationalTime(frame * 1000, kXmlScale);
}

std::string Narrow(const UTF16String& s)
{
    std::string out;
    for (char16_t c : s)
        out.push_back(c < 128 ? static_cast<char>(c) : '?');
    return out;
}

UTF16String Widen(const std::string& s)
{
    // Each char becomes one UTF-16 unit with no decoding, so the input has to be ASCII.
    return UTF16String(s.begin(), s.end());
}

// A motion using every property kind, an ease of each family and values that do
// not print exactly in six digits.
void BuildRichMotion(Testing::TestMotion& m)
{
    m.SetTimeScale(29970);
    m.SetDuration(CRationalTime(24000, 29970), false);
    // The ampersand, angle brackets and quotes must be escaped in an attribute and restored on
    // reading, or the names differ after the round trip.
    m.SetName(u"Rich & <odd> \"name\"");
    unsigned int index = 0;
    // Added first, so this is time map 0, the index Motion_X is given below.
    m.AddSimpleTimeMap(Core::kSimpleEaseQuadratic, false, -35, index);
    m.AddSimpleTimeMap(Core::kSimpleEaseBounce, true, 0, index);
    auto& head = m.GetHeadContainer();
    // Later tests reach containers by index, Basic_Motion as 0 and Filters as 2, so a new one has
    // to go after these three.
    auto* motion = head.AddPropertyContainer(u"Basic_Motion");
    motion->AddProperty(u"Motion_X", u"Cubic_Bezier");
    auto* x = motion->GetPropertyAsCubicBezier(u"Motion_X");
    x->Reset(0.1);
    x->SetSimpleValueAtTime(CRationalTime(7000, 29970), 123.456789012345, false);
    x->SetSimpleValueAtTime(CRationalTime(23000, 29970), -1234567.0, false);
    x->PullKeyframeHandlesOut(CRationalTime(7000, 29970), true, true);
    x->SetTimeMapIndex(0);
    auto* colors = head.AddPropertyContainer(u"Colors");
    colors->AddProperty(u"tint", u"Keyframed_Color");
    auto* tint = colors->GetPropertyAsColor(u"tint");
    BasicRGBAColor c;
    // Four different channels, so a swap shows in the text: 1, 2, 3, 4 is written as 0x01020304.
    c.SetColor(1, 2, 3, 4);
    tint->SetValueAtTime(CRationalTime(0, 29970), c, false);
    c.SetColor(255, 0, 0, 255);
    tint->SetValueAtTime(CRationalTime(5000, 29970), c, false);
    colors->AddProperty(u"ramp", u"Keyframed_Gradient");
    auto* ramp = colors->GetPropertyAsGradient(u"ramp");
    BasicColorGradient g;
    g.indexes[0] = -5;
    ramp->SetValueAtTime(CRationalTime(0, 29970), g, false);
    colors->AddProperty(u"flat", u"Constant_Gradient");
    auto* filters = head.AddPropertyContainer(u"Filters");
    filters->AddPropertyContainer(u"Blur")->AddProperty(u"quality", u"Constant_UInt");
    filters->GetChildContainer(0)->AddProperty(u"amount", u"Constant_Double");
    // The sum is 0.30000000000000004 as a double and needs 17 digits; fewer would read back as
    // another number.
    dynamic_cast<ConstantDoubleProperty*>(filters->GetChildContainer(0)->GetProperty(u"amount"))->SetValue(0.1 + 0.2);
    filters->AddProperty(u"knockout", u"Constant_Bool");
    filters->AddProperty(u"count", u"Keyframed_Int");
    dynamic_cast<KeyframedIntProperty*>(filters->GetProperty(u"count"))->SetValueAtTime(CRationalTime(0, 29970), -7, false);
    // This property, steps and on are given no value here, so the round trip also takes keyframed
    // properties as AddProperty leaves them.
    filters->AddProperty(u"ucount", u"Keyframed_UInt");
    filters->AddProperty(u"ratio", u"Keyframed_Float");
    dynamic_cast<KeyframedFloatProperty*>(filters->GetProperty(u"ratio"))->SetValueAtTime(CRationalTime(0, 29970), 0.1f, false);
    filters->AddProperty(u"steps", u"Keyframed_Double");
    filters->AddProperty(u"on", u"Keyframed_Bool");
    filters->AddProperty(u"ci", u"Constant_Int");
    filters->AddProperty(u"cf", u"Constant_Float");
    filters->AddProperty(u"cc", u"Constant_Color");
    filters->GetProperty(u"cc")->SetIsReadOnly(true);
    filters->GetProperty(u"ci")->SetIsEnabled(false);
}

// Compares two motions by their observable state: structure, flags, keyframes.
void ExpectSameContainer(const CPropertyContainer& a, const CPropertyContainer& b)
{
    // These checks are fatal because the loops below index b with the counts of a. A fatal failure
    // leaves only the current call: after a failing child the parent goes on to its next child.
    ASSERT_EQ(a.GetId(), b.GetId());
    ASSERT_EQ(a.GetTotalChildContainers(), b.GetTotalChildContainers());
    ASSERT_EQ(a.GetTotalProperties(), b.GetTotalProperties());
    for (unsigned int i = 0; i < a.GetTotalChildContainers(); ++i)
        ExpectSameContainer(*a.GetChildContainer(i), *b.GetChildContainer(i));
    for (unsigned int i = 0; i < a.GetTotalProperties(); ++i) {
        const AnimationPropertyBase* p = a.GetProperty(i);
        const AnimationPropertyBase* q = b.GetProperty(i);
        SCOPED_TRACE(Narrow(p->GetId()));
        EXPECT_EQ(p->GetId(), q->GetId());
        EXPECT_EQ(p->GetIsReadOnly(), q->GetIsReadOnly());
        EXPECT_EQ(p->GetIsEnabled(), q->GetIsEnabled());
        EXPECT_EQ(p->GetTimeMapIndex(), q->GetTimeMapIndex());
        EXPECT_EQ(p->GetTotalKeyframes(), q->GetTotalKeyframes());
        // Values are compared for the cubic Bezier kind only; for the others this stops at the
        // keyframe count, and the second write in the round-trip test covers their values through
        // the text.
        if (auto* bp = dynamic_cast<const CubicBezierProperty*>(p)) {
            auto* bq = dynamic_cast<const CubicBezierProperty*>(q);
            ASSERT_NE(bq, nullptr);
            for (unsigned int k = 0; k < bp->GetTotalKeyframes(); ++k) {
                Keyframe::CubicBezierKeyframe kp, kq;
                bp->GetKeyframe(k, kp);
                bq->GetKeyframe(k, kq);
                EXPECT_EQ(kp.GetTime(), kq.GetTime());
                EXPECT_FALSE(kp.Value() != kq.Value()) << k; // exact doubles
            }
        }
    }
}

} // namespace

TEST(XmlValueText, ShortestDoublesReadBackExactly)
{
    const double values[] = {0.1, 0.5, 123.456789012345, 1234567.0, -0.0, 1e-300, 5e-324,
                             std::numeric_limits<double>::max(), 0.1 + 0.2, 2.0 / 3.0};
    for (double v : values) {
        const UTF16String text = XML::FormatDouble(v);
        SCOPED_TRACE(Narrow(text));
        double back = 0;
        ASSERT_TRUE(XML::ParseDouble(text, back));
        // Bits are compared, not values, because -0.0 == 0.0 holds and would hide a lost sign.
        EXPECT_EQ(std::memcmp(&v, &back, sizeof v), 0);
    }
    EXPECT_EQ(XML::FormatDouble(0.1), u"0.1");
    EXPECT_EQ(XML::FormatDouble(1234567.0), u"1234567");
}

TEST(XmlValueText, StrictReaders)
{
    // The 7 must survive the whole loop: a failed parse leaves its target alone. The texts fail on
    // surrounding spaces, overflow (1e999), named values, hex and a decimal comma, among others.
    double d = 7;
    for (const char16_t* bad : {u"", u" 1", u"1 ", u"1e999", u"nan", u"inf", u"0x10", u"1,5", u"--1"})
        EXPECT_FALSE(XML::ParseDouble(bad, d)) << Narrow(bad);
    EXPECT_EQ(d, 7);
    std::int64_t i = 0;
    // 2^63 is one more than the largest signed 64-bit integer, while -2^63 is the smallest and
    // still fits. For unsigned 32 bits, 4294967296 is 2^32, again one too many.
    EXPECT_FALSE(XML::ParseInt64(u"9223372036854775808", i));
    EXPECT_TRUE(XML::ParseInt64(u"-9223372036854775808", i));
    std::uint32_t u = 0;
    EXPECT_FALSE(XML::ParseUInt32(u"-1", u));
    EXPECT_FALSE(XML::ParseUInt32(u"4294967296", u));
    BasicRGBAColor c;
    EXPECT_TRUE(XML::ParseColor(u"0xff0000ff", c));
    EXPECT_EQ(XML::FormatColor(c), u"0xff0000ff");
    c.SetColor(1, 2, 3, 4);
    EXPECT_EQ(XML::FormatColor(c), u"0x01020304");
    EXPECT_FALSE(XML::ParseColor(u"0x1ff0000ff", c));
    EXPECT_FALSE(XML::ParseColor(u"0xgg", c));
}

TEST(MotionXml, WriteReadGivesAnEqualModelAndIdenticalBytes)
{
    Testing::TestMotion original;
    BuildRichMotion(original);
    UTF16String first;
    ASSERT_TRUE(original.GetXmlDescription(first));
    EXPECT_EQ(first.find(u'\n'), UTF16String::npos);
    // The serialiser keeps attributes in name order.
    EXPECT_EQ(first.rfind(u"<AnimationCore TimeScale=\"29970\" Version=\"1\" duration=\"24000\">", 0), 0u)
        << Narrow(first.substr(0, 80));
    EXPECT_NE(first.find(u"0x01020304"), UTF16String::npos);
    EXPECT_NE(first.find(u"123.456789012345"), UTF16String::npos);
    EXPECT_NE(first.find(u"0.30000000000000004"), UTF16String::npos);

    Testing::TestMotion copy;
    ASSERT_TRUE(copy.SetXmlDescription(first, true)) << Narrow(copy.GetLastXmlError());
    EXPECT_EQ(copy.GetTimeScale(), 29970u);
    EXPECT_EQ(copy.GetDuration(), original.GetDuration());
    EXPECT_EQ(copy.GetName(), original.GetName());
    ASSERT_EQ(copy.GetTotalTimeMaps(), 2u);
    for (unsigned int i = 0; i < 2; ++i)
        EXPECT_TRUE(*copy.GetTimeMapConst(i) == *original.GetTimeMapConst(i)) << i;
    ExpectSameContainer(original.GetHeadContainer(), copy.GetHeadContainer());

    UTF16String second;
    ASSERT_TRUE(copy.GetXmlDescription(second));
    EXPECT_EQ(second, first);

    double a = 0, b = 0;
    auto* xa = original.GetHeadContainer().GetChildContainer(0)->GetPropertyAsCubicBezier(u"Motion_X");
    auto* xb = copy.GetHeadContainer().GetChildContainer(0)->GetPropertyAsCubicBezier(u"Motion_X");
    // Steps of 700 give 35 samples over the duration of 24000, so values between the keyframes at
    // 7000 and 23000, where handles and ease take part, must agree exactly.
    for (std::int64_t t = 0; t < 24000; t += 700) {
        ASSERT_TRUE(xa->GetSimpleValueAtTime(CRationalTime(t, 29970), a, false));
        ASSERT_TRUE(xb->GetSimpleValueAtTime(CRationalTime(t, 29970), b, false));
        EXPECT_EQ(a, b) << t;
    }
}

TEST(MotionXml, WritingIsReentrant)
{
    // Two motions written in interleaved order give the same text as written alone.
    Testing::TestMotion m1, m2;
    BuildRichMotion(m1);
    m2.SetName(u"other");
    UTF16String alone1, alone2;
    ASSERT_TRUE(m1.GetXmlDescription(alone1));
    ASSERT_TRUE(m2.GetXmlDescription(alone2));
    UTF16String again1, again2;
    ASSERT_TRUE(m2.GetXmlDescription(again2));
    ASSERT_TRUE(m1.GetXmlDescription(again1));
    EXPECT_EQ(alone1, again1);
    EXPECT_EQ(alone2, again2);
}

// A motion whose metadata writer writes another motion in the middle of its own
// write: with one writer shared by all motions, the inner write would replace the
// outer document.
class NestingMotion : public Testing::TestMotion {
public:
    // Runs while the outer document is half built. The base call comes first and the inner text is
    // dropped, so the outer text has to equal that of a plain TestMotion; only the success of the
    // inner write is kept.
    void WriteXmlMetadata(XML::CAnimCoreXmlWriter& writer, XML::DOMElement* element) const override
    {
        Testing::TestMotion::WriteXmlMetadata(writer, element);
        UTF16String inner;
        innerOk = other.GetXmlDescription(inner);
    }
    Testing::TestMotion other;
    // Mutable because the hook is const. It starts false, so the test also proves that the hook
    // ran.
    mutable bool innerOk = false;
};

TEST(MotionXml, AWriteInsideAWriteLeavesTheOuterDocumentWhole)
{
    NestingMotion outer;
    BuildRichMotion(outer);
    Testing::TestMotion plain;
    BuildRichMotion(plain);
    UTF16String expected, actual;
    ASSERT_TRUE(plain.GetXmlDescription(expected));
    ASSERT_TRUE(outer.GetXmlDescription(actual));
    EXPECT_TRUE(outer.innerOk);
    EXPECT_EQ(actual, expected);
}

TEST(MotionXml, ElementReadersSkipWhatTheyCannotRead)
{
    const std::string xml =
        "<AnimationCore TimeScale=\"24000\" duration=\"24000\" Version=\"1\">"
        "<TimeMap strength=\"0\"/>"
        "<metadata/>"
        "<PropertyContainer id=\"headContainer\"><PropertyContainer id=\"g\">"
        "<Property id=\"x\" userProperty=\"1\" type=\"Cubic_Bezier\">"
        "<Keyframe roving=\"0\" timevalue=\"5000\" previous=\"0,1\" anchor=\"0,1\" next=\"0,1\"/>"
        "<Keyframe roving=\"0\" previous=\"0,2\" anchor=\"0,2\" next=\"0,2\"/>"
        "<Keyframe roving=\"0\" timevalue=\"-3000\" previous=\"0,3\" anchor=\"0,3\" next=\"0,3\"/>"
        "<Keyframe roving=\"0\" timevalue=\"10000\" previous=\"0,4\" anchor=\"0,4,9\" next=\"0,4\"/>"
        "</Property>"
        "<Property id=\"x\" userProperty=\"1\" type=\"Keyframed_Int\"/>"
        "<Property id=\"y\" userProperty=\"1\" type=\"No_Such_Kind\"/>"
        "<Property id=\"grad\" userProperty=\"1\" type=\"Keyframed_Gradient\">"
        "<Keyframe roving=\"0\" timevalue=\"0\" colors=\"0xffffffff,0x000000ff\" indexes=\"0,128,255\"/>"
        "<Keyframe roving=\"0\" timevalue=\"2000\" colors=\"0xffffffff,0x000000ff\" indexes=\"0,255\"/>"
        "</Property>"
        "</PropertyContainer></PropertyContainer></AnimationCore>";
    Testing::TestMotion m;
    m.SetTimeScale(kXmlScale);
    ASSERT_TRUE(m.SetXmlDescription(Widen(xml), false)) << Narrow(m.GetLastXmlError());
    ASSERT_EQ(m.GetTotalTimeMaps(), 1u);
    EXPECT_EQ(m.GetTimeMapConst(0)->GetType(), Easing::TimeMap::kEaseQuadratic); // no type reads as Quadratic
    EXPECT_EQ(m.GetTimeMapConst(0)->GetStrength(), 0);
    CPropertyContainer* g = m.GetHeadContainer().GetChildContainer(0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetTotalProperties(), 2u); // the duplicate and the unknown kind are skipped
    auto* x = g->GetPropertyAsCubicBezier(u"x");
    ASSERT_NE(x, nullptr);
    // Four keyframes go in and two stay: the one at 5000 is moved to zero and the one at 10000 is
    // kept, while the one without a timevalue and the one at -3000 are dropped.
    ASSERT_EQ(x->GetTotalKeyframes(), 2u);
    CRationalTime t;
    x->GetKeyframeTime(0, t);
    EXPECT_EQ(t, XmlFrame(0)); // the first keyframe is put at time zero
    x->GetKeyframeTime(1, t);
    EXPECT_EQ(t, XmlFrame(10));
    // The malformed anchor kept the value the scratch keyframe had.
    Keyframe::CubicBezierKeyframe k;
    x->GetKeyframe(1, k);
    // The 4 belongs to the last keyframe, so one bad attribute, the anchor with three numbers,
    // does not cost the keyframe its other values.
    EXPECT_EQ(k.Value().next.value, 4.0);
    EXPECT_EQ(k.Value().anchor.time.GetScale(), kXmlScale);
    // The first gradient keyframe has three indexes for two colours and goes; the second has two
    // for two and stays.
    auto* grad = g->GetPropertyAsGradient(u"grad");
    ASSERT_NE(grad, nullptr);
    EXPECT_EQ(grad->GetTotalKeyframes(), 1u); // the invalid gradient keyframe is skipped
}

TEST(MotionXml, ConstantWithoutValueFailsTheContainer)
{
    const std::string xml =
        "<AnimationCore TimeScale=\"24000\" duration=\"24000\">"
        "<PropertyContainer id=\"headContainer\">"
        "<Property id=\"c\" userProperty=\"1\" type=\"Constant_Double\" readonly=\"1\" visible=\"0\"/>"
        "<Property id=\"d\" userProperty=\"1\" type=\"Constant_Double\" value=\"2\"/>"
        "</PropertyContainer></AnimationCore>";
    Testing::TestMotion m;
    ASSERT_TRUE(m.SetXmlDescription(Widen(xml), true));
    CPropertyContainer& head = m.GetHeadContainer();
    // The load returned true, yet reading the container ended at c, which has no value, so d is
    // not added although it is complete; c itself stays with its flags.
    ASSERT_EQ(head.GetTotalProperties(), 1u);
    EXPECT_TRUE(head.GetProperty(u"c")->GetIsReadOnly()); // flags still applied
    EXPECT_FALSE(head.GetProperty(u"c")->GetIsVisible());
}

// The name becomes the last part of the test name, so it must be unique in the list and use
// letters, digits and underscores only.
struct HostileCase {
    const char* name;
    std::string xml;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// HostileCase. It keeps the XML out of the output: deep_nesting alone is about 4.6 million
// characters.
void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.name;
}

class HostileXml : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileXml, FailsWithAnErrorAndLeavesTheMotionAlone)
{
    Testing::TestMotion m;
    BuildRichMotion(m);
    UTF16String before;
    // The full text of the motion is the reference, so a load that fails halfway and has already
    // changed something shows up as a difference.
    ASSERT_TRUE(m.GetXmlDescription(before));
    EXPECT_FALSE(m.SetXmlDescription(Widen(GetParam().xml), true));
    EXPECT_FALSE(m.GetLastXmlError().empty());
    UTF16String after;
    ASSERT_TRUE(m.GetXmlDescription(after));
    EXPECT_EQ(after, before);
}

std::string Nested(int depth)
{
    std::string s = "<AnimationCore>";
    for (int i = 0; i < depth; ++i)
        s += "<PropertyContainer id=\"c\">";
    for (int i = 0; i < depth; ++i)
        s += "</PropertyContainer>";
    return s + "</AnimationCore>";
}

// Not all of these are broken XML: deep_nesting and the doctype cases are refused although
// well-formed. In doctype_entities, y is 8 times the 10 characters of x, so it is refused at a
// mere 80 characters. The lambda turns the name of a case into the test suffix.
INSTANTIATE_TEST_SUITE_P(
    MotionXml, HostileXml,
    testing::Values(
        HostileCase{"empty", ""},
        HostileCase{"not_xml", "this is not xml"},
        HostileCase{"unclosed", "<AnimationCore TimeScale=\"24000\"><TimeMap>"},
        HostileCase{"bad_attribute", "<AnimationCore TimeScale=24000/>"},
        HostileCase{"deep_nesting", Nested(100000)},
        HostileCase{"doctype_entities",
                    "<!DOCTYPE a [<!ENTITY x \"xxxxxxxxxx\"><!ENTITY y \"&x;&x;&x;&x;&x;&x;&x;&x;\">]>"
                    "<AnimationCore name=\"&y;\"/>"},
        HostileCase{"external_entity",
                    "<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><AnimationCore>&e;</AnimationCore>"},
        HostileCase{"external_dtd", "<!DOCTYPE a SYSTEM \"http://127.0.0.1:9/x.dtd\"><AnimationCore/>"},
        HostileCase{"two_roots", "<AnimationCore/><AnimationCore/>"}),
    [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

TEST(MotionXml, DeepButAllowedNestingReads)
{
    Testing::TestMotion m;
    std::string xml = "<AnimationCore><PropertyContainer id=\"headContainer\">";
    // With the root and headContainer this is 42 elements deep. It has to read while deep_nesting
    // has to fail, so the depth limit lies between the two.
    for (int i = 0; i < 40; ++i)
        xml += "<PropertyContainer id=\"c\">";
    for (int i = 0; i < 40; ++i)
        xml += "</PropertyContainer>";
    xml += "</PropertyContainer></AnimationCore>";
    EXPECT_TRUE(m.SetXmlDescription(Widen(xml), false)) << Narrow(m.GetLastXmlError());
}

TEST(MotionXml, HugeAndMissingNumbersAreSkippedNotTrusted)
{
    const std::string xml =
        "<AnimationCore TimeScale=\"99999999999999999999999\" duration=\"1e400\" Version=\"x\">"
        "<TimeMap type=\"Custom\" strength=\"99999999999\"/>"
        "<PropertyContainer id=\"headContainer\"><PropertyContainer id=\"g\">"
        "<Property id=\"x\" userProperty=\"1\" type=\"Keyframed_Double\" TimeMapIndex=\"7\">"
        "<Keyframe roving=\"0\" timevalue=\"0\" value=\"1e999\"/>"
        "<Keyframe roving=\"0\" timevalue=\"99999999999999999999\" value=\"2\"/>"
        "<Keyframe roving=\"0\" timevalue=\"4000\" value=\"3\"/>"
        "<Keyframe timevalue=\"5000\" value=\"4\"/>"
        "</Property></PropertyContainer></PropertyContainer></AnimationCore>";
    Testing::TestMotion m;
    ASSERT_TRUE(m.SetXmlDescription(Widen(xml), true));
    // Neither header number can be read, as the scale is past 64 bits and 1e400 is past a double.
    // The motion ends with scale 2400 and a zero duration, not with clamped values.
    EXPECT_EQ(m.GetTimeScale(), 2400u);
    EXPECT_EQ(m.GetDuration(), CRationalTime(0, 2400));
    ASSERT_EQ(m.GetTotalTimeMaps(), 1u);
    auto* x = m.GetHeadContainer().GetChildContainer(0)->GetProperty(u"x");
    ASSERT_NE(x, nullptr);
    // Only the keyframe at 4000 is left. The first value overflows a double, the second time
    // overflows 64 bits and the last keyframe has no roving attribute.
    EXPECT_EQ(x->GetTotalKeyframes(), 1u);
    EXPECT_EQ(x->GetTimeMapIndex(), 7);
}

TEST(MotionXml, ReaderNodes)
{
    const UTF16String text = u"<a x=\"1\"><b/>text<b y=\"\"/><c/></a>";
    XML::CAnimCoreXmlReader reader;
    ASSERT_TRUE(reader.Initialize(false));
    ASSERT_TRUE(reader.LoadXmlBuffer(text.data(), text.size()));
    XML::CAnimCoreXmlNode* root = reader.GetRootNode();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), u"a");
    // The text between the elements counts as a child here: b, text, b, c. Asking by name counts
    // the b elements alone, and an index given with a name runs over those only, so index 2 is
    // past the end.
    EXPECT_EQ(root->GetTotalChildren(), 4u);
    EXPECT_EQ(root->GetTotalChildren(u"b"), 2u);
    EXPECT_NE(root->GetChildNode(u"b", 1), nullptr);
    EXPECT_EQ(root->GetChildNode(u"b", 2), nullptr);
    EXPECT_NE(root->GetChildNode(u"b", 0), nullptr); // walking back still works
    UTF16String v;
    EXPECT_FALSE(root->GetChildNode(u"b", 1)->GetElementAttrValue(u"y", v)); // empty counts as missing
    EXPECT_TRUE(root->GetChildNode(1)->GetName().empty());                   // a text node
    int x = 0;
    EXPECT_TRUE(root->GetElementAttrValue(u"x", x));
    EXPECT_EQ(x, 1);
    const UTF16String bad = u"<a><b></a>";
    EXPECT_FALSE(reader.LoadXmlBuffer(bad.data(), bad.size()));
    EXPECT_NE(reader.GetErrorText().find(u"line"), UTF16String::npos);
    // Well-formed but not motion XML: the load succeeds, the motion reader reads nothing.
    const UTF16String other = u"<Other/>";
    // Also shows that a reader can load again after a failed load.
    EXPECT_TRUE(reader.LoadXmlBuffer(other.data(), other.size()));
}

TEST(MotionXml, ExactlySizedBufferIsNotOverread)
{
    // No terminator after the text: a read past its end shows under AddressSanitizer.
    const UTF16String text = u"<AnimationCore TimeScale=\"24000\"/>";
    // A heap block of exactly the text's length, because the string itself keeps a null after its
    // last character and a read one past the end would go unnoticed there.
    auto exact = std::make_unique<char16_t[]>(text.size());
    std::copy(text.begin(), text.end(), exact.get());
    XML::CAnimCoreXmlReader reader;
    ASSERT_TRUE(reader.Initialize(false));
    EXPECT_TRUE(reader.LoadXmlBuffer(exact.get(), text.size()));
    EXPECT_EQ(reader.GetRootNode()->GetName(), u"AnimationCore");
}

TEST(MotionXml, BufferIsReadOnlyToItsLength)
{
    // The text is followed by more characters that would not parse; only the
    // given length is read.
    const UTF16String text = u"<a/><<<<";
    XML::CAnimCoreXmlReader reader;
    ASSERT_TRUE(reader.Initialize(false));
    // Four units cover the one empty element and stop before the first stray bracket.
    EXPECT_TRUE(reader.LoadXmlBuffer(text.data(), 4));
}

TEST(MotionXmlChecks, ValidityAndStructure)
{
    Testing::TestMotion a, b;
    BuildRichMotion(a);
    BuildRichMotion(b);
    auto* x = b.GetHeadContainer().GetChildContainer(0)->GetPropertyAsCubicBezier(u"Motion_X");
    // Only the keyframes of Motion_X change, and the two texts still count as having the same
    // properties, so keyframe differences do not matter to that check.
    x->SetSimpleValueAtTime(CRationalTime(3000, 29970), 777.0, false);
    UTF16String textA, textB;
    ASSERT_TRUE(a.GetXmlDescription(textA));
    ASSERT_TRUE(b.GetXmlDescription(textB));
    EXPECT_TRUE(Utilities::StringIsValidMotionXML(textA));
    EXPECT_FALSE(Utilities::StringIsValidMotionXML(u"<Other/>"));
    EXPECT_FALSE(Utilities::StringIsValidMotionXML(u"<AnimationCore>"));
    EXPECT_TRUE(Utilities::MotionXMLStringsHaveSameProperties(textA, textB));

    // Child 2 is Filters, so the added container is nested one level down and the comparison has
    // to descend to see it.
    b.GetHeadContainer().GetChildContainer(2)->AddPropertyContainer(u"Glow");
    ASSERT_TRUE(b.GetXmlDescription(textB));
    EXPECT_FALSE(Utilities::MotionXMLStringsHaveSameProperties(textA, textB));
    unsigned int index = 0;
    a.AddSimpleTimeMap(Core::kSimpleEaseCubic, true, 0, index);
    ASSERT_TRUE(a.GetXmlDescription(textA));
    // Both sides come from one motion, so the false is due to the trailing x, which leaves the
    // second text not well-formed.
    EXPECT_FALSE(Utilities::MotionXMLStringsHaveSameProperties(textA, textA + u"x"));
}

TEST(MotionXmlChecks, Files)
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    const std::filesystem::path folder =
        root ? std::filesystem::path(root) : std::filesystem::temp_directory_path() / "AnimationCore_tests";
    std::filesystem::create_directories(folder);
    const std::filesystem::path good = folder / "motion.xml";
    const std::filesystem::path bad = folder / "other.xml";
    // Each stream is a temporary that closes at the end of its statement, so the files are written
    // out before they are checked.
    std::ofstream(good) << "<AnimationCore TimeScale=\"24000\"/>";
    std::ofstream(bad) << "<AnimationCore><";
    EXPECT_TRUE(Utilities::FileIsValidMotionXML(Widen(good.string())));
    EXPECT_FALSE(Utilities::FileIsValidMotionXML(Widen(bad.string())));
    EXPECT_FALSE(Utilities::FileIsValidMotionXML(Widen((folder / "missing.xml").string())));
    // The argument is a file path, so a web address gives false just as a missing file does.
    EXPECT_FALSE(Utilities::FileIsValidMotionXML(u"http://127.0.0.1:9/motion.xml"));
}

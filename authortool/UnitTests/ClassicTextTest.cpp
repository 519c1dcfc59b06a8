#include "UnitTests/ClassicTextTest.h"

#include "ObjectStore/PicText.h"
#include "ObjectStore/TextStyle.h"
#include "Preferences/KSPreferences.h"
#include "selftest/harness/KestoUnitTests.h"

#include <string>

namespace KestoUnitTests {

using kestoprocore::KSPreferences;
using nubraunittesting::TestCase;
using nubraunittesting::TestContext;

namespace {

constexpr const char16_t* kFontPanel = u"TextFontPanel";
constexpr const char16_t* kParagraphPanel = u"TextParagraphPanel";

} // namespace

nubraunittesting::Test* ClassicTextTest::CreateTest()
{
    auto* suite = new nubraunittesting::TestSuite(kSuiteName);
    suite->AddTest(new TestCase<ClassicTextTest>("TextObject", &ClassicTextTest::TextObjectTest));
    suite->AddTest(new TestCase<ClassicTextTest>("TextStyle", &ClassicTextTest::TextStyleTest));
    return suite;
}

ClassicTextTest::ClassicTextTest()
{
    mSavedPointSize = KSPreferences::GetProfileInt(kFontPanel, u"Point Size", 12);
    mSavedFontName = KSPreferences::GetProfileString(kFontPanel, u"Font Name", mTestFontName);
    mSavedBold = KSPreferences::GetProfileInt(kFontPanel, u"Bold", 0);
    mSavedItalic = KSPreferences::GetProfileInt(kFontPanel, u"Italic", 0);
    mSavedSmallText = KSPreferences::GetProfileInt(kFontPanel, u"Small Text", 0);
    mSavedAutoKern = KSPreferences::GetProfileInt(kFontPanel, u"Auto Kern", 1);
    mSavedCharPos = KSPreferences::GetProfileInt(kFontPanel, u"Char Pos", 0);
    mSavedAlignment = KSPreferences::GetProfileInt(kParagraphPanel, u"Alignment", 0);
    mSavedTextOrientation = KSPreferences::GetProfileInt(kParagraphPanel, u"Text Orientation", 0);
    mSavedTextRotation = KSPreferences::GetProfileInt(kParagraphPanel, u"Text Rotation", 0);
    mSavedAntiAliasingMode = KSPreferences::GetProfileInt(kFontPanel, u"Anti-Aliasing Mode", 1);
    mSavedAntiAliasingThickness = KSPreferences::GetProfileFloat(kFontPanel, u"Anti-Aliasing Thickness", 0.0f);
    mSavedAntiAliasingSharpness = KSPreferences::GetProfileFloat(kFontPanel, u"Anti-Aliasing Sharpness", 0.0f);

    KSPreferences::WriteProfileInt(kFontPanel, u"Point Size", 12);
    KSPreferences::WriteProfileString(kFontPanel, u"Font Name", mTestFontName);
    KSPreferences::WriteProfileInt(kFontPanel, u"Bold", 0);
    KSPreferences::WriteProfileInt(kFontPanel, u"Italic", 0);
    KSPreferences::WriteProfileInt(kFontPanel, u"Small Text", 0);
    KSPreferences::WriteProfileInt(kFontPanel, u"Auto Kern", 1);
    KSPreferences::WriteProfileInt(kFontPanel, u"Char Pos", 0);
    KSPreferences::WriteProfileInt(kParagraphPanel, u"Alignment", 0);
    KSPreferences::WriteProfileInt(kParagraphPanel, u"Text Orientation", 0);
    KSPreferences::WriteProfileInt(kParagraphPanel, u"Text Rotation", 0);
    KSPreferences::WriteProfileInt(kFontPanel, u"Anti-Aliasing Mode", 1);
    KSPreferences::WriteProfileFloat(kFontPanel, u"Anti-Aliasing Thickness", 0.0f);
    KSPreferences::WriteProfileFloat(kFontPanel, u"Anti-Aliasing Sharpness", 0.0f);
}

ClassicTextTest::~ClassicTextTest()
{
    KSPreferences::WriteProfileInt(kFontPanel, u"Point Size", mSavedPointSize);
    KSPreferences::WriteProfileString(kFontPanel, u"Font Name", mSavedFontName);
    KSPreferences::WriteProfileInt(kFontPanel, u"Bold", mSavedBold);
    KSPreferences::WriteProfileInt(kFontPanel, u"Italic", mSavedItalic);
    KSPreferences::WriteProfileInt(kFontPanel, u"Small Text", mSavedSmallText);
    KSPreferences::WriteProfileInt(kFontPanel, u"Auto Kern", mSavedAutoKern);
    KSPreferences::WriteProfileInt(kFontPanel, u"Char Pos", mSavedCharPos);
    KSPreferences::WriteProfileInt(kParagraphPanel, u"Alignment", mSavedAlignment);
    KSPreferences::WriteProfileInt(kParagraphPanel, u"Text Orientation", mSavedTextOrientation);
    KSPreferences::WriteProfileInt(kParagraphPanel, u"Text Rotation", mSavedTextRotation);
    KSPreferences::WriteProfileInt(kFontPanel, u"Anti-Aliasing Mode", mSavedAntiAliasingMode);
    KSPreferences::WriteProfileFloat(kFontPanel, u"Anti-Aliasing Thickness", mSavedAntiAliasingThickness);
    KSPreferences::WriteProfileFloat(kFontPanel, u"Anti-Aliasing Sharpness", mSavedAntiAliasingSharpness);
}

void ClassicTextTest::TextObjectTest(const TestContext&)
{
    CPicText text(0);
    // A new static field holds its paragraph mark alone.
    KS_UNITTEST_ASSERT(text.nGlyphs == 1);
    KS_UNITTEST_ASSERT(text.glyphs[0].ch == 0x0D);
    KS_UNITTEST_ASSERT(text.nLines == 0);
    KS_UNITTEST_ASSERT(text.GetTextType() == CPicText::textStatic);
    text.SetTextType(CPicText::textDynamic);
    KS_UNITTEST_ASSERT(text.GetTextType() == CPicText::textDynamic);
    text.SetTextType(CPicText::textInput);
    KS_UNITTEST_ASSERT(text.GetTextType() == CPicText::textInput);
    KS_UNITTEST_ASSERT(text.selStart == 0);
    KS_UNITTEST_ASSERT(text.selEnd == 0);

    // Layout waits for the next geometry query, in an input field too;
    // laid out, the typed text is one line.
    const char16_t typed[] = u"Abc 123";
    text.InsertValidWideChars(typed, 7, 1);
    KS_UNITTEST_ASSERT(text.nGlyphs == 8);
    KS_UNITTEST_ASSERT(text.selStart == 7);
    KS_UNITTEST_ASSERT(text.selEnd == 7);
    text.Compose(false);
    KS_UNITTEST_ASSERT(text.needCompose == 0);
    KS_UNITTEST_ASSERT(text.nLines == 1);

    // A static field stays out of date after an insertion; of carriage
    // return, line feed and tab only the carriage return goes in.
    text.SetTextType(CPicText::textStatic);
    const CString inserted = u"\r\n\tLine ";
    text.selStart = text.selEnd = 6;
    text.InsertChars(inserted);
    KS_UNITTEST_ASSERT(text.needCompose != 0);
    text.selStart = text.selEnd = 5;
    text.InsertChars(inserted);
    KS_UNITTEST_ASSERT(text.needCompose != 0);
    text.Compose(false);
    KS_UNITTEST_ASSERT(text.needCompose == 0);

    CString str;
    text.GetText(str, false, 0);
    KS_UNITTEST_ASSERT(str == CString(u"Abc 1\x0DLine 2\x0DLine 3"));
    text.GetText(str, false, 1);
    KS_UNITTEST_ASSERT(str == CString(u"Abc 1\x0DLine 2\x0DLine 3\x0D"));
    text.GetText(str, false, 2);
    KS_UNITTEST_ASSERT(str == CString(u"Abc 1\x0DLine 2\x0DLine 3"));
    text.GetPrintableText(str, false, false);
    KS_UNITTEST_ASSERT(str == CString(u"Abc 1Line 2Line 3"));
    text.GetPrintableText(str, false, true);
    KS_UNITTEST_ASSERT(str == CString(u"Abc 1Line 2Line 3"));

    bool bHasSubOrSuperScript = false;
    text.GetHtmlText(str, false, false, false, false, false, bHasSubOrSuperScript);
    KS_UNITTEST_ASSERT(bHasSubOrSuperScript == false);
    UTF16String html = u"<p align=\"left\"><font face=\"@0\" size=\"12\" color=\"#000000\" letterSpacing=\"0.00\" "
                       u"kerning=\"1\">Abc 1</font></p><p align=\"left\"><font face=\"@1\" size=\"12\" "
                       u"color=\"#000000\" letterSpacing=\"0.00\" kerning=\"1\">Line 2</font></p><p "
                       u"align=\"left\"><font face=\"@2\" size=\"12\" color=\"#000000\" letterSpacing=\"0.00\" "
                       u"kerning=\"1\">Line 3</font></p>";
    // The face is the font the test font name stands for here: the name
    // itself where such a font is installed.
    const CString face = text.StyleOf(0).GetEffectiveFontName();
    for (const char16_t* mark : {u"@0", u"@1", u"@2"})
        html.replace(html.find(mark), 2, face.Str());
    KS_UNITTEST_ASSERT_MSG(str.Str() == html,
                           "Comparing " << str.ToUtf8() << " to " << revozodod::utility::UTF16to8(html));
}

void ClassicTextTest::TextStyleTest(const TestContext&)
{
    CTextStyle style;
    KS_UNITTEST_ASSERT(!style.HasLink());
    KS_UNITTEST_ASSERT(!style.HasTarget());
    KS_UNITTEST_ASSERT(!style.HasMissingFontName());

    // A link is cut at the limit it is set with.
    const CString testLink = u"http://www.example-site.test";
    style.SetLink(testLink, 10);
    KS_UNITTEST_ASSERT(style.LinkLen() == 10);
    style.SetLink(testLink, 1023);
    KS_UNITTEST_ASSERT(style.LinkLen() == testLink.GetLength());
    const CString linkStr = style.url;
    KS_UNITTEST_ASSERT(linkStr == testLink);

    style.SetDefault(true);
    KS_UNITTEST_ASSERT(style.LinkLen() == 0);
    KS_UNITTEST_ASSERT(!style.HasLink());
    KS_UNITTEST_ASSERT(!style.HasTarget());
    KS_UNITTEST_ASSERT(!style.HasMissingFontName());

    // A font that no installed font has is kept as a missing name until
    // an installed font is set.
    const uint32_t key = style.StyleGetFontKey();
    style.StyleSetFont(u"FooBar-RBSC");
    KS_UNITTEST_ASSERT(style.HasMissingFontName());
    const CString missStr = style.missingFontName;
    KS_UNITTEST_ASSERT(missStr == u"FooBar-RBSC");
    style.StyleSetFontKey(key);
    KS_UNITTEST_ASSERT(!style.HasMissingFontName());
}

} // namespace KestoUnitTests

/*
 * Checks classic text at three levels: a text object by itself, a text style, and an old document
 * opened, written out again and compared with a reference. The fixture's constructor saves the
 * text preferences and sets known values, on which the expected HTML depends, and its destructor
 * puts the saved ones back. The document case hands the comparison a list of allowed differences,
 * built from the small difference classes, and first tries that list on sample lines. Scoped
 * guards restore what a single case changes.
 */
#include "UnitTests/ClassicTextTest.h"

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/TextStyle.h"
#include "Preferences/KSPreferences.h"
#include "selftest/harness/FileCompare.h"
#include "selftest/harness/KestoUnitTests.h"
#include "selftest/harness/OKStringDiff.h"
#include "selftest/harness/PlayerTargetDiffs.h"
#include "selftest/harness/TestMedia.h"

#include <memory>
#include <string>

namespace KestoUnitTests {

using kestoprocore::KSPreferences;
using nubraunittesting::TestCase;
using nubraunittesting::TestContext;

namespace {

constexpr const char16_t* kFontPanel = u"TextFontPanel";
constexpr const char16_t* kParagraphPanel = u"TextParagraphPanel";
constexpr int kClassicTextDocumentType = 4;
// The difference rules compare whole lines, so their patterns have to carry the same indentation
// as the written lines.
const UTF8String kIndent40(40, ' ');
const UTF8String kIndent10(10, ' ');

// Static, input and dynamic text lines of a re-laid-out old document whose
// numbers (left, width, height) may differ by one unit each.
class TextGrowNumbersOKStringDiff : public NumbersVaryOKStringDiff {
public:
    // The base class gets the text around the varying numbers and the tolerance for the first;
    // each separator adds one more number. With the separators for width and height after a prefix
    // ending in left, three numbers may vary.
    TextGrowNumbersOKStringDiff(const char* prefix, std::vector<const char*> separators, const char* suffix)
        : NumbersVaryOKStringDiff(kIndent40 + prefix, suffix, 1.0)
    {
        // Both lists grow together, so that every added number has its own tolerance.
        for (const char* separator : separators) {
            m_string1Lines.push_back(separator);
            m_tolerances.push_back(1.0);
        }
    }
};

// The font item line of the reference, against a line whose item id and
// import time are the copy's own and whose bold face is a bold flag.
class OldKSATextGrowTestFontSymbolOKStringDiff : public OKStringDiff {
public:
    // Only the reference side can be given as fixed text here. The other side's id and time differ
    // with each copy, so the match is decided in the override below.
    OldKSATextGrowTestFontSymbolOKStringDiff()
        : OKStringDiff(kIndent10 + "<DOMFontItem name=\"Font 1\" itemID=\"50539a3b-00000039\" font=\"Arial-BoldMT\" "
                                   "size=\"25\" id=\"1\" sourceLastImported=\"1347656251\" embedRanges=\"1|2|4|3\"/>",
                       kMissingFromString2, 3, 3)
    {
    }
    // Accepts the pair when the second line, with its id and time set to the reference's, equals
    // the reference line either as it stands or with the bold face written as a family name and a
    // flag. Neither input line is changed, since the edits go to copies.
    bool DoCheckForMatch(IStringCompareData& first, IStringCompareData& second) const override
    {
        const UTF8String& expected = m_string1Lines.front();
        // Any other line is not this rule's business and is left to the rest of the list.
        if (first.m_currentLine != expected)
            return false;
        UTF8String line = second.m_currentLine;
        ReplaceAttribute(line, m_idName, m_idValue, nullptr);
        ReplaceAttribute(line, m_timeName, m_timeValue, nullptr);
        if (line == expected)
            return true;
        // The font is rewritten in a copy of the reference, not in the second line, so a line with
        // the family name but no bold flag still fails.
        UTF8String bold = expected;
        ReplaceAttribute(bold, m_fontName, m_newFont, &m_oldFont);
        return bold == line;
    }

private:
    UTF8String m_idName = "itemID";
    UTF8String m_idValue = "50539a3b-00000039";
    UTF8String m_timeName = "sourceLastImported";
    UTF8String m_timeValue = "1347656251";
    UTF8String m_fontName = "font";
    // The value closes its own quote and opens a second attribute. Put in place of Arial-BoldMT it
    // gives font="ArialMT" bold="true", where the last quote is the one that used to end the font.
    UTF8String m_newFont = "ArialMT\" bold=\"true";
    UTF8String m_oldFont = "Arial-BoldMT";
};

// Faces named by their family with a bold flag where the reference names
// the bold face, and "Times" for "Times-Roman".
class OldKSATextGrowTestFaceOKStringDiff : public OKStringDiff {
public:
    // Tries two rewrites of the reference line, one on top of the other. First Times-Roman becomes
    // Times, which settles lines that differ in that name alone. If the lines still differ, a bold
    // flag is inserted and Arial-BoldMT becomes ArialMT. No reference line is given to the base
    // class, so the decision rests on this comparison.
    bool DoCheckForMatch(IStringCompareData& first, IStringCompareData& second) const override
    {
        UTF8String line = first.m_currentLine;
        ReplaceAttribute(line, m_face, m_times, &m_timesRoman);
        if (line == second.m_currentLine)
            return true;
        InsertAttribute(line, m_bold, m_true, &m_before);
        ReplaceAttribute(line, m_face, m_arial, &m_arialBold);
        return line == second.m_currentLine;
    }

private:
    // The comparison is textual, so the place of the new attribute counts: bold has to stand
    // directly before useScreenSpacing, as in the second sample text of the document case.
    UTF8String m_before = "useScreenSpacing";
    UTF8String m_bold = "bold";
    UTF8String m_true = "true";
    UTF8String m_face = "face";
    UTF8String m_arial = "ArialMT";
    UTF8String m_arialBold = "Arial-BoldMT";
    UTF8String m_times = "Times";
    UTF8String m_timesRoman = "Times-Roman";
};

// Fills the list for both comparisons of the document case. The number rules differ in which
// attributes vary; everything in their prefix, separators and suffix must match exactly.
void AddTextGrowDiffs(OKStringDiffVector& list)
{
    // Input text lines end in the same attributes, so the suffix is used for them too.
    const char* staticSuffix = "\" autoExpand=\"true\" isSelectable=\"false\">";
    list.m_diffs.push_back(new TextGrowNumbersOKStringDiff(
        "<DOMStaticText fontRenderingMode=\"standard\" width=\"", {"\" height=\""}, staticSuffix));
    list.m_diffs.push_back(new TextGrowNumbersOKStringDiff(
        "<DOMStaticText fontRenderingMode=\"standard\" left=\"", {"\" width=\"", "\" height=\""}, staticSuffix));
    list.m_diffs.push_back(new TextGrowNumbersOKStringDiff(
        "<DOMInputText fontRenderingMode=\"standard\" width=\"", {"\" height=\""}, staticSuffix));
    // With no separators only the width may vary; the height of 27.95 is part of the fixed suffix.
    list.m_diffs.push_back(new TextGrowNumbersOKStringDiff("<DOMDynamicText fontRenderingMode=\"standard\" width=\"", {},
                                                           "\" height=\"27.95\" autoExpand=\"true\">"));
    list.m_diffs.push_back(new TextGrowNumbersOKStringDiff(
        "<DOMDynamicText fontRenderingMode=\"standard\" width=\"", {},
        "\" height=\"27.95\" autoExpand=\"true\" includeOutlines=\"true\" border=\"true\" renderAsHTML=\"true\">"));
    list.m_diffs.push_back(new OldKSATextGrowTestFontSymbolOKStringDiff);
    list.m_diffs.push_back(new OldKSATextGrowTestFaceOKStringDiff);
    // One static field differs in height by far more than the one unit allowed above, 635.75
    // against 1500, so this pair of lines is listed word for word.
    const UTF8String staticLine = kIndent40 + "<DOMStaticText fontRenderingMode=\"standard\" width=\"5760\" height=\"@\" "
                                              "autoExpand=\"true\" isSelectable=\"false\">";
    UTF8String line1 = staticLine, line2 = staticLine;
    // The template must keep its one '@': without it find gives npos and replace throws.
    line1.replace(line1.find('@'), 1, "635.75");
    line2.replace(line2.find('@'), 1, "1500");
    list.m_diffs.push_back(new OKStringDiff(line1, line2, 877));
}

// Puts a preference back when the case ends.
class RestorePointSize {
public:
    // The 12 is only the fallback for a preference that isn't stored; in that case the destructor
    // writes 12.
    RestorePointSize() : m_saved(KSPreferences::GetProfileInt(kFontPanel, u"Point Size", 12)) {}
    ~RestorePointSize() { KSPreferences::WriteProfileInt(kFontPanel, u"Point Size", m_saved); }
    // A copy would write the saved value back a second time, at the end of its own life.
    RestorePointSize(const RestorePointSize&) = delete;
    RestorePointSize& operator=(const RestorePointSize&) = delete;

private:
    int m_saved;
};

// Puts the forced alerts flag back.
class RestoreForcedAlerts {
public:
    // Saving and setting happen together, so alerts are suppressed exactly as long as the guard
    // lives.
    RestoreForcedAlerts() : m_saved(CSketchDoc::g_bSuppressForcedAlerts) { CSketchDoc::g_bSuppressForcedAlerts = true; }
    ~RestoreForcedAlerts() { CSketchDoc::g_bSuppressForcedAlerts = m_saved; }
    RestoreForcedAlerts(const RestoreForcedAlerts&) = delete;
    RestoreForcedAlerts& operator=(const RestoreForcedAlerts&) = delete;

private:
    bool m_saved;
};

} // namespace

nubraunittesting::Test* ClassicTextTest::CreateTest()
{
    auto* suite = new nubraunittesting::TestSuite(kSuiteName);
    suite->AddTest(new TestCase<ClassicTextTest>("TextObject", &ClassicTextTest::TextObjectTest));
    suite->AddTest(new TestCase<ClassicTextTest>("TextStyle", &ClassicTextTest::TextStyleTest));
    suite->AddTest(new TestCase<ClassicTextTest>("OldKSATextGrow", &ClassicTextTest::OldKSATextGrowTest));
    return suite;
}

// All values are read before the first is written, so the saved ones are the user's and not the
// test's. The fallbacks of the reads equal the values written below: a preference that was never
// stored is saved as the default and later written as such.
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

// Must mirror the constructor: a preference added there and not here would keep the test's value
// after the run. It runs after the case's own guards have ended, so these values are the ones that
// remain.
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
    // The type is left as input on purpose for the steps below, since the insertion that follows
    // is checked in an input field.
    text.SetTextType(CPicText::textDynamic);
    KS_UNITTEST_ASSERT(text.GetTextType() == CPicText::textDynamic);
    text.SetTextType(CPicText::textInput);
    KS_UNITTEST_ASSERT(text.GetTextType() == CPicText::textInput);
    KS_UNITTEST_ASSERT(text.selStart == 0);
    KS_UNITTEST_ASSERT(text.selEnd == 0);

    // Layout waits for the next geometry query, in an input field too;
    // laid out, the typed text is one line.
    const char16_t typed[] = u"Abc 123";
    // The 7 leaves out the array's terminating zero. Seven characters and the paragraph mark make
    // eight glyphs, and the caret ends up after the last typed character, at 7.
    text.InsertValidWideChars(typed, 7, 1);
    KS_UNITTEST_ASSERT(text.nGlyphs == 8);
    KS_UNITTEST_ASSERT(text.selStart == 7);
    KS_UNITTEST_ASSERT(text.selEnd == 7);
    // The line count is valid only after this call; before it the inserted text has not been laid
    // out.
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
    // A hex escape takes in every hex digit that follows it. It ends here because L is not one; a
    // line starting with A to F or a digit would need the literal split.
    KS_UNITTEST_ASSERT(str == CString(u"Abc 1\x0DLine 2\x0DLine 3"));
    // Of the three modes only 1 returns the final paragraph mark as well; 0 and 2 give the same
    // text here.
    text.GetText(str, false, 1);
    KS_UNITTEST_ASSERT(str == CString(u"Abc 1\x0DLine 2\x0DLine 3\x0D"));
    text.GetText(str, false, 2);
    KS_UNITTEST_ASSERT(str == CString(u"Abc 1\x0DLine 2\x0DLine 3"));
    // The printable form drops the carriage returns and puts nothing in their place, so the lines
    // run together; the last flag makes no difference for this text.
    text.GetPrintableText(str, false, false);
    KS_UNITTEST_ASSERT(str == CString(u"Abc 1Line 2Line 3"));
    text.GetPrintableText(str, false, true);
    KS_UNITTEST_ASSERT(str == CString(u"Abc 1Line 2Line 3"));

    bool bHasSubOrSuperScript = false;
    text.GetHtmlText(str, false, false, false, false, false, bHasSubOrSuperScript);
    KS_UNITTEST_ASSERT(bHasSubOrSuperScript == false);
    // Each carriage return starts a new paragraph with its own font element. The size of 12, the
    // left alignment and the kerning of 1 match the preferences set by the constructor, so a
    // change there has to be made here too.
    UTF16String html = u"<p align=\"left\"><font face=\"@0\" size=\"12\" color=\"#000000\" letterSpacing=\"0.00\" "
                       u"kerning=\"1\">Abc 1</font></p><p align=\"left\"><font face=\"@1\" size=\"12\" "
                       u"color=\"#000000\" letterSpacing=\"0.00\" kerning=\"1\">Line 2</font></p><p "
                       u"align=\"left\"><font face=\"@2\" size=\"12\" color=\"#000000\" letterSpacing=\"0.00\" "
                       u"kerning=\"1\">Line 3</font></p>";
    // The face is the font the test font name stands for here: the name
    // itself where such a font is installed.
    const CString face = text.StyleOf(0).GetEffectiveFontName();
    // The marks are numbered so that each search finds its own place; every one of them has to be
    // present, or replace throws.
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

    // The reset follows a set link, so the checks below show that it is really cleared and not
    // merely empty from the start.
    style.SetDefault(true);
    KS_UNITTEST_ASSERT(style.LinkLen() == 0);
    KS_UNITTEST_ASSERT(!style.HasLink());
    KS_UNITTEST_ASSERT(!style.HasTarget());
    KS_UNITTEST_ASSERT(!style.HasMissingFontName());

    // A font that no installed font has is kept as a missing name until
    // an installed font is set.
    const uint32_t key = style.StyleGetFontKey();
    // The key was read before this call, while the style still had a font that was not missing, so
    // it can lead back to that font below.
    style.StyleSetFont(u"FooBar-RBSC");
    KS_UNITTEST_ASSERT(style.HasMissingFontName());
    const CString missStr = style.missingFontName;
    KS_UNITTEST_ASSERT(missStr == u"FooBar-RBSC");
    style.StyleSetFontKey(key);
    KS_UNITTEST_ASSERT(!style.HasMissingFontName());
}

void ClassicTextTest::OldKSATextGrowTest(const TestContext& context)
{
    // The guard has to exist before the next line writes 1000, or it would save the 1000 instead
    // of the earlier size.
    RestorePointSize pointSize;
    KSPreferences::WriteProfileInt(kFontPanel, u"Point Size", 1000);
    const Dir dir = GetTestDir("TextClassic");
    File oldKsaFile(dir, u"multifield.ksa");
    const File referenceFile(dir, u"multifield_xks.ksa");
    const File testKsaFile(dir, u"multifield_xks_copy.ksa");
    // A copy left by an earlier run would satisfy the check that the file was written, so it is
    // removed first.
    if (testKsaFile.Exists())
        testKsaFile.Delete();

    // Declared outside the block because the comparison needs it after the listener and the
    // document are gone.
    ksadocmodel::messaging::PlayerTargetAutoUpdatedMessage message;
    {
        // Created before the document, the listener is there for messages sent while the file
        // opens, and it is destroyed after the document.
        auto listener = std::make_unique<PlayerTargetAutoUpdatedListener>();
        CSketchDoc doc(kClassicTextDocumentType);
        doc.SetPathName(oldKsaFile.FullPath().c_str(), true);
        {
            // The suppression covers both the opening and the writing, and ends before the
            // document is destroyed.
            RestoreForcedAlerts alerts;
            KS_UNITTEST_ASSERT(doc.OnOpenDocument(oldKsaFile.FullPath().c_str()));
            KS_UNITTEST_ASSERT(doc.GetFirstPage());
            // The pair leaves the page's reference count as it was. It counts on the document
            // holding a reference of its own; otherwise the Release would give up the last one.
            doc.GetFirstPage()->AddRef();
            doc.GetFirstPage()->Release();
            // Only the last message counts. If none came, the comparison gets a default one.
            if (!listener->m_messages.empty())
                message = listener->m_messages.back();
            KS_UNITTEST_ASSERT(doc.WriteXKS(testKsaFile.FullPath().c_str()));
        }
    }
    // Checked outside the block, so the document has been destroyed before the written file is
    // looked at and compared.
    KS_UNITTEST_ASSERT(testKsaFile.Exists());

    OKStringDiffVector list;
    AddTextGrowDiffs(list);
    // The allowed differences on lines like those a build machine may write.
    const UTF8String attrs = UTF8String(60, ' ');
    // The reference side has to come first, because the font item rule tests its fixed text
    // against the first line only.
    const UTF8String first =
        "\n\n" + kIndent10 +
        "<DOMFontItem name=\"Font 1\" itemID=\"50539a3b-00000039\" font=\"Arial-BoldMT\" size=\"25\" id=\"1\" "
        "sourceLastImported=\"1347656251\" embedRanges=\"1|2|4|3\"/>\n" +
        attrs +
        "<DOMTextAttrs aliasText=\"false\" autoKern=\"false\" useScreenSpacing=\"true\" size=\"25\" "
        "face=\"Arial-BoldMT\" fillColor=\"#009933\"/>\n" +
        attrs +
        "<DOMTextAttrs aliasText=\"false\" autoKern=\"false\" useScreenSpacing=\"true\" lineSpacing=\"0\" "
        "size=\"3000\" face=\"Times-Roman\" fillColor=\"#FF0000\"/>\n";
    // The counterpart uses each rewrite once: a new item id and import time with ArialMT and a
    // bold flag, the same face change in a text attribute line, and Times for Times-Roman.
    const UTF8String second =
        "\n\n" + kIndent10 +
        "<DOMFontItem name=\"Font 1\" itemID=\"50740bab-00000006\" font=\"ArialMT\" bold=\"true\" size=\"25\" "
        "id=\"1\" sourceLastImported=\"1349782443\" embedRanges=\"1|2|4|3\"/>\n" +
        attrs +
        "<DOMTextAttrs aliasText=\"false\" autoKern=\"false\" bold=\"true\" useScreenSpacing=\"true\" size=\"25\" "
        "face=\"ArialMT\" fillColor=\"#009933\"/>\n" +
        attrs +
        "<DOMTextAttrs aliasText=\"false\" autoKern=\"false\" useScreenSpacing=\"true\" lineSpacing=\"0\" "
        "size=\"3000\" face=\"Times\" fillColor=\"#FF0000\"/>\n";
    // With fixed samples tried first, a broken rule shows up here, apart from anything the written
    // document may contain.
    AssertStringContentsEqual(first, second, "Testing diffs we may find on build machine", list);

    AssertKSAFileContentsEqual(context, referenceFile, testKsaFile, kIgnorePublishSettingsFile | kIgnorePrinterSettings,
                               message, false, false, list);
    // Reached only when the comparison returns. Otherwise the copy stays on disk, and the deletion
    // at the start of the next run removes it.
    if (testKsaFile.Exists())
        testKsaFile.Delete();
}

} // namespace KestoUnitTests

/*
 * Drives an accessibility record through each of its outputs and compares the exact result: script
 * text, archive bytes, the attribute group, undo steps, published tags and script exporters. Most
 * tests fill a CAccessibleInfo with SetAccessibiltyInfoDirect, which takes no scene; the undo test
 * uses SetAccessibiltyInfo with a scene, since its steps are looked up in the document's history.
 * The publishing fakes share one log, so the expected vectors fix the order of the calls as well
 * as their content.
 */
#include "Panels/AccessibleInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppFramework/SketchDocHistory.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/tests/RecordBytes.h"
#include "ObjectStore/tests/SymbolFixture.h"
#include "XKS/XKSAttributeRecords.h"

using recordtest::Bytes;

namespace {

// Narrows the text so that it can be compared with plain string literals and is readable when an
// expectation fails.
std::string Utf8(const CString& s)
{
    return s.ToUtf8();
}

// The last argument of GetScriptText picks the form of the script: 3 gives the
// accessibilityProperties object, 2 the _accProps object. Texts that are empty and flags that are
// false give no line, so a record with only a name yields the creation line and one assignment.
TEST(AccessibleInfoScript, ClipMenuNamedIntro)
{
    CAccessibleInfo info;
    info.SetAccessibiltyInfoDirect(false, CString(u"Intro"), CString(), CString(), CString(), false, false);
    CString script;
    const CString name(u"menu");
    info.GetScriptText(&name, script, 3);
    EXPECT_EQ(Utf8(script), "menu.accessibilityProperties = new AccessibilityProperties ();\n"
                            "menu.accessibilityProperties.name = \"Intro\";\n");

    // With a null name the older form has no prefix at all, whereas form 3 addresses this.root, as
    // the next test shows.
    CString old;
    info.GetScriptText(nullptr, old, 2);
    EXPECT_EQ(Utf8(old), "_accProps = new Object();\n_accProps.name = \"Intro\";\n");
}

// Silent wins over everything else in the record. The name, the description and both flags are set
// here on purpose, and none of them may appear in the script.
TEST(AccessibleInfoScript, SilentGivesOnlyTheSilentLine)
{
    CAccessibleInfo info;
    info.SetAccessibiltyInfoDirect(true, CString(u"Intro"), CString(u"d"), CString(), CString(), true, true);
    CString script;
    info.GetScriptText(nullptr, script, 3);
    EXPECT_EQ(Utf8(script), "this.root.accessibilityProperties = new AccessibilityProperties ();\n"
                            "this.root.accessibilityProperties.silent = true;\n");
}

// Every text ends up inside a quoted script literal, so quotes, backslashes and line ends must be
// escaped. Unescaped, the description here would close its literal early and foo() would become a
// statement of its own.
TEST(AccessibleInfoScript, TextsCannotLeaveTheirStrings)
{
    CAccessibleInfo info;
    info.SetAccessibiltyInfoDirect(false, CString(u"a\"b"), CString(u"x\\\";\nfoo();//\r"), CString(u"\u2028"),
                                   CString(), true, true);
    CString script;
    const CString name(u"m");
    info.GetScriptText(&name, script, 3);
    // The expected text is escaped twice, once for C++ and once for the script. In the
    // description, the input backslash and quote become two backslashes and then a backslash with
    // a quote, which the C++ literal has to write as seven characters followed by the semicolon's
    // text.
    EXPECT_EQ(Utf8(script), "m.accessibilityProperties = new AccessibilityProperties ();\n"
                            "m.accessibilityProperties.name = \"a\\\"b\";\n"
                            "m.accessibilityProperties.description = \"x\\\\\\\";\\nfoo();//\\r\";\n"
                            "m.accessibilityProperties.shortcut = \"\\u2028\";\n"
                            "m.accessibilityProperties.forceSimple = true;\n"
                            "m.accessibilityProperties.noAutoLabeling = true;\n");
}

// The mode passed to Serialize and the version stored in the record are different numbers: mode 2
// writes version 2, mode 0 writes version 1, and an object without a record writes version 0. A
// change to either side must keep existing bytes readable.
TEST(AccessibleInfoRecord, ModesAndVersions)
{
    CAccessibleInfo info;
    info.SetAccessibiltyInfoDirect(true, CString(u"N\u00e9"), CString(u"D"), CString(u"S"), CString(u"12"), true,
                                   false);
    // Mode 2 keeps the tab index; mode 0 does not.
    CAccessibleInfo back2;
    // The version is stored low byte first, so looking at the first byte is enough to tell 2 from
    // 1.
    const Bytes two = recordtest::Store(130, [&](CArchive& ar) { info.Serialize(ar, 2); });
    EXPECT_EQ(two[0], 2);
    EXPECT_EQ(recordtest::Load(two, [&](CArchive& ar) { back2.Serialize(ar, 2); }), 0);
    EXPECT_TRUE(*back2.GetAccessibilityData() == *info.GetAccessibilityData());

    CAccessibleInfo back0;
    // The same record goes through mode 0 to show what that form loses: the tab index "12" is gone
    // after loading, while the accented name and the silent flag survive.
    const Bytes zero = recordtest::Store(130, [&](CArchive& ar) { info.Serialize(ar, 0); });
    EXPECT_EQ(zero[0], 1);
    EXPECT_EQ(recordtest::Load(zero, [&](CArchive& ar) { back0.Serialize(ar, 0); }), 0);
    EXPECT_EQ(back0.GetAccName(), CString(u"N\u00e9"));
    EXPECT_EQ(back0.GetAccShortcut(), CString(u"S"));
    EXPECT_TRUE(back0.GetAccIsSilent());
    EXPECT_FALSE(back0.HasRelativeTabIndex());

    // Version 0 removes an existing record.
    EXPECT_EQ(recordtest::Load(recordtest::Hex("00000000"), [&](CArchive& ar) { back0.Serialize(ar, 0); }), 0);
    // The accessor gives null here, not an empty record, because back0 held data before the load
    // and version 0 has to discard it.
    EXPECT_EQ(back0.GetAccessibilityData(), nullptr);
    CAccessibleInfo none;
    // The four zero bytes written for an object without a record are the same bytes that removed
    // one above, so absence survives a save and a load.
    EXPECT_EQ(recordtest::AsHex(recordtest::Store(130, [&](CArchive& ar) { none.Serialize(ar, 2); })),
              "00 00 00 00");

    // Mode 1: texts as a byte count and UTF-16 bytes.
    CAccessibleInfo button;
    // The count 04000000 is four bytes, that is two UTF-16 units, 4f00 and 4b00, which read as
    // "OK". The two zero counts after it are empty texts, and the 01000000 that follows them is
    // the force-simple flag.
    EXPECT_EQ(recordtest::Load(recordtest::Hex("01000000 00000000 04000000 4f004b00 00000000 00000000 "
                                               "01000000 00000000"),
                               [&](CArchive& ar) { button.Serialize(ar, 1); }),
              0);
    EXPECT_EQ(button.GetAccName(), CString(u"OK"));
    EXPECT_TRUE(button.GetAccForceSimple());
    // A byte count beyond the data ends at the end of the data.
    EXPECT_EQ(recordtest::Load(recordtest::Hex("01000000 00000000 ffffffff 4f00"),
                               [&](CArchive& ar) { button.Serialize(ar, 1); }),
              CArchiveException::endOfFile);
}

// Covers the attribute group in both directions, including the values that change on the way: an
// empty text becomes a null pointer, the no-auto-labeling flag is stored inverted, and the tab
// index text becomes a number.
TEST(AccessibleInfoXKS, GroupInBothDirections)
{
    CAccessibleInfo info;
    wadr::CXKAccessAttribGroup group;
    // Without a record the group must stay marked as not present, which is what ReadXKS relies on
    // further down to create nothing.
    info.WriteXKS(&group);
    EXPECT_FALSE(group.m_present);

    info.SetAccessibiltyInfoDirect(false, CString(u"Intro"), CString(), CString(), CString(u"70000"), false, true);
    info.WriteXKS(&group);
    EXPECT_TRUE(group.m_present);
    EXPECT_STREQ(group.m_name, "Intro");
    EXPECT_EQ(group.m_description, nullptr);
    // The tab index is cut to 16 bits: 70000 - 65536 = 4464. Reading the group back therefore
    // gives the text "4464", not "70000".
    EXPECT_EQ(group.m_tabIndex, 4464);
    EXPECT_FALSE(group.m_autoLabeling);

    CAccessibleInfo back;
    wadr::CXKAccessAttribGroup absent;
    back.ReadXKS(&absent);
    EXPECT_EQ(back.GetAccessibilityData(), nullptr);
    back.ReadXKS(&group);
    EXPECT_EQ(back.GetAccName(), CString(u"Intro"));
    EXPECT_EQ(back.GetAccRelativeTabIndex(), CString(u"4464"));
    EXPECT_TRUE(back.GetAccNoAutoLabeling());
    // Zero in the group stands for no tab index, so reading it over the earlier 4464 must clear
    // the index.
    group.m_tabIndex = 0;
    back.ReadXKS(&group);
    EXPECT_FALSE(back.HasRelativeTabIndex());
}

// A change through a scene makes one undo step, and setting equal values makes none.
TEST(AccessibleInfoUndo, OneStepAndNoneForEqualValues)
{
    symboltest::SymbolDocument d;
    CAccessibleInfo info;
    const int before = HistoryOf(d.doc).GetCurrentUndo() ? 1 : 0;
    info.SetAccessibiltyInfo(false, CString(u"A"), CString(), CString(), CString(u"3"), false, false, &d.scene);
    ASSERT_NE(HistoryOf(d.doc).GetCurrentUndo(), nullptr);
    EXPECT_EQ(HistoryOf(d.doc).GetCurrentUndo()->GetDescriptor().GetEditType(), 271);
    CUndoTransaction* first = HistoryOf(d.doc).GetCurrentUndo();
    // Comparing the transaction pointers proves that the second, identical call added nothing on
    // top of the first step.
    info.SetAccessibiltyInfo(false, CString(u"A"), CString(), CString(), CString(u"3"), false, false, &d.scene);
    EXPECT_EQ(HistoryOf(d.doc).GetCurrentUndo(), first);
    (void)before;

    // Counts the calls of the virtual hook, which lets the test see a notification that leaves no
    // trace in the record itself.
    struct TabWatch : CAccessibleInfo
    {
        int changes = 0;
        void TabOrderHasChanged() override { ++changes; }
    } watched;
    watched.SetAccessibiltyInfo(false, CString(u"B"), CString(), CString(), CString(u"1"), false, false, &d.scene);
    watched.SetAccessibiltyInfo(false, CString(u"C"), CString(), CString(), CString(u"2"), false, false, &d.scene);
    d.scene.Undo();
    EXPECT_EQ(watched.GetAccName(), CString(u"B"));
    // The count covers both edits and the undo together, so a second notification from any of them
    // fails here.
    EXPECT_EQ(watched.changes, 1);
    d.scene.Redo();
    EXPECT_EQ(watched.GetAccName(), CString(u"C"));
    // A record cleared since is made anew by undo.
    watched.ClearAccessibility();
    d.scene.Undo();
    EXPECT_EQ(watched.GetAccName(), CString(u"B"));
}

// Publishing through fakes of the movie and the compiler.
class FakeCompiler : public IAccessibilityScriptCompiler
{
public:
    // The log is borrowed, not owned: it belongs to the FakeMovie that made this compiler and must
    // outlive it.
    explicit FakeCompiler(std::vector<std::string>* log, bool ok) : m_log(log), m_ok(ok) {}
    bool CompileScript(const CString& text, int encoding, bool) override
    {
        m_log->push_back("compile " + std::to_string(encoding) + " " + text.ToUtf8());
        return m_ok;
    }
    // A failed compile reports -1 as its length; a good one reports 3, the size of m_bytes, which
    // shows up in the log as "bytes 3".
    int GetLength() const override { return m_ok ? 3 : -1; }
    const uint8_t* GetBytes() const override { return m_bytes; }
    void DumpErrors(const CString& message) override { m_log->push_back("errors " + message.ToUtf8()); }

private:
    std::vector<std::string>* m_log;
    bool m_ok;
    uint8_t m_bytes[3] = {0x96, 0x00, 0x00};
};

// Records each call as one line of text in place of a real movie. The compilers it makes write to
// the same log, which is how compile and tag lines end up in one sequence.
class FakeMovie : public IAccessibilityMovieOutput
{
public:
    int PlayerVersion() const override { return player; }
    int ScriptVersion() const override { return 2; }
    void ShowWarning(int code) override { log.push_back("warning " + std::to_string(code)); }
    void StartTag(int code, bool longForm) override
    {
        log.push_back("tag " + std::to_string(code) + (longForm ? " long" : ""));
    }
    void PutBytes(const uint8_t*, int count) override { log.push_back("bytes " + std::to_string(count)); }
    void FinishTag() override { log.push_back("finish"); }
    std::unique_ptr<IAccessibilityScriptCompiler> MakeCompiler(int playerVersion, int actionType) override
    {
        log.push_back("compiler " + std::to_string(playerVersion) + " " + std::to_string(actionType));
        return std::make_unique<FakeCompiler>(&log, compiles);
    }
    // These two are changed between runs to reach the old-player and the failed-compile paths
    // without a new movie.
    int player = 8;
    bool compiles = true;
    std::vector<std::string> log;
};

// Follows one object through publishing. The tag is opened before the script is compiled, and a
// movie for player 8 still asks for a compiler with 6 and 1 and publishes the _accProps form.
TEST(AccessibleInfoPublish, DoActionTagsWarningsAndErrors)
{
    CAccessibleInfo info;
    info.SetAccessibiltyInfoDirect(false, CString(u"Intro"), CString(), CString(), CString(), false, false);
    FakeMovie movie;
    info.DumpAccessibilityInfo(&movie, CString(u"menu"));
    EXPECT_EQ(movie.log, (std::vector<std::string>{"tag 12 long", "compiler 6 1",
                                                   "compile 2 menu._accProps = new Object();\n"
                                                   "menu._accProps.name = \"Intro\";\n",
                                                   "bytes 3", "finish"}));

    movie.log.clear();
    movie.compiles = false;
    info.DumpAccessibilityInfo(&movie, CString(u"menu"));
    // Entries 0 to 2 are the tag, the compiler and the compile, so the error message is entry 3.
    // The tag is already open by then and must still be finished, hence the check of the last
    // entry.
    EXPECT_EQ(movie.log[3], "errors Error writing accessibility information for menu.");
    EXPECT_EQ(movie.log.back(), "finish");

    // Player 5: one warning per object, nothing written.
    movie.log.clear();
    movie.player = 5;
    info.DumpAccessibilityInfo(&movie, CString(u"menu"));
    info.DumpAccessibilityInfo(&movie, CString(u"menu"));
    EXPECT_EQ(movie.log, (std::vector<std::string>{"warning 34"}));

    // Only a tab index: nothing is published.
    CAccessibleInfo tab;
    tab.SetAccessibiltyInfoDirect(false, CString(), CString(), CString(), CString(u"4"), false, false);
    movie.log.clear();
    movie.player = 8;
    tab.DumpAccessibilityInfo(&movie, CString(u"t"));
    EXPECT_TRUE(movie.log.empty());
}

TEST(AccessibleInfoPublish, ScriptExporters)
{
    symboltest::LogBuilder builder;
    int a = 0, t = 0;
    // The casts only provide two distinct non-null pointers. No factory stands behind them, so
    // nothing in this test may call through them.
    CAccessibleInfo::s_accessibilityExporterFactory = reinterpret_cast<ScriptExporterFactory*>(&a);
    CAccessibleInfo::s_tabOrderExporterFactory = reinterpret_cast<ScriptExporterFactory*>(&t);
    CAccessibleInfo tab;
    tab.SetAccessibiltyInfoDirect(false, CString(), CString(), CString(), CString(u"4"), false, false);
    tab.AddScriptExporters(&builder);
    // A record with only a tab index asks for a single exporter; adding a name, as below, makes it
    // two.
    EXPECT_EQ(builder.log, (std::vector<std::string>{"exporter last"}));
    builder.log.clear();
    CAccessibleInfo both;
    both.SetAccessibiltyInfoDirect(false, CString(u"n"), CString(), CString(), CString(u"4"), false, false);
    both.AddScriptExporters(&builder);
    EXPECT_EQ(builder.log.size(), 2u);
    // The static members would otherwise keep pointing at locals of this test after it returns.
    CAccessibleInfo::s_accessibilityExporterFactory = nullptr;
    CAccessibleInfo::s_tabOrderExporterFactory = nullptr;
}

} // namespace

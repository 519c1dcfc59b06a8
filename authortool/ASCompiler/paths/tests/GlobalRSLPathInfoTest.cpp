/*
 * Checks how shared library definitions are read, grouped by feature and looked up, and how a
 * profile is brought up to date against them. Definitions are fed in as XML text built by small
 * helpers, so no configuration folder is needed. The upgrade tests share a fixture whose library
 * path, version records and warnings survive from one update to the next, as they do when a
 * profile is read repeatedly. Warning messages are caught by a handler that stands in for the
 * message box.
 */
#include "ASCompiler/paths/GlobalRSLPathInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Utility/MasterHandlers.h"

namespace {

// `inner` is inserted as it stands, so it can carry any child elements; texts with XML special
// characters would have to be escaped by the caller.
std::string Rsl(const std::string& path, const std::string& inner)
{
    return "<rsl><swc-path>" + path + "</swc-path>" + inner + "</rsl>";
}

// An empty name is allowed and gives a definition a version without a feature to group it by.
std::string Feature(const std::string& name, int major, int minor, int build)
{
    return "<feature name=\"" + name + "\" majorVersion=\"" + std::to_string(major) + "\" minorVersion=\"" +
           std::to_string(minor) + "\" build=\"" + std::to_string(build) + "\"/>";
}

// Adds to what the list already holds, so two calls act like two files read one after the other.
// ASSERT_TRUE needs a void function and leaves only this helper, not the calling test.
void Read(GlobalRSLPathInfoList& list, const std::string& rsls)
{
    const std::string text = "<?xml version=\"1.0\"?><rsls>" + rsls + "</rsls>";
    ASSERT_TRUE(list.ReadDefinitionsFromText(text.data(), text.size(), u"/defs/"));
}

// Flattens the pairs to URL, policy file, URL, policy file, so one comparison covers values, order
// and pairing. Indexing the second vector relies on both having the same length.
std::vector<std::u16string> Urls(const RSLPathInfo& rsl)
{
    std::vector<std::u16string> all;
    for (size_t i = 0; i < rsl.rslURLs.size(); ++i) {
        all.push_back(rsl.rslURLs[i].Str());
        all.push_back(rsl.policyFileURLs[i].Str());
    }
    return all;
}

int Count(const GlobalRSLPathInfo* list)
{
    int n = 0;
    for (; list; list = list->next)
        ++n;
    return n;
}

// Records message texts instead of showing them. It installs itself on construction and puts the
// former handler back on destruction, so it must be alive while the messages are raised, and
// nested recorders must end in reverse order.
class RecordingAlerts : public kestoprocore::alerts::AlertHandler {
public:
    RecordingAlerts() { previous = kestoprocore::alerts::InstallMasterAlertHandler(this); }
    ~RecordingAlerts() override { kestoprocore::alerts::InstallMasterAlertHandler(previous); }
    std::vector<std::u16string> texts;

protected:
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override
    {
        texts.push_back(text);
        return 0;
    }

private:
    kestoprocore::alerts::AlertHandler* previous = nullptr;
};

}  // namespace

TEST(RslsReading, TheNewestVersionOfAPathWinsAndEqualVersionsKeepTheLastRead)
{
    // Both reading orders must give the same winner.
    for (bool newerFirst : {true, false}) {
        GlobalRSLPathInfoList list;
        const std::string newer = Rsl("/libs/a.swc", "<rsl-url>new</rsl-url>" + Feature("f", 2, 0, 1));
        // This path differs from the newer one only in letter case, so both name the same library;
        // the versions 2.0.1 and 2.0.0 differ only in the build number.
        const std::string older = Rsl("/LIBS/A.swc", "<rsl-url>old</rsl-url>" + Feature("f", 2, 0, 0));
        Read(list, newerFirst ? newer + older : older + newer);
        ASSERT_EQ(Count(list.head), 1);
        EXPECT_EQ(list.head->rslURLs[0], CString(u"new"));
        EXPECT_EQ(list.head->rslFileFolder, CString(u"/defs/")) << "copies come from the definition's folder";
    }
    // Without a feature element both versions are 0.0.0. A listed definition holds its place only
    // when it is newer, so in a tie the later one replaces it.
    GlobalRSLPathInfoList ties;
    Read(ties, Rsl("/a.swc", "<rsl-url>first</rsl-url>"));
    Read(ties, Rsl("/a.swc", "<rsl-url>second</rsl-url>"));
    ASSERT_EQ(Count(ties.head), 1);
    EXPECT_EQ(ties.head->rslURLs[0], CString(u"second"));
}

TEST(RslsReading, URLsPairWithTheirPolicyFilesAndDefinitionsNeedAPathAndAURL)
{
    GlobalRSLPathInfoList list;
    Read(list, Rsl("/one.swc", "<rsl-url>a</rsl-url><policy-file-url>p</policy-file-url><rsl-url>b</rsl-url>") +
                   Rsl("/two.swc", "<rsl-url>a</rsl-url><rsl-url>b</rsl-url>") +
                   Rsl("/policies.swc", "<policy-file-url>p1</policy-file-url><policy-file-url>p2</policy-file-url>") +
                   Rsl("/nothing.swc", "<digest>d</digest>") + "<rsl><rsl-url>no path</rsl-url></rsl>");
    const GlobalRSLPathInfo* one = list.GetRSLPathInfoForSWCPath(u"/one.swc", false, nullptr);
    const GlobalRSLPathInfo* two = list.GetRSLPathInfoForSWCPath(u"/two.swc", false, nullptr);
    const GlobalRSLPathInfo* policies = list.GetRSLPathInfoForSWCPath(u"/policies.swc", false, nullptr);
    ASSERT_TRUE(one && two && policies);
    // A policy file belongs to the URL just before it; "b" has none and gets an empty string.
    EXPECT_EQ(Urls(*one), (std::vector<std::u16string>{u"a", u"p", u"b", u""}));
    EXPECT_EQ(Urls(*two), (std::vector<std::u16string>{u"a", u"", u"b", u""}));
    // Policy files without a URL still form pairs, each with an empty URL, and that is enough to
    // keep the definition.
    EXPECT_EQ(Urls(*policies), (std::vector<std::u16string>{u"", u"p1", u"", u"p2"}));
    EXPECT_EQ(list.GetRSLPathInfoForSWCPath(u"/nothing.swc", false, nullptr), nullptr);
    // Of five definitions, the one with only a digest and the one without a path are dropped.
    EXPECT_EQ(Count(list.head), 3);
}

TEST(RslsReading, ClassKindsAndFeatureAttributes)
{
    GlobalRSLPathInfoList list;
    Read(list, Rsl("/c.swc", "<rsl-url>u</rsl-url>"
                             "<dependent-class>a.B</dependent-class>"
                             "<dependent-class safelyDependsOnRSL=\"False\">e.F</dependent-class>"
                             "<dependent-class safelyDependsOnRSL=\"false\">g.H</dependent-class>"
                             "<library-class>c.D</library-class>"
                             "<feature name=\"n\" descriptiveName=\"Nice\" minimumPlayerVersion=\"11\"/>"));
    ASSERT_NE(list.head, nullptr);
    // The first character is the kind. A dependent class counts as safe (1) unless the attribute
    // is exactly "false": a missing attribute and "False" both give 1, "false" gives 0. A library
    // class gets 2.
    EXPECT_EQ(list.head->classes, CString(u"1a.B;1e.F;0g.H;2c.D;"));
    EXPECT_EQ(list.head->featureName, CString(u"n"));
    EXPECT_EQ(list.head->descriptiveName, CString(u"Nice"));
    EXPECT_EQ(list.head->minimumPlayerVersion, 11);
    // A version attribute that is absent leaves the field at 0.
    EXPECT_EQ(list.head->majorVersion, 0);
}

TEST(RslsFeatures, AFeaturesDefinitionsStandTogetherLowestVersionFirst)
{
    GlobalRSLPathInfoList list;
    // Read in order 2.0, other, 1.0, 1.5: the list holds them in reverse.
    Read(list, Rsl("/t20.swc", "<rsl-url>u</rsl-url>" + Feature("veldsparText", 2, 0, 0)) +
                   Rsl("/other.swc", "<rsl-url>u</rsl-url>") +
                   Rsl("/t10.swc", "<rsl-url>u</rsl-url>" + Feature("veldsparText", 1, 0, 0)) +
                   Rsl("/t15.swc", "<rsl-url>u</rsl-url>" + Feature("veldsparText", 1, 5, 0)));
    // Before this call the list runs t15, t10, other, t20, because each definition read goes to
    // the front.
    list.InitFeatureMapForFeature(u"veldsparText", "$$$/PI/Text/Engine/Veldspar=Veldspar Text");
    std::vector<std::u16string> order;
    for (const GlobalRSLPathInfo* d = list.head; d; d = d->next) {
        order.push_back(d->swcPath.Str());
        if (d->next) {
            EXPECT_EQ(d->next->prev, d);
        }
    }
    // Regrouping moves a different definition to the front, so its back link must have been
    // cleared.
    EXPECT_EQ(list.head->prev, nullptr);
    EXPECT_EQ(order, (std::vector<std::u16string>{u"/t10.swc", u"/t15.swc", u"/t20.swc", u"/other.swc"}));
    const GlobalRSLPathInfo* mapped = nullptr;
    ASSERT_TRUE(list.featureMap.Lookup(CString(u"veldsparText"), mapped));
    // The map leads to the lowest version, from which the others of the feature are reached
    // through `next`.
    EXPECT_EQ(mapped->swcPath, CString(u"/t10.swc"));
    EXPECT_EQ(mapped->descriptiveName, CString(u"Veldspar Text"));
    // Two steps on is t20, the last of the group, so the localised name reached the whole group.
    EXPECT_EQ(mapped->next->next->descriptiveName, CString(u"Veldspar Text"));
}

TEST(RslsLookups, OnlyAbsoluteOrTokenPathsAreLookedUp)
{
    GlobalRSLPathInfoList list;
    Read(list, Rsl("C:\\a.swc", "<rsl-url>u</rsl-url>") + Rsl("libs/a.swc", "<rsl-url>u</rsl-url>") +
                   Rsl("/abs/B.swc", "<rsl-url>http://x/b.kslib</rsl-url><rsl-url>./b.kslib</rsl-url>"
                                     "<feature descriptiveName=\"Bee\"/>"));
    // A drive letter form is looked up (resolved the way its definition was).
    EXPECT_NE(list.GetRSLPathInfoForSWCPath(u"C:\\a.swc", true, nullptr), nullptr);
    // A definition with this very path was read above, so null shows that the relative form itself
    // is refused.
    EXPECT_EQ(list.GetRSLPathInfoForSWCPath(u"libs/a.swc", true, nullptr), nullptr);
    EXPECT_EQ(list.GetRSLPathInfoForSWCPath(u"./x.swc", false, nullptr), nullptr);
    EXPECT_EQ(list.GetRSLPathInfoForSWCPath(u"", false, nullptr), nullptr);
    const GlobalRSLPathInfo* b = list.GetRSLPathInfoForSWCPath(u"/ABS/b.swc", false, nullptr);
    ASSERT_NE(b, nullptr) << "letter case is ignored";
    // With a third argument the search is limited to that definition: it is returned if the path
    // matches, otherwise null, as in the next line.
    EXPECT_EQ(list.GetRSLPathInfoForSWCPath(u"/abs/b.swc", false, b), b);
    EXPECT_EQ(list.GetRSLPathInfoForSWCPath(u"/abs/c.swc", false, b), nullptr);

    CString name = u"http://x/b.kslib";
    // Starts with a leftover value to show that the call overwrites it, here with a name and
    // further down with an empty text.
    CString descriptive = u"stale";
    list.GetDescriptiveNameForRSL(name, descriptive);
    EXPECT_EQ(descriptive, CString(u"Bee"));
    // The definition is found by its first URL, and the name then comes from the second,
    // "./b.kslib", without its folder part.
    EXPECT_EQ(name, CString(u"b.kslib")) << "the bare name of the local copy";
    CString unknown = u"nope";
    list.GetDescriptiveNameForRSL(unknown, descriptive);
    EXPECT_EQ(descriptive, CString());
    EXPECT_EQ(unknown, CString(u"nope"));
}

TEST(RslsVersionsXml, TheFeatureLineCarriesWhatIsKnown)
{
    // These records live on the stack and are linked by hand, so they must not be passed to
    // DeleteLinkedList. Only `next` is set, which is all the formatter follows.
    GlobalRSLPathInfo bare(u"a&b.swc"), named(u"n.swc"), versioned(u"v.swc");
    named.featureName = u"f";
    versioned.featureName = u"g";
    versioned.majorVersion = 2;
    versioned.AddURLs(u"u", u"p");
    bare.next = &named;
    named.next = &versioned;
    CString xml;
    GlobalRSLPathInfo::FormatLibraryVersionsXML(&bare, xml);
    // The three records cover the three forms: no feature name gives no feature line, version
    // 0.0.0 gives the name alone, and 2.0.0 gives all three numbers, zeros included. The "&" in
    // the first path comes out escaped.
    EXPECT_EQ(xml, CString(u"\n"
                           u"      <library-version>\n        <swc-path>a&amp;b.swc</swc-path>\n"
                           u"      </library-version>\n"
                           u"      <library-version>\n        <swc-path>n.swc</swc-path>\n"
                           u"        <feature name=\"f\"/>\n"
                           u"      </library-version>\n"
                           u"      <library-version>\n        <swc-path>v.swc</swc-path>\n"
                           u"        <feature name=\"g\" majorVersion=\"2\" minorVersion=\"0\" build=\"0\"/>\n"
                           u"        <rsl-url>u</rsl-url>\n        <policy-file-url>p</policy-file-url>\n"
                           u"      </library-version>\n    "));
}

// ---- Bringing a profile up to date -------------------------------------------------

class RslsUpgrade : public ::testing::Test {
protected:
    // Defines one feature in versions 2.0 and 1.5, plus lib.swc at 2.0.1 with no feature name. The
    // first two exercise adding a missing feature, the third replacing URLs.
    void SetUp() override
    {
        Read(list, Rsl("/libs/text20.swc", "<rsl-url>t20</rsl-url>" + Feature("veldsparText", 2, 0, 0)) +
                       Rsl("/libs/text15.swc", "<rsl-url>t15</rsl-url>" + Feature("veldsparText", 1, 5, 0)) +
                       Rsl("/libs/lib.swc",
                           "<rsl-url>new1</rsl-url><policy-file-url>np</policy-file-url>" + Feature("", 2, 0, 1)));
        list.InitFeatureMapForFeature(u"veldsparText", "$$$/PI/Text/Engine/Veldspar=Veldspar Text");
    }
    // Frees whatever the test left behind, so a test that deletes part of a list or hands it over
    // must set the pointer to null.
    void TearDown() override
    {
        LibraryPathInfo::DeleteLinkedList(path);
        GlobalRSLPathInfo::DeleteLinkedList(versions);
        RSLPathInfoUpgradeWarning::DeleteList(warnings);
    }
    // Stands for reading the profile once; calling it again continues with the library path and
    // records the last call left.
    void Update() { list.AddMissingRSLsToLibraryPath(path, versions, warnings, 2); }
    // A record of lib.swc at 2.0.0 with the URLs old1/op.
    void RecordOldLibrary()
    {
        auto* record = new GlobalRSLPathInfo(u"/libs/lib.swc");
        // The constructor fills only swcPath, while records are identified by the resolved path,
        // so it is set by hand.
        record->resolvedSwcPath = u"/libs/lib.swc";
        record->majorVersion = 2;
        record->AddURLs(u"old1", u"op");
        record->next = versions;
        // The former head needs its back link because the new record goes in front of it.
        if (versions)
            versions->prev = record;
        versions = record;
    }

    GlobalRSLPathInfoList list;
    LibraryPathInfo* path = nullptr;
    GlobalRSLPathInfo* versions = nullptr;
    RSLPathInfoUpgradeWarning* warnings = nullptr;
};

TEST_F(RslsUpgrade, AnUnknownFeatureIsAddedOnceAndADeletedEntryStaysDeleted)
{
    path = LibraryPathInfo::CreateListFromPathString(u"mine.swc", 0, true, nullptr);
    Update();
    ASSERT_NE(path->next, nullptr);
    const LibraryPathInfo* added = path->next;
    // Neither version of the feature was in the path, and only one entry is added: 2.0, not 1.5.
    EXPECT_EQ(added->swcPath, CString(u"/libs/text20.swc")) << "the highest version";
    EXPECT_FALSE(added->isFolder);
    EXPECT_TRUE(added->usesDefaultLinkage);
    EXPECT_EQ(added->linkType, 2);
    EXPECT_EQ(Urls(*added), (std::vector<std::u16string>{u"t20", u""}));
    EXPECT_EQ(added->next, nullptr);
    // The entry was created with the flag set, so the update cleared it.
    EXPECT_FALSE(path->usesDefaultLinkage) << "a relative entry matches no definition";
    // Text20, text15 and lib.swc are all recorded, although only one of them entered the path.
    EXPECT_EQ(Count(versions), 3) << "a record for every definition";

    Update();
    EXPECT_EQ(path->next->next, nullptr) << "read again: nothing more";
    LibraryPathInfo::DeleteLinkedList(path->next);
    // Without this, the next update and TearDown would follow a pointer to the deleted entry.
    path->next = nullptr;
    Update();
    EXPECT_EQ(path->next, nullptr) << "the feature is recorded: the user's deletion stands";
    EXPECT_EQ(warnings, nullptr);
}

TEST_F(RslsUpgrade, AnUpdatedLibraryReplacesURLsAndWarnsOnlyForCustomisedOnesOnce)
{
    RecordOldLibrary();
    // Three entries of the same library differ only in the URLs given below; text15 is there so
    // that the feature counts as in use.
    path = LibraryPathInfo::CreateListFromPathString(u"/libs/lib.swc;/libs/lib.swc;/libs/lib.swc;/libs/text15.swc",
                                                     2, false, nullptr);
    LibraryPathInfo* asRecorded = path;
    LibraryPathInfo* custom1 = path->next;
    LibraryPathInfo* custom2 = path->next->next;
    // The same pair as in the record, so these URLs are not customised and are replaced without a
    // warning.
    asRecorded->AddURLs(u"old1", u"op");
    // Differs from the recorded old1/op, so replacing it calls for a warning; the next entry has
    // the same pair and must not cause a second one.
    custom1->AddURLs(u"mine", u"");
    custom2->AddURLs(u"mine", u"");
    Update();
    for (LibraryPathInfo* e : {asRecorded, custom1, custom2})
        EXPECT_EQ(Urls(*e), (std::vector<std::u16string>{u"new1", u"np"}));
    ASSERT_NE(warnings, nullptr);
    EXPECT_EQ(warnings->next, nullptr) << "two entries with the same pairs: one warning";
    EXPECT_EQ(warnings->swcPath, CString(u"/libs/lib.swc"));
    // The counts are in pairs, while the vectors hold two strings per pair.
    EXPECT_EQ(warnings->oldCount, 1);
    EXPECT_EQ(warnings->newCount, 1);
    // The warning lists the pair from the version record, old1/op, not the entry's own "mine".
    EXPECT_EQ(warnings->oldURLs, (std::vector<CString>{u"old1", u"op"}));
    // The feature is in use through text15: nothing is added.
    EXPECT_EQ(custom2->next->next, nullptr);
    // The record now follows the definition.
    const GlobalRSLPathInfo* record = versions;
    // Searches by path, since the update has also added records for the other definitions.
    while (record && record->swcPath.Str() != u"/libs/lib.swc")
        record = record->next;
    ASSERT_NE(record, nullptr);
    // The record was made with build 0, the definition has 1.
    EXPECT_EQ(record->build, 1);

    RecordingAlerts alerts;
    GlobalRSLPathInfoList::WarnAboutUpgradedRSLs(warnings);
    // The call has deleted the warnings, so TearDown must not see them again.
    warnings = nullptr;
    ASSERT_EQ(alerts.texts.size(), 1u);
    // Each URL is followed by its policy file on a line of its own.
    EXPECT_NE(alerts.texts[0].find(u"Your URLs were:\n\nold1\nop\n\nThe updated URLs are:\n\nnew1\nnp\n"),
              std::u16string::npos)
        << CString(alerts.texts[0]).ToUtf8();
}

TEST_F(RslsUpgrade, EqualVersionsKeepCustomisedURLsAndADowngradeCountsAsAnUpgrade)
{
    path = LibraryPathInfo::CreateListFromPathString(u"/libs/lib.swc", 2, false, nullptr);
    path->AddURLs(u"mine", u"");
    RecordOldLibrary();
    // The record is now 2.0.1 like the definition, so even a URL that differs from the recorded
    // one is kept.
    versions->build = 1;  // the definition's version: nothing to do
    Update();
    EXPECT_EQ(Urls(*path), (std::vector<std::u16string>{u"mine", u""}));
    EXPECT_EQ(warnings, nullptr);

    // Reaches the record through `versions`, so it relies on the first update having left it at
    // the head. Versions are compared for difference, not for being older: 2.1.1 against 2.0.1
    // replaces the URLs too.
    versions->minorVersion = 1;  // 2.1.1 recorded, 2.0.1 defined
    Update();
    EXPECT_EQ(Urls(*path), (std::vector<std::u16string>{u"new1", u"np"}));
    EXPECT_NE(warnings, nullptr);
    EXPECT_EQ(versions->minorVersion, 0) << "the record follows the definition down";
}

TEST_F(RslsUpgrade, AnEntryNeverRecordedTakesTheDefaults)
{
    path = LibraryPathInfo::CreateListFromPathString(u"/libs/lib.swc", 0, false, nullptr);
    path->AddURLs(u"mine", u"");
    // Called directly because Update passes link type 2, and this test needs the default to be 0.
    list.AddMissingRSLsToLibraryPath(path, versions, warnings, 0);
    // The entry had the flag off; with no record of the library it is switched to the default
    // linkage.
    EXPECT_TRUE(path->usesDefaultLinkage);
    EXPECT_EQ(path->linkType, 0);
    EXPECT_EQ(Urls(*path), (std::vector<std::u16string>{u"new1", u"np"}));
    // With no recorded pairs to compare against, "mine" is replaced without a warning.
    EXPECT_EQ(warnings, nullptr);
}

TEST(RslsWarnings, EmptyURLsMakeNoEmptyLinesAndEveryWarningIsShownOnceThenFreed)
{
    // The constructor sets only the counts, so the strings are filled in to match: two old pairs
    // make four strings, one new pair makes two.
    auto* first = new RSLPathInfoUpgradeWarning(2, 1);
    first->swcPath = u"a.swc";
    first->oldURLs = {u"u1", u"", u"u2", u"p2"};
    first->newURLs = {u"n", u""};
    // A warning without any pairs still gets its own message.
    first->next = new RSLPathInfoUpgradeWarning(0, 0);
    first->next->swcPath = u"b.swc";
    RecordingAlerts alerts;
    // Deletes both records, so `first` must not be used afterwards.
    GlobalRSLPathInfoList::WarnAboutUpgradedRSLs(first);
    // A null list shows nothing, which leaves the count at two.
    GlobalRSLPathInfoList::WarnAboutUpgradedRSLs(nullptr);
    ASSERT_EQ(alerts.texts.size(), 2u);
    EXPECT_NE(alerts.texts[0].find(u"assets for a.swc"), std::u16string::npos);
    // The empty policy file after u1 adds no blank line, so four old strings print as three lines.
    EXPECT_NE(alerts.texts[0].find(u"were:\n\nu1\nu2\np2\n\nThe updated URLs are:\n\nn\n"), std::u16string::npos)
        << CString(alerts.texts[0]).ToUtf8();
    EXPECT_NE(alerts.texts[1].find(u"assets for b.swc"), std::u16string::npos);
}

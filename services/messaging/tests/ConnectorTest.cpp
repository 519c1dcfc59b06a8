/*
 * Checks the application registry against records held in memory and against configuration files
 * in temporary folders. For the first, a connector subclass hands prepared records and group
 * entries to the base class through initLists, so lookups, redirections, groups and comparisons
 * need no files. For the second, the XDG variables are pointed at fresh folders before a
 * PCDConnector is made, since the folders it reads follow from them. Some tests also install their
 * connector as the process's own and take it out again at the end.
 */
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/messaging/Connector.h"
#include "services/messaging/PCDConnector.h"
#include "services/messaging/Specifier.h"
#include "services/messaging/tests/MessagingTestSupport.h"

using namespace QvObjects;
using messaging_test::Str;
using Specifier = Harrowby::Specifier;

namespace {

HBConnectorAppInfo* Record(const char* specifier, const char* path, const char* redirect = "")
{
    auto* r = new HBConnectorAppInfo();
    r->specifier.assign(specifier);
    r->path.assign(path);
    r->redirectTo.assign(redirect);
    return r;
}

// A registry held in memory: the records and group entries it is given.
class MemoryConnector : public HarrowbyConnector {
public:
    // With loads false, initLists reports failure, which stands for a registry that cannot be
    // read. The own application is fixed as myapp-3.0, and several expectations below rest on that
    // name.
    explicit MemoryConnector(bool loads = true) : HarrowbyConnector(SoString("myapp-3.0")), m_loads(loads) {}
    ~MemoryConnector() override
    {
        for (HBConnectorAppInfo* r : records)
            delete r;
    }
    SoString getName() const override { return SoString("memory"); }
    bool initLists(HBConnectorAppInfoList& list, SoVector<SoString>& groups) override
    {
        // The list gets copies, because the originals stay with this object until its destructor
        // deletes them.
        for (HBConnectorAppInfo* r : records)
            list.append(new HBConnectorAppInfo(*r));
        for (const std::string& g : groupEntries)
            groups.append(new SoString(g.c_str()));
        return m_loads;
    }
    // Success is reported without storing anything. A record that is found after
    // doRegisterApplication therefore comes from the base class's own list, not from the records
    // vector.
    bool registerApplication(HBConnectorAppInfo&) override { return true; }
    std::vector<HBConnectorAppInfo*> records;
    std::vector<std::string> groupEntries;

private:
    bool m_loads;
};

struct RegistryFolders {
    std::string root;
    RegistryFolders()
    {
        char templ[] = "/tmp/khbreg.XXXXXX";
        if (mkdtemp(templ))
            root = templ;
        setenv("XDG_DATA_HOME", (root + "/user").c_str(), 1);
        // Three system entries cover three cases: a folder that exists, a relative one that must
        // be passed over, and sys2, which ends in a slash and is never created.
        setenv("XDG_DATA_DIRS", (root + "/sys1:relative/dir:" + root + "/sys2/").c_str(), 1);
        std::filesystem::create_directories(user());
        std::filesystem::create_directories(root + "/sys1/kestopro/harrowby");
    }
    ~RegistryFolders()
    {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::string user() const { return root + "/user/KestoPro/Harrowby"; }
    void write(const std::string& name, const std::string& text, const std::string& folder = "") const
    {
        // An empty folder argument means the user's folder. The stream is a temporary, closed at
        // the end of the statement, so the text is complete before a connector reads it.
        std::ofstream(folder.empty() ? user() + "/" + name : folder + "/" + name) << text;
    }
};

// Code and data are inserted without escaping, which lets the tests plant markup and entity
// references. The XML declaration with its line end is 39 characters long, and another test relies
// on that length to cut it off.
std::string App(const std::string& code, const std::string& data)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Configuration>\n\t<Other corvaneCode=\"" + code + "\">\n" +
           data + "\t</Other>\n</Configuration>\n";
}

std::string Data(const std::string& key, const std::string& value)
{
    return "\t\t<Data key=\"" + key + "\">" + value + "</Data>\n";
}

} // namespace

TEST(MessagingRecords, ANewRecordHasTheDefaultsAndDuplicatesAreRefused)
{
    const HBConnectorAppInfo r;
    EXPECT_TRUE(r.messageAuthentication);
    EXPECT_TRUE(r.messageDigest);
    EXPECT_EQ(r.version, 2.0);
    EXPECT_EQ(Str(r.executableExtension), "app");
    EXPECT_TRUE(r.specifier.isEmpty() && r.path.isEmpty() && r.displayName.isEmpty());
    EXPECT_FALSE(r.allowMultipleInstances || r.isShellTool || r.supportsPindle);
    EXPECT_EQ(r.processID, 0u);

    HBConnectorAppInfoList list;
    EXPECT_TRUE(list.append(Record("myapp-3.0", "/opt/myapp")));
    // The twin repeats specifier and path and differs only in its process id, which is not enough
    // to make it a new record: the list stays at length 1.
    HBConnectorAppInfo* twin = Record("myapp-3.0", "/opt/myapp");
    twin->processID = 99;
    EXPECT_FALSE(list.append(twin));
    EXPECT_EQ(list.length(), 1);
    // Found through its instance, but a process id is set by exact name.
    HBConnectorAppInfo found;
    EXPECT_TRUE(list.find(SoString("myapp_2-3.0"), found, nullptr));
    EXPECT_EQ(Str(found.path), "/opt/myapp");
    EXPECT_TRUE(list.find(SoString("MyApp-3.0"), found, nullptr));
    EXPECT_FALSE(list.setProcessID(SoString("myapp_2-3.0"), 7));
}

TEST(MessagingRecords, RedirectionsTakeThePathAtTheFarEnd)
{
    // Here a points to b and b to c, so both end up with the path /c. A target that is not listed
    // leaves the record its own path, a listed target with an empty path passes that emptiness on,
    // and a record that points to itself must end the walk and keep /loop.
    HBConnectorAppInfoList list;
    list.append(Record("a-1.0", "/a", "b-1.0"));
    list.append(Record("b-1.0", "/b", "c-1.0"));
    list.append(Record("c-1.0", "/c"));
    list.append(Record("lost-1.0", "/lost", "nobody-1.0"));
    list.append(Record("empty-1.0", "/empty", "blank-1.0"));
    list.append(Record("blank-1.0", ""));
    list.append(Record("loop-1.0", "/loop", "loop-1.0"));
    EXPECT_TRUE(list.resolveRedirectTo());
    const std::pair<const char*, const char*> expected[] = {
        {"a-1.0", "/c"}, {"b-1.0", "/c"}, {"lost-1.0", "/lost"}, {"empty-1.0", ""}, {"loop-1.0", "/loop"}};
    for (const auto& [spec, path] : expected) {
        HBConnectorAppInfo r;
        ASSERT_TRUE(list.find(SoString(spec), r, nullptr)) << spec;
        EXPECT_EQ(Str(r.path), path) << spec;
    }
}

TEST(MessagingConnector, QuestionsWithoutARegistryAndWithOne)
{
    // When the lists cannot be read, the questions fall back to fixed answers: authentication and
    // digest stay true, the tool and PINDLE questions say no, texts are empty and the process id
    // is 0.
    MemoryConnector none(false);
    const SoString any("myapp-3.0");
    EXPECT_TRUE(none.getMessageAuthentication(any));
    EXPECT_TRUE(none.getMessageDigest(any));
    EXPECT_FALSE(none.isShellTool(any));
    EXPECT_FALSE(none.supportsPINDLE(any));
    EXPECT_EQ(Str(none.getApplicationPath(any, nullptr)), "");
    EXPECT_EQ(Str(none.getOMVDictionary(any)), "");
    EXPECT_EQ(none.getProcessID(any), 0u);
    EXPECT_EQ(Str(none.getApplicationSpecifier(-1)), "myapp-3.0");

    MemoryConnector c;
    c.records.push_back(Record("myapp-3.0", "/opt/myapp.app"));
    c.records.push_back(Record("tool-1.0", "/opt/My Tool.app"));
    c.records.back()->messageAuthentication = false;
    // The application's own entry authenticates even when told otherwise.
    c.records.push_back(Record("myapp-3.0", "/opt/other.app"));
    // This changes the original record after it was added, which still takes effect because the
    // lists are copied from the records only when a question first needs them.
    c.records.front()->messageAuthentication = false;
    EXPECT_EQ(Str(c.getOMVDictionary(any)), "none");
    EXPECT_EQ(Str(c.getOMVDictionary(SoString("unlisted-1.0"))), "");
    EXPECT_EQ(Str(c.getApplicationPath(SoString("myapp-3.0#thread"), nullptr)), "/opt/myapp.app");
    // With no display name stored, the name comes from the last part of the path without its
    // extension: /opt/My Tool.app gives My Tool.
    EXPECT_EQ(Str(c.getDisplayName(SoString("tool"), SoString("1.0"), SoString())), "My Tool");
    EXPECT_TRUE(c.getMessageAuthentication(SoString("myapp_2-3.0")));
    EXPECT_FALSE(c.getMessageAuthentication(SoString("tool-1.0")));
    HBConnectorAppInfo fresh;
    fresh.specifier.assign("fresh-1.0");
    fresh.path.assign("/opt/Fresh Thing.app");
    EXPECT_TRUE(c.doRegisterApplication(fresh));
    EXPECT_EQ(Str(c.getDisplayName(SoString("fresh"), SoString("1.0"), SoString())), "Fresh Thing");
    EXPECT_FALSE(c.doRegisterApplication(fresh));
}

TEST(MessagingConnector, GroupsFindTheCallersReleaseAndMinorVersions)
{
    MemoryConnector c;
    // An entry reads group, release and member between slashes, and the version handed back is the
    // release of the matching entry: myapp-3.0 stands under release 3 and yields 3, although
    // myapp-2.0 stands under release 2.
    c.groupEntries = {"dunmere/2/myapp-2.0", "dunmere/3/myapp-3.0", "dunmere/3/range-3.*", "a/5/x-1.0", "b/5/x-1.0"};
    SoString version;
    EXPECT_EQ(Str(c.findGroupForSpecifier(Specifier("myapp-3.0", false), &version)), "dunmere");
    EXPECT_EQ(Str(version), "3");
    // The failed lookup must also clear the version, which still holds 3 from the first call.
    EXPECT_EQ(Str(c.findGroupForSpecifier(Specifier("myapp-4.0", false), &version)), "");
    EXPECT_EQ(Str(version), "");
    // The entry's * accepts any minor version, so range-3.5 matches; range-3 has no minor version
    // and finds no group.
    EXPECT_EQ(Str(c.findGroupForSpecifier(Specifier("range-3.5", false), nullptr)), "dunmere");
    EXPECT_EQ(Str(c.findGroupForSpecifier(Specifier("range-3", false), nullptr)), "");
    // The member stands in groups a and b under the same release, and the later entry wins.
    EXPECT_EQ(Str(c.findGroupForSpecifier(Specifier("x-1.0", false), nullptr)), "b");
}

TEST(MessagingConnector, ThePreferredTargetStandsInTheCallersRelease)
{
    messaging_test::ShortRuntimeDir dir;
    auto* c = new MemoryConnector();
    c->records.push_back(Record("tool-3.0", "/opt/tool3"));
    c->records.push_back(Record("tool-4.0", "/opt/tool4"));
    c->groupEntries = {"dunmere/3/own-3.0", "dunmere/3/tool-3.0", "dunmere/4/own-4.0", "dunmere/4/tool-4.0"};
    HarrowbyConnector::set(c);
    // own-3.0 is listed under release 3 of the group, so the target comes from that release
    // although tool-4.0 is newer.
    EXPECT_EQ(Str(c->findPreferredApp(SoString("own-3.0"), SoString("tool"), SoString("dunmere"))), "tool-3.0");
    EXPECT_EQ(Str(c->findPreferredApp(SoString("own-4.0"), SoString("tool"), SoString("dunmere"))), "tool-4.0");
    // A caller outside the group gets the target nearest the end.
    EXPECT_EQ(Str(c->findPreferredApp(SoString("else-1.0"), SoString("tool"), SoString("dunmere"))), "tool-4.0");
    HarrowbyConnector::set(nullptr);
}

TEST(MessagingConfigText, ARecordAndTheGroupsAreWrittenAsTheReaderReadsThem)
{
    HBConnectorAppInfo r;
    r.specifier.assign("myapp-3.0");
    // A record with only a specifier writes two keys into its section, the specifier and version
    // 2; the empty path and display name leave no line behind.
    EXPECT_EQ(Str(HarrowbyConnector::configText(r)),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Configuration>\n\t<Payload>\n"
              "\t\t<Data key=\"HarrowbyCode\">/corvane/harrowby/myapp-3.0</Data>\n\t</Payload>\n\n"
              "\t<Other corvaneCode=\"/corvane/harrowby/myapp-3.0\">\n"
              "\t\t<Data key=\"Specifier\">myapp-3.0</Data>\n\t\t<Data key=\"HarrowbyVersion\">2</Data>\n"
              "\t</Other>\n</Configuration>\n");
    r.version = 1.0;
    r.omvDictionary.assign("none");
    EXPECT_EQ(Str(HarrowbyConnector::configText(r)).find("HarrowbyVersion"), std::string::npos);
    EXPECT_EQ(Str(HarrowbyConnector::configText(r)).find("OMVDictionary"), std::string::npos);
    // Markup in a value is escaped and reads back as it was.
    r.displayName.assign("A <&\"> B");
    r.path.assign("/opt/x");
    const SoString text = HarrowbyConnector::configText(r);
    std::vector<PCDSubdomain> subs;
    ASSERT_TRUE(PCDWrapper::readConfigText(text.c_str(), text.length(), subs));
    ASSERT_EQ(subs.size(), 1u);
    bool seen = false;
    for (const auto& [key, value] : subs[0].keys)
        if (key == "DisplayName")
            seen = value == "A <&\"> B";
    EXPECT_TRUE(seen);
    char path[] = "/tmp/khbcfg.XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, text.c_str(), static_cast<size_t>(text.length())), text.length());
    close(fd);
    // xmllint serves as a second parser, and exit status 0 means well-formed XML. The program has
    // to be installed, since the shell's status for an unknown command is not 0.
    EXPECT_EQ(std::system(("xmllint --noout " + std::string(path) + " 2>/dev/null").c_str()), 0);
    unlink(path);

    MemoryConnector c;
    c.records.push_back(Record("myapp-3.0", "/opt/myapp"));
    // Twelve entries are numbered from 000, so the last is Group011 and Group012 must not occur.
    for (int i = 0; i < 12; ++i)
        c.groupEntries.push_back("dunmere/3/app" + std::to_string(i) + "-1.0");
    const std::string groups = Str(c.getConnectorConfig(SoString("groups")));
    EXPECT_NE(groups.find("<Data key=\"Group011\">/corvane/harrowby/groups/dunmere/3/app11-1.0</Data>"),
              std::string::npos);
    EXPECT_EQ(groups.find("Group012"), std::string::npos);
    // With no group entries a built-in set is written instead; its highest number is Group010,
    // which makes eleven when counted from 000.
    MemoryConnector empty;
    empty.records.push_back(Record("myapp-3.0", "/opt/myapp"));
    const std::string defaults = Str(empty.getConnectorConfig(SoString("groups")));
    EXPECT_NE(defaults.find("Group010"), std::string::npos);
    EXPECT_EQ(defaults.find("Group011"), std::string::npos);
    EXPECT_EQ(Str(empty.getConnectorConfig(SoString("unlisted-1.0"))), "");
}

TEST(MessagingFileRegistry, RecordsAndGroupsAreReadFromTheFixedFolders)
{
    RegistryFolders f;
    f.write("a.xml", App("/corvane/harrowby/myapp-3.0", Data("Path", "/opt/myapp") + Data("DisplayName", "My App")));
    f.write("b.xml", App("/corvane/harrowby/other", Data("Specifier", "MyOther-3.0") + Data("Path", "/opt/o")));
    // Without a path, and without a web address to stand in for one, the record is left out of the
    // list.
    f.write("c.xml", App("/corvane/harrowby/nopath-1.0", Data("DisplayName", "x")));
    f.write("g.xml", App("/corvane/harrowby/groups", Data("Group000", "/corvane/harrowby/groups/Dunmere/3/MyApp-3.0")));
    f.write("s.xml", App("/corvane/harrowby/sysapp-1.0", Data("Path", "/usr/sysapp")), f.root + "/sys1/kestopro/harrowby");
    // This folder lies under the working directory, where the relative entry of XDG_DATA_DIRS
    // would lead. Its record must stay unfound, which shows that the relative entry is ignored.
    std::filesystem::create_directories("relative/dir/kestopro/harrowby");
    f.write("r.xml", App("/corvane/harrowby/cwdapp-1.0", Data("Path", "/cwd")), "relative/dir/kestopro/harrowby");
    PCDConnector c(SoString("myapp-3.0"), true, PCDConnector::kShared);
    EXPECT_EQ(Str(c.getName()), "PCD");
    ASSERT_TRUE(c.isGood());
    HBConnectorAppInfoList* list = c.getAppInfoList();
    HBConnectorAppInfo r;
    ASSERT_TRUE(list->find(SoString("myapp-3.0"), r, nullptr));
    EXPECT_EQ(Str(r.path), "/opt/myapp");
    EXPECT_EQ(Str(r.displayName), "My App");
    // No key in the file sets the window class name; it follows from the specifier without its
    // version, myapp-3.0 giving myapp.
    EXPECT_EQ(Str(r.windowClassName), "myapp");
    EXPECT_TRUE(r.messageAuthentication);
    EXPECT_TRUE(list->find(SoString("myother-3.0"), r, nullptr));
    EXPECT_FALSE(list->find(SoString("nopath-1.0"), r, nullptr));
    EXPECT_TRUE(list->find(SoString("sysapp-1.0"), r, nullptr));
    EXPECT_FALSE(list->find(SoString("cwdapp-1.0"), r, nullptr));
    // The relative folder is outside the temporary root, so the destructor of f does not remove
    // it.
    std::filesystem::remove_all("relative");
    ASSERT_EQ(c.getGroupsCache()->length(), 1);
    // A group code loses its leading part up to groups/ and is put in lower case, so
    // Dunmere/3/MyApp-3.0 is kept as dunmere/3/myapp-3.0.
    EXPECT_EQ(Str(*(*c.getGroupsCache())[0]), "dunmere/3/myapp-3.0");
    EXPECT_FALSE(c.updateCache(false));
    PCDConnector cache(SoString("myapp-3.0"), false, PCDConnector::kShared);
    EXPECT_FALSE(cache.isGood());
    EXPECT_EQ(Str(cache.getName()), "PCD-cache-shared");
}

TEST(MessagingFileRegistry, AFileThatCannotBeReadLeavesOutItsApplicationOnly)
{
    // Four ways to spoil a file: a Data element without a key, markup inside a value, a document
    // type with an external entity, and a text cut off at 90 characters, which ends inside the
    // corvaneCode value. In the third, substr(39) drops the XML declaration that App writes,
    // because a document may have only one and it must come first.
    const std::string bad[] = {
        App("/corvane/harrowby/two-1.0", Data("Path", "/two") + "\t\t<Data>no key</Data>\n"),
        App("/corvane/harrowby/two-1.0", Data("Path", "/two") + Data("DisplayName", "<b>x</b>")),
        "<?xml version=\"1.0\"?>\n<!DOCTYPE Configuration [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>\n" +
            App("/corvane/harrowby/two-1.0", Data("Path", "&e;")).substr(39),
        App("/corvane/harrowby/two-1.0", Data("Path", "/two")).substr(0, 90),
    };
    // Each text gets fresh folders and sits between two good files by name, so finding both
    // neighbours shows that reading went on past it.
    for (const std::string& text : bad) {
        RegistryFolders f;
        f.write("1.xml", App("/corvane/harrowby/one-1.0", Data("Path", "/one")));
        f.write("2.xml", text);
        f.write("3.xml", App("/corvane/harrowby/three-1.0", Data("Path", "/three")));
        PCDConnector c(SoString("one-1.0"), true, PCDConnector::kShared);
        HBConnectorAppInfoList* list = c.getAppInfoList();
        ASSERT_NE(list, nullptr);
        HBConnectorAppInfo r;
        EXPECT_TRUE(list->find(SoString("one-1.0"), r, nullptr)) << text;
        EXPECT_FALSE(list->find(SoString("two-1.0"), r, nullptr)) << text;
        EXPECT_TRUE(list->find(SoString("three-1.0"), r, nullptr)) << text;
    }
}

TEST(MessagingFileRegistry, ARegisteredApplicationIsWrittenAndReadBack)
{
    RegistryFolders f;
    PCDConnector c(SoString("myapp-3.0"), true, PCDConnector::kShared);
    HBConnectorAppInfo r;
    r.specifier.assign("peerapp-1.0");
    r.path.assign("/opt/Peer & Co.app");
    ASSERT_TRUE(c.doRegisterApplication(r));
    struct stat st {};
    ASSERT_EQ(stat((f.user() + "/peerapp-1.0.xml").c_str(), &st), 0);
    // The folder now holds a new file, so the call that answers false for unchanged folders
    // answers true.
    EXPECT_TRUE(c.updateCache(false));
    EXPECT_EQ(Str(c.getApplicationPath(SoString("peerapp-1.0"), nullptr)), "/opt/Peer & Co.app");
    EXPECT_EQ(Str(c.getDisplayName(SoString("peerapp"), SoString("1.0"), SoString())), "Peer & Co");
    HBConnectorAppInfo outside;
    // As the file name is built from the specifier, this one would lead out of the user's folder;
    // the registration must fail.
    outside.specifier.assign("../escape");
    outside.path.assign("/x");
    EXPECT_FALSE(c.doRegisterApplication(outside));
}

TEST(MessagingDiagnostics, TheConnectorListsItsTargetsAndGroups)
{
    MemoryConnector none(false);
    SoString out;
    none.appendDiagnostics(out, SoString("/me-1.0"));
    // A line reads path, flag, title and value. In the expected text the flag is 1 on lines that
    // may have others beneath them and 0 on single entries. The installed and running lines appear
    // twice when the lists cannot be read.
    EXPECT_EQ(Str(out), "/me-1.0/targets;1;Targets;0;\n/me-1.0/targets/connector;0;Connector;memory;\n"
                        "/me-1.0/targets/installed;1;Installed;0;\n/me-1.0/targets/running;1;Running;0;\n"
                        "/me-1.0/targets/installed;1;Installed;0;\n/me-1.0/targets/running;1;Running;0;\n"
                        "/me-1.0/targets/groups;0;Groups;(no groups defined);\n");

    messaging_test::ShortRuntimeDir dir;
    auto* c = new MemoryConnector();
    c->records.push_back(Record("peerapp-1.0", "/opt/peer"));
    c->groupEntries = {"dunmere/3/myapp-3.0", "dunmere/3/tool-3.0"};
    HarrowbyConnector::set(c);
    out.assign("");
    c->appendDiagnostics(out, SoString("/me"));
    const std::string text = Str(out);
    EXPECT_NE(text.find("/me/targets;1;Targets;1;\n"), std::string::npos);
    EXPECT_NE(text.find("/me/targets/installed/peerapp-1.0;1;peerapp-1.0;;\n"), std::string::npos);
    EXPECT_NE(text.find("/me/targets/installed/peerapp-1.0/path;0;Path;/opt/peer;\n"), std::string::npos);
    EXPECT_NE(text.find("/me/targets/installed/peerapp-1.0/status;0;Status;(not running);\n"), std::string::npos);
    EXPECT_NE(text.find("/me/targets/installed;1;Installed;1;\n"), std::string::npos);
    // Group name and release are joined into one title, dunmere and 3 giving dunmere3, and the
    // members follow in the order of the entries.
    EXPECT_NE(text.find("/me/targets/groups/dunmere3;1;dunmere3;;myapp-3.0;\n/me/targets/groups/dunmere3/myapp-3.0;0;"
                        "myapp-3.0;;\n/me/targets/groups/dunmere3/tool-3.0;0;tool-3.0;;\n"),
              std::string::npos);
    HarrowbyConnector::set(nullptr);
}

namespace {

// A memory registry of another kind that keeps the changes asked of it.
class ChangeKeepingConnector : public MemoryConnector {
public:
    // An import goes by the names of the two registries to tell whether they are of one kind, so a
    // test can force a refusal by choosing the name memory.
    explicit ChangeKeepingConnector(const char* name = "keeping") : m_name(name) {}
    SoString getName() const override { return SoString(m_name.c_str()); }
    using HarrowbyConnector::registerApplication;
    using HarrowbyConnector::unregisterApplication;
    // Only the request is noted; the records stay as they are. The using lines above keep the base
    // class's other overloads visible, which overrides of the same name would otherwise hide.
    bool unregisterApplication(const Specifier& s, const SoString*) override
    {
        changes.push_back("unregister " + Str(s));
        return true;
    }
    bool addToGroup(const Specifier& member, const SoString& group, const SoString* version) override
    {
        changes.push_back("add " + Str(member) + " " + Str(group) + (version ? "/" + Str(*version) : ""));
        return true;
    }
    bool removeFromGroup(const Specifier& member, const SoString& group, const SoString* version) override
    {
        changes.push_back("remove " + Str(member) + " " + Str(group) + (version ? "/" + Str(*version) : ""));
        return true;
    }
    bool runRemoveAll() { return removeAll(); }
    std::vector<std::string> changes;

private:
    std::string m_name;
};

} // namespace

// An import registers what the other registry lists (a record listed with
// its path already counts as a failure, as does a damaged group entry) and
// adds its groups; a removal unregisters the records from the last and
// leaves the groups.
TEST(MessagingConnector, ImportAndRemovalGoThroughEveryRecordAndGroup)
{
    messaging_test::ShortRuntimeDir dir;
    ChangeKeepingConnector ours;
    ours.records.push_back(Record("tool-3.0", "/opt/tool3"));
    MemoryConnector theirs;
    // tool-3.0 is already in ours with the same path and fails, new-1.0 goes in, the first group
    // entry leads to one add call and the second cannot be taken apart. Two failures make the
    // result false, yet the rest is carried out.
    theirs.records.push_back(Record("tool-3.0", "/opt/tool3"));
    theirs.records.push_back(Record("new-1.0", "/opt/new"));
    theirs.groupEntries = {"dunmere/3/new-1.0", "damaged"};
    EXPECT_FALSE(ours.importFrom(theirs)) << "one already listed, one entry damaged";
    EXPECT_EQ(Str(ours.getApplicationPath(SoString("new-1.0"), nullptr)), "/opt/new") << "the failures did not stop it";
    EXPECT_EQ(ours.changes, (std::vector<std::string>{"add new-1.0 dunmere/3"}));
    // Nothing is imported from a registry of the same kind or into one
    // that cannot be read.
    ChangeKeepingConnector same("memory");
    EXPECT_FALSE(same.importFrom(theirs));
    EXPECT_EQ(Str(same.getApplicationPath(SoString("new-1.0"), nullptr)), "");
    ChangeKeepingConnector unreadable;
    MemoryConnector empty(false);
    EXPECT_FALSE(unreadable.importFrom(empty));

    ChangeKeepingConnector grouped;
    grouped.records.push_back(Record("a-1.0", "/opt/a"));
    grouped.records.push_back(Record("b-1.0", "/opt/b"));
    grouped.groupEntries = {"dunmere/3/a-1.0"};
    EXPECT_TRUE(grouped.runRemoveAll());
    // b-1.0 is the last record and goes first, then a-1.0; the remove call for the group entry
    // comes after both.
    EXPECT_EQ(grouped.changes, (std::vector<std::string>{"unregister b-1.0", "unregister a-1.0", "remove a-1.0 dunmere/3"}));
}

// Two registries agree when both are read and hold the same specifier,
// group entries and records; validating runs from the longer list.
TEST(MessagingConnector, TwoRegistriesAgreeOnlyWhenTheyHoldTheSame)
{
    const auto make = [](const char* path, std::vector<std::string> groups) {
        auto* c = new MemoryConnector();
        c->records.push_back(Record("tool-3.0", path));
        c->records.push_back(Record("peer-1.0", "/opt/peer"));
        c->groupEntries = std::move(groups);
        // Comparing does not read the lists by itself, so they are loaded here, after the records
        // and groups are in place; reading earlier would copy empty ones.
        c->getNumberOfRegisteredApplications();   // reads the lists
        return std::unique_ptr<MemoryConnector>(c);
    };
    const auto a = make("/opt/tool3", {"dunmere/3/tool-3.0"});
    const auto same = make("/opt/tool3", {"dunmere/3/tool-3.0"});
    const auto otherPath = make("/opt/elsewhere", {"dunmere/3/tool-3.0"});
    const auto otherGroup = make("/opt/tool3", {"dunmere/4/tool-3.0"});
    EXPECT_TRUE(a->isEqual(*same));
    EXPECT_TRUE(a->validate(*same));
    for (const MemoryConnector* other : {otherPath.get(), otherGroup.get()}) {
        EXPECT_FALSE(a->isEqual(*other));
        EXPECT_FALSE(a->validate(*other));
    }
    MemoryConnector unread;
    unread.records.push_back(Record("tool-3.0", "/opt/tool3"));
    EXPECT_FALSE(a->isEqual(unread)) << "the other's lists are not read";
    EXPECT_FALSE(a->validate(unread));
}

// The registry of files takes from an import only what it lacks.
TEST(MessagingConnector, TheFileRegistryImportsOnlyWhatItLacks)
{
    messaging_test::ShortRuntimeDir dir;
    const std::string folder = std::string(std::getenv("XDG_DATA_HOME")) + "/KestoPro/Harrowby";
    std::filesystem::remove_all(folder);
    PCDConnector files(SoString("launcher-1.0"), true, PCDConnector::kShared);
    HBConnectorAppInfo own;
    own.specifier.assign("tool-3.0");
    own.path.assign("/bin/true");
    ASSERT_TRUE(files.doRegisterApplication(own));
    MemoryConnector memory;
    // The same specifier comes with another path: the file registry keeps its own /bin/true and
    // does not count the skipped record as a failure, so the import answers true.
    memory.records.push_back(Record("tool-3.0", "/opt/elsewhere"));
    memory.records.push_back(Record("peer-1.0", "/bin/sh"));
    EXPECT_TRUE(files.importFrom(memory));
    EXPECT_EQ(Str(files.getApplicationPath(SoString("tool-3.0"), nullptr)), "/bin/true") << "kept";
    EXPECT_EQ(Str(files.getApplicationPath(SoString("peer-1.0"), nullptr)), "/bin/sh");
    PCDConnector reread(SoString("launcher-1.0"), true, PCDConnector::kShared);
    EXPECT_EQ(Str(reread.getApplicationPath(SoString("peer-1.0"), nullptr)), "/bin/sh") << "written";
    std::filesystem::remove_all(folder);
}

// A record without a path that names a web application of the maker's
// hosts by its address is found there; another host gives no record.
TEST(MessagingConnector, AWebApplicationIsFoundAtItsAddress)
{
    RegistryFolders f;
    // Three of the records have an address and no path. The first host ends in the maker's domain
    // and is accepted; the second only begins with it and the third has nothing before the dot, so
    // neither yields a path.
    f.write("w.xml", App("/corvane/harrowby/web-1.0", Data("ExecutableBasename", "https://apps.corvane.com/web")));
    f.write("x.xml", App("/corvane/harrowby/elsewhere-1.0", Data("ExecutableBasename", "https://corvane.com.example/x")));
    f.write("y.xml", App("/corvane/harrowby/bare-1.0", Data("ExecutableBasename", "https://.corvane.com")));
    // Where both are given, the path wins over the address.
    f.write("z.xml", App("/corvane/harrowby/local-1.0",
                         Data("Path", "/opt/local") + Data("ExecutableBasename", "https://apps.corvane.com/l")));
    PCDConnector c(SoString("myapp-3.0"), true, PCDConnector::kShared);
    EXPECT_EQ(Str(c.getApplicationPath(SoString("web-1.0"), nullptr)), "https://apps.corvane.com/web");
    EXPECT_EQ(Str(c.getApplicationPath(SoString("elsewhere-1.0"), nullptr)), "");
    EXPECT_EQ(Str(c.getApplicationPath(SoString("bare-1.0"), nullptr)), "") << "no host before the domain";
    EXPECT_EQ(Str(c.getApplicationPath(SoString("local-1.0"), nullptr)), "/opt/local");
}

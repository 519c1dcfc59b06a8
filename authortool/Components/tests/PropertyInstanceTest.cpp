// A component instance's record of its parameters: synchronising the list
// with the definition's, when that happens, the binary record and the
// exporter it registers.
#include "Components/PropertyInstance.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Components/tests/ParameterFixtures.h"
#include "ObjectStore/DrawContext.h"
#include "Components/ComponentDefinition.h"
#include "ObjectStore/tests/RecordBytes.h"

namespace propertyinstancetest {

using parameterfixtures::MakeParameter;
using recordtest::Bytes;
using VT = ValueInfo::ValueType;

// The pushed pointers refer into the caller's vector, often a temporary that is gone after the
// statement, so the tests depend on Push storing a copy. Order is preserved: the first parameter
// in the braces becomes element 0.
CUserProps ListOf(const std::vector<NameValueInfo>& parameters)
{
    CUserProps list;
    for (const NameValueInfo& p : parameters)
        list.Push(&p);
    return list;
}

// Prints name, variable and value, for example "Maximum/maximum=50". Identifiers, types and
// categories don't appear, so a test that cares about them has to check them separately.
std::vector<std::string> Summary(const CUserProps& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.GetCount(); ++i)
        out.push_back(list[i].m_name.ToUtf8() + "/" + list[i].m_variable.ToUtf8() + "=" +
                      list[i].m_value.GetValue().ToUtf8());
    return out;
}

TEST(UserPropsSync, TheInstanceKeepsWhatTheDefinitionStillHasInTheDefinitionsOrder)
{
    // MakeParameter takes the variable first and the name second, the reverse of what Summary
    // prints.
    const NameValueInfo max = MakeParameter(u"maximum", u"Maximum", u"100", ValueInfo::kValueTypeNumber);
    const NameValueInfo label = MakeParameter(u"label", u"Label", u"", ValueInfo::kValueTypeString);
    const NameValueInfo mode = MakeParameter(u"mode", u"Mode", u"12", ValueInfo::kValueTypeNumber);
    const NameValueInfo gone = MakeParameter(u"old", u"Old", u"x");
    CUserProps instance = ListOf({gone, mode, label, max});
    // The edited values differ from the definition's defaults, so the result shows where each one
    // came from: 50 against 100, Fuel against none, 3 against linear.
    instance[0].m_value.SetValue(CString(u"kept?"));
    instance[1].m_value.SetValue(CString(u"3"));
    instance[2].m_value.SetValue(CString(u"Fuel"));
    instance[3].m_value.SetValue(CString(u"50"));
    instance.m_changeVersion = 7;
    instance.m_listFlag = 1;

    // The definition renames "Label" (same variable), turns "mode" into a
    // String, drops "old" and adds "marks"; identifiers differ from the
    // instance's throughout, so names and variables decide.
    NameValueInfo renamed = MakeParameter(u"label", u"Caption", u"none");
    NameValueInfo retyped = MakeParameter(u"mode", u"Mode", u"linear");
    NameValueInfo maxDef = MakeParameter(u"maximum", u"Maximum", u"100", ValueInfo::kValueTypeNumber);
    NameValueInfo added = MakeParameter(u"marks", u"Marks", u"2", ValueInfo::kValueTypeNumber);
    const CUserProps definition = ListOf({maxDef, renamed, retyped, added});

    instance.SynchronizeTo(definition);
    // 50 and Fuel survive because their variables still match. The 3 in "mode" gives way to
    // "linear", since a Number's value is not carried into a String. "marks" has no counterpart
    // and brings its default 2, and "kept?" goes with "old".
    EXPECT_EQ(Summary(instance), (std::vector<std::string>{"Maximum/maximum=50", "Caption/label=Fuel",
                                                           "Mode/mode=linear", "Marks/marks=2"}));
    EXPECT_EQ(instance.m_listFlag, 0);
    EXPECT_EQ(instance.m_changeVersion, 7) << "the change version stays";
    // This holds for the kept parameters too: only the value is the instance's, while the
    // identifier is replaced along with the name.
    for (int i = 0; i < definition.GetCount(); ++i)
        EXPECT_TRUE(instance[i].m_uuid == definition[i].m_uuid) << "the definition's identifiers";

    // The identifier alone finds a parameter renamed with a new variable.
    CUserProps byId = ListOf({MakeParameter(u"a", u"A", u"kept")});
    // Copying the element keeps its identifier. A new MakeParameter call would give a different
    // one and leave nothing to match, as the name and the variable both change below.
    NameValueInfo moved = byId[0];
    moved.m_name = CString(u"B");
    moved.m_variable = CString(u"b");
    moved.m_value.SetValue(CString(u"default"));
    byId.SynchronizeTo(ListOf({moved}));
    EXPECT_EQ(Summary(byId), (std::vector<std::string>{"B/b=kept"}));

    // A used-up parameter is not found twice.
    CUserProps once = ListOf({MakeParameter(u"v", u"V", u"mine")});
    once.SynchronizeTo(ListOf({MakeParameter(u"v", u"V", u"d1"), MakeParameter(u"v", u"V", u"d2")}));
    // The first "v" takes "mine" from the single instance parameter, so d1 doesn't show. The
    // second finds nothing left to match and falls back to its own default, d2.
    EXPECT_EQ(Summary(once), (std::vector<std::string>{"V/v=mine", "V/v=d2"}));
}

// A script's record of a parameter, to see whether the parameter lives on.
class Held final : public ParameterScriptRecord {};

// A list in line with its definition keeps its parameters where they stand
// (their script records too) and takes the definition's fields; a list that
// must change is rebuilt.
TEST(UserPropsSync, AListInLineKeepsItsParametersAndOneThatChangesIsRebuilt)
{
    CUserProps instance = ListOf({MakeParameter(u"label", u"Label", u"Fuel"), MakeParameter(u"max", u"Max", u"50")});
    // The record hangs on this one element through a unique_ptr. A rebuilt list starts without it,
    // which makes it a witness that the element was updated in place.
    instance[0].m_scriptData = std::make_unique<Held>();
    // Kept for comparing addresses only. It is good as long as the list is not rebuilt, so it must
    // not be used after the reordering at the end.
    const NameValueInfo* first = &instance[0];
    NameValueInfo renamed = MakeParameter(u"label", u"Caption", u"none");
    renamed.m_category = CString(u"Look");
    const CUserProps definition = ListOf({renamed, MakeParameter(u"max", u"Max", u"100")});
    // The first pass has a name, a category and identifiers to bring over; the second finds them
    // already equal. Both must keep the element and clear the flag, which is why the flag is set
    // again each time round.
    for (int time = 0; time < 2; ++time) {
        instance.m_listFlag = 1;
        instance.SynchronizeTo(definition);
        EXPECT_EQ(Summary(instance), (std::vector<std::string>{"Caption/label=Fuel", "Max/max=50"}));
        EXPECT_EQ(&instance[0], first);
        EXPECT_NE(instance[0].m_scriptData, nullptr) << "the script's record stays";
        EXPECT_EQ(instance[0].m_category, CString(u"Look"));
        EXPECT_TRUE(instance[0].m_uuid == definition[0].m_uuid);
        EXPECT_EQ(instance.m_listFlag, 0);
    }
    // The definition's order changes: a new list.
    instance.SynchronizeTo(ListOf({definition[1], definition[0]}));
    // The values follow their parameters to the new positions. "label" now sits at index 1 without
    // its script record, because rebuilding carries the value over but not the record.
    EXPECT_EQ(Summary(instance), (std::vector<std::string>{"Max/max=50", "Caption/label=Fuel"}));
    EXPECT_EQ(instance[1].m_scriptData, nullptr);
}

TEST(UserPropsSync, NewVideoSkinParametersTakeTheVideoSkinSettings)
{
    struct Case
    {
        const char16_t* name;
        VT type;
        const char* expected;
    };
    // "skinBackgroundColor" and "otherColor" have the same type and the same default, so it is the
    // name that earns the first one its special value.
    const Case cases[] = {
        {u"skinBackgroundColor", ValueInfo::kValueTypeColor, "#666666"},
        {u"skinBackgroundAlpha", ValueInfo::kValueTypeNumber, "0.85"},
        {u"skin", ValueInfo::kValueTypeVideoSkin, "MinimaFlatCustomColorPlayBackSeekCounterVolMute.swf"},
        {u"preview", ValueInfo::kValueTypeVideoPreview, "None"},
        // Other parameters keep the definition's default.
        {u"otherColor", ValueInfo::kValueTypeColor, "#FF0000"},
    };
    for (const Case& c : cases) {
        NameValueInfo d;
        d.m_name = CString(c.name);
        d.m_value.SetType(c.type);
        // Each case gets this same default, even where the type is no colour, so a result other
        // than #FF0000 cannot have come from the definition.
        d.m_value.SetValue(CString(u"#FF0000"));
        // The empty instance makes the parameter a new one; with a matching parameter present, the
        // instance's own value would be kept instead.
        CUserProps instance;
        instance.SynchronizeTo(ListOf({d}));
        ASSERT_EQ(instance.GetCount(), 1);
        EXPECT_EQ(instance[0].m_value.GetValue().ToUtf8(), c.expected) << CString(c.name).ToUtf8();
    }
}

// A movie builder that counts the exporters registered.
class CountingBuilder : public IMovieBuilder
{
public:
    int FrameNum() const override { return 0; }
    int CreateNewLayerID(CPicLayer*) override { return 0; }
    void RestoreLayerID(int) override {}
    void DefineClip() override {}
    void BeginClip() override {}
    void EndClip() override {}
    // Records the factory pointer without dereferencing it and leaves the exporter output
    // untouched, which lets the test register a pointer to something that is no factory.
    void AddScriptExporterForLastObject(ScriptExporterFactory* factory, ScriptExporter**, int) override
    {
        factories.push_back(factory);
    }
    std::vector<ScriptExporterFactory*> factories;
};

TEST(PropertyInstance, OnlyAnInstanceWithValuesIsAComponentAndGetsAnExporter)
{
    // The factory is a static shared by all instances, so it is put back further down. The checks
    // in between are EXPECTs, which don't leave the test early, so the restoring line is reached.
    ScriptExporterFactory* const saved = CPropertyInstance::s_exporterFactory;
    // Supplies a unique, non-null address to compare against; there is no factory object behind
    // it.
    static int token = 0;
    auto* factory = reinterpret_cast<ScriptExporterFactory*>(&token);
    CPropertyInstance::s_exporterFactory = factory;
    // The cast gives the null carrier a type: a symbol here, a CPicSwf in the synchronising tests.
    CPropertyInstance instance(static_cast<CPicSymbol*>(nullptr));
    CountingBuilder builder;
    EXPECT_FALSE(instance.IsComponent());
    instance.AddScriptExporters(&builder);
    EXPECT_TRUE(builder.factories.empty());
    const NameValueInfo p = MakeParameter(u"v", u"V", u"1");
    instance.m_instanceProps.Push(&p);
    EXPECT_TRUE(instance.IsComponent());
    instance.AddScriptExporters(&builder);
    // Comparing the whole vector also catches a second registration, and shows that the earlier
    // call on the empty instance added nothing.
    EXPECT_EQ(builder.factories, std::vector<ScriptExporterFactory*>{factory});
    CPropertyInstance::s_exporterFactory = saved;
    // Without a placement nothing hands out ids.
    EXPECT_EQ(instance.GetUniqueId(), 0u);
    EXPECT_EQ(instance.GetBindingInfo(), nullptr);
}

// The flag is tested first: when set, the list is synchronised whatever the definition says. When
// clear, the definition must have no custom UI file and must have its parameters locked.
TEST(PropertyInstance, SynchronisingDependsOnTheListFlagTheCustomUIAndTheLock)
{
    struct Case
    {
        int32_t listFlag;
        bool customUI;
        int32_t locked;
        bool synchronised;
    };
    // The rows isolate one reason each. The first is locked, so only the custom UI can hold it
    // back; the last has both obstacles, a custom UI and no lock, and the flag alone overrides
    // them.
    const Case cases[] = {
        {0, true, 1, false},  // a custom UI file: never while the flag is clear
        {0, false, 0, false}, // not locked
        {0, false, 1, true},
        {1, true, 0, true},   // the flag set skips both tests
    };
    for (const Case& c : cases) {
        CPropertySymbol definition;
        const NameValueInfo d = MakeParameter(u"max", u"Maximum", u"100", ValueInfo::kValueTypeNumber);
        definition.m_userProps.Push(&d);
        if (c.customUI)
            definition.m_customUIMovie.SetFileName(CString(u"panel.swf"));
        definition.m_parametersLocked = c.locked;
        CPropertyInstance instance(static_cast<CPicSwf*>(nullptr));
        instance.m_instanceProps.m_listFlag = c.listFlag;
        // Called once without a definition, which must leave the list empty. In the last row the
        // flag has to survive this call, or the second call would be held back.
        instance.SynchronizeParameters();
        EXPECT_EQ(instance.m_instanceProps.GetCount(), 0) << "no definition, nothing";
        // The definition is declared before the instance and so outlives the pointer stored here.
        instance.m_definition = &definition;
        instance.SynchronizeParameters();
        // The instance started empty, so a count of 1 can only be the definition's parameter
        // arriving.
        EXPECT_EQ(instance.m_instanceProps.GetCount(), c.synchronised ? 1 : 0)
            << c.listFlag << c.customUI << c.locked;
        if (c.synchronised) {
            EXPECT_EQ(instance.m_instanceProps.m_listFlag, 0);
        }
    }
}

// A definition made by the program locks its parameters (and edits in frame
// 1), so its instances follow it; an instance follows the definition's XML
// as it is now, not the list read before the XML changed.
TEST(PropertyInstance, AFreshDefinitionIsFollowedAndItsChangedXmlIsReadFirst)
{
    CPropertySymbol definition;
    EXPECT_EQ(definition.m_parametersLocked, 1);
    EXPECT_EQ(definition.GetEditFrame(), 1);
    definition.SetXMLProps("<property id=\"max\" type=\"Number\" defaultValue=\"100\"><Inspectable/></property>");
    CPropertyInstance instance(static_cast<CPicSwf*>(nullptr));
    instance.m_definition = &definition;
    // With the flag clear, it is the lock and the missing custom UI that let the synchronising
    // run.
    instance.m_instanceProps.m_listFlag = 0;
    instance.SynchronizeParameters();
    // The XML gives no separate display name, so the id "max" serves as both name and variable.
    EXPECT_EQ(Summary(instance.m_instanceProps), std::vector<std::string>{"max/max=100"});

    definition.SetXMLProps("<property id=\"max\" type=\"Number\" defaultValue=\"100\"><Inspectable/></property>"
                           "<property id=\"label\" type=\"String\" defaultValue=\"Fuel\"><Inspectable/></property>");
    instance.SynchronizeParameters();
    // "label" comes first although the XML lists "max" first, so the order of the parsed list is
    // not the order of the XML.
    EXPECT_EQ(Summary(instance.m_instanceProps), (std::vector<std::string>{"label/label=Fuel", "max/max=100"}));
    // Synchronising read the new XML into the definition's list, which also clears its changed
    // mark.
    EXPECT_FALSE(definition.XMLPropsChanged());
}

TEST(PropertyInstance, TheRecordIsSchemaIdAndTextAndRefusesALaterSchema)
{
    CPropertyInstance instance(static_cast<CPicSymbol*>(nullptr));
    // Four different bytes make the byte order visible: the record holds 04 03 02 01, lowest byte
    // first, after the schema byte.
    instance.SetUniqueId(0x01020304u);
    instance.m_storedText = CString(u"ab");
    for (int version : {0, 6, 7, 130}) {
        const Bytes bytes = recordtest::Store(version, [&](CArchive& ar) { instance.Serialize(ar); });
        // Schema 1 for every version.
        EXPECT_EQ(recordtest::AsHex(Bytes(bytes.begin(), bytes.begin() + 5)), "01 04 03 02 01") << version;
        CPropertyInstance read(static_cast<CPicSymbol*>(nullptr));
        EXPECT_EQ(recordtest::Load(bytes, [&](CArchive& ar) { read.Serialize(ar); }), 0);
        EXPECT_EQ(read.m_uniqueId, 0x01020304u);
        EXPECT_EQ(read.m_storedText, CString(u"ab"));
    }
    // Schema 0 reads the same three items; schema 2 is refused.
    Bytes older = recordtest::Store(130, [&](CArchive& ar) { instance.Serialize(ar); });
    // Only the schema byte is patched. The rest is still the schema 1 layout, so a good load
    // proves that both schemas are read alike.
    older[0] = 0;
    CPropertyInstance read(static_cast<CPicSymbol*>(nullptr));
    EXPECT_EQ(recordtest::Load(older, [&](CArchive& ar) { read.Serialize(ar); }), 0);
    EXPECT_EQ(read.m_uniqueId, 0x01020304u);
    // Nothing but the first byte changes again, so the result 3 in place of 0 is due to the schema
    // number.
    older[0] = 2;
    EXPECT_EQ(recordtest::Load(older, [&](CArchive& ar) { read.Serialize(ar); }), 3);
}

TEST(PropertyInstance, ACopyTakesEveryValueButNeverTheCarrier)
{
    CPropertyInstance a(static_cast<CPicSymbol*>(nullptr));
    // Values are set before copying so that the equality check compares more than two empty
    // instances.
    a.m_instanceName = CString(u"gauge1");
    const NameValueInfo p = MakeParameter(u"v", u"V", u"1");
    a.m_instanceProps.Push(&p);
    a.m_instanceProps.m_listFlag = 1;
    a.SetUniqueId(9);
    a.SetComponentPIState(CPropertyInstance::kPIStateComponent);
    a.SetInstanceText("<b/>");
    CPropertyInstance b(a);
    EXPECT_TRUE(b == a);
    EXPECT_EQ(b.GetCarrier(), nullptr);
    EXPECT_EQ(b.m_instanceProps.m_listFlag, 1);
    // Changing the copy must not reach the source. If the two shared one list, they would still
    // compare equal.
    b.m_instanceProps[0].m_value.SetValue(CString(u"2"));
    EXPECT_FALSE(b == a);
    a = b;
    EXPECT_TRUE(a == b);
}

} // namespace propertyinstancetest

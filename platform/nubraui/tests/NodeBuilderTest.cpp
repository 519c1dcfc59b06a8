/*
 * Builds control trees from XML layouts and checks the tree, the id map and the errors. The
 * builder takes the layout text and an optional name for messages; Build then creates the
 * toolkit's own controls, asks a factory for other element names, and fills both the caller's id
 * map and its own list of controls. Lookups by id work after Build has run. A layout that cannot
 * be read raises an exception and leaves the map and the list as they were.
 */
#include "nubraui/ui/NodeBuilder.h"

#include <gtest/gtest.h>

#include "nubraui/controls/PictureControls.h"

namespace {

using namespace nubraui;
using controls::UI_ViewP;

// A type of its own lets a cast prove that the control came from the factory. Deriving from the
// checkbox lets it take the value attribute.
class NodeBuilderCustomControl : public controls::UI_Checkbox {};

// Counts the names it is asked for; makes a control only for "MyControl".
struct NodeBuilderFactoryProbe {
    std::vector<std::u16string> asked;
    ui::UI_CustomControlFactory Factory()
    {
        // The function keeps a pointer to the probe, so the probe must stay alive and in place
        // while a build may call it.
        return [this](const std::u16string& name) -> UI_ViewP {
            asked.push_back(name);
            if (name == u"MyControl")
                return std::make_shared<NodeBuilderCustomControl>();
            return nullptr;
        };
    }
};

// Seven elements, of which six have an id; the divider has none. The nested view has an offset of
// its own, so a frame given in the wrong coordinates would show.
const char* const kNodeBuilderSection = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- a section -->
<UI_SubView id="Root" width="220" height="64">
  <UI_StaticText id="UI_ViewName" x="8" y="4" width="120" height="16" text="$$$/IDS_SHAPE=Shape"/>
  <UI_SubView id="Inner" x="4" y="22" width="200" height="40">
    <MyControl id="UI_LOCK" x="2" y="3" width="16" height="16" value="1" enabled="false"/>
    <UI_Popup id="UI_KIND" x="20" y="0" width="80" height="20" items="One|Two|Three"/>
    <UI_PictureButton id="UI_SWAP" x="104" width="20" height="20" image="ColorsSwap" visible="false"/>
  </UI_SubView>
  <UI_Divider x="0" y="62" width="220" height="2"/>
</UI_SubView>
)";

TEST(NodeBuilder, BuildsTheTreeWithFramesAttributesAndIds)
{
    NodeBuilderFactoryProbe probe;
    ui::UI_ControlIdMap ids;
    ui::UI_NodeBuilder builder(kNodeBuilderSection, "piTest");
    UI_ViewP root = builder.Build(nullptr, ids, probe.Factory());

    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetNodeID(), "Root");
    EXPECT_EQ(root->GetFrame().width, 220);
    ASSERT_EQ(root->GetChildren().size(), 3u);
    // Children keep the order of the layout, which puts the divider last.
    EXPECT_TRUE(dynamic_cast<controls::UI_Divider*>(root->GetChildren()[2].get()));
    // The divider is in the tree, but without an id it enters neither the map nor the builder's
    // list.
    EXPECT_EQ(ids.size(), 6u);
    EXPECT_EQ(builder.GetControls().size(), 6u);

    auto label = ui::GetTypedControlForID<controls::UI_StaticText>(ids, "UI_ViewName");
    // The text attribute carries a key before the equals sign, and the label shows what follows
    // it.
    EXPECT_EQ(label->GetText(), u"Shape");
    auto lock = builder.GetTypedControlForID<NodeBuilderCustomControl>("UI_LOCK");
    EXPECT_EQ(lock->GetParentView(), ids.at("Inner").get());
    // Frames are relative to the parent: the control stays at 2, 3 and does not become 6, 25 by
    // adding the inner view's 4, 22.
    EXPECT_EQ(lock->GetFrame().x, 2);
    EXPECT_EQ(lock->GetFrame().y, 3);
    EXPECT_EQ(lock->GetValue(), 1);
    EXPECT_FALSE(lock->IsEnabled());
    auto kind = builder.GetTypedControlForID<controls::UI_Popup>("UI_KIND");
    EXPECT_EQ(kind->GetItems(), (std::vector<std::u16string>{u"One", u"Two", u"Three"}));
    auto swap = builder.GetTypedControlForID<controls::UI_PictureButton>("UI_SWAP");
    EXPECT_EQ(swap->GetImageBaseName(), "ColorsSwap");
    EXPECT_FALSE(swap->IsVisible());

    // The factory is asked only for names that are not the toolkit's.
    EXPECT_EQ(probe.asked, std::vector<std::u16string>{u"MyControl"});
}

TEST(NodeBuilder, TypedLookupOfAMissingIdOrAnotherTypeIsAnInvalidTypeConversion)
{
    NodeBuilderFactoryProbe probe;
    ui::UI_ControlIdMap ids;
    ui::UI_NodeBuilder builder(kNodeBuilderSection);
    builder.Build(nullptr, ids, probe.Factory());
    // The first id does not exist and the second belongs to a popup, not a checkbox. Both fail
    // with the same exception, so the recorded id is what tells a maintainer which lookup went
    // wrong.
    for (const char* id : {"UI_NOPE", "UI_KIND"}) {
        SCOPED_TRACE(id);
        try {
            builder.GetTypedControlForID<controls::UI_Checkbox>(id);
            ADD_FAILURE() << "no error";
        } catch (const revozodod::Exception& e) {
            EXPECT_STREQ(e.what(), "$$$/revozodod/utility/Error/InvalidTypeConversion=Invalid type conversion.");
            EXPECT_EQ(ui::LastInvalidTypeConversionID(), id);
        }
    }
    // The untyped lookup answers a missing id with null instead of throwing.
    EXPECT_EQ(builder.GetNodeForID("UI_NOPE"), nullptr);
    EXPECT_EQ(ui::GetNodeForID(ids, "UI_KIND"), ids.at("UI_KIND"));
}

TEST(NodeBuilder, UnreadableLayoutsRaiseAClearErrorAndAddNothing)
{
    // Seventy nested views go past the limit of 64. The tags are closed properly, so depth is the
    // one thing wrong.
    const std::string deep = [] {
        std::string text;
        for (int i = 0; i < 70; ++i)
            text += "<UI_SubView>";
        for (int i = 0; i < 70; ++i)
            text += "</UI_SubView>";
        return text;
    }();
    // 10001 dividers and the root make 10002 elements, just over the limit, while the nesting
    // stays at two levels.
    const std::string many = [] {
        std::string text = "<UI_SubView>";
        for (int i = 0; i < 10001; ++i)
            text += "<UI_Divider/>";
        return text + "</UI_SubView>";
    }();
    struct Case {
        std::string layout;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"", "the layout is empty"},
        {"<UI_SubView>", "line 1"},
        {"<UI_SubView><Unknown/></UI_SubView>", "unknown control class 'Unknown'"},
        {"<UI_SubView id=\"A\"><UI_Checkbox id=\"A\"/></UI_SubView>", "the id 'A' is given twice"},
        {"<UI_SubView id=\"\"/>", "an empty id"},
        {"<UI_SubView width=\"-3\"/>", "attribute 'width' is no size"},
        {"<UI_SubView x=\"1e9\"/>", "attribute 'x' is no number"},
        {"<UI_SubView x=\"nan\"/>", "attribute 'x' is no number"},
        {"<UI_SubView visible=\"yes\"/>", "neither true nor false"},
        {"<UI_SubView colour=\"red\"/>", "takes no attribute 'colour'"},
        {"<UI_SubView text=\"a\"/>", "takes no text"},
        {"<UI_StaticText value=\"1\"/>", "takes no value"},
        {"<UI_Checkbox items=\"a|b\"/>", "takes no items"},
        {"<UI_Checkbox image=\"a\"/>", "takes no image"},
        {"<UI_SubView>words</UI_SubView>", "line 1: text outside an attribute"},
        {"<!DOCTYPE x [<!ENTITY e \"<UI_Checkbox/>\">]><UI_SubView>&e;</UI_SubView>", "no document type"},
        {"<n:UI_SubView xmlns:n=\"urn:x\"/>", "has a namespace"},
        {"<UI_SubView>\n\n<UI_Checkbox bad=\"1\"/></UI_SubView>", "line 3:"},
        {deep, "nest deeper than 64"},
        {many, "more than 10000 elements"},
        {std::string(1 << 20, ' ') + "<UI_SubView/>", "larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The map starts with an entry, so a failed build must neither add to it nor empty it.
        ui::UI_ControlIdMap ids{{"Kept", std::make_shared<controls::UI_Checkbox>()}};
        ui::UI_NodeBuilder builder(c.layout, "piBroken");
        try {
            // A null factory is allowed; an element the toolkit does not know is then an error.
            builder.Build(nullptr, ids, nullptr);
            ADD_FAILURE() << "built";
        } catch (const ui::UI_NodeBuilderError& e) {
            const std::string what = e.what();
            // Finding the name at position 0 means that the message starts with it.
            EXPECT_EQ(what.rfind("piBroken", 0), 0u) << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
        }
        EXPECT_EQ(ids.size(), 1u);
        EXPECT_TRUE(builder.GetControls().empty());
    }
}

TEST(NodeBuilder, AClosingZeroByteIsDroppedAndACustomRootComesFromTheFactory)
{
    NodeBuilderFactoryProbe probe;
    ui::UI_ControlIdMap ids;
    std::string text = "<MyControl id=\"Only\" width=\"10\" height=\"10\"/>";
    // Appended by hand so that the zero counts in the string's length, as when a buffer is passed
    // on together with its terminator.
    text.push_back('\0');
    ui::UI_NodeBuilder builder(text);
    UI_ViewP root = builder.Build(nullptr, ids, probe.Factory());
    EXPECT_TRUE(std::dynamic_pointer_cast<NodeBuilderCustomControl>(root));
    // The map and the caller share one object, not two copies.
    EXPECT_EQ(ids.at("Only"), root);
}

} // namespace

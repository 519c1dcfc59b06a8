// The Variables panel built from its layout over the session manager and the
// recording service: rows from the service's documents, members fetched
// when a row opens, open rows asked for again after a refresh, values
// checked before they are sent, and the display options of the flyout menu.
#include <gtest/gtest.h>

#include <string>

#include "Debugger/panels/VariablesPanel.h"
#include "Debugger/tests/DebuggerStandIns.h"
#include "Debugger/tests/PanelLayout.h"
#include "Debugger/vrex/VrexDebugManager.h"
#include "Preferences/KSPreferences.h"
#include "nubraui/ui/ContextMenuPresenter.h"
#include "AppResources/ResourceManager.h"
#include "ui/pellow/PanelFactory.h"

namespace {

using kestoauth::VariableItem;
using kestoauth::VariablesPanel;
using kestoauth::VariablesTree;
using Row = VariablesTree::Row;

// Each row as "name=value", children indented, "-" for a placeholder and
// "+" after a closed row with children.
void Describe(const VariablesTree& tree, const Row& row, int depth, std::string& out)
{
    out += std::string(depth * 2, ' ');
    if (const VariableItem* item = tree.ItemOfRow(&row))
        out += vrextest::U8(item->name) + "=" + vrextest::U8(item->value);
    else
        out += "-";
    if (row.HasChild() && !row.IsOpen())
        out += " +";
    out += "\n";
    for (const auto& child : row.GetChildRows())
        Describe(tree, *child, depth + 1, out);
}

std::string Rows(const VariablesTree& tree)
{
    std::string out;
    for (const auto& row : tree.GetTopLevelRows())
        Describe(tree, *row, 0, out);
    return out;
}

// A panel with a remote session connected and stopped.
struct Stopped {
    Stopped() : panel(VariablesPanel::kPanelID, u"Variables")
    {
        CVrexDebugManager::Instance()->RemoteDebugAS3Movie();
        CVrexDebugManager::Instance()->PostNotification(kNotifyControlState,
                                                        std::string("<st rs=\"1\" tm=\"1\" sv=\"1\"/>"));
        standIns.host.RunAll();
        standIns.calls.clear();
    }
    vrextest::DebuggerStandIns standIns;
    vrextest::Output output;
    VariablesPanel panel;
};

TEST(VariablesPanel, RowsComeFromTheDocumentsAndOpenRowsAreAskedForAgain)
{
    Stopped stopped;
    VariablesPanel& panel = stopped.panel;
    ASSERT_TRUE(panel.BuildControls(vrextest::PanelLayout("variablespanel")));
    VariablesTree* tree = panel.GetController()->GetTree();
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(tree->GetHeaderRow(), nullptr);
    EXPECT_TRUE(tree->GetHeaderRow()->IsShown()) << "the Name and Value titles show above the rows";
    stopped.standIns.host.activeStack = 0;

    // The root element and unknown attributes are ignored; the entity
    // conversion runs after the parser's own.
    panel.UpdateVariables(u"<vars><var l=\"this\" t=\"9\" i=\"7\" v=\"[Object]\" c=\"2\" z=\"1\"/>"
                          u"<var l=\"n\" t=\"0\" v=\"3\"/><var l=\"s\" t=\"2\" v=\"&quot;a&amp;amp;b&quot;\"/></vars>");
    EXPECT_EQ(Rows(*tree), "this=[Object] +\n  -\nn=3\ns=\"a&b\"\n");

    // Opening "this" asks for its members by its id path, once.
    Row* self = tree->GetTopLevelRows()[0].get();
    tree->OpenRow(self);
    tree->OnRowDisclosureChanged(self, true);
    EXPECT_EQ(stopped.standIns.calls, std::vector<std::string>{"members(0, 7)"});
    EXPECT_EQ(tree->PendingRow(), self);

    // The reply replaces the placeholder; a member with members gets one
    // of its own. A var inside a var is not nested.
    panel.UpdateMembers(u"<m><var l=\"x\" i=\"11\" c=\"1\"><var l=\"y\" v=\"2\"/></var></m>");
    EXPECT_EQ(Rows(*tree), "this=[Object]\n  x= +\n    -\n  y=2\nn=3\ns=\"a&b\"\n");
    EXPECT_EQ(tree->PendingRow(), nullptr);
    panel.UpdateMembers(u"<m><var l=\"late\"/></m>");
    EXPECT_EQ(Rows(*tree), "this=[Object]\n  x= +\n    -\n  y=2\nn=3\ns=\"a&b\"\n") << "no pending row";

    // The member x's members: the path runs from the top-level item down.
    Row* x = self->GetChildRows()[0].get();
    tree->OnRowDisclosureChanged(x, true);
    EXPECT_EQ(stopped.standIns.calls.back(), "members(0, 7,11)");

    // A refresh keeps which top-level items were open and asks for their
    // members again; the reply opens them.
    stopped.standIns.calls.clear();
    panel.UpdateVariables(u"<vars><var l=\"n\" v=\"4\"/><var l=\"this\" i=\"7\" v=\"[Object]\" c=\"1\"/></vars>");
    EXPECT_EQ(Rows(*tree), "n=4\nthis=[Object] +\n  -\n");
    EXPECT_EQ(stopped.standIns.calls, std::vector<std::string>{"expanded(0, 7)"});
    EXPECT_EQ(tree->ReopenIndices(), std::vector<int>{1});
    panel.UpdateExpandedMembers(u"<r><exp i=\"1\"><var l=\"z\" v=\"5\"/></exp><exp i=\"9\"/></r>");
    EXPECT_EQ(Rows(*tree), "n=4\nthis=[Object]\n  z=5\n");

    panel.Shutdown();
    EXPECT_EQ(Rows(*tree), "");
    EXPECT_FALSE(tree->IsEnabled());
    EXPECT_TRUE(panel.GetController()->GetModel()->Items().empty());
}

TEST(VariablesPanel, EditedValuesAreCheckedThenSentWithTheParentsPath)
{
    struct Case {
        int type;
        const char16_t* text;
        bool valid;
        bool quotes;
    };
    const Case cases[] = {
        {0, u"-12", true, false},   {0, u" 3.5 + x", true, false}, {0, u"-", false, false},
        {0, u"abc", false, false},  {1, u"TRUE", true, false},     {1, u"false", true, false},
        {1, u"1", false, false},    {2, u"abc", true, true},       {2, u"12", true, true},
        {2, u"+", false, true},     {5, u"1", false, false},
    };
    for (const Case& c : cases) {
        VariableItem item;
        item.type = c.type;
        bool quotes = !c.quotes;
        EXPECT_EQ(VariablesTree::IsValidValue(&item, c.text, quotes), c.valid) << vrextest::U8(c.text);
        EXPECT_EQ(quotes, c.quotes) << vrextest::U8(c.text);
    }
    bool quotes = true;
    EXPECT_FALSE(VariablesTree::IsValidValue(nullptr, u"1", quotes));

    Stopped stopped;
    VariablesPanel& panel = stopped.panel;
    ASSERT_TRUE(panel.BuildControls(vrextest::PanelLayout("variablespanel")));
    VariablesTree* tree = panel.GetController()->GetTree();
    panel.UpdateVariables(u"<v><var l=\"o\" i=\"3\" c=\"1\"/><var l=\"k\" t=\"0\" v=\"1\" e=\"0\"/></v>");
    Row* o = tree->GetTopLevelRows()[0].get();
    tree->OnRowDisclosureChanged(o, true);
    panel.UpdateMembers(u"<m><var l=\"s\" t=\"2\" i=\"8\" v=\"&quot;old&quot;\"/></m>");
    Row* s = o->GetChildRows()[0].get();
    Row* k = tree->GetTopLevelRows()[1].get();

    // Editing only at the top frame, never a row with members or a value
    // marked not editable.
    stopped.standIns.host.activeStack = 1;
    EXPECT_FALSE(tree->IsItemEditable(s, nullptr));
    stopped.standIns.host.activeStack = 0;
    EXPECT_TRUE(tree->IsItemEditable(s, nullptr));
    EXPECT_FALSE(tree->IsItemEditable(o, nullptr));
    EXPECT_FALSE(tree->IsItemEditable(k, nullptr));

    // The field starts without the quotation marks; what is sent is the
    // text as typed, with the parent's path; a refused text sends nothing.
    EXPECT_EQ(vrextest::U8(tree->GetCellString(s, 1)), "old");
    const uint32_t value = 1;
    static int beeps = 0;
    nubraui::ui::SetBeepFunction([] { ++beeps; });
    stopped.standIns.calls.clear();
    EXPECT_TRUE(tree->SetCellString(s, value, u"next one"));
    EXPECT_TRUE(tree->SetCellString(s, value, u"+"));
    EXPECT_TRUE(tree->SetCellString(s, 0, u"name column"));
    EXPECT_EQ(stopped.standIns.calls, std::vector<std::string>{"set(3, s, next one)"});
    EXPECT_EQ(vrextest::U8(tree->ItemOfRow(s)->value), "\"next one\"");
    EXPECT_EQ(beeps, 1) << "the refused text";
    nubraui::ui::SetBeepFunction(nullptr);
}

TEST(VariablesPanel, TheDisplayOptionsAreStoredAndSent)
{
    using kestoprocore::KSPreferences;
    const char16_t* keys[] = {u"Show Consts", u"Show Statics", u"Show Inaccessible Members", u"Show Hexadecimal",
                              u"Show Qualified Names"};
    int saved[5];
    for (int i = 0; i < 5; ++i)
        saved[i] = KSPreferences::GetProfileInt(u"Debugger", keys[i], -1);
    // Constants and hexadecimal on (any non-zero value), the rest off.
    const int stored[5] = {7, 0, 0, 1, 0};
    for (int i = 0; i < 5; ++i)
        KSPreferences::WriteProfileInt(u"Debugger", keys[i], stored[i]);
    EXPECT_EQ(kestoauth::VariablesController::GetDisplayFlags(), 4 + 1);

    {
        Stopped stopped;
        VariablesPanel& panel = stopped.panel;
        ASSERT_TRUE(panel.BuildControls(vrextest::PanelLayout("variablespanel")));
        pellowhost::FlyoutMenu menu;
        panel.PopulateFlyoutMenu(menu);
        std::string items;
        for (const auto& item : menu.items)
            items += item.command == 0 ? std::string("|")
                                       : std::to_string(item.command) + (item.checked ? "*" : "") + " ";
        EXPECT_EQ(items, "33706* 33707 33708 |33717* 33709 |");
        EXPECT_EQ(vrextest::U8(menu.items[0].text), "Show Constants");

        EXPECT_FALSE(panel.DoFlyoutMenuCommand(VariablesPanel::kShowStatics));
        EXPECT_FALSE(panel.DoFlyoutMenuCommand(VariablesPanel::kShowHexadecimal));
        EXPECT_FALSE(panel.DoFlyoutMenuCommand(4242));
        EXPECT_EQ(stopped.standIns.calls, (std::vector<std::string>{"flag(8, on)", "flag(1, off)"}));
        EXPECT_EQ(KSPreferences::GetProfileInt(u"Debugger", u"Show Statics", -1), 1);
        EXPECT_EQ(KSPreferences::GetProfileInt(u"Debugger", u"Show Hexadecimal", -1), 0);
        EXPECT_EQ(kestoauth::VariablesController::GetDisplayFlags(), 4 + 8);
    }
    for (int i = 0; i < 5; ++i)
        KSPreferences::WriteProfileInt(u"Debugger", keys[i], saved[i] < 0 ? (i == 2 || i == 4 ? 1 : 0) : saved[i]);

    // The factory builds the panel for its id once it is registered.
    kestoauth::RegisterVariablesPanel();
    EXPECT_TRUE(pellowhost::PanelFactory::HasPanelClass(VariablesPanel::kPanelID));
    kestoauth::UnregisterVariablesPanel();
}

} // namespace

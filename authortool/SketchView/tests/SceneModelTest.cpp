// The scene model over a stage view: counting and numbering past trashed
// pages, the walks and searches, names for copies, and the rename, move,
// duplicate and delete edits with the undo steps they record.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SketchView/SceneModel.h"
#include "AppFramework/SketchDoc.h"
#include "History/TransactionDescriptor.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "SceneDocument.h"
#include "SketchViewFixture.h"
#include "ObjectStore/PageClipboard.h"
#include "XKSBinding/XKSClipboardUtilities.h"
#include "mivrel/Exceptions.h"
#include "nubraui/ui/Input.h"


namespace {

using namespace sketchviewtest;
using kestoauth::SceneModel;

// Stands in for the master alert handler while it lives, recording each alert and replying with
// `answer`. The destructor puts the former handler back, so nested logs must end in reverse order.
class AlertLog : public kestoprocore::alerts::AlertHandler {
public:
    AlertLog() { m_previous = kestoprocore::alerts::InstallMasterAlertHandler(this); }
    ~AlertLog() override { kestoprocore::alerts::InstallMasterAlertHandler(m_previous); }
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned flags) override
    {
        shown.push_back(CString(text.c_str()).ToUtf8());
        // The parameter hides the member of the same name, hence `this->`.
        this->flags.push_back(flags);
        return answer;
    }
    std::vector<std::string> shown;
    std::vector<unsigned> flags;
    // The reply for each alert until a test changes it; the delete test sets 2 for Cancel.
    int answer = 1;

private:
    kestoprocore::alerts::AlertHandler* m_previous;
};

// The scene document with a model on its view.
struct SceneDoc : SceneDocument {
    // As a member of the derived struct, the model is destroyed before the base's destructor takes
    // the added pages apart.
    SceneModel model;

    // The model reaches the document through this view; a model without one reports no scenes.
    SceneDoc()
    {
        view.SetPage(&d.scene);
        model.SetSketchView(&view);
    }
    // Builds the page directly and not through the model, so a test can set up any names, even
    // ones the model would refuse.
    CDocumentPage* Add(const char16_t* name, bool trashed = false) { return AddScene(name, trashed); }
    // The scene names in play order.
    std::string Order() const
    {
        // The walk passes over trashed pages, so they don't appear in the result.
        std::string out;
        for (CDocumentPage* p = SceneModel::FirstDocPage(&d.doc); p; p = SceneModel::NextDocPage(p))
            out += (out.empty() ? "" : ",") + p->GetName().ToUtf8();
        return out;
    }
    // The edit types of the undo steps as text; the size of the list tells how many steps there
    // are. The redo list is fetched because the call needs it, and dropped.
    std::vector<std::string> Steps() const
    {
        std::vector<TransactionDescriptor> undo, redo;
        int32_t out = 0;
        d.doc.GetUndoDescriptors(undo, redo, out);
        std::vector<std::string> names;
        for (const TransactionDescriptor& step : undo)
            names.push_back(std::to_string(step.GetEditType()));
        return names;
    }
};

// `present` must hold at least one name: the first relabels the scene the document starts with,
// the others are added after it. FindUniqueName changes the text in place.
std::string CopyOf(const std::vector<const char16_t*>& present, const char16_t* name)
{
    SceneDoc s;
    s.d.scene.SetLabel(present[0]);
    for (size_t i = 1; i < present.size(); ++i)
        s.Add(present[i]);
    CString text(name);
    s.model.FindUniqueName(text);
    return text.ToUtf8();
}

TEST(SceneModel, CopyNames)
{
    // An existing copy ending is replaced, not added to: "Scene 1 copy" with "copy 2" present
    // gives "Scene 1 copy 3". The number is one above the highest found, case is ignored, and a
    // number without the copy text, as in "Scene 12", belongs to the name.
    struct Case {
        std::vector<const char16_t*> present;
        const char16_t* name;
        const char* expected;
    } cases[] = {
        {{u"Scene 1"}, u"Scene 1", "Scene 1 copy"},
        {{u"Scene 1", u"Scene 1 copy"}, u"Scene 1", "Scene 1 copy 2"},
        {{u"Scene 1", u"Scene 1 copy", u"Scene 1 copy 2"}, u"Scene 1 copy", "Scene 1 copy 3"},
        {{u"Scene 1", u"Scene 1 copy", u"Scene 1 copy 2", u"Scene 1 copy 3"}, u"Scene 1 copy 3", "Scene 1 copy 4"},
        {{u"Scene 12"}, u"Scene 12", "Scene 12 copy"},
        {{u"Scene 1 copy2"}, u"Scene 1 copy2", "Scene 1 copy 3"},
        {{u"Scene 1", u"SCENE 1 COPY"}, u"Scene 1", "Scene 1 copy 2"},
        {{u"Test Scene"}, u"Test Scene", "Test Scene copy"},
        {{u"Test Scene", u"Test Scene copy"}, u"Test Scene", "Test Scene copy 2"},
        {{u"Test Scene", u"Test Scene copy", u"Test Scene copy 2"}, u"Test Scene", "Test Scene copy 3"},
        {{u"Test Scene", u"Test Scene copy", u"Test Scene copy 2", u"Test Scene copy 3"}, u"Test Scene copy 2",
         "Test Scene copy 4"},
        // A number after the copy text that is not glued to blanks alone.
        {{u"Scene 1", u"Scene 1 copy 7b"}, u"Scene 1", "Scene 1 copy 8"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CopyOf(c.present, c.name), c.expected) << CString(c.name).ToUtf8();
}

TEST(SceneModel, TrashedScenesAreNeitherCountedNumberedFoundNorNamedAgainst)
{
    SceneDoc s;
    EXPECT_EQ(s.model.NumScenes(), 1);
    EXPECT_EQ(SceneModel::PrevDocPage(&s.d.doc, &s.d.scene), nullptr);
    // With null as the page the walk back starts from the end, so it gives a scene and not null.
    EXPECT_EQ(SceneModel::PrevDocPage(&s.d.doc, nullptr), &s.d.scene);
    EXPECT_EQ(SceneModel::NextDocPage(&s.d.scene), nullptr);

    // The trashed page lies between the two scenes, so the walks in both directions have to step
    // over it.
    CDocumentPage* gone = s.Add(u"Scene 1 copy", true);
    CDocumentPage* two = s.Add(u"Scene 2");
    EXPECT_EQ(s.model.NumScenes(), 2);
    EXPECT_EQ(s.model.GetSceneNumber(gone), -1);
    // Numbers start at 0 and skip the trash: this is the third page but scene number 1.
    EXPECT_EQ(s.model.GetSceneNumber(two), 1);
    EXPECT_EQ(s.model.GetSceneNumber(nullptr), -1);
    EXPECT_EQ(SceneModel::NextDocPage(&s.d.scene), two);
    EXPECT_EQ(SceneModel::PrevDocPage(&s.d.doc, two), &s.d.scene);
    EXPECT_EQ(SceneModel::FindDocPage(&s.d.doc, u"scene 1 COPY"), nullptr);
    // Were the trashed page counted, the answer would be "Scene 1 copy 2".
    CString name(u"Scene 1");
    s.model.FindUniqueName(name);
    EXPECT_EQ(name.ToUtf8(), "Scene 1 copy");
    // The trashed scene's name is free to take.
    AlertLog alerts;
    EXPECT_TRUE(s.model.RenameScene(two, u"Scene 1 copy"));
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_EQ(two->GetName().ToUtf8(), "Scene 1 copy");

    // Without a view there is nothing.
    SceneModel none;
    EXPECT_EQ(none.NumScenes(), 0);
    EXPECT_EQ(none.GetSceneNumber(&s.d.scene), -1);
    EXPECT_EQ(SceneModel::FirstDocPage(nullptr), nullptr);
    EXPECT_EQ(SceneModel::GetDocPageNumber(nullptr, &s.d.scene), -1);
}

TEST(SceneModel, FindingScenesByNameAndByStorageName)
{
    SceneDoc s;
    CDocumentPage* accented = s.Add(u"\u00e9t\u00e9");
    CDocumentPage* gone = s.Add(u"Hidden", true);
    gone->SetStreamName(u"P 9 9");
    s.d.scene.SetStreamName(u"P 1 1");
    EXPECT_EQ(SceneModel::FindDocPage(&s.d.doc, u"scene 1"), &s.d.scene);
    // Case is ignored, but blanks count: one at the end is enough to miss.
    EXPECT_EQ(SceneModel::FindDocPage(&s.d.doc, u"Scene 1 "), nullptr);
    EXPECT_EQ(SceneModel::FindDocPage(&s.d.doc, u"\u00e9t\u00e9"), accented);
    // Ignoring case doesn't extend to the accented letters here.
    EXPECT_EQ(SceneModel::FindDocPage(&s.d.doc, u"\u00c9T\u00c9"), nullptr);
    EXPECT_EQ(SceneModel::FindDocPage(nullptr, u"Scene 1"), nullptr);
    // The search by storage name passes trashed pages too, and falls back on
    // the start.
    EXPECT_EQ(SceneModel::FindPageByName(u"P 9 9", &s.d.scene), gone);
    EXPECT_EQ(SceneModel::FindPageByName(u"P 1 1", &s.d.scene), &s.d.scene);
    // The search runs forward from the given page, so the earlier "P 1 1" isn't reached and the
    // start comes back. A caller can't tell this from a match on the start itself.
    EXPECT_EQ(SceneModel::FindPageByName(u"P 1 1", accented), accented);
    EXPECT_EQ(SceneModel::FindPageByName(u"no such", accented), accented);
}

TEST(SceneModel, RenamesAreOneStepUnlessNothingChangesOrTheNameIsTaken)
{
    // True means the name was not refused, not that it changed: an empty or equal name gives true
    // and no step. "SCENE 1" is a real change, as a scene doesn't clash with itself, while "scene
    // 2" clashes with "Scene 2" despite the case. Blanks around a name are kept.
    struct Case {
        const char16_t* name;
        bool result;
        const char* after;
        size_t steps;
        bool message;
    } cases[] = {
        {u"SCENE 1", true, "SCENE 1", 1, false},
        {u"Scene 1", true, "Scene 1", 0, false},
        {u"", true, "Scene 1", 0, false},
        {u"scene 2", false, "Scene 1", 0, true},
        {u" Intro ", true, " Intro ", 1, false},
    };
    for (const Case& c : cases) {
        SceneDoc s;
        s.Add(u"Scene 2");
        // Clears what building the scenes may have recorded, so that Steps() counts the rename
        // alone.
        s.d.doc.FreeTransactions(0);
        AlertLog alerts;
        EXPECT_EQ(s.model.RenameScene(&s.d.scene, c.name), c.result) << CString(c.name).ToUtf8();
        EXPECT_EQ(s.d.scene.GetName().ToUtf8(), c.after);
        const std::vector<std::string> steps = s.Steps();
        // Fatal on a mismatch, because steps[0] is read next.
        ASSERT_EQ(steps.size(), c.steps) << CString(c.name).ToUtf8();
        if (c.steps)
            EXPECT_EQ(steps[0], "264");
        EXPECT_EQ(alerts.shown.size(), c.message ? 1u : 0u);
        if (c.message)
            EXPECT_EQ(alerts.shown[0], "That name is already being used. Please enter a unique name.");
        if (c.steps) {
            s.view.HandleEditUndo();
            EXPECT_EQ(s.d.scene.GetName().ToUtf8(), "Scene 1") << "undo brings the old name back";
        }
    }
}

TEST(SceneModel, MovesRecordAStepOnlyWhenTheSceneIsNotAlreadyThere)
{
    // A before B records nothing although the trashed page lies between them. Moving B before
    // itself leaves the order alone but does record a step.
    struct Case {
        int page;
        int before;  // -1: to the end
        const char* order;
        size_t steps;
    } cases[] = {
        {0, 1, "A,B,C", 0},
        {2, -1, "A,B,C", 0},
        {1, 1, "A,B,C", 1},
        {0, -1, "B,C,A", 1},
        {2, 0, "C,A,B", 1},
        {0, 2, "B,A,C", 1},
    };
    for (const Case& c : cases) {
        SceneDoc s;
        s.d.scene.SetLabel(u"A");
        s.Add(u"Gone", true);
        s.Add(u"B");
        s.Add(u"C");
        s.d.doc.FreeTransactions(0);
        // The indexes of the table count scenes, not pages, so the array is filled by the walk
        // that skips the trashed "Gone".
        CDocumentPage* scenes[3] = {&s.d.scene, SceneModel::NextDocPage(&s.d.scene), nullptr};
        scenes[2] = SceneModel::NextDocPage(scenes[1]);
        s.model.MoveScene(scenes[c.page], c.before < 0 ? nullptr : scenes[c.before]);
        EXPECT_EQ(s.Order(), c.order) << c.page << " before " << c.before;
        const std::vector<std::string> steps = s.Steps();
        ASSERT_EQ(steps.size(), c.steps) << c.page << " before " << c.before;
        if (c.steps) {
            EXPECT_EQ(steps[0], "266");
            s.view.HandleEditUndo();
            EXPECT_EQ(s.Order(), "A,B,C") << "undo puts it back";
        }
    }
}

TEST(SceneModel, DuplicateAndPromptedDelete)
{
    // Installed for DuplicateScene, and emptied again by the local struct's destructor, which also
    // runs when an ASSERT leaves the test early.
    XKSClipboardUtilities::InstallClipboardDocumentServices();
    struct Uninstall {
        ~Uninstall() { SetClipboardDocumentServices({}); }
    } uninstall;
    SceneDoc s;
    CDocumentPage* two = s.Add(u"Scene 2");
    CDocumentPage* copy = s.model.DuplicateScene(two);
    ASSERT_NE(copy, two);
    EXPECT_EQ(s.Order(), "Scene 1,Scene 2,Scene 2 copy");
    EXPECT_EQ(s.model.DuplicateScene(nullptr), nullptr);
    s.view.HandleEditUndo();
    EXPECT_EQ(s.Order(), "Scene 1,Scene 2") << "undo takes the copy away";
    // `copy` is used again below, so the redo has to bring back the same page object, not a new
    // one.
    s.view.HandleEditRedo();
    EXPECT_EQ(s.Order(), "Scene 1,Scene 2,Scene 2 copy");

    AlertLog alerts;
    alerts.answer = 2;
    EXPECT_FALSE(s.model.DeleteScenePrompted(copy));
    EXPECT_EQ(s.Order(), "Scene 1,Scene 2,Scene 2 copy") << "Cancel keeps the scene";
    ASSERT_EQ(alerts.flags.size(), 1u);
    EXPECT_EQ(alerts.flags[0], 0x31u);
    // The reply is still 2, Cancel, so a prompt would keep the scene; it goes only because no
    // prompt is shown. The key state is shared, so the modifiers are set back to 0 afterwards.
    nubraui::ui::ScriptedKeyState::Get().SetModifiers(nubraui::ui::kModCommand);
    EXPECT_TRUE(s.model.DeleteScenePrompted(copy));
    nubraui::ui::ScriptedKeyState::Get().SetModifiers(0);
    EXPECT_EQ(alerts.shown.size(), 1u) << "Command skips the prompt";
    EXPECT_EQ(s.Order(), "Scene 1,Scene 2");

    SceneModel none;
    EXPECT_FALSE(none.DeleteScenePrompted(two));
    EXPECT_FALSE(none.SelectScene(two));
    EXPECT_TRUE(s.model.SelectScene(two));
    EXPECT_EQ(s.view.GetPage(), two);
}

TEST(SceneModel, AHundredScenesAddedToOne)
{
    SceneDoc s;
    for (int i = 0; i < 100; ++i)
        s.model.AddScene();
    EXPECT_EQ(s.model.NumScenes(), 101);
    // Each scene goes after the shown one and is then shown itself, so they form a chain, and the
    // last of 101 has number 100. Were the view to stay on the first scene, its number would be 0.
    EXPECT_EQ(s.model.GetSceneNumber(s.view.GetPage()), 100) << "each new scene is shown, after the one shown before";
}

}  // namespace

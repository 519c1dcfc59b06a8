// The target records a document gives: named and unnamed clips through the
// symbols' timelines, buttons, graphics left out (with what they hold), one
// record per name in a timeline; the calling object's path and the relative
// and absolute paths built from it.
#include <gtest/gtest.h>

#include "Dialogs/TargetModel.h"
#include "Dialogs/tests/AlertTestSupport.h"
#include "ObjectStore/tests/SymbolFixture.h"

namespace {

using tarvel::model::CTargetRec;
using tarvel::model::TargetItem;
using tarvel::model::TellTargetIlskDialogModel;

class TargetRecordTest : public ::testing::Test {
protected:
    // An instance of `page` with a behaviour (0 graphic, 1 button, 2 clip)
    // and a name, in the first keyframe of `timeline` (the scene's by default).
    CPicSymbol* Put(CDocumentPage* page, int behavior, const char16_t* name, CDocumentPage* timeline = nullptr)
    {
        CPicSymbol* instance = nullptr;
        if (timeline) {
            instance = new CPicSymbol(false);
            timeline->GetContent()->GetFirstChild()->GetFirstChild()->AddChild(instance, CPicObj::kLast);
            instance->Attach(page);
        } else {
            instance = doc.Place(page);
        }
        instance->SetBehavior(behavior);
        if (*name)
            instance->SetInstanceName(CString(name));
        return instance;
    }
    void Fill(TellTargetIlskDialogModel& model, CTargetRec* record, TargetItem* parent)
    {
        TargetItem* item = model.AddItem(parent, record);
        for (const auto& child : record->GetChildren())
            Fill(model, child.get(), item);
    }
    std::vector<std::u16string> Rows(TellTargetIlskDialogModel& model)
    {
        std::vector<std::u16string> rows;
        for (TargetItem* item : model.GetItems())
            rows.push_back(item->GetLabel(0));
        return rows;
    }
    TargetItem* Item(TellTargetIlskDialogModel& model, const std::u16string& label)
    {
        for (TargetItem* item : model.GetItems())
            if (item->GetLabel(0) == label)
                return item;
        return nullptr;
    }

    symboltest::SymbolDocument doc;
};

TEST_F(TargetRecordTest, TheDocumentsClipsAndButtonsAreListedThroughTheirTimelines)
{
    doc.Begin();
    CDocumentPage* s1 = doc.AddSymbol(1, {5});
    CDocumentPage* s2 = doc.AddSymbol(2, {5});
    CDocumentPage* s3 = doc.AddSymbol(3, {5});
    CDocumentPage* s4 = doc.AddSymbol(4, {5});
    CPicSymbol* outer = Put(s1, 2, u"outer");
    Put(s1, 2, u"outer");                  // the same name again: one record
    CPicSymbol* button = Put(s4, 1, u"btn");
    Put(s3, 0, u"");                       // a graphic: neither it nor its clip
    Put(s4, 2, u"hidden", s3);
    CPicSymbol* unnamed = Put(s2, 2, u"", s1);
    Put(s2, 2, u"", s1);                   // unnamed of one symbol: one record
    CPicSymbol* deep = Put(s4, 2, u"deep", s2);
    doc.End();

    CString path;
    TellTargetIlskDialogModel model(path, &doc.doc);
    Fill(model, &model.GetRootRecord(), nullptr);
    EXPECT_EQ(Rows(model), (std::vector<std::u16string>{u"root", u"btn", u"outer", u"  (Symbol 2)", u"deep"}));
    EXPECT_EQ(Item(model, u"btn")->GetRecord()->GetKind(), CTargetRec::kButton);
    EXPECT_EQ(Item(model, u"deep")->GetRecord()->GetKind(), CTargetRec::kMovieClip);
    EXPECT_EQ(Item(model, u"deep")->GetRecord()->GetObject(), deep);
    CTargetRec* unnamedRecord = Item(model, u"  (Symbol 2)")->GetRecord();
    EXPECT_EQ(unnamedRecord->GetObject(), unnamed);
    EXPECT_FALSE(unnamedRecord->IsNamed());
    const std::u16string hash = unnamedRecord->GetPathComponent();
    ASSERT_EQ(hash.rfind(u"##", 0), 0u);

    // Paths from each calling object: none (a scene frame), a clip, a clip
    // inside an unnamed one, a button.
    struct Case {
        CPicObj* calling;
        std::u16string callingPath, target;
        int mode;
        std::u16string expected;
    };
    const std::vector<Case> cases = {
        {nullptr, u"", u"deep", TellTargetIlskDialogModel::kRelative, u"this.outer." + hash + u".deep"},
        {nullptr, u"", u"root", TellTargetIlskDialogModel::kRelative, u"this"},
        {nullptr, u"", u"deep", TellTargetIlskDialogModel::kAbsolute, u"Object(root).outer." + hash + u".deep"},
        {nullptr, u"", u"root", TellTargetIlskDialogModel::kAbsolute, u"Object(root)"},
        {outer, u"outer.", u"outer", TellTargetIlskDialogModel::kRelative, u"this"},
        {outer, u"outer.", u"deep", TellTargetIlskDialogModel::kRelative, u"this." + hash + u".deep"},
        {outer, u"outer.", u"btn", TellTargetIlskDialogModel::kRelative, u"Object(this.parent).btn"},
        {outer, u"outer.", u"root", TellTargetIlskDialogModel::kRelative, u"Object(this.parent)"},
        {deep, u"outer." + hash + u".deep.", u"btn", TellTargetIlskDialogModel::kRelative,
         u"Object(this.parent.parent.parent).btn"},
        {button, u"btn.", u"outer", TellTargetIlskDialogModel::kRelative, u"Object(this).outer"},
        {doc.content, u"", u"outer", TellTargetIlskDialogModel::kRelative, u"this.outer"},
    };
    for (const Case& c : cases) {
        model.SetCallingObject(c.calling);
        EXPECT_EQ(model.GetPathForCallingObj().Str(), c.callingPath);
        model.m_mode = c.mode;
        model.UpdateSelectedItem(Item(model, c.target));
        EXPECT_EQ(path.Str(), c.expected) << CString(c.target).ToUtf8() << " mode " << c.mode;
    }

    // An absolute path through the unnamed clip asks for names and keeps
    // the path it had.
    alerttest::BoxDriver boxes;
    model.SetCallingObject(nullptr);
    model.GetPathForCallingObj();
    model.m_mode = TellTargetIlskDialogModel::kAbsolute;
    model.UpdateSelectedItem(Item(model, u"outer"));
    model.m_selectedItem = Item(model, u"deep");
    EXPECT_FALSE(model.UpdateTargetPath(true));
    EXPECT_EQ(path, CString(u"Object(root).outer"));
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text, u"All objects in path require instance names.");
}

TEST_F(TargetRecordTest, ASymbolHoldingItselfIsNotWalkedInsideItself)
{
    doc.Begin();
    CDocumentPage* s1 = doc.AddSymbol(1, {5});
    Put(s1, 2, u"a");
    Put(s1, 2, u"self", s1);
    doc.End();
    CString path;
    TellTargetIlskDialogModel model(path, &doc.doc);
    Fill(model, &model.GetRootRecord(), nullptr);
    EXPECT_EQ(Rows(model), (std::vector<std::u16string>{u"root", u"a", u"self"}));
}

} // namespace

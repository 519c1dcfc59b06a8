// What a right click on the stage selects and which menu it names, and the
// guide snapping and view options beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/PenTool.h"
#include "DrawingTools/GESTURE.h"
#include "DrawingTools/TextTool.h"
#include "DrawingTools/ToolManager.h"
#include "FontManagement/FontManagerBase.h"
#include "Geometry/DrawingAssistant.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/GuideLine.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/TextStyle.h"
#include "Preferences/KSPreferences.h"
#include "SketchViewFixture.h"

namespace {

using namespace sketchviewtest;

struct MenuPrepScene {
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    TestSketchView view;
    // A drawing object that the clicks hit, never selected beforehand.
    CPicShape* target = AddDrawing(SRECT{1000, 3000, 1000, 3000});
    MenuPrepScene()
    {
        gAssistant.Update();
        layer->SetCurrent();
        view.SetPage(&d.scene);
        view.Zoom(3277, nullptr);
    }
    ~MenuPrepScene()
    {
        CKestoToolManager* tools = CKestoToolManager::GetInstance();
        tools->SetTool(tools->Gesture(), 0, 0, 0);
        view.SetEditedText(nullptr);
    }
    CPicShape* AddDrawing(SRECT r)
    {
        auto* box = new CPicShape(false);
        frame->AddChild(box, CPicObj::kLast);
        AddFilledRect(box, r, kRed);
        box->SetObjectBits(CPicShape::kDrawingObject);
        return box;
    }
    CPicSymbol* AddInstance()
    {
        auto* instance = new CPicSymbol(false);
        frame->AddChild(instance, CPicObj::kLast);
        return instance;
    }
    CPicText* AddText(bool editable)
    {
        auto* text = new CPicText(false);
        if (editable)
            text->editFlags |= CPicText::kEditable;
        frame->AddChild(text, CPicObj::kLast);
        return text;
    }
    CPicShape* AddGroup()
    {
        auto* group = new CPicShape(false);
        frame->AddChild(group, CPicObj::kLast);
        auto* inner = new CPicShape(false);
        group->AddChild(inner, CPicObj::kLast);
        AddFilledRect(inner, SRECT{5000, 6000, 5000, 6000}, kRed);
        inner->SetObjectBits(CPicShape::kDrawingObject);
        return group;
    }
    nubraui::ui::PointF DeviceOf(SPOINT twips)
    {
        const SPOINT p = view.OnScreen(twips);
        return nubraui::ui::PointF{static_cast<float>(p.x), static_cast<float>(p.y)};
    }
    int Steps()
    {
        std::vector<TransactionDescriptor> undo, redo;
        int32_t out = 0;
        d.doc.GetUndoDescriptors(undo, redo, out);
        return static_cast<int>(undo.size());
    }
    // The name of the last step of the history (there is one).
    CString LastStepName()
    {
        std::vector<TransactionDescriptor> undo, redo;
        int32_t out = 0;
        d.doc.GetUndoDescriptors(undo, redo, out);
        CString name;
        if (!undo.empty())
            undo.back().GetUserString(name);
        return name;
    }
};

// With the pen tool nothing taps, so the menu follows the selection made
// beforehand; the click lands on the unselected drawing object.
TEST(SketchViewContextMenu, TheSelectedKindsNameTheMenu)
{
    const struct {
        const char* what;
        std::function<void(MenuPrepScene&)> select;
        const char16_t* menu;
    } cases[] = {
        {"a drawing object", [](MenuPrepScene& s) { s.AddDrawing(SRECT{4000, 4400, 0, 400})->Select(true, true); },
         u"cmSketchviewShape"},
        {"a group", [](MenuPrepScene& s) { s.AddGroup()->Select(true, true); }, u"cmSketchviewGroup"},
        {"one instance", [](MenuPrepScene& s) { s.AddInstance()->Select(true, true); }, u"cmSketchviewButton"},
        {"two instances",
         [](MenuPrepScene& s) {
             s.AddInstance()->Select(true, true);
             s.AddInstance()->Select(true, true);
         },
         u"cmSketchviewSymbol"},
        {"a drawing object and an instance",
         [](MenuPrepScene& s) {
             s.AddDrawing(SRECT{4000, 4400, 0, 400})->Select(true, true);
             s.AddInstance()->Select(true, true);
         },
         u"cmSketchviewSymbol"},
        {"a static text", [](MenuPrepScene& s) { s.AddText(false)->Select(true, true); }, u"cmSketchviewText"},
        {"an input text", [](MenuPrepScene& s) { s.AddText(true)->Select(true, true); }, u"cmSketchviewText"},
        {"a text being edited, beside a selected instance",
         [](MenuPrepScene& s) {
             s.AddInstance()->Select(true, true);
             s.view.SetEditedText(s.AddText(false));
         },
         u"cmSketchviewTextActive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MenuPrepScene s;
        CKestoToolManager* tools = CKestoToolManager::GetInstance();
        tools->SetTool(tools->Pen(), 0, 0, 0);
        c.select(s);
        EXPECT_EQ(s.view.DoContextMenuPrep(s.DeviceOf(SPOINT{2000, 2000})), c.menu);
        EXPECT_FALSE(s.target->IsSelected());
    }
}

// The selection tool and the free transform tool select what the click
// hits; a click on nothing deselects in one "Select None" step.
TEST(SketchViewContextMenu, TheClickSelectsWhatItHitsOrDeselectsAsOneStep)
{
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    for (TOOL* tool : {static_cast<TOOL*>(tools->Gesture()), static_cast<TOOL*>(tools->FreeXform())}) {
        MenuPrepScene s;
        tools->SetTool(tool, 0, 0, 0);
        CPicSymbol* other = s.AddInstance();
        other->Select(true, true);
        EXPECT_EQ(s.view.DoContextMenuPrep(s.DeviceOf(SPOINT{2000, 2000})), u"cmSketchviewShape");
        EXPECT_TRUE(s.target->IsSelected());
        EXPECT_FALSE(other->IsSelected());

        const int before = s.Steps();
        EXPECT_EQ(s.view.DoContextMenuPrep(s.DeviceOf(SPOINT{9000, 7000})), u"cmSketchviewDefault");
        EXPECT_FALSE(s.target->IsSelected());
        ASSERT_EQ(s.Steps(), before + 1);
        const CString name = s.LastStepName();
        EXPECT_EQ(name, CString(u"Select None"));
    }
}

// Only guides strictly closer than the distance snap; each axis on its own.
TEST(SketchViewContextMenu, GuidesSnapOnlyStrictlyWithinTheDistance)
{
    MenuPrepScene s;
    CGuideLine vertical(true, 1000), horizontal(false, 2000);
    s.d.content->AddGuide(vertical);
    s.d.content->AddGuide(horizontal);
    const struct {
        SPOINT in;
        int distance;
        bool moved;
        SPOINT out;
    } cases[] = {
        {{1010, 5000}, 10, false, {1010, 5000}},
        {{1010, 5000}, 11, true, {1000, 5000}},
        {{990, 1991}, 10, true, {990, 2000}},
        {{991, 1990}, 10, true, {1000, 1990}},
        {{3000, 3000}, 10, false, {3000, 3000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << " within " << c.distance);
        SPOINT p = c.in;
        EXPECT_EQ(s.view.SnapToGuide(&p, c.distance), c.moved);
        EXPECT_EQ(p.x, c.out.x);
        EXPECT_EQ(p.y, c.out.y);
    }
}

// Each switch twice gives the document and the stored default back; the
// stored key is the one a new document reads.
TEST(SketchViewContextMenu, SnapSwitchesTwiceRestoreTheDocumentAndThePreference)
{
    using kestoprocore::KSPreferences;
    MenuPrepScene s;
    const struct {
        const char16_t* key;
        std::function<void(CSketchView&)> toggle;
        std::function<bool(CSketchDoc&)> state;
    } cases[] = {
        {u"Snap Grid", [](CSketchView& v) { v.OnSnapToGrid(); }, [](CSketchDoc& d) { return d.GetSnapToGrid(); }},
        {u"Snap Guides", [](CSketchView& v) { v.OnSnapToGuides(); }, [](CSketchDoc& d) { return d.GetSnapToGuides(); }},
        {u"Snap Pixel", [](CSketchView& v) { v.OnSnapToPixel(); }, [](CSketchDoc& d) { return d.GetSnapToPixels() != 0; }},
        {u"Snap Align", [](CSketchView& v) { v.OnSnapAlign(); }, [](CSketchDoc& d) { return d.GetSnapAlign(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.key).ToUtf8());
        const bool first = c.state(s.d.doc);
        c.toggle(s.view);
        EXPECT_NE(c.state(s.d.doc), first);
        EXPECT_EQ(KSPreferences::GetProfileInt(u"GridGuide", c.key, -1), first ? 0 : 1);
        CSketchDoc fresh;
        fresh.LoadDefaults();
        EXPECT_EQ(c.state(fresh), !first);
        c.toggle(s.view);
        EXPECT_EQ(c.state(s.d.doc), first);
        EXPECT_EQ(KSPreferences::GetProfileInt(u"GridGuide", c.key, -1), first ? 1 : 0);
    }
}

// The keys an earlier edition kept the grid's and guides' snapping under
// are read once into the keys of now; afterwards only those count.
TEST(SketchViewContextMenu, TheOldSnapKeysAreReadOnceIntoTheNewOnes)
{
    using kestoprocore::KSPreferences;
    // The keys as they were, given back at the end (-2: not there; a new
    // document then reads them as it would without them).
    const char16_t* keys[] = {u"Grid Snap", u"Guides Snap", u"Snap Grid", u"Snap Guides", u"Snap Keys Moved"};
    std::vector<int> before;
    for (const char16_t* key : keys)
        before.push_back(KSPreferences::GetProfileInt(u"GridGuide", key, -2));
    // Stale new keys (an earlier Save Default) and newer old ones.
    KSPreferences::WriteProfileInt(u"GridGuide", u"Snap Keys Moved", 0);
    KSPreferences::WriteProfileInt(u"GridGuide", u"Snap Grid", 0);
    KSPreferences::WriteProfileInt(u"GridGuide", u"Snap Guides", 1);
    KSPreferences::WriteProfileInt(u"GridGuide", u"Grid Snap", 1);
    KSPreferences::WriteProfileInt(u"GridGuide", u"Guides Snap", 0);
    CSketchDoc first;
    first.LoadDefaults();
    EXPECT_TRUE(first.GetSnapToGrid());
    EXPECT_FALSE(first.GetSnapToGuides());
    EXPECT_EQ(KSPreferences::GetProfileInt(u"GridGuide", u"Snap Grid", -1), 1);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"GridGuide", u"Snap Guides", -1), 0);
    // Read once: a later value of an old key no longer counts.
    KSPreferences::WriteProfileInt(u"GridGuide", u"Grid Snap", 0);
    CSketchDoc second;
    second.LoadDefaults();
    EXPECT_TRUE(second.GetSnapToGrid());
    const int fresh[] = {0, 1, 0, 1, 1};
    for (size_t i = 0; i < std::size(keys); ++i)
        KSPreferences::WriteProfileInt(u"GridGuide", keys[i], before[i] == -2 ? fresh[i] : before[i]);
}

// Hide edges flips without a redraw when nothing is selected, and redraws
// the selection otherwise.
TEST(SketchViewContextMenu, HideEdgesRedrawsOnlyASelection)
{
    MenuPrepScene s;
    s.view.ValidateBufferRect();
    ASSERT_TRUE(InvalidEmpty(s.view));
    s.view.OnHideEdges();
    EXPECT_TRUE(s.view.HideEdges());
    EXPECT_TRUE(InvalidEmpty(s.view));
    s.target->Select(true, true);
    s.view.ValidateBufferRect();
    s.view.OnHideEdges();
    EXPECT_FALSE(s.view.HideEdges());
    EXPECT_FALSE(InvalidEmpty(s.view));
}

// Text > Scrollable: three selected dynamic fields of which one does not
// scroll all scroll, then none do, one step each; an edited static field
// opens its step and changes nothing.
TEST(SketchViewContextMenu, ScrollableMakesAllSelectedFieldsScrollThenNone)
{
    MenuPrepScene s;
    std::vector<CPicText*> texts;
    for (int i = 0; i < 3; ++i) {
        texts.push_back(s.AddText(true));
        texts.back()->scrollable = i == 1 ? 0 : 1;
        texts.back()->Select(true, true);
    }
    CPicText* fixed = s.AddText(false);
    fixed->Select(true, true);
    bool checked = true;
    EXPECT_TRUE(s.view.ScrollingModeState(&checked));
    EXPECT_FALSE(checked);
    for (bool expected : {true, false}) {
        SCOPED_TRACE(expected);
        const int before = s.Steps();
        s.view.OnScrollingMode();
        EXPECT_EQ(s.Steps(), before + 1);
        for (CPicText* text : texts)
            EXPECT_EQ(text->ScrollingMode(), expected);
        EXPECT_EQ(fixed->scrollable, 0);
        s.view.ScrollingModeState(&checked);
        EXPECT_EQ(checked, expected);
    }
    s.d.doc.Undo();
    for (CPicText* text : texts)
        EXPECT_TRUE(text->ScrollingMode());

    for (CPicText* text : texts)
        text->Select(false, true);
    fixed->Select(false, true);
    s.view.SetEditedText(fixed);
    const int before = s.Steps();
    s.view.OnScrollingMode();
    EXPECT_EQ(fixed->scrollable, 0);
    EXPECT_LE(s.Steps(), before + 1);
}

// Text formats on the selected text objects: a size over texts of 12 and
// 18 points is one "Font Size" step after which both agree on it;
// subscript twice returns to normal; without text nothing is recorded.
TEST(SketchViewTextFormat, SizeAndCharacterPositionApplyToAllSelectedTextsAsOneStep)
{
    MenuPrepScene s;
    std::vector<CPicText*> texts;
    for (int points : {12, 18}) {
        CPicText* text = s.AddText(false);
        const std::u16string words = u"Kesto";
        text->InsertValidWideChars(words.c_str(), static_cast<int>(words.size()), text->glyphs[0].styleIndex);
        CTextStyle style;
        style.size = static_cast<uint16_t>(points * 20);
        text->ApplyStyle(&style, CTextStyle::kSize, false);
        text->Select(true, true);
        texts.push_back(text);
    }
    CTextStyle current;
    EXPECT_FALSE(s.view.CurrentTextStyle(current) & CTextStyle::kSize);

    const int before = s.Steps();
    s.view.ApplyTextSize(14);
    ASSERT_EQ(s.Steps(), before + 1);
    const CString name = s.LastStepName();
    EXPECT_EQ(name.ToUtf8().rfind("Font Size", 0), 0u) << name.ToUtf8();
    EXPECT_TRUE(s.view.CurrentTextStyle(current) & CTextStyle::kSize);
    EXPECT_EQ(current.size, 14 * 20);

    for (int expected : {2, 0}) {
        SCOPED_TRACE(expected);
        s.view.ToggleCharacterPosition(2);
        const uint32_t same = s.view.CurrentTextStyle(current);
        EXPECT_TRUE(same & CTextStyle::kCharacterPosition);
        EXPECT_EQ(current.characterPosition, expected);
    }
    s.view.ApplyAlignment(2);
    s.view.CurrentTextStyle(current);
    EXPECT_EQ(current.alignment, 2);

    for (CPicText* text : texts)
        text->Select(false, true);
    EXPECT_FALSE(s.view.HasTextToFormat());
    const int none = s.Steps();
    CTextStyle style;
    s.view.CurrentTextStyle(style);
    const CTextStyle toolStyle = style;
    style.size = 40 * 20;
    EXPECT_FALSE(s.view.ApplyStyle(style, CTextStyle::kSize));
    EXPECT_EQ(s.Steps(), none);
    // The size went to the text tool: new text takes it (set back here).
    EXPECT_EQ(CKestoToolManager::GetInstance()->Text()->GetTextStyle().size, 40 * 20);
    CKestoToolManager::GetInstance()->Text()->ApplyTextStyle(&toolStyle, CTextStyle::kSize, true);
}

// Faux bold over a bold and a plain text makes both bold, again removes it;
// letter spacing moves by half a screen pixel for one selected text only.
TEST(SketchViewTextFormat, FauxBoldAgreesFirstAndLetterSpacingStepsHalfAPixel)
{
    MenuPrepScene s;
    std::vector<CPicText*> texts;
    for (bool bold : {true, false}) {
        CPicText* text = s.AddText(false);
        const std::u16string words = u"Kesto";
        text->InsertValidWideChars(words.c_str(), static_cast<int>(words.size()), text->glyphs[0].styleIndex);
        CTextStyle style;
        style.bold = bold ? 1 : 0;
        text->ApplyStyle(&style, CTextStyle::kBold, false);
        text->Select(true, true);
        texts.push_back(text);
    }
    for (uint8_t expected : {uint8_t{1}, uint8_t{0}}) {
        SCOPED_TRACE(expected);
        s.view.ToggleFauxStyle(CTextStyle::kBold);
        for (CPicText* text : texts) {
            CTextStyle style;
            text->GetStyle(&style, false);
            EXPECT_EQ(style.bold, expected);
        }
    }

    EXPECT_FALSE(s.view.EnableKernMenuItem());
    texts[1]->Select(false, true);
    ASSERT_TRUE(s.view.EnableKernMenuItem());
    const int half = std::max(1, s.view.GetDevicePixelSize() / 2);
    const struct {
        int direction;
        int spacing;
    } steps[] = {{1, half}, {1, 2 * half}, {-1, half}, {0, 0}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.direction);
        s.view.ApplyKern(step.direction);
        CTextStyle style;
        texts[0]->GetStyle(&style, false);
        EXPECT_EQ(style.letterSpacing, step.spacing);
    }
}

// A style applied to a selected text is a step named after what it applies,
// read from the style given: its colour (as the user chose it, red first),
// bold or italic switched on, a link, an indent.
TEST(SketchViewTextFormat, AStyleStepNamesTheValuesOfTheStyleApplied)
{
    struct Case {
        const char* name;
        int mask;
        void (*set)(CTextStyle&);
        const char* step;
    };
    const Case cases[] = {
        {"colour", CTextStyle::kColor, [](CTextStyle& s) { s.color.all = 0xFF00CC33; }, "Fill Color: '#00cc33'"},
        {"bold", CTextStyle::kBold, [](CTextStyle& s) { s.bold = 1; }, "Apply Bold"},
        {"italic", CTextStyle::kItalic, [](CTextStyle& s) { s.italic = 1; }, "Apply Italic"},
        {"link", CTextStyle::kURL, [](CTextStyle& s) { s.url = CString(u"http://example.com/a"); },
         "Text Property: url, http://example.com/a"},
        {"indent", CTextStyle::kIndent, [](CTextStyle& s) { s.indent = 60; }, "Text Property: indent, 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuPrepScene s;
        CPicText* text = s.AddText(false);
        const std::u16string words = u"Kesto";
        text->InsertValidWideChars(words.c_str(), static_cast<int>(words.size()), text->glyphs[0].styleIndex);
        text->Select(true, true);
        CTextStyle style;
        s.view.CurrentTextStyle(style);
        c.set(style);
        const int before = s.Steps();
        EXPECT_TRUE(s.view.ApplyStyle(style, c.mask));
        ASSERT_EQ(s.Steps(), before + 1);
        EXPECT_EQ(s.LastStepName().ToUtf8(), c.step);
    }
}

// A font chosen with nothing selected is the text tool's and records no
// step; with a selected text it is one "Apply Font" step, and the item of
// that face is then the checked one.
TEST(SketchViewTextFormat, AFontGoesToTheSelectedTextsOrOnlyToTheTextTool)
{
    MenuPrepScene s;
    FontaroFontManagerBase* fonts = FontaroFontManagerBase::GetInstance();
    ASSERT_NE(fonts, nullptr);
    CTextTool* tool = CKestoToolManager::GetInstance()->Text();
    const CTextStyle kept = tool->GetTextStyle();
    const uint32_t sans = fonts->GetSansKey();
    // Another face: the first key of a face that is not the sans one.
    uint32_t other = 0;
    for (uint32_t key = fonts->GetFirstKey(); key < fonts->GetNextKey() && !other; ++key)
        if (key != sans && !fonts->IsMenuIDFamily(key) && !fonts->IsMissingFont(key))
            other = key;
    ASSERT_NE(other, 0u);
    const int before = s.Steps();
    s.view.ApplyFontFromMenu(sans);
    EXPECT_EQ(s.Steps(), before);
    EXPECT_EQ(tool->GetTextStyle().StyleGetFontKey(), sans);

    CPicText* text = s.AddText(false);
    const std::u16string words = u"Kesto";
    text->InsertValidWideChars(words.c_str(), static_cast<int>(words.size()), text->glyphs[0].styleIndex);
    text->Select(true, true);
    s.view.ApplyFontFromMenu(other);
    ASSERT_EQ(s.Steps(), before + 1);
    EXPECT_EQ(s.LastStepName().ToUtf8().rfind("Apply Font", 0), 0u) << s.LastStepName().ToUtf8();
    CTextStyle style;
    text->GetStyle(&style, false);
    EXPECT_EQ(style.StyleGetFontKey(), other);
    EXPECT_TRUE(s.view.FontMenuItemChecked(other));
    EXPECT_FALSE(s.view.FontMenuItemChecked(sans));
    tool->ApplyTextStyle(&kept, CTextStyle::kFont, true);
}

// Bold on a family with a real bold face turns the font to that face in
// one "Apply Font" step and again back; a family of one face keeps Bold
// disabled.
TEST(SketchViewTextFormat, BoldChoosesTheFamilysRealFace)
{
    MenuPrepScene s;
    FontaroFontManagerBase* fonts = FontaroFontManagerBase::GetInstance();
    ASSERT_NE(fonts, nullptr);
    CTextTool* tool = CKestoToolManager::GetInstance()->Text();
    const CTextStyle kept = tool->GetTextStyle();
    uint32_t regular = 0, bold = 0;
    for (uint32_t key = fonts->GetFirstKey(); key < fonts->GetNextKey() && !regular; ++key) {
        const FRFontRef face = fonts->IsMenuIDFamily(key) ? FRFontRef() : fonts->GetFontStyleRefFromMenuID(key);
        FRFontRef turned;
        if (face && face->GetStyle() == kFRStyleRegular && fonts->HasSiblings(face) &&
            fonts->FontCanToggleStyle(face, kFRStyleBold, turned) && turned) {
            regular = key;
            bold = fonts->GetFontMenuID(turned);
        }
    }
    if (!regular)
        GTEST_SKIP() << "no font family with a bold face here";
    CPicText* text = s.AddText(false);
    const std::u16string words = u"Kesto";
    text->InsertValidWideChars(words.c_str(), static_cast<int>(words.size()), text->glyphs[0].styleIndex);
    CTextStyle face;
    face.StyleSetFontKey(regular);
    text->ApplyStyle(&face, CTextStyle::kFont, false);
    text->Select(true, true);
    bool checked = true;
    ASSERT_TRUE(s.view.RealFaceStyleEnabled(kFRStyleBold, checked));
    EXPECT_FALSE(checked);
    const int before = s.Steps();
    s.view.ToggleRealFaceStyle(kFRStyleBold);
    EXPECT_EQ(s.Steps(), before + 1);
    EXPECT_EQ(s.LastStepName().ToUtf8().rfind("Apply Font", 0), 0u) << s.LastStepName().ToUtf8();
    CTextStyle now;
    text->GetStyle(&now, false);
    EXPECT_EQ(now.StyleGetFontKey(), bold);
    EXPECT_FALSE(now.bold);
    ASSERT_TRUE(s.view.RealFaceStyleEnabled(kFRStyleBold, checked));
    EXPECT_TRUE(checked);
    s.view.ToggleRealFaceStyle(kFRStyleBold);
    text->GetStyle(&now, false);
    EXPECT_EQ(now.StyleGetFontKey(), regular);

    // A family of one face.
    uint32_t single = 0;
    for (uint32_t key = fonts->GetFirstKey(); key < fonts->GetNextKey() && !single; ++key) {
        const FRFontRef one = fonts->IsMenuIDFamily(key) ? FRFontRef() : fonts->GetFontStyleRefFromMenuID(key);
        if (one && !fonts->HasSiblings(one))
            single = key;
    }
    if (single) {
        face.StyleSetFontKey(single);
        text->ApplyStyle(&face, CTextStyle::kFont, false);
        EXPECT_FALSE(s.view.RealFaceStyleEnabled(kFRStyleBold, checked));
    }
    tool->ApplyTextStyle(&kept, CTextStyle::kFont, true);
}

} // namespace

// The item instance and graphics modules: instances of library symbols,
// their colour, names and scripts, and filters and blend modes by name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Geometry/GraphicEffect.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicSymbol.h"
#include "services/importersdk/tests/SdkFixture.h"

namespace {

using sdktest::SdkDocument;
using sdktest::Stranger;

// Goes back through CPicObj, the type these handles stand for, before the step down. It checks
// nothing, so use it only on handles of symbol instances.
CPicSymbol* Symbol(void* handle)
{
    return static_cast<CPicSymbol*>(static_cast<CPicObj*>(handle));
}

// A symbol of the behaviour and an instance of it on the keyframe.
CPicSymbol* PlaceInstance(SdkDocument& doc, ZNXLibraryModule::ZNXItemBehavior behavior, const char* name)
{
    void* item = nullptr;
    // Either call failing gives null, so tests assert on the result before they use it. The item
    // is made with no parent folder.
    if (doc.library->CreateItem(item, name, behavior, nullptr) != 0)
        return nullptr;
    void* instance = nullptr;
    if (doc.instances->CreateItemInstance(instance, doc.frame, item) != 0)
        return nullptr;
    return Symbol(instance);
}

// Places a button, a clip and a graphic on one frame and tries the same operations on them. The
// symbol's type decides the answer: a graphic takes neither a name nor a script and gives 5.
TEST(ItemInstanceModule, TheInstanceFollowsItsSymbolsTypeAndOnlyClipsAndButtonsTakeNames)
{
    SdkDocument doc;
    ASSERT_NE(doc.instances, nullptr);
    CPicSymbol* button = PlaceInstance(doc, ZNXLibraryModule::kZNXButton, "Press");
    CPicSymbol* clip = PlaceInstance(doc, ZNXLibraryModule::kZNXMovieClip, "Clip");
    CPicSymbol* graphic = PlaceInstance(doc, ZNXLibraryModule::kZNXGraphic, "Still");
    ASSERT_TRUE(button && clip && graphic);
    EXPECT_TRUE(button->IsPicButton());
    EXPECT_TRUE(clip->IsPicSprite());
    EXPECT_FALSE(graphic->IsPicButton() || graphic->IsPicSprite());
    EXPECT_EQ(doc.frame->GetFirstChild(), graphic) << "each new instance in front";
    CString symbolName;
    // The instance leads back to the page of its symbol, and that page carries the library name.
    ASSERT_NE(graphic->GetLibraryPage(), nullptr);
    graphic->GetLibraryPage()->GetNameForLibrary(symbolName);
    EXPECT_EQ(symbolName.ToUtf8(), "Still");
    EXPECT_EQ(doc.instances->AssignInstanceName(button, "go"), 0);
    EXPECT_EQ(button->GetInstanceName().ToUtf8(), "go");
    EXPECT_EQ(doc.instances->AssignInstanceName(graphic, "still"), 5);
    EXPECT_EQ(doc.instances->SetActionScript(graphic, "stop();", ZNXItemInstanceModule::kZNXKeepText), 5);
    EXPECT_EQ(doc.instances->SetActionScript(clip, "onClipEvent(load){stop();}", ZNXItemInstanceModule::kZNXKeepText),
              0);
    EXPECT_EQ(clip->Actions().GetActionText().ToUtf8(), "onClipEvent(load){stop();}");

    // Handles that are not what the operation takes.
    void* out = Stranger();
    void* item = nullptr;
    ASSERT_EQ(doc.library->CreateItem(item, "Spare", ZNXLibraryModule::kZNXMovieClip, nullptr), 0);
    EXPECT_EQ(doc.instances->CreateItemInstance(out, nullptr, item), 9);
    EXPECT_EQ(doc.instances->CreateItemInstance(out, Stranger(), item), 5);
    EXPECT_EQ(doc.instances->CreateItemInstance(out, doc.frame, nullptr), 9);
    EXPECT_EQ(doc.instances->CreateItemInstance(out, doc.frame, Stranger()), 5);
    // The frame is a valid handle, but not of a library item, so being known to the module isn't
    // enough.
    EXPECT_EQ(doc.instances->CreateItemInstance(out, doc.frame, doc.frame), 5);
    EXPECT_EQ(out, Stranger());
    EXPECT_EQ(doc.instances->AssignInstanceNameUC(Stranger(), u"x"), 5);
    EXPECT_EQ(doc.instances->DefaultRotationPoint(nullptr), 9);
}

// Multipliers are given in percent and kept in 256ths: 100 becomes 256 and 50 becomes 128.
TEST(ItemInstanceModule, ColourPercentagesBecomeMultipliersAndOutOfRangeValuesAreRefused)
{
    SdkDocument doc;
    CPicSymbol* clip = PlaceInstance(doc, ZNXLibraryModule::kZNXMovieClip, "Tint");
    ASSERT_NE(clip, nullptr);
    const short full = 100, half = 50, none = 0, over = 101, offsetOver = 256;
    EXPECT_EQ(doc.instances->ApplyColorTransformation(clip, full, full, full, half, none, none, none, none), 0);
    int bits = 0;
    short r = 0, g = 0, b = 0, a = 0, ro = 0, go = 0, bo = 0, ao = 0;
    clip->stageColorXFormImpl(bits, r, g, b, a, ro, go, bo, ao);
    EXPECT_EQ((std::vector<int>{r, g, b, a}), (std::vector<int>{256, 256, 256, 128}));
    // The first call breaks the limit of a multiplier, 100, and the second that of an offset, 255.
    // In the second only the last of eight values is wrong, so all of them must be checked before
    // any is stored.
    EXPECT_EQ(doc.instances->ApplyColorTransformation(clip, over, full, full, full, none, none, none, none), 9);
    EXPECT_EQ(doc.instances->ApplyColorTransformation(clip, full, full, full, full, none, none, none, offsetOver), 9);
    clip->stageColorXFormImpl(bits, r, g, b, a, ro, go, bo, ao);
    EXPECT_EQ(a, 128) << "a refused change changes nothing";
}

// Each bad character is replaced by one underscore, and a reserved word is broken by replacing its
// first letter. In all these cases the repaired name is as long as the given one, so the repair
// can work in the caller's buffer.
TEST(ItemInstanceModule, NamesAreJudgedAndRepairedAsScriptsUseThem)
{
    SdkDocument doc;
    ZNXItemInstanceModule* m = doc.instances;
    const struct {
        const char* name;
        bool valid;
        const char* repaired;
    } cases[] = {
        {"_x1", true, "_x1"},       {"$a", true, "$a"},           {"", true, ""},
        {"1abc", false, "_abc"},    {"a-b", false, "a_b"},        {"a-b c", false, "a_b_c"},
        {"function", false, "_unction"}, {"trace", false, "_race"}, {"\xC3\xA9t\xC3\xA9", true, "\xC3\xA9t\xC3\xA9"},
        {"a\xFF" "b", false, "a_b"}, {"\xE2\x82", false, "__"},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected answer, so a call that forgot to set it would
        // fail the check.
        bool valid = !c.valid;
        EXPECT_EQ(m->ValidateInstanceName(c.name, valid), 0) << c.name;
        EXPECT_EQ(valid, c.valid) << c.name;
        const CString wide = ConvertImporterToCString(c.name);
        std::u16string units = wide.Str();
        // Bytes that aren't valid UTF-8 turn into the replacement character here, and the name
        // would no longer be the one under test. Such cases are checked only as bytes, where a
        // cut-off sequence of two bytes becomes two underscores.
        if (wide.Str().find(u'\uFFFD') == std::u16string::npos) {
            valid = !c.valid;
            EXPECT_EQ(m->ValidateInstanceNameUC(units.c_str(), valid), 0);
            EXPECT_EQ(valid, c.valid) << c.name << " in UTF-16";
            // The repair changes this copy in place, and the next line reads it again.
            EXPECT_EQ(m->FixBadInstanceNameUC(units.c_str()), 0);
            EXPECT_EQ(CString(units.c_str()).ToUtf8(), c.repaired) << c.name << " repaired in UTF-16";
        }
        // A copy, because the repair writes into the buffer and a string literal must not be
        // written to.
        std::string bytes = c.name;
        EXPECT_EQ(m->FixBadInstanceName(bytes.data()), 0);
        EXPECT_EQ(bytes, c.repaired) << c.name;
        valid = false;
        // A repaired name must pass the same judgement that refused it before.
        m->ValidateInstanceName(bytes.c_str(), valid);
        EXPECT_TRUE(valid) << bytes;
    }
    bool valid = false;
    EXPECT_EQ(m->ValidateInstanceName(nullptr, valid), 9);
    EXPECT_EQ(m->FixBadInstanceName(nullptr), 9);
    EXPECT_EQ(m->FixBadInstanceNameUC(nullptr), 9);
}

// Builds a symbol with lopsided bounds, since an even sum or a positive one would come out the
// same under either way of rounding.
TEST(ItemInstanceModule, TheRotationPointIsTheCentreOfTheBoundsTruncatedTowardZero)
{
    SdkDocument doc;
    void* item = nullptr;
    ASSERT_EQ(doc.library->CreateItem(item, "Bar", ZNXLibraryModule::kZNXMovieClip, nullptr), 0);
    // A rectangle from x -15 to 10 twips inside the symbol.
    ZNXShapeModule::ZNXShapeDescription* description = doc.shapes->InitShapeDescription();
    ZNXShapeModule::ZNXLineStyle* line = doc.shapes->InitLineStyle();
    ZNXShapeModule::ZNXFillStyle* fill = doc.shapes->InitFillStyle();
    description->SetRectangle();
    // Left, top, right, bottom, with the left and top negative.
    description->SetBounds(ZNXRect{-15, -9, 10, 20});
    fill->SetSolidFill(ZNXColor{0, 0, 255, 255});
    line->SetThickness(0);
    CDocumentPage* page = static_cast<ZNXLibraryItemId*>(item)->page;
    // The shape is drawn into the symbol, not on the stage: the first child of the page's content
    // is its layer, and the shape needs that layer's first frame.
    void* symbolFrame = nullptr;
    ASSERT_EQ(doc.frames->GetFrame(symbolFrame, page->GetContent()->GetFirstChild(), 0), 0);
    void* shape = nullptr;
    ASSERT_EQ(doc.shapes->CreateShape(shape, symbolFrame, ZNXShapeModule::kZNXAfterLast, description, line, fill), 0);
    // The description and the two styles came from the Init calls and are given back through the
    // matching Destroy calls once the shape is made.
    doc.shapes->DestroyShapeDescription(description);
    doc.shapes->DestroyLineStyle(line);
    doc.shapes->DestroyFillStyle(fill);
    void* instance = nullptr;
    ASSERT_EQ(doc.instances->CreateItemInstance(instance, doc.frame, item), 0);
    CPicBounds bounds;
    bounds.SetEmpty();
    Symbol(instance)->GetBounds(&bounds, false, true);
    ASSERT_EQ(doc.instances->DefaultRotationPoint(instance), 0);
    SPOINT centre{};
    Symbol(instance)->GetCenter(&centre);
    // Integer division in C++ drops the fraction toward zero: -15 + 10 = -5, and -5 / 2 is -2,
    // where rounding down would give -3.
    EXPECT_EQ(centre.x, (bounds.m_rect.xmin + bounds.m_rect.xmax) / 2);
    EXPECT_EQ(centre.y, (bounds.m_rect.ymin + bounds.m_rect.ymax) / 2);
    // The plain number holds only when the bounds are exactly the rectangle's, so it is checked
    // just in that case. The formula above is checked in every case.
    if (bounds.m_rect.xmin == -15 && bounds.m_rect.xmax == 10)
        EXPECT_EQ(centre.x, -2);
}

// Two kinds of failure are told apart. A call refused for its arguments leaves the list of steps
// as it was, while a script that doesn't parse gives 14 but has already changed the text.
TEST(ItemInstanceModule, AnOperationThatFailsLeavesNoUndoStep)
{
    SdkDocument doc;
    CPicSymbol* clip = PlaceInstance(doc, ZNXLibraryModule::kZNXMovieClip, "Steps");
    ASSERT_NE(clip, nullptr);
    const std::vector<int> before = sdktest::UndoSteps(doc.s.d.doc);
    // A bitmap item's record has no symbol page.
    void* out = Stranger();
    auto* record = importersdk::HandOutLibraryRecord(TLibraryItemID{}, nullptr, nullptr);
    EXPECT_EQ(doc.instances->CreateItemInstance(out, doc.frame, record), 5);
    // 7 is no edit mode, so the call is refused before the text is touched.
    EXPECT_EQ(doc.instances->SetActionScript(clip, "stop();", static_cast<ZNXItemInstanceModule::ZNXASEditMode>(7)),
              9);
    EXPECT_EQ(sdktest::UndoSteps(doc.s.d.doc), before);
    // A step that fails inside the edit still ends its transaction: the
    // next edit is a step of its own, undone alone.
    EXPECT_EQ(doc.instances->SetActionScript(clip, "stop(", ZNXItemInstanceModule::kZNXKeepText), 14);
    EXPECT_EQ(clip->Actions().GetActionText().ToUtf8(), "stop(") << "the text is kept";
    // Taken after the failed script, so the comparison below counts only what the next edit adds.
    const std::vector<int> failed = sdktest::UndoSteps(doc.s.d.doc);
    EXPECT_EQ(doc.instances->AssignInstanceName(clip, "after"), 0);
    std::vector<int> after = sdktest::UndoSteps(doc.s.d.doc);
    // Exactly one more step. If the failed edit had left its transaction open, the new edit would
    // have joined it and the count would not have grown by one.
    ASSERT_EQ(after.size(), failed.size() + 1);
    // The newest step stands first in the list.
    EXPECT_EQ(after.front(), importersdk::kModifyDocumentEdit);
    // One undo takes back the name alone.
    HistoryOf(doc.s.d.doc).Undo();
    EXPECT_EQ(clip->GetInstanceName().ToUtf8(), "");
}

// ----- Graphics

std::vector<std::string> FilterKinds(CPicSymbol* instance)
{
    std::vector<std::string> kinds;
    // An instance without filters has no list at all, which gives an empty result here. GetNext
    // returns the current entry and moves the position on.
    if (const CObList* list = instance->GetFilters())
        for (POSITION pos = list->GetHeadPosition(); pos;)
            kinds.push_back(static_cast<CGraphicEffect*>(list->GetNext(pos))->GetJSName().ToUtf8());
    return kinds;
}

// Names are matched without regard to case. A word that isn't a filter's name is no error: the
// call answers 0 and adds nothing.
TEST(GraphicsModule, FiltersAreAddedByTheirNamesAtTheirPlace)
{
    SdkDocument doc;
    ASSERT_NE(doc.graphics, nullptr);
    CPicSymbol* clip = PlaceInstance(doc, ZNXLibraryModule::kZNXMovieClip, "Glow");
    ASSERT_NE(clip, nullptr);
    void* handle = clip;
    EXPECT_EQ(doc.graphics->AddFilter(handle, "BLURFILTER", 0), 0);
    // The names of a blend mode and of a property are known words as well, but they must not add a
    // filter.
    EXPECT_EQ(doc.graphics->AddFilter(handle, "blur", 0), 0);
    EXPECT_EQ(doc.graphics->AddFilter(handle, "multiply", 0), 0);
    EXPECT_EQ(doc.graphics->AddFilter(handle, "strength", 0), 0);
    EXPECT_EQ(FilterKinds(clip), (std::vector<std::string>{"blurFilter"}));
    // The index is the place of the new filter, and one past the end means the end. From blur
    // alone, 0xFFFFFFFF puts glow last, 0 puts the shadow first, and 99 puts bevel after all
    // three.
    EXPECT_EQ(doc.graphics->AddFilter(handle, "glowFilter", 0xFFFFFFFF), 0);
    EXPECT_EQ(doc.graphics->AddFilter(handle, "dropShadowFilter", 0), 0);
    EXPECT_EQ(doc.graphics->AddFilter(handle, "bevelFilter", 99), 0);
    EXPECT_EQ(FilterKinds(clip),
              (std::vector<std::string>{"dropShadowFilter", "blurFilter", "glowFilter", "bevelFilter"}));

    CPicSymbol* graphic = PlaceInstance(doc, ZNXLibraryModule::kZNXGraphic, "Plain");
    void* plain = graphic;
    void* none = nullptr;
    void* stranger = Stranger();
    // A graphic instance takes no filters, and the check at the end shows that none was added to
    // it.
    EXPECT_EQ(doc.graphics->AddFilter(plain, "blurFilter", 0), 5);
    EXPECT_EQ(doc.graphics->AddFilter(none, "blurFilter", 0), 9);
    EXPECT_EQ(doc.graphics->AddFilter(stranger, "blurFilter", 0), 5);
    EXPECT_EQ(doc.graphics->AddFilter(handle, nullptr, 0), 0);
    EXPECT_EQ(FilterKinds(graphic), std::vector<std::string>{});
}

// The value comes as an untyped pointer, and the property's name decides how it is read: strength
// from a double, quality from UTF-16 text. A caller that passes another type would have it
// misread.
TEST(GraphicsModule, PropertiesReachTheFilterAtTheIndexTheLastOneAtMost)
{
    SdkDocument doc;
    CPicSymbol* clip = PlaceInstance(doc, ZNXLibraryModule::kZNXMovieClip, "Shadowed");
    ASSERT_NE(clip, nullptr);
    void* handle = clip;
    double strength = 2.9;
    EXPECT_EQ(doc.graphics->SetFilterProperty(handle, 0, "strength", &strength), 0) << "no filters: nothing";
    // Setting a property must not create the list either.
    EXPECT_EQ(clip->GetFilters(), nullptr);
    ASSERT_EQ(doc.graphics->AddFilter(handle, "dropShadowFilter", 0xFFFFFFFF), 0);
    ASSERT_EQ(doc.graphics->AddFilter(handle, "glowFilter", 0xFFFFFFFF), 0);
    // There are two filters, so index 10 means the last one, at index 1. The strength 2.9 is cut
    // to 2 there, and the first filter keeps its own.
    EXPECT_EQ(doc.graphics->SetFilterProperty(handle, 10, "strength", &strength), 0);
    auto filterAt = [&](int index) {
        return static_cast<CDropShadowEffect*>(clip->GetFilters()->GetAt(clip->GetFilters()->FindIndex(index)));
    };
    EXPECT_EQ(filterAt(1)->GetStrength(), 2);
    EXPECT_NE(filterAt(0)->GetStrength(), 2);
    const struct {
        const char16_t* text;
        int quality;
    } qualities[] = {{u"high", 3}, {u"low", 1}, {u"medium", 2}, {u"best", 0}};
    // An unknown word sets quality 0. It comes after "medium", which left 2, so the 0 shows that
    // the value is set and not kept.
    for (const auto& q : qualities) {
        EXPECT_EQ(doc.graphics->SetFilterProperty(handle, 0, "quality", const_cast<char16_t*>(q.text)), 0);
        EXPECT_EQ(filterAt(0)->GetQuality(), q.quality) << CString(q.text).ToUtf8();
    }
    EXPECT_EQ(doc.graphics->SetFilterProperty(handle, 0, "strength", nullptr), 9);
}

// One clip goes through the whole table, so each row starts from the mode the row before it left.
// After "normal" has set 1, a filter's name, an unknown word and null each read back as 0, and
// none of them is an error.
TEST(GraphicsModule, BlendModesByNameAndTheDrawingObjectSwitch)
{
    SdkDocument doc;
    CPicSymbol* clip = PlaceInstance(doc, ZNXLibraryModule::kZNXMovieClip, "Blend");
    ASSERT_NE(clip, nullptr);
    void* handle = clip;
    const struct {
        const char* name;
        int mode;
    } cases[] = {{"Multiply", 3}, {"hardlight", 14}, {"normal", 1}, {"gradientBevelFilter", 0}, {"nothing", 0},
                 {nullptr, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(doc.graphics->SetBlendMode(handle, c.name), 0);
        EXPECT_EQ(clip->GetBlendMode(), c.mode) << (c.name ? c.name : "null") << ": an unknown name keeps the mode";
    }
    void* none = nullptr;
    void* stranger = Stranger();
    EXPECT_EQ(doc.graphics->SetBlendMode(none, "multiply"), 9);
    EXPECT_EQ(doc.graphics->SetBlendMode(stranger, "multiply"), 5);
    // A symbol instance isn't something that can be switched to a drawing object, so it counts as
    // the wrong kind of handle.
    EXPECT_EQ(doc.graphics->SetDrawingObject(handle, true), 5);
}

} // namespace

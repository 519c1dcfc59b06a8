// The media items of bitmap fills: taking the paste's items while pasting,
// the library item of the first bitmap fill, and selecting the library items
// a tree uses together with their folders.
#include "ObjectStore/PicShape.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "Library/LibraryController.h"
#include "Library/LibraryFolder.h"
#include "Library/LibraryDocumentState.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/ClipContext.h"
#include "ObjectStore/PicOval.h"
#include "ObjectStore/PicRect.h"
#include "Renderer/Draw.h"
#include "playerengine/BitBuffer.h"
#include "TestDocument.h"

namespace pic_shape_media_tests {

// Bitmap items that live as long as the test: items 0-7.
CMediaElem* Media(int i)
{
    static CMediaBits* const items = new CMediaBits[8];
    return &items[i];
}

int IndexOf(CMediaElem* media)
{
    for (int i = 0; i < 8; ++i)
        if (Media(i) == media)
            return i;
    return 0;
}

// A media item that is no bitmap item.
CMediaElem* NotABitmap()
{
    static CMediaElem* const item = new CMediaElem;
    return item;
}

// Counts references taken and released per media item while it lives.
class MediaReferences
{
public:
    MediaReferences()
    {
        ObjectStoreClassInit();
        counts().clear();
        ShapeSetMediaRefProcs([](CMediaElem* m) { ++counts()[m]; }, [](CMediaElem* m) { --counts()[m]; });
    }
    // Puts back the hooks the object store installs for the process.
    ~MediaReferences() { InstallShapeMediaHooks(); }
    int operator[](CMediaElem* m) { return counts()[m]; }

private:
    static std::map<CMediaElem*, int>& counts()
    {
        static std::map<CMediaElem*, int> c;
        return c;
    }
};

class FakePaste : public CClipContext
{
public:
    FakePaste() { theClipContext = this; }
    ~FakePaste() override { theClipContext = nullptr; }
    CMediaElem* GetItem(CMediaElem* media) override
    {
        lookups.push_back(media);
        auto it = pasted.find(media);
        return it == pasted.end() ? nullptr : it->second;
    }
    CMediaElem* ReadMedia(CMediaElem* media) override
    {
        reads.push_back(media);
        auto it = readable.find(media);
        return it == readable.end() ? nullptr : it->second;
    }

    std::map<CMediaElem*, CMediaElem*> pasted;
    std::map<CMediaElem*, CMediaElem*> readable;
    std::vector<CMediaElem*> lookups;
    std::vector<CMediaElem*> reads;
};

SHAPE_FILL BitmapFill(CMediaElem* media)
{
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillBitmap;
    MatrixIdentity(&fill.matrix);
    // Fills that differ only in their media item are one style; a matrix
    // of their own keeps them apart.
    fill.matrix.tx = static_cast<SCOORD>(20 * IndexOf(media));
    fill.media = media;
    fill.bits = media && media->IsMediaBits() ? &static_cast<CMediaBits*>(media)->bitmap : nullptr;
    return fill;
}

// Adds a fill style and a stroke style painted with bitmaps of the media.
void AddMediaStyles(CPicShape& object, CMediaElem* fillMedia, CMediaElem* lineMedia)
{
    if (fillMedia) {
        SHAPE_FILL fill = BitmapFill(fillMedia);
        ShapeFindFill(&object.shape, &fill);
    }
    if (lineMedia) {
        SHAPE_LINE line;
        ShapeEmptyLine(&line);
        line.thickness = 20;
        line.fill = BitmapFill(lineMedia);
        ShapeFindLine(&object.shape, &line);
    }
}

TEST(PicShapeMediaTest, ABitmapFillTakesThePastesBitmapItemOrStaysAsItWas)
{
    struct Case
    {
        const char* name;
        bool known;       // the paste has an item for it
        bool readable;    // the paste can take it over
        bool bitmap;      // the paste's item is a bitmap item
        uint8_t style;
        bool swapped;
    };
    const Case cases[] = {
        {"item of the paste", true, false, true, SHAPE_FILL::fillBitmap, true},
        {"clipped bitmap", true, false, true, SHAPE_FILL::fillBitmap | SHAPE_FILL::bitmapIsClipped, true},
        {"taken over into the paste", false, true, true, SHAPE_FILL::fillBitmap, true},
        {"paste cannot take it", false, false, true, SHAPE_FILL::fillBitmap, false},
        {"paste's item is no bitmap", true, false, false, SHAPE_FILL::fillBitmap, false},
        {"not a bitmap fill", true, false, true, SHAPE_FILL::fillSolid, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaReferences refs;
        FakePaste paste;
        CMediaElem* pasted = c.bitmap ? Media(1) : NotABitmap();
        if (c.known)
            paste.pasted[Media(0)] = pasted;
        if (c.readable)
            paste.readable[Media(0)] = pasted;
        SHAPE_FILL fill = BitmapFill(Media(0));
        fill.style = c.style;
        EXPECT_EQ(CPicShape::SwapMediaInBitmapFill(&fill, nullptr, false), c.swapped);
        EXPECT_EQ(fill.media, c.swapped ? Media(1) : Media(0));
        // The renderer paints a bitmap style from its pixels: the pasted
        // item's, not the item left behind.
        EXPECT_EQ(fill.bits, c.swapped ? &static_cast<CMediaBits*>(Media(1))->bitmap
                                       : &static_cast<CMediaBits*>(Media(0))->bitmap);
        if (c.swapped) {
            EXPECT_EQ(refs[Media(1)], 1);
            EXPECT_EQ(refs[Media(0)], -1);
        } else {
            EXPECT_EQ(refs[Media(1)], 0);
            EXPECT_EQ(refs[Media(0)], 0);
        }
        EXPECT_EQ(paste.reads.size(), c.style == SHAPE_FILL::fillSolid || c.known ? 0u : 1u);
    }
}

TEST(PicShapeMediaTest, NoPasteNoSwap)
{
    MediaReferences refs;
    SHAPE_FILL fill = BitmapFill(Media(0));
    EXPECT_FALSE(CPicShape::SwapMediaInBitmapFill(&fill, nullptr, false));
    EXPECT_EQ(fill.media, Media(0));
}

TEST(PicShapeMediaTest, SwapMediaWalksFillsThenStrokesThenChildren)
{
    MediaReferences refs;
    TestDocument t;
    auto* object = new CPicShape(false);
    AddMediaStyles(*object, Media(0), Media(2));
    SHAPE_FILL solid{};
    solid.color.all = 0xff00ff00;
    ShapeFindFill(&object->shape, &solid);
    AddMediaStyles(*object, Media(1), nullptr);
    auto* child = new CPicShape(false);
    AddMediaStyles(*child, Media(3), nullptr);
    object->AddChild(child);
    t.keyframe->AddChild(object);

    {
        // Without a paste nothing is looked up.
        object->SwapMedia(&t.doc, false);
        EXPECT_EQ(object->shape.fills[0].media, Media(0));
    }
    FakePaste paste;
    for (int i = 0; i < 4; ++i)
        paste.pasted[Media(i)] = Media(4 + i);
    object->SwapMedia(nullptr, false);
    EXPECT_TRUE(paste.lookups.empty());   // nor without a document

    object->SwapMedia(&t.doc, false);
    EXPECT_EQ(paste.lookups, (std::vector<CMediaElem*>{Media(0), Media(1), Media(2), Media(3)}));
    EXPECT_EQ(object->shape.fills[0].media, Media(4));
    EXPECT_EQ(object->shape.fills[2].media, Media(5));
    EXPECT_EQ(object->shape.lines[0].fill.media, Media(6));
    EXPECT_EQ(child->shape.fills[0].media, Media(7));
}

TEST(PicShapeMediaTest, FindInLibraryAnswersTheFirstBitmapFillsItem)
{
    MediaReferences refs;

    CPicShape none(false);
    EXPECT_EQ(none.FindInLibrary(), nullptr);
    CPicShape strokeOnly(false);
    AddMediaStyles(strokeOnly, nullptr, Media(1));
    EXPECT_EQ(strokeOnly.FindInLibrary(), Media(1));
    CPicShape both(false);
    AddMediaStyles(both, Media(0), Media(1));
    EXPECT_EQ(both.FindInLibrary(), Media(0));
}

class SelectLibraryItemsTest : public ::testing::Test
{
protected:
    SelectLibraryItemsTest()
    {
        for (CMediaElem* item : {first, selected, second}) {
            item->Select(false);
            item->SetParentIDDirect(kNoParentID);
        }
        // Folder "outer" holds folder "inner", which holds the first item.
        outer.SetID(TLibraryItemID(1, 1));
        inner.SetID(TLibraryItemID(1, 2));
        inner.SetParentIDDirect(outer.GetID());
        first->SetParentIDDirect(inner.GetID());
        CLibraryDocumentState* state = GetLibraryDocumentState(&t.doc);
        state->controller = &controller;
        state->folders.push_back(&outer);
        state->folders.push_back(&inner);
        selected->Select(true);

        group = new CPicShape(false);
        AddMediaStyles(*group, Media(0), Media(1));
        auto* member = new CPicShape(false);
        AddMediaStyles(*member, nullptr, Media(2));
        group->AddChild(member);
        t.keyframe->AddChild(group);
    }
    ~SelectLibraryItemsTest() override { ForgetLibraryDocument(&t.doc); }

    MediaReferences refs;
    TestDocument t;
    CLibraryController controller;
    CLibraryFolder outer, inner;
    // The bitmap items the group's styles use.
    CMediaElem* first = Media(0);
    CMediaElem* selected = Media(1);
    CMediaElem* second = Media(2);
    CPicShape* group = nullptr;
};

TEST_F(SelectLibraryItemsTest, ItemsNotYetSelectedAreSelectedWithTheirFolders)
{
    TVectorOfLibraryItems items;
    TVectorOfLibraryFolders folders;
    group->SelectLibraryItemsUsedInTree(&items, &folders, kNoParentID);
    EXPECT_EQ(static_cast<std::vector<CLibraryItem*>&>(items), (std::vector<CLibraryItem*>{first, second}));
    EXPECT_TRUE(first->IsSelected());
    EXPECT_TRUE(second->IsSelected());
    EXPECT_EQ(static_cast<std::vector<CLibraryFolder*>&>(folders), (std::vector<CLibraryFolder*>{&inner, &outer}));

    // Asked again, nothing is added twice.
    group->SelectLibraryItemsUsedInTree(&items, nullptr, kNoParentID);
    EXPECT_EQ(items.size(), 2u);
}

TEST_F(SelectLibraryItemsTest, NothingIsSelectedOnATemporaryPageOrWithoutALibrary)
{
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        TVectorOfLibraryItems items;
        t.docPage.SetTemporary(c == 0);
        GetLibraryDocumentState(&t.doc)->controller = c == 1 ? nullptr : &controller;
        group->SelectLibraryItemsUsedInTree(c == 2 ? nullptr : &items, nullptr, kNoParentID);
        EXPECT_TRUE(items.empty());
        EXPECT_FALSE(first->IsSelected());
        EXPECT_FALSE(second->IsSelected());
    }
    t.docPage.SetTemporary(false);
}

// A pasted rectangle or oval whose fill and stroke are bitmaps takes the
// paste's item in its own styles too, its pixels with it: freed, the item
// left behind is not read again when the primitive builds its edges anew
// from its styles and draws (before, the styles kept the old item's
// pixels and drew from them once the item was gone).
TEST(PicShapeMediaTest, APastedPrimitiveDrawsItsBitmapsFromThePastesItemOnceTheOldOneIsFreed)
{
    // 4 × 4 pixels of one colour, each pixel 500 twips.
    auto itemOf = [](std::uint32_t colour) {
        auto* item = new CMediaBits;
        EXPECT_TRUE(item->bitmap.Create(SBitmapCore::format32, 4, 4, nullptr));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                reinterpret_cast<std::uint32_t*>(item->bitmap.bits + y * item->bitmap.rowBytes)[x] = colour;
        item->compressionKind = CMediaBits::kLossless;
        return item;
    };
    auto paintOf = [](CMediaBits* item) {
        SHAPE_FILL paint{};
        paint.style = SHAPE_FILL::fillBitmap;
        paint.matrix = MATRIX{500 << 16, 0, 0, 500 << 16, 0, 0};
        paint.media = item;
        paint.bits = &item->bitmap;
        return paint;
    };
    const std::uint32_t before = 0xFFE02010u, after = 0xFF20C040u;
    for (const bool oval : {false, true}) {
        SCOPED_TRACE(oval ? "an oval" : "a rectangle");
        // The paste's item outlives the document that holds it.
        const std::unique_ptr<CMediaBits> kept(itemOf(after));
        CMediaBits* pasted = kept.get();
        MediaReferences refs;
        TestDocument t;
        CMediaBits* left = itemOf(before);
        SHAPE_LINE stroke;
        ShapeEmptyLine(&stroke);
        stroke.thickness = 200;
        stroke.fill = paintOf(left);
        CPicShape* primitive = nullptr;
        std::function<void()> rebuild;
        SHAPE_FILL* fill = nullptr;
        SHAPE_LINE* line = nullptr;
        if (oval) {
            auto* o = new CPicOval;
            o->rect = SRECT{400, 1600, 400, 1600};
            o->fill = paintOf(left);
            o->stroke = stroke;
            rebuild = [o] { o->UpdatePrimitiveShape(); };
            primitive = o;
            fill = &o->fill;
            line = &o->stroke;
        } else {
            auto* r = new CPicRect;
            r->keyline = SRECT{400, 1600, 400, 1600};
            r->fill = paintOf(left);
            r->stroke = stroke;
            rebuild = [r] { r->UpdatePrimitiveShape(); };
            primitive = r;
            fill = &r->fill;
            line = &r->stroke;
        }
        rebuild();
        t.keyframe->AddChild(primitive);
        {
            FakePaste paste;
            paste.pasted[left] = pasted;
            primitive->SwapMedia(&t.doc, false);
        }
        for (const SHAPE_FILL* paint : {fill, &line->fill}) {
            EXPECT_EQ(paint->media, pasted);
            ASSERT_EQ(paint->bits, &pasted->bitmap) << "the styles still paint the item left behind";
        }
        delete left;
        rebuild();
        CBitBuffer drawn;
        ASSERT_TRUE(drawn.CreateBits(100, 100));
        {
            CDrawBits draw(&drawn, true, true);
            MATRIX toPixels{3277, 0, 0, 3277, 0, 0};
            draw.Concat(&toPixels);
            SRGB white;
            white.all = 0xFFFFFFFFu;
            draw.FillBackground(white);
            primitive->Draw(&draw);
            draw.DrawFlush();
        }
        EXPECT_EQ(drawn.Pixel(50, 50), after) << "the fill";
        EXPECT_EQ(drawn.Pixel(80, 50), after) << "the stroke";
        EXPECT_EQ(drawn.Pixel(95, 95), 0xFFFFFFFFu) << "nothing outside";
    }
}

} // namespace pic_shape_media_tests

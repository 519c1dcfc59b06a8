// The bitmap header: the library name of the selected bitmaps ("---" when
// the item lies in the trash), Swap on with a selection, Edit on for one
// bitmap whose item can go to an external editor, off for two.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AppFramework/MediaDocument.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "Library/LibraryController.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicBitmap.h"
#include "TarvelPanels/TarvelPIBitmap.h"
#include "revozodod/UTF.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"

namespace {

using namespace tarvel;

// Tests the bitmap header by selecting bitmaps and reading back its name text and the state of its
// two buttons. The scene makes media items in a real document, wraps them in bitmap instances and
// wires the section to a model and a manager. Each selection goes into the manager and the
// controller then refreshes the controls. The Swap button is followed further, to a replaceable
// dialog function that records what it is handed.
class BitmapHeaderView : public CSketchView {
public:
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
};

CMediaBits* BitmapHeaderItem(CSketchDoc& doc, const char16_t* name)
{
    auto* item = new CMediaBits;
    item->SetLabel(name);
    item->Create(&doc, false);
    // The item joins the document's media first and then the library, if the document has a
    // controller for one.
    MediaDocument::AddMedia(&doc, item, nullptr);
    if (CLibraryController* controller = doc.GetLibraryController())
        controller->Add(item);
    return item;
}

struct BitmapHeaderScene {
    BitmapHeaderScene()
    {
        // The object store's classes are set up before the new document is made.
        ObjectStoreClassInit();
        EXPECT_TRUE(doc.OnNewDocument());
        section->swap = std::make_shared<UI_TextButton_Kesto>();
        section->edit = std::make_shared<UI_TextButton_Kesto>();
        section->name = std::make_shared<nubraui::controls::UI_StaticText>();
        section->CreateController();
        section->ConnectControls();
        section->GetController()->SetModel(&model);
        model.SetManager(&manager);
        manager.GetSelection().view = &view;
    }
    ~BitmapHeaderScene()
    {
        // This body runs before the members are destroyed, so the bitmaps release their items
        // while the document still exists.
        for (auto& b : bitmaps)
            b->SetBits(nullptr);
    }
    CPicBitmap* Instance(CMediaBits* item)
    {
        // Holding the bitmaps by pointer keeps the addresses given to a test valid when the vector
        // grows.
        bitmaps.push_back(std::make_unique<CPicBitmap>());
        bitmaps.back()->SetBits(item);
        return bitmaps.back().get();
    }
    void Select(std::vector<CPicObj*> objects)
    {
        manager.GetSelection().objects = std::move(objects);
        section->GetController()->UpdateInspector();
    }
    std::u16string Name() const { return section->name->GetText(); }

    CSketchDoc doc;
    BitmapHeaderView view;
    PIManager manager{nullptr};
    PIBitmapModel model;
    std::shared_ptr<PIBitmapHeaderSection> section = PISection::Make<PIBitmapHeaderSection>();
    std::vector<std::unique_ptr<CPicBitmap>> bitmaps;
};

TEST(PIBitmapHeader, NamesTheItemAndEnablesSwapAndEditByTheSelection)
{
    BitmapHeaderScene s;
    CMediaBits* photo = BitmapHeaderItem(s.doc, u"photo.png");
    CMediaBits* other = BitmapHeaderItem(s.doc, u"other.png");
    CPicBitmap* one = s.Instance(photo);
    CPicBitmap* two = s.Instance(other);

    s.Select({one});
    EXPECT_EQ(s.Name(), u"photo.png");
    EXPECT_TRUE(s.section->swap->IsEnabled());
    EXPECT_TRUE(s.section->edit->IsEnabled());

    // Edit needs exactly one bitmap, while Swap accepts several.
    s.Select({one, two});
    EXPECT_FALSE(s.section->edit->IsEnabled()) << "two bitmaps";
    EXPECT_TRUE(s.section->swap->IsEnabled());

    // The item in the trash: no name, Edit still on (the item is held).
    photo->SetParentIDDirect(kTrashFolderID);
    s.Select({one});
    EXPECT_EQ(s.Name(), u"---");
    EXPECT_TRUE(s.section->edit->IsEnabled());

    s.Select({});
    EXPECT_FALSE(s.section->swap->IsEnabled());

    // Swap hands the dialog the selection; without a view nothing runs.
    std::vector<CPicObj*> handed;
    // The function keeps a reference to the local vector, so it must be taken out again before the
    // test ends. The checks in between are EXPECTs, which do not leave the test early, so the
    // reset below is reached.
    SetSwapBitmapDialogFunction([&](CSketchView*, const std::vector<CPicObj*>& objects) {
        handed = objects;
        return 1;
    });
    s.Select({one, two});
    s.section->swap->Click();
    EXPECT_EQ(handed, (std::vector<CPicObj*>{one, two}));
    s.manager.GetSelection().view = nullptr;
    // Emptied first, so that the objects from the first click cannot be mistaken for a second
    // call.
    handed.clear();
    s.section->swap->Click();
    EXPECT_TRUE(handed.empty());
    SetSwapBitmapDialogFunction(nullptr);
}

} // namespace

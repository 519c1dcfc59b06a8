// A compiled clip instance copied from one document and pasted into another:
// the item comes with it and the instance keeps its settings.
#include "XKSBindingTestSupport.h"
#include "XKSBindingTestDoc.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "ObjectStore/MediaDocument.h"
#include "History/EditType.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "Library/LibraryController.h"
#include "ObjectStore/ClipContext.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObjVector.h"
#include "ObjectStore/PicSwf.h"
#include "ObjectStore/SwfPage.h"
#include "XKSBinding/XKSClipboardUtilities.h"

namespace xksbind {
namespace {

struct SwfPasteBytes
{
    const char* data = nullptr;
    uint64_t length = 0;
    ~SwfPasteBytes() { delete[] data; }
};

CPicFrame* SwfPasteScene(CSketchDoc& doc)
{
    doc.SetFrameRate(static_cast<int32_t>(24 * 65536));
    doc.SetPaperBounds(SRECT{0, 550 * 20, 0, 400 * 20});
    return AddFrame(AddLayer(AddScene(&doc, u"Scene 1"), u"Layer 1", 0), 1);
}

}  // namespace

TEST(CompiledClipPaste, AnInstanceArrivesWithItsItemAndSettings)
{
    TestDoc source;
    CPicFrame* from = SwfPasteScene(source);
    CString itemPath(u"Clips/Ball");
    CSwfPage* item = GetLibraryController(&source)->MakeCompiledClip(itemPath);
    ASSERT_NE(item, nullptr);
    GetLibraryController(&source)->Add(item);
    item->SetMovieRect(SRECT{0, 2000, 0, 1000});
    CPicSwf* instance = item->MakeInstance();
    ASSERT_NE(instance, nullptr);
    from->AddChild(instance, CPicObj::kLast);
    MATRIX m{fixed1, 0, 0, fixed1, 700, 300};
    instance->SetMatrix(&m);
    instance->SetName(CString(u"ball1"));
    instance->SetActionText(CString(u"stop();"), false);
    source.FreeTransactions(0);

    TVectorOfPicObj copied;
    copied.push_back(instance);
    SwfPasteBytes bytes;
    ASSERT_TRUE(XKSClipboardUtilities::CopyObjectsToClipboard(&source, copied, bytes.data, bytes.length));

    TestDoc target;
    CPicFrame* into = SwfPasteScene(target);
    TVectorOfPicObj objects;
    {
        TransactionBlock block(target.GetFirstPage());
        block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(103));
        const std::vector<unsigned char> data(bytes.data, bytes.data + bytes.length);
        ASSERT_TRUE(XKSClipboardUtilities::ReadObjectsFromClipboard(&target, nullptr, kNoParentID, data, objects,
                                                                    false));
        for (CPicObj* object : objects)
            into->AddChild(object, CPicObj::kLast);
        block.EndTransaction();
    }
    EXPECT_EQ(theClipContext, nullptr);
    ASSERT_EQ(objects.size(), 1u);
    ASSERT_TRUE(objects[0]->IsPicSwf());
    auto* pasted = static_cast<CPicSwf*>(objects[0]);
    ASSERT_NE(pasted->GetSwfPage(), nullptr);
    EXPECT_NE(pasted->GetSwfPage(), item);
    EXPECT_EQ(pasted->GetSwfPage()->GetDocument(), &target);
    CString path;
    pasted->GetSwfPage()->GetLibraryPath(path);
    EXPECT_EQ(path, CString(u"Clips/Ball"));
    EXPECT_EQ(pasted->GetSwfPage()->GetUsageForLibrary(), 1);
    EXPECT_EQ(pasted->GetInstanceName(), CString(u"ball1"));
    EXPECT_EQ(pasted->GetActionText(), CString(u"stop();"));
    EXPECT_EQ(pasted->matrix.tx, 700);
    EXPECT_EQ(item->GetInstances(), std::vector<CPicSwf*>{instance});

    // Undo takes the pasted instance away.
    target.GetFirstPage()->Undo();
    EXPECT_EQ(into->GetFirstChild(), nullptr);
}

}  // namespace xksbind

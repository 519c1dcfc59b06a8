// The object cloner: which kinds are copied, what a copy keeps, and the
// clipboard utilities that copy single objects and a keyframe's content.
#include <gtest/gtest.h>

#include <memory>

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/PicVideoStream.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/MediaDocument.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObjCloner.h"
#include "ObjectStore/PicOval.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicRect.h"
#include "ObjectStore/PicSymbol.h"
#include "XKSBinding/XKSClipboardUtilities.h"
#include "SymbolFixture.h"
#include "TimelineEditFixture.h"

namespace picobjclonertest {

// A script object: a kind the cloner does not know.
class TestScriptObject : public CPicObj
{
public:
    TestScriptObject() : CPicObj(true) {}
    // Visitors get this node as a CPicASObj. The cloner has no copy for that kind, so the node
    // stands in the tests for anything it must leave out.
    void Accept(ksadocmodel::IVisitor& visitor) override
    {
        visitor.VisitCPicASObj(reinterpret_cast<CPicASObj*>(static_cast<CObject*>(this)));
    }
};

// Only tx and ty differ from the identity, so a test can compare those two fields to see whether a
// matrix was carried over.
MATRIX Moved(int tx, int ty)
{
    MATRIX m;
    MatrixIdentity(&m);
    m.tx = tx;
    m.ty = ty;
    return m;
}

class PicObjClonerTest : public ::testing::Test
{
protected:
    // As a member of the fixture, it is built before each test body and destroyed after it,
    // because gtest makes a new fixture object for every test.
    TestClassScope m_classes;
};

// The source shape has three children: a symbol instance, a script object with a drawing of its
// own, and a second drawing. The copy must hold the first and the last, in that order.
TEST_F(PicObjClonerTest, UnknownKindsAndTheirSubtreesAreLeftOut)
{
    symboltest::SymbolDocument d;
    CDocumentPage* star = d.AddSymbol(1, {5});
    auto shape = std::unique_ptr<CPicShape>(NewDrawing(2));
    auto* instance = new CPicSymbol(false);
    // The shape owns the instance from here on, so the raw pointer stays usable only as long as
    // `shape` lives.
    shape->AddChild(instance);
    instance->Attach(star);
    MATRIX placed = Moved(300, 400);
    instance->SetMatrix(&placed);
    instance->SetFrameOffset(3);
    instance->SetSymMode(CPicSymbol::kPlayOnce);
    instance->SetColorEffectAlpha(50, 0);
    instance->SetBlendMode(3);
    instance->Lock(true, false);
    instance->SetBehavior(2);
    instance->GetCAccessibleInfo()->SetAccessibiltyInfoDirect(false, CString(u"Star"), CString(u"A yellow star"),
                                                              CString(), CString(), false, false);
    auto* script = new TestScriptObject;
    // This one-edge drawing is of a kind the cloner does copy. It must still vanish with its
    // parent, since lifting it into the copy would add a third entry to `kinds`.
    script->AddChild(NewDrawing(1));
    shape->AddChild(script);
    // The drawing after the script object shows that cloning goes on past a child that was left
    // out.
    shape->AddChild(NewDrawing(3));

    PicObjCloner cloner;
    std::unique_ptr<CPicObj> copy(cloner.Clone(shape.get()));
    ASSERT_TRUE(copy);
    ASSERT_TRUE(copy->IsPicShape());
    std::vector<std::string> kinds;
    // Runtime class names are collected in sibling order, so the comparison below catches a wrong
    // order or a wrong class as well as a wrong count.
    for (CPicObj* child = copy->GetFirstChild(); child; child = child->GetNext())
        kinds.push_back(child->GetRuntimeClass()->m_lpszClassName);
    EXPECT_EQ(kinds, (std::vector<std::string>{"CPicSymbol", "CPicShape"}));
    // Three edges identify the last sibling; the drawing under the script object has only one.
    EXPECT_EQ(copy->GetLastChild()->GetCPicShapePtr()->shape.nEdges, 3);

    // The symbol's copy shows the same symbol the same way.
    CPicSymbol* symbolCopy = copy->GetFirstChild()->GetCPicSymbolPtr();
    ASSERT_TRUE(symbolCopy);
    // The pointers must be equal: the copy refers to the library page of the source, and the page
    // itself is not duplicated.
    EXPECT_EQ(symbolCopy->GetLibraryPage(), star);
    EXPECT_EQ(symbolCopy->GetFrameOffset(), 3);
    EXPECT_EQ(symbolCopy->GetSymMode(), CPicSymbol::kPlayOnce);
    // The expected value is the one stored in the source, not the 50 passed in, so the check does
    // not depend on how the setter encodes its argument.
    EXPECT_EQ(symbolCopy->GetColorEffect().aa, instance->GetColorEffect().aa);
    EXPECT_EQ(symbolCopy->GetBlendMode(), 3);
    EXPECT_TRUE(symbolCopy->IsLocked());
    EXPECT_EQ(symbolCopy->GetCAccessibleInfo()->GetAccName(), CString(u"Star"));
    EXPECT_EQ(symbolCopy->GetCAccessibleInfo()->GetAccDescription(), CString(u"A yellow star"));
    MATRIX m;
    symbolCopy->GetMatrix(&m);
    EXPECT_EQ(m.tx, 300);
    EXPECT_EQ(m.ty, 400);
    // It counts as a further instance of the symbol until it goes.
    int instances = 0;
    // The page chains its instances through m_nextInstance, so walking that list counts the source
    // and the copy.
    for (CPicSymbol* i = star->GetFirstInstance(); i; i = i->m_nextInstance)
        ++instances;
    EXPECT_EQ(instances, 2);
    // Deleting the copied shape deletes the symbol under it, which must unlink itself from the
    // page. The original is then the only entry, with no successor.
    copy.reset();
    EXPECT_EQ(star->GetFirstInstance(), instance);
    EXPECT_EQ(instance->m_nextInstance, nullptr);
    // When the root itself is of an unknown kind the result is null, not an empty object. The
    // script object is still owned by `shape`, so the pointer is valid here.
    EXPECT_EQ(cloner.Clone(script), nullptr);
}

TEST_F(PicObjClonerTest, ABitmapCopyHoldsAUseOfTheSameItem)
{
    CSketchDoc doc;
    auto item = std::make_unique<CMediaBits>();
    SBitmap pixels;
    pixels.Create(SBitmapCore::format32, 1, 1, nullptr);
    item->CreateBits(&doc, &pixels, true);
    auto bitmap = std::make_unique<CPicBitmap>();
    bitmap->SetBits(item.get());
    MATRIX placed = Moved(20, 40);
    bitmap->SetMatrix(&placed);
    // The count is taken after SetBits, so the source bitmap's own use is already in the baseline
    // and the copy accounts for exactly one more.
    const int uses = item->useCount;

    PicObjCloner cloner;
    std::unique_ptr<CPicObj> copy(cloner.Clone(bitmap.get()));
    ASSERT_TRUE(copy && copy->GetCPicBitmapPtr());
    // Both bitmaps must point to one media item; a duplicate of the pixels would give a different
    // pointer and leave useCount unchanged.
    EXPECT_EQ(copy->GetCPicBitmapPtr()->GetHeldBits(), item.get());
    EXPECT_EQ(copy->GetCPicBitmapPtr()->matrix.ty, 40);
    EXPECT_EQ(item->useCount, uses + 1);
    copy.reset();
    EXPECT_EQ(item->useCount, uses);
    // The bitmap goes before the item it uses. Both are reset by hand because the smart pointers
    // would otherwise release them at the end of the scope, after ForgetMediaDocument has run.
    bitmap.reset();
    item.reset();
    ForgetMediaDocument(&doc);
}

TEST_F(PicObjClonerTest, AVideoCopyShowsTheSameItemWithItsNameAndFrame)
{
    auto item = std::make_unique<CMediaVideoStream>(CMediaVideoStream::kSpark);
    item->width = 320;
    item->height = 240;
    // Declared after the item, the video is destroyed before it, so the item outlives its users
    // even without explicit resets.
    auto video = std::make_unique<CPicVideoStream>();
    video->SetVideoStream(item.get());
    video->SetInstanceName(u"clip");
    // The second value of an SRECT is xmax, so 1000 is the number looked for in the copy.
    video->SetFrameRect(SRECT{0, 1000, 0, 500});
    MATRIX placed = Moved(20, 40);
    video->SetMatrix(&placed);

    PicObjCloner cloner;
    std::unique_ptr<CPicObj> copy(cloner.Clone(video.get()));
    ASSERT_TRUE(copy && copy->GetCPicVideoStreamPtr());
    CPicVideoStream* clone = copy->GetCPicVideoStreamPtr();
    EXPECT_EQ(clone->MediaVideoStream(), item.get());
    EXPECT_EQ(clone->InstanceName(), CString(u"clip"));
    EXPECT_EQ(clone->FrameRect().xmax, 1000);
    EXPECT_EQ(clone->matrix.ty, 40);
    // One use belongs to the source and one to the copy. Deleting the copy must give its use back.
    EXPECT_EQ(item->useCount, 2);
    copy.reset();
    EXPECT_EQ(item->useCount, 1);
}

// Cloning a frame must not yield another frame: the result is a plain CPicShape that carries the
// frame's drawing, state and children.
TEST_F(PicObjClonerTest, AKeyframeClonesToAShapeWithItsStateAndDrawing)
{
    CPicPage page;
    // The page takes over the layer and the layer makes the frame, so nothing here is deleted by
    // hand.
    auto* layer = new CPicLayer;
    page.AddChild(layer);
    CPicFrame* frame = layer->Create();
    AddStrokes(frame, 4, 10, 20);
    auto* child = NewDrawing(2, 300, 0);
    MATRIX m = Moved(40, -60);
    child->SetMatrix(&m);
    child->SetFloater(true);
    // Selection, floater flag, object bits, center and matrix are all set on one child, and a
    // second child is locked, so the clone has many kinds of state to carry over.
    child->Select(true, true);
    child->SetObjectBits(CPicShape::kDrawingObject);
    const SPOINT center{17, 23};
    child->SetCenter(&center);
    frame->AddChild(child);
    auto* locked = NewDrawing(1);
    locked->Lock(true, true);
    frame->AddChild(locked);

    PicObjCloner cloner;
    std::unique_ptr<CPicObj> copy(cloner.Clone(frame));
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->IsPicFrame());
    EXPECT_STREQ(copy->GetRuntimeClass()->m_lpszClassName, "CPicShape");
    // The dumps are compared from the first " s" onward, because the text before it may name the
    // class, which differs between frame and shape. If " s" were missing, substr would throw and
    // the test would fail instead of comparing nothing.
    EXPECT_EQ(DumpObject(copy.get()).substr(DumpObject(copy.get()).find(" s")),
              DumpObject(frame).substr(DumpObject(frame).find(" s")));
    EXPECT_EQ(copy->GetParent(), nullptr);
    // The copy's drawing is its own: changing it leaves the source alone.
    AddStrokes(copy->GetCPicShapePtr(), 1, 900, 900);
    EXPECT_EQ(frame->shape.nEdges, 4);
}

TEST_F(PicObjClonerTest, PrimitivesAreRebuiltFromTheirParameters)
{
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = 40;
    line.fill.color.all = 0xff336699;
    SHAPE_FILL fill{};
    fill.color.all = 0xffcc0000;

    CPicOval oval;
    oval.rect = SRECT{0, 2000, 0, 1000};
    oval.startAngle = 30;
    oval.endAngle = 300;
    oval.innerRadius = 40;
    oval.closePath = false;
    oval.SetPrimitiveLine(line);
    oval.SetPrimitiveFill(fill);
    // The parameters, line and fill must be in place before this call, which builds the outline
    // from them.
    oval.UpdatePrimitiveShape();
    MATRIX m = Moved(5, 6);
    oval.SetMatrix(&m);

    PicObjCloner cloner;
    std::unique_ptr<CPicObj> ovalCopy(cloner.Clone(&oval));
    ASSERT_TRUE(ovalCopy && ovalCopy->IsPicOval());
    auto* o = static_cast<CPicOval*>(ovalCopy.get());
    EXPECT_EQ(o->startAngle, 30);
    EXPECT_EQ(o->endAngle, 300);
    EXPECT_EQ(o->innerRadius, 40);
    EXPECT_FALSE(o->closePath);
    EXPECT_EQ(o->stroke.thickness, 40);
    EXPECT_EQ(o->fill.color.all, 0xffcc0000u);
    // Source and copy have the same class here, so the whole dumps can be compared, which also
    // covers what the single checks leave out.
    EXPECT_EQ(DumpObject(o), DumpObject(&oval));

    CPicRect rect;
    rect.keyline = SRECT{-500, 500, -300, 300};
    // Two corners get different radii, so a copy that mixes them up or uses one radius for all is
    // noticed.
    rect.topLeftRadius = 100;
    rect.bottomRightRadius = 50;
    rect.lockFlag = false;
    rect.SetPrimitiveLine(line);
    rect.SetPrimitiveFill(fill);
    rect.UpdatePrimitiveShape();
    std::unique_ptr<CPicObj> rectCopy(cloner.Clone(&rect));
    ASSERT_TRUE(rectCopy && rectCopy->IsPicRect());
    auto* r = static_cast<CPicRect*>(rectCopy.get());
    EXPECT_EQ(r->topLeftRadius, 100);
    EXPECT_EQ(r->bottomRightRadius, 50);
    EXPECT_FALSE(r->lockFlag);
    EXPECT_EQ(DumpObject(r), DumpObject(&rect));
}

TEST_F(PicObjClonerTest, ClipboardCopiesKeepEveryObjectOfAKeyframe)
{
    CPicPage page;
    auto* layer = new CPicLayer;
    page.AddChild(layer);
    CPicFrame* frame = layer->Create();
    AddStrokes(frame, 2);
    // The linked objects are the first and last children with a plain drawing between them, which
    // lets the copies be found by position later.
    auto* a = new LinkedObject("a");
    auto* b = new LinkedObject("b");
    frame->AddChild(a);
    frame->AddChild(NewDrawing(1));
    frame->AddChild(b);
    ASSERT_EQ(a->Links()->AddConnection(b->Links(), 1), 1);

    // The linked objects are copied through their record, with their
    // identifiers, and register with the page being read.
    CPicPage* previous = CPicPage::s_currentlySerializingPicPage;
    // Reading a record registers identifiers with whichever page this static names. It is saved
    // and put back because it would otherwise keep pointing to a local page after the test.
    CPicPage::s_currentlySerializingPicPage = &page;
    auto destination = std::make_unique<CPicShape>(true);
    XKSClipboardUtilities::AddFrameToShape(frame, destination.get(), 0);
    CPicPage::s_currentlySerializingPicPage = previous;

    EXPECT_EQ(destination->shape.nEdges, 2);
    ASSERT_EQ(destination->GetFirstChild() ? 3 : 0,
              [&] { int n = 0; for (CPicObj* c = destination->GetFirstChild(); c; c = c->GetNext()) ++n; return n; }());
    auto* copyA = dynamic_cast<LinkedObject*>(destination->GetFirstChild());
    auto* copyB = dynamic_cast<LinkedObject*>(destination->GetLastChild());
    ASSERT_TRUE(copyA && copyB);
    EXPECT_EQ(copyA->m_name, "a");
    // At this stage the copy still has the source's identifier, because pending connections are
    // matched by identifier. It gets a new one only when the page resolves them.
    EXPECT_STREQ(copyA->Links()->GetUID(), a->Links()->GetUID());
    // The links wait for the page to resolve them.
    EXPECT_TRUE(copyA->Links()->Connections().empty());
    ASSERT_TRUE(page.GetUIDMap());
    EXPECT_EQ(page.GetUIDMap()->count(a->Links()->GetUID()), 1u);
    // One AddConnection call joined the two objects, and two pending entries result from copying
    // both of them.
    EXPECT_EQ(page.CountPendingXns(), 2);
    // Links join objects of one page: the copies go to the page first.
    CPicShape* placed = destination.release();
    layer->Create()->AddChild(placed);
    // Resolving joins the copies to each other, not to the originals, and gives them fresh
    // identifiers so that none occurs twice on the page. The link between the originals must
    // survive.
    page.ResolvePicObjXns(true);
    EXPECT_TRUE(copyA->Links()->HasConnectionTo(copyB->Links(), 1));
    EXPECT_STRNE(copyA->Links()->GetUID(), a->Links()->GetUID());
    EXPECT_TRUE(a->Links()->HasConnectionTo(b->Links(), 1));

    EXPECT_EQ(XKSClipboardUtilities::CopyPicObj(nullptr), nullptr);
    // A layer is not an object the clipboard copies, so it gives null just like a null argument.
    EXPECT_EQ(XKSClipboardUtilities::CopyPicObj(layer), nullptr);
}

} // namespace picobjclonertest

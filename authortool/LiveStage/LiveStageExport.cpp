// Drawing through the live stage for everything but the editing views: a
// page's frame, one object, a movie's frames or a sprite sheet rendered into
// a bitmap. For the length of an export the player shows a view stage of
// its own, without a view, under an extra view root; exports nest. A bitmap
// of fewer than 32 bits is painted through a 32-bit copy and converted.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>

#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicShapeIter.h"
#include "ObjectStore/StageDisplayObject.h"
#include "Preferences/KSPreferences.h"
#include "LiveStage/LiveStage.h"
#include "StageView/StageView.h"
#include "LiveStage/ViewStage.h"
#include "ColorReduction/BitBufferColorConversion.h"
#include "playerengine/BitBuffer.h"

// Renders pages, objects, selections, movie frames and sprite sheets off screen. BeginExport saves
// the current export state and adds a root, BindExportBitmap chooses what is painted, and a
// drawing call fills the off-screen stage. DrawExportBits then runs the movie until it settles and
// lays the result over the background, and EndExport takes the root away and restores the saved
// state. Each BeginExport therefore needs its EndExport, also after a failed bind. The one-shot
// calls pair the two themselves, while movie and sprite sheet exports stay open between calls. The
// scale factor is the buffer's only while one is set, otherwise 1.
double CStagePlayer::GetScaleFactor() const
{
    return mBitBuffer ? mBufferScale : 1.0;
}

// Describes the buffer to the player. A null buffer still reaches SetBitmap, as a cleared
// description with no pixels.
void CStagePlayer::SetupKestoBitmap(CBitBuffer* buffer)
{
    mPlayerBitmap = QXBitmap{};
    mPlayerColors.clear();
    if (buffer) {
        // The colours as 32-bit words, a copy of the buffer's own.
        if (const SColorTable* table = buffer->ColorTable()) {
            // A count of 300 is read as 256 and a negative one as 0, whatever the table claims.
            const int count = std::clamp(table->n, 0, 256);
            for (int i = 0; i < count; ++i)
                mPlayerColors.push_back(table->colors[i].all);
        }
        // This points into mPlayerColors, so that vector must not change while the description is
        // in use. The next call clears both together before filling them again.
        mPlayerBitmap.reserved0 = mPlayerColors.empty() ? 0 : reinterpret_cast<std::uintptr_t>(mPlayerColors.data());
        mPlayerBitmap.reserved1 = static_cast<std::uint32_t>(mPlayerColors.size());
        // Without valid bits the pointer is null, though the size and depth are still filled in.
        mPlayerBitmap.bits = buffer->BitsValid() ? buffer->Row8(0) : nullptr;
        mPlayerBitmap.width = buffer->width();
        mPlayerBitmap.height = buffer->height();
        mPlayerBitmap.bitsPerPixel = buffer->depth();
        mPlayerBitmap.rowBytes = buffer->rowBytes();
        mPlayerBitmap.reserved3 = buffer->HasAlpha() ? 1 : 0;
        // A 32-bit buffer holds premultiplied pixels with alpha; an 8-bit
        // one its colour indices.
        mPlayerBitmap.pixelFormat = buffer->depth() == 32 ? 8 : buffer->format();
    }
    // What is passed is the address of a member, not of a local, so the description outlives this
    // call.
    if (auto set = Slot<qxp::SetBitmap>(kQXP_SetBitmap))
        set(m_player, &mPlayerBitmap);
}

void CStagePlayer::BeginExport()
{
    // The outer stage moves onto the stack and stays alive there. The last value marks where this
    // export's shapes begin: with three already noted, the mark is 3 and the nested ones start at
    // index 3. The other settings are copied, so mHighQuality, for one, keeps its value until a
    // caller changes it.
    mExportStack.push_back(ExportState{std::move(mOffscreenStage), mExportBackground, mExportDither, mExportWork,
                                       mExportTarget, mHighQuality, mExportFrame, mExportedShapes.size()});
    QXAtom a[1] = {mStagePlayerObject};
    const QXAtom root = InvokeBoundMethod(BoundRootMethod("AddView"), 0, a);
    mOffscreenStage = std::make_unique<ViewStage>(this, nullptr);
    mOffscreenStage->SetAtom(root);
    // Cleared so that a nested export without a bitmap does not paint into the outer one's.
    mExportWork = nullptr;
    mExportTarget = nullptr;
}

// Undoes one BeginExport, and does nothing when no export is open. The stage is emptied first,
// then the shapes are put back, and the root is removed last because its atom is still needed for
// that call.
void CStagePlayer::EndExport()
{
    if (!mOffscreenStage)
        return;
    mOffscreenStage->SetPage(nullptr);
    // The objects drawn leave the stage as they were before the export.
    mOffscreenStage->ClearSpriteSheetFrames();
    const std::size_t mark = mExportStack.empty() ? 0 : mExportStack.back().shapesMark;
    // Works backwards and stops at the mark, so shapes noted by an outer export stay noted.
    while (mExportedShapes.size() > mark) {
        const ShapeDisplays& was = mExportedShapes.back();
        // A copy, because ForgetStageDisplay below is called on the same shape while the loop is
        // still walking the list.
        const std::vector<StageDisplayObject*> shown = was.shape->StageDisplayList();
        for (StageDisplayObject* d : shown) {
            // Displays that existed before the export are kept. If the shape had A and B and now
            // has A, B and C, only C is destroyed.
            if (std::find(was.displays.begin(), was.displays.end(), d) != was.displays.end())
                continue;
            // The shape drops its pointer before the display is destroyed, and the atom is read
            // while the display still exists.
            was.shape->ForgetStageDisplay(d);
            RemoveFromParent(d->Atom());
            d->Destroy();
        }
        // A shape that had no active display before the export must not keep one made during it.
        if (!was.hadActive)
            was.shape->ForgetActiveDisplay();
        mExportedShapes.pop_back();
    }
    QXAtom a[2] = {mStagePlayerObject, mOffscreenStage->Atom()};
    InvokeBoundMethod(BoundRootMethod("RemoveView"), 1, a);
    mOffscreenStage.reset();
    // A non-null target means the work bitmap is the copy made by BindExportBitmap and is owned
    // here. Otherwise it is the caller's bitmap and must not be deleted.
    if (mExportTarget)
        delete mExportWork;
    mExportWork = nullptr;
    mExportTarget = nullptr;
    if (mExportStack.empty())
        return;
    // A reference into the stack, so everything is taken from it before pop_back.
    ExportState& saved = mExportStack.back();
    mOffscreenStage = std::move(saved.stage);
    mExportBackground = saved.background;
    mExportDither = saved.dither;
    mExportWork = saved.work;
    mExportTarget = saved.target;
    mHighQuality = saved.highQuality;
    mExportFrame = saved.frame;
    mExportStack.pop_back();
}

// Zero means not read yet. The preference is read once and then kept, so a later change to it has
// no effect on this player. 250 gives 250 ms; 0 or a negative value gives 1000 ms.
int CStagePlayer::RunUntilCleanLimit()
{
    if (mRunUntilCleanTimeout == 0) {
        const int ms = kestoprocore::KSPreferences::GetProfileInt(u"ZuzorArod", u"Run Until Clean Timeout", 0);
        mRunUntilCleanTimeout = ms > 0 ? ms : 1000;
    }
    return mRunUntilCleanTimeout;
}

void CStagePlayer::RunUntilClean()
{
    RunUntilCleanLimit();
    // A play step that repaints or asks for data reports it (mInvalidated).
    const auto start = std::chrono::steady_clock::now();
    // Set so that the loop is entered even when nothing was reported before.
    mInvalidated = true;
    while (mInvalidated) {
        // The time is checked between steps, so a step under way is not cut short. With a limit of
        // 1000 ms and steps of 400 ms that keep invalidating, the checks fall at 0, 400, 800 and
        // 1200, and three steps run.
        const auto elapsed = std::chrono::steady_clock::now() - start;
        if (std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() >= mRunUntilCleanTimeout)
            break;
        // Cleared before the step, so that what the step itself reports decides whether another
        // follows.
        mInvalidated = false;
        Step(4);
    }
}

void CStagePlayer::DrawExportBits(MATRIX* matrix)
{
    if (!mOffscreenStage || !matrix)
        return;
    // Nothing to paint into: the stage movie still runs until it is clean.
    if (!mExportWork) {
        RunUntilClean();
        return;
    }
    // The member's own address serves as a marker that is no real view. It is turned into null
    // here, so that it is not put back as a view at the end.
    CStagePlayerView* view = mDrawingView == reinterpret_cast<CStagePlayerView*>(&mDrawingView) ? nullptr : mDrawingView;
    CBitBuffer* buffer = mBitBuffer;
    // The export's root is the drawing view while the work bitmap is painted.
    SetViewAndBitmap(nullptr, mExportWork);
    QXAtom a[2] = {mStagePlayerObject, mOffscreenStage->Atom()};
    InvokeBoundMethod(BoundRootMethod("DrawingView"), 1, a);
    SetScrollMatrix(nullptr, matrix, mHighQuality ? 4 : 1);
    RunUntilClean();
    // What the stage painted lies over the background.
    if (mExportWork->LockBits()) {
        // Pixels are premultiplied, so each channel is the pixel plus the background times (255 -
        // alpha) / 255, where adding 127 rounds to nearest. Pixel 0x80800000 over 0xFFFFFFFF keeps
        // 127 of the background and gives 0xFFFF7F7F.
        const std::uint32_t bg = mExportBackground.all;
        for (std::int32_t y = 0; y < mExportWork->height(); ++y) {
            std::uint32_t* row = mExportWork->Row(y);
            for (std::int32_t x = 0; x < mExportWork->width(); ++x) {
                const std::uint32_t p = row[x];
                const std::uint32_t keep = 255 - (p >> 24);
                std::uint32_t out = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    const std::uint32_t c = ((p >> shift) & 0xFF) + (((bg >> shift) & 0xFF) * keep + 127) / 255;
                    // The cap matters when a colour is larger than its alpha: a sum above 255
                    // would spill into the next channel.
                    out |= std::min<std::uint32_t>(c, 255) << shift;
                }
                row[x] = out;
            }
        }
        mExportWork->UnlockBits();
    }
    // The drawing view and its bitmap come back; the camera is set again by
    // the view's next drawing.
    if (mExportTarget)
        BitBufferColorConversion::ConvertBitBuffer(*mExportWork, *mExportTarget, mExportDither ? 1 : 0);
    // The address of mExportStack can't be a view's, so mDrawingView now differs from the view
    // being restored, even when that view is null.
    mDrawingView = reinterpret_cast<CStagePlayerView*>(&mExportStack);   // told again below
    SetViewAndBitmap(view, buffer);
    DrawingView(view);
    mScrollSet = false;
}

namespace {

// Only depths of 32 and 8 pass. For others the one-shot page, object and selection calls just fill
// in the background.
bool Paintable(CBitBuffer* bitmap)
{
    return bitmap && bitmap->BitsValid() && (bitmap->depth() == 32 || bitmap->depth() == 8);
}

void PaintBackground(CBitBuffer* bitmap, SRGB background)
{
    if (!bitmap || !bitmap->BitsValid())
        return;
    if (bitmap->depth() != 32) {
        // Through a 32-bit copy, mapped to the bitmap's colours.
        CBitBuffer work;
        // The copy takes the 32-bit path below, so the recursion is one level deep. If it can't be
        // created, the bitmap is left as it was.
        if (work.CreateBits(bitmap->width(), bitmap->height())) {
            PaintBackground(&work, background);
            BitBufferColorConversion::ConvertBitBuffer(work, *bitmap, 0);
        }
        return;
    }
    if (!bitmap->LockBits())
        return;
    // Writes the background word as it is, alpha included, with no blending.
    for (std::int32_t y = 0; y < bitmap->height(); ++y)
        std::fill(bitmap->Row(y), bitmap->Row(y) + bitmap->width(), background.all);
    bitmap->UnlockBits();
}

} // namespace

// Dereferences the bitmap without a test, so callers check it with Paintable first.
bool CStagePlayer::BindExportBitmap(CBitBuffer* bitmap)
{
    // A 32-bit bitmap is painted itself; another is painted through a
    // 32-bit copy of its size, converted into it at the end.
    mExportTarget = nullptr;
    mExportWork = bitmap;
    if (bitmap->depth() == 32)
        return true;
    mExportTarget = bitmap;
    mExportWork = new CBitBuffer;
    if (mExportWork->CreateBits(bitmap->width(), bitmap->height()))
        return true;
    // Both pointers go back to null, so the EndExport that follows has nothing to delete.
    delete mExportWork;
    mExportWork = nullptr;
    mExportTarget = nullptr;
    return false;
}

// Records the displays a shape has now, so it must run before the export draws the shape;
// otherwise the new displays would pass for old ones and stay.
void CStagePlayer::NoteExportedShape(CPicObj* object)
{
    auto* shape = dynamic_cast<CPicShape*>(object);
    if (!shape)
        return;
    // The search for duplicates starts at this export's mark. A shape the outer export has noted
    // is noted again, with the displays it has at this point.
    const std::size_t mark = mExportStack.empty() ? 0 : mExportStack.back().shapesMark;
    for (std::size_t i = mark; i < mExportedShapes.size(); ++i)
        if (mExportedShapes[i].shape == shape)
            return;
    // Parents are pushed before their children, so EndExport, working from the back, restores the
    // children first.
    mExportedShapes.push_back(ShapeDisplays{shape, shape->StageDisplayList(), shape->ActiveObjectForView(nullptr) != nullptr});
    for (CPicObj* child = shape->GetFirstChild(); child; child = child->GetNext())
        NoteExportedShape(child);
}

void CStagePlayer::DrawObject(CPicObj* object, MATRIX* matrix, CBitBuffer* bitmap, SRGB& background)
{
    if (!Paintable(bitmap) || !object || !matrix || !IsMovieLoaded()) {
        PaintBackground(bitmap, background);
        return;
    }
    BeginExport();
    mExportBackground = background;
    mExportDither = true;
    if (!BindExportBitmap(bitmap)) {
        // BeginExport has already added a root and pushed the state, so a failed bind must close
        // the export before falling back to the plain background.
        EndExport();
        PaintBackground(bitmap, background);
        return;
    }
    NoteExportedShape(object);
    DrawContext context;
    context.player = this;
    context.flags = kDrawPass;
    context.frame = 0;
    QXAtom self[1] = {mStagePlayerObject};
    InvokeMethod(mStagePlayerObject, "BeginCachingTextRequests", 0, self);
    mOffscreenStage->DrawObject(object, context);
    InvokeMethod(mStagePlayerObject, "EndCachingTextRequests", 0, self);
    Step(4);
    DrawExportBits(matrix);
    // The object keeps no display under the export's root.
    mOffscreenStage->ClearObject(object);
    EndExport();
}

void CStagePlayer::DrawSelection(CPicShapeIter* iterator, MATRIX* matrix, CBitBuffer* bitmap, SRGB& background)
{
    if (!Paintable(bitmap) || !iterator || !matrix || !IsMovieLoaded()) {
        PaintBackground(bitmap, background);
        return;
    }
    BeginExport();
    mExportBackground = background;
    mExportDither = true;
    if (!BindExportBitmap(bitmap)) {
        EndExport();
        PaintBackground(bitmap, background);
        return;
    }
    DrawContext context;
    context.player = this;
    context.flags = kDrawPass;
    // Frame -1 stands when there is no active view; otherwise the selection is drawn at that
    // view's frame.
    context.frame = -1;
    if (mActiveView) {
        context.frame = mActiveView->ActiveFrame();
        context.flags &= ~(0x4000u | 0x0200u);
    }
    context.firstFrame = context.lastFrame = context.frame;
    // The caller may have left the iterator anywhere, so the walk that notes the shapes starts
    // again from the first one.
    iterator->Reset();
    for (CPicObj* object = iterator->Next(); object; object = iterator->Next())
        NoteExportedShape(object);
    mOffscreenStage->DrawIterator(iterator, context);
    Step(4);
    DrawExportBits(matrix);
    mOffscreenStage->ClearIterator(iterator);
    EndExport();
}

void CStagePlayer::DrawPage(CPicPage* page, MATRIX* matrix, CBitBuffer* bitmap, SRGB& background, int frame,
                            bool dither)
{
    if (!Paintable(bitmap) || !page || !matrix || !IsMovieLoaded()) {
        PaintBackground(bitmap, background);
        return;
    }
    BeginExport();
    mExportBackground = background;
    // Set after BeginExport, which has saved the outer export's frame, and before DrawStage.
    mExportFrame = frame;
    mExportDither = dither;
    if (!BindExportBitmap(bitmap)) {
        EndExport();
        PaintBackground(bitmap, background);
        return;
    }
    mOffscreenStage->SetPage(page);
    NoteExportedShape(page);
    DrawStage(nullptr, 0, -1);
    Step(4);
    DrawExportBits(matrix);
    EndExport();
}

// Leaves the export open for any number of DrawFrame calls. The matrix is copied because those
// calls use it after this one returns. With a bitmap that isn't paintable nothing is bound, and
// each frame only runs the movie.
void CStagePlayer::BeginMovieExport(MATRIX* matrix, CBitBuffer* bitmap, SRGB& background)
{
    BeginExport();
    mExportDither = true;
    mExportBackground = background;
    if (matrix)
        mMovieMatrix = *matrix;
    if (Paintable(bitmap))
        BindExportBitmap(bitmap);
}

void CStagePlayer::DrawFrame(int frame)
{
    if (!mOffscreenStage)
        return;
    mExportFrame = frame;
    mInvalidated = true;
    // Repeated for each frame, but a shape already noted is skipped, so its record stays the one
    // taken before its first drawing.
    if (const ViewStage::Level* shown = mOffscreenStage->Current())
        NoteExportedShape(shown->timeline);
    DrawStage(nullptr, 0, -1);
    DrawExportBits(&mMovieMatrix);
}

void CStagePlayer::BeginSpriteSheetExport(CBitBuffer* bitmap, SRGB& background, bool highQuality)
{
    // Opened before the bitmap is tested, so FinishSpriteSheetExport has an export to close even
    // when the bitmap is null.
    BeginExport();
    if (!bitmap)
        return;
    mExportBackground = background;
    mExportDither = true;
    // Needs no resetting afterwards: EndExport brings back the value saved by BeginExport.
    mHighQuality = highQuality;
    if (Paintable(bitmap))
        BindExportBitmap(bitmap);
    MatrixIdentity(&mMovieMatrix);
}

// Paints nothing yet. Frames gather on the off-screen stage, each with its own matrix, until
// FinishSpriteSheetExport paints them together.
void CStagePlayer::AddFrameToSpriteSheet(CPicObj* object, unsigned long frame, const MATRIX& matrix)
{
    if (!mOffscreenStage || !object)
        return;
    DrawContext context;
    context.player = this;
    context.flags = kDrawPass | 0x2;
    // The frame alone: its layers draw it and no range around it.
    context.frame = context.firstFrame = context.lastFrame = static_cast<std::int32_t>(frame);
    QXAtom self[1] = {mStagePlayerObject};
    InvokeMethod(mStagePlayerObject, "BeginCachingTextRequests", 0, self);
    NoteExportedShape(object);
    mOffscreenStage->AddSpriteSheetFrame(object, matrix, context);
    InvokeMethod(mStagePlayerObject, "EndCachingTextRequests", 0, self);
}

void CStagePlayer::FinishSpriteSheetExport()
{
    if (!mOffscreenStage)
        return;
    DrawExportBits(&mMovieMatrix);
    EndExport();
}

void CStagePlayer::DrawObjectFrame(CPicObj* object, unsigned long frame, const MATRIX& matrix, CBitBuffer* bitmap,
                                   SRGB& background, bool highQuality)
{
    // Unlike DrawObject, a failed check leaves the bitmap untouched, without the background.
    if (!Paintable(bitmap) || !object || !IsMovieLoaded())
        return;
    BeginSpriteSheetExport(bitmap, background, highQuality);
    // Must follow BeginSpriteSheetExport, which sets this matrix to identity. The frame itself is
    // added with identity, so the caller's matrix is applied once, to the whole stage.
    mMovieMatrix = matrix;
    MATRIX identity;
    MatrixIdentity(&identity);
    AddFrameToSpriteSheet(object, frame, identity);
    FinishSpriteSheetExport();
}

/*
 * Collects frames from the symbols and bitmaps of one document, packs their pictures into a sheet,
 * draws it and exports it with a data file. Setters and source changes just mark work in
 * dirtyFlags through DirtyThePacking; GetPackedSpriteSheet later packs if needed, then draws if
 * needed, and the preview is encoded from that drawing. Entries in frames point to pictures in
 * packedFrames, which this class owns, so the two lists are emptied together. Packing trouble is
 * left in errorState, while a sheet that could not be made shows as a buffer without valid bits.
 */
#include "SpriteSheets/src/TexturePacker.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

#include "ImageExport/Exporter.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/StagePlayer.h"
#include "Preferences/PemblyHelper.h"
#include "Renderer/Draw.h"
#include "ColorReduction/BitBufferColorConversion.h"
#include "SpriteSheets/src/MaxRectsBinPack.h"
#include "SpriteSheets/src/SpriteSheetSpriteData.h"
#include "nubraui/drawbot/Drawbot.h"
#include "playerengine/BitBuffer.h"

namespace {

// Code unit by code unit, a prefix first.
bool NameLess(const CString& a, const CString& b)
{
    // Digits get no special treatment, so "walk10" sorts before "walk2".
    return a.Str() < b.Str();
}

// `byName`: frames of one source by frame number, else by the sources'
// sorting names.
bool ByName(const PackedFrame* a, const PackedFrame* b)
{
    // Frame numbers are compared as numbers, so frame 10 of a source follows frame 2, whatever the
    // names look like.
    if (a->Source() == b->Source())
        return a->FrameNumber() < b->FrameNumber();
    return NameLess(a->Source()->GetSortingName(), b->Source()->GetSortingName());
}

// The document of each kind of source object.
CDocumentModel* DocumentOf(CDocumentPage* page)
{
    // A null answer from any of these overloads makes Adopt refuse the source.
    return page ? page->GetDocModel() : nullptr;
}

CDocumentModel* DocumentOf(CPicObj* instance)
{
    return instance ? instance->OwnerModel() : nullptr;
}

// An instance not placed in a document yet belongs to its symbol's.
CDocumentModel* DocumentOf(CPicSymbol* instance)
{
    if (!instance)
        return nullptr;
    if (CDocumentModel* owner = instance->OwnerModel())
        return owner;
    return instance->GetLibraryPage() ? instance->GetLibraryPage()->GetDocModel() : nullptr;
}

CDocumentModel* DocumentOf(CMediaBits* item)
{
    return item ? item->GetDocModel() : nullptr;
}

// The inner size of a sheet side less the border on both sides; never
// below 0, however large the border.
int64_t Inner(uint64_t side, uint64_t border)
{
    // The test comes before the subtraction because the sides are unsigned: side 100 with border
    // 10 gives 80, while side 32 with border 20 would wrap to a huge number instead of giving 0.
    return side >= 2 * border ? static_cast<int64_t>(side - 2 * border) : 0;
}

}  // namespace

TexturePacker::TexturePacker(CDocumentModel* document) : document(document), sheet(std::make_unique<CBitBuffer>())
{
    ListenTo(GetDocumentModelEndingBroadcaster());
}

TexturePacker::~TexturePacker()
{
    // Unhooked first, so that no closing notice arrives while the members are being torn down.
    StopListening();
    Cleanup();
}

// Frees everything gathered from the document, along with the private preview folder. Both the
// destructor and DocumentClosing use it, so it must stand being run twice; the emptied lists and
// the empty folder path make a second run do nothing.
void TexturePacker::Cleanup()
{
    sources.clear();
    sourceOrder.clear();
    // The entries go before the pictures they point to.
    frames.clear();
    for (PackedFrame* packed : packedFrames)
        delete packed;
    packedFrames.clear();
    if (!previewFolder.empty()) {
        std::error_code error;
        // The error code form does not throw on a failed removal, which matters because the
        // destructor comes through here.
        std::filesystem::remove_all(previewFolder, error);
        previewFolder.clear();
        previewFile.clear();
    }
}

// Notices about other documents are ignored. For its own, the packer drops the sources while the
// model still counts as its document, then forgets the pointer; with no sources left, Adopt takes
// the document of whichever source is added next.
void TexturePacker::DocumentClosing(CDocumentModel* closing)
{
    if (!closing || closing != document)
        return;
    Cleanup();
    document = nullptr;
}

// ----- Change notification.

void TexturePacker::AddChangedCallback(const std::shared_ptr<std::function<void()>>& callback)
{
    changedCallbacks.push_back(callback);
}

uint32_t TexturePacker::GetImageBackground() const
{
    return imageExporter ? imageExporter->BackgroundColor().all : 0;
}

void TexturePacker::RemoveChangedCallback(const std::shared_ptr<std::function<void()>>& callback)
{
    // Matches by the shared pointer's address, not by what the function does, so the caller must
    // pass the pointer it registered. An unknown one changes nothing, and one added twice is
    // removed in both places.
    changedCallbacks.erase(std::remove(changedCallbacks.begin(), changedCallbacks.end(), callback),
                           changedCallbacks.end());
}

// Records which stages are out of date and tells the listeners. The bits do not imply one another:
// a caller that sets kDirtyFrames must pass the packing and image bits too, since the later stages
// test only their own bit.
void TexturePacker::DirtyThePacking(uint8_t bits)
{
    if (bits & kDirtyFrames) {
        // Dropped now rather than at the next packing, so no entry outlives a change to its
        // source. CollectFrames relies on this: it appends to both lists without clearing them.
        frames.clear();
        for (PackedFrame* packed : packedFrames)
            delete packed;
        packedFrames.clear();
    }
    dirtyFlags = static_cast<uint8_t>(dirtyFlags | bits);
    // The loop runs over a copy, as a callback may add or remove callbacks and so invalidate
    // iterators of the member list. The copied shared pointers also keep each function alive while
    // it runs.
    const auto callbacks = changedCallbacks;
    for (const auto& callback : callbacks)
        if (callback && *callback)
            (*callback)();
}

// ----- Settings.

void TexturePacker::SetAutosize(bool on)
{
    if (on == autosize)
        return;
    autosize = on;
    DirtyThePacking(kDirtyPacking | kDirtyImage);
}

void TexturePacker::SetSheetWidth(unsigned long width)
{
    // With autosize on, PackTheSpriteSheet overwrites both sides, so a width set by hand is
    // refused rather than kept for later.
    if (autosize || width == sheetWidth)
        return;
    sheetWidth = width;
    DirtyThePacking(kDirtyPacking | kDirtyImage);
}

void TexturePacker::SetSheetHeight(unsigned long height)
{
    if (autosize || height == sheetHeight)
        return;
    sheetHeight = height;
    DirtyThePacking(kDirtyPacking | kDirtyImage);
}

void TexturePacker::SetPackingAlgorithm(packingAlgorithm value)
{
    if (value == algorithm)
        return;
    algorithm = value;
    DirtyThePacking(kDirtyPacking | kDirtyImage);
}

void TexturePacker::SetShapePadding(unsigned long padding)
{
    // Refused when the data format can't express it; CanShapePad asks the chosen layout plug-in.
    if (padding == shapePadding || !CanShapePad())
        return;
    shapePadding = padding;
    DirtyThePacking(kDirtyPacking | kDirtyImage);
}

void TexturePacker::SetBorderPadding(unsigned long padding)
{
    if (padding == borderPadding || !CanBorderPad())
        return;
    borderPadding = padding;
    DirtyThePacking(kDirtyPacking | kDirtyImage);
}

void TexturePacker::SetAllowRotate(bool on)
{
    if (on == allowRotate || !CanRotate())
        return;
    allowRotate = on;
    DirtyThePacking(kDirtyPacking | kDirtyImage);
}

void TexturePacker::SetAllowTrimming(bool on)
{
    if (on == allowTrimming || !CanTrim())
        return;
    allowTrimming = on;
    // The pictures are built with the trimming flag, so they must be made anew, not just placed
    // again.
    DirtyThePacking(kDirtyFrames | kDirtyPacking | kDirtyImage);
}

void TexturePacker::SetStackDuplicateFrames(bool on)
{
    if (on == stackDuplicateFrames || !CanStackDuplicateFrames())
        return;
    stackDuplicateFrames = on;
    // Stacking decides how many pictures exist for the same frames, hence the frames are collected
    // again.
    DirtyThePacking(kDirtyFrames | kDirtyPacking | kDirtyImage);
}

void TexturePacker::SetImageExporter(std::shared_ptr<CImageExporter> exporter)
{
    // Places stay valid, because the exporter supplies colour depth, alpha and background but
    // nothing that the packers read.
    DirtyThePacking(kDirtyImage);
    imageExporter = std::move(exporter);
}

int TexturePacker::GetSheetFormat() const
{
    // Mirrors the defaults of DrawTheBitBuffer: having no exporter counts as 32 bits with alpha. A
    // depth of 8 or less decides before the alpha flag is looked at.
    if (!imageExporter)
        return 8;
    if (imageExporter->ColorDepth() <= 8)
        return 3;
    return imageExporter->UseAlphaChannel() ? 8 : 7;
}

// ----- Capabilities and the data format.

bool TexturePacker::CanShapePad() const
{
    // With no layout plug-in there is no format to limit the sheet, so the feature is allowed; the
    // same holds for the other capability tests.
    return !layoutPlugin || layoutPlugin->FeatureIsSupported(CString(u"canShapePad"));
}

bool TexturePacker::CanBorderPad() const
{
    return !layoutPlugin || layoutPlugin->FeatureIsSupported(CString(u"canBorderPad"));
}

bool TexturePacker::CanRotate() const
{
    if (!layoutPlugin)
        return true;
    // PackBasic places pictures upright only, so under a plug-in rotation needs kMaxRects as well
    // as the format's consent.
    if (algorithm != kMaxRects)
        return false;
    return layoutPlugin->FeatureIsSupported(CString(u"canRotate"));
}

bool TexturePacker::CanTrim() const
{
    return !layoutPlugin || layoutPlugin->FeatureIsSupported(CString(u"canTrim"));
}

bool TexturePacker::CanStackDuplicateFrames() const
{
    return !layoutPlugin || layoutPlugin->FeatureIsSupported(CString(u"canStackDuplicateFrames"));
}

// Switches the data format and turns off each setting that the new one can't express. Settings
// that it does support keep their values, and a format equal to the current one is a no-op.
void TexturePacker::SetLayoutFormat(const CString& identifier)
{
    if (identifier.Str() == GetLayoutFormat().Str())
        return;
    layoutPlugin = SpriteSheet::DataLayoutPluginManager::GetInstance().GetPluginType(identifier);
    // The field is written directly because SetShapePadding returns early when CanShapePad is
    // false, so it could not reset the value here. The same goes for the four settings below.
    if (!CanShapePad() && shapePadding != 0) {
        shapePadding = 0;
        DirtyThePacking(kDirtyPacking | kDirtyImage);
    }
    if (!CanBorderPad() && borderPadding != 0) {
        borderPadding = 0;
        DirtyThePacking(kDirtyPacking | kDirtyImage);
    }
    if (!CanRotate() && allowRotate) {
        allowRotate = false;
        DirtyThePacking(kDirtyPacking | kDirtyImage);
    }
    if (!CanTrim() && allowTrimming) {
        allowTrimming = false;
        DirtyThePacking(kDirtyFrames | kDirtyPacking | kDirtyImage);
    }
    if (!CanStackDuplicateFrames() && stackDuplicateFrames) {
        stackDuplicateFrames = false;
        DirtyThePacking(kDirtyFrames | kDirtyPacking | kDirtyImage);
    }
}

CString TexturePacker::GetLayoutFormat() const
{
    return layoutPlugin ? layoutPlugin->identifier : CString();
}

void TexturePacker::GetLayoutFormatName(CString& name) const
{
    // Without a plug-in the caller's string is left as it was.
    if (layoutPlugin)
        name = layoutPlugin->displayName;
}

void TexturePacker::GetPluginVector(std::vector<SpriteSheet::IExport*>& plugins) const
{
    SpriteSheet::DataLayoutPluginManager::GetInstance().GetPluginVector(plugins);
}

// ----- Sources.

bool TexturePacker::Adopt(CDocumentModel* of)
{
    if (!of)
        return false;
    if (sources.empty())
        document = of;
    return of == document;
}

// Stores a source under the address of the object it came from. The map serves lookup, while
// sourceOrder remembers the order of adding, which CollectFrames follows.
void TexturePacker::StoreSource(const void* key, std::shared_ptr<SpriteSheetSpriteData> made)
{
    if (!made) {
        errorState = kErrorSourceNotCreated;
        return;
    }
    // Indexing creates an empty pointer for a new key, and that is how a new source is told from a
    // replaced one. A replacement keeps its old position in sourceOrder, so the key is not listed
    // twice.
    std::shared_ptr<SpriteSheetSpriteData>& stored = sources[key];
    if (!stored)
        sourceOrder.push_back(key);
    stored = std::move(made);
    DirtyThePacking(kDirtyFrames | kDirtyPacking | kDirtyImage);
}

void TexturePacker::AddSymbol(CDocumentPage* page, int beginFrame, int endFrame)
{
    if (!page || !Adopt(DocumentOf(page)))
        return;
    // A page added again gets a freshly made source in its old position. Should Create give
    // nothing, StoreSource leaves the old source in place, by then with the new range.
    if (sources.count(page))
        UpdateRange(page, beginFrame, endFrame);
    StoreSource(page, SpriteSheetSpriteData::Create(page, beginFrame, endFrame));
}

void TexturePacker::AddSymbol(CPicSymbol* instance, const CString& name, int beginFrame, int endFrame)
{
    if (!instance || !Adopt(DocumentOf(instance)))
        return;
    if (sources.count(instance))
        UpdateRange(instance, beginFrame, endFrame);
    StoreSource(instance, SpriteSheetSpriteData::Create(instance, beginFrame, endFrame, name));
}

void TexturePacker::AddBitmap(CMediaBits* item)
{
    // A bitmap has no frame range to update, so adding it a second time does nothing.
    if (!item || !Adopt(DocumentOf(item)) || sources.count(item))
        return;
    // Adopt has just made sure that document is the item's own document.
    StoreSource(item, SpriteSheetSpriteData::Create(document, item));
}

void TexturePacker::AddBitmap(CPicBitmap* instance, const CString& name)
{
    if (!instance || !Adopt(DocumentOf(instance)) || sources.count(instance))
        return;
    StoreSource(instance, SpriteSheetSpriteData::Create(instance, name));
}

void TexturePacker::AddSpriteData(std::shared_ptr<SpriteSheetSpriteData> source)
{
    // Read before the move below empties the pointer. A null source gets a null key, but
    // StoreSource reports the error before using it.
    const void* key = source ? source->GetDatavisitor() : nullptr;
    StoreSource(key, std::move(source));
}

// Changes the range of a known source in place. An unknown key or an unchanged range returns
// early, so listeners are not called and no packing is redone for nothing.
void TexturePacker::UpdateRange(const void* key, int beginFrame, int endFrame)
{
    const auto found = sources.find(key);
    if (found == sources.end())
        return;
    SpriteSheetSpriteData& source = *found->second;
    if (source.BeginFrame() == beginFrame && source.EndFrame() == endFrame)
        return;
    source.BeginFrame(beginFrame);
    source.EndFrame(endFrame);
    // Comes after both ends are set, since the callbacks run inside this call and may read the
    // range.
    DirtyThePacking(kDirtyFrames | kDirtyPacking | kDirtyImage);
}

void TexturePacker::UpdateSymbolFrameRange(CDocumentPage* page, int beginFrame, int endFrame)
{
    UpdateRange(page, beginFrame, endFrame);
}

void TexturePacker::UpdateSymbolFrameRange(CPicSymbol* instance, int beginFrame, int endFrame)
{
    UpdateRange(instance, beginFrame, endFrame);
}

void TexturePacker::RemoveSource(const void* key)
{
    // Erasing gives 0 for a key that is not there, which ends the call without a notice.
    if (!key || !sources.erase(key))
        return;
    // The find can't miss: StoreSource adds a new key to the map and to this list together, and
    // this is the one place that takes single keys out of both.
    sourceOrder.erase(std::find(sourceOrder.begin(), sourceOrder.end(), key));
    DirtyThePacking(kDirtyFrames | kDirtyPacking | kDirtyImage);
}

void TexturePacker::RemoveSymbol(CDocumentPage* page)
{
    RemoveSource(page);
}

void TexturePacker::RemoveSymbol(CPicSymbol* instance)
{
    RemoveSource(instance);
}

void TexturePacker::RemoveBitmap(CMediaBits* item)
{
    RemoveSource(item);
}

void TexturePacker::RemoveBitmap(CPicBitmap* instance)
{
    RemoveSource(instance);
}

// ----- Packing.

IStagePlayer* TexturePacker::LiveStage() const
{
    // The liveness test comes before the document is used, so a model that is no longer live is
    // not called. Callers must cope with null, which also stands for a player with no movie
    // loaded.
    if (!document || !IsLiveDocumentModel(document))
        return nullptr;
    IStagePlayer* player = document->GetStagePlayerManager().GetPlayer(false);
    return player && player->IsMovieLoaded() ? player : nullptr;
}

long TexturePacker::TotalNumberOfFrames()
{
    // Packs but does not draw, so asking for the count is cheaper than asking for the sheet.
    // Stacked duplicates count too, since frames has one entry per source frame.
    if (dirtyFlags & kDirtyPacking)
        PackTheSpriteSheet();
    return static_cast<long>(frames.size());
}

CBitBuffer* TexturePacker::GetPackedSpriteSheet()
{
    // Packing comes first because drawing needs the sheet's size and the places of the pictures.
    if (dirtyFlags & kDirtyPacking)
        PackTheSpriteSheet();
    if (dirtyFlags & kDirtyImage) {
        // The cached preview was encoded from the old pixels and would otherwise be handed out
        // again.
        DropPreview();
        DrawTheBitBuffer();
        dirtyFlags = static_cast<uint8_t>(dirtyFlags & ~kDirtyImage);
    }
    // The buffer stays owned by the packer and may have no valid bits if its size was refused, so
    // callers check BitsValid.
    return sheet.get();
}

// Gives the picture for one frame, owned by packedFrames. With stacking on, a candidate is
// captured and compared with the pictures known so far; on a match the known one is returned,
// duplicate is set and the candidate is freed by its unique_ptr. Without stacking each call adds a
// new picture and nothing is compared.
PackedFrame* TexturePacker::FindUniqueFrame(const std::shared_ptr<SpriteSheetSpriteData>& source,
                                            const SRECT& pageBounds, int frame, bool& duplicate,
                                            IStagePlayer* player)
{
    duplicate = false;
    const auto number = static_cast<unsigned long>(frame < 0 ? 0 : frame);
    if (!stackDuplicateFrames) {
        packedFrames.push_back(new PackedFrame(source, pageBounds, number, allowTrimming));
        return packedFrames.back();
    }
    auto made = std::make_unique<PackedFrame>(source, pageBounds, number, allowTrimming, player);
    // A failed capture is only noted here; CollectFrames looks at errorState straight after the
    // call.
    if (made->CaptureResult() == VisualFrame::kNoBitmap)
        errorState = kErrorCaptureBitmap;
    else if (made->CaptureResult() == VisualFrame::kNoMemory)
        errorState = kErrorCaptureMemory;
    for (PackedFrame* known : packedFrames)
        if (made->IsVisuallyTheSame(known)) {
            duplicate = true;
            return known;
        }
    packedFrames.push_back(made.release());
    return packedFrames.back();
}

// Builds one entry in frames per source frame and the pictures behind them, and sums up the area
// and drawing needs that the later stages use. It expects both lists to be empty.
void TexturePacker::CollectFrames()
{
    needsZuzorArod = false;
    totalArea = 0;
    IStagePlayer* player = LiveStage();
    for (const void* key : sourceOrder) {
        const std::shared_ptr<SpriteSheetSpriteData>& source = sources.at(key);
        const int first = source->ClippedBeginFrame();
        const int end = source->ClippedEndFrame();
        SRECT untrimmed{};
        // The end is exclusive while GetBounds takes the last frame, hence the minus one: frames 5
        // up to 8 ask for 5 to 7. All frames of the source then share these bounds.
        source->GetBounds(untrimmed, first, end - 1);
        for (int f = first; f < end;) {
            bool duplicate = false;
            PackedFrame* packed = FindUniqueFrame(source, untrimmed, f, duplicate, player);
            if (errorState != kErrorNone)
                break;
            if (!packed) {
                errorState = kErrorNoPackedFrame;
                break;
            }
            // A shared picture takes up sheet space once, so a duplicate adds nothing.
            if (!duplicate)
                totalArea += packed->Area(allowTrimming);
            // One such frame is enough to have the whole sheet drawn through the stage player.
            if (source->RequiresZuzorArodPreview(f))
                needsZuzorArod = true;
            if (stackDuplicateFrames) {
                // The frames up to the next change show the same picture.
                const int next = std::max(source->NextChange(f), f + 1);
                // With f at 3, next at 7 and end at 6, frames 3, 4 and 5 share one picture and f
                // moves on to 6. As next is at least f + 1, the loop advances even if NextChange
                // gives f back.
                int g = f;
                for (; g < next && g < end; ++g)
                    frames.emplace_back(source, static_cast<unsigned long>(g), packed, untrimmed);
                f = g;
            } else {
                frames.emplace_back(source, static_cast<unsigned long>(f), packed, untrimmed);
                ++f;
            }
        }
    }
    dirtyFlags = static_cast<uint8_t>(dirtyFlags & ~kDirtyFrames);
}

// Finds a place for each picture and, with autosize on, the sheet size too. Frames are collected
// again only if they are dirty; otherwise the same pictures are placed anew. If collecting fails
// it returns before packing, with kDirtyPacking still set.
void TexturePacker::PackTheSpriteSheet()
{
    errorState = kErrorNone;
    if (dirtyFlags & kDirtyFrames) {
        CollectFrames();
    } else {
        // Old places are wiped because a packer may stop early, and a picture it did not reach
        // would otherwise still be drawn at its former spot.
        for (PackedFrame* packed : packedFrames)
            packed->SetNotPlaced();
    }
    if (errorState != kErrorNone)
        return;
    // Large pictures go first for kMaxRects, as they are the hardest to fit once the space is
    // broken up. For the row packer name order decides, so frames of one source lie next to each
    // other. Being stable, both sorts keep the current order of equal pictures.
    if (algorithm == kMaxRects)
        std::stable_sort(packedFrames.begin(), packedFrames.end(), [this](const PackedFrame* a, const PackedFrame* b) {
            return a->Area(allowTrimming) > b->Area(allowTrimming);
        });
    else
        std::stable_sort(packedFrames.begin(), packedFrames.end(), ByName);
    // Tries sizes whose sides double from kMinSheetSide, with the width no larger than the height:
    // for a side s, the sheet s by 2s comes before 2s by 2s. The first size that fits wins.
    if (autosize) {
        // Doubles as the signal to go on: both loops run while this error stands, and a try that
        // succeeds leaves kErrorNone and ends them.
        errorState = kErrorDoesNotFit;
        for (uint64_t height = kMinSheetSide; height <= kMaxSheetSide && errorState == kErrorDoesNotFit;
             height *= 2) {
            // The border alone would fill such a sheet.
            if (height < 2 * borderPadding)
                continue;
            for (uint64_t width = kMinSheetSide; width <= height && errorState == kErrorDoesNotFit; width *= 2) {
                sheetWidth = width;
                sheetHeight = height;
                // Skips sizes that can't hold the pictures even without gaps: an inner area of 100
                // by 100 is not tried for a total of 12000. Padding and awkward shapes are not
                // counted, so a size that passes may still fail in the packer.
                if (width >= 2 * borderPadding &&
                    static_cast<uint64_t>(Inner(width, borderPadding)) * static_cast<uint64_t>(Inner(height, borderPadding)) >=
                        totalArea) {
                    // The packers set errorState only on failure, so it is cleared before each
                    // run, and the places of the last failed try go too.
                    errorState = kErrorNone;
                    for (PackedFrame* packed : packedFrames)
                        packed->SetNotPlaced();
                    RunPacker();
                }
            }
        }
        // Nothing fitted, so the largest sheet gets as many pictures as the packer manages. The
        // packer sets the error again if some are left out.
        if (errorState == kErrorDoesNotFit) {
            sheetWidth = sheetHeight = kMaxSheetSide;
            errorState = kErrorNone;
            for (PackedFrame* packed : packedFrames)
                packed->SetNotPlaced();
            RunPacker();
        }
    } else {
        errorState = kErrorNone;
        RunPacker();
    }
    // Cleared even when the pictures did not fit, so the same failing search is not repeated on
    // each call; the next change of a setting or source sets it again.
    dirtyFlags = static_cast<uint8_t>(dirtyFlags & ~kDirtyPacking);
}

void TexturePacker::RunPacker()
{
    if (algorithm == kBasic)
        PackBasic();
    else if (algorithm == kMaxRects)
        PackMaxRects();
}

// Fills rows from left to right and top to bottom in list order, each row as tall as its tallest
// picture. No picture is rotated or moved back into an earlier gap.
void TexturePacker::PackBasic()
{
    // Signed 64 bit values keep the sums below from wrapping, even with a border larger than the
    // sheet.
    const int64_t b = static_cast<int64_t>(borderPadding), p = static_cast<int64_t>(shapePadding);
    const int64_t sheetW = static_cast<int64_t>(sheetWidth), sheetH = static_cast<int64_t>(sheetHeight);
    const int64_t innerWidth = Inner(sheetWidth, borderPadding);
    int64_t x = b, y = b, rowHeight = 0;
    for (PackedFrame* packed : packedFrames) {
        int w = 0, h = 0;
        packed->GetRectForPacking(allowTrimming, w, h);
        // A picture wider than the inner width fits in no row, so packing ends here and the rest
        // stay unplaced.
        if (w > innerWidth) {
            errorState = kErrorDoesNotFit;
            return;
        }
        // Padding is needed only between neighbours, so it is not part of the test. With a sheet
        // 100 wide, border 2, padding 3 and pictures 40 wide, the first goes to x 2 and the second
        // to 45, ending at 85; the third would end at 128, past 98, and starts a new row.
        if (x + w <= sheetW - b) {
            packed->SetPackedLocation(static_cast<int>(x), static_cast<int>(y), w, h);
            rowHeight = std::max<int64_t>(rowHeight, h);
            x += w + p;
            continue;
        }
        // The row just ended sets the distance, so rowHeight has to be used here before it is
        // reset for the new row.
        y += rowHeight + p;
        if (y > sheetH - b)
            break;
        packed->SetPackedLocation(static_cast<int>(b), static_cast<int>(y), w, h);
        x = b + w + p;
        rowHeight = h;
    }
    // Catches both a last row that is too tall and the early break, where y is already past the
    // limit. Rows before it need no check, since an overrun there pushes the next y past the limit
    // as well.
    if (y + rowHeight > sheetH - b)
        errorState = kErrorDoesNotFit;
}

// Runs one heuristic over all pictures without moving them: places go into results and the extent
// into usedWidth and usedHeight. Being const and writing only to its out parameters, it can run
// for several heuristics at once. On failure results keeps the places found so far.
void TexturePacker::PackMaxRectWithHeuristic(int heuristic, std::list<TestRectPacking>& results, int& usedWidth,
                                             int& usedHeight, bool& failed) const
{
    // The bin covers only the area inside the border, so its places start at 0 and PackMaxRects
    // adds the border later.
    SpriteSheets::MaxRectsBinPack bin(static_cast<int>(Inner(sheetWidth, borderPadding)),
                                      static_cast<int>(Inner(sheetHeight, borderPadding)), allowRotate,
                                      static_cast<int>(shapePadding));
    failed = false;
    usedWidth = usedHeight = 0;
    for (PackedFrame* packed : packedFrames) {
        int w = 0, h = 0;
        packed->GetRectForPacking(allowTrimming, w, h);
        SpriteSheets::Rect place{0, 0, w, h};
        // An empty picture skips the bin, because a height of 0 in the answer is how the bin says
        // that nothing fitted.
        if (w > 0 && h > 0) {
            place = bin.Insert(w, h, static_cast<SpriteSheets::MaxRectsBinPack::FreeRectChoiceHeuristic>(heuristic));
            if (place.height == 0) {
                failed = true;
                return;
            }
        }
        usedWidth = std::max(usedWidth, place.x + place.width);
        usedHeight = std::max(usedHeight, place.y + place.height);
        // Width and height are taken from the bin's answer, not from w and h, since the bin may
        // turn a picture when allowRotate is set.
        results.push_back(TestRectPacking{packed, place.x, place.y, place.width, place.height});
    }
}

// Tries five heuristics, in parallel where it can, and keeps the result whose used rectangle is
// smallest. Places are written to the pictures only after all the jobs have ended.
void TexturePacker::PackMaxRects()
{
    constexpr int kHeuristics = 5;
    HeuristicPackJob jobs[kHeuristics];
    for (int i = 0; i < kHeuristics; ++i) {
        jobs[i].packer = this;
        jobs[i].heuristic = i;
    }
    const auto run = [this](HeuristicPackJob& job) {
        // An exception leaving a thread's function would end the program, so a job that throws
        // just counts as failed.
        try {
            PackMaxRectWithHeuristic(job.heuristic, job.results, job.usedWidth, job.usedHeight, job.failed);
        } catch (...) {
            job.failed = true;
        }
    };
    // Up to four heuristics on workers, the rest on this thread; every
    // worker is joined before the places are read.
    const int workers = std::clamp(packingWorkers, 0, kHeuristics - 1);
    std::vector<std::thread> threads;
    for (int i = 0; i < workers; ++i) {
        try {
            threads.emplace_back(run, std::ref(jobs[i]));
        } catch (const std::system_error&) {
            // If a thread can't be started, the loop below picks up from there. With two threads
            // running, jobs 2, 3 and 4 run on this thread, so each job still runs exactly once.
            break;
        }
    }
    for (int i = static_cast<int>(threads.size()); i < kHeuristics; ++i)
        run(jobs[i]);
    for (std::thread& thread : threads)
        thread.join();
    int chosen = 0;
    for (int i = 1; i < kHeuristics; ++i) {
        // Multiplied in 64 bits, as the product of two int sides can overflow an int.
        const int64_t area = int64_t{jobs[i].usedWidth} * jobs[i].usedHeight;
        const int64_t best = int64_t{jobs[chosen].usedWidth} * jobs[chosen].usedHeight;
        // Any fit beats a failure, whatever the areas. With job 0 failed and areas 1200, 1000,
        // 1000 and 1100 for the others, job 2 is chosen; the strict comparison lets the earlier
        // job win a tie.
        if (!jobs[i].failed && (jobs[chosen].failed || area < best))
            chosen = i;
    }
    // Reached with a failed choice only if all five failed; job 0 is then still chosen, and its
    // partial result is placed below so that part of the sheet can be shown.
    if (jobs[chosen].failed)
        errorState = kErrorDoesNotFit;
    const int b = static_cast<int>(borderPadding);
    for (const TestRectPacking& place : jobs[chosen].results)
        place.frame->SetPackedLocation(b + place.x, b + place.y, place.width, place.height);
}

// ----- Drawing.

uint32_t TexturePacker::Background(bool premultiplied) const
{
    uint32_t background = imageExporter ? imageExporter->BackgroundColor().all : 0;
    if (!premultiplied)
        return background;
    const uint32_t a = background >> 24;
    if (a == 255)
        return background;
    if (a == 0)
        return 0;
    uint32_t out = a << 24;
    // Each channel becomes c * (a + 1) >> 8, so 0x80FF0000 gives 0x80800000: 255 * 129 is 32895,
    // and shifted right by 8 that is 128.
    for (int shift = 0; shift < 24; shift += 8)
        out |= ((((background >> shift) & 0xFF) * (a + 1)) >> 8) << shift;
    return out;
}

// Bytes, image and flag go together, since EncodePreview trusts the flag alone. The preview folder
// stays for the next encoding.
void TexturePacker::DropPreview()
{
    previewImage.reset();
    previewBytes.clear();
    previewEncoded = false;
}

// Makes a new buffer of the sheet's size, draws the placed pictures and then reduces the colours
// if the exporter asks for it.
void TexturePacker::DrawTheBitBuffer()
{
    const int depth = imageExporter ? imageExporter->ColorDepth() : 32;
    const bool alpha = imageExporter ? imageExporter->UseAlphaChannel() : true;
    if (sheet->BitsValid())
        sheet->FreeBits();
    // A zero or oversized side, or a failed allocation, leaves the sheet without bits; the preview
    // and the export both test for that.
    if (sheetWidth == 0 || sheetHeight == 0 || sheetWidth > kMaxSheetSide || sheetHeight > kMaxSheetSide ||
        !sheet->CreateBits(static_cast<int32_t>(sheetWidth), static_cast<int32_t>(sheetHeight)))
        return;
    sheet->SetHasAlpha(alpha);
    if (needsZuzorArod)
        DrawWithZuzorArod();
    else
        DrawWithDrawBits();
    // Reduced after drawing, because both drawing paths write 32 bit colours.
    if (depth <= 8) {
        SRGB key;
        key.all = Background(false);
        BitBufferColorConversion::ConvertBitBuffer(*sheet, depth, key, BitBufferColorConversion::kDitherFloydSteinberg);
    }
}

namespace {

// Stores the colour exactly as given in each pixel, so the caller decides whether it is
// premultiplied.
void FillBuffer(CBitBuffer& buffer, uint32_t colour)
{
    buffer.LockBits();
    for (int32_t y = 0; y < buffer.height(); ++y)
        std::fill(buffer.Row(y), buffer.Row(y) + buffer.width(), colour);
    buffer.UnlockBits();
}

// Copies the tile's pixels into the sheet at (tx, ty), as far as the sheet
// reaches.
void CopyTile(CBitBuffer& tile, CBitBuffer& sheet, int tx, int ty)
{
    tile.LockBits();
    sheet.LockBits();
    // Tiles at the right and bottom edge may stick out: if 100 columns remain after tx, only 100
    // are copied. Pixels are replaced, not blended, so the tile must already contain the
    // background.
    const int w = std::min(tile.width(), sheet.width() - tx), h = std::min(tile.height(), sheet.height() - ty);
    for (int y = 0; y < h; ++y)
        std::copy(tile.Row(y), tile.Row(y) + w, sheet.Row(ty + y) + tx);
    sheet.UnlockBits();
    tile.UnlockBits();
}

// Shifts a drawing matrix so that sheet pixel (tx, ty) lands at the tile's origin. The matrix
// counts 20 units per pixel, so a tile at x 100 takes 2000 off its tx.
MATRIX Moved(MATRIX matrix, int tx, int ty)
{
    matrix.tx -= tx * 20;
    matrix.ty -= ty * 20;
    return matrix;
}

}  // namespace

// A sheet no larger than one tile is drawn in a single go; a larger one is built from tiles that
// share one buffer.
void TexturePacker::DrawWithDrawBits()
{
    // The context fills with straight colour and keeps it premultiplied, as
    // the sheet holds it.
    SRGB background;
    background.all = Background(false);
    const uint32_t premultiplied = Background(true);
    // Draws the pictures onto target as seen from (tx, ty) and gives their number, so that a tile
    // nothing touches need not be copied.
    const auto drawFrames = [&](CBitBuffer& target, int tx, int ty, bool onlyTouching) {
        CDrawBits draw(&target, true, true);
        draw.viewOptions.fullQuality = true;
        draw.FillBackground(background);
        MATRIX toPixels;
        MatrixIdentity(&toPixels);
        // One twentieth in 16.16 fixed point, 65536 / 20 = 3276.8 rounded up, which turns the
        // matrices' units into pixels.
        toPixels.a = toPixels.d = 3277;
        draw.Concat(&toPixels);
        int drawn = 0;
        for (PackedFrame* packed : packedFrames) {
            if (!packed->IsPlaced() || (onlyTouching && !packed->InTile(tx, ty, kTileSide, kTileSide)))
                continue;
            CDrawState state;
            // Matrices are concatenated, so without the save and restore around each picture its
            // shift would carry over to the next one.
            draw.Save(&state);
            MATRIX matrix;
            packed->GetDrawMatrix(matrix, allowTrimming);
            matrix = Moved(matrix, tx, ty);
            draw.SetFrame(static_cast<int>(packed->FrameNumber()));
            draw.Concat(&matrix);
            packed->Source()->Draw(draw);
            draw.Restore(&state);
            ++drawn;
        }
        // Drawing is flushed before the caller copies the tile.
        draw.DrawFlush();
        return drawn;
    };
    if (sheetWidth <= static_cast<uint64_t>(kTileSide) && sheetHeight <= static_cast<uint64_t>(kTileSide)) {
        drawFrames(*sheet, 0, 0, false);
        return;
    }
    // Tiles without pictures are not copied, so their area needs its background from here.
    FillBuffer(*sheet, premultiplied);
    CBitBuffer tile;
    if (!tile.CreateBits(kTileSide, kTileSide))
        return;
    tile.SetHasAlpha(sheet->HasAlpha());
    // A picture lying across a tile edge is drawn once in each tile it touches, each time with a
    // different shift, and the parts meet in the sheet.
    for (int tx = 0; tx < static_cast<int>(sheetWidth); tx += kTileSide)
        for (int ty = 0; ty < static_cast<int>(sheetHeight); ty += kTileSide)
            if (drawFrames(tile, tx, ty, true) > 0)
                CopyTile(tile, *sheet, tx, ty);
}

// Draws through the stage player, which needs a live document with a loaded movie. Each target
// buffer gets its own begin and finish pair, with the same split into tiles as in
// DrawWithDrawBits.
void TexturePacker::DrawWithZuzorArod()
{
    SRGB background;
    background.all = Background(false);
    IStagePlayer* player = LiveStage();
    if (!player)
        return;
    if (sheetWidth <= static_cast<uint64_t>(kTileSide) && sheetHeight <= static_cast<uint64_t>(kTileSide)) {
        player->BeginSpriteSheetExport(sheet.get(), background, true);
        for (PackedFrame* packed : packedFrames)
            if (packed->IsPlaced()) {
                MATRIX matrix;
                packed->GetDrawMatrix(matrix, allowTrimming);
                packed->Source()->Draw(player, static_cast<int>(packed->FrameNumber()), matrix);
            }
        player->FinishSpriteSheetExport();
        return;
    }
    FillBuffer(*sheet, background.all);
    CBitBuffer tile;
    if (!tile.CreateBits(kTileSide, kTileSide))
        return;
    for (int tx = 0; tx < static_cast<int>(sheetWidth); tx += kTileSide)
        for (int ty = 0; ty < static_cast<int>(sheetHeight); ty += kTileSide) {
            // The player's export starts at the first picture that touches the tile, so an empty
            // tile costs no begin, finish or copy.
            bool begun = false;
            for (PackedFrame* packed : packedFrames) {
                if (!packed->InTile(tx, ty, kTileSide, kTileSide))
                    continue;
                if (!begun) {
                    // The buffer still holds the previous tile, so it is filled afresh before use.
                    FillBuffer(tile, background.all);
                    player->BeginSpriteSheetExport(&tile, background, true);
                    begun = true;
                }
                MATRIX matrix;
                packed->GetDrawMatrix(matrix, allowTrimming);
                packed->Source()->Draw(player, static_cast<int>(packed->FrameNumber()), Moved(matrix, tx, ty));
            }
            if (begun) {
                // The export is finished before the tile's pixels are read.
                player->FinishSpriteSheetExport();
                CopyTile(tile, *sheet, tx, ty);
            }
        }
}

// ----- The preview.

bool TexturePacker::EncodePreview()
{
    if (previewEncoded)
        return true;
    previewBytes.clear();
    if (!imageExporter || !sheet->BitsValid())
        return false;
    sheet->LockBits();
    bool encoded = imageExporter->EncodeBitBuffer(sheet.get(), previewBytes);
    if (!encoded) {
        // An exporter that writes files only writes one in a folder of this
        // packer's own, made private, so that nobody else's file or link is
        // written through.
        previewBytes.clear();
        // The folder is made once and reused for later previews; Cleanup removes it.
        if (previewFolder.empty()) {
            std::error_code error;
            std::filesystem::path pattern = std::filesystem::temp_directory_path(error) / "kesto-sheet-XXXXXX";
            // Needs its own writable string, because mkdtemp replaces the six X characters in
            // place.
            std::string name = pattern.string();
            if (!error && mkdtemp(name.data())) {
                previewFolder = name;
                previewFile = previewFolder / "preview";
            }
        }
        // The path is empty if the folder could not be made, and then nothing is written.
        if (!previewFile.empty() &&
            imageExporter->ExportFromBitBuffer(sheet.get(), CString::FromUtf8(previewFile.string()))) {
            std::ifstream in(previewFile, std::ios::binary);
            previewBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            // An empty or unreadable file counts as a failure.
            encoded = !previewBytes.empty();
        }
    }
    sheet->UnlockBits();
    previewEncoded = encoded;
    return encoded;
}

std::shared_ptr<nubraui::drawbot::BufferImage> TexturePacker::GetDrawbotSpriteSheet(
    nubraui::drawbot::DrawSupplier* supplier)
{
    // Must come first: a redraw drops the cached image, so the test below can't return one of an
    // older sheet.
    GetPackedSpriteSheet();
    // Without an exporter, valid bits or a supplier this returns the empty pointer.
    if (previewImage || !EncodePreview() || !supplier)
        return previewImage;
    previewImage = supplier->DecodeImage(previewBytes.data(), previewBytes.size());
    return previewImage;
}

uint64_t TexturePacker::GetExportedImageSize()
{
    GetPackedSpriteSheet();
    return EncodePreview() ? previewBytes.size() : 0;
}

// Lists, for one source, where each of its frames lies in the sheet and which part of the original
// it shows. Duplicates get entries of their own, so info follows the source's entries in frames
// one to one.
void TexturePacker::CollectVisualFrameInfo(const void* source, int& width, int& height, std::vector<visualFrame>& info)
{
    GetPackedSpriteSheet();
    info.clear();
    width = height = 0;
    if (frames.empty())
        return;
    // Null stands for the source of the first entry in frames.
    if (!source)
        source = frames.front().Source()->GetDatavisitor();
    bool first = true;
    for (const SpriteSheetFrame& frame : frames) {
        if (frame.Source()->GetDatavisitor() != source)
            continue;
        PackedFrame* packed = frame.Packed();
        if (first) {
            // The reported size is the untrimmed size of the first matching frame.
            packed->GetRectForPacking(false, width, height);
            first = false;
        }
        // An unplaced frame still gets an entry, all zero, so the later indexes do not shift.
        visualFrame v{};
        if (packed->IsPlaced()) {
            int x = 0, y = 0, w = 0, h = 0;
            packed->GetPackedLocation(x, y, w, h);
            int ox = 0, oy = 0;
            frame.GetSourceOffset(allowTrimming, ox, oy);
            const auto f = [](int value) { return static_cast<float>(value); };
            // The first three points say where the place's top left, top right and bottom left
            // corners lie in the original. For a rotated picture w and h are the turned sizes: an
            // original 30 wide and 50 tall is placed as 50 by 30, and with no offset its points
            // are (0, 50), (0, 0) and (30, 50).
            if (!packed->IsRotated(allowTrimming))
                v = visualFrame{f(ox), f(oy), f(ox + w), f(oy), f(ox), f(oy + h), f(x), f(y), f(w), f(h)};
            else
                v = visualFrame{f(ox), f(oy + w), f(ox), f(oy), f(ox + h), f(oy + w), f(x), f(y), f(w), f(h)};
        }
        info.push_back(v);
    }
}

// Lists the places of shared pictures with their use counts. With stacking off or a null list the
// answer is 0, though with stacking on the null call still brings the sheet up to date.
long TexturePacker::CollectStackedFrameInfo(std::vector<stackedFrame>* stacked)
{
    if (stacked)
        stacked->clear();
    if (!stackDuplicateFrames)
        return 0;
    GetPackedSpriteSheet();
    if (!stacked)
        return 0;
    for (PackedFrame* packed : packedFrames)
        if (packed->UseCount() != 1) {
            int x = 0, y = 0, w = 0, h = 0;
            packed->GetPackedLocation(x, y, w, h);
            stacked->push_back(stackedFrame{packed->UseCount(), static_cast<float>(x), static_cast<float>(y),
                                            static_cast<float>(w), static_cast<float>(h)});
        }
    return static_cast<long>(stacked->size());
}

// ----- Export.

bool TexturePacker::forExport(const SpriteSheetFrame& a, const SpriteSheetFrame& b)
{
    // Orders the entries for the data file by sprite name; equal names fall back to the frame
    // number within one source and to the sorting name between sources.
    const CString nameA = a.GetSpriteName(), nameB = b.GetSpriteName();
    if (nameA.Str() != nameB.Str())
        return NameLess(nameA, nameB);
    if (a.Source() == b.Source())
        return a.FrameNumber() < b.FrameNumber();
    return NameLess(a.Source()->GetSortingName(), b.Source()->GetSortingName());
}

bool TexturePacker::GenerateMetaDataFile(const CString& basePath, CString* text, bool keepDataFile)
{
    // With no format chosen there is nothing to write, which counts as success; text is left
    // untouched.
    if (!layoutPlugin)
        return true;
    SpriteSheet::IExport* plugin = layoutPlugin;
    const CString path = basePath + CString(u".") + plugin->extension;
    CString made;
    {
        // The plug-in is told to clean up however its calls end.
        struct CleanupGuard {
            SpriteSheet::IExport* plugin;
            // Runs at the end of the enclosing block, so the plug-in has cleaned up before the
            // text is written, and also if one of its calls throws.
            ~CleanupGuard() { plugin->Cleanup(); }
        } guard{plugin};
        plugin->StartExport(this, made);
        // Sorts the member list itself, so the export order also holds for later readers of frames
        // until they are collected again.
        std::stable_sort(frames.begin(), frames.end(), forExport);
        for (const SpriteSheetFrame& frame : frames)
            plugin->ExportFrame(frame, allowTrimming, made);
        plugin->FinishExport(this, made);
    }
    // Handed over before the write, so the caller has the text even if writing the file fails.
    if (text)
        *text = made;
    const bool written = SpriteSheet::WriteDataText(path, made, plugin->encoding, plugin->byteOrderMark);
    // The file is written and then removed, so the result still tells whether it could be written.
    if (!keepDataFile) {
        std::error_code error;
        std::filesystem::remove(path.ToUtf8(), error);
    }
    return written;
}

// Writes the image first and the data file second. If the image fails, no data file is attempted;
// if the data file fails, the image already written stays. The sheet is locked throughout, so each
// way out, including the rethrow, has to unlock it.
bool TexturePacker::ExportSpriteSheet(const CString& basePath, CString* text, bool keepDataFile)
{
    GetPackedSpriteSheet();
    if (!sheet->BitsValid())
        return false;
    sheet->LockBits();
    CString extension;
    int depth = 0;
    bool alpha = false;
    if (imageExporter) {
        const CString imagePath = basePath + CString(u".") + imageExporter->FileExtension();
        if (!imageExporter->ExportFromBitBuffer(sheet.get(), imagePath)) {
            sheet->UnlockBits();
            return false;
        }
        // Only the name without its folder is kept: base path "/out/hero" with extension "png"
        // gives "hero.png". It is set while the plug-in runs, as the plug-in is handed this
        // packer, and emptied on each way out after that.
        imageFileName = CString::FromUtf8(std::filesystem::path(imagePath.ToUtf8()).filename().string());
        extension = imageExporter->FileExtension();
        depth = imageExporter->ColorDepth();
        alpha = imageExporter->UseAlphaChannel();
    } else {
        // Without an exporter only the data file is written, and the plug-in finds no image name.
        imageFileName.Empty();
    }
    bool written = false;
    try {
        written = GenerateMetaDataFile(basePath, text, keepDataFile);
    } catch (...) {
        imageFileName.Empty();
        sheet->UnlockBits();
        throw;
    }
    imageFileName.Empty();
    if (written) {
        // The size comes from the preview encoding rather than from the file on disk, so this may
        // encode the sheet once more if no preview is cached.
        const uint64_t size = GetExportedImageSize();
        CString format;
        GetLayoutFormatName(format);
        PemblyHelper::LogPemblySpriteSheetPublish(
            u"Sketch Command", nullptr, u"Publish Sprite Sheet", format, extension, depth, alpha,
            static_cast<unsigned>(size), CString(algorithm != kBasic ? u"MaxRects" : u"Basic"),
            static_cast<unsigned>(sheetWidth), static_cast<unsigned>(sheetHeight), autosize,
            static_cast<unsigned>(frames.size()), static_cast<unsigned>(sources.size()));
    }
    sheet->UnlockBits();
    return written;
}

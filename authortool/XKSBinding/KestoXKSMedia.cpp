// The reading handler's sounds: sound items (loaded later from their data
// files, or imported again from a changed source copy), sound placements
// of pasted documents, and the sound a keyframe plays.
#include "XKSBinding/KestoXKS.h"

#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaDocument.h"
#include "ObjectStore/DocumentModel.h"
#include "Library/LibraryController.h"
#include "ObjectStore/MediaElemXKS.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicSoundCreator.h"
#include "ObjectStore/SwfPage.h"
#include "ObjectStore/standin/XKSUtilities.h"
#include "Components/SwcCache.h"
#include "ObjectStore/ClipContext.h"
#include "Utility/Hashing.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "XKSBinding/KestoXKS_p.h"
#include "XKS/WadrelClient.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <ctime>

namespace {

// Null text becomes an empty string, so callers can test IsEmpty instead of checking the pointer.
CString MediaText(const char* text)
{
    return text ? CString::FromUtf8(text) : CString();
}

// The match is case-sensitive and on the last four characters: "M 1.dat" and a bare ".dat" pass,
// while "M 1.DAT", "dat" and null do not.
bool EndsWithDat(const char* text)
{
    if (!text)
        return false;
    const size_t n = std::strlen(text);
    return n >= 4 && std::strcmp(text + n - 4, ".dat") == 0;
}

} // namespace

// Returns 1 to import the source copy again, 0 to go on with the data file, and -1 when neither
// item was found. With only one of the two present the stored values play no part: a lone source
// gives 1, a lone data file gives 0.
int CKestoXKSHandler::ReimportDecision(wadr::IKSItem* data, wadr::IKSItem* source, bool folderDocument,
                                       uint32_t storedSize, uint32_t storedStamp)
{
    if (!data)
        return source ? 1 : -1;
    if (!source)
        return 0;
    // Both are there: the source copy is imported again only when it
    // changed since the item was saved.
    if (folderDocument) {
        // A zero size means there is no saved value to compare with, so the data file stays in
        // use.
        if (storedSize == 0)
            return 0;
        if (source->getSize() != storedSize)
            return 1;
        // In a folder document times are compared only once the sizes agree. The source must be
        // strictly newer: source 200 against data 150 gives 1, while 150 against 150 gives 0. The
        // stored stamp is not looked at on this path.
        uint32_t sourceTime = 0, dataTime = 0;
        source->getModDateTime(sourceTime);
        data->getModDateTime(dataTime);
        return sourceTime > dataTime ? 1 : 0;
    }
    // Outside a folder document the stamp is the source's CRC-32, and both saved values are
    // needed; if either is zero the change cannot be judged and the data file is kept.
    if (storedStamp == 0 || storedSize == 0)
        return 0;
    uint32_t crc = 0;
    // A checksum that cannot be had counts as no change, so the item still opens from its data
    // file.
    if (!source->getCRC32(crc))
        return 0;
    // Either difference is enough. With 1000 and 7 stored, a source of 1000 bytes and CRC 7 gives
    // 0, but 1000 bytes and CRC 8 gives 1.
    return source->getSize() != storedSize || crc != storedStamp ? 1 : 0;
}

// Turns the two references into package items and passes them to ReimportDecision. The data file
// is looked up under the bin root and the source under the library root, so the same name in the
// other root does not count.
int CKestoXKSHandler::MediaDecision(const wadr::CXKSDOMMediaItem& record, const char* dataHref,
                                    const char* sourcePath) const
{
    // A lookup succeeded when findFolderItem returns nothing. In every other case, including a
    // missing package or an empty reference, the pointer is set back to null, because
    // ReimportDecision reads null as "not there".
    wadr::IKSItem* data = nullptr;
    if (!(dataHref && *dataHref && m_pXKSFile && !m_pXKSFile->findFolderItem(dataHref, data, wadr::kRootBin)))
        data = nullptr;
    wadr::IKSItem* source = nullptr;
    if (!(sourcePath && *sourcePath && m_pXKSFile &&
          !m_pXKSFile->findFolderItem(sourcePath, source, wadr::kRootLibrary)))
        source = nullptr;
    // The record's m_mediaValue4 serves as the stored size and m_mediaValue3 as the stored stamp;
    // swapping them would make unchanged sources look changed.
    return ReimportDecision(data, source, m_pModel && m_pModel->IsOpenedAsXKSFolder(),
                            static_cast<uint32_t>(record.m_mediaValue4), static_cast<uint32_t>(record.m_mediaValue3));
}

// Each return other than Fatal has pushed exactly one entry on m_dataOwnerStack, either the item
// or kSkipOwner, and endDOMSoundItem takes it off again. A new return path must keep that balance,
// or later elements are given to the wrong owner.
wadr::QELTErrorPtr CKestoXKSHandler::startDOMSoundItem(const wadr::CXKSDOMMediaItem& record, CStr first, CStr second,
                                                       CStr third, wadr::CXKSoundFormatType format, int sampleCount,
                                                       int options, int compression, int dataLength,
                                                       bool importedQuality, wadr::CXKSoundFormatType cacheFormat,
                                                       int cacheSampleCount, bool flag,
                                                       wadr::CXKDOMSoundItemCompressionFormat,
                                                       wadr::CXKDOMSoundItemOrigCompressionFormat)
{
    xksread::Spin();
    const CString path = MediaText(record.m_path);
    // The first text is the source copy, the second the data file; a first
    // text ending in ".dat" is the data file, the source then comes with
    // the item's attributes.
    const char* source = first;
    const char* data = second;
    // With a first text of "M 1.dat", data becomes "M 1.dat", source becomes the record's
    // m_mediaHref, and the second text is not used.
    if (EndsWithDat(first)) {
        data = first;
        source = record.m_mediaHref;
    }
    // One of the two references is enough to go on; only an item with neither is fatal.
    if ((!data || !*data) && (!source || !*source))
        return Fatal();
    if (!m_pModel) {
        m_dataOwnerStack.push_back(kSkipOwner);
        return nullptr;
    }
    // Both routes below read the same attributes. Only keepFormat differs: true for a sound just
    // imported from its source, false for a new item built from the record.
    auto read = [&](CMediaSound* sound, bool keepFormat) {
        return sound->ReadXKS(record, source, data, third, format, sampleCount, options, compression, dataLength,
                              importedQuality, cacheFormat, cacheSampleCount, flag, keepFormat);
    };
    // Registers the finished item by path, so that placements and keyframes read later can find
    // it, and makes it the current owner. A later item with the same path replaces the earlier map
    // entry.
    auto enter = [&](CMediaElem* item) {
        if (!path.IsEmpty())
            m_LibraryItemMap[path] = item;
        m_dataOwnerStack.push_back(item);
    };
    const int decision = MediaDecision(record, data, source);
    if (decision == 1) {
        CMediaElem* imported = XKSUtilities::LoadMediaFileFromXKS(this, m_pXKSFile, m_pModel, record.m_path,
                                                                  source, data);
        // The cast yields null when the import failed or produced another kind of media. The code
        // then falls through to the ordinary route, which builds the item from its record.
        if (auto* sound = dynamic_cast<CMediaSound*>(imported); sound && read(sound, true)) {
            // This follows the read because the record still carries the values saved before the
            // import; the stamp has to come from the source file as it is now.
            sound->UpdateFileAttributeStamp(m_pXKSFile, source);
            sound->SetModTime(CTime(static_cast<int64_t>(std::time(nullptr))), true);
            enter(sound);
            return nullptr;
        }
    } else if (decision < 0) {
        // Neither file was found. The item is counted as skipped and reading goes on, with a skip
        // marker so that the end event still has something to pop.
        NoteSkipped("media items without files");
        m_dataOwnerStack.push_back(kSkipOwner);
        return nullptr;
    }
    // Until it is added to the library the new item belongs to this method, which is why a failed
    // read deletes it.
    auto* sound = new CMediaSound;
    sound->SetDocument(m_pModel);
    if (!read(sound, false)) {
        delete sound;
        return Fatal();
    }
    SetMediaItemName(sound, record.m_path);
    // Only the data reference is noted here; the sound's contents are fetched later. A template
    // being opened is the exception, and reads its cached media file straight away below.
    sound->SetToDelayLoadFromXKS(data);
    if (s_openingTemplateFile)
        sound->ReadCachedXksMediaFileFromXKS(m_pXKSFile);
    if (CLibraryController* controller = m_pModel->GetLibraryController())
        controller->Add(sound);
    // With a clip context set, the media is read now instead of being left for later.
    if (theClipContext)
        MediaDocument::ReadMedia(m_pModel, sound, false);
    // Entering comes last, so an item whose read failed is never left behind in the path map or on
    // the owner stack.
    enter(sound);
    return nullptr;
}

// Takes off the entry pushed by the start event, be it a sound or a skip marker. The empty test
// covers a start that ended in Fatal and pushed nothing.
wadr::QELTErrorPtr CKestoXKSHandler::endDOMSoundItem()
{
    if (!m_dataOwnerStack.empty())
        m_dataOwnerStack.pop_back();
    return nullptr;
}

// Follows the same route and the same owner-stack rule as startDOMSoundItem: decide, import again
// or build from the record, then enter. The video read has no keepFormat switch, and there is no
// immediate read for a clip context.
wadr::QELTErrorPtr CKestoXKSHandler::startDOMVideoItem(const wadr::CXKSDOMMediaItem& record, CStr first, CStr second,
                                                       wadr::CXKDOMVideoItemVideoType type,
                                                       const wadr::CKSReal& frameRate, const wadr::CKSReal& audioRate,
                                                       int audioBits, const wadr::CKSReal& audioChannels, int width,
                                                       int height, const wadr::CKSReal& duration, bool scriptVideo,
                                                       bool deviceVideo, CStr devicePath, CStr last)
{
    xksread::Spin();
    const CString path = MediaText(record.m_path);
    const char* source = first;
    const char* data = second;
    if (EndsWithDat(first)) {
        data = first;
        source = record.m_mediaHref;
    }
    // A data reference the format library refused comes back from its
    // report.
    if (!data || !*data) {
        // This runs before the check for two empty references, so a video whose only reference was
        // refused can still be read.
        if (const char* taken = FindBadAttributeValue("hrefVideoData", nullptr))
            data = taken;
    }
    if ((!data || !*data) && (!source || !*source))
        return Fatal();
    if (!m_pModel) {
        m_dataOwnerStack.push_back(kSkipOwner);
        return nullptr;
    }
    // The real-number attributes are converted to double here, once for both routes.
    auto read = [&](CMediaVideoStream* video) {
        return video->ReadXKS(record, source, data, static_cast<int>(type), frameRate.toDouble(),
                              audioRate.toDouble(), audioBits, audioChannels.toDouble(), width, height,
                              duration.toDouble(), scriptVideo, deviceVideo, devicePath, last);
    };
    auto enter = [&](CMediaElem* item) {
        if (!path.IsEmpty())
            m_LibraryItemMap[path] = item;
        m_dataOwnerStack.push_back(item);
    };
    const int decision = MediaDecision(record, data, source);
    if (decision == 1) {
        CMediaElem* imported = XKSUtilities::LoadMediaFileFromXKS(this, m_pXKSFile, m_pModel, record.m_path,
                                                                  source, data);
        // An import that is not a video stream, or whose read fails, falls through to the ordinary
        // route below.
        if (auto* video = dynamic_cast<CMediaVideoStream*>(imported); video && read(video)) {
            video->UpdateFileAttributeStamp(m_pXKSFile, first);
            video->SetModTime(CTime(static_cast<int64_t>(std::time(nullptr))), true);
            enter(video);
            return nullptr;
        }
    } else if (decision < 0) {
        // As with sounds, a video with neither file is skipped, not fatal, and its marker keeps
        // the owner stack level.
        NoteSkipped("media items without files");
        m_dataOwnerStack.push_back(kSkipOwner);
        return nullptr;
    }
    auto* video = new CMediaVideoStream;
    video->SetDocument(m_pModel);
    if (!read(video)) {
        delete video;
        return Fatal();
    }
    SetMediaItemName(video, record.m_path);
    // The video's data is left in the package until it is needed, except for a template, which
    // reads its cached file at once.
    video->SetToDelayLoadFromXKS(data);
    if (s_openingTemplateFile)
        video->ReadCachedXksMediaFileFromXKS(m_pXKSFile);
    if (CLibraryController* controller = m_pModel->GetLibraryController())
        controller->Add(video);
    enter(video);
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::endDOMVideoItem()
{
    if (!m_dataOwnerStack.empty())
        m_dataOwnerStack.pop_back();
    return nullptr;
}

// Adds a placement of the named sound at the end of the current frame's children. A path that
// matches no library item is ignored without a warning.
void CKestoXKSHandler::PlaceSound(const char* path)
{
    CLibraryItem* item = GetLibraryItemWithPath(MediaText(path));
    if (!item)
        return;
    auto* placement = new CPicSoundCreator;
    // An item that is not a sound reaches ReadXKS as null. Whether a sound was really taken is
    // judged afterwards through GetSound, and the placement is then either handed to the frame or
    // deleted here.
    placement->ReadXKS(dynamic_cast<CMediaSound*>(item));
    // Placements hold their sound only inside a paste.
    if (placement->GetSound() && m_pCurrentFrame)
        m_pCurrentFrame->AddChild(placement, CPicObj::kLast);
    else
        delete placement;
}

wadr::QELTErrorPtr CKestoXKSHandler::addDOMSoundInstance(CStr path)
{
    PlaceSound(path);
    return nullptr;
}

// An absent or empty name simply means no sound. A name that matches nothing leaves a trace that
// the document is damaged, while an item of another kind gives null without a trace.
CMediaSound* CKestoXKSHandler::FrameSound(const char* name)
{
    if (!name || !*name)
        return nullptr;
    CLibraryItem* item = GetLibraryItemWithPath(CString::FromUtf8(name));
    if (!item) {
        xksread::TraceDamagedOnce();
        return nullptr;
    }
    return dynamic_cast<CMediaSound*>(item);
}

// ----- Compiled clip items -------------------------------------------------

wadr::QELTErrorPtr CKestoXKSHandler::startDOMCompiledClipItem(const wadr::CXKSDOMMediaItem& record,
                                                              const wadr::CXKItemPropsAtts& props,
                                                              int minimumPlayerVersion, int actionScriptVersion,
                                                              CStr /*href*/, CStr rootSymbolId, int xmin, int ymin,
                                                              int xmax, int ymax, bool /*embedded*/, CStr swcKey)
{
    xksread::Spin();
    // Everything gathered for one compiled clip is cleared at the start as well as at the end, so
    // leftovers from an element that was never closed cannot flow into this clip.
    m_pCurrentSwfPage = nullptr;
    m_bSwcRootRead = false;
    m_swcItemStack.clear();
    m_assetMapKeys.clear();
    m_pendingSwc.reset();
    m_parametersXml.clear();
    m_classPropertiesXml.clear();
    m_componentTasks.clear();
    DropCustomIcon();
    CLibraryController* controller = m_pModel ? m_pModel->GetLibraryController() : nullptr;
    CString path = MediaText(record.m_path);
    // Without a library controller or a path no clip is made, which is why the path can go into
    // the item map below without another check for emptiness.
    CSwfPage* item = controller && !path.IsEmpty() ? controller->MakeCompiledClip(path) : nullptr;
    if (!item) {
        // The skip marker is pushed whether or not a model exists, because the end event pops in
        // both cases. Only a reader that has a model reports a warning.
        m_dataOwnerStack.push_back(kSkipOwner);
        return m_pModel ? Warning() : nullptr;
    }
    item->ReadXKS(m_pXKSFile, record, props, rootSymbolId, xmin, ymin, xmax, ymax, minimumPlayerVersion,
                  actionScriptVersion, swcKey);
    SetMediaItemName(item, record.m_path);
    controller->Add(item);
    m_LibraryItemMap[path] = item;
    // From here until the end event, icons, package items and the swc element are taken as
    // belonging to this clip.
    m_pCurrentSwfPage = item;
    m_dataOwnerStack.push_back(item);
    return nullptr;
}

// Finishes the clip once its child elements have been read: the collected XML, tasks and icon go
// in first, then the swc. The start event only stored the attributes.
wadr::QELTErrorPtr CKestoXKSHandler::endDOMCompiledClipItem()
{
    if (!m_dataOwnerStack.empty())
        m_dataOwnerStack.pop_back();
    CSwfPage* item = m_pCurrentSwfPage;
    m_pCurrentSwfPage = nullptr;
    m_swcItemStack.clear();
    m_assetMapKeys.clear();
    // The pending swc is taken out of the member even when there is no clip, in which case it is
    // destroyed on return.
    std::unique_ptr<CSwc> swc = std::move(m_pendingSwc);
    if (item) {
        // The exchange hands the icon over and nulls the member in one step. Without it
        // DropCustomIcon below would delete an icon the clip has already been given.
        if (!item->ReadXKSChildElements(m_pXKSFile, m_componentTasks, m_parametersXml, m_classPropertiesXml,
                                        std::exchange(m_pCustomIcon, nullptr), m_customIconHref))
            NoteSkipped("component parameters that are not well-formed XML");
        // This runs even if the parameters were malformed, so such a clip loses its parameters but
        // still receives its swc.
        item->ReadXKS2(std::move(swc), m_pModel);
    }
    m_parametersXml.clear();
    m_classPropertiesXml.clear();
    m_componentTasks.clear();
    DropCustomIcon();
    return nullptr;
}

// m_pCustomIcon is an owning raw pointer; this is where an icon not handed on is freed. Calling it
// with no icon does no harm.
void CKestoXKSHandler::DropCustomIcon()
{
    delete m_pCustomIcon;
    m_pCustomIcon = nullptr;
    m_customIconHref.Empty();
}

// Note the order of the bounds: both x values come before both y values, unlike
// startDOMCompiledClipItem.
wadr::QELTErrorPtr CKestoXKSHandler::startCustomIcon(unsigned rowBytes, wadr::CXKColorDepth depth, unsigned width,
                                                     unsigned height, int xmin, int xmax, int ymin, int ymax,
                                                     bool transparent, bool, CStr href)
{
    // The previous icon goes before any check, so each Warning below leaves no icon at all instead
    // of the one from an earlier element.
    DropCustomIcon();
    // Only inside a component item, and only an icon whose format, size and
    // pixel file agree: a damaged element gives no icon, never a bitmap
    // reading past its pixels.
    if (!(m_bInSymbolItem && m_pCurrentPage) && !m_pCurrentSwfPage)
        return Warning();
    const int format = static_cast<int>(depth);
    // The format and both sides are checked first because the row calculation below depends on
    // them; the side limit also makes the narrowing casts to int32_t harmless.
    if (!SBitmapFormatIsValid(format) || width == 0 || height == 0 || width > unsigned(kSBitmapMaxSide) ||
        height > unsigned(kSBitmapMaxSide) || !href)
        return Warning();
    const int32_t row = SBitmapCalcRowbytes(format, static_cast<int32_t>(width));
    // The product is formed in 64 bits so it cannot overflow before it is compared with the limit.
    // With a row of 128 bytes and a height of 32 it is 4096, and the element must then declare
    // exactly 128 row bytes.
    const int64_t bytes = int64_t{row} * height;
    if (row <= 0 || static_cast<unsigned>(row) != rowBytes || bytes > kSBitmapMaxPixelBytes)
        return Warning();
    const CString name = CString::FromUtf8(href);
    // The name is checked before it is used to read anything from the package.
    if (!IsPlainBinName(name))
        return Warning();
    unsigned char* data = nullptr;
    unsigned length = 0;
    if (!XKSUtilities::ReadBinaryFromXKSPackage(m_pXKSFile, href, data, length))
        return Warning();
    // From here the buffer is freed on each way out; the bitmap gets its own copy of the pixels.
    const std::unique_ptr<unsigned char[]> pixels(data);
    // The length must match exactly, neither shorter nor longer, because the copy below takes the
    // computed byte count without looking at the buffer again.
    if (!data || length != static_cast<uint64_t>(bytes))
        return Warning();
    auto icon = std::make_unique<CMediaBits>();
    if (!icon->bitmap.Create(format, static_cast<int32_t>(width), static_cast<int32_t>(height), nullptr))
        return Warning();
    std::memcpy(icon->bitmap.bits, data, static_cast<size_t>(bytes));
    icon->bitmap.transparent = transparent;
    // An empty or inverted rectangle is ignored, and the frame stays as Create left it. SRECT
    // takes its values here in the order left, right, top, bottom.
    if (xmin < xmax && ymin < ymax)
        icon->bitmap.frame = SRECT{xmin, xmax, ymin, ymax};
    // The icon reaches the member only after all checks have passed, so addColorItem never sees a
    // half-built one.
    m_pCustomIcon = icon.release();
    m_customIconHref = name;
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::endCustomIcon()
{
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::addColorItem(const wadr::CKSColor& color, const wadr::CKSReal& alpha)
{
    // The icon's palette; colours past the 256th are passed over.
    SColorTable* table = m_pCustomIcon && m_pCustomIcon->bitmap.IsIndexed() ? m_pCustomIcon->bitmap.colorTable
                                                                             : nullptr;
    // The count is also the next free index, so it has to stay within 0 to 255 before it is used.
    // With no icon, or an icon without a palette, the colour is passed over without a warning.
    if (!table || table->n < 0 || table->n >= 256)
        return nullptr;
    const double a = alpha.toDouble();
    SRGB& entry = table->colors[table->n++];
    // Alpha is clamped and rounded to the nearest step: 0.5 gives 128 and 1.0 gives 255. A value
    // that is not finite counts as opaque, since converting it to an integer would be undefined.
    entry.rgb.alpha = static_cast<uint8_t>(std::isfinite(a) ? std::clamp(a, 0.0, 1.0) * 255.0 + 0.5 : 255.0);
    // Colour parts above 255 are capped instead of wrapping: 300 becomes 255, not 44.
    entry.rgb.red = static_cast<uint8_t>(std::min<unsigned>(color.m_red, 255));
    entry.rgb.green = static_cast<uint8_t>(std::min<unsigned>(color.m_green, 255));
    entry.rgb.blue = static_cast<uint8_t>(std::min<unsigned>(color.m_blue, 255));
    return nullptr;
}

// Places one item of the clip's package tree and makes it the parent for what follows. The stack
// holds plain pointers; the items belong to the clip's root or to their parent's containers.
void CKestoXKSHandler::StartPackageItem(int kind, const char* name, const char* second, uint32_t time, bool flag,
                                        const char* third, const char* content)
{
    CSwcItem* item = nullptr;
    if (m_swcItemStack.size() >= static_cast<size_t>(CSwcItem::kMaxDepth)) {
        // Too deep to store again: passed over with its children.
    } else if (m_pCurrentSwfPage && m_swcItemStack.empty() && !m_bSwcRootRead && kind == CSwcItem::kPackageItem) {
        // The first package item at the top level fills the root the clip already has. The flag
        // lets this happen once per clip, so a second top-level item finds no parent and is passed
        // over.
        item = &m_pCurrentSwfPage->GetRootSwcItem();
        m_bSwcRootRead = true;
    } else if (CSwcItem* parent = m_swcItemStack.empty() ? nullptr : m_swcItemStack.back()) {
        auto child = std::make_unique<CSwcItem>();
        // The plain pointer is taken before the child is moved into its parent, since the
        // unique_ptr is empty afterwards. A package item that is not the root is filed under the
        // innermost asset map key, or under an empty key if there is none; a repeated key replaces
        // the earlier child.
        item = child.get();
        if (kind == CSwcItem::kIncludesItem)
            parent->m_includes.push_back(std::move(child));
        else if (kind == CSwcItem::kExportAfterItem)
            parent->m_exportAfter.push_back(std::move(child));
        else
            parent->m_assetMap[m_assetMapKeys.empty() ? CString() : m_assetMapKeys.back()] = std::move(child);
    }
    // An item outside a compiled clip (or after its root closed) is passed
    // over with its children.
    if (item)
        item->ReadXKS(name, second, time, flag, third, content);
    // A null is pushed for an item passed over. Its children then find a null parent and are
    // passed over too, and each end event still pops its own entry.
    m_swcItemStack.push_back(item);
}

wadr::QELTErrorPtr CKestoXKSHandler::startSwcItem(CStr name, CStr second, unsigned time, bool flag, CStr third,
                                                  CStr content)
{
    StartPackageItem(CSwcItem::kPackageItem, name, second, time, flag, third, content);
    return nullptr;
}

// The three kinds of package item share one stack, so the other two end events come here as well.
wadr::QELTErrorPtr CKestoXKSHandler::endSwcItem()
{
    if (!m_swcItemStack.empty())
        m_swcItemStack.pop_back();
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::startIncludesItem(CStr name, CStr second, int time, bool flag, CStr third,
                                                       CStr content)
{
    // The time arrives signed and is kept as the same 32 bits: -1 becomes 4294967295.
    StartPackageItem(CSwcItem::kIncludesItem, name, second, static_cast<uint32_t>(time), flag, third, content);
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::endIncludesItem()
{
    return endSwcItem();
}

wadr::QELTErrorPtr CKestoXKSHandler::startExportAfterItem(CStr name, CStr second, int time, bool flag, CStr third,
                                                          CStr content)
{
    StartPackageItem(CSwcItem::kExportAfterItem, name, second, static_cast<uint32_t>(time), flag, third, content);
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::endExportAfterItem()
{
    return endSwcItem();
}

// Keys are stacked because an asset's own item can contain further asset map entries. A null key
// is stored as an empty one, which keeps start and end balanced.
wadr::QELTErrorPtr CKestoXKSHandler::startAssetMapItem(CStr key)
{
    m_assetMapKeys.push_back(MediaText(key));
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::endAssetMapItem()
{
    if (!m_assetMapKeys.empty())
        m_assetMapKeys.pop_back();
    return nullptr;
}

// Reads a swc file into m_pendingSwc, where it waits for whoever finishes it:
// endDOMCompiledClipItem for a clip, endSwc for an entry of the document's list.
wadr::QELTErrorPtr CKestoXKSHandler::startSwc(CStr hash, CStr binHref)
{
    // Set even when the element is then ignored; endSwc clears it in every case.
    m_bInSwc = true;
    // A file of a compiled clip's element, or one of the document's list.
    if (!m_pCurrentSwfPage && !m_bInSwcCache)
        return nullptr;
    auto swc = std::make_unique<CSwc>();
    const CString binName = MediaText(binHref);
    const bool read = swc->ReadXKS(m_pXKSFile, MediaText(hash), binName, {});
    // The object is stored before the result is judged, so a failed read still leaves a pending
    // swc. A warning is given only when the element named a file.
    m_pendingSwc = std::move(swc);
    if (!binName.IsEmpty() && !read)
        return Warning();
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::endSwc()
{
    m_bInSwc = false;
    // Inside a compiled clip the pending swc must stay where it is, because the clip's own end
    // event collects it.
    if (m_pCurrentSwfPage || !m_bInSwcCache)
        return nullptr;
    // A file of the list enters the cache only with its bytes, and under
    // what they are, whatever the document claims.
    std::unique_ptr<CSwc> swc = std::move(m_pendingSwc);
    CSwcCache* cache = m_pModel ? m_pModel->GetSwcCache() : nullptr;
    if (!swc || swc->GetBytes().empty() || !cache)
        return nullptr;
    const std::vector<uint8_t>& bytes = swc->GetBytes();
    // The hash given in the document is overwritten with the MD5 of the bytes just read, and that
    // value becomes the cache key.
    swc->SetHash(SketchUtilities::MD5HashData(bytes.data(), static_cast<unsigned long>(bytes.size())));
    const CString key = swc->GetHash();
    // The cache takes over the swc here. The message carries the pointer the cache returns, so
    // listeners see the stored entry and not the one handed in.
    CSwc* stored = cache->AddSwcToCache(key, swc.release());
    ksadocmodel::messaging::GetSwcAddedMessageBroadcaster().BroadcastMessage(
        ksadocmodel::messaging::SwcAddedMessage{stored});
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::addClassDefinition(CStr name)
{
    // A class name counts only between startSwc and endSwc and only with a swc pending; elsewhere
    // it is ignored without a warning.
    if (m_bInSwc && m_pendingSwc && name)
        m_pendingSwc->SetDefinitions({MediaText(name)});
    return nullptr;
}


// The selection taken out of the view (written as a document of its own for
// a script's copy of the selection) and the media it opened in other
// applications.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include <sys/stat.h>
#include <vector>

#include "SketchView/LaunchAndEditList.h"
#include "AppMessages/ApplicationViews.h"
#include "AppFramework/MediaDocument.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "Utility/PathUtilities.h"
#include "Library/LibraryFolder.h"
#include "Library/LibraryItemRef.h"
#include "ObjectStore/ChangedConnectionTracker.h"
#include "ObjectStore/Connection.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicObjVector.h"
#include "ObjectStore/PicShape.h"
#include "XKSBinding/XKSClipboardUtilities.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "nubraui/controls/Dialog.h"
#include "orrin/Timers.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaElem.h"
#include "ObjectStore/MediaSound.h"
#include "ImportExport/ImportFile.h"
#include "ImportExport/ImportedItems.h"
#include "playerengine/Bitmap.h"

bool CSketchView::WriteXKSForLaunchEdit(const char16_t* path)
{
    CSketchDoc* doc = GetDocument();
    if (!path || !*path || !doc || !m_page)
        return false;
    ExtractSelection(false, nullptr, false);
    TVectorOfPicObj objects;
    int duration = 1;
    CViewParentIterBU iter(this, 0);
    while (CPicShape* frame = iter.NextFrame()) {
        if (auto* key = dynamic_cast<CPicFrame*>(frame))
            duration = std::max(1, key->GetDuration());
        for (CPicObj* object = frame->GetLastChild(); object; object = object->GetPrev())
            if (object->IsSelected() && std::find(objects.begin(), objects.end(), object) == objects.end())
                objects.push_back(object);
    }
    // Links among the written objects are mended for the copy only, while
    // the tracker lives.
    ChangedConnectionTracker tracker;
    if (!objects.empty())
        ConnectionInitiator::FixConnections(&objects, &tracker);
    std::vector<CLibraryItem*> folderItems;
    std::vector<CLibraryItem*> items;
    XKSClipboardUtilities::CollectLibraryContent(doc, std::vector<CPicObj*>(objects.begin(), objects.end()),
                                                 folderItems, items);
    TVectorOfLibraryFolders folders;
    for (CLibraryItem* item : folderItems)
        if (auto* folder = dynamic_cast<CLibraryFolder*>(item))
            folders.push_back(folder);
    TVectorOfLibraryItemRefs refs;
    for (CLibraryItem* item : items)
        refs.push_back(new CLibraryItemRef(*item));
    bool ok = false;
    try {
        ok = doc->WriteXKSForLaunchEdit(path, folders, refs, objects, duration);
    } catch (...) {
        ok = false;
    }
    for (CLibraryItemRef* ref : refs)
        delete ref;
    return ok;
}

namespace msg = ksadocmodel::messaging;

// How often the list looks at its files between the application's returns.
constexpr std::uint32_t kExternalEditLookMs = 500;

// The view's list, dropping the items of a media item that goes away and
// the temporary images when the application asks, and looking at its files
// itself while it watches any: a saved file comes back without the
// application losing and regaining the front.
struct CSketchView::ExternalEdits : msg::ConstListener<msg::MediaElemDestructedMessage>,
                                    msg::ConstListener<msg::RemoveTempImageLinkMessage>
{
    explicit ExternalEdits(CSketchView& view)
        : look([this, &view] {
              view.LookAtExternalEdits();
              if (list.GetCount() == 0)
                  look.Stop();
          })
    {
        msg::ConstListener<msg::MediaElemDestructedMessage>::ListenTo(msg::GetMediaElemDestructedMessageBroadcaster());
        msg::ConstListener<msg::RemoveTempImageLinkMessage>::ListenTo(msg::GetRemoveTempImageLinkMessageBroadcaster());
    }
    void ListenToMessage(const msg::MediaElemDestructedMessage& m) override
    {
        if (m.elem)
            list.DeleteItemReferencing(static_cast<CLibraryItem*>(m.elem));
    }
    void ListenToMessage(const msg::RemoveTempImageLinkMessage&) override { list.RemoveTempImageLink(); }
    // The view releases its temporary images when it goes.
    ~ExternalEdits() override { list.RemoveTempImageLink(); }
    CLaunchAndEditList list;
    orrin::uisupport::Timer look;
};

bool CSketchView::AddToExternalEditList(CLaunchAndEditItem* item)
{
    if (!m_externalEdits)
        m_externalEdits = std::make_shared<ExternalEdits>(*this);
    const bool added = m_externalEdits->list.Add(item);
    if (m_externalEdits->list.GetCount() > 0 && !m_externalEdits->look.IsRunning())
        m_externalEdits->look.Start(kExternalEditLookMs);
    return added;
}

void CSketchView::RemoveTempImageLink()
{
    if (m_externalEdits)
        m_externalEdits->list.RemoveTempImageLink();
}

CLaunchAndEditList* CSketchView::GetExternalEditList() const
{
    return m_externalEdits ? &m_externalEdits->list : nullptr;
}

void CSketchView::UpdateExternalEdits()
{
    // A file is not taken back under a modal window (which may show the
    // item); the list's next look after it closes takes it.
    if (m_externalEdits && !nubraui::controls::IsModalWindowOpen())
        m_externalEdits->list.UpdateChangedFiles();
}

void CSketchView::LookAtExternalEdits()
{
    if (m_externalEdits && !nubraui::controls::IsModalWindowOpen())
        m_externalEdits->list.UpdateSettledFiles();
}

namespace {

namespace fs = std::filesystem;

// The modification time of a file in microseconds since 1970; false when it
// cannot be read.
bool LibraryFileTime(const fs::path& path, int64_t& micros)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return false;
    micros = int64_t{info.st_mtim.tv_sec} * 1000000 + info.st_mtim.tv_nsec / 1000;
    return true;
}

// The library name below the LIBRARY folder, or an empty path when the name
// would lead outside it (an absolute name, "..", a link out).
fs::path LibrarySourceInside(const fs::path& library, const CString& name)
{
    const std::string utf8 = name.ToUtf8();
    if (utf8.empty() || utf8.front() == '/' || utf8.find('\\') != std::string::npos)
        return {};
    std::error_code error;
    const fs::path root = fs::weakly_canonical(library, error);
    if (error)
        return {};
    const fs::path source = fs::weakly_canonical(library / fs::path(utf8), error);
    if (error)
        return {};
    const auto [end, at] = std::mismatch(root.begin(), root.end(), source.begin(), source.end());
    if (end != root.end() || at == source.end())
        return {};
    return source;
}

} // namespace

namespace {

// Reads a sound file into a sound item in place of its samples (an MP3
// item takes the file's MP3 data again); false, the item untouched, when
// the file is missing or is no sound the importers take.
bool ReloadSoundItem(CMediaSound* item, const CString& source)
{
    return UpdateSound(item, source);
}

// A bitmap item's pixels from an image file.
bool ReloadBitmapItem(CMediaBits* bits, const CString& source)
{
    // The file is read into a scratch item first: the item keeps its own
    // name, source path and identity, and a file that does not decode
    // changes nothing.
    CMediaBits scratch;
    scratch.compressionKind = bits->compressionKind;
    if (!UpdateBitmap(&scratch, source) || !scratch.bitmap.bits)
        return false;
    bits->AddRef();
    bits->FreeContents();
    importeditems::TakePixels(bits->bitmap, scratch.bitmap);
    bits->jpegData = std::move(scratch.jpegData);
    bits->jpegDataLength = scratch.jpegDataLength;
    scratch.jpegDataLength = 0;
    bits->jpegUsable = scratch.jpegUsable;
    bits->jpegColorSpace = scratch.jpegColorSpace;
    bits->densityUnit = scratch.densityUnit;
    bits->xDensity = scratch.xDensity;
    bits->yDensity = scratch.yDensity;
    bits->compressionKind = scratch.compressionKind;
    bits->Release();
    return true;
}

} // namespace

bool CSketchView::ReloadLibraryMedia(CMediaElem* item, const CString& source)
{
    if (!item || source.IsEmpty())
        return false;
    bool read = false;
    if (item->IsMediaSound())
        read = ReloadSoundItem(static_cast<CMediaSound*>(item), source);
    else if (item->IsMediaBits())
        read = ReloadBitmapItem(static_cast<CMediaBits*>(item), source);
    if (!read)
        return false;
    // Changed (also since the last save), and its users take it again.
    item->contentModified = true;
    item->xksContentModified = true;
    item->Update(CMediaElem::kUpdateReloaded);
    return true;
}

bool CSketchView::UpdateLibraryMediaFromSource(CMediaElem* item, const CString& documentPath)
{
    if (!item || !(item->IsMediaBits() || item->IsMediaSound()))
        return false;
    CString source;
    item->GetSourceFilePath(source);
    if (source.IsEmpty())
        return false;
    CString full;
    CreateFullPath(&full, documentPath, source);
    // An item of a document folder does not copy its source file into the
    // document while it is read again; one of a package takes the copy of
    // the file it reads.
    const CDocumentModel* doc = item->GetDocModel();
    item->updatingFromSource = doc && doc->IsOpenedAsXKSFolder();
    const bool read = ReloadLibraryMedia(item, full);
    item->updatingFromSource = false;
    if (!read)
        return false;
    // The stage keeps what it drew of the instances until it is drawn again.
    if (CSketchView* view = applicationviews::ViewOf(dynamic_cast<CSketchDoc*>(item->GetDocModel())))
        view->InvalidateDocRect(nullptr, false, false);
    return true;
}

void CSketchView::UpdateExternallyModifiedLibraryMedia(CSketchDoc* doc)
{
    if (!doc || doc->GetPathName().IsEmpty() || !doc->IsOpenedAsXKSFolder() ||
        CMediaElem::s_bInsideLoadMediaFileFromXKS)
        return;
    const fs::path library = fs::path(doc->GetPathName().ToUtf8()).parent_path() / "LIBRARY";
    for (CMediaElem* item = MediaDocument::GetFirstMedia(doc); item; item = item->nextMedia) {
        if (CSketchDoc::IsInTrash(item) || (!item->IsMediaBits() && !item->IsMediaSound()))
            continue;
        CString name;
        if (!item->GetLibraryPath(name) || name.IsEmpty())
            continue;
        const fs::path source = LibrarySourceInside(library, name);
        if (source.empty())
            continue;
        int64_t sourceTime = 0, cachedTime = 0;
        std::error_code error;
        if (!fs::is_regular_file(source, error) || !LibraryFileTime(source, sourceTime))
            continue;
        const CString& cached = item->GetCachedXksMediaFilename();
        if (cached.IsEmpty() || !LibraryFileTime(fs::path(cached.ToUtf8()), cachedTime))
            continue;
        if (sourceTime <= item->GetModTime().GetTime() * 1000000 || sourceTime <= cachedTime)
            continue;
        item->updatingFromSource = true;
        const bool reloaded = ReloadLibraryMedia(item, CString::FromUtf8(source.string()));
        if (reloaded) {
            // The item now holds the file as it is (its time rounded up to
            // whole seconds): the file is read once.
            item->SetModTime(CTime((sourceTime + 999999) / 1000000), false);
        }
        item->updatingFromSource = false;
    }
}

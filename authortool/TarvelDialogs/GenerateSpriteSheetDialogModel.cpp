/*
 * Holds the state behind the sprite sheet dialog: the items, the packer with its settings, the two
 * image exporters and the image's file name. The constructor fills the items from the stage
 * selection or the library selection, adds each to the packer and then loads the stored
 * preferences through the same setters the dialog can use. Those setters keep three places in
 * step: the model's own fields, the exporters and the packer. The image name is kept without its
 * extension, which is added from the current format when the name is shown. ValidateAndApply ends
 * the work by exporting the sheet and saving the settings for the next time.
 */
#include "TarvelDialogs/GenerateSpriteSheetDialogModel.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "AppFramework/SketchDoc.h"
#include "ImageExport/JPEGExport.h"
#include "ImageExport/PNGExport.h"
#include "Library/LibraryController.h"
#include "ObjectStore/PicObj.h"
#include "Preferences/KSPreferences.h"
#include "Preferences/PemblyHelper.h"
#include "SketchView/SketchView.h"
#include "TarvelDialogs/PublishPageView.h"
#include "Utility/CStringZ.h"
#include "Utility/FileOperations.h"
#include "Utility/MasterHandlers.h"
#include "Utility/PathUtilities.h"

namespace tarvel::model {

namespace {

using kestoprocore::KSPreferences;

constexpr const char16_t* kSection = u"SpriteSheet";
constexpr const char16_t* kDefaultFormat = u"Sparrow v2-Starling";
constexpr const char* kTitle = "$$$/IDS_MB_GENERATESPRITESHEET_TITLE=Generate Sprite Sheet";

// The side in pixels of a named choice: 1 gives 32 << 1 = 64, 5 gives 1024 and 8 gives 8192.
// Automatic and custom have no fixed side and give 0.
uint64_t SideOf(int size)
{
    return size >= 1 && size <= 8 ? uint64_t{32} << size : 0;
}

// The named choice of a square sheet, custom for any other.
GenerateSpriteSheetDialogModel::ImageSize ChoiceFor(uint64_t width, uint64_t height)
{
    // 1024 by 1024 matches choice 5, while 1024 by 512 or 1000 by 1000 is custom. The cast relies
    // on the enumerators 1 to 8 standing in the order of SideOf's sides.
    if (width == height)
        for (int size = 1; size <= 8; ++size)
            if (SideOf(size) == width)
                return static_cast<GenerateSpriteSheetDialogModel::ImageSize>(size);
    return GenerateSpriteSheetDialogModel::kImageSizeCustom;
}

CString Localized(const char* key)
{
    CStringZ text;
    text.LoadString(key);
    return CString(text);
}

// Takes off one slash at the end, so "/out/" becomes "/out". The root "/" is left whole, since
// cutting it would leave an empty path.
void DropTrailingSlash(CString& path)
{
    if (path.GetLength() > 1 && path.Right(1) == u"/")
        path = path.Left(path.GetLength() - 1);
}

// Last resort for a folder to save in; empty when HOME is unset or empty, and the caller then goes
// on without a folder.
CString DocumentsFolder()
{
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        return CString();
    return CString::FromUtf8((std::filesystem::path(home) / "Documents").string());
}

} // namespace

// A view means the stage selection is used, and no view means the library selection. Without a
// document the constructor stops at once, leaving no items and no exporters, which is why the
// setters test the exporters before using them.
GenerateSpriteSheetDialogModel::GenerateSpriteSheetDialogModel(CSketchDoc* document, CSketchView* view)
    : DialogModel(document, view), packer(document)
{
    if (!document)
        return;
    if (view) {
        PemblyHelper::LogPemblyEvent(u"Sketch Command", u"Create Sprite Sheet", u"From Stage", nullptr);
        AddStageObjects(view->GetSelectedStageObjects());
    } else if (CLibraryController* library = document->GetLibraryController()) {
        PemblyHelper::LogPemblyEvent(u"Sketch Command", u"Create Sprite Sheet", u"From Library", nullptr);
        TVectorOfLibraryItems selection;
        library->ExtractSelection(selection, true);
        for (CLibraryItem* libraryItem : selection) {
            // A library item that cannot accept a visitor becomes null in the cast, and Create
            // turns null into no item.
            auto item = GenerateSpriteSheetDialogData::Create(dynamic_cast<ksadocmodel::IAcceptVisitor*>(libraryItem));
            if (!item)
                continue;
            items.push_back(item);
            item->AddToSpriteSheet(packer);
        }
    }
    imageFileName = InitialImageFileName(false);
    packer.GetPluginVector(plugins);
    // Both exporters must exist before LoadSettings, which writes to them without a test whenever
    // there is a document.
    pngExporter = std::make_shared<PNGExport>();
    jpegExporter = std::make_shared<JPEGExport>();
    LoadSettings();
}

GenerateSpriteSheetDialogModel::~GenerateSpriteSheetDialogModel() = default;

void GenerateSpriteSheetDialogModel::AddStageObjects(const std::vector<CPicObj*>& objects)
{
    for (CPicObj* object : objects) {
        auto item = GenerateSpriteSheetDialogData::Create(object);
        if (!item)
            continue;
        // An unnamed item takes the first suggestion no earlier item has.
        if (item->GetName().IsEmpty()) {
            // Two unnamed instances of "Ball" become "Ball instance 1" and "Ball instance 2".
            // Instances that already have a name keep it even if it repeats, so HasDuplicateNames
            // is still needed.
            for (unsigned long n = 1;; ++n) {
                const CString candidate = item->SuggestName(n);
                const bool taken = std::any_of(items.begin(), items.end(),
                                               [&](const auto& other) { return other->GetName() == candidate; });
                if (!taken) {
                    item->SetName(candidate);
                    break;
                }
            }
        }
        // Added only after it has been named, because the stage items pass their name to the
        // packer at that moment.
        items.push_back(item);
        item->AddToSpriteSheet(packer);
    }
}

// In automatic size the sheet's width follows from the packing, so an outdated sheet is packed
// before the width is read. This makes the call potentially slow and keeps it from being const.
// With a fixed size the stored width is returned as it is.
uint64_t GenerateSpriteSheetDialogModel::CurrentWidth()
{
    if (packer.GetAutosize() && packer.IsOutOfDate())
        packer.GetPackedSpriteSheet();
    return packer.GetSheetWidth();
}

uint64_t GenerateSpriteSheetDialogModel::CurrentHeight()
{
    if (packer.GetAutosize() && packer.IsOutOfDate())
        packer.GetPackedSpriteSheet();
    return packer.GetSheetHeight();
}

void GenerateSpriteSheetDialogModel::LoadSettings()
{
    const int size = KSPreferences::GetProfileInt(kSection, u"ImageSize", 0);
    // The cast turns a negative stored value into a very large one, so this single test sends
    // values on both sides of the range to automatic.
    if (static_cast<unsigned>(size) > kImageSizeCustom) {
        SetImageSize(kImageSizeAuto);
    } else if (size < kImageSizeCustom) {
        SetImageSize(static_cast<ImageSize>(size));
    } else {
        // Turns automatic sizing off before the sides are set. Each side setter chooses the size
        // again from both sides, so a stored 1024 by 1024 ends as the named choice and not as
        // custom.
        SetImageSize(kImageSizeCustom);
        // A negative stored side becomes 0 here; cast directly, it would wrap to a huge unsigned
        // number. The paddings below are guarded in the same way.
        SetSheetWidth(static_cast<uint64_t>(std::max(0, KSPreferences::GetProfileInt(kSection, u"SheetWidth", 1024))));
        SetSheetHeight(
            static_cast<uint64_t>(std::max(0, KSPreferences::GetProfileInt(kSection, u"SheetHeight", 1024))));
    }
    // 0 means basic packing, and any other stored number means MaxRects.
    packer.SetPackingAlgorithm(KSPreferences::GetProfileInt(kSection, u"PackingAlgorithm", 0) == 0
                                   ? TexturePacker::kBasic
                                   : TexturePacker::kMaxRects);
    packer.SetAllowTrimming(KSPreferences::GetProfileBool(kSection, u"AllowTrim", false));
    packer.SetAllowRotate(KSPreferences::GetProfileBool(kSection, u"AllowRotate", false));
    packer.SetStackDuplicateFrames(KSPreferences::GetProfileBool(kSection, u"StackDuplicateFrames", false));
    packer.SetShapePadding(
        static_cast<unsigned long>(std::max(0, KSPreferences::GetProfileInt(kSection, u"ShapePadding", 0))));
    packer.SetBorderPadding(
        static_cast<unsigned long>(std::max(0, KSPreferences::GetProfileInt(kSection, u"BorderPadding", 0))));
    packer.SetLayoutFormat(KSPreferences::GetProfileString(kSection, u"DataFormat", kDefaultFormat));
    // Keeps the low eight bits only, so a stored value out of range cannot spill into the
    // neighbouring channel: 300 becomes 44.
    const auto byte = [](const char16_t* key) {
        return static_cast<uint32_t>(KSPreferences::GetProfileInt(kSection, key, 0)) & 0xFF;
    };
    // Packs the channels as alpha, red, green, blue from the top byte down. Red 255, green 128,
    // blue 0 and alpha 255 give 0xFFFF8000. SaveSettings takes the value apart in the same order.
    backgroundColor = byte(u"BackgroundColorR") << 16 | byte(u"BackgroundColorG") << 8 | byte(u"BackgroundColorB") |
                      byte(u"BackgroundColorA") << 24;
    const int quality = KSPreferences::GetProfileInt(kSection, u"JpegQuality", 80);
    const int format = KSPreferences::GetProfileInt(kSection, u"ImageFormat", kImageFormatPng32);
    // From here on the exporters are used directly, and without a document there are none. The
    // quality and format read above are then not applied.
    if (!GetDocument())
        return;
    pngExporter->background.all = backgroundColor;
    jpegExporter->background.all = backgroundColor;
    if (quality != 0) {
        jpegQuality = quality;
        jpegExporter->quality = quality;
    }
    // Both branches end in SetImageExporter, so the packer has its exporter even if the stored
    // format is out of range and the current one is kept.
    if (format >= kImageFormatPng8 && format <= kImageFormatJpeg)
        SetImageFormat(format);
    else
        SetImageExporter();
}

void GenerateSpriteSheetDialogModel::SaveSettings()
{
    // In automatic size this may pack the sheet first, so the sides written are those of the
    // packed sheet. LoadSettings reads them back only for a custom size.
    KSPreferences::WriteProfileInt(kSection, u"SheetWidth", static_cast<int>(CurrentWidth()));
    KSPreferences::WriteProfileInt(kSection, u"SheetHeight", static_cast<int>(CurrentHeight()));
    KSPreferences::WriteProfileInt(kSection, u"ImageSize", imageSize);
    KSPreferences::WriteProfileInt(kSection, u"PackingAlgorithm", packer.GetPackingAlgorithm());
    KSPreferences::WriteProfileBool(kSection, u"AllowTrim", packer.GetAllowTrimming());
    KSPreferences::WriteProfileBool(kSection, u"AllowRotate", packer.GetAllowRotate());
    KSPreferences::WriteProfileBool(kSection, u"StackDuplicateFrames", packer.GetStackDuplicateFrames());
    KSPreferences::WriteProfileInt(kSection, u"ShapePadding", static_cast<int>(packer.GetShapePadding()));
    KSPreferences::WriteProfileInt(kSection, u"BorderPadding", static_cast<int>(packer.GetBorderPadding()));
    KSPreferences::WriteProfileInt(kSection, u"ImageFormat", imageFormat);
    KSPreferences::WriteProfileString(kSection, u"DataFormat", packer.GetLayoutFormat().GetString());
    KSPreferences::WriteProfileInt(kSection, u"BackgroundColorR", static_cast<int>(backgroundColor >> 16 & 0xFF));
    KSPreferences::WriteProfileInt(kSection, u"BackgroundColorG", static_cast<int>(backgroundColor >> 8 & 0xFF));
    KSPreferences::WriteProfileInt(kSection, u"BackgroundColorB", static_cast<int>(backgroundColor & 0xFF));
    KSPreferences::WriteProfileInt(kSection, u"BackgroundColorA", static_cast<int>(backgroundColor >> 24 & 0xFF));
    KSPreferences::WriteProfileInt(kSection, u"JpegQuality", jpegQuality);
}

// Asking for the current choice leaves the packer untouched. A named choice sets both sides, while
// custom only turns automatic sizing off and leaves the sides as they are for SetSheetWidth and
// SetSheetHeight to change.
void GenerateSpriteSheetDialogModel::SetImageSize(ImageSize size)
{
    if (size == imageSize || static_cast<unsigned>(size) > kImageSizeCustom)
        return;
    if (size == kImageSizeAuto) {
        packer.SetAutosize(true);
    } else {
        packer.SetAutosize(false);
        if (size != kImageSizeCustom) {
            packer.SetSheetWidth(static_cast<unsigned long>(SideOf(size)));
            packer.SetSheetHeight(static_cast<unsigned long>(SideOf(size)));
        }
    }
    imageSize = size;
}

// The choice follows the new pair of sides: with a height of 512, a width of 512 selects choice 4
// and a width of 600 selects custom. In automatic size the height is the packed one, and it is
// read before automatic sizing is turned off.
void GenerateSpriteSheetDialogModel::SetSheetWidth(uint64_t width)
{
    SetImageSize(ChoiceFor(width, CurrentHeight()));
    // Needed after SetImageSize because custom does not write the sides. For a named choice it
    // writes the same value again.
    packer.SetSheetWidth(static_cast<unsigned long>(width));
}

void GenerateSpriteSheetDialogModel::SetSheetHeight(uint64_t height)
{
    SetImageSize(ChoiceFor(CurrentWidth(), height));
    packer.SetSheetHeight(static_cast<unsigned long>(height));
}

void GenerateSpriteSheetDialogModel::SetImageFormat(int format)
{
    if (format < kImageFormatPng8 || format > kImageFormatJpeg)
        return;
    // A model without a document has no exporters: the choice is still kept.
    switch (format) {
    case kImageFormatPng8:
        if (pngExporter)
            pngExporter->depthFormat = PNGExport::kDepth8;
        break;
    case kImageFormatPng24:
        // This format forces the background opaque, so 0x00FF0000 becomes 0xFFFF0000. The model's
        // own colour is changed, so the alpha does not come back when another format is chosen
        // later, and both exporters are given the new value.
        backgroundColor |= 0xFF000000u;
        if (pngExporter) {
            pngExporter->depthFormat = PNGExport::kDepth24;
            pngExporter->background.all = backgroundColor;
        }
        if (jpegExporter)
            jpegExporter->background.all = backgroundColor;
        break;
    case kImageFormatPng32:
        if (pngExporter)
            pngExporter->depthFormat = PNGExport::kDepth32;
        break;
    // JPEG has its own exporter and no depth to set.
    default: break;
    }
    // Must be set before SetImageExporter, which picks the exporter by this field.
    imageFormat = format;
    SetImageExporter();
}

// Both exporters get the colour, not only the one in use, so it still holds after a change of
// format.
void GenerateSpriteSheetDialogModel::SetBackgroundColor(uint32_t argb)
{
    backgroundColor = argb;
    if (jpegExporter)
        jpegExporter->background.all = argb;
    if (pngExporter)
        pngExporter->background.all = argb;
    SetImageExporter();
}

void GenerateSpriteSheetDialogModel::SetJpegQuality(int quality)
{
    // A quality of 0 is ignored and the former value stays, as when the settings are loaded.
    if (quality == 0)
        return;
    jpegQuality = quality;
    if (jpegExporter)
        jpegExporter->quality = quality;
    SetImageExporter();
}

// The three PNG formats share one exporter and differ only in its depthFormat, so that has to be
// set before the exporter is handed over. Without exporters the packer keeps what it has.
void GenerateSpriteSheetDialogModel::SetImageExporter()
{
    if (imageFormat == kImageFormatJpeg) {
        if (jpegExporter)
            packer.SetImageExporter(jpegExporter);
    } else if (imageFormat >= kImageFormatPng8 && imageFormat <= kImageFormatPng32) {
        if (pngExporter)
            packer.SetImageExporter(pngExporter);
    }
}

// Appends in the order of the plugins and does not clear the list first.
void GenerateSpriteSheetDialogModel::GetLayoutFormatNames(std::vector<CString>& names) const
{
    for (SpriteSheet::IExport* plugin : plugins)
        names.push_back(plugin->displayName);
}

void GenerateSpriteSheetDialogModel::GetLayoutFormatName(CString& name) const
{
    packer.GetLayoutFormatName(name);
}

// The dialog works with display names and the packer with identifiers, so the name is looked up
// here. The first plugin with that name is taken, and an unknown name leaves the format as it was.
void GenerateSpriteSheetDialogModel::SetLayoutFormatName(const CString& name)
{
    for (SpriteSheet::IExport* plugin : plugins)
        if (plugin->displayName == name) {
            packer.SetLayoutFormat(plugin->identifier);
            return;
        }
}

bool GenerateSpriteSheetDialogModel::HasDuplicateNames() const
{
    std::vector<CString> names;
    for (const auto& item : items)
        if (item->included)
            names.push_back(item->GetName());
    // Sorting brings equal names next to each other, so comparing neighbours is enough: "a", "b",
    // "a" becomes "a", "a", "b". Items that are off the sheet do not count.
    std::sort(names.begin(), names.end());
    return std::adjacent_find(names.begin(), names.end()) != names.end();
}

void GenerateSpriteSheetDialogModel::SelectSymbolItem(int index, bool include)
{
    // The negative test comes first, as the cast to size_t would otherwise turn -1 into a huge
    // index. An index out of range changes nothing.
    if (index < 0 || static_cast<size_t>(index) >= items.size() || !items[static_cast<size_t>(index)])
        return;
    const auto& item = items[static_cast<size_t>(index)];
    if (include)
        item->AddToSpriteSheet(packer);
    else
        item->RemoveFromSpriteSheet(packer);
}

void GenerateSpriteSheetDialogModel::GetSymbolInfo(unsigned index, uint64_t& frames, float& frameRate,
                                                   float& duration) const
{
    // The three results are left untouched for an index out of range, so the caller should give
    // them starting values.
    if (index >= items.size() || !items[index])
        return;
    const int64_t count = items[index]->NumFrames();
    frames = static_cast<uint64_t>(count);
    // The document keeps its frame rate as a fixed-point number with 16 fraction bits: 1572864 /
    // 65536 is 24 frames per second.
    frameRate = GetDocument() ? static_cast<float>(GetDocument()->GetFrameRate()) * (1.0f / 65536.0f) : 0.0f;
    // In seconds, so 48 frames at 24 per second last 2. The test avoids dividing by zero when
    // there is no document or no rate.
    duration = frameRate != 0.0f ? static_cast<float>(count) / frameRate : 0.0f;
}

size_t GenerateSpriteSheetDialogModel::IncludedCount() const
{
    return static_cast<size_t>(std::count_if(items.begin(), items.end(), [](const auto& item) { return item->included; }));
}

int64_t GenerateSpriteSheetDialogModel::IncludedFrames() const
{
    int64_t total = 0;
    // Asks each item for its frames anew, so the total follows changes in the document.
    for (const auto& item : items)
        if (item->included)
            total += item->NumFrames();
    return total;
}

// The full form is the stored name plus the extension of the current format. The relative form
// also needs a document; without one the full name is returned.
void GenerateSpriteSheetDialogModel::GetVisibleFileName(CString& name, bool relative) const
{
    name = imageFileName;
    if (imageFormat == kImageFormatJpeg)
        name += u".jpg";
    else if (imageFormat >= kImageFormatPng8 && imageFormat <= kImageFormatPng32)
        name += u".png";
    if (!relative || !GetDocument())
        return;
    CString base = GetDocument()->GetPathName();
    // For an uncompressed document the base moves up from the document's own path, matching
    // InitialImageFileName, which puts the image beside that folder.
    if (!base.IsEmpty() && GetDocument()->IsUncompressed()) {
        GetPathFromFileName(base);
        DropTrailingSlash(base);
    }
    // Starts as the full name, so there is still a usable result if CreateRelativePath leaves it
    // alone.
    CString result = name;
    CreateRelativePath(&result, base, name);
    name = result;
    if (name.Left(2) == u"./")
        name = name.Mid(2);
}

// The extension comes off because GetVisibleFileName adds the one for the current format; kept
// here, it would show twice. A later change of format then changes the extension shown without
// touching the stored name.
void GenerateSpriteSheetDialogModel::SetImageFileName(const CString& path)
{
    CString name = path;
    name.TrimLeft();
    name.TrimRight();
    if (imageFormat >= kImageFormatPng8 && imageFormat <= kImageFormatJpeg)
        name = RemoveFileExtension(name);
    name.Replace(u"://", u"_");
    imageFileName = name;
}

bool GenerateSpriteSheetDialogModel::DoFileBrowseDialog(CString& path, nubraui::ui::UI_Node* parent)
{
    const char* extension = nullptr;
    const char* type = nullptr;
    if (imageFormat >= kImageFormatPng8 && imageFormat <= kImageFormatPng32) {
        extension = "$$$/private/SELECT55/IDS_FILEEXT_PNG=png";
        type = "$$$/private/SELECT55/IDS_FILETYPE_PNG=PNG (*.png)";
    } else if (imageFormat == kImageFormatJpeg) {
        extension = "$$$/private/SELECT55/IDS_FILEEXT_JPEG=jpg";
        type = "$$$/private/SELECT55/IDS_FILETYPE_JPEG=JPEG (*.jpg)";
    }
    // The browse dialog works on a copy, so the caller's path is unchanged when the user cancels.
    CString chosen = path;
    if (!sketch_controller::DoFileBrowseDialog(chosen, "$$$/Dialog/SpriteSheet/File/Browse/Tooltip=Select destination folder",
                                               extension, type, parent))
        return false;
    path = chosen;
    return true;
}

// Proposes a full path without extension. With the remembered folder "/out" and the title "ball"
// it gives "/out/ball". Without one, a document saved as "/work/ball.x" gives "/work/ball". An
// unsaved document falls back to the last opened folder, then to Documents. Passing true leaves
// the remembered folder out, which ResolveTypedFileName needs to find the document's own folder.
CString GenerateSpriteSheetDialogModel::InitialImageFileName(bool skipExportFolder) const
{
    CSketchDoc* document = GetDocument();
    if (!document)
        return CString();
    CString folder;
    if (!skipExportFolder)
        folder = KSPreferences::GetProfileString(kSection, u"Export Dir", u"");
    CString name = folder;
    const CString docPath = document->GetPathName();
    if (name.IsEmpty() && !docPath.IsEmpty())
        name = RemoveFileExtension(docPath);
    // A document folder's own path stands for the folder: its image goes
    // beside it. The remembered export folder is taken as it is (cut too,
    // it would climb one folder at every export).
    if (folder.IsEmpty() && !name.IsEmpty() && !docPath.IsEmpty() && document->IsUncompressed()) {
        GetPathFromFileName(name);
        DropTrailingSlash(name);
    }
    if (name.IsEmpty())
        name = KSPreferences::GetProfileString(u"Open Document", u"Open Document Dir", nullptr);
    if (name.IsEmpty())
        name = DocumentsFolder();
    // In these cases the name is still only a folder, or empty, and needs the document's title.
    // Otherwise it already came from the document's path.
    if (docPath.IsEmpty() || !folder.IsEmpty()) {
        // No slash after an empty folder, as that would place the image in the root.
        if (!name.IsEmpty())
            name += u"/";
        name += document->GetTitle();
        name = RemoveFileExtension(name);
    }
    return name;
}

// An empty field falls back to the proposed name, with the remembered export folder. An absolute
// path is taken as typed, and any other name is placed relative to the document's folder.
CString GenerateSpriteSheetDialogModel::ResolveTypedFileName(const CString& typed) const
{
    if (typed.IsEmpty())
        return InitialImageFileName(false);
    if (IsAbsolutePath(typed))
        return typed;
    const CString base = InitialImageFileName(true);
    // The last dot is the first character, as in ".png": an extension without a name, so the
    // proposed name is used.
    if (typed.ReverseFind(u'.') == 0)
        return base;
    CString folder = base;
    GetPathFromFileName(folder);
    // Nothing was cut off, so the proposed name has no folder part.
    if (folder == base)
        folder.Empty();
    // A typed name stays inside the folder, whether that folder exists yet
    // or not: ".." or a path that climbs out keeps only its last component.
    // Without a folder to join it to, only that last component is taken.
    CString joined;
    if (!folder.IsEmpty() && AppendToPath(&joined, folder, typed, 0))
        joined = SketchUtilities::ResolveRelativeComponentsOfPath(joined);
    else
        joined.Empty();
    // The joined path must begin with the folder and be longer than it. With the folder "/work/",
    // "a/../b" resolves to "/work/b" and is kept, while "../x" resolves to "/x" and is replaced by
    // "/work/x".
    if (joined.IsEmpty() || joined.Left(folder.GetLength()) != folder || joined.GetLength() == folder.GetLength()) {
        CString last = typed;
        GetBaseFileName(last);
        // Typed text such as ".." has no usable last component, so the proposed name is used.
        if (last.IsEmpty() || last == u"." || last == u"..")
            return base;
        joined = folder + last;
    }
    return joined;
}

bool GenerateSpriteSheetDialogModel::ValidateAndApply()
{
    // With nothing to export or no name to export to, no file is written, but the settings are
    // saved and the call succeeds.
    if (IncludedCount() == 0 || imageFileName.IsEmpty()) {
        SaveSettings();
        return true;
    }
    CString path = imageFileName;
    CString visible;
    // The name with its extension is used to look for an existing file and in the messages; the
    // packer is given the path without it.
    GetVisibleFileName(visible, false);
    bool ok = true;
    if (SketchUtilities::FileExists(visible)) {
        CStringZ question;
        question.ReplaceInString(
            "$$$/IDS_WARN_SPRITESHEET_ALREADYEXISTS=A file already exists with the same name '@0'.^n^nDo you want to "
            "overwrite it?",
            visible);
        // Only the answer 6 lets the export go on. After any other answer nothing is exported, no
        // settings are saved and the call returns false.
        ok = SketchUtilities::DisplayMessageBoxWithTitle(CString(question).GetString(), Localized(kTitle).GetString(),
                                                         0x34, false) == 6;
    }
    if (ok) {
        // Resolved before the export, so the folder remembered below comes from the same path the
        // packer was given.
        path = SketchUtilities::ResolveRelativeComponentsOfPath(path);
        if (!packer.ExportSpriteSheet(path, nullptr, true)) {
            CStringZ failure;
            failure.ReplaceInString("$$$/IDS_ERROR_SPRITESHEET_UNABLETOWRITE=Unable to write to filename '@0'.  Please "
                                    "choose a different filename or path.",
                                    visible);
            SketchUtilities::DisplayMessageBoxWithTitle(CString(failure).GetString(), Localized(kTitle).GetString(),
                                                        0x30, false);
            ok = false;
        }
    }
    // The folder is remembered only when the export went through: a
    // refused or failed one keeps the last good folder.
    if (ok) {
        // "/out/ball" is stored as "/out"; InitialImageFileName puts the slash back when it adds
        // the title.
        CString folder = path;
        GetPathFromFileName(folder);
        DropTrailingSlash(folder);
        KSPreferences::WriteProfileString(kSection, u"Export Dir", folder.GetString());
        SaveSettings();
    }
    return ok;
}

} // namespace tarvel::model

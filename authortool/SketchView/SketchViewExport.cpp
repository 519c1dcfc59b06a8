// File > Export > Export Image (the frame the view shows, as a SWF movie or
// a JPEG, GIF or PNG image) and Export Movie (the whole document as a SWF
// movie, a numbered image series or one animated GIF).
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Cursor/KsCursor.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "SketchView/SketchViewDebugging.h"
#include "ImageExport/GIFExport.h"
#include "ImageExport/JPEGExport.h"
#include "ImageExport/PNGExport.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/PicPage.h"
#include "Preferences/KSPreferences.h"
#include "Preferences/PemblyHelper.h"
#include "SWFExport/VectorExport.h"
#include "Utility/CStringZ.h"
#include "Utility/FileOperations.h"
#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"
#include "mivrel/Exceptions.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "revozodod/FileSupport.h"

using kestoprocore::KSPreferences;

namespace {

// Export Image's formats, in row order.
enum ImageFormat { kImageSwf = 0, kImageJpeg = 1, kImageGif = 2, kImagePng = 3, kImageFormatCount = 4 };
// Export Movie's kinds; rows 0 to 4 are the kinds in order.
enum MovieKind { kMovieSwf = 0, kMovieJpegSeries = 1, kMovieGifSeries = 2, kMoviePngSeries = 3, kMovieAnimatedGif = 4 };

const char16_t* const kImageExtensions[] = {u".swf", u".jpg", u".gif", u".png"};
const char16_t* const kMovieExtensions[] = {u".swf", u".jpg", u".gif", u".png", u".gif"};

// The extension of the path's file name with its dot, as written; empty
// without one.
std::u16string ExtensionOf(const CString& path)
{
    const std::u16string& text = path.Str();
    const size_t slash = text.rfind(u'/');
    const size_t dot = text.rfind(u'.');
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash))
        return std::u16string();
    return text.substr(dot);
}

// The same with its letters in lower case.
std::u16string LowerExtensionOf(const CString& path)
{
    std::u16string extension = ExtensionOf(path);
    for (char16_t& c : extension)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return extension;
}

// "Export Image used for .png file" and the like.
void LogExportUsage(const char16_t* lead, const CString& path)
{
    const std::u16string name = lead + ExtensionOf(path) + u" file";
    PemblyHelper::LogPemblyEvent(u"Sketch Command", nullptr, name.c_str(), nullptr);
}

// The document's title without its extension, or "untitled".
CString ProposedName(CSketchDoc* doc)
{
    if (!doc || doc->GetTitle().IsEmpty())
        return CString(LoadLocalizedText("$$$/IDS_EXPORT_IMAGE_INIT_FILENAME=untitled"));
    std::u16string title = doc->GetTitle().Str();
    const size_t dot = title.rfind(u'.');
    if (dot != std::u16string::npos && dot > 0)
        title.erase(dot);
    return CString(title);
}

void ShowCannotWrite(const CString& path)
{
    CStringZ text;
    text.ReplaceInString("$$$/IDS_EXPORT_FAIL_TO_SAVE=Unable to write to filename \"@0\".^nPlease try saving to a "
                         "different filename or to a different location.",
                         path);
    SketchUtilities::DisplayMessageBox(text.GetString(), alertstyle::kIconStop, false);
}

// Whether the user lets the file at the path be replaced (Yes; No and
// Cancel keep it).
bool AskToReplace(const CString& path)
{
    CStringZ question;
    question.ReplaceInString("$$$/IDS_EXPORT_OVERRITEPROMPT='@0' already exists.^nDo you want to replace it "
                             "?^nReplacing it will overwrite its current contents.",
                             path);
    const unsigned style = alertstyle::kYesNoCancel | alertstyle::kIconQuestion;
    return SketchUtilities::DisplayMessageBox(question.GetString(), style, false) == alertstyle::kAnswerYes;
}

CString ParentFolderOf(const CString& path)
{
    return CString(revozodod::filesupport::File(path.Str()).Parent().FullPath());
}

std::unique_ptr<CExporter> ImageExporter(int format)
{
    switch (format) {
    case kImageSwf:
        return std::make_unique<VectorExport>();
    case kImageJpeg:
        return std::make_unique<JPEGExport>();
    case kImageGif:
        return std::make_unique<GIFExport>();
    default:
        return std::make_unique<PNGExport>();
    }
}

std::unique_ptr<CExporter> MovieExporter(int kind)
{
    switch (kind) {
    case kMovieJpegSeries:
        return std::make_unique<JPEGExport>();
    case kMovieGifSeries:
        return std::make_unique<GIFExport>();
    case kMoviePngSeries:
        return std::make_unique<PNGExport>();
    case kMovieAnimatedGif:
        return std::make_unique<AnimatedGIFExport>();
    default:
        return std::make_unique<VectorExport>();
    }
}

// The artwork's bounds, transformation points left out (empty for none).
CPicBounds ArtworkOf(CPicPage* page)
{
    CPicBounds artwork;
    if (page)
        page->GetBounds(&artwork, true, true);
    return artwork;
}

// The extents of a page's objects (their transformation points included),
// 72 by 72 pixels at the origin for a page without artwork.
SRECT ExtentsOf(CPicPage* page)
{
    SRECT extents{0, 1440, 0, 1440};
    if (page && !ArtworkOf(page).IsEmpty()) {
        SRECT found;
        page->GetExtents(&found);
        if (!RectIsEmpty(&found))
            extents = found;
    }
    return extents;
}

// An image exporter's size starts as the export rectangle's, in whole
// pixels, unless it has one of its own (the options may change it).
void StartImageSize(CExporter& exporter)
{
    const SRECT& e = exporter.exportBounds;
    if (RectIsEmpty(&e))
        return;
    const int wide = static_cast<int>((int64_t{e.xmax} - e.xmin + 19) / 20);
    const int high = static_cast<int>((int64_t{e.ymax} - e.ymin + 19) / 20);
    auto start = [&](int& width, int& height, int unset) {
        if (width <= unset || height <= unset) {
            width = wide;
            height = high;
        }
    };
    if (auto* png = dynamic_cast<PNGExport*>(&exporter))
        start(png->width, png->height, 0);
    else if (auto* jpeg = dynamic_cast<JPEGExport*>(&exporter))
        start(jpeg->width, jpeg->height, 0);
    else if (auto* gif = dynamic_cast<GIFExport*>(&exporter))
        start(gif->width, gif->height, 1);
}

} // namespace

bool CSketchView::OnFileExport()
{
    ClearButton();
    CSketchDoc* doc = GetDocument();
    using namespace nubraui::dialogs;
    FileDialogRequest request;
    request.title = LoadLocalizedText("$$$/IDS_EXPORT_TITLE=Export Image");
    request.filters = {
        {LoadLocalizedText("$$$/IDS_EXPORT_FORMAT_SWF=SWF Movie(*.swf)"), u"swf"},
        {LoadLocalizedText("$$$/IDS_EXPORT_FORMAT_JPG=JPEG Image (*.jpg;*.jpeg)"), u"jpg;jpeg"},
        {LoadLocalizedText("$$$/IDS_EXPORT_FORMAT_GIF=GIF Image (*.gif)"), u"gif"},
        {LoadLocalizedText("$$$/IDS_EXPORT_FORMAT_PNG=PNG Image (*.png)"), u"png"},
    };
    request.suggestedName = ProposedName(doc).Str();
    const int stored = KSPreferences::GetProfileInt(u"Import", u"Export Format", kImageJpeg);
    const CString folder = KSPreferences::GetProfileString(u"Import", u"Export Dir", u"");
    if (!folder.IsEmpty() && SketchUtilities::IsFolder(folder))
        request.initialFolder = folder.Str();
    request.filterIndex = stored >= 0 && stored < kImageFormatCount ? stored : 0;
    const FileDialogResult chosen = OS_FileSaveAsDialog(request);
    if (!chosen.chosen || chosen.paths.empty() || chosen.paths.front().empty())
        return false;
    const int row = std::clamp(chosen.filterIndex, 0, kImageFormatCount - 1);
    CString path(chosen.paths.front());
    bool appended = chosen.extensionAdded;
    const CString parent = ParentFolderOf(path);
    if (!SketchUtilities::IsPathWriteable(parent)) {
        ShowCannotWrite(path);
        return false;
    }
    KSPreferences::WriteProfileString(u"Import", u"Export Dir", parent);
    KSPreferences::WriteProfileInt(u"Import", u"Export Format", row);
    LogExportUsage(u"Export Image used for ", path);

    // The name's extension chooses the format; ".jpeg" names a JPEG too.
    const std::u16string extension = LowerExtensionOf(path);
    int format = -1;
    if (extension == u".swf")
        format = kImageSwf;
    else if (extension == u".jpg" || extension == u".jpeg")
        format = kImageJpeg;
    else if (extension == u".gif")
        format = kImageGif;
    else if (extension == u".png")
        format = kImagePng;
    if (format < 0) {
        format = row;
        path += kImageExtensions[row];
        appended = true;
    }
    // The dialog asked about the name typed, not the one with an extension
    // added.
    if (appended && SketchUtilities::FileExists(path) && !AskToReplace(path))
        return false;
    KSPreferences::WriteProfileInt(u"Import", u"Export Format", format);

    bool exported = false;
    try {
        std::unique_ptr<CExporter> exporter = ImageExporter(format);
        exporter->Setup(path, doc, false);
        CPicPage* page = PageObj();
        exporter->exportBounds = ExtentsOf(page);
        // The edge flag: the extents reach past the artwork (transformation
        // points off it) by other than whole even pixels.
        const CPicBounds artwork = ArtworkOf(page);
        const SRECT& e = exporter->exportBounds;
        const SRECT& a = artwork.m_rect;
        const int32_t dw = (e.xmax - e.xmin) - (a.xmax - a.xmin);
        const int32_t dh = (e.ymax - e.ymin) - (a.ymax - a.ymin);
        const bool same = e.xmin == a.xmin && e.xmax == a.xmax && e.ymin == a.ymin && e.ymax == a.ymax;
        const bool edge = !(same || (dw % 40 == 0 && dh % 40 == 0));
        exporter->LoadProfile();
        StartImageSize(*exporter);
        if (!exporter->EditOptions())
            return false;
        exporter->WriteProfile();
        auto progress = kestoprocore::ui::GetProgressIndicator("$$$/IDS_EXPORTING=Exporting", 50);
        progress->SetRange(0, 100);
        progress->SetPos(20);
        ks::BusyCursorForcer busy(CString(u"Export Image"));
        CPicPage* content = GetPage() ? GetPage()->GetContent() : nullptr;
        exported = exporter->ExportImage(GetPage(), content ? content->GetCurrentFrame() : 0, edge);
        progress->SetPos(100);
    } catch (const CException&) {
        // The exporter said what went wrong.
        exported = false;
    }
    return exported;
}

bool CSketchView::OnFileBuildmovie()
{
    if (sketchviewdebugging::Debugger().InterruptWithCommand(u"Export.ExportMovie"))
        return false;
    return DoBuildmovieInternal(CString(), false);
}

bool CSketchView::DoBuildmovieInternal(CString path, bool skipOptions)
{
    ClearButton();
    CSketchDoc* doc = GetDocument();
    using namespace nubraui::dialogs;
    int row = -1;
    bool writeable = true;
    // The dialog's row or its extension was added to the name the user gave.
    bool appended = false;
    if (path.IsEmpty()) {
        FileDialogRequest request;
        request.title = LoadLocalizedText("$$$/IDS_EXPORT_MOVIE=Export Movie");
        request.filters = {
            {LoadLocalizedText("$$$/IDS_EXPORT_SEQUENCE_SWF=SWF Movie(*.swf)"), u"swf"},
            {LoadLocalizedText("$$$/IDS_EXPORT_SEQUENCE_JPG=JPEG Sequence (*.jpg;*.jpeg)"), u"jpg;jpeg"},
            {LoadLocalizedText("$$$/IDS_EXPORT_SEQUENCE_GIF=GIF Sequence (*.gif)"), u"gif"},
            {LoadLocalizedText("$$$/IDS_EXPORT_SEQUENCE_PNG=PNG Sequence (*.png)"), u"png"},
            {LoadLocalizedText("$$$/IDS_EXPORT_ANIMATED_GIF=Animated GIF (*.gif)"), u"gif"},
        };
        request.suggestedName = ProposedName(doc).Str();
        const int stored = KSPreferences::GetProfileInt(u"Movie", u"Format", kMovieJpegSeries);
        const CString folder = KSPreferences::GetProfileString(u"Import", u"Export Dir", u"");
        if (!folder.IsEmpty() && SketchUtilities::IsFolder(folder))
            request.initialFolder = folder.Str();
        request.filterIndex = stored >= 0 && stored < 5 ? stored : 0;
        FileDialogResult chosen = OS_FileSaveAsDialog(request);
        if (!chosen.chosen || chosen.paths.empty() || chosen.paths.front().empty())
            return false;
        appended = chosen.extensionAdded;
        row = std::clamp(chosen.filterIndex, 0, 4);
        path = CString(chosen.paths.front());
        const CString parent = ParentFolderOf(path);
        writeable = SketchUtilities::IsPathWriteable(parent);
        if (writeable)
            KSPreferences::WriteProfileString(u"Import", u"Export Dir", parent);
    }
    LogExportUsage(u"Export Movie used for ", path);

    const std::u16string extension = LowerExtensionOf(path);
    int kind = kMovieSwf;
    if (extension == u".swf") {
        kind = kMovieSwf;
    } else if (extension == u".jpg" || extension == u".jpeg") {
        kind = kMovieJpegSeries;
    } else if (extension == u".png") {
        kind = kMoviePngSeries;
    } else if (extension == u".gif") {
        kind = row == kMovieGifSeries ? kMovieGifSeries : kMovieAnimatedGif;
    } else if (row >= 0) {
        path += kMovieExtensions[row];
        kind = row;
        appended = true;
    } else {
        path += u".swf";
        kind = kMovieSwf;
    }
    if (!writeable) {
        ShowCannotWrite(path);
        return false;
    }
    // The save dialog asked about the name given; a movie or animated GIF
    // is written under the name with the row's extension added, which may
    // be another file that is there. (A series writes numbered names.)
    if (appended && (kind == kMovieSwf || kind == kMovieAnimatedGif) && SketchUtilities::FileExists(path) &&
        !AskToReplace(path))
        return false;
    KSPreferences::WriteProfileInt(u"Movie", u"Format", kind);

    // Documents made of screens export no image series.
    const bool series = kind == kMovieJpegSeries || kind == kMovieGifSeries || kind == kMoviePngSeries;
    const bool screens =
        doc && (doc->GetSketchDocType() == CSketchDoc::kSlides || doc->GetSketchDocType() == CSketchDoc::kForms);
    if (series && screens) {
        SketchUtilities::DisplayMessageBox("$$$/IDS_SCREENS_UNABLETOEXPORT=Unable to export sequenced format because "
                                           "document contains screens.",
                                           0, false);
        return false;
    }

    bool result = false;
    try {
        std::unique_ptr<CExporter> exporter = MovieExporter(kind);
        exporter->Setup(path, doc, true);
        if (kind == kMoviePngSeries && doc) {
            CDocumentPage* page = doc->GetCurrentPage() ? doc->GetCurrentPage() : doc->GetFirstPage();
            exporter->exportBounds = ExtentsOf(page ? page->GetContent() : nullptr);
            auto& png = static_cast<PNGExport&>(*exporter);
            png.sequence = true;
            png.frameCount = 0;
            for (int i = 0; CDocumentPage* scene = doc->GetPageFromIndex(i); ++i)
                if (CPicPage* content = scene->GetContent())
                    png.frameCount += content->GetNumFrames(true);
        }
        exporter->LoadProfile();
        StartImageSize(*exporter);
        if (!skipOptions && !exporter->EditOptions())
            return false;
        if (kind != kMovieSwf)
            exporter->WriteProfile();
        ks::BusyCursorForcer busy(CString(u"Export Movie"));
        result = exporter->ExportMovie(true, nullptr);
    } catch (const CException&) {
        result = false;
    }
    return result;
}

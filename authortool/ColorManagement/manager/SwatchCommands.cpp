/*
 * Carries out the swatch panel's commands on a view's document: loading, clearing, importing and
 * exporting its colour lists. UpdateColorSwatch picks the change by mode, then marks the document
 * modified and broadcasts to the colour manager's listeners. SaveColorSwatch writes the lists
 * either to the user's default swatch file or to a file chosen in a dialog. Both file dialogs
 * start from the same stored preferences, and the choice made in them decides which importer or
 * exporter class does the work. Those classes report failure by a false result or a CException,
 * and both end in one message box naming the file.
 */
#include "ColorManagement/manager/SwatchCommands.h"

#include <filesystem>
#include <memory>
#include <string>

#include "Cursor/KsCursor.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocSwatches.h"
#include "SketchView/SketchView.h"
#include "ColorManagement/ColorList.h"
#include "ColorManagement/manager/ColorManager.h"
#include "ColorManagement/manager/SwatchFiles.h"
#include "Preferences/KSPreferences.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/FileOperations.h"
#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"
#include "mivrel/Exceptions.h"
#include "nubraui/dialogs/FileDialogs.h"

namespace {

using kestoprocore::KSPreferences;
using nubraui::dialogs::FileDialogRequest;
using nubraui::dialogs::FileDialogResult;
using nubraui::dialogs::FileFilter;

// The preference section that import and export share, so a folder remembered by one is where the
// other starts.
constexpr const char16_t* kImport = u"Import";
constexpr unsigned kButtonsOK = alertstyle::kOk;

enum class Format { ColorSet, ColorTable, Gif };

// The filter row the preference names, within the dialog's rows.
int FirstFilter(int rows)
{
    // The stored number is checked against the row count because the two dialogs differ in length:
    // a stored 3 selects the fourth row on import, which has 4 rows, but falls back to 0 on
    // export, which has 2.
    const int format = KSPreferences::GetProfileInt(kImport, u"Color Set Format", 0);
    return format >= 0 && format < rows ? format : 0;
}

std::u16string FirstFolder()
{
    // A folder that was deleted or moved since it was stored gives an empty string instead of a
    // dead path.
    const CString folder = KSPreferences::GetProfileString(kImport, u"Color Set Dir", u"");
    return !folder.IsEmpty() && SketchUtilities::IsFolder(folder) ? folder.Str() : std::u16string();
}

void RememberFolder(const std::u16string& path)
{
    const std::u16string folder = std::filesystem::path(path).parent_path().u16string();
    KSPreferences::WriteProfileString(kImport, u"Color Set Dir", folder.c_str());
}

// The extensions are listed without dots and separated by semicolons; the patterns inside the
// label are only text for the user, so a new format has to be added to both.
FileFilter Filter(const char* key, const char16_t* extensions)
{
    return FileFilter{LoadLocalizedText(key), extensions};
}

std::u16string Lower(std::u16string text)
{
    // Only A to Z are changed, which is enough for the extensions compared here and does not
    // depend on the locale.
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return text;
}

// The format of the chosen file: its extension as written, else the
// filter chosen, else its classic type code, else its extension in any
// case; a colour table otherwise.
Format ImportFormat(const std::u16string& path, int filter)
{
    // The extension keeps its dot, and these first tests are case-sensitive: "a.gif" is a Gif
    // whatever the filter, while "A.GIF" with filter 2 is read as a colour table.
    const std::u16string extension = std::filesystem::path(path).extension().u16string();
    if (extension == u".clr")
        return Format::ColorSet;
    if (extension == u".gif")
        return Format::Gif;
    if (extension == u".act")
        return Format::ColorTable;
    // Row 0, all formats, matches none of these tests, so the decision passes on to the type code.
    if (filter == 1)
        return Format::ColorSet;
    if (filter == 2)
        return Format::ColorTable;
    if (filter == 3)
        return Format::Gif;
    unsigned type = 0, creator = 0;
    if (!SketchUtilities::GetFileTypeAndCreator(CString(path.c_str()), type, creator))
        return Format::ColorTable;
    if (type == swatchfiles::kTypeColorTable)
        return Format::ColorTable;
    if (type == swatchfiles::kTypeColorSet)
        return Format::ColorSet;
    if (type == 0x47494666)   // "GIFf"
        return Format::Gif;
    // Reached when the lookup succeeded but gave a code not tested above. With type 0, "A.GIF"
    // under the all formats row becomes ".gif" here and is read as a Gif.
    const std::u16string lower = Lower(extension);
    if (lower == u".clr")
        return Format::ColorSet;
    if (lower == u".gif")
        return Format::Gif;
    return Format::ColorTable;
}

std::u16string FileNameOf(const CString& path)
{
    return std::filesystem::path(path.ToUtf8()).filename().u16string();
}

// One message naming the file, with the reason when there is one.
void ReportFailure(const char* key, const CString& path, const std::string& reason)
{
    std::u16string text = LoadLocalizedText(key);
    // Only the first "@0" is replaced, and a translation without it is shown as it stands. An "@0"
    // within the file name itself is not expanded again.
    const size_t at = text.find(u"@0");
    if (at != std::u16string::npos)
        text.replace(at, 2, FileNameOf(path));
    if (!reason.empty()) {
        text += u" (";
        text += CString::FromUtf8(reason).Str();
        text += u")";
    }
    SketchUtilities::DisplayMessageBox(text.c_str(), kButtonsOK, false);
}

// Replaces both lists with a minimal set: solid black and white, and one linear gradient running
// from white at position 0 to black at position 255.
void ClearColors(CSketchDoc& doc)
{
    auto* solid = new CColorList;
    for (uint32_t value : {0xFF000000u, 0xFFFFFFFFu}) {
        SRGB colour;
        colour.all = value;
        CHSL hsl;
        // The list takes the HSL form alongside the RGB value, so it is worked out here for each
        // colour.
        CColorDef::CalcHSL(colour, &hsl);
        solid->AddColor(colour, hsl);
    }
    auto* gradients = new CColorList;
    SHAPE_FILL ramp{};
    ramp.style = SHAPE_FILL::fillLinearGradient;
    ramp.color.all = 0xFF000000u;
    ramp.matrix = MATRIX{0x10000, 0, 0, 0x10000, 0, 0};
    // gradCount must match the number of posArray and colorArray entries filled in below.
    ramp.gradCount = 2;
    ramp.posArray[0] = 0;
    ramp.colorArray[0].all = 0xFFFFFFFFu;
    ramp.posArray[1] = 255;
    ramp.colorArray[1].all = 0xFF000000u;
    gradients->AddColor(&ramp);
    // Both new lists are complete before the old ones are freed. Pointers to the old lists
    // obtained earlier are dangling from here on, so nothing may use them before the setters have
    // run.
    CSketchDocSwatches& swatches = SwatchesOf(doc);
    delete swatches.GetColorList();
    delete swatches.GetSpecialFillList();
    solid->modified = 1;
    gradients->modified = 1;
    swatches.SetColorList(solid);
    swatches.SetSpecialFillList(gradients);
}

void ImportFile(CSketchDoc& doc, bool replace)
{
    FileDialogRequest request;
    request.title = LoadLocalizedText("$$$/IDS_IMPORT_COLOR_SET_TITLE=Import Color Swatch");
    // The row order is a contract with ImportFormat, which tests the chosen index as 1 for colour
    // set, 2 for colour table and 3 for Gif. Reordering or inserting a row means changing those
    // tests too.
    request.filters = {
        Filter("$$$/IDS_COLOR_SET_ALL_FORMATS=All Formats (*.clr;*.act;*.gif)", u"clr;act;gif"),
        Filter("$$$/IDS_COLOR_SET_KESTO=Kesto Color Set (*.clr)", u"clr"),
        Filter("$$$/IDS_COLOR_TABLE=Color Table (*.act)", u"act"),
        Filter("$$$/IDS_COLOR_SET_GIF=Gif (*.gif)", u"gif"),
    };
    request.filterIndex = FirstFilter(static_cast<int>(request.filters.size()));
    request.initialFolder = FirstFolder();
    const FileDialogResult chosen = nubraui::dialogs::OS_FileOpenDialog(request);
    if (!chosen.chosen || chosen.paths.empty())
        return;
    const std::u16string& path = chosen.paths.front();
    // Stored before the file is read, so the folder is remembered even when the import fails.
    RememberFolder(path);
    std::unique_ptr<CColorSetImporter> importer;
    switch (ImportFormat(path, chosen.filterIndex)) {
    case Format::ColorSet: importer = std::make_unique<CColorSetImporterKesto>(); break;
    case Format::Gif: importer = std::make_unique<CColorSetImporterGif>(); break;
    case Format::ColorTable: importer = std::make_unique<CColorSetImporterACT>(); break;
    }
    // The importer gets a plain pointer to the document and does not outlive this call.
    importer->m_document = &doc;
    importer->m_replace = replace;
    importer->m_path = CString(path.c_str());
    ks::Cursor::BeginBusy();
    bool imported = false;
    try {
        imported = importer->Import();
    } catch (const CException& e) {
        // Each way out ends the busy cursor exactly once, and does so before the message box waits
        // for the user.
        ks::Cursor::EndBusy();
        ReportFailure("$$$/IDS_COLOR_SET_IMPORT_FAILED=The color swatch file \"@0\" could not be read.",
                      importer->m_path, e.GetErrorMessage().ToUtf8());
        return;
    }
    ks::Cursor::EndBusy();
    // A false result takes its reason from the importer, a thrown exception from the exception's
    // own message; an empty reason leaves out the brackets.
    if (!imported)
        ReportFailure("$$$/IDS_COLOR_SET_IMPORT_FAILED=The color swatch file \"@0\" could not be read.",
                      importer->m_path, importer->Error());
}

} // namespace

void UpdateColorSwatch(CSketchView* view, int mode)
{
    CSketchDoc* doc = view ? view->GetDocument() : nullptr;
    if (!doc)
        return;
    // The lists are changed before the broadcasts below, so a listener that reads them back during
    // the message finds the new colours.
    switch (mode) {
    case kSwatchWeb216: doc->BuildDefaultColorList(1); break;
    case kSwatchLoadDefault:
        try {
            doc->BuildDefaultColorList(0);
        } catch (const CException&) {
            // A default swatch file without its lists: the built-in ones.
            doc->BuildDefaultColorList(1);
        }
        break;
    case kSwatchClearColors: ClearColors(*doc); break;
    case kSwatchAddColors:
    case kSwatchReplaceColors: ImportFile(*doc, mode == kSwatchReplaceColors); break;
    default: break;
    }
    doc->SetModifiedFlag(true);
    theColorManager.m_colorListChangedBroadcaster.BroadcastMessage(ColorListChangedMessage{false});
    theColorManager.m_colorListChangedBroadcaster.BroadcastMessage(ColorListChangedMessage{true});
}

void SaveColorSwatch(CSketchView* view, bool asDefault)
{
    CSketchDoc* doc = view ? view->GetDocument() : nullptr;
    if (!doc)
        return;
    CString path;
    // Stays false for the default file, which is therefore written by the Kesto exporter, in
    // keeping with its .clr name.
    bool colorTable = false;
    if (asDefault) {
        if (SketchUtilities::DisplayMessageBox("$$$/IDS_CONFIRM_COLOR_SAVE_DEFAULT=Are you sure you want to save the "
                                               "current color set as the default used for creating new documents?",
                                               alertstyle::kYesNo, false) != alertstyle::kAnswerYes)
            return;
        path = SketchUtilities::GetConfigurationPath(true, SketchUtilities::kUserConfig);
        path += u"Default Swatch Colors.clr";
    } else {
        FileDialogRequest request;
        request.title = LoadLocalizedText("$$$/IDS_EXPORT_COLOR_SET_TITLE2=Export Color Swatch");
        request.suggestedName = LoadLocalizedText("$$$/IDS_IMPORT_COLOR_SET_MAC_INIT_FILENAME=untitled");
        request.filters = {
            Filter("$$$/IDS_COLOR_SET_KESTO=Kesto Color Set (*.clr)", u"clr"),
            Filter("$$$/IDS_COLOR_TABLE=Color Table (*.act)", u"act"),
        };
        request.filterIndex = FirstFilter(static_cast<int>(request.filters.size()));
        request.initialFolder = FirstFolder();
        const FileDialogResult chosen = nubraui::dialogs::OS_FileSaveAsDialog(request);
        if (!chosen.chosen || chosen.paths.empty())
            return;
        std::filesystem::path chosenPath(chosen.paths.front());
        // Export has two rows, so any index but 0 means the colour table. This differs from the
        // import dialog, where row 0 is all formats.
        colorTable = chosen.filterIndex != 0;
        // A name typed without an extension gets the one of the chosen row: "untitled" with row 1
        // becomes "untitled.act". A name that already has an extension is kept.
        if (!chosenPath.has_extension())
            chosenPath += colorTable ? ".act" : ".clr";
        RememberFolder(chosenPath.u16string());
        path = CString(chosenPath.u16string().c_str());
    }
    std::unique_ptr<CColorSetExporter> exporter;
    if (colorTable)
        exporter = std::make_unique<CColorSetExporterACT>();
    else
        exporter = std::make_unique<CColorSetExporterKesto>();
    exporter->m_document = doc;
    exporter->m_asDefault = asDefault;
    exporter->m_path = path;
    bool written = false;
    try {
        // An exception leaves written false, so it ends in the same message as a plain failure,
        // without a reason.
        written = exporter->Export();
    } catch (const CException&) {
    }
    if (!written)
        ReportFailure("$$$/IDS_COLOR_SET_EXPORT_FAILED=The color swatch file \"@0\" could not be written.", path,
                      std::string());
}

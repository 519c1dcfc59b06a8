/*
 * Exports the timeline of a library symbol as numbered PNG files and checks them on disk, and
 * turns the symbol's first frame into a bitmap item of the library. A case opens the media
 * document through a guard, then takes the symbol behind the first stage object; the pointers
 * found are borrowed and are good while that guard lives. Export and check agree on file names
 * through the same base path and frame numbering. The check deletes the files it finds, so a check
 * that expects files needs a fresh export before it.
 */
#include "UnitTests/PNGExportTest.h"

#include "selftest/harness/TestMedia.h"

#include "AppFramework/SketchDoc.h"
#include "Library/LibraryController.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicUpdate.h"
#include "SWFExport/SymbolExport.h"
#include "Utility/ConfigurationFolders.h"
#include "shell/App.h"

namespace KestoUnitTests {

using nubraunittesting::TestCase;
using nubraunittesting::TestContext;

namespace {

constexpr const char* kPngMediaFolder = "ExportPNG";

CString FramePath(const CString& base, int frame)
{
    // Frames count from 0 and files from 1: frame 0 gives base0001.png and frame 2 gives
    // base0003.png. Four digits are a minimum, so frame 9999 gives base10000.png.
    CString number;
    number.Format(u"%04d", frame + 1);
    return base + number + CString(u".png");
}

// The first object of the first frame of the first layer of the
// document's first page.
CPicObj* FirstStageObject(CSketchDoc* doc)
{
    // A null at one step is carried through to the end, so the callers test just the final
    // pointer.
    CDocumentPage* page = doc ? doc->GetFirstPage() : nullptr;
    CPicPage* timeline = page ? page->GetContent() : nullptr;
    CPicLayer* layer = timeline ? timeline->GetLayerFromIndex(0) : nullptr;
    CPicFrame* frame = layer ? layer->FindFrame(0) : nullptr;
    return frame ? frame->GetFirstChild() : nullptr;
}

bool IsExportableSymbol(CDocumentPage* page)
{
    if (!page)
        return false;
    // A movie clip passes unless its property symbol is smart, which is how components are kept
    // out. Types not listed are refused, so a new symbol type has to be added here before these
    // tests accept it.
    switch (page->GetSymbolType()) {
    case CDocumentPage::kGraphic:
    case CDocumentPage::kButton:
        return true;
    case CDocumentPage::kMovieClip:
        return !page->GetPropertySymbol().IsSmart();
    default:
        return false;
    }
}

// A symbol the sequence export takes, else the failure "FALSE".
void RequireExportableSymbol(CDocumentPage* page)
{
    // The text is matched by TestSequenceCheck, which expects the failure message to start with
    // FALSE and a semicolon.
    if (!IsExportableSymbol(page))
        ThrowTestFailure("FALSE", __FILE__, __LINE__, __func__);
}

// The open document, its first stage object and that object's symbol.
struct MediaSymbol {
    CSketchDoc* theDoc = nullptr;
    CPicObj* obj = nullptr;
    CDocumentPage* docPage = nullptr;
};

// Each step is checked before the next one uses its result, so callers can use the three pointers
// without tests of their own. The instance on the stage leads to its library page, which holds the
// timeline to export.
MediaSymbol FindSymbol()
{
    MediaSymbol found;
    kestopro::App* app = kestopro::App::GetApp();
    found.theDoc = app ? app->GetActiveSketchDoc() : nullptr;
    KS_UNITTEST_ASSERT(found.theDoc != NULL);
    found.obj = FirstStageObject(found.theDoc);
    CPicObj* obj = found.obj;
    KS_UNITTEST_ASSERT(obj != NULL);
    auto* symbolInstance = dynamic_cast<CPicSymbol*>(obj);
    KS_UNITTEST_ASSERT(symbolInstance != NULL);
    found.docPage = symbolInstance->GetLibraryPage();
    RequireExportableSymbol(found.docPage);
    return found;
}

// Opens the media document; it is closed unsaved when the case ends.
class OpenMedia {
public:
    explicit OpenMedia(const TestContext& context)
    {
        OpenFile(context, "exportPNG.ksa", kPngMediaFolder);
        kestopro::App* app = kestopro::App::GetApp();
        kestopro::BaseDocument* cDoc = app ? app->GetActiveKsDocument() : nullptr;
        KS_UNITTEST_ASSERT(cDoc != NULL);
        m_closer = std::make_unique<AutoCloseDocument>(cDoc);
    }

private:
    // Held by pointer because the document to close is known only after the constructor body has
    // opened the file.
    std::unique_ptr<AutoCloseDocument> m_closer;
};

// Gives null for a missing name as well as for an item that is no document page, since the cast
// fails.
CDocumentPage* LibrarySymbol(CSketchDoc* doc, const char16_t* name)
{
    CLibraryController* library = doc ? doc->GetLibraryController() : nullptr;
    CLibraryItem* item = library ? library->GetItems().GetItemWithPath(CString(name)) : nullptr;
    return dynamic_cast<CDocumentPage*>(item);
}

} // namespace

nubraunittesting::Test* PNGExportTest::CreateTest()
{
    auto* suite = new nubraunittesting::TestSuite(kSuiteName);
    suite->AddTest(new TestCase<PNGExportTest>("TestPNGExport", &PNGExportTest::TestPNGExport));
    suite->AddTest(new TestCase<PNGExportTest>("TestExportToLibrary", &PNGExportTest::TestExportToLibrary));
    suite->AddTest(new TestCase<PNGExportTest>("TestSequenceCheck", &PNGExportTest::TestSequenceCheck));
    return suite;
}

CString PNGExportTest::SequenceBase(const CDocumentPage* page)
{
    // The name is one plain file name: no folder separators, no climbing.
    std::u16string name = page ? page->GetName().Str() : std::u16string();
    for (char16_t& c : name)
        if (c == u'/' || c == u'\\' || c == u'\0')
            c = u'_';
    // The underscore goes in front: an empty name becomes _ and two dots become _.. which is an
    // ordinary file name. A name such as a/b has already become a_b.
    if (name.empty() || name == u"." || name == u"..")
        name = u"_" + name;
    return SketchUtilities::GetConfigurationPath(true, SketchUtilities::kUserConfig) + CString(name);
}

bool PNGExportTest::DoExportPNG(CDocumentPage* docPage, CPicObj* obj)
{
    if (!docPage)
        return false;
    CString base = SequenceBase(docPage);
    CSymbolExport exporter(docPage);
    exporter.SetExportPath(base + CString(u".png"));
    exporter.ExportPNGSequence(obj, 0, 99999, nullptr, true);
    // The answer comes from the files on disk. Those found are deleted on the way, so they cannot
    // pass for the output of the next export.
    return CheckPNGSequenceExist(docPage, nullptr, base);
}

bool PNGExportTest::CheckPNGSequenceExist(CDocumentPage* page, CSketchDoc* doc, CString& base)
{
    // The page wins when both are given; with neither, the check fails before base is used. A
    // symbol page without content counts as a sequence with no files and passes.
    CPicPage* timeline = nullptr;
    if (page) {
        timeline = page->GetContent();
    } else if (doc) {
        CPicObj* obj = FirstStageObject(doc);
        KS_UNITTEST_ASSERT(obj != NULL);
        auto* symbolInstance = dynamic_cast<CPicSymbol*>(obj);
        KS_UNITTEST_ASSERT(symbolInstance != NULL);
        CDocumentPage* symbolPage = symbolInstance->GetLibraryPage();
        timeline = symbolPage ? symbolPage->GetContent() : nullptr;
    } else {
        return false;
    }
    bool result = true;
    if (!timeline)
        return result;
    CPicBounds extents;
    extents.SetEmpty();
    timeline->GetBounds(&extents, false, true);
    if (extents.IsEmpty())
        return result;
    const int frames = timeline->GetNumFrames(true);
    // A missing file does not stop the loop, so later files are still deleted. With three frames
    // and the second empty, the files 0001 and 0003 are expected and 0002 is not looked for.
    for (int i = 0; i < frames; ++i) {
        if (timeline->IsEmptyFrame(i))
            continue;
        const File file(FramePath(base, i).Str());
        if (file.Exists())
            file.Delete();
        else
            result = false;
    }
    return result;
}

void PNGExportTest::TestPNGExport(const TestContext& context)
{
    OpenMedia media(context);
    const MediaSymbol found = FindSymbol();
    CDocumentPage* docPage = found.docPage;
    CPicObj* obj = found.obj;
    KS_UNITTEST_ASSERT(docPage->GetContent() && docPage->GetContent()->GetNumFrames(true) >= 2);
    // The first call removes the files it finds, so the second has to write its own to pass.
    KS_UNITTEST_ASSERT(DoExportPNG(docPage, NULL));
    KS_UNITTEST_ASSERT(DoExportPNG(docPage, obj));
}

void PNGExportTest::TestExportToLibrary(const TestContext& context)
{
    OpenMedia media(context);
    const MediaSymbol found = FindSymbol();
    CPicPage* page = found.docPage->GetContent();
    KS_UNITTEST_ASSERT(page != NULL);
    CPicBounds bounds;
    bounds.SetEmpty();
    // The window is frame 0 alone, so the rectangle handed to the bitmap is that of the first
    // frame and not of the whole timeline.
    bounds.m_windowFirst = 0;
    bounds.m_windowLast = 0;
    page->GetBounds(&bounds, false, true);
    const CString fileName(u"mytestBitmap");
    SRGB background;
    background.all = 0xFFFFFFFF;
    CPicBitmap* pBitmapObject = GraphicEffectInstance::CreateBitmapFromPage(
        found.theDoc, page, &bounds.m_rect, background, true, true, 0, 0, fileName, nullptr);
    KS_UNITTEST_ASSERT(pBitmapObject != NULL);
    // The object is placed nowhere; its bitmap item stays in the library.
    GraphicEffectInstance::DeleteBitmapObject(pBitmapObject, found.theDoc);
    CLibraryController* libraryController = found.theDoc->GetLibraryController();
    KS_UNITTEST_ASSERT(libraryController != NULL);
    std::string names;
    for (const CLibraryItem* item : libraryController->GetItems()) {
        CString name;
        item->GetNameForLibrary(name);
        names += " \"" + revozodod::utility::UTF16to8(name.Str()) + "\"";
    }
    KS_UNITTEST_ASSERT_MSG(libraryController->ItemExists(fileName), "the library holds" << names);
    // The new library item changed the document; clearing the flag lets it close as unmodified.
    found.theDoc->SetModifiedFlag(false);
}

void PNGExportTest::TestSequenceCheck(const TestContext& context)
{
    OpenMedia media(context);
    const MediaSymbol found = FindSymbol();
    CString base = SequenceBase(found.docPage);

    // The frames are 1, 2 (empty) and 3: the files are numbered by frame.
    {
        CSymbolExport exporter(found.docPage);
        exporter.SetExportPath(base + CString(u".png"));
        KS_UNITTEST_ASSERT(exporter.ExportPNGSequence(nullptr, 0, 99999, nullptr, true));
    }
    KS_UNITTEST_ASSERT(found.docPage->GetContent()->IsEmptyFrame(1));
    KS_UNITTEST_ASSERT(!File(FramePath(base, 1).Str()).Exists());
    // One missing file fails the check; the others are still deleted.
    File(FramePath(base, 0).Str()).Delete();
    // Seen here before the check, so its absence afterwards is the check's doing.
    KS_UNITTEST_ASSERT(File(FramePath(base, 2).Str()).Exists());
    KS_UNITTEST_ASSERT(!CheckPNGSequenceExist(found.docPage, nullptr, base));
    KS_UNITTEST_ASSERT(!File(FramePath(base, 2).Str()).Exists());
    // The document form finds the same symbol.
    KS_UNITTEST_ASSERT(DoExportPNG(found.docPage, nullptr) == true);
    {
        // DoExportPNG has used up its files, so the sequence is written again for the check that
        // starts from the document.
        CSymbolExport exporter(found.docPage);
        exporter.SetExportPath(base + CString(u".png"));
        KS_UNITTEST_ASSERT(exporter.ExportPNGSequence(nullptr, 0, 99999, nullptr, true));
    }
    KS_UNITTEST_ASSERT(CheckPNGSequenceExist(nullptr, found.theDoc, base));
    CString none;
    KS_UNITTEST_ASSERT(!CheckPNGSequenceExist(nullptr, nullptr, none));

    // A symbol with nothing to draw expects no file.
    CDocumentPage* empty = LibrarySymbol(found.theDoc, u"Empty");
    KS_UNITTEST_ASSERT(empty != NULL);
    CString emptyBase = SequenceBase(empty);
    KS_UNITTEST_ASSERT(CheckPNGSequenceExist(empty, nullptr, emptyBase));

    // A component is no symbol to export: "FALSE". The graphic passes.
    CDocumentPage* component = LibrarySymbol(found.theDoc, u"Gauge");
    KS_UNITTEST_ASSERT(component != NULL);
    KS_UNITTEST_ASSERT(component->GetSymbolType() == CDocumentPage::kMovieClip);
    KS_UNITTEST_ASSERT(component->GetPropertySymbol().IsSmart());
    std::string failure;
    const std::int32_t failuresBefore = sFailureCount; // the expected failure is no failure of the run
    try {
        RequireExportableSymbol(component);
    } catch (const nubraunittesting::TestFailure& refused) {
        failure = revozodod::utility::UTF16to8(refused.Message());
    }
    // The count goes back before the assertion below, so a real failure there is still counted. If
    // nothing was thrown, the failure text is empty and that assertion fails.
    sFailureCount = failuresBefore;
    KS_UNITTEST_ASSERT_MSG(failure.rfind("FALSE;", 0) == 0, "a component gave \"" << failure << "\"");
    RequireExportableSymbol(empty);
}

} // namespace KestoUnitTests

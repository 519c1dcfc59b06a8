// The linkage rules and model over a script version 3 document whose
// source path holds one class file: which class and base class names are
// refused with which message, the warnings and their don't-show-again
// choice, what the check boxes switch on and off, and what OK writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ASCompiler/AuthASC.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/SketchDocLibrary.h"
#include "AppFramework/SketchDocPages.h"
#include "ObjectStore/PicPage.h"
#include "Dialogs/LinkagePropertiesHelper.h"
#include "Dialogs/LinkagePropertiesDialog.h"
#include "Dialogs/LinkagePropertiesModel.h"
#include "Dialogs/SharedLibraryURLDialog.h"
#include "Dialogs/tests/LayoutRuns.h"
#include "AppFramework/DocumentBase.h"
#include "Dialogs/CreateClassDialog.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/Dialog.h"
#include "nubraui/controls/PictureControls.h"
#include "Alerts/OptionalDialog.h"
#include "Dialogs/SketchControllerLinkage.h"
#include "Alerts/tests/AlertTestSupport.h"
#include "Utility/MasterHandlers.h"
#include "Library/LibraryController.h"
#include "Library/LibraryItem.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "Preferences/KSPreferences.h"
#include "mivrel/Time.h"
#include "shell/App.h"
#include "AppResources/ResourceManager.h"

namespace {

namespace fs = std::filesystem;
using tarvel::LinkagePropertiesHelper;
using tarvel::model::LinkagePropertiesModel;
using Helper = LinkagePropertiesHelper;

// Goes through c_str(), so the text ends at its first null character. The UTF-8 result lets texts
// be compared with plain literals and printed in failure messages.
std::string U8(const std::u16string& text) { return CString(text.c_str()).ToUtf8(); }

// A folder of the running test's own (tests run side by side).
fs::path TempFolder(const char* name)
{
    // TEST_TMPDIR is taken when the environment sets it, otherwise GoogleTest's own temporary
    // folder.
    const char* root = std::getenv("TEST_TMPDIR");
    // The name joins the caller's prefix, the running test's name and the process ID. Two folders
    // within one test therefore need different prefixes, or the second call would empty the first
    // one's folder. current_test_info() is null outside a running test, so this must be called
    // from inside one.
    const std::string own = std::string(name) + "_" +
                            ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                            std::to_string(::getpid());
    const fs::path folder = fs::path(root ? root : ::testing::TempDir().c_str()) / own;
    // A process ID can come round again, so files left by an earlier run are cleared before the
    // folder is made.
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// A script version 3 document for player 10 whose source path holds
// shapes/Round.as, with the document class "Main", the symbol "Other"
// exported as "Ball", and the symbols "Edited" and "Graphic" (a graphic
// symbol) without linkage.
struct LinkageDocument {
    // The order of these members matters: they are built from top to bottom and destroyed in
    // reverse, so app is there before doc and after it, and scene, which takes the address of doc,
    // is gone before doc.
    kestopro::App app;
    CSketchDoc doc;
    CDocumentPage scene{&doc};
    // Made as a member initializer, so the folder exists before the constructor body writes the
    // class file into it.
    fs::path sources = TempFolder("linkagesources");
    CDocumentPage* other = nullptr;
    CDocumentPage* edited = nullptr;
    CDocumentPage* graphic = nullptr;

    // The publish settings written here are the starting point of each test. A test about other
    // players or script versions overwrites them afterwards, before it builds its model.
    LinkageDocument()
    {
        // The player's implicit imports, as shipped.
        std::ifstream table(fs::path(KESTO_AS3_CONFIG_DIR) / "implicitImports.xml", std::ios::binary);
        // The whole file is read as bytes, and its size is passed along with the data. The tables
        // filled from it are statics of AuthASC, so they outlive this document and are read again
        // for the next one.
        const std::string xml((std::istreambuf_iterator<char>(table)), std::istreambuf_iterator<char>());
        AuthASC::ReadImplicitImports(xml.data(), xml.size(), AuthASC::s_implicitImports, AuthASC::s_importNames);
        AuthASC::s_loadedImplicitImports = true;
        app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_SOURCE_RESOURCES_DIR));
        doc.AddProfile(CString(u"Default"));
        PagesOf(doc).SetFirstPage(&scene);
        PagesOf(doc).SetCurrentPage(&scene);
        scene.SetContent(new CPicPage);
        doc.WritePublishProfileInt(u"Vector", u"ActionScriptVersion", 3);
        doc.WritePublishProfileInt(u"Vector", u"Version", 10);
        doc.WritePublishProfileString(u"Vector", u"DocumentClass", u"Main");
        // A stream does not create folders, so the package folder has to be there before Round.as
        // is opened.
        fs::create_directories(sources / "shapes");
        // The stream is a temporary: it is flushed and closed at the end of the statement, so the
        // class file is complete before its folder becomes the source path. The path names the
        // folder above "shapes", which is why the class is found as shapes.Round.
        std::ofstream(sources / "shapes" / "Round.as")
            << "package shapes { import kesto.display.MovieClip; public class Round extends MovieClip {} }\n";
        doc.WritePublishProfileString(u"Vector", u"AS3 Package Paths", CString::FromUtf8(sources.string()));
        other = AddSymbol(u"Other", CDocumentPage::kMovieClip);
        other->GetLinkageProps()->SetDocument(&doc);
        // "Other" gets a complete export for ActionScript, so its class Ball is a taken name for
        // any other item. "Edited" stays without linkage, which the tests use to tell whether an
        // OK has written something.
        other->GetLinkageProps()->SetLinkageType(CLinkageProps::kExported);
        other->GetLinkageProps()->SetExportType(CLinkageProps::kExportForAS | CLinkageProps::kExportInFirstFrame);
        other->GetLinkageProps()->SetClassname(u"Ball");
        edited = AddSymbol(u"Edited", CDocumentPage::kMovieClip);
        graphic = AddSymbol(u"Graphic", CDocumentPage::kGraphic);
        // The preference outlives the document. Without this reset, a "don't show again" ticked in
        // an earlier test would silence the warnings that the next test counts.
        kestoprocore::KSPreferences::WriteProfileString(kWarningDialogSection, u"ActionScript Class Warning",
                                                        u"FALSE");
    }
    // Runs before the members are destroyed, so the folder goes while doc is still alive.
    ~LinkageDocument() { fs::remove_all(sources); }
    // Returns a raw pointer to a page handed to the document; nothing in this fixture deletes it.
    // Label and type are set before the page enters the library.
    CDocumentPage* AddSymbol(const char16_t* name, int type)
    {
        auto* page = new CDocumentPage(&doc);
        page->Create(&doc, true);
        page->SetLabel(name);
        page->SetSymbolType(type);
        doc.AddSymbol(page, nullptr, true);
        return page;
    }
};

// Records the plain message boxes; the warnings (with their don't-show-again
// box) are answered OK, ticking that box as `dontShowAgain` says.
struct Boxes : kestoprocore::alerts::AlertHandler {
    // Two channels feed one list: the driver answers the warning boxes with their check box, while
    // ShowAlert takes the plain alerts. Both add to texts, so it holds the boxes in the order they
    // appeared.
    alerttest::BoxDriver driver;
    std::vector<std::string> texts;
    // The handler that was active before this one. Boxes objects may overlap as long as they are
    // destroyed in reverse order, which scoping gives them.
    kestoprocore::alerts::AlertHandler* previous = nullptr;
    explicit Boxes(bool dontShowAgain = false)
        : driver(alerttest::TickAndPress(dontShowAgain, false, tarvel::alerts::UI_MessageBox::kButtonOK))
    {
        previous = kestoprocore::alerts::InstallMasterAlertHandler(this);
        // Replaces the action given at construction with one that notes the text first and then
        // ticks and presses as before. The text has to be read before the press, which answers the
        // box.
        driver.SetAct([this, dontShowAgain](tarvel::alerts::UI_MessageBox& box) {
            texts.push_back(U8(box.GetText()));
            alerttest::TickAndPress(dontShowAgain, false, tarvel::alerts::UI_MessageBox::kButtonOK)(box);
        });
    }
    ~Boxes() override { kestoprocore::alerts::InstallMasterAlertHandler(previous); }
    // The title is ignored and each alert is answered with 1, so no window has to be driven for a
    // plain alert.
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned style) override
    {
        texts.push_back(U8(text));
        styles.push_back(style);
        return 1;
    }
    // Returns a copy, so a test can drop entries from it without touching the record.
    std::vector<std::string> Texts() const { return texts; }
    // Filled by ShowAlert and not by the warning boxes, so styles[i] belongs to texts[i] only
    // while no warning has been shown.
    std::vector<unsigned> styles;  // the style of each alert shown by text
};

::testing::AssertionResult Starts(const std::vector<std::string>& texts, const char* start)
{
    // Asks for exactly one box, not just a matching one: a second, unexpected box fails too. rfind
    // with position 0 can match only at the beginning, which makes it a prefix test.
    if (texts.size() == 1 && texts[0].rfind(start, 0) == 0)
        return ::testing::AssertionSuccess();
    // The failure carries the count and the text of each box, so a wrong, missing or extra box can
    // be told apart from the log.
    auto failure = ::testing::AssertionFailure() << texts.size() << " boxes:";
    for (const std::string& text : texts)
        failure << " [" << text << "]";
    return failure;
}

// ---- The rules --------------------------------------------------------------

TEST(LinkageRules, ClassNamesAreUniqueAmongExportsNotTheDocumentClassAndIdentifiers)
{
    LinkageDocument d;
    struct Case {
        const char16_t* name;
        int linkageType;
        int error;
    };
    // The clash with another export ignores case ("ball" meets "Ball"), the clash with the
    // document class does not ("main" passes beside "Main"). An import may reuse a taken name. An
    // empty name gets the uniqueness error, not the identifier one. Empty parts between or after
    // dots pass, as in "shapes..Round.".
    const Case cases[] = {
        {u"Ball", LinkagePropertiesModel::kExport, Helper::kNoUniqueClass},
        {u"Ball", LinkagePropertiesModel::kImport, 0},
        {u"ball", LinkagePropertiesModel::kExport, Helper::kNoUniqueClass},
        {u"BALL2", LinkagePropertiesModel::kExport, 0},
        {u"Main", LinkagePropertiesModel::kExport, Helper::kNoUniqueClass},
        {u"main", LinkagePropertiesModel::kExport, 0},
        {u"", LinkagePropertiesModel::kExport, Helper::kNoUniqueClass},
        {u"2D", LinkagePropertiesModel::kExport, Helper::kClassNotIdentifier},
        {u"a b", LinkagePropertiesModel::kExport, Helper::kClassNotIdentifier},
        {u"com.x.My$_1", LinkagePropertiesModel::kExport, 0},
        {u"shapes..Round.", LinkagePropertiesModel::kExport, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.name) + " " + std::to_string(c.linkageType));
        CString name(c.name);
        // The item being edited is passed as well, so that its own export can be left out of the
        // comparison; the last check of this test relies on that.
        EXPECT_EQ(Helper::ValidateClassname(name, &d.doc, nullptr, d.edited, c.linkageType), c.error);
    }
    // The item's own class is no clash.
    CString own(u"Ball");
    EXPECT_EQ(Helper::ValidateClassname(own, &d.doc, nullptr, d.other, LinkagePropertiesModel::kExport), 0);
}

TEST(LinkageRules, TheMessagesTheirFocusAndTheirResults)
{
    // One call of RaiseAS3LinkageError and what must follow from it: the returned result, the
    // field to focus (0 for none) and the beginning of the message.
    struct Case {
        int code;
        bool explicitCheck;
        bool reportNotFound;
        int result;
        unsigned focus;
        const char* start;  // null: nothing shown
    };
    // The same code can end differently. kClassNotFound is accepted silently when reportNotFound
    // is off, refused with a message on an explicit check, and confirmed through the warning box
    // otherwise. kBaseNotFound stays a refusal even when it is not reported. The code 1234 has no
    // message: it is refused without a box and without a focus.
    const Case cases[] = {
        {Helper::kNoUniqueClass, false, true, Helper::kRefused, LinkagePropertiesModel::kFocusClass,
         "Please enter a unique class name"},
        {Helper::kClassNotIdentifier, false, true, Helper::kRefused, LinkagePropertiesModel::kFocusClass,
         "Class names must be valid identifiers."},
        {Helper::kBaseNotIdentifier, false, true, Helper::kRefused, LinkagePropertiesModel::kFocusBaseClass,
         "The base class name must be a valid identifier."},
        {Helper::kClassSupersedesBase, false, true, Helper::kRefused, LinkagePropertiesModel::kFocusBaseClass,
         "The Base class field will not be used because you have provided your own implementation for 'Ball'."},
        {Helper::kBaseIsNative, false, true, Helper::kRefused, LinkagePropertiesModel::kFocusBaseClass,
         "The base class specified is a native class"},
        {Helper::kBaseNotFound, false, true, Helper::kRefused, LinkagePropertiesModel::kFocusBaseClass,
         "A definition for the base class could not be found in the classpath. Please enter the name of a class "
         "that is defined in the classpath, or enter the default base class 'kesto.display.MovieClip'."},
        {Helper::kBaseNotFound, false, false, Helper::kRefused, 0, nullptr},
        {Helper::kClassNotFound, false, false, Helper::kAccepted, 0, nullptr},
        {Helper::kClassNotFound, true, true, Helper::kRefused, 0, "A definition for this class could not be found"},
        {Helper::kClassNotFound, false, true, Helper::kConfirmed, 0, "A definition for this class could not be found"},
        {Helper::kClassInCompiledClip, true, true, Helper::kAccepted, 0,
         "This symbol won't support frame scripts because the compiled clip 'Parts' contains a definition for Ball. "
         "To override the Ball definition"},
        {Helper::kClassInLibraryPath, false, true, Helper::kConfirmed, 0,
         "This symbol won't support frame scripts because 'Parts' contains a definition for Ball."},
        {1234, false, true, Helper::kRefused, 0, nullptr},
    };
    LinkageDocument d;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // A new recorder for each row, since Starts accepts exactly one box.
        Boxes boxes;
        CString name(u"Ball");
        // Starts empty in each row, so no class counts as already warned about from the row
        // before.
        CString warned;
        CString base(u"kesto.display.MovieClip");
        // Starts at a value that no row expects, so a focus of 0 shows that the call wrote it.
        unsigned focus = 0xff;
        EXPECT_EQ(Helper::RaiseAS3LinkageError(c.code, c.explicitCheck, u"Parts", c.reportNotFound, name, warned,
                                               base, focus),
                  c.result);
        EXPECT_EQ(focus, c.focus);
        if (c.start)
            EXPECT_TRUE(Starts(boxes.Texts(), c.start)) << (boxes.Texts().empty() ? "" : boxes.Texts()[0]);
        else
            EXPECT_TRUE(boxes.Texts().empty());
    }
}

TEST(LinkageRules, BaseClassesNativeOwnDefinitionsAndMissingOnes)
{
    LinkageDocument d;
    // An empty base class counts as native, just like the default one, so leaving the field blank
    // raises no complaint.
    EXPECT_TRUE(Helper::IsNativeClassname(CString()));
    EXPECT_TRUE(Helper::IsNativeClassname(CString(u"kesto.display.MovieClip")));
    EXPECT_FALSE(Helper::IsNativeClassname(CString(u"shapes.Round")));
    struct Case {
        const char16_t* className;
        const char16_t* base;
        bool alsoFindClass;
        int error;
    };
    // shapes.Round has its own file in the source path, so a base class of its own is refused,
    // while the native default beside it is no conflict. The same missing class Thing gives no
    // base error with an empty base, whether alsoFindClass is set or not. With it set, the native
    // Sprite is reported as native.
    const Case cases[] = {
        {u"Thing", u"", false, 0},
        {u"Thing", u"kesto.display.MovieClip", false, 0},
        {u"Thing", u"2nd", false, Helper::kBaseNotIdentifier},
        {u"shapes.Round", u"my.Base", false, Helper::kClassSupersedesBase},
        {u"shapes.Round", u"kesto.display.MovieClip", false, 0},
        {u"Thing", u"kesto.display.Sprite", true, Helper::kBaseIsNative},
        {u"Thing", u"", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.className) + " : " + U8(c.base));
        CString name(c.className);
        CString base(c.base);
        // The outputs are declared anew for each row. Only the returned code is compared here; the
        // separate calls to FindClassDefinition below look at location and flags.
        CString location;
        int classError = 0;
        int classKind = 0;
        bool inSWC = false;
        bool inClip = false;
        bool importing = false;
        EXPECT_EQ(Helper::ValidateBaseClass(&d.doc, name, base, location, classError, classKind, inSWC, inClip,
                                            importing, c.alsoFindClass),
                  c.error);
    }
    CString name(u"shapes.Round");
    CString location;
    // The outputs start with the opposite of what is expected (true, and -1 for the error), so the
    // checks after the call prove that it wrote them.
    bool inSWC = true;
    bool inClip = true;
    int error = -1;
    // A result other than 0 means a definition was found. The location must then name the file,
    // here shapes/Round.as below the source folder.
    EXPECT_NE(Helper::FindClassDefinition(&d.doc, name, location, inSWC, inClip, false, false, error), 0);
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(inSWC);
    EXPECT_NE(U8(location.Str()).find("Round.as"), std::string::npos) << U8(location.Str());
    CString missing(u"no.Such");
    // The last two switches are on here, unlike in the call before, and the missing class comes
    // back as 0 with kBaseNotFound as the error.
    EXPECT_EQ(Helper::FindClassDefinition(&d.doc, missing, location, inSWC, inClip, true, true, error), 0);
    EXPECT_EQ(error, Helper::kBaseNotFound);
    // A name that is no identifier is never looked up.
    CString odd(u"a;b");
    EXPECT_EQ(Helper::FindClassDefinition(&d.doc, odd, location, inSWC, inClip, false, false, error), 0);
}

TEST(LinkageRules, ComposedNames)
{
    // The accent is a separate combining character here: five code units, with "e" followed by
    // U+0301, become four, ending in U+00E9. Without this, two names that look the same would
    // differ when compared.
    CString name(u"Cafe\u0301");
    Helper::ConvertToUnicodeChars(name);
    EXPECT_EQ(name.Str(), std::u16string(u"Caf\u00e9"));
    CString plain(u"Plain");
    Helper::ConvertToUnicodeChars(plain);
    EXPECT_EQ(plain.Str(), std::u16string(u"Plain"));
}

// ---- The model on OK -------------------------------------------------------------

// The edited symbol's model with export for ActionScript checked and the
// class and base class given.
std::unique_ptr<LinkagePropertiesModel> Exporting(LinkageDocument& d, const char16_t* className,
                                                  const char16_t* base)
{
    // The order matters. Checking export fills in a class name made from the item's label and the
    // default base class, so the default has to be set before it, and the wanted names have to be
    // put in after it or they would be overwritten. The model works on d's document and item, so d
    // must outlive it.
    auto model = std::make_unique<LinkagePropertiesModel>(&d.doc, d.edited);
    model->defaultBaseClass = LinkagePropertiesModel::DefaultBaseClassOf(LinkagePropertiesModel::kClipKind);
    model->OnSymbolExportForAS(true);
    model->UpdateClassname(CString(className));
    model->UpdateBaseClass(CString(base));
    return model;
}

TEST(LinkageModel, OKStoresTheComposedClassAndOnlyABaseClassThatIsNeeded)
{
    LinkageDocument d;
    // storedBase is read only for accepted rows, so refused rows can leave it null.
    struct Case {
        const char16_t* className;
        const char16_t* base;
        bool accepted;
        const char* storedBase;
        const char* message;  // start of the one box shown, or null
    };
    // The default base class is stored as an empty string, any other base as typed: MovieClip
    // leaves "" and Sprite stays "kesto.display.Sprite". Thing has no file and brings the warning,
    // which is answered OK and so still accepted. shapes.Round has one and brings no box.
    const Case cases[] = {
        {u"Thing", u"kesto.display.MovieClip", true, "", "A definition for this class could not be found"},
        {u"Thing", u"kesto.display.Sprite", true, "kesto.display.Sprite",
         "A definition for this class could not be found"},
        {u"Thing", u"no.Such", false, nullptr,
         "A definition for the base class could not be found in the classpath. Please enter the name of a class "
         "that is defined in the classpath, or enter the default base class 'kesto.display.MovieClip'."},
        {u"shapes.Round", u"my.Base", false, nullptr, "The Base class field will not be used"},
        {u"shapes.Round", u"", true, "", nullptr},
        {u"Ball", u"", false, nullptr, "Please enter a unique class name"},
        {u"a b", u"", false, nullptr, "Class names must be valid identifiers."},
        {u"Cafe\u0301", u"", true, "", "A definition for this class could not be found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.className) + " : " + U8(c.base));
        // Each row gets a new model over the same symbol, which the row before has left without
        // linkage.
        auto model = Exporting(d, c.className, c.base);
        Boxes boxes;
        EXPECT_EQ(model->ValidateAndApply(), c.accepted);
        // For Thing with no.Such the warning about the class comes first and, once answered OK,
        // the refusal of the base class follows. The first is dropped from this copy, because
        // Starts wants a single text.
        std::vector<std::string> texts = boxes.Texts();
        // A missing base class comes after the missing class's warning.
        if (texts.size() == 2 && texts[0].rfind("A definition for this class", 0) == 0)
            texts.erase(texts.begin());
        if (c.message)
            EXPECT_TRUE(Starts(texts, c.message));
        else
            EXPECT_TRUE(texts.empty()) << texts[0];
        const CLinkageProps* linkage = d.edited->GetLinkageProps();
        if (c.accepted) {
            EXPECT_TRUE(linkage->IsExportedForAS());
            EXPECT_EQ(linkage->GetBaseClassname().ToUtf8(), c.storedBase);
            // The stored name is compared in its composed form: "Cafe" with a separate accent is
            // typed, and the single accented letter is what must be in the linkage.
            CString composed(c.className);
            Helper::ConvertToUnicodeChars(composed);
            EXPECT_EQ(linkage->GetClassname().Str(), composed.Str());
            // One Undo has to take back all that OK wrote. It also gives the next row a symbol
            // without linkage.
            d.doc.Undo();
        } else {
            EXPECT_TRUE(linkage->IsNoLinkage()) << "a refusal writes nothing";
        }
        // Asks the item for its linkage again after Undo instead of going on with the pointer
        // taken before it. The check holds for both outcomes: undone or never written.
        EXPECT_TRUE(d.edited->GetLinkageProps()->IsNoLinkage());
    }
    EXPECT_EQ(CString(u"Caf\u00e9").ToUtf8(), "Caf\xc3\xa9");
}

TEST(LinkageModel, TheNotFoundWarningShowsOnceAndNeverAfterDontShowAgain)
{
    LinkageDocument d;
    auto model = Exporting(d, u"Thing", u"");
    // Validation runs as on OK but leaves the item's linkage alone, so the same model can be
    // validated again and again.
    model->applyOnValidate = false;
    {
        Boxes boxes;
        EXPECT_TRUE(model->ValidateAndApply());
        EXPECT_TRUE(model->ValidateAndApply());
        // The count runs over both calls. The model remembers that it has warned about Thing, and
        // validating the same name again adds no box.
        EXPECT_EQ(boxes.Texts().size(), 1u) << "the second OK does not warn again";
    }
    // Another class warns again; ticked, the warning never shows again.
    model->UpdateClassname(CString(u"Thing2"));
    {
        // This recorder ticks "don't show again" before it presses OK, which turns the preference
        // on for the rest of the test until it is written back.
        Boxes boxes(true);
        EXPECT_TRUE(model->ValidateAndApply());
        EXPECT_EQ(boxes.Texts().size(), 1u);
    }
    // Thing3 has not been warned about by this model, so the silence that follows comes from the
    // preference and not from the memory of the last class.
    model->UpdateClassname(CString(u"Thing3"));
    {
        Boxes boxes;
        EXPECT_TRUE(model->ValidateAndApply());
        EXPECT_TRUE(boxes.Texts().empty());
    }
    // A class the item had before is not warned about on OK.
    {
        // The linkage is written straight to the item, and before the model is built, so that the
        // model takes Kept as the class the item already had.
        CLinkageProps* stored = d.edited->GetLinkageProps();
        stored->SetDocument(&d.doc);
        stored->SetLinkageType(CLinkageProps::kExported);
        stored->SetExportType(CLinkageProps::kExportForAS | CLinkageProps::kExportInFirstFrame);
        stored->SetClassname(u"Kept");
        LinkagePropertiesModel kept(&d.doc, d.edited);
        kept.applyOnValidate = false;
        kestoprocore::KSPreferences::WriteProfileString(kWarningDialogSection, u"ActionScript Class Warning",
                                                        u"FALSE");
        // The preference was set back to FALSE just above. Otherwise the box ticked for Thing2
        // would keep this list empty and the check would say nothing about the kept class.
        Boxes boxes;
        EXPECT_TRUE(kept.ValidateAndApply());
        EXPECT_TRUE(boxes.Texts().empty()) << boxes.Texts()[0];
        // Takes the direct changes back, because the outer model still works on this same item.
        stored->SetLinkageType(CLinkageProps::kNoLinkage);
        stored->SetClassname(u"");
    }
    // Cancelling the warning keeps the dialog open.
    kestoprocore::KSPreferences::WriteProfileString(kWarningDialogSection, u"ActionScript Class Warning", u"FALSE");
    // Again a name not warned about before; with Thing3 or an earlier one the box might not come
    // up and there would be nothing to cancel.
    model->UpdateClassname(CString(u"Thing4"));
    alerttest::BoxDriver cancel(alerttest::Press(tarvel::alerts::UI_MessageBox::kButtonCancel));
    // False is the answer that leaves the dialog open, and the driver must have seen exactly one
    // box to press Cancel in.
    EXPECT_FALSE(model->ValidateAndApply());
    EXPECT_EQ(cancel.seen.size(), 1u);
}

// A missing class told by the check button is not told again on OK; a
// class typed after it is.
TEST(LinkageModel, AMissingClassToldByTheCheckIsNotToldAgainOnOK)
{
    LinkageDocument d;
    kestoprocore::KSPreferences::WriteProfileString(kWarningDialogSection, u"ActionScript Class Warning", u"FALSE");
    auto model = Exporting(d, u"Checked", u"");
    model->applyOnValidate = false;
    {
        Boxes boxes;
        // The check button's path. It shows the message itself and leaves the class marked as
        // told, which the OK that follows reads.
        model->CheckClassDefinition();
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_EQ(boxes.Texts()[0].rfind("A definition for this class could not be found", 0), 0u);
        EXPECT_TRUE(model->ValidateAndApply());
        EXPECT_EQ(boxes.Texts().size(), 1u) << "told once, by the check";
    }
    // Changing the name ends the effect of that mark: Typed has no definition either, and nobody
    // has been told about it yet.
    model->UpdateClassname(CString(u"Typed"));
    {
        Boxes boxes;
        EXPECT_TRUE(model->ValidateAndApply());
        EXPECT_EQ(boxes.Texts().size(), 1u) << "a new class is warned about on OK";
    }
}

// The check buttons: a definition found is good news, told as an
// information; a missing one is not.
TEST(LinkageModel, AClassOrBaseClassFoundIsToldAsAnInformation)
{
    LinkageDocument d;
    struct Case {
        const char16_t* className;
        const char16_t* base;
        bool checkBase;
    };
    // The first row looks up the class itself. In the second the class, Thing, has no file, so the
    // one definition that can be found is the base class, which shows that the base button looks
    // at its own field.
    for (const Case c : {Case{u"shapes.Round", u"", false}, Case{u"Thing", u"shapes.Round", true}}) {
        SCOPED_TRACE(U8(c.className));
        auto model = Exporting(d, c.className, c.base);
        Boxes boxes;
        if (c.checkBase)
            model->CheckBaseClassDefinition();
        else
            model->CheckClassDefinition();
        // The styles are counted, not the texts, because only plain alerts have one: the news must
        // come as a plain alert and not as the warning box. Stopping here also keeps the two [0]
        // accesses below valid.
        ASSERT_EQ(boxes.styles.size(), 1u);
        EXPECT_EQ(boxes.texts[0].rfind("The definition for this class was found at ", 0), 0u) << boxes.texts[0];
        // The style holds other bits besides the icon, so it is masked before the comparison.
        EXPECT_EQ(boxes.styles[0] & alertstyle::kIconMask, alertstyle::kIconInformation);
    }
}

TEST(LinkageModel, TheClassAnswersAreForgottenWhenTheClassPathChanges)
{
    LinkageDocument d;
    auto model = Exporting(d, u"Later", u"");
    Boxes boxes;
    CString location;
    bool inSWC = false;
    bool inClip = false;
    // One helper makes both checks. A new one would start without remembered answers and could not
    // show that a remembered "not found" is dropped.
    Helper helper(model.get());
    // The first answer, "not found", is the one that must not survive the change of the path
    // below.
    EXPECT_FALSE(helper.CheckClassname(location, inSWC, inClip, true));
    EXPECT_EQ(boxes.Texts().size(), 1u) << "the check reports the missing class";
    // The class file appears on another source folder: the check finds it.
    const fs::path more = TempFolder("linkagemore");
    std::ofstream(more / "Later.as") << "package { public class Later {} }\n";
    // The fixture removes only its own folder, so this guard removes the second one however the
    // test ends.
    struct Remove {
        fs::path path;
        ~Remove() { fs::remove_all(path); }
    } removeMore{more};
    d.doc.WritePublishProfileString(u"Vector", u"AS3 Package Paths", CString::FromUtf8(more.string()));
    // The new path replaces the old one and holds Later.as. The lookup has to run again for the
    // class to be found, and a success through the helper shows no box, so the count stays at one.
    EXPECT_TRUE(helper.CheckClassname(location, inSWC, inClip, true));
    EXPECT_EQ(boxes.Texts().size(), 1u);
}

// ---- The model's check boxes -----------------------------------------------------

TEST(LinkageModel, AnItemWithoutLinkageAndExportForActionScript)
{
    LinkageDocument d;
    auto* bits = new CMediaBits;
    bits->SetLabel(u"tree shot.png");
    bits->Create(&d.doc, false);
    LibraryOf(d.doc).GetLibraryController()->Add(bits);
    LinkagePropertiesModel model(&d.doc, bits);
    // An item without linkage starts with all four boxes clear. Export for ActionScript can be
    // checked, while the frame box stays disabled until it has been.
    EXPECT_FALSE(model.exportForAS || model.exportInFirstFrame || model.exportForRuntimeSharing ||
                 model.importForRuntimeSharing);
    EXPECT_TRUE(model.identifier.IsEmpty());
    EXPECT_FALSE(model.exportFrameEnabled);
    EXPECT_TRUE(model.exportForASEnabled);
    EXPECT_EQ(model.exportFrameLabel.ToUtf8(), "Export in frame 1");
    // A new model reports all its values as changed, so whoever shows it fills in each field the
    // first time.
    EXPECT_EQ(model.changedValues, LinkagePropertiesModel::kAllValues);
    // Has to be set before export is checked, since that step copies it into the base class field.
    model.defaultBaseClass = LinkagePropertiesModel::DefaultBaseClassOf(LinkagePropertiesModel::kBitmapKind);
    model.OnSymbolExportForAS(true);
    EXPECT_TRUE(model.exportInFirstFrame);
    EXPECT_TRUE(model.exportFrameEnabled);
    EXPECT_TRUE(model.classEnabled);
    // The class name comes from the label "tree shot.png": the extension goes, then the space,
    // which leaves "treeshot".
    EXPECT_EQ(model.className.ToUtf8(), "treeshot");
    EXPECT_EQ(model.baseClass.ToUtf8(), "kesto.display.BitmapData");
    // Export and import exclude each other, so import is disabled as soon as an export is checked.
    EXPECT_FALSE(model.importEnabled);
    EXPECT_EQ(model.linkageType, LinkagePropertiesModel::kExport);
    // The frame comes from the profile.
    d.doc.WritePublishProfileInt(u"Vector", u"AS3ExportFrame", 3);
    // The label is made when a model is built, so a second model is needed to see the frame number
    // just written: 3 gives "Export in frame 3".
    LinkagePropertiesModel framed(&d.doc, bits);
    EXPECT_EQ(framed.exportFrameLabel.ToUtf8(), "Export in frame 3");
}

TEST(LinkageModel, ScriptVersionsGateTheClassAndRuntimeSharing)
{
    LinkageDocument d;
    auto* bits = new CMediaBits;
    bits->SetLabel(u"photo.png");
    bits->Create(&d.doc, false);
    LibraryOf(d.doc).GetLibraryController()->Add(bits);
    // What should be switched on for one script version and one kind of item: the class field
    // after export for ActionScript, and that export itself after sharing is checked.
    struct Case {
        int script;
        CLibraryItem* item;
        bool classAfterExport;
        bool scriptExportAfterSharing;
    };
    // In script version 2 a clip can have a class but a bitmap cannot; in version 3 both can.
    // Checking export for sharing also turns on export for ActionScript in version 3, and leaves
    // it off in version 2.
    const Case cases[] = {
        {2, bits, false, false},
        {2, d.edited, true, false},
        {3, bits, true, true},
        {3, d.edited, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.script) + (c.item == bits ? " bitmap" : " clip"));
        // Written before the two models are built, so that both start from the version of this
        // row.
        d.doc.WritePublishProfileInt(u"Vector", u"ActionScriptVersion", c.script);
        LinkagePropertiesModel model(&d.doc, c.item);
        model.OnSymbolExportForAS(true);
        EXPECT_EQ(model.classEnabled, c.classAfterExport);
        // A second model, so that what sharing switches on is not mixed up with what the export
        // above has already set.
        LinkagePropertiesModel sharing(&d.doc, c.item);
        sharing.OnSymbolExportSharing(true);
        EXPECT_EQ(sharing.exportForAS, c.scriptExportAfterSharing);
        EXPECT_TRUE(sharing.urlEnabled);
        EXPECT_TRUE(sharing.exportInFirstFrame);
    }
}

TEST(LinkageModel, ImportDisablesTheExportsAndAnEmptyURLIsRefused)
{
    LinkageDocument d;
    LinkagePropertiesModel model(&d.doc, d.edited);
    model.OnSymbolExportForAS(true);
    // The requests add up as bits. They are cleared after the export so that the URL bit tested
    // below comes from a later step.
    model.focusRequests = 0;
    // Import is disabled while an export is checked, so the export is cleared first, as a user
    // would have to do.
    model.OnSymbolExportForAS(false);
    model.OnSymbolImportSharing(true);
    EXPECT_FALSE(model.exportForAS || model.exportForRuntimeSharing || model.exportInFirstFrame);
    EXPECT_FALSE(model.exportForASEnabled || model.exportSharingEnabled || model.exportFrameEnabled);
    EXPECT_TRUE(model.urlEnabled);
    // Only the URL bit is tested here; other fields may ask for the focus as well. After a refused
    // OK, further down, the URL must be the only one.
    EXPECT_TRUE(model.focusRequests & LinkagePropertiesModel::kFocusURL);
    EXPECT_EQ(model.linkageType, LinkagePropertiesModel::kImport);

    struct Case {
        bool import;
        const char16_t* url;
        const char* message;
    };
    // An address with a control character in it is treated like an empty one: "lib", a line break
    // and ".swf" bring the same message as no address at all.
    const Case cases[] = {
        {false, u"", "You must specify the URL to export for run-time sharing."},
        {true, u"", "You must specify the URL to import for run-time sharing."},
        {false, u"lib\n.swf", "You must specify the URL to export for run-time sharing."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.url));
        LinkagePropertiesModel shared(&d.doc, d.edited);
        if (c.import) {
            shared.OnSymbolImportSharing(true);
        } else {
            shared.OnSymbolExportSharing(true);
        }
        // A class that has its own file, with no base class, raises no message of its own, so the
        // single box that Starts asks for can only be the one about the URL. Both are set after
        // the check box, which fills in names itself.
        shared.UpdateClassname(CString(u"shapes.Round"));
        shared.UpdateBaseClass(CString());
        shared.UpdateURL(CString(c.url));
        shared.focusRequests = 0;
        Boxes boxes;
        EXPECT_FALSE(shared.ValidateAndApply());
        EXPECT_TRUE(Starts(boxes.Texts(), c.message)) << (boxes.Texts().empty() ? "" : boxes.Texts()[0]);
        EXPECT_EQ(shared.focusRequests, LinkagePropertiesModel::kFocusURL);
        // A refused OK has written nothing, so the next row again starts from a symbol without
        // linkage.
        EXPECT_TRUE(d.edited->GetLinkageProps()->IsNoLinkage());
    }
}

TEST(LinkageModel, AGraphicSymbolForPlayer8OrLaterCannotBeExported)
{
    LinkageDocument d;
    for (int script : {2, 3}) {
        SCOPED_TRACE(script);
        d.doc.WritePublishProfileInt(u"Vector", u"ActionScriptVersion", script);
        LinkagePropertiesModel model(&d.doc, d.graphic);
        // The flag is set after construction, when the model has already worked out its state, so
        // Initialize has to run again for it to count.
        model.isGraphicSymbol = true;
        model.Initialize();
        EXPECT_FALSE(model.exportForASEnabled);
        // For script version 3 linkage must not be allowed at all. For version 2 this line leaves
        // the value open, and the disabled check box above is what is tested.
        EXPECT_FALSE(model.linkageAllowed && script == 3);
    }
}

TEST(LinkageModel, AnUnchangedOKIsOneStepThatKeepsTheModificationDate)
{
    LinkageDocument d;
    // shapes.Round has a definition, so this first OK raises no box and needs no recorder.
    auto model = Exporting(d, u"shapes.Round", u"");
    ASSERT_TRUE(model->ValidateAndApply());
    const CTime old(1000000);
    // Set after the first OK, which would otherwise replace it with its own date. Any later write
    // to the item that counts as a change shows up as a different value.
    d.edited->SetModDateForLibrary(old);
    // The result is 0 when the first OK has left an undo context and -1 when it has not, which
    // stops the test at the next line.
    const int before = HistoryOf(d.doc).GetUndoContext() ? 0 : -1;
    ASSERT_EQ(before, 0);
    // Built from the linkage just stored, so it starts with nothing changed. Its OK must succeed
    // all the same, without a box, and leave the date as it was.
    LinkagePropertiesModel again(&d.doc, d.edited);
    EXPECT_FALSE(again.SomethingChanged());
    Boxes boxes;
    EXPECT_TRUE(again.ValidateAndApply());
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_EQ(d.edited->GetModDateForLibrary(), old);
    EXPECT_EQ(d.edited->GetLinkageProps()->GetClassname().ToUtf8(), "shapes.Round");
    again.UpdateClassname(CString(u"Renamed"));
    again.applyOnValidate = true;
    // Renamed has no definition and brings the warning, which this recorder answers OK. It stands
    // in front of the first one until the end of the test and is destroyed before it.
    Boxes more;
    EXPECT_TRUE(again.ValidateAndApply());
    EXPECT_NE(d.edited->GetModDateForLibrary(), old);
}

TEST(LinkageModel, TheExpandedStateIsAPreference)
{
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"Expanded Linkage Properties", 0);
    // A model can be built without a document. The cast tells the compiler which constructor a
    // null pointer is meant for.
    LinkagePropertiesModel model(static_cast<CSketchDoc*>(nullptr));
    EXPECT_FALSE(model.m_expanded);
    // Stored as a preference at once, with no OK needed: the next model built already starts
    // expanded.
    model.UpdateExpandState(true);
    LinkagePropertiesModel next(static_cast<CSketchDoc*>(nullptr));
    EXPECT_TRUE(next.m_expanded);
    // Puts the preference back to collapsed, as this test had set it at its beginning, because it
    // outlives both models.
    next.UpdateExpandState(false);
}

// ---- The dialog -------------------------------------------------------------

template <class T>
T* Node(nubraui::controls::UI_Dialog& window, const char* name)
{
    // The cast gives null both when no view has this ID and when the view is of another type, so a
    // test that checks for null covers both.
    return dynamic_cast<T*>(nubraui::controls::FindViewByID(window, name));
}

// Runs the Linkage Properties dialog over `model`; `drive` acts in the
// window (and closes it, or the run ends with Cancel).
int RunDialog(LinkagePropertiesModel& model, const std::function<void(nubraui::controls::UI_Dialog&)>& drive)
{
    // Counts the windows that were laid out. A result of 1 means that no nested dialog came up,
    // and TheEditButtons relies on that.
    int runs = 0;
    dialogtest::LayoutRuns run([&](nubraui::controls::UI_Dialog& window) {
        if (++runs > 1) {
            // A nested dialog (Create Class): cancelled.
            window.RequestCancel();
            return;
        }
        drive(window);
        // A window left open by the test is cancelled here, otherwise the modal run would not end.
        if (!window.IsClosed())
            window.RequestCancel();
    });
    {
        tarvel::dialogs::LinkagePropertiesDialog dialog(&model);
        dialog.Launch(u"LinkageProperties", u"", nullptr);
        // A dialog that could not be launched would never call the driver, so its error is
        // reported here instead of passing as a test that did nothing.
        EXPECT_TRUE(dialog.GetLaunchError().empty()) << dialog.GetLaunchError();
    }
    return runs;
}

TEST(LinkageDialog, OldPlayersAndScriptsDisableTheClassButtonsAndTheBaseClass)
{
    struct Case {
        int player;
        int script;
        bool classTools;
    };
    // Player 8 and script version 2 each take the class tools away on their own; it takes neither
    // of them to keep the tools.
    const Case cases[] = {{10, 3, true}, {8, 3, false}, {10, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.player) + "/" + std::to_string(c.script));
        LinkageDocument d;
        d.doc.WritePublishProfileInt(u"Vector", u"Version", c.player);
        d.doc.WritePublishProfileInt(u"Vector", u"ActionScriptVersion", c.script);
        LinkagePropertiesModel model(&d.doc, d.edited);
        model.OnSymbolExportForAS(true);
        // The model itself has these fields switched on in all three cases. What is found disabled
        // in the window below was therefore disabled by the dialog, from the player and script
        // versions.
        ASSERT_TRUE(model.classCheckEnabled && model.baseClassEnabled);
        std::vector<std::string> enabled;
        RunDialog(model, [&](nubraui::controls::UI_Dialog& window) {
            // Names are collected in this order, and the vectors below are compared with order, so
            // a name added here has to go to the same place in them.
            for (const char* name : {"UI_BTN_CLASS_CHECK", "UI_BTN_CLASS_EDIT", "UI_BTN_BASE_CHECK",
                                     "UI_BTN_BASE_EDIT", "UI_BASECLASS", "UI_CLASS", "UI_CB_EXPORT_ACTIONSCRIPT"}) {
                auto* view = Node<nubraui::controls::UI_View>(window, name);
                ASSERT_NE(view, nullptr) << name;
                if (view->IsEnabled())
                    enabled.push_back(name);
            }
        });
        const std::vector<std::string> all = {"UI_BTN_CLASS_CHECK", "UI_BTN_CLASS_EDIT", "UI_BTN_BASE_CHECK",
                                              "UI_BTN_BASE_EDIT", "UI_BASECLASS", "UI_CLASS",
                                              "UI_CB_EXPORT_ACTIONSCRIPT"};
        // What stays usable with an old player or script: the class name itself and the check box
        // for the export.
        const std::vector<std::string> some = {"UI_CLASS", "UI_CB_EXPORT_ACTIONSCRIPT"};
        EXPECT_EQ(enabled, c.classTools ? all : some);
    }
}

TEST(LinkageDialog, TypingReachesTheModelWhenTheFieldCommitsAndOKValidatesIt)
{
    LinkageDocument d;
    LinkagePropertiesModel model(&d.doc, d.edited);
    std::string whileTyping;
    std::string focused;
    Boxes boxes;
    RunDialog(model, [&](nubraui::controls::UI_Dialog& window) {
        auto* exportAS = Node<nubraui::controls::UI_Checkbox>(window, "UI_CB_EXPORT_ACTIONSCRIPT");
        auto* frame = Node<nubraui::controls::UI_Checkbox>(window, "UI_CB_EXPORT_FRAME_1");
        auto* name = Node<nubraui::controls::UI_TextEdit>(window, "UI_CLASS");
        ASSERT_TRUE(exportAS && frame && name);
        EXPECT_FALSE(frame->IsEnabled());
        exportAS->Toggle();
        EXPECT_TRUE(frame->IsEnabled());
        EXPECT_EQ(frame->GetValue(), 1);
        // The name filled in by the check box comes from the label of the symbol, and it is
        // already in the field.
        EXPECT_EQ(U8(name->GetText()), "Edited");
        name->UI_UserEditedText(u"Ball");
        // Taken between typing and commit. The field shows Ball by now, but the model must still
        // hold "Edited".
        whileTyping = model.className.ToUtf8();
        name->UI_UserCommitted();
        // OK is refused (another item's class) and the class field has the
        // focus with its text selected.
        window.RequestDefault();
        EXPECT_FALSE(window.IsClosed());
        // Read while the window is open, since focus and selection belong to it. The selection
        // must begin at 0 and not be empty, so that the next typing replaces the refused name.
        focused = name->UI_HasKeyboardFocus() && name->GetSelectionStart() == 0 && name->GetSelectionEnd() != 0 ? "class" : "elsewhere";
        name->UI_UserEditedText(u"shapes.Round");
        name->UI_UserCommitted();
        window.RequestDefault();
        EXPECT_TRUE(window.IsClosed());
    });
    EXPECT_EQ(whileTyping, "Edited");
    EXPECT_EQ(focused, "class");
    // The recorder covers both OKs. A single text means that the second one, with shapes.Round,
    // went through without a box.
    EXPECT_TRUE(Starts(boxes.Texts(), "Please enter a unique class name"));
    EXPECT_EQ(d.edited->GetLinkageProps()->GetClassname().ToUtf8(), "shapes.Round");
    EXPECT_TRUE(d.edited->GetLinkageProps()->IsExportedForAS());
}

TEST(LinkageDialog, TheEditButtons)
{
    LinkageDocument d;
    // The base class Edit button with an empty base class does nothing.
    {
        LinkagePropertiesModel model(&d.doc, d.edited);
        model.OnSymbolExportForAS(true);
        model.UpdateBaseClass(CString());
        const int runs = RunDialog(model, [&](nubraui::controls::UI_Dialog& window) {
            // Nothing may happen on this click: no second window, which the run count shows, and
            // no closing of this one.
            Node<nubraui::controls::UI_PictureButton>(window, "UI_BTN_BASE_EDIT")->Click();
            EXPECT_FALSE(window.IsClosed());
        });
        EXPECT_EQ(runs, 1) << "no Create Class dialog";
        EXPECT_TRUE(d.edited->GetLinkageProps()->IsNoLinkage());
    }
    // The class Edit button of a class with its own file: the dialog
    // closes, the linkage is written and the class file is opened.
    tarvel::dialogs::sSDC = {};
    LinkagePropertiesModel model(&d.doc, d.edited);
    model.OnSymbolExportForAS(true);
    model.UpdateClassname(CString(u"shapes.Round"));
    model.UpdateBaseClass(CString());
    bool closed = false;
    RunDialog(model, [&](nubraui::controls::UI_Dialog& window) {
        Node<nubraui::controls::UI_PictureButton>(window, "UI_BTN_CLASS_EDIT")->Click();
        // Noted right after the click. Later it would prove nothing, since RunDialog closes a
        // window that is still open.
        closed = window.IsClosed();
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(d.edited->GetLinkageProps()->GetClassname().ToUtf8(), "shapes.Round");
    // sSDC is shared by the whole program, which is why it was reset before the dialog ran. The
    // flag being down here, together with an open class file below, shows that the request was
    // made and then carried out.
    EXPECT_FALSE(tarvel::dialogs::sSDC.pending) << "the class file request was carried out";
    kestopro::BaseDocument* opened = d.app.GetActiveDocument();
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->IsASDocument());
}

// ---- The shared library address ------------------------------------------------

TEST(SharedLibraryURL, OKWithoutAChangeWritesNothingAndAClearedAddressEmptiesTheSharedItems)
{
    LinkageDocument d;
    // The library's own address and that of the shared item start out the same, so a change to one
    // that does not reach the other is noticed.
    LibraryOf(d.doc).SetSharedLibURL(CString(u"lib.swf"));
    // One item exported for sharing, one imported, one exported for
    // ActionScript only, each with its own address.
    CLinkageProps* shared = d.edited->GetLinkageProps();
    shared->SetLinkageType(CLinkageProps::kExported);
    shared->SetExportType(CLinkageProps::kExportShared | CLinkageProps::kExportForAS);
    shared->SetURL(CString(u"lib.swf"), false);
    CDocumentPage* imported = d.AddSymbol(u"Imported", CDocumentPage::kMovieClip);
    imported->GetLinkageProps()->SetLinkageType(CLinkageProps::kImported);
    imported->GetLinkageProps()->SetURL(CString(u"other.swf"), false);
    // The fixture exports this item for ActionScript without the sharing flag, so a new library
    // address must pass it by.
    CLinkageProps* scriptOnly = d.other->GetLinkageProps();
    scriptOnly->SetURL(CString(u"own.swf"), false);
    // Cleared as the last step of the setup, which has itself changed the document. From here on
    // the flag tells what the dialog did.
    DocumentOf(d.doc).SetModifiedFlag(false);

    struct Case {
        const char16_t* typed;  // null: OK without typing
        const char* exportURL;
        const char* sharedURL;
        bool modified;
    };
    // The rows build on each other: the document keeps the address of the row before, and the
    // modified flag is not cleared between them. The row without a change therefore has to stay
    // first.
    const Case cases[] = {
        {nullptr, "lib.swf", "lib.swf", false},
        {u"", "", "", true},
        {u"http://example.com/lib.swf", "http://example.com/lib.swf", "http://example.com/lib.swf", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed ? U8(c.typed) : "unedited");
        std::string shown;
        dialogtest::LayoutRuns run([&](nubraui::controls::UI_Dialog& window) {
            auto* field = Node<nubraui::controls::UI_TextEdit>(window, "UI_INPUT_TEXT");
            ASSERT_NE(field, nullptr);
            shown = U8(field->GetText());
            if (c.typed)
                field->UI_UserEditedText(c.typed);
            // OK comes right after the typing, with no commit of the field in between, and the
            // typed address must still be taken.
            window.RequestDefault();
        });
        tarvel::dialogs::DoSharedLibraryURLDialog(&d.doc);
        EXPECT_EQ(run.runs, 1);
        EXPECT_EQ(LibraryOf(d.doc).GetExportURL().ToUtf8(), c.exportURL);
        // The item exported for sharing follows the library's address, even to empty. The imported
        // item and the one exported for ActionScript only keep their own.
        EXPECT_EQ(shared->GetURL().ToUtf8(), c.sharedURL);
        EXPECT_EQ(imported->GetLinkageProps()->GetURL().ToUtf8(), "other.swf");
        EXPECT_EQ(scriptOnly->GetURL().ToUtf8(), "own.swf");
        EXPECT_EQ(DocumentOf(d.doc).IsModified(), c.modified);
    }
    // An address with a control character is refused and nothing changes.
    tarvel::model::SharedLibraryURLModel model(&d.doc);
    // Set on the model directly, without a window, so the refusal tested here is the model's own.
    // The address from the last row must still be there afterwards.
    model.m_text = CString(u"lib\r.swf");
    Boxes boxes;
    EXPECT_FALSE(model.ValidateAndApply());
    EXPECT_TRUE(Starts(boxes.Texts(), "You must specify the URL to export for run-time sharing."));
    EXPECT_EQ(LibraryOf(d.doc).GetExportURL().ToUtf8(), "http://example.com/lib.swf");
}

} // namespace

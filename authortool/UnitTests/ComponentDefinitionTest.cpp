#include "UnitTests/ComponentDefinitionTest.h"

#include <chrono>
#include <memory>

#include "AppFramework/SketchDoc.h"
#include "Library/LibraryController.h"
#include "ObjectStore/DocumentPage.h"
#include "TarvelDialogs/UserPropertiesIlskDialogModel.h"
#include "selftest/harness/TestMedia.h"
#include "shell/App.h"
#include "AppDocuments/KsDocument.h"

namespace KestoUnitTests {

namespace {

using Model = tarvel::model::UserPropertiesIlskDialogModel;

constexpr const char* kMediaFolder = "ComponentDefinition";
constexpr const char* kMediaFile = "ComponentDefintionTest.ksa";

constexpr int CLASSNAME_NONE_ERROR = Model::CLASSNAME_NONE_ERROR;
constexpr int CLASSNAME_IDENTIFIER_ERROR = Model::CLASSNAME_IDENTIFIER_ERROR;
constexpr int CLASSNAME_NOT_FOUND_ERROR = Model::CLASSNAME_NOT_FOUND_ERROR;
constexpr int PARAMETER_NUM_INIT = 7;
constexpr int PARAMETER_NUM_ADD = 3;
constexpr int PARAMETER_NUM_IN_AS3_CLASS1 = 4;
constexpr int PARAMETER_NUM_IN_AS3_CLASS2 = 3;

std::chrono::microseconds Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
}

// A check of the common opening, named after the case that opens.
#define KS_OPENING_CHECK(condition, function)                                                              \
    do {                                                                                                   \
        if (!(condition))                                                                                  \
            ::KestoUnitTests::ThrowTestFailure(#condition, __FILE__, __LINE__, function);                  \
    } while (0)

// The common opening: the media document, its one library item, the model
// on that symbol page. The document closes when the case ends.
struct Opening {
    Opening(const nubraunittesting::TestContext& context, const char* function)
    {
        OpenFile(context, kMediaFile, kMediaFolder);
        kestopro::App* app = kestopro::App::GetApp();
        kestopro::BaseDocument* doc = app ? app->GetActiveKsDocument() : nullptr;
        KS_OPENING_CHECK(doc != NULL, function);
        closer = std::make_unique<AutoCloseDocument>(doc);
        auto* ksDocument = dynamic_cast<kestopro::KsDocument*>(doc);
        CSketchDoc* theSketchDoc = ksDocument ? ksDocument->GetSketchDoc() : nullptr;
        KS_OPENING_CHECK(theSketchDoc != NULL, function);
        CLibraryController* libController = theSketchDoc->GetLibraryController();
        KS_OPENING_CHECK(libController != NULL, function);
        libController->SelectAll(true);
        const TVectorOfLibraryItems vLibraryItems = libController->GetItems();
        KS_OPENING_CHECK(vLibraryItems.size() == 1, function);
        KS_OPENING_CHECK(vLibraryItems[0]->IsLibraryDocumentPage() == true, function);
        page = dynamic_cast<CDocumentPage*>(vLibraryItems[0]);
        KS_OPENING_CHECK(page != NULL, function);
        model = std::make_unique<Model>(page);
    }
    // The model goes before the document.
    ~Opening() { model.reset(); }

    std::unique_ptr<AutoCloseDocument> closer;
    CDocumentPage* page = nullptr;
    std::unique_ptr<Model> model;
};

#undef KS_OPENING_CHECK

} // namespace

ComponentDefinitionTest::~ComponentDefinitionTest() = default;

nubraunittesting::Test* ComponentDefinitionTest::CreateTest()
{
    auto* suite = new nubraunittesting::TestSuite(kSuiteName);
    suite->AddTest(new nubraunittesting::TestCase<ComponentDefinitionTest>(
        "ValidateClassName", &ComponentDefinitionTest::ValidateClassNameTest));
    suite->AddTest(new nubraunittesting::TestCase<ComponentDefinitionTest>(
        "ModifyTreeContent", &ComponentDefinitionTest::ModifyTreeContentTest));
    return suite;
}

void ComponentDefinitionTest::ValidateClassNameTest(const nubraunittesting::TestContext& context)
{
    const auto start = std::chrono::steady_clock::now();
    Opening opening(context, "ValidateClassNameTest");
    Model& testModel = *opening.model;
    CString name(u"~!@#$%^&*()_+^%$#@!~");
    int retVal = testModel.ValidateClassname(name);
    KS_UNITTEST_ASSERT(retVal == CLASSNAME_IDENTIFIER_ERROR);
    name = CString(u"NotExistingClassName");
    retVal = testModel.ValidateClassname(name);
    KS_UNITTEST_ASSERT(retVal == CLASSNAME_NOT_FOUND_ERROR);
    name = CString(u"ComponentDefintionTest1");
    retVal = testModel.ValidateClassname(name);
    KS_UNITTEST_ASSERT(retVal == CLASSNAME_NONE_ERROR);
    DisplayMessageInConsoleWithElapsedTime(context, Since(start), u"Validate Class Name Function Test Finish: ");
}

void ComponentDefinitionTest::ModifyTreeContentTest(const nubraunittesting::TestContext& context)
{
    const auto start = std::chrono::steady_clock::now();
    Opening opening(context, "ModifyTreeContentTest");
    Model& testModel = *opening.model;
    CPropertySymbol* libItem = &opening.page->GetPropertySymbol();

    // 1: as opened.
    KS_UNITTEST_ASSERT(libItem->GetUserProps().GetCount() == PARAMETER_NUM_INIT);
    KS_UNITTEST_ASSERT(testModel.GetItemVectorNumber() == PARAMETER_NUM_INIT);
    // 2: three parameters added to the model only.
    for (int i = 0; i < PARAMETER_NUM_ADD; ++i)
        testModel.DoAdd(nullptr);
    KS_UNITTEST_ASSERT(libItem->GetUserProps().GetCount() == PARAMETER_NUM_INIT);
    KS_UNITTEST_ASSERT(testModel.GetItemVectorNumber() == PARAMETER_NUM_INIT + PARAMETER_NUM_ADD);
    // 3: saved.
    testModel.SaveResults();
    KS_UNITTEST_ASSERT(libItem->GetUserProps().GetCount() == PARAMETER_NUM_INIT + PARAMETER_NUM_ADD);
    KS_UNITTEST_ASSERT(testModel.GetItemVectorNumber() == PARAMETER_NUM_INIT + PARAMETER_NUM_ADD);
    // 4: the last three deleted from the model.
    for (int index = 9; index >= 7; --index)
        testModel.DoDelete(testModel.items[index]);
    KS_UNITTEST_ASSERT(libItem->GetUserProps().GetCount() == PARAMETER_NUM_INIT + PARAMETER_NUM_ADD);
    KS_UNITTEST_ASSERT(testModel.GetItemVectorNumber() == PARAMETER_NUM_INIT);
    // 5: saved.
    testModel.SaveResults();
    KS_UNITTEST_ASSERT(libItem->GetUserProps().GetCount() == PARAMETER_NUM_INIT);
    KS_UNITTEST_ASSERT(testModel.GetItemVectorNumber() == PARAMETER_NUM_INIT);
    // 6: the first class's parameters.
    testModel.className = CString(u"ComponentDefintionTest1");
    testModel.ReloadUserProps();
    KS_UNITTEST_ASSERT(libItem->GetUserProps().GetCount() == PARAMETER_NUM_IN_AS3_CLASS1);
    KS_UNITTEST_ASSERT(testModel.GetItemVectorNumber() == PARAMETER_NUM_IN_AS3_CLASS1);
    // 7: saved.
    testModel.SaveResults();
    KS_UNITTEST_ASSERT(libItem->GetUserProps().GetCount() == PARAMETER_NUM_IN_AS3_CLASS1);
    KS_UNITTEST_ASSERT(testModel.GetItemVectorNumber() == PARAMETER_NUM_IN_AS3_CLASS1);
    // 8: reverted: the symbol as opened, the model as it is.
    testModel.Revert();
    KS_UNITTEST_ASSERT(libItem->GetUserProps().GetCount() == PARAMETER_NUM_INIT);
    KS_UNITTEST_ASSERT(testModel.GetItemVectorNumber() == PARAMETER_NUM_IN_AS3_CLASS1);
    // 9: the second class's parameters.
    testModel.className = CString(u"ComponentDefintionTest2");
    testModel.ReloadUserProps();
    KS_UNITTEST_ASSERT(libItem->GetUserProps().GetCount() == PARAMETER_NUM_IN_AS3_CLASS2);
    KS_UNITTEST_ASSERT(testModel.GetItemVectorNumber() == PARAMETER_NUM_IN_AS3_CLASS2);
    // 10: reverted.
    testModel.Revert();
    KS_UNITTEST_ASSERT(libItem->GetUserProps().GetCount() == PARAMETER_NUM_INIT);
    KS_UNITTEST_ASSERT(testModel.GetItemVectorNumber() == PARAMETER_NUM_IN_AS3_CLASS2);
    // 11: saved: the class gives the symbol its parameters again.
    testModel.SaveResults();
    KS_UNITTEST_ASSERT(libItem->GetUserProps().GetCount() == PARAMETER_NUM_IN_AS3_CLASS2);
    KS_UNITTEST_ASSERT(testModel.GetItemVectorNumber() == PARAMETER_NUM_IN_AS3_CLASS2);
    DisplayMessageInConsoleWithElapsedTime(context, Since(start), u"Modify Tree Content Function Test Finish: ");
}

} // namespace KestoUnitTests

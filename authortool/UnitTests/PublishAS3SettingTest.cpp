/*
 * Drives the settings dialog's model directly, the way the dialog's controls would, and checks its
 * lists and selections after each step. Every case builds its own ModelFrame, which opens the test
 * document, loads the publish settings from it and makes the model on both, so no case sees
 * another's changes. Within a case the steps build on each other: items added or renamed early are
 * the ones that later steps move, delete or save. The tests set the selection members by hand
 * before calling the methods that act on the selected item.
 */
#include "UnitTests/PublishAS3SettingTest.h"

#include <memory>

#include "selftest/harness/TestMedia.h"

#include "AppFramework/SketchDoc.h"
#include "Publish/PubSwfProperties.h"
#include "TarvelDialogs/PackagesSettingsAS3IlskModel.h"

namespace KestoUnitTests {

using nubraunittesting::TestCase;
using nubraunittesting::TestContext;
using tarvel::model::PackagesSettingsAS3IlskModel;

namespace {

// The frame of every case: the test document opened apart from the user
// interface, its SWF settings loaded and the dialog's model made on them.
// A document that is there but does not open fails.
class ModelFrame {
public:
    // The order is fixed: the document must be open before the settings are attached to it and
    // loaded, and the model comes last because it is given pointers to both.
    ModelFrame()
    {
        const UTF16String path = GetTestDir("ActionScript3Setting").FullPath() + u"/ConfigAuthoring.ksa";
        // Checked apart from opening, so a missing media file is told from a document that is
        // there but cannot be read.
        AssertFileExists(File(path));
        m_document.SetPathName(path.c_str(), true);
        KS_UNITTEST_ASSERT_MSG(m_document.OnOpenDocument(path.c_str()),
                               "Cannot open file: " << revozodod::utility::UTF16to8(path));
        m_swfProperties.Init(&m_document);
        m_swfProperties.Load();
        KS_UNITTEST_ASSERT(m_swfProperties.actionScriptVersion > 1);
        m_model = std::make_unique<PackagesSettingsAS3IlskModel>(&m_swfProperties, &m_document);
    }
    // The frame keeps ownership, so the pointer is good only while the frame lives. A const frame
    // still gives a model that can be changed.
    PackagesSettingsAS3IlskModel* Model() const { return m_model.get(); }

private:
    // Keep this order of members. They are destroyed in reverse, so the model goes before the
    // settings and the document whose addresses it was given.
    CSketchDoc m_document{4};
    CPubSwfProperties m_swfProperties;
    std::unique_ptr<PackagesSettingsAS3IlskModel> m_model;
};

} // namespace

nubraunittesting::Test* PublishAS3SettingTest::CreateTest()
{
    auto* suite = new nubraunittesting::TestSuite(kSuiteName);
    suite->AddTest(new TestCase<PublishAS3SettingTest>("validateClassIdentifierTest",
                                                       &PublishAS3SettingTest::ValidateClassIdentifierTest));
    suite->AddTest(
        new TestCase<PublishAS3SettingTest>("sourcePathTabTest", &PublishAS3SettingTest::SourcePathTabTest));
    suite->AddTest(new TestCase<PublishAS3SettingTest>("libPathTabTest", &PublishAS3SettingTest::LibPathTabTest));
    suite->AddTest(new TestCase<PublishAS3SettingTest>("configConstantsTabTest",
                                                       &PublishAS3SettingTest::ConfigConstantsTabTest));
    return suite;
}

void PublishAS3SettingTest::ValidateClassIdentifierTest(const TestContext&)
{
    const ModelFrame frame;
    PackagesSettingsAS3IlskModel* dlgModel = frame.Model();
    {
        // A plain identifier with no package must be accepted as a document class name.
        dlgModel->m_documentClass = CString(u"abc");
        KS_UNITTEST_ASSERT(dlgModel->ValidateClassIdentifier());
    }
}

void PublishAS3SettingTest::SourcePathTabTest(const TestContext&)
{
    const ModelFrame frame;
    PackagesSettingsAS3IlskModel* dlgModel = frame.Model();
    {
        // The test document must carry no source paths: the indexes used below count from an empty
        // list.
        KS_UNITTEST_ASSERT(dlgModel->m_sourcePathList.size() == 0);
        KS_UNITTEST_ASSERT(dlgModel->m_selSourcePathItem == nullptr);
        CString itemName(u"abc");
        dlgModel->AddSourcePathItem(itemName);
        KS_UNITTEST_ASSERT(dlgModel->m_sourcePathList.size() == 1);
        KS_UNITTEST_ASSERT(dlgModel->m_sourcePathList[0]->mLabel == itemName);

        // Adding is not relied on to select the new item, so the case selects it before the modify
        // and delete calls, which take no index.
        dlgModel->m_selSourcePathItem = dlgModel->m_sourcePathList[0];
        itemName = CString(u"aaa");
        KS_UNITTEST_ASSERT(dlgModel->ModifySourcePathItem(itemName));
        KS_UNITTEST_ASSERT(dlgModel->m_sourcePathList[0]->mLabel == itemName);
        // Removes the only item, so the list is empty again and the next item added is at index 0.
        KS_UNITTEST_ASSERT(dlgModel->DeleteSourcePathItem());
        KS_UNITTEST_ASSERT(dlgModel->m_sourcePathList.size() == 0);

        itemName = CString(u"newone");
        dlgModel->AddSourcePathItem(itemName);
        dlgModel->m_selSourcePathItem = dlgModel->m_sourcePathList[0];
        KS_UNITTEST_ASSERT(dlgModel->m_sourcePathList[0]->mLabel == itemName);
        itemName = CString(u"one");
        // The label is changed in the item itself, then UpdateSelectedItem is told of it, as for
        // an edit made in place. The selected item must still show the new label.
        dlgModel->m_sourcePathList[0]->mLabel = itemName;
        dlgModel->UpdateSelectedItem(dlgModel->m_sourcePathList[0]);
        KS_UNITTEST_ASSERT(dlgModel->m_selSourcePathItem->mLabel == itemName);

        // The list becomes one, two, which gives the moves below a neighbour to change places
        // with.
        itemName = CString(u"two");
        dlgModel->AddSourcePathItem(itemName);
        KS_UNITTEST_ASSERT(dlgModel->m_sourcePathList.size() == 2);
        KS_UNITTEST_ASSERT(dlgModel->m_sourcePathList[1]->mLabel == itemName);
        // Moves keep the moved item selected.
        dlgModel->m_selSourcePathItem = dlgModel->m_sourcePathList[1];
        // Moving up turns one, two into two, one, with "two" selected at index 0; moving down
        // restores the first order. Both the position and the label are checked, so a selection
        // that stayed at the old index would be noticed.
        KS_UNITTEST_ASSERT(dlgModel->MoveUpSelection());
        KS_UNITTEST_ASSERT(dlgModel->m_selSourcePathItem == dlgModel->m_sourcePathList[0]);
        KS_UNITTEST_ASSERT(dlgModel->m_selSourcePathItem->mLabel == itemName);
        KS_UNITTEST_ASSERT(dlgModel->MoveDownSelection());
        KS_UNITTEST_ASSERT(dlgModel->m_selSourcePathItem == dlgModel->m_sourcePathList[1]);
        KS_UNITTEST_ASSERT(dlgModel->m_selSourcePathItem->mLabel == itemName);
        // Deleting the selected item selects the one that takes its place.
        dlgModel->m_selSourcePathItem = dlgModel->m_sourcePathList[0];
        // Deleting "one" at index 0 leaves "two" there, and the selection must follow to it.
        KS_UNITTEST_ASSERT(dlgModel->DeleteSourcePathItem());
        KS_UNITTEST_ASSERT(dlgModel->m_sourcePathList.size() == 1);
        KS_UNITTEST_ASSERT(dlgModel->m_selSourcePathItem == dlgModel->m_sourcePathList[0]);
    }
}

void PublishAS3SettingTest::LibPathTabTest(const TestContext&)
{
    const ModelFrame frame;
    PackagesSettingsAS3IlskModel* dlgModel = frame.Model();
    {
        KS_UNITTEST_ASSERT(dlgModel->m_libPathList.size() == 0);
        KS_UNITTEST_ASSERT(dlgModel->m_selLibPathItem == nullptr);
        size_t dlgModelSize = dlgModel->m_libPathList.size();
        CString itemName(u"one");
        // AddEntry returns the index of the entry's first node, which is the list size before the
        // call: 0 for the first entry, 2 for the second.
        KS_UNITTEST_ASSERT(dlgModel->AddEntry(itemName) == int(dlgModelSize));
        // Two nodes an entry: the entry and its link type line.
        KS_UNITTEST_ASSERT(dlgModel->m_libPathList.size() == dlgModelSize + 2);
        // Size minus 2 is the last entry's own node; size minus 1 would be its link type line.
        // With one entry the size is 2 and the index 0.
        dlgModel->m_selLibPathItem = dlgModel->m_libPathList[dlgModel->m_libPathList.size() - 2];
        KS_UNITTEST_ASSERT(dlgModel->m_selLibPathItem->mLabel == itemName);
        itemName = CString(u"newone");
        dlgModel->m_selLibPathItem->mLabel = itemName;
        dlgModel->UpdateSelLibPathItem(dlgModel->m_selLibPathItem);
        KS_UNITTEST_ASSERT(dlgModel->m_selLibPathItem->mLabel == itemName);

        dlgModelSize = dlgModel->m_libPathList.size();
        itemName = CString(u"two");
        // SetEntry takes the index of the entry's node, here 2 - 2 = 0. The selected item is that
        // same entry, so the new label must be seen through the selection too.
        KS_UNITTEST_ASSERT(dlgModel->SetEntry(int(dlgModelSize - 2), itemName));
        KS_UNITTEST_ASSERT(dlgModel->m_selLibPathItem->mLabel == itemName);

        const size_t preDelDlgModelSize = dlgModel->m_libPathList.size();
        // One call with the entry's index must take both of its nodes away, so the size drops from
        // 2 to 0 and no link type line is left behind.
        dlgModel->DeleteEntry(int(preDelDlgModelSize - 2));
        dlgModelSize = dlgModel->m_libPathList.size();
        KS_UNITTEST_ASSERT(dlgModelSize == (preDelDlgModelSize - 2));

        itemName = CString(u"one");
        dlgModelSize = dlgModel->m_libPathList.size();
        KS_UNITTEST_ASSERT(dlgModel->AddEntry(itemName) == int(dlgModelSize));
        itemName = CString(u"two");
        // Read again before the second add: the size is now 2, which is both the expected return
        // value and the index of the entry "two" in the moves below.
        dlgModelSize = dlgModel->m_libPathList.size();
        KS_UNITTEST_ASSERT(dlgModel->AddEntry(itemName) == int(dlgModelSize));
        // An entry moves by two nodes and stays selected.
        dlgModel->m_selLibPathItem = dlgModel->m_libPathList[dlgModelSize];
        // The four nodes start as "one" at 0 and "two" at 2. Moving up puts "two" at 0, and moving
        // down brings it back to 2. Steps of a single node would part an entry from its link type
        // line.
        dlgModel->MoveUpEntry();
        KS_UNITTEST_ASSERT(dlgModel->m_selLibPathItem == dlgModel->m_libPathList[dlgModelSize - 2]);
        KS_UNITTEST_ASSERT(dlgModel->m_libPathList[dlgModelSize - 2]->mLabel == itemName);
        dlgModel->MoveDownEntry();
        KS_UNITTEST_ASSERT(dlgModel->m_selLibPathItem == dlgModel->m_libPathList[dlgModelSize]);
        KS_UNITTEST_ASSERT(dlgModel->m_libPathList[dlgModelSize]->mLabel == itemName);
    }
}

void PublishAS3SettingTest::ConfigConstantsTabTest(const TestContext&)
{
    const ModelFrame frame;
    PackagesSettingsAS3IlskModel* dlgModel = frame.Model();
    {
        KS_UNITTEST_ASSERT(dlgModel->m_configConstList.size() == 0);
        // The constant list is empty until this call fills it, unlike the model's other data, so
        // it must come before any check of the entries. The test document has to supply at least
        // one.
        dlgModel->AddConfigConstEntries();
        const size_t configConstListSize = dlgModel->m_configConstList.size();
        KS_UNITTEST_ASSERT(configConstListSize);
        // Nothing selected: the new item goes to the end.
        KS_UNITTEST_ASSERT(dlgModel->AddConfigConstItem(CString(u""), CString(u"one")));
        const size_t postAddConfigConstListSize = dlgModel->m_configConstList.size();
        KS_UNITTEST_ASSERT(postAddConfigConstListSize == (configConstListSize + 1));
        KS_UNITTEST_ASSERT(dlgModel->m_configConstList.back()->mValue == CString(u"one"));

        // The first loaded constant is deleted, and the selection must pass to the item that moves
        // into index 0. With one constant loaded the sizes go 1, 2, 1, and the item left is the
        // one added above with the value "one".
        dlgModel->m_selConfigConstItem = dlgModel->m_configConstList[0];
        KS_UNITTEST_ASSERT(dlgModel->DeleteConfigConstItem());
        const size_t postDelConfigConstListSize = dlgModel->m_configConstList.size();
        KS_UNITTEST_ASSERT(postDelConfigConstListSize == (postAddConfigConstListSize - 1));
        KS_UNITTEST_ASSERT(dlgModel->m_selConfigConstItem == dlgModel->m_configConstList[0]);

        CString itemName(u"abc");
        // The name is given without a namespace, and the model stores it with the prefix: "abc"
        // becomes "CONFIG::abc".
        KS_UNITTEST_ASSERT(dlgModel->ModifyConfigConstName(itemName));
        itemName = CString(u"CONFIG::abc");
        KS_UNITTEST_ASSERT(dlgModel->m_selConfigConstItem->mName == itemName);
        CString itemValue(u"value");
        KS_UNITTEST_ASSERT(dlgModel->ModifyConfigConstValue(itemValue));
        KS_UNITTEST_ASSERT(dlgModel->m_selConfigConstItem->mValue == itemValue);
        itemValue = CString(u"newValue");
        // As with the source paths, the value is written into the item first and the model is told
        // afterwards.
        dlgModel->m_selConfigConstItem->mValue = itemValue;
        dlgModel->UpdateSelConfigItem(dlgModel->m_selConfigConstItem);
        KS_UNITTEST_ASSERT(dlgModel->m_selConfigConstItem->mValue == itemValue);

        // Turns the list into the single string m_configConstStr. The expected text is exact:
        // name, equals sign, value in double quotes, semicolon, and no other constant, so the
        // steps above must leave just this one to be saved.
        dlgModel->SaveConfigConstData();
        itemValue = CString(u"CONFIG::abc=\"newValue\";");
        KS_UNITTEST_ASSERT_MSG(dlgModel->m_configConstStr == itemValue,
                               "saved: " << revozodod::utility::UTF16to8(dlgModel->m_configConstStr.Str()));
    }
}

} // namespace KestoUnitTests

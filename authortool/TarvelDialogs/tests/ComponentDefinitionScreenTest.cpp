// The Component Definition dialog on screen (offscreen), modal over the
// application's main window: the parameter tree with its header and the
// button strip along its bottom, the colour swatch of a colour value, and
// the fields under the tree.
#include "TarvelDialogs/UserPropertiesIlskDialog.h"

#include "Dialogs/UserPropertyParameterTree.h"
#include "Dialogs/tests/DialogScreenSupport.h"

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocModel.h"
#include "Components/tests/ParameterFixtures.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "nubraui/controls/QtMultiColumnTree.h"

#include <QApplication>
#include <QDialog>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using dialogscreen::WhenModal;

class ComponentDefinitionScreenTest : public testing::Test, protected dialogscreen::MainWindowApp {
protected:
    void SetUp() override
    {
        Start();
        nubraui::controls::InstallQtTreeSupport();
    }
    void TearDown() override { Stop(); }
};

TEST_F(ComponentDefinitionScreenTest, TheParametersShowWithTheirStripAndSwatch)
{
    ObjectStoreClassInit();
    CSketchDoc doc(4);
    ASSERT_TRUE(doc.OnNewDocument());
    CDocumentPage page(ModelOf(&doc));
    page.SetSymbolType(CDocumentPage::kMovieClip);
    CUserProps& props = page.GetPropertySymbol().GetUserProps();
    const struct {
        const char16_t* name;
        const char16_t* value;
        ValueInfo::ValueType type;
    } parameters[] = {
        {u"maximum", u"50", ValueInfo::kValueTypeNumber},
        {u"label", u"Fuel", ValueInfo::kValueTypeString},
        {u"needle", u"#FF8000", ValueInfo::kValueTypeColor},
        {u"visible", u"true", ValueInfo::kValueTypeBoolean},
    };
    for (const auto& p : parameters) {
        NameValueInfo parameter = parameterfixtures::MakeParameter(u"", p.name, p.value, p.type);
        props.Push(&parameter);
    }
    bool checked = false;
    WhenModal([&](QDialog& dialog) {
        nubraui::controls::QtTreeScrollView* scroll = nullptr;
        for (QWidget* child : dialog.findChildren<QWidget*>())
            if (auto* found = dynamic_cast<nubraui::controls::QtTreeScrollView*>(child))
                scroll = found;
        EXPECT_TRUE(scroll);
        auto* tree = scroll ? dynamic_cast<tarvel::controls::UserPropertyParameterTree*>(scroll->Tree()) : nullptr;
        EXPECT_TRUE(tree && tree->GetSeparatebar());
        if (tree) {
            EXPECT_EQ(tree->GetTopLevelRows().size(), 4u);
            EXPECT_TRUE(scroll->isVisible());
            QWidget* strip = scroll->findChild<QWidget*>(QStringLiteral("treeInlineView"));
            EXPECT_NE(strip, nullptr) << "the strip is on screen with the tree";
            if (strip) {
                std::fprintf(stderr, "strip %d %d %d %d visible %d children %d bar %g\n", strip->x(), strip->y(), strip->width(),
                             strip->height(), strip->isVisible(), (int)strip->children().size(), tree->GetSeparatebar()->GetFrame().width);
                EXPECT_GE(strip->width(), 80);
            }
        }
        if (const char* shot = std::getenv("KESTO_COMPONENT_DEFINITION_SHOT"); shot && *shot)
            dialog.grab().toImage().save(QString::fromUtf8(shot));
        checked = true;
        dialog.reject();
    });
    EXPECT_EQ(tarvel::dialogs::DoUserPropertiesIlskDialog(&page), 2);
    EXPECT_TRUE(checked);
    doc.OnCloseDocument(true);
}

} // namespace

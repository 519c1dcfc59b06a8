// The fixtures of the component parameters tests: a symbol document with
// a component and a plain clip, the model on a view of its scene, and the
// section built from its layout with its controller.
#pragma once

#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <functional>
#include <type_traits>
#include <sstream>
#include "AppFramework/SketchDoc.h"
#include "Components/ComponentDefinition.h"
#include "Components/PropertyInstance.h"
#include "Components/tests/ParameterFixtures.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "ObjectStore/tests/SymbolFixture.h"
#include "Preferences/KSPreferences.h"
#include "Publish/PubSwfProperties.h"
#include "Utility/ConfigurationFolders.h"
#include "SketchView/SketchView.h"
#include "TarvelPanels/PIComponentParameters.h"
#include "TarvelDialogs/tests/MeasuringRuns.h"
#include "Dialogs/ItemTree.h"
#include "nubraui/controls/Dialog.h"
#include "shell/App.h"
#include "AppResources/ResourceManager.h"
#include "nubraui/controls/Controls.h"
#include "revozodod/UTF.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ColorFields.h"
#include "ui/UI_TarvelControls_Kesto/Fields.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"

namespace comppitest {

using namespace tarvel;
using parameterfixtures::MakeParameter;

// Sets up a symbol document, a view on its scene and the component model for tests of the
// parameters section. A test places an instance with its parameters, selects it so that the model
// reads its target, and then checks values and undo steps. The second fixture adds the section
// itself, built from its layout file, and must be built before an object is shown in it. Both
// share one manager, whose selection names the view, the document and the selected object.
class CompPiView : public CSketchView {
public:
    CFrameSelectionList* GetFrameSelectionList() override { return &frames; }
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
    CFrameSelectionList frames;
};

struct CompPiFixture : ::testing::Test {
    CompPiFixture()
    {
        d.doc.SetCurrentPage(&d.scene);
        view.SetPage(&d.scene);
        model.SetManager(&manager);
        manager.GetSelection().view = &view;
        manager.GetSelection().document = &d.doc;
        component = d.AddSymbol(1, {1});
        component->SetSymbolType(CDocumentPage::kMovieClip);
        component->SetLabel(u"Gauge");
        // This mark sets the component apart from the plain clip below, which is a movie clip
        // symbol too but lacks it.
        component->GetPropertySymbol().m_visibleAsComponent = 1;
        plain = d.AddSymbol(2, {1});
        plain->SetSymbolType(CDocumentPage::kMovieClip);
    }
    // The trace function is static and would outlive the fixture, so one set by a test is dropped
    // here.
    ~CompPiFixture() override { PIComponentParametersController::SetTraceFunction({}); }

    // An instance of the component with these parameters (the definition
    // lists them too); locked as the definition says.
    CPicSymbol* PlaceComponent(const std::vector<NameValueInfo>& values, bool locked = false,
                               CDocumentPage* page = nullptr)
    {
        // Without a page the fixture's own component is placed.
        page = page ? page : component;
        CPicSymbol* s = d.Place(page);
        s->SetBehavior(2);
        CUserProps& list = s->GetPropertyInstance().m_instanceProps;
        list.Clear();
        for (const NameValueInfo& value : values)
            list.Push(&value);
        // The definition takes the list of the latest call. Placing the same page twice with
        // different parameters leaves the first instance with its own list and the definition with
        // the second.
        page->GetPropertySymbol().m_userProps = list;
        page->GetPropertySymbol().m_parametersLocked = locked ? 1 : 0;
        SRECT box{0, 2000, 0, 400};
        (void)box;
        return s;
    }
    void Select(CPicObj* object)
    {
        // Selection is kept in two places, a flag on each object of the key frame and the
        // manager's list, and both are reset here. A null object leaves nothing selected. The
        // model reads its target last, once both agree.
        for (CPicObj* o = d.key->GetFirstChild(); o; o = o->GetNext())
            o->SetSelected(false);
        manager.GetSelection().objects.clear();
        if (object) {
            object->SetSelected(true);
            manager.GetSelection().objects.push_back(object);
        }
        model.SetTargetInfo();
    }
    // The edit types of the undo history, newest first (phantom steps,
    // which undo with the next plain one, too).
    std::vector<int> Steps() const
    {
        std::vector<int> steps;
        for (CUndoTransaction* u = d.doc.GetCurrentUndo(); u; u = u->m_older)
            steps.push_back(u->m_descriptor.GetEditType());
        return steps;
    }
    static CString Value(CPicSymbol* s, int index)
    {
        return s->GetPropertyInstance().m_instanceProps[index].m_value.GetValue();
    }
    static bool Turned(CPicSymbol* s)
    {
        MATRIX m;
        s->GetMatrix(&m);
        // A move or a plain scale leaves b and c at 0 and answers false; a quarter turn or a skew
        // makes at least one of them nonzero.
        return m.b != 0 || m.c != 0;
    }
    void SetScriptVersion(int version)
    {
        // A profile is added only when the document has none, so repeated calls keep using the
        // current one.
        if (d.doc.GetTotalProfiles() == 0) {
            d.doc.AddProfile(CString(u"Default"));
            d.doc.SetCurrentProfile(CString(u"Default"));
        }
        ASSERT_TRUE(d.doc.WritePublishProfileInt(u"Vector", u"ActionScriptVersion", version));
        // The version is read back through the publish settings, to show that the written value
        // arrives where it is used. A failed ASSERT leaves only this helper; the calling test goes
        // on.
        CPubSwfProperties check;
        check.Init(&d.doc);
        check.Load();
        ASSERT_EQ(check.actionScriptVersion, version);
    }

    symboltest::SymbolDocument d;
    CompPiView view;
    PIManager manager{nullptr};
    PIComponentModel model;
    CDocumentPage* component;
    CDocumentPage* plain;
};


// Adds the section and its controller. The controller is null until Build has run, and the helpers
// below use it without a check.
struct CompPiSectionFixture : CompPiFixture {
    void Build()
    {
        section = PISection::Make<PIComponentParametersSection>();
        const std::string name = revozodod::utility::UTF16to8(section->GetLayoutName());
        // The section names its own layout, and the file is looked up as that name with .xml in
        // the xml folder of the resources. A missing file reads as empty text and fails the check
        // below.
        std::ifstream in(kestopro::ResourceManager::FindResourceFolder() / "xml" / (name + ".xml"));
        std::stringstream text;
        text << in.rdbuf();
        ASSERT_FALSE(text.str().empty());
        nubraui::ui::UI_NodeBuilder builder(text.str(), name);
        nubraui::ui::UI_ControlIdMap controls;
        // Building fills the map of controls by id, from which the section then picks its own.
        // Only after that can the controller be created and connected to them.
        builder.Build(nullptr, controls, &PISection::InstantiateCustomControl);
        section->InitControls(builder, controls);
        section->CreateController();
        section->ConnectControls();
        // A borrowed pointer: the section must stay alive as long as it is used.
        controller = section->GetParametersController();
        controller->SetModel(&model);
    }
    void Show(CPicObj* object)
    {
        Select(object);
        controller->UpdateInspector();
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        // A parameter named maximum with the value 50 is listed as "maximum=50".
        for (int i = 0; i < model.parameters.GetCount(); ++i)
            names.push_back(model.parameters[i].m_name.ToUtf8() + "=" + model.parameters[i].m_value.GetValue().ToUtf8());
        return names;
    }
    void SelectRowOf(int parameter)
    {
        auto* tree = section->GetTree();
        tree->DeselectAllRows(false);
        // A negative index leaves the tree with no row selected. Other values index the row ids
        // directly, so the parameter must already have its row.
        if (parameter >= 0)
            tree->SelectRow(section->GetTreeRow(controller->GetRowIds()[static_cast<size_t>(parameter)]), true, true);
    }
    // The value control of a parameter's row, its row made visible.
    template <class C> C* ControlOf(int parameter)
    {
        auto* row = section->GetTreeRow(controller->GetRowIds()[static_cast<size_t>(parameter)]);
        section->OnRowVisibilityChanged(row, true);
        // The answer is null when the row's control is of another class than the one asked for, so
        // a test can also check the kind of control.
        return dynamic_cast<C*>(section->GetValueControl(row));
    }

    std::shared_ptr<PIComponentParametersSection> section;
    PIComponentParametersController* controller = nullptr;
};


} // namespace comppitest

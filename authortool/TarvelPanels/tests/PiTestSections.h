// Sections, controllers and models of the inspector tests, and a fixture
// with the application and a scratch folder of section layouts.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Preferences/KSPreferences.h"
#include "TarvelPanels/TarvelPI.h"
#include "AppResources/ResourceManager.h"
#include "shell/tests/ShellTestSupport.h"

namespace pitest {

// Stands in for a real model: it reports the id it was built with and counts its refreshes, so a
// test can tell one refresh of a shared model from two.
class PiTestModel : public tarvel::PIModel {
public:
    explicit PiTestModel(int id) : m_id(id) {}
    int GetModelID() override { return m_id; }
    int GetHelpID() override { return 0; }
    // The new model takes over the id only; its count starts again at 0.
    std::unique_ptr<tarvel::PIModel> NewModel() override { return std::make_unique<PiTestModel>(m_id); }
    void UpdateModel() override { ++updates; }
    int updates = 0;

private:
    int m_id;
};

// Keeps what the inspector did to it, as a refresh count and the last activation flag, for tests
// to read back through the section.
class PiTestController : public tarvel::PISectionController {
public:
    using PISectionController::PISectionController;
    void ConnectControls() override {}
    void UpdateInspector() override { ++updates; }
    void SetActivated(bool on) override { activated = on; }
    void SetModel(tarvel::PIModel* model) override { m_model = model; }
    tarvel::PIModel* GetModel() override { return m_model; }
    int updates = 0;
    bool activated = false;

private:
    // Not owned, and null until a model is handed over, so a section without a model keeps null
    // here.
    tarvel::PIModel* m_model = nullptr;
};

// Filled by position in the tests, so the order of the fields matters: {u"piTestHdr", 1, 2, true,
// {1, 2}, {}} is section type 1 with model id 2, a header, taking selection types 1 and 2, with no
// required ids and open by default.
struct PiTestSectionSpec {
    // Only the pointer is kept, also in copies of the spec, so the text must outlive every
    // section; the tests pass literals.
    const char16_t* layout;
    int sectionType;
    int modelID;
    bool header;
    std::set<int> accepts;
    std::vector<std::string> requiredIDs;
    bool defaultOpen = true;
};

class PiTestSection : public tarvel::PISection {
public:
    // The base is initialized before m_spec, so layout and header are read before the spec is
    // moved from.
    explicit PiTestSection(PiTestSectionSpec spec) : PISection(spec.layout, spec.header), m_spec(std::move(spec)) {}
    void InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap&) override
    {
        // The returned control is dropped, as the request itself is the point: a layout without a
        // required check box makes the inspector leave the section out.
        for (const std::string& id : m_spec.requiredIDs)
            builder.GetTypedControlForID<nubraui::controls::UI_Checkbox>(id);
    }
    void CreateController() override { m_controller = std::make_unique<PiTestController>(this, 0); }
    void ConnectControls() override {}
    tarvel::PISectionController* GetController() override { return m_controller.get(); }
    // Gives the concrete type, so that tests reach the counters without a cast; null before
    // CreateController has run.
    PiTestController* GetTestController() const { return m_controller.get(); }
    bool GetDefaultIsOpen() override { return m_spec.defaultOpen; }
    tarvel::PISectionP NewSection() override { return Make<PiTestSection>(m_spec); }
    int GetSectionType() override { return m_spec.sectionType; }
    int GetModelID() override { return m_spec.modelID; }
    bool IsHeader() override { return m_spec.header; }
    bool SectionSupportsSelectionType(int type) override { return m_spec.accepts.count(type) != 0; }

private:
    PiTestSectionSpec m_spec;
    std::unique_ptr<PiTestController> m_controller;
};

// A layout of the given size holding a label and check boxes by id.
inline std::string PiTestLayout(float width, float height, const std::string& label,
                                const std::vector<std::string>& ids = {})
{
    // Label and ids go into the markup as they are, so they must hold no quotes, ampersands or
    // angle brackets.
    std::string text = "<UI_SubView width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\">";
    // An empty label leaves the text element out altogether, which is how a test gets a section
    // without a name of its own.
    if (!label.empty())
        text += "<UI_StaticText id=\"UI_ViewName\" width=\"100\" height=\"16\" visible=\"false\" text=\"" + label + "\"/>";
    // The boxes start below the 16 high label and step by 18: two ids land at 20 and 38 and end at
    // 54. The caller's height is not adjusted to them.
    float y = 20;
    for (const std::string& id : ids) {
        text += "<UI_Checkbox_Kesto id=\"" + id + "\" x=\"4\" y=\"" + std::to_string(y) + "\" width=\"16\" height=\"16\"/>";
        y += 18;
    }
    return text + "</UI_SubView>";
}

// The application with a resources folder of section layouts; the test
// registers its section and model classes.
class PiInspectorFixture : public kestotest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        folder = kestotest::ScratchFolder("pi-layouts");
        // WriteLayout opens files in this subfolder, and a file stream does not create missing
        // folders.
        std::filesystem::create_directories(folder / "xml");
        app->SetResourceManager(std::make_unique<kestopro::ResourceManager>(folder));
        // The class lists are static and outlive a fixture, so each test starts by emptying them.
        tarvel::PropertyInspector::ClearAddedClasses();
    }
    void TearDown() override
    {
        tarvel::PropertyInspector::ClearAddedClasses();
        // The clock is static too; one left in place would reach the next test.
        tarvel::PropertyInspector::SetAnimationClock(nullptr);
        AppFixture::TearDown();
    }
    void WriteLayout(const std::string& name, const std::string& text)
    {
        // The temporary stream closes at the end of the statement, so the layout is complete on
        // disk when the call returns.
        std::ofstream(folder / "xml" / (name + ".xml"), std::ios::binary) << text;
    }
    static void AddSection(PiTestSectionSpec spec)
    {
        // The factory holds its own copy of the spec and makes a new section on each call, however
        // long after this function returned.
        tarvel::PropertyInspector::AddSectionClass(
            [spec] { return tarvel::PISection::Make<PiTestSection>(spec); });
    }
    static void AddModel(int id)
    {
        tarvel::PropertyInspector::AddModelClass([id] { return std::make_unique<PiTestModel>(id); });
    }
    static void SetOpenPreference(const char16_t* layout, int open)
    {
        // The key is the prefix with the layout name, such as InspectorSectionpiTestWide. Tests
        // write it before they build the inspector that is to read it.
        kestoprocore::KSPreferences::WriteProfileInt(u"PropertyInspector",
                                                     (std::u16string(u"InspectorSection") + layout).c_str(), open);
    }

    std::filesystem::path folder;
};

// An animation clock that moves on by a fixed step each time it is read.
class PiSteppingClock : public tarvel::PIAnimationClock {
public:
    explicit PiSteppingClock(unsigned step) : m_step(step) {}
    unsigned GetTickCount() override
    {
        // Returns the time before the step: with a step of 100 the reads give 1000, 1100, 1200, so
        // 400 ms pass in four further reads without any waiting.
        const unsigned now = m_now;
        m_now += m_step;
        return now;
    }

private:
    unsigned m_step;
    unsigned m_now = 1000;
};

} // namespace pitest

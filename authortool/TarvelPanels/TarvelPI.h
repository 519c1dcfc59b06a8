// The Properties panel's inspector: the section, controller and model bases
// every inspector section builds on, the section groups (a header group
// over a scrolling content group) and the inspector view that picks, builds,
// binds, stacks and refreshes the sections of the current selection type.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TarvelPanels/InspectorSection.h"
#include "TarvelPanels/TarvelPIManager.h"
#include "TarvelPanels/InstanceNames.h"
#include "mivrel/String.h"
#include "nubraui/controls/GridControl.h"
#include "nubraui/ui/NodeBuilder.h"

namespace nubraui::controls {
class UI_HotTextNumber;
class UI_NumberEdit;
class UI_Slider;
} // namespace nubraui::controls

class CPicObj;
class CSketchDoc;
class CSketchView;

namespace tarvel {

class UI_AutoGhostTextEdit_Kesto;
class UI_Checkbox_Kesto;
class UI_LineStylePopup_Kesto;
class KestoPicturePopup;
class KestoPreviewPopup;
class KestoFontStylePreviewPopup;
class PropertyInspector;
class PISectionController;
class PIModel;

// ---------------------------------------------------------------------------
// Sections

class PISection : public InspectorSection {
public:
    // The layout resource name must outlive the section (a literal).
    PISection(const char16_t* layoutName, bool headerless);

    const char16_t* GetLayoutName() const { return m_layoutName; }
    PropertyInspector* GetInspector() const { return m_inspector; }
    void SetInspector(PropertyInspector* inspector) { m_inspector = inspector; }
    bool IsLastInGroup() const { return m_lastInGroup; }
    void SetLastInGroup(bool last) { m_lastInGroup = last; }
    bool IsNarrowForScrollBar() const { return m_narrowForScrollBar; }
    void SetNarrowForScrollBar(bool narrow) { m_narrowForScrollBar = narrow; }

    virtual void InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls) = 0;
    virtual void CreateController() = 0;
    virtual void ConnectControls() = 0;
    virtual PISectionController* GetController() = 0;
    virtual bool GetDefaultIsOpen() { return true; }
    virtual std::shared_ptr<PISection> NewSection() = 0;
    virtual int GetSectionType() = 0;
    virtual int GetModelID() = 0;
    virtual bool IsHeader() { return false; }
    virtual bool SectionSupportsSelectionType(int type) = 0;

    // The application's control for a class name of a section layout; a
    // name of no known class gives a check box.
    static nubraui::controls::UI_ViewP InstantiateCustomControl(const std::u16string& name);

    int RecursiveChildBottom(nubraui::controls::UI_View* node) const;
    void ResizeToVisibleControls();
    void ResizeToHeight(int height);
    // The picture button of an id (null when none or another type); with
    // an inspector its pictures come from the panel's picture supply.
    std::shared_ptr<nubraui::controls::UI_PictureButton> InitPictureButton(nubraui::ui::UI_NodeBuilder& builder,
                                                                           nubraui::ui::UI_ControlIdMap& controls,
                                                                           const std::string& id);

    // Makes a section of class T (its children built) from its arguments.
    template <class T, class... Args> static std::shared_ptr<T> Make(Args&&... args)
    {
        auto section = std::make_shared<T>(std::forward<Args>(args)...);
        section->BuildChildren();
        return section;
    }

private:
    const char16_t* m_layoutName;
    PropertyInspector* m_inspector = nullptr;
    bool m_lastInGroup = false;
    bool m_narrowForScrollBar = false;
};
using PISectionP = std::shared_ptr<PISection>;

// The line at the top of the panel that names the kind of selection.
class PISectionHeader : public PISection {
public:
    explicit PISectionHeader(const char16_t* layoutName) : PISection(layoutName, true) {}
    bool IsHeader() override { return true; }
};

// ---------------------------------------------------------------------------
// Controllers and models

class PISectionController {
public:
    PISectionController(PISection* section, unsigned controllerID) : m_section(section), m_controllerID(controllerID) {}
    virtual ~PISectionController() = default;
    PISectionController(const PISectionController&) = delete;
    PISectionController& operator=(const PISectionController&) = delete;

    virtual void ConnectControls() = 0;
    virtual void UpdateInspector() = 0;
    virtual void SetActivated(bool) {}
    virtual void SetModel(PIModel* model) = 0;
    virtual void SetSection(PISection* section) { m_section = section; }
    virtual PIModel* GetModel() = 0;
    virtual PISection* GetPISection() { return m_section; }

    unsigned GetControllerID() const { return m_controllerID; }
    bool IsBusy() const { return m_busy; }
    void SuspendUpdates();
    void ResumeUpdates();
    PIManager* GetPIManager() const;
    // Checks the instance name the field holds; true when the caller may
    // apply it. A refused name is reported and the field shows the name
    // before (the fallback, else the model's).
    bool OnInstanceNameEditDone(const CString& text, PIModel* model, UI_AutoGhostTextEdit_Kesto* field,
                                const CString& fallbackName);
    // Shows a refusal; replaced in tests.
    using MessageBoxFunction = std::function<void(const std::u16string& message)>;
    static void SetMessageBoxFunction(MessageBoxFunction show) { MessageBox() = std::move(show); }
    // Shows a refusal through the installed function.
    static void ShowMessageBox(const std::u16string& message)
    {
        if (MessageBox())
            MessageBox()(message);
    }

    // ----- Control helpers of the sections. Enabling and showing record
    // the base state of a control that follows the target player, so that
    // its player check puts back what the section wants (nothing for none).
    static void EnableCtrl(nubraui::controls::UI_View* control, bool enable);
    static void ShowCtrl(nubraui::controls::UI_View* control, bool show);
    static void CheckCtrl(UI_Checkbox_Kesto& box, bool on);
    static void SetPopupIndex(nubraui::controls::UI_Popup& popup, int index);
    static int GetPopupIndex(const nubraui::controls::UI_Popup& popup);
    // Down for any value but 0.
    static void SetValue(nubraui::controls::UI_PictureButton& button, int value);
    static void SetSliderValue(nubraui::controls::UI_Slider& slider, double value);
    // Sets a number unless the field already shows it (nothing for none).
    static void SetNumberValue(nubraui::controls::UI_HotTextNumber* field, double value);
    static void SetNumberValue(nubraui::controls::UI_NumberEdit& field, double value);
    static double GetNumberValue(const nubraui::controls::UI_HotTextNumber* field);
    static void SetStringValue(nubraui::controls::UI_StaticText& text, const CString& value);
    // The same for a label that may be absent (nothing for none).
    static void SetStringValue(nubraui::controls::UI_StaticText* text, const CString& value);
    // Text fields are set only when their text differs (no change message
    // for the text shown); the instance-name field also when empty.
    static void SetStringValue(UI_AutoGhostTextEdit_Kesto& field, const CString& value);
    static void SetStringValue(nubraui::controls::UI_TextEdit& field, const CString& value);
    static void GetStringValue(const nubraui::controls::UI_TextEdit& field, CString& value);
    static void SetStringValue(nubraui::controls::UI_Popup& popup, const CString& value);
    static void GetStringValue(const nubraui::controls::UI_Popup& popup, CString& value);
    static void SetStringValue(KestoFontStylePreviewPopup& popup, const CString& value);
    static void GetStringValue(const KestoFontStylePreviewPopup& popup, CString& value);
    // Show as mixed, per kind of control.
    static void SetValueUnknown(KestoPreviewPopup& popup);
    static void SetValueUnknown(nubraui::controls::UI_NumberEdit& field);
    static void SetValueUnknown(nubraui::controls::UI_HotTextNumber& field);
    static void SetValueUnknown(nubraui::controls::UI_Checkbox& box);
    static void SetValueUnknown(nubraui::controls::UI_Slider& slider);
    static void SetValueUnknown(nubraui::controls::UI_PictureButton& button);
    static void SetValueUnknown(nubraui::controls::UI_Popup& popup);
    static void SetValueUnknown(KestoPicturePopup& popup);
    static void SetValueUnknown(UI_LineStylePopup_Kesto& popup);
    static void SetValueUnknown(nubraui::controls::UI_TextEdit& field);

private:
    static MessageBoxFunction& MessageBox();

    std::unique_ptr<struct PIAuxiliary> m_auxiliary;
    PISection* m_section;
    unsigned m_controllerID;
    bool m_busy = false;
};

// Anything a controller keeps beside its controls.
struct PIAuxiliary {
    virtual ~PIAuxiliary() = default;
};

class PIModel {
public:
    PIModel() = default;
    virtual ~PIModel() = default;
    PIModel(const PIModel&) = delete;
    PIModel& operator=(const PIModel&) = delete;

    virtual int GetModelID() = 0;
    virtual int GetHelpID() = 0;
    virtual std::unique_ptr<PIModel> NewModel() { return nullptr; }
    virtual void UpdateModel() = 0;

    PIManager* GetManager() const { return m_manager; }
    void SetManager(PIManager* manager) { m_manager = manager; }
    const CString& GetInstanceName() const { return m_instanceName; }
    void SetInstanceName(const CString& name) { m_instanceName = name; }

    // The inspected selection (the model must have a manager).
    CPicObj* GetSelectedObj() const;
    CSketchView* GetSketchView() const;
    CSketchDoc* GetDocument() const;
    CFrameSelection* GetFrameSelection() const;
    int SelectionCount() const;
    SRECT GetSelectedFrame() const;
    bool EditingScreens() const { return false; }
    // all: every selected object is 3D; else some is.
    bool IsSelection3D(bool all) const;

private:
    CString m_instanceName;
    PIManager* m_manager = nullptr;
};

// ---------------------------------------------------------------------------
// Groups

// The scroll view of a section group; a content group draws its separator.
class PIGroupScrollView : public nubraui::controls::UI_ScrollView {
public:
    bool IsHeaderGroup() const { return m_header; }
    void SetHeaderGroup(bool header) { m_header = header; }
    bool IsVerticalScrollBarShown() const;
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;

private:
    bool m_header = false;
};

class SectionGroup {
public:
    struct Entry {
        int sectionType;
        bool isHeader;
    };

    SectionGroup(int id, PropertyInspector* inspector, bool isHeader);
    ~SectionGroup();
    SectionGroup(const SectionGroup&) = delete;
    SectionGroup& operator=(const SectionGroup&) = delete;

    int GetID() const { return m_id; }
    bool IsHeader() const { return m_isHeader; }
    const std::vector<Entry>& GetEntries() const { return m_entries; }
    void AddEntry(const Entry& entry) { m_entries.push_back(entry); }
    const std::vector<PISectionP>& GetLiveSections() const { return m_live; }
    PIGroupScrollView* GetScrollView() const { return m_scroll.get(); }
    nubraui::controls::UI_View* GetContentView() const { return m_content.get(); }

    bool HeaderMatchesSelection(int type) const;
    bool SectionTypeListed(int sectionType) const;
    void RemoveUnmatchedSections(int type);
    void RemoveAllSections();
    void InsertInspectorSection(const PISectionP& section, int sectionType, bool loaded, bool last);
    void AddInspectorSection(const PISectionP& section);
    PIModel* UpdateModels(PIModel* skip);
    void UpdateInspectorSections();

    // ----- layout
    int CalcHeight(bool skipLast) const;
    void ResizeLastSection(const nubraui::ui::RectF& rect);
    void SyncHeights();
    nubraui::ui::PointF Layout(nubraui::ui::PointF point);
    void UpdateSize(const nubraui::ui::RectF& rect);
    void OpenAllSections(ui::SectionView* except);
    void CloseAllSections(ui::SectionView* except);

private:
    std::shared_ptr<PIGroupScrollView> m_scroll;
    std::shared_ptr<nubraui::controls::UI_View> m_content;
    std::vector<Entry> m_entries;
    std::vector<PISectionP> m_live;
    int m_id;
    bool m_isHeader;
    PropertyInspector* m_inspector;
    bool m_updatingModels = false;
    bool m_updatingSections = false;
};

// ---------------------------------------------------------------------------
// The inspector

// The clock of the open and close animation, in milliseconds.
class PIAnimationClock {
public:
    virtual ~PIAnimationClock() = default;
    virtual unsigned GetTickCount() = 0;
};

class PropertyInspector : public nubraui::controls::UI_View {
public:
    static constexpr int kSectionSlots = 65;
    static constexpr int kModelSlots = 39;
    static constexpr float kAnimationMilliseconds = 400;

    explicit PropertyInspector(PIManager* manager);
    ~PropertyInspector() override;

    PIManager* GetManager() const { return m_manager; }
    void ForgetManager() { m_manager = nullptr; }
    pellowhost::PellowPanel* GetPanel() const { return m_panel; }

    // ----- catalogue
    void RegisterModels();
    void RegisterSections();
    PISection* GetRegisteredSection(int sectionType) const;
    // Whether a registered section accepts the selection type.
    bool HasSectionsFor(int selectionType) const;
    PIModel* GetRegisteredModel(int modelID) const;
    // Further section and model classes (prototype makers), filed after the
    // catalogue's by every inspector made later.
    using SectionMaker = std::function<PISectionP()>;
    using ModelMaker = std::function<std::unique_ptr<PIModel>()>;
    static void AddSectionClass(SectionMaker maker);
    static void AddModelClass(ModelMaker maker);
    static void ClearAddedClasses();

    // ----- build and switch
    void CreateControlsContainer();
    void SetSelectionType(int type);
    int GetSelectionType() const { return m_selectionType; }
    void UpdateControlsContainer(int type);
    void UpdateInspector();
    // The refreshes of the sections' values UpdateInspector made (not those
    // it left out while the stage plays, updates are suspended or a drag
    // holds the panel still).
    std::uint64_t Refreshes() const { return m_refreshes; }
    // The refresh of any inspector under way now, 0 when none: a section
    // may take what its model read in the same refresh instead of asking
    // the document again. Each refresh has a number of its own.
    static std::uint64_t RefreshUnderway();
    // Whether sections take what their models read in the refresh under way
    // (on by default); off, each asks the document itself. For comparisons.
    static void SetSectionsShareModelReads(bool on);
    static bool SectionsShareModelReads();
    bool IsIdle() const { return m_idle; }
    bool UpdatesSuspended() const { return m_updatesSuspended; }
    void SetUpdatesSuspended(bool suspended) { m_updatesSuspended = suspended; }
    void AddSection(int sectionType, int headerArgument);
    void RebuildSections(SectionGroup* group);
    void InsertInspectorSection(SectionGroup* group, const PISectionP& section, int sectionType, bool loaded,
                                bool last);
    void HookupInspectorSection(const PISectionP& section);
    // Builds the section from its layout; false when the layout is missing
    // or unreadable, or lacks a control the section looks up (a trace line
    // names layout and reason; the section is then not shown).
    bool LoadInspectorSection(const PISectionP& section, int sectionType);
    void AddInspectorSection(const PISectionP& section);
    PISectionP AcquireInspectorSection(int sectionType) const;
    void AddModel(std::unique_ptr<PIModel> model);
    PIModel* GetLiveModel(int modelID) const;
    void SetSectionName(nubraui::ui::UI_NodeBuilder& builder, PISection& section,
                        nubraui::ui::UI_ControlIdMap& controls);
    std::u16string GetHelpID() const;

    SectionGroup* GetHeaderGroup() const { return m_headerGroup; }
    SectionGroup* GetContentGroup() const { return m_contentGroup; }
    float GetHeaderHeight() const { return m_headerHeight; }
    nubraui::ui::PointF GetLayoutSize() const { return m_layoutSize; }

    // ----- layout and animation
    void OnSectionOpenStateChanged(ui::SectionView* view, bool opened, bool modifier);
    void OnSectionOpenStateChangeFinished(ui::SectionView* view, bool opened, bool modifier);
    void OnSingleSectionOpenStateChanged(ui::SectionView* view, bool opened);
    void ScrollIntoView(ui::SectionView* view);
    void ScrollRectIntoView(ui::SectionView* view, const nubraui::ui::RectF& rect);
    void ForceCollapseSectionsRebuild();
    void UI_SizeChanged() override;
    void UpdateSize(const nubraui::ui::RectF& rect);
    static void SetAnimationClock(std::shared_ptr<PIAnimationClock> clock);
    // The eased height of the animation at a time (0 to H over 400 ms).
    static float EaseHeight(float elapsed, float height);

    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override { DrawChildren(drawbot); }
    bool UI_DoMouseEvent(nubraui::ui::UI_Node*, const nubraui::ui::MouseEvent& event) override
    {
        return DispatchMouseToChild(event);
    }

    // The preference key of a section's open state.
    static std::u16string OpenStateKey(const PISection& section);
    // The panel that draws the inspector places it on the screen (popups
    // of its controls open there).
    bool UI_GetHostOriginOnScreen(nubraui::ui::PointF& origin) const override;

private:
    class RefreshScope {
    public:
        RefreshScope();
        ~RefreshScope();
        RefreshScope(const RefreshScope&) = delete;
        RefreshScope& operator=(const RefreshScope&) = delete;

    private:
        std::uint64_t m_outer;
    };

    SectionGroup* FindGroup(int id) const;
    void LayoutContentGroup();

    PIManager* m_manager;
    pellowhost::PellowPanel* m_panel;
    std::vector<std::unique_ptr<SectionGroup>> m_groups;
    SectionGroup* m_headerGroup = nullptr;
    SectionGroup* m_contentGroup = nullptr;
    int m_contentGroupID = -1;
    std::array<PISectionP, kSectionSlots> m_sections;
    std::array<std::unique_ptr<PIModel>, kModelSlots> m_models;
    std::map<int, PISectionP> m_liveSections;
    std::map<int, std::unique_ptr<PIModel>> m_liveModels;
    int m_selectionType = 0;
    bool m_idle = false;
    bool m_updatesSuspended = false;
    std::uint64_t m_refreshes = 0;
    float m_headerHeight = 0;
    nubraui::ui::PointF m_layoutSize;
    ui::SectionView::OpenStateCallbackP m_openChanged;
    ui::SectionView::OpenStateCallbackP m_openFinished;
};

// The control of an id in a built layout (null when absent).
nubraui::controls::UI_ViewP GetNodeForID(const nubraui::ui::UI_ControlIdMap& controls, const std::string& id);

// The tools' side of the panel: the options of the drawing tool in use
// while nothing is selected. The tool inspectors (authortool/Tools) install
// it as the program starts: the selection type of the tool in use (0 for
// none) and the filing of their sections and models in the catalogue (a
// slot already filed keeps its class), between the stage objects' and the
// frames'. Not installed, the panel shows no tool options.
struct PIToolSide {
    std::function<int()> currentToolType;
    std::function<void(std::array<PISectionP, PropertyInspector::kSectionSlots>&,
                       std::array<bool, PropertyInspector::kSectionSlots>&)>
        fileSections;
    std::function<void(std::array<std::unique_ptr<PIModel>, PropertyInspector::kModelSlots>&,
                       std::array<bool, PropertyInspector::kModelSlots>&)>
        fileModels;
};
PIToolSide& ToolSide();

} // namespace tarvel

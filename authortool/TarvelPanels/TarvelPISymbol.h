// The symbol instance sections of the Properties panel: the model shared by
// the instance header and the button and graphic options sections (kind,
// instance name, button tracking, graphic loop mode and first frame, with
// the mixed state of each over the selected instances), the header with its
// kind popup, name field, symbol name and Swap buttons, and the two options
// sections.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SketchView/SelectionManager.h"
#include "TarvelPanels/TarvelPI.h"

class CPicObj;
class CPicSymbol;
class TransactionDescriptor;

namespace nubraui::controls {
class UI_StaticText;
}

namespace tarvel {

class UI_HotTextNumber_Kesto;
class UI_PictureButton_Kesto;
class UI_Popup_Kesto;
class UI_TextButton_Kesto;
struct UI_InteractiveControlChangedMessage;

// ---------------------------------------------------------------------------
// Model

class PISymbolModel : public PIModel {
public:
    static constexpr int kModelID = 2;
    // The instance properties a change concerns (their script ids).
    enum Property : int { kPropNone = -1, kPropSymbolType = 2, kPropButtonTracking = 3, kPropFirstFrame = 17,
                          kPropLoop = 18 };
    // Kinds as the instances store them and as the kind popup lists them.
    enum Behavior : int { kBehaviorNone = -1, kGraphic = 0, kButton = 1, kMovieClip = 2 };
    static constexpr int kEditSetInstanceName = 46;
    static constexpr int kEditSetInstanceProperty = 58;
    static constexpr int kEditSetFirstFrame = 62;
    static constexpr int kEditLiveFrame = 275;
    static constexpr unsigned kConversionWarningStyle = 1048;
    // A step that may merge into the one before.
    static constexpr int kTransEditMerge = 263;

    int GetModelID() override { return kModelID; }
    int GetHelpID() override { return 0; }
    std::u16string GetHelpName() const { return u"HELPID_PI_SYMBOL"; }
    std::unique_ptr<PIModel> NewModel() override { return std::make_unique<PISymbolModel>(); }
    void UpdateModel() override { SetTargetInfo(); }
    virtual void SetTargetInfo();

    void UpdateInstanceInfo();
    void CalcMixedStates();
    // Popup indices (0 movie clip, 1 button, 2 graphic, -1 none); false when
    // the user declined the script-loss warning.
    bool OnBehaviorChanged(int oldIndex, int newIndex);
    void ApplySettings(bool merge);
    void CopyNewInfoToSelection();
    void CopyNewInfoToInstance(CPicObj* object);
    void ApplyInstanceNameChanges(const CString& name);
    void OnInstanceNameChange(const CString& name);
    void SetFirstFrameLiveDrag(int firstFrame);
    void OnOpenSymbolProperties();

    // The selected instance the model reads, found again in the selection
    // (null when it left the stage or the selection).
    CPicObj* GetInstanceObject() const;
    // The focus object while it is still a selected object of the stage
    // view's editable frames; null otherwise.
    CPicObj* LiveFocusObject() const;
    // The selected symbol instances of the view's editable frames, in the
    // walk's order.
    std::vector<CPicSymbol*> SelectedInstances() const;

    static int PopupIndexForBehavior(int behavior);
    static int BehaviorForPopupIndex(int index);
    // The script name of a property and of one of its values.
    static std::u16string PropertyScriptName(int property);
    static std::u16string ValueScriptName(int property, int value);

    // Whether an instance carries instance scripts; none do until scripts
    // can be attached (tests answer their own).
    using HasActionsFunction = std::function<bool(CPicObj*)>;
    static void SetHasActionsFunction(HasActionsFunction f) { HasActions() = std::move(f); }
    static HasActionsFunction& HasActions();
    // Shows the script-loss warning; true for OK (tests answer for the user).
    using ConversionWarningFunction = std::function<bool()>;
    static void SetConversionWarningFunction(ConversionWarningFunction f) { ConversionWarning() = std::move(f); }
    static ConversionWarningFunction& ConversionWarning();

    int descriptorEditType = 1;
    int changedProperty = kPropNone;
    int behavior = kMovieClip;
    int trackAsMenuItem = 0;
    int loopMode = 0;
    int frameOffset = 0;
    int firstFrame = 1;
    bool symbolNameMixed = false;
    bool instanceNameMixed = false;
    bool trackingMixed = false;
    bool behaviorMixed = false;
    bool loopMixed = false;
    bool firstFrameMixed = false;

private:
    template <class Apply> void RunEdit(int kind, int editType, const class TransactionDescriptor& descriptor,
                                        Apply apply);

    CPicObj* m_instance = nullptr;
    // The property the running apply writes (kPropNone: every value).
    int m_writing = kPropNone;
};

// ---------------------------------------------------------------------------
// Header: kind, instance name, symbol, Swap

class PISymbolHeaderSection;

class PISymbolHeaderController
    : public PISectionController,
      public orrin::messaging::Listener<const kestopro::messaging::ToolModifyingObjectMessage&> {
public:
    explicit PISymbolHeaderController(PISymbolHeaderSection* section);
    ~PISymbolHeaderController() override;

    void ConnectControls() override;
    void UpdateInspector() override;
    void SetActivated(bool on) override;
    void SetModel(PIModel* model) override { m_model = dynamic_cast<PISymbolModel*>(model); }
    PIModel* GetModel() override { return m_model; }
    void ListenToMessage(const kestopro::messaging::ToolModifyingObjectMessage& message) override;

    void TargetBehaviorControlChanged();
    void InstanceNameEditChanged();
    void SwapControlChanged();
    void SymbolNameControlChanged();

    void PutSettingsToUI();
    void SetBehavior(int kind);
    void SyncInfo();
    void SetTargetInfo();
    void UpdateASControl();
    int GetRememberedIndex() const { return m_popupIndex; }
    // The symbol name button's tip (the toolkit shows no tips yet).
    const std::u16string& GetSymbolNameToolTip() const { return m_symbolNameToolTip; }

private:
    std::shared_ptr<UI_PictureButton_Kesto> m_proxy;
    std::shared_ptr<UI_Popup_Kesto> m_kind;
    std::shared_ptr<UI_AutoGhostTextEdit_Kesto> m_name;
    PISymbolModel* m_model = nullptr;
    int m_popupIndex = -1;
    std::shared_ptr<UI_TextButton_Kesto> m_swap, m_symbolName;
    std::shared_ptr<UI_PictureButton_Kesto> m_script;
    std::u16string m_symbolNameToolTip;
};

class PISymbolHeaderSection : public PISectionHeader {
public:
    static constexpr int kSectionType = 1;
    PISymbolHeaderSection() : PISectionHeader(u"piSymbolHdr") {}
    ~PISymbolHeaderSection() override;

    void InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls) override;
    void CreateController() override { m_controller = std::make_unique<PISymbolHeaderController>(this); }
    void ConnectControls() override
    {
        if (m_controller)
            m_controller->ConnectControls();
    }
    PISectionController* GetController() override { return m_controller.get(); }
    PISectionP NewSection() override { return Make<PISymbolHeaderSection>(); }
    int GetSectionType() override { return kSectionType; }
    int GetModelID() override { return PISymbolModel::kModelID; }
    bool SectionSupportsSelectionType(int type) override;

    std::shared_ptr<UI_PictureButton_Kesto> proxyButton;
    std::shared_ptr<UI_Popup_Kesto> kindPopup;
    std::shared_ptr<UI_AutoGhostTextEdit_Kesto> nameField;
    std::shared_ptr<UI_TextButton_Kesto> swapButton, symbolNameButton;
    std::shared_ptr<UI_PictureButton_Kesto> scriptButton;

private:
    std::unique_ptr<PISymbolHeaderController> m_controller;
};

// ---------------------------------------------------------------------------
// Button options: tracking

class PISymbolButtonInteractionSection;

class PISymbolButtonInteractionController : public PISectionController {
public:
    explicit PISymbolButtonInteractionController(PISymbolButtonInteractionSection* section);
    void ConnectControls() override;
    void UpdateInspector() override;
    void SetModel(PIModel* model) override { m_model = dynamic_cast<PISymbolModel*>(model); }
    PIModel* GetModel() override { return m_model; }

    void PutSettingsToUI();
    void TrackAsMenuItemControlChanged();

private:
    PISymbolModel* m_model = nullptr;
    int m_popupIndex = -1;
    std::shared_ptr<UI_Popup_Kesto> m_tracking;
};

class PISymbolButtonInteractionSection : public PISection {
public:
    static constexpr int kSectionType = 12;
    PISymbolButtonInteractionSection() : PISection(u"piSymbolButtonInteraction", false) {}
    ~PISymbolButtonInteractionSection() override;

    void InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls) override;
    void CreateController() override { m_controller = std::make_unique<PISymbolButtonInteractionController>(this); }
    void ConnectControls() override
    {
        if (m_controller)
            m_controller->ConnectControls();
    }
    PISectionController* GetController() override { return m_controller.get(); }
    bool GetDefaultIsOpen() override { return false; }
    PISectionP NewSection() override { return Make<PISymbolButtonInteractionSection>(); }
    int GetSectionType() override { return kSectionType; }
    int GetModelID() override { return PISymbolModel::kModelID; }
    bool SectionSupportsSelectionType(int type) override { return type == kSelectionTypeButton; }

    std::shared_ptr<UI_Popup_Kesto> trackingPopup;

private:
    std::unique_ptr<PISymbolButtonInteractionController> m_controller;
};

// ---------------------------------------------------------------------------
// Graphic options: loop mode and first frame

class PISymbolGraphicInteractionSection;

class PISymbolGraphicInteractionController : public PISectionController {
public:
    explicit PISymbolGraphicInteractionController(PISymbolGraphicInteractionSection* section);
    void ConnectControls() override;
    void UpdateInspector() override;
    void SetModel(PIModel* model) override { m_model = dynamic_cast<PISymbolModel*>(model); }
    PIModel* GetModel() override { return m_model; }

    void SetTargetInfo();
    void PutSettingsToUI();
    void GraphicOptionsControlChanged();
    void FirstFrameEditControlChanged(const UI_InteractiveControlChangedMessage& message);

private:
    PISymbolModel* m_model = nullptr;
    int m_loopIndex = -1;
    double m_dragStart = 0;
    std::shared_ptr<UI_Popup_Kesto> m_loop;
    std::shared_ptr<UI_HotTextNumber_Kesto> m_firstFrame;
};

class PISymbolGraphicInteractionSection : public PISection {
public:
    static constexpr int kSectionType = 13;
    PISymbolGraphicInteractionSection() : PISection(u"piSymbolGraphicInteraction", false) {}
    ~PISymbolGraphicInteractionSection() override;

    void InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls) override;
    void CreateController() override { m_controller = std::make_unique<PISymbolGraphicInteractionController>(this); }
    void ConnectControls() override
    {
        if (m_controller)
            m_controller->ConnectControls();
    }
    PISectionController* GetController() override { return m_controller.get(); }
    bool GetDefaultIsOpen() override { return false; }
    PISectionP NewSection() override { return Make<PISymbolGraphicInteractionSection>(); }
    int GetSectionType() override { return kSectionType; }
    int GetModelID() override { return PISymbolModel::kModelID; }
    bool SectionSupportsSelectionType(int type) override { return type == kSelectionTypeGraphic; }

    std::shared_ptr<UI_Popup_Kesto> loopPopup;
    std::shared_ptr<UI_HotTextNumber_Kesto> firstFrameField;

private:
    std::unique_ptr<PISymbolGraphicInteractionController> m_controller;
};

} // namespace tarvel

// The motion tween sections of the Properties panel, shown while motion
// tween spans are selected in the timeline: the header with the tween's
// instance name, the ease, the rotation, the path's position and size, and
// the options. All work on the motion tween model; each change is written
// into every selected span at once as one undoable step.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "History/TransactionDescriptor.h"
#include "TarvelPanels/PIMotionTweenModel.h"
#include "TarvelPanels/TarvelPI.h"
#include "TarvelPanels/TarvelPIPanel.h"
#include "orrin/Messaging.h"
#include "AppMessages/Messages.h"

namespace nubraui::controls {
// The control types declared here and below are held through shared_ptr or passed by pointer or
// reference, so a declaration is enough; a source file that calls into a control needs its full
// header.
class UI_Popup;
class UI_StaticText;
class UI_TextEdit;
}

namespace tarvel {

class UI_Checkbox_Kesto;
class UI_HotTextNumber_Kesto;
class UI_LockButton_Kesto;
class UI_PictureButton_Kesto;
struct UI_InteractiveControlChangedMessage;

// The motion tween selection (21) only.
bool MotionTweenSectionSupportsSelectionType(int type);

// The base of the five sections' controllers: the model they share.
class PIMotionTweenControllerBase : public PISectionController {
public:
    explicit PIMotionTweenControllerBase(PISection* section) : PISectionController(section, 0) {}
    // Does nothing until a model is set. PutSettingsToUI is public as well, so a direct caller
    // does not get this check and must know that m_model is there.
    void UpdateInspector() override
    {
        if (m_model)
            PutSettingsToUI();
    }
    // A null model, or one of another class, makes the cast give null, which turns UpdateInspector
    // into a no-op. The controller takes no ownership, so the model must stay alive until another
    // one, or null, is set.
    void SetModel(PIModel* model) override { m_model = dynamic_cast<PIMotionTweenModel*>(model); }
    PIModel* GetModel() override { return m_model; }
    PIMotionTweenModel* GetMotionModel() const { return m_model; }
    virtual void PutSettingsToUI() = 0;

protected:
    // Borrowed, and null from construction until SetModel succeeds; handlers that may run earlier
    // have to test it.
    PIMotionTweenModel* m_model = nullptr;
};

// The pattern the five sections share: the layout, the section type, the
// motion tween model and the selection type, and a controller of class C
// made from the section once its controls are looked up.
template <class C, int Type, class Base = PISection> class PIMotionTweenSectionOf : public Base {
public:
    // The five instantiations below use 45 to 49, one value apiece; GetSectionType hands this
    // value out, so a reused number would make two sections look alike to its callers.
    static constexpr int kSectionType = Type;
    // The constraints leave exactly one constructor viable for a given Base: a PISectionHeader is
    // built from the layout alone, while a plain PISection also takes a flag, which is passed as
    // false.
    explicit PIMotionTweenSectionOf(const char16_t* layout)
        requires std::is_same_v<Base, PISectionHeader>
        : Base(layout)
    {
    }
    explicit PIMotionTweenSectionOf(const char16_t* layout)
        requires(!std::is_same_v<Base, PISectionHeader>)
        : Base(layout, false)
    {
    }
    // The downcast is valid only if C::Section names the very class that derives from this
    // instantiation. A controller whose alias named another section would compile in some cases
    // and then read the wrong object. Calling this again destroys the previous controller.
    void CreateController() override { m_controller = std::make_unique<C>(static_cast<typename C::Section*>(this)); }
    void ConnectControls() override
    {
        // Before CreateController has run there is nothing to connect, and the call is dropped
        // rather than remembered; it has to be made again afterwards.
        if (m_controller)
            m_controller->ConnectControls();
    }
    // The returned pointer is borrowed from m_controller: null before CreateController, and
    // dangling once the section is destroyed or makes a new controller.
    PISectionController* GetController() override { return m_controller.get(); }
    C* GetMotionController() const { return m_controller.get(); }
    int GetSectionType() override { return kSectionType; }
    // All five sections name the same model id, which fits the cast in SetModel: a controller here
    // can work with no other model class.
    int GetModelID() override { return PIMotionTweenModel::kModelID; }
    // Every section of this template gives the same answer for a given type, since none of them
    // overrides this again.
    bool SectionSupportsSelectionType(int type) override { return MotionTweenSectionSupportsSelectionType(type); }

protected:
    // As a member of the base, it is destroyed after the control pointers that the derived section
    // declares. A controller's destructor must therefore not reach back into its section; it still
    // has its own shared_ptr members.
    std::unique_ptr<C> m_controller;
};

// ---------------------------------------------------------------------------
// Header: the tween's instance name

class PIMotionTweenHeaderSection;

class PIMotionTweenHeaderController : public PIMotionTweenControllerBase {
public:
    using Section = PIMotionTweenHeaderSection;
    explicit PIMotionTweenHeaderController(PIMotionTweenHeaderSection* section);
    ~PIMotionTweenHeaderController() override;
    void ConnectControls() override;
    void PutSettingsToUI() override;
    void OnInstanceNameChanged();

private:
    std::shared_ptr<UI_PictureButton_Kesto> m_proxy;
    std::shared_ptr<nubraui::controls::UI_TextEdit> m_name;
};

// The one section here with PISectionHeader as its Base, which selects the constructor that takes
// only the layout name.
class PIMotionTweenHeaderSection
    : public PIMotionTweenSectionOf<PIMotionTweenHeaderController, 45, PISectionHeader> {
public:
    PIMotionTweenHeaderSection() : PIMotionTweenSectionOf(u"piMotionTweenHdr") {}
    ~PIMotionTweenHeaderSection() override;
    void InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls) override;
    // The new section is made from the class alone: no model, controller or control of this object
    // is handed to it.
    PISectionP NewSection() override { return PISection::Make<PIMotionTweenHeaderSection>(); }

    std::shared_ptr<UI_PictureButton_Kesto> proxyButton;
    std::shared_ptr<nubraui::controls::UI_TextEdit> instanceName;
};

// ---------------------------------------------------------------------------
// Ease

class PIMotionTweenEaseSection;

class PIMotionTweenEaseController : public PIMotionTweenControllerBase {
public:
    using Section = PIMotionTweenEaseSection;
    explicit PIMotionTweenEaseController(PIMotionTweenEaseSection* section);
    ~PIMotionTweenEaseController() override;
    void ConnectControls() override;
    void PutSettingsToUI() override;
    // Receives no message, so it cannot tell the phases of an edit apart as the path controller's
    // field handlers can.
    void OnEaseChanged();

private:
    std::shared_ptr<UI_HotTextNumber_Kesto> m_ease;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_direction;
};

class PIMotionTweenEaseSection : public PIMotionTweenSectionOf<PIMotionTweenEaseController, 46> {
public:
    PIMotionTweenEaseSection() : PIMotionTweenSectionOf(u"piMotionTweenEase") {}
    ~PIMotionTweenEaseSection() override;
    void InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls) override;
    PISectionP NewSection() override { return PISection::Make<PIMotionTweenEaseSection>(); }

    std::shared_ptr<UI_HotTextNumber_Kesto> ease;
    // "in" or "out" beside the number.
    std::shared_ptr<nubraui::controls::UI_StaticText> direction;
};

// ---------------------------------------------------------------------------
// Rotation

class PIMotionTweenRotationSection;

class PIMotionTweenRotationController : public PIMotionTweenControllerBase {
public:
    using Section = PIMotionTweenRotationSection;
    explicit PIMotionTweenRotationController(PIMotionTweenRotationSection* section);
    ~PIMotionTweenRotationController() override;
    void ConnectControls() override;
    void PutSettingsToUI() override;
    void OnRotateTurnsChanged();
    void OnRotateDegreesChanged();
    void OnRotateDirectionChanged();
    void OnOrientToPathChanged();

private:
    // Takes the value and its mixed flag by non-const reference, so that one body can serve more
    // than one field and write the result through to the pair that belongs to it. Both must
    // outlive the call.
    void OnRotateValueChanged(UI_HotTextNumber_Kesto* field, int& value, bool& mixed);

    std::shared_ptr<UI_HotTextNumber_Kesto> m_turns, m_degrees;
    std::shared_ptr<nubraui::controls::UI_Popup> m_direction;
    std::shared_ptr<UI_Checkbox_Kesto> m_orient;
};

class PIMotionTweenRotationSection : public PIMotionTweenSectionOf<PIMotionTweenRotationController, 47> {
public:
    PIMotionTweenRotationSection() : PIMotionTweenSectionOf(u"piMotionTweenRotation") {}
    ~PIMotionTweenRotationSection() override;
    void InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls) override;
    PISectionP NewSection() override { return PISection::Make<PIMotionTweenRotationSection>(); }

    std::shared_ptr<UI_HotTextNumber_Kesto> turns, degrees;
    std::shared_ptr<nubraui::controls::UI_Popup> direction;
    std::shared_ptr<UI_Checkbox_Kesto> orientToPath;
};

// ---------------------------------------------------------------------------
// Path position and size

class PIMotionTweenPathSection;

// Listens to the same message that the position section broadcasts when its lock button changes,
// so a change of the uniform scale setting made there can reach this controller too.
class PIMotionTweenPathController
    : public PIMotionTweenControllerBase,
      public orrin::messaging::Listener<const kestopro::messaging::UniformScaleChangedMessage&> {
public:
    using Section = PIMotionTweenPathSection;
    static constexpr int kEditMove = 175;
    static constexpr int kEditScale = 184;
    static constexpr int kEditUndefined = 275;
    // The largest move or size, in twips (8192 pixels).
    static constexpr int kLimitTwips = 163840;

    explicit PIMotionTweenPathController(PIMotionTweenPathSection* section);
    ~PIMotionTweenPathController() override;
    void ConnectControls() override;
    // The other four controllers listen to no broadcaster and leave this as inherited; here
    // listening can be tied to the time the section is active.
    void SetActivated(bool active) override;
    void PutSettingsToUI() override;
    void ListenToMessage(const kestopro::messaging::UniformScaleChangedMessage& message) override;

    // The field handlers take the message because it carries the phase of the edit, which
    // EnterFieldChange needs; the lock handler has no phases and takes none.
    void OnXPosChanged(const UI_InteractiveControlChangedMessage& message);
    void OnYPosChanged(const UI_InteractiveControlChangedMessage& message);
    void OnWidthChanged(const UI_InteractiveControlChangedMessage& message);
    void OnHeightChanged(const UI_InteractiveControlChangedMessage& message);
    void OnLockProportionsChanged();

private:
    void OnPosChanged(const UI_InteractiveControlChangedMessage& message, bool isX);
    void OnSizeChanged(const UI_InteractiveControlChangedMessage& message, bool isWidth);
    // The phases of a field's edit: a begin notes the field's value in
    // `start`; a continue or end starts applying the change (true, with
    // the change marked as under way) unless one is already under way.
    bool EnterFieldChange(const UI_InteractiveControlChangedMessage& message, UI_HotTextNumber_Kesto* field,
                          double& start);
    // One applied change: the first of an edit is one undoable step.
    void ApplyChange(const TransactionDescriptor& descriptor, const std::function<void()>& store);
    void Refuse(UI_HotTextNumber_Kesto* field, double restore);

    std::shared_ptr<UI_HotTextNumber_Kesto> m_x, m_y, m_width, m_height;
    std::shared_ptr<UI_LockButton_Kesto> m_lock;
    // Both flags start false, meaning that no edit is under way. They carry state from one
    // notification to the next, so a path that leaves one set would affect the following edit.
    bool m_inChange = false;
    bool m_changeStarted = false;
    // The field's value when its current edit began.
    double m_startX = 0, m_startY = 0, m_startWidth = 0, m_startHeight = 0;
};

class PIMotionTweenPathSection : public PIMotionTweenSectionOf<PIMotionTweenPathController, 48> {
public:
    PIMotionTweenPathSection() : PIMotionTweenSectionOf(u"piMotionTweenPath") {}
    ~PIMotionTweenPathSection() override;
    void InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls) override;
    PISectionP NewSection() override { return PISection::Make<PIMotionTweenPathSection>(); }

    std::shared_ptr<UI_HotTextNumber_Kesto> xPos, yPos, width, height;
    std::shared_ptr<UI_LockButton_Kesto> lockProportions;
};

// ---------------------------------------------------------------------------
// Options, and the panel's "Always Show Motion Paths"

class PIMotionTweenOptionsSection;

class PIMotionTweenOptionsController : public PIMotionTweenControllerBase {
public:
    using Section = PIMotionTweenOptionsSection;
    explicit PIMotionTweenOptionsController(PIMotionTweenOptionsSection* section);
    ~PIMotionTweenOptionsController() override;
    void ConnectControls() override;
    void PutSettingsToUI() override;
    void OnSyncGraphicSymbolsChanged();
    // Static, so there is no m_model to read: the section can answer through these two functions
    // even when it has no controller or model yet.
    static bool OnUpdateAlwaysShowMotionPaths();
    static void OnAlwaysShowMotionPaths();

private:
    std::shared_ptr<UI_Checkbox_Kesto> m_sync;
};

// The second base lets a caller that knows only AlwaysShowMotionPathsOption reach the two
// overrides below without knowing the section's class.
class PIMotionTweenOptionsSection : public PIMotionTweenSectionOf<PIMotionTweenOptionsController, 49>,
                                    public AlwaysShowMotionPathsOption {
public:
    PIMotionTweenOptionsSection() : PIMotionTweenSectionOf(u"piMotionTweenOptions") {}
    ~PIMotionTweenOptionsSection() override;
    void InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls) override;
    PISectionP NewSection() override { return PISection::Make<PIMotionTweenOptionsSection>(); }
    // The qualification matters: the bare name would find this override again and recurse without
    // end.
    bool OnUpdateAlwaysShowMotionPaths() override { return PIMotionTweenOptionsController::OnUpdateAlwaysShowMotionPaths(); }
    void OnAlwaysShowMotionPaths() override { PIMotionTweenOptionsController::OnAlwaysShowMotionPaths(); }

    std::shared_ptr<UI_Checkbox_Kesto> syncGraphicSymbols;
};

} // namespace tarvel

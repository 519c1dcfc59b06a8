// The frame sections of the Properties panel, shown while frames are
// selected in the timeline: the header with the script button, the label,
// the classic or shape tween settings and the sound. All work on the frame
// model; every change is one "Frame Property" step.
#pragma once

#include <memory>
#include <string>

#include "TarvelPanels/PIFrameModel.h"
#include "TarvelPanels/TarvelPI.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "orrin/Messaging.h"

namespace nubraui::controls {
// Naming these types is enough here, because the sections hold them through std::shared_ptr, which
// accepts an incomplete type. Code that creates a control or calls into one needs its full header.
class UI_StaticText;
class UI_TextEdit;
struct UI_ControlChangedMessage;
}

namespace tarvel {

class UI_Checkbox_Kesto;
class UI_HotTextNumber_Kesto;
class UI_PictureButton_Kesto;
class UI_Popup_Kesto;

// Frame selections without a tween (6) and with a classic or shape tween (25).
bool FrameSectionSupportsSelectionType(int type);

// Shows a mixed check box as value 2.
void SetCheckValue(nubraui::controls::UI_InteractiveControlView* box, bool on, bool mixed);

// ---------------------------------------------------------------------------
// Label: name, comment or anchor

class PIFrameLabelSection;

// Keeps its own shared pointers to the two controls and, unlike the tween and sound controllers,
// no pointer back to its section. The controls therefore stay alive as long as this controller
// holds them, and a control replaced in the section would have to be replaced here too.
class PIFrameLabelController : public PISectionController {
public:
    explicit PIFrameLabelController(PIFrameLabelSection* section);
    ~PIFrameLabelController() override;

    void ConnectControls() override;
    void UpdateInspector() override;
    // The cast yields null for a null argument and for a model of another type, so m_model can be
    // null after this call and GetModel then returns null. Code that uses m_model has to allow for
    // that.
    void SetModel(PIModel* model) override { m_model = dynamic_cast<PIFrameModel*>(model); }
    PIModel* GetModel() override { return m_model; }

    void PutSettingsToUI();
    void ShowHideItems();
    void TypeControlChanged();
    // Phase 0 when an edit begins, 1 while it goes on, 2 when committed.
    void LabelValueControlChanged(int phase);

private:
    // Not owned. The pointer is replaced by SetModel and is valid just as long as the model it was
    // given.
    PIFrameModel* m_model = nullptr;
    std::shared_ptr<UI_Popup_Kesto> m_type;
    std::shared_ptr<nubraui::controls::UI_TextEdit> m_label;
    std::u16string m_textAtEditStart;
    bool m_editing = false;
};

class PIFrameLabelSection : public PISection {
public:
    // Section types in this header run from 18 to 21: header 18, label 19, tween 20, sound 21.
    // Each must stay distinct, since GetSectionType hands the number out as the section's
    // identity.
    static constexpr int kSectionType = 19;
    PIFrameLabelSection() : PISection(u"piFrameLabel", false) {}
    ~PIFrameLabelSection() override;

    void InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls) override;
    // The controller is built with a raw pointer to this section. A second call destroys the
    // earlier controller and with it whatever that one had connected.
    void CreateController() override { m_controller = std::make_unique<PIFrameLabelController>(this); }
    // Before CreateController this does nothing and reports nothing, so the controller has to be
    // created first. Connecting too early is not made up for later.
    void ConnectControls() override
    {
        if (m_controller)
            m_controller->ConnectControls();
    }
    // Null until CreateController has run. The section keeps ownership, so the result must not be
    // deleted.
    PISectionController* GetController() override { return m_controller.get(); }
    // Nothing of this section is passed to the new one, neither its controls nor its controller.
    // The new section needs its own InitControls, CreateController and ConnectControls.
    PISectionP NewSection() override { return Make<PIFrameLabelSection>(); }
    int GetSectionType() override { return kSectionType; }
    // Names the model class that SetModel's cast accepts. The two have to change together, or the
    // controller would end up with a null model.
    int GetModelID() override { return PIFrameModel::kModelID; }
    bool SectionSupportsSelectionType(int type) override { return FrameSectionSupportsSelectionType(type); }

    std::shared_ptr<UI_Popup_Kesto> typePopup;
    std::shared_ptr<nubraui::controls::UI_TextEdit> labelField;

private:
    std::unique_ptr<PIFrameLabelController> m_controller;
};

// ---------------------------------------------------------------------------
// Classic and shape tween

class PIFrameTweenSection;

// Works through m_owner and has no control members of its own, so the controls it can reach are
// the public ones of the section. The model pointer follows the same rule as in the label
// controller: null when the cast fails.
class PIFrameTweenController : public PISectionController {
public:
    explicit PIFrameTweenController(PIFrameTweenSection* section);
    ~PIFrameTweenController() override;

    void ConnectControls() override;
    void UpdateInspector() override;
    void SetModel(PIModel* model) override { m_model = dynamic_cast<PIFrameModel*>(model); }
    PIModel* GetModel() override { return m_model; }

    void EaseControlChanged();
    void RotateValueControlChanged();
    void EditEaseControlChanged();
    void ScaleControlChanged();
    void BlendControlChanged();
    void RotateControlChanged();
    void SnapControlChanged();
    void OrientControlChanged();
    void SyncControlChanged();
    void WarningControlChanged();

    void PutSettingsToUI();
    void UpdateEasingDirectionLabel();
    void ShowForInterpolate();
    void ShowForRotation();
    void WarnIfNecessary();

private:
    // A plain back pointer without ownership. The section owns this controller through a
    // unique_ptr, so a shared_ptr here would make the two keep each other alive.
    PIFrameTweenSection* m_owner;
    PIFrameModel* m_model = nullptr;
};

class PIFrameTweenSection : public PISection {
public:
    static constexpr int kSectionType = 20;
    PIFrameTweenSection() : PISection(u"piFrameTween", false) {}
    ~PIFrameTweenSection() override;

    void InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls) override;
    void CreateController() override { m_controller = std::make_unique<PIFrameTweenController>(this); }
    void ConnectControls() override
    {
        if (m_controller)
            m_controller->ConnectControls();
    }
    PISectionController* GetController() override { return m_controller.get(); }
    PISectionP NewSection() override { return Make<PIFrameTweenSection>(); }
    int GetSectionType() override { return kSectionType; }
    int GetModelID() override { return PIFrameModel::kModelID; }
    // Narrower than the other three sections: type 25 shows this one, while for type 6 the label,
    // sound and header sections apply and this one does not.
    bool SectionSupportsSelectionType(int type) override { return type == 25; }

    std::shared_ptr<UI_HotTextNumber_Kesto> ease, rotationCount;
    std::shared_ptr<UI_PictureButton_Kesto> editEase;
    std::shared_ptr<nubraui::controls::UI_StaticText> inOutLabel;
    std::shared_ptr<UI_Checkbox_Kesto> scale;
    std::shared_ptr<nubraui::controls::UI_StaticText> easeLabel, blendLabel, rotateLabel, rotateTimesLabel;
    std::shared_ptr<UI_Popup_Kesto> blend, rotate;
    std::shared_ptr<UI_Checkbox_Kesto> snap, orientToPath, sync;
    // Declared with the base library's picture button type, not the Kesto one used for editEase,
    // so the two pointers are not interchangeable.
    std::shared_ptr<nubraui::controls::UI_PictureButton> warning;

private:
    // Declared after the controls, so it is destroyed before them. The controller's own destructor
    // can therefore still reach the controls through the section; moving this member above them
    // would end that.
    std::unique_ptr<PIFrameTweenController> m_controller;
};

// ---------------------------------------------------------------------------
// Sound

class PIFrameSoundSection;

class PIFrameSoundController : public PISectionController {
public:
    explicit PIFrameSoundController(PIFrameSoundSection* section);
    ~PIFrameSoundController() override;

    void ConnectControls() override;
    void UpdateInspector() override;
    void SetModel(PIModel* model) override { m_model = dynamic_cast<PIFrameModel*>(model); }
    PIModel* GetModel() override { return m_model; }

    void GetSettingsFromSelection();
    void PutSettingsToUI();
    void ShowHideItems();
    void SoundNameControlChanged();
    void EffectControlChanged(int phase);
    void SoundSyncControlChanged();
    void SoundLoopControlChanged();
    void LoopCountControlChanged();
    void EditEffectControlChanged();

    // A loop count typed into the field: finite, held to 1 to 32766 (32767
    // stands for looping for ever); false for a value that is not a number.
    static bool TypedLoopCount(double value, int& count);

private:
    // Same ownership as in the tween section: the section owns the controller, and this pointer
    // only leads back.
    PIFrameSoundSection* m_owner;
    PIFrameModel* m_model = nullptr;
};

class PIFrameSoundSection : public PISection {
public:
    static constexpr int kSectionType = 21;
    PIFrameSoundSection() : PISection(u"piFrameSound", false) {}
    ~PIFrameSoundSection() override;

    void InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls) override;
    void CreateController() override { m_controller = std::make_unique<PIFrameSoundController>(this); }
    void ConnectControls() override
    {
        if (m_controller)
            m_controller->ConnectControls();
    }
    PISectionController* GetController() override { return m_controller.get(); }
    PISectionP NewSection() override { return Make<PIFrameSoundSection>(); }
    int GetSectionType() override { return kSectionType; }
    int GetModelID() override { return PIFrameModel::kModelID; }
    bool SectionSupportsSelectionType(int type) override { return FrameSectionSupportsSelectionType(type); }

    std::shared_ptr<nubraui::controls::UI_StaticText> soundInfo;
    std::shared_ptr<UI_Popup_Kesto> soundName, effect, soundSync, soundLoop;
    std::shared_ptr<UI_HotTextNumber_Kesto> loopCount;
    std::shared_ptr<UI_PictureButton_Kesto> editEffect;
    std::shared_ptr<nubraui::controls::UI_StaticText> repeatTimesLabel;

private:
    // Last member on purpose of order: the controller goes first when the section is destroyed,
    // while the control pointers above still hold.
    std::unique_ptr<PIFrameSoundController> m_controller;
};

// ---------------------------------------------------------------------------
// Header: the frame icon and the script button

class PIFrameHeaderSection;

// Derives from Listener twice, once per message type. These are two separate base objects, so each
// subscription needs the base that matches its message, and a pointer to one cannot stand in for
// the other.
class PIFrameHeaderController
    : public PISectionController,
      public orrin::messaging::Listener<const ksadocmodel::messaging::NonEmptyActionContainerAddedMessage&>,
      public orrin::messaging::Listener<const ksadocmodel::messaging::NonEmptyActionContainerRemovedMessage&> {
public:
    explicit PIFrameHeaderController(PIFrameHeaderSection* section);
    ~PIFrameHeaderController() override;

    void ConnectControls() override;
    void UpdateInspector() override;
    void SetModel(PIModel* model) override { m_model = dynamic_cast<PIFrameModel*>(model); }
    PIModel* GetModel() override { return m_model; }
    // The message type alone selects between this overload and the next one. Both must stay
    // declared, as overriding one would hide the other for calls made on this class.
    void ListenToMessage(const ksadocmodel::messaging::NonEmptyActionContainerAddedMessage& message) override;
    void ListenToMessage(const ksadocmodel::messaging::NonEmptyActionContainerRemovedMessage& message) override;

    void LaunchASControlChanged();
    void UpdateASControl();

private:
    PIFrameModel* m_model = nullptr;
    // Shared with the section's buttons by type; the proxy button has no counterpart here, so the
    // controller can reach the script button alone.
    std::shared_ptr<UI_PictureButton_Kesto> m_script;
};

// Built on PISectionHeader, whose constructor takes the name without the extra bool that the other
// sections pass to PISection.
class PIFrameHeaderSection : public PISectionHeader {
public:
    static constexpr int kSectionType = 18;
    PIFrameHeaderSection() : PISectionHeader(u"piFrameHdr") {}
    ~PIFrameHeaderSection() override;

    void InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls) override;
    void CreateController() override { m_controller = std::make_unique<PIFrameHeaderController>(this); }
    void ConnectControls() override
    {
        if (m_controller)
            m_controller->ConnectControls();
    }
    PISectionController* GetController() override { return m_controller.get(); }
    PISectionP NewSection() override { return Make<PIFrameHeaderSection>(); }
    int GetSectionType() override { return kSectionType; }
    int GetModelID() override { return PIFrameModel::kModelID; }
    // Uses the same test as the label and sound sections, so the header shows for exactly the
    // selections they show for, types 6 and 25.
    bool SectionSupportsSelectionType(int type) override { return FrameSectionSupportsSelectionType(type); }

    std::shared_ptr<UI_PictureButton_Kesto> proxyButton;
    std::shared_ptr<UI_PictureButton_Kesto> scriptButton;

private:
    std::unique_ptr<PIFrameHeaderController> m_controller;
};

} // namespace tarvel

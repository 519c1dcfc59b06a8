// The document's sections of the Properties panel (shown while nothing is
// selected on the stage): the header with the document's title, the
// properties section with stage size, stage colour and frame rate, and the
// empty header of slot 0 that is never shown.
#pragma once

#include <memory>
#include <string>

#include "AppFramework/SketchDocMessages.h"
#include "TarvelPanels/PIDocumentModel.h"
#include "TarvelPanels/TarvelPI.h"
#include "AppMessages/Messages.h"

namespace nubraui::controls {
class UI_StaticText;
}

namespace tarvel {

class KestoColorSwatchButton;
class UI_HotTextNumber_Kesto;
class UI_PictureButton_Kesto;
struct UI_InteractiveControlChangedMessage;

// The selection types of every document section: the panel built while no
// stage view existed, and the document with nothing selected.
bool DocumentSectionSupportsSelectionType(int type);

// The stage size limits and decimals of a ruler unit.
struct StageUnitDisplay {
    // A localization key with its default text after the equals sign.
    const char* unitKey;
    // Both limits are expressed in the unit itself, not in pixels, so they can be handed straight
    // to the number fields.
    double smallest;
    double largest;
    int decimals;
};
StageUnitDisplay StageUnitDisplayFor(int unit);
// A number with no decimals when whole, one when ten times it is whole,
// else two.
std::u16string StageSizeNumberText(double value);

// ---------------------------------------------------------------------------
// Properties: stage size, colour, frame rate

class PIDocumentPropertiesSection;

// Moves values between the section's controls and the document model. It shares ownership of the
// controls but not of the model, and its frame rate listener refreshes the field between full
// panel updates.
class PIDocumentPropertiesController
    : public PISectionController,
      public orrin::messaging::Listener<const ksadocmodel::messaging::FramePerSecondChangedMessage&> {
public:
    // Copies the section's control pointers, so InitControls must have filled them already;
    // controls fetched later would not reach the controller.
    explicit PIDocumentPropertiesController(PIDocumentPropertiesSection* section);
    ~PIDocumentPropertiesController() override;

    void ConnectControls() override;
    void UpdateInspector() override;
    // A model of another kind becomes null through the dynamic_cast. The methods test m_model
    // before using it, so the panel then shows its no-document state.
    void SetModel(PIModel* model) override { m_model = dynamic_cast<PIDocumentModel*>(model); }
    PIModel* GetModel() override { return m_model; }
    void ListenToMessage(const ksadocmodel::messaging::FramePerSecondChangedMessage& message) override;

    void SizeButtonChanged();
    void FrameRateChanged(const UI_InteractiveControlChangedMessage& message);
    void StageSizeChanged(const UI_InteractiveControlChangedMessage& message);
    void ColorControlChanged();
    void LiveColorControlChanged();

    void OnSize();
    void SyncSizeButtonString();
    void SyncFramesPerSecond();
    void SyncBackgroundColorControl();
    void ShowHideItems();

private:
    bool HasViewAndDocument() const;

    // Not owned, and null until SetModel receives a document model.
    PIDocumentModel* m_model = nullptr;
    std::shared_ptr<KestoColorSwatchButton> m_color;
    std::shared_ptr<UI_PictureButton_Kesto> m_settings;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_size;
    std::shared_ptr<UI_HotTextNumber_Kesto> m_frameRate, m_width, m_height;
    // Created in ConnectControls and kept for as long as the controller exists.
    std::shared_ptr<std::function<void()>> m_liveColor;
    // True just during the sync that follows a finished edit. It lets that sync overwrite a field
    // that still reports in-place editing, which other refreshes leave alone.
    bool m_syncEdited = false;
};

class PIDocumentPropertiesSection : public PISection {
public:
    static constexpr int kSectionType = 15;
    PIDocumentPropertiesSection() : PISection(u"piDocumentProperties", false) {}
    ~PIDocumentPropertiesSection() override;

    void InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls) override;
    // Must follow InitControls. A second call destroys the earlier controller and starts one
    // without handlers or a model.
    void CreateController() override { m_controller = std::make_unique<PIDocumentPropertiesController>(this); }
    void ConnectControls() override
    {
        // Does nothing until CreateController has run.
        if (m_controller)
            m_controller->ConnectControls();
    }
    PISectionController* GetController() override { return m_controller.get(); }
    // The new section is blank: it has neither controls nor a controller until the setup calls are
    // made on it.
    PISectionP NewSection() override { return Make<PIDocumentPropertiesSection>(); }
    int GetSectionType() override { return kSectionType; }
    // Must name the same model class that the controller's SetModel casts to; with a different
    // model the cast would give null.
    int GetModelID() override { return PIDocumentModel::kModelID; }
    bool SectionSupportsSelectionType(int type) override { return DocumentSectionSupportsSelectionType(type); }

    // Public because the controller's constructor reads them. They stay null until InitControls.
    std::shared_ptr<KestoColorSwatchButton> colorSwatch;
    std::shared_ptr<UI_PictureButton_Kesto> settingsButton;
    std::shared_ptr<nubraui::controls::UI_StaticText> sizeText;
    std::shared_ptr<UI_HotTextNumber_Kesto> frameRateField, widthField, heightField;

private:
    // Declared after the controls, so it is destroyed before the section releases them.
    std::unique_ptr<PIDocumentPropertiesController> m_controller;
};

// ---------------------------------------------------------------------------
// Header: the document's title

class PIDocumentHeaderSection;

// Shows the title and keeps it current through two listeners: one for title changes of the tracked
// document, one for the unlinking of documents, which ends the tracking.
class PIDocumentHeaderController
    : public PISectionController,
      public orrin::messaging::Listener<const ::DocumentTitleChangedMessage&>,
      public orrin::messaging::Listener<const kestopro::messaging::UnlinkKsDocumentMessage&> {
public:
    explicit PIDocumentHeaderController(PIDocumentHeaderSection* section);
    ~PIDocumentHeaderController() override;

    // Empty because the header has no editable control; its updates arrive through UpdateInspector
    // and the two messages.
    void ConnectControls() override {}
    void UpdateInspector() override { PutSettingsToUI(); }
    // As in the properties controller, a model of another type is stored as null, and
    // PutSettingsToUI then returns without touching the title.
    void SetModel(PIModel* model) override { m_model = dynamic_cast<PIDocumentModel*>(model); }
    PIModel* GetModel() override { return m_model; }

    void ListenToMessage(const ::DocumentTitleChangedMessage& message) override;
    void ListenToMessage(const kestopro::messaging::UnlinkKsDocumentMessage& message) override;

    void PutSettingsToUI();
    void SyncMovieName();
    // Follows the title changes of one document at a time.
    void RegisterUnregisterDocumentTitleChanged(CSketchDoc* doc);
    CSketchDoc* GetTrackedDocument() const { return m_trackedDocument; }

private:
    PIDocumentModel* m_model = nullptr;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_title;
    // A plain pointer that does not keep the document alive. It must match the broadcaster being
    // listened to, so RegisterUnregisterDocumentTitleChanged is the one place that changes it.
    CSketchDoc* m_trackedDocument = nullptr;
};

// Differs from the properties section in its base class, PISectionHeader, and its type number; it
// shares the same model ID and selection test, so both apply to the same selections.
class PIDocumentHeaderSection : public PISectionHeader {
public:
    static constexpr int kSectionType = 16;
    PIDocumentHeaderSection() : PISectionHeader(u"piDocumentHdr") {}
    ~PIDocumentHeaderSection() override;

    void InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls) override;
    void CreateController() override { m_controller = std::make_unique<PIDocumentHeaderController>(this); }
    void ConnectControls() override
    {
        if (m_controller)
            m_controller->ConnectControls();
    }
    PISectionController* GetController() override { return m_controller.get(); }
    PISectionP NewSection() override { return Make<PIDocumentHeaderSection>(); }
    int GetSectionType() override { return kSectionType; }
    int GetModelID() override { return PIDocumentModel::kModelID; }
    bool SectionSupportsSelectionType(int type) override { return DocumentSectionSupportsSelectionType(type); }

    std::shared_ptr<UI_PictureButton_Kesto> proxyButton;
    std::shared_ptr<nubraui::controls::UI_StaticText> titleText;

private:
    std::unique_ptr<PIDocumentHeaderController> m_controller;
};

// ---------------------------------------------------------------------------
// The empty header of slot 0

class PINoneHeaderController : public PISectionController {
public:
    explicit PINoneHeaderController(PISection* section) : PISectionController(section, 0) {}
    void ConnectControls() override {}
    void UpdateInspector() override {}
    // Any model is accepted as it is, without a cast, because nothing here reads from it.
    void SetModel(PIModel* model) override { m_model = model; }
    PIModel* GetModel() override { return m_model; }

private:
    PIModel* m_model = nullptr;
};

// Fulfils the section interface with empty steps, so code that walks the sections can treat slot 0
// like the others.
class PINoneHeaderSection : public PISectionHeader {
public:
    static constexpr int kSectionType = 0;
    PINoneHeaderSection() : PISectionHeader(u"piNoneHdr") {}

    void InitControls(nubraui::ui::UI_NodeBuilder&, nubraui::ui::UI_ControlIdMap&) override {}
    // A controller is still created, so that GetController returns an object once setup is done.
    void CreateController() override { m_controller = std::make_unique<PINoneHeaderController>(this); }
    void ConnectControls() override {}
    PISectionController* GetController() override { return m_controller.get(); }
    PISectionP NewSection() override { return Make<PINoneHeaderSection>(); }
    int GetSectionType() override { return kSectionType; }
    int GetModelID() override { return PINoneModel::kModelID; }
    // False for every selection type, so no selection can match this section.
    bool SectionSupportsSelectionType(int) override { return false; }

private:
    std::unique_ptr<PINoneHeaderController> m_controller;
};

} // namespace tarvel

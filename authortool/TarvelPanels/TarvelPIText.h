// Classic text in the Properties panel: the text model (one settings record
// read from the edited text or the selected texts, with a mixed flag per
// attribute, the stored defaults of new text and every change written back
// as an undoable step), and its four sections: the header (type, instance
// name, orientation), the character section with its font menus, the
// paragraph section and the link and character limit options.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "Dodidov/source/VArovezuParms.h"
#include "TarvelPanels/TarvelPI.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "mivrel/String.h"
#include "orrin/Messaging.h"
#include "AppMessages/Messages.h"

class CPicText;
class CTextStyle;

namespace nubraui::controls {
class UI_StaticText;
class UI_TextEdit;
class UI_Popup;
} // namespace nubraui::controls

namespace tarvel {

// The preferences section of the text settings new text starts with (font,
// style, size, spacing, anti-aliasing), which the text sections and the
// custom anti-alias settings read and write.
inline constexpr const char16_t* kTextFontPanelSection = u"TextFontPanel";

class KestoColorSwatchButton;
class KestoFontNamePreviewPopup;
class KestoPreviewPopup;
class UI_HotTextNumber_Kesto;
struct UI_InteractiveControlChangedMessage;
class UI_PictureButton_Kesto;
class UI_Popup_Kesto;
class UI_TextButton_Kesto;

// ---------------------------------------------------------------------------
// The model

struct MixedState;

class PITextModel : public PIModel {
public:
    static constexpr int kModelID = 10;
    // Edit types of the steps the model makes.
    static constexpr int kEditInstanceName = 46;
    static constexpr int kEditApplyFont = 75;
    static constexpr int kEditFontSize = 76;
    static constexpr int kEditTextProperty = 87;
    static constexpr int kEditTextAttribute = 88;
    static constexpr int kEditRenderingMode = 93;
    // Text attribute numbers of the attribute steps (edit type 88).
    static constexpr int kAttrLetterSpacing = 4;
    static constexpr int kAttrIndent = 14;
    static constexpr int kAttrLeftMargin = 15;
    static constexpr int kAttrRightMargin = 16;
    static constexpr int kAttrLineSpacing = 17;

    PITextModel();
    int GetModelID() override { return kModelID; }
    int GetHelpID() override { return 0; }
    std::u16string GetHelpName() const { return u"HELPID_PI_TEXT"; }
    std::unique_ptr<PIModel> NewModel() override { return std::make_unique<PITextModel>(); }
    void UpdateModel() override { InitSettingsFromCurrentSelection(); }

    // ----- Reading
    void InitToDefaultSettings();
    void StoreDefaultSettings();
    void InitSettingsFromCurrentSelection();
    // Keeps the first 127 characters at a target player of 7 or lower.
    void SetLimitLink(const CString& url);
    void PreserveActiveText();
    void RestoreActiveText();
    // The document's target player (10 without a document).
    int TargetPlayerVersion() const;

    // ----- Changes
    // A style change of the edited text or the selected texts; `live`
    // shows it without a step of its own (inside a live drag).
    void ApplyStyle(CTextStyle& style, int mask, bool live, bool keepTyping);
    void SetEditTextFlag(int flag, bool on);
    void SetCharPosNormal();
    void SetURLOff();
    void OnOrientation();
    void OnBorder(bool on);
    void OnHTML(bool on);
    void OnDisableSelect(bool selectable);
    void OnTextType(int type);
    void OnLineType(int lineType);
    void ApplyFontStyle(CTextStyle& style, bool live, int mask);
    void OnAntiAlias(int choice);
    bool CheckPlayerVersion() const;
    void OnInstanceNameChange(const CString& name);
    void ApplyInstanceNameChanges(const CString& name);
    void DoLiveDrag(double value);
    void FinishLiveDrag(double value);
    void EndDesiredDescriptor();

    void OnAlignment();
    void OnRotation(bool on);
    void OnSubscript(bool on);
    void OnSuperscript(bool on);
    void OnAutoKern(bool on);
    // The numbers below refuse NaN and infinities (false); lengths are held
    // to the 16-bit fields of the text style.
    bool ApplyPointSize(double points, bool live, bool keepTyping);
    bool ApplyCharSpace(double twips, bool live, bool keepTyping);
    bool SetLinespacing(double points, bool live);
    bool SetIndentation(double value, bool live);
    bool SetLeftMargin(double value, bool live);
    bool SetRightMargin(double value, bool live);
    void OnTarget(const CString& target);
    void OnTextLink(const CString& url);

    // The twips per ruler unit of the active view's document (inches
    // without one) and the unit's code.
    int RulerUnitCode() const;
    static int TwipsPerUnit(int unitCode);

    // Text type and line type from and to the field flags.
    void DeriveTypes();
    void FlagsFromTextType();

    // The custom anti-aliasing dialog; replaced in tests.
    using CustomAntiAliasDialog = std::function<void(CSketchView*, PITextModel&)>;
    static void SetCustomAntiAliasDialog(CustomAntiAliasDialog dialog);

    // The first `count` characters, never ending inside a surrogate pair.
    static CString Truncated(const CString& text, int count);

    // ----- The record
    int desiredEditType = 1;
    int desiredTextAttr = -1;
    int antiAliasChoice = 0;
    double pointSize = 12;
    int16_t letterSpacing = 0;
    bool autoKern = true;
    bool italic = false;
    bool bold = false;
    bool antiAliasApplied = false;
    bool smallText = false;
    VArovezuParms antiAliasParms;
    bool mixedAntiAlias = false;
    bool mixedPointSize = false;
    bool mixedLetterSpacing = false;
    bool mixedLink = false;
    bool mixedTarget = false;
    bool mixedFontName = false;
    bool mixedMaxLength = false;
    bool mixedAutoKern = false;
    bool mixedCharPosition = false;
    bool mixedAlignment = false;
    bool mixedSelectable = false;
    bool mixedColor = false;
    bool mixedLeftMargin = false;
    bool mixedRightMargin = false;
    bool mixedIndent = false;
    bool mixedLineSpacing = false;
    bool liveDragEnabled = true;
    CString link;
    CString target;
    uint32_t fillColor = 0;
    int charPosition = 0;
    bool fillColorKnown = false;
    int lineType = 0;
    int editable = 0;
    int readOnly = 0;
    int password = 0;
    int wordWrap = 0;
    int border = 0;
    int multiline = 0;
    int disableSelect = 0;
    int html = 0;
    int selectable = 1;
    int textType = 0;
    bool mixedOrientation = false;
    bool mixedFlow = false;
    bool mixedRotation = false;
    bool hasEmbeddedChars = false;
    bool onlyDeviceFonts = false;
    int alignment = 0;
    int useDeviceFonts = 0;
    int hasMaxLength = 0;
    int maxLength = 0;
    int orientation = 0;
    int flow = 0;
    int rotation = 0;
    int fontTechnology = 1;
    CString fontName;
    CString fontStyle;
    bool stylePickPending = false;
    bool mixedFontStyle = false;
    bool showTextMenuPreview = true;
    CString fontDisplayName;
    bool keepActiveText = false;
    int indent = 0;
    int lineSpacing = 40;
    int leftMargin = 0;
    int rightMargin = 0;
    bool liveDragActive = false;
    bool textTypeChanged = true;
    std::chrono::steady_clock::time_point lastCustomAntiAliasTime;

private:
    void ReadOne(CPicText& text, bool selectionOnly);
    // One pair of the selection walk: the reference and another text.
    void ComparePair(CPicText& reference, const CTextStyle& referenceStyle, uint32_t referenceMask, CPicText& other,
                     MixedState& mixed);
    void Finish(const MixedState& mixed);
    bool ApplyLength(double value, double twipsPerUnit, int& field, int mask, bool live, const char16_t* key,
                     int16_t CTextStyle::*member);
    CDocumentPage* LivePage() const;
    // Whether a text is edited or selected (a change is then a step).
    bool HasTargets() const;

    CDocumentPage* m_livePage = nullptr;
    bool m_cursorSuppressed = false;
};

// ---------------------------------------------------------------------------
// Sections

class PITextHeaderSection;
class PITextFontSection;
class PITextFormatSection;
class PITextLinkageSection;

class PITextHeaderController : public PISectionController {
public:
    explicit PITextHeaderController(PITextHeaderSection* section);
    void ConnectControls() override;
    void UpdateInspector() override;
    void SetModel(PIModel* model) override { m_model = dynamic_cast<PITextModel*>(model); }
    PIModel* GetModel() override { return m_model; }
    virtual void ChangeToVeldspar() {}

    void PutSettingsToUI();
    void SyncInfo();
    void TextTypeControlChanged();
    void InstanceNameEditChanged();
    void OrientationControlChanged();

private:
    PITextModel* m_model = nullptr;
    std::shared_ptr<UI_Popup_Kesto> m_type;
    std::shared_ptr<UI_AutoGhostTextEdit_Kesto> m_name;
    std::shared_ptr<KestoPicturePopup> m_orientation;
};

class PITextHeaderSection : public PISectionHeader {
public:
    static constexpr int kSectionType = 29;
    PITextHeaderSection() : PISectionHeader(u"piTextHdr") {}
    ~PITextHeaderSection() override;
    void InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls) override;
    void CreateController() override { m_controller = std::make_unique<PITextHeaderController>(this); }
    void ConnectControls() override
    {
        if (m_controller)
            m_controller->ConnectControls();
    }
    PISectionController* GetController() override { return m_controller.get(); }
    PISectionP NewSection() override { return Make<PITextHeaderSection>(); }
    int GetSectionType() override { return kSectionType; }
    int GetModelID() override { return PITextModel::kModelID; }
    bool SectionSupportsSelectionType(int type) override { return type == kSelectionTypeText; }

    std::shared_ptr<UI_PictureButton_Kesto> proxyButton;
    std::shared_ptr<UI_Popup_Kesto> typePopup;
    std::shared_ptr<UI_AutoGhostTextEdit_Kesto> nameField;
    std::shared_ptr<KestoPicturePopup> orientationPopup;
    std::shared_ptr<nubraui::controls::UI_StaticText> selectionTypeText;

private:
    std::unique_ptr<PITextHeaderController> m_controller;
};

class PITextFontController : public PISectionController,
                             public orrin::messaging::Listener<const ksadocmodel::messaging::FontsChangedMessage&>,
                             public orrin::messaging::Listener<const kestopro::messaging::TextPIFontMenuUpdatedMessage&> {
public:
    explicit PITextFontController(PITextFontSection* section);
    ~PITextFontController() override;
    void ConnectControls() override;
    void UpdateInspector() override;
    void SetModel(PIModel* model) override { m_model = dynamic_cast<PITextModel*>(model); }
    PIModel* GetModel() override { return m_model; }
    void ListenToMessage(const ksadocmodel::messaging::FontsChangedMessage&) override { FontSetChanged(); }
    // A font menu is about to open: the font lists are rebuilt when stale.
    void ListenToMessage(const kestopro::messaging::TextPIFontMenuUpdatedMessage&) override { RefreshFontList(false); }

    void PutSettingsToUI();
    void ShowHideItems();
    void SetAntiAliasControl(bool mixed);
    bool OnPointSize(double points, bool live, bool keepTyping);
    bool OnCharSpace(double points, bool live, bool keepTyping);
    void OnCharacterOptions();

    // Font menus.
    void FontSetChanged();
    void RefreshFontList(bool force);
    void ValidateFontName();
    void SetFontName(const CString& name);
    void SetFontNameControl(const CString& name);
    // The missing font's own name in a menu entry "(name) family style";
    // an entry without ")" gives the rest of the text, nothing beyond it.
    static CString MissingFontName(const CString& entry);
    void SetStyleName(const CString& name);
    bool DeviceFontSelected();
    void GetFontData(CTextStyle& style);
    void OnFontName(int listValue);
    void OnStyleName();

    void PointSizeControlChanged(const UI_InteractiveControlChangedMessage& message);
    void CharSpaceControlChanged(const UI_InteractiveControlChangedMessage& message);
    void AntiAliasControlChanged(int kind);
    void ColorControlChanged(bool live);
    void FontNameControlChangedInteractively(int kind);
    // A change message of the family (or style) popup.
    void FontMenuChanged(KestoPreviewPopup& popup, int changeKind, bool family);
    void StyleNameControlChangedInteractively(int kind);

    // The font embedding warning (true: the user asked for the dialog) and
    // the embedding dialog; replaced in tests.
    using EmbeddingWarning = std::function<bool()>;
    using EmbeddingDialog = std::function<void(CSketchView*, const CString& fontName)>;
    static void SetEmbeddingHooks(EmbeddingWarning warning, EmbeddingDialog dialog);

    int pendingAntiAliasChoice = -1;
    double dragStartValue = 0;
    bool fontListRefreshForced = false;
    bool fontListStale = true;
    double sizeDragMax = 2500;
    double sizeDragMin = 8;

private:
    PITextModel* m_model = nullptr;
    PITextFontSection* m_section;
    std::shared_ptr<std::function<void()>> m_liveColor;
    // The document whose shared fonts the family menu lists.
    CSketchDoc* m_listedDocument = nullptr;
};

class PITextFontSection : public PISection {
public:
    static constexpr int kSectionType = 30;
    PITextFontSection() : PISection(u"piTextFont", false) {}
    ~PITextFontSection() override;
    void InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls) override;
    void CreateController() override { m_controller = std::make_unique<PITextFontController>(this); }
    void ConnectControls() override
    {
        if (m_controller)
            m_controller->ConnectControls();
    }
    PISectionController* GetController() override { return m_controller.get(); }
    PISectionP NewSection() override { return Make<PITextFontSection>(); }
    int GetSectionType() override { return kSectionType; }
    int GetModelID() override { return PITextModel::kModelID; }
    bool SectionSupportsSelectionType(int type) override { return type == kSelectionTypeText; }

    std::shared_ptr<KestoColorSwatchButton> colorSwatch;
    std::shared_ptr<UI_PictureButton_Kesto> subscriptButton, superscriptButton;
    std::shared_ptr<UI_Checkbox_Kesto> autoKernBox;
    std::shared_ptr<UI_Popup_Kesto> antiAliasPopup;
    std::shared_ptr<UI_HotTextNumber_Kesto> sizeField;
    std::shared_ptr<KestoFontNamePreviewPopup> familyPopup;
    std::shared_ptr<KestoFontStylePreviewPopup> stylePopup;
    std::shared_ptr<UI_TextButton_Kesto> embedButton;
    std::shared_ptr<UI_HotTextNumber_Kesto> letterSpacingField;
    std::shared_ptr<UI_PictureButton_Kesto> htmlButton, borderButton, selectableButton, rotationButton;

private:
    std::unique_ptr<PITextFontController> m_controller;
};

// The label code of a document unit code.
unsigned UnitLabelCode(int unitCode);

class PITextFormatController : public PISectionController {
public:
    explicit PITextFormatController(PITextFormatSection* section);
    void ConnectControls() override;
    void UpdateInspector() override;
    void SetModel(PIModel* model) override { m_model = dynamic_cast<PITextModel*>(model); }
    PIModel* GetModel() override { return m_model; }

    // The short label of a unit label code (0 inch, 1 point, 2 centimetre,
    // 3 millimetre, 4 pixel); empty for any other.
    static void GetUnitString(unsigned labelCode, CString& out);

    void PutSettingsToUI();
    void ShowHideItems();
    void SetAlignment(int alignment);
    void UpdateAlignControls();
    void AlignmentControlChanged(int alignment);
    void LineTypeControlChanged();
    void NumberControlChanged(int attribute, UI_HotTextNumber_Kesto& field, int phase);

private:
    PITextModel* m_model = nullptr;
    PITextFormatSection* m_section;
};

class PITextFormatSection : public PISection {
public:
    static constexpr int kSectionType = 31;
    PITextFormatSection() : PISection(u"piTextFormat", false) {}
    ~PITextFormatSection() override;
    void InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls) override;
    void CreateController() override { m_controller = std::make_unique<PITextFormatController>(this); }
    void ConnectControls() override
    {
        if (m_controller)
            m_controller->ConnectControls();
    }
    PISectionController* GetController() override { return m_controller.get(); }
    bool GetDefaultIsOpen() override { return false; }
    PISectionP NewSection() override { return Make<PITextFormatSection>(); }
    int GetSectionType() override { return kSectionType; }
    int GetModelID() override { return PITextModel::kModelID; }
    bool SectionSupportsSelectionType(int type) override { return type == kSelectionTypeText; }

    // Left, center, right, justify.
    std::shared_ptr<UI_PictureButton_Kesto> alignButtons[4];
    std::shared_ptr<UI_Popup_Kesto> lineTypePopup;
    std::shared_ptr<nubraui::controls::UI_PictureButton> indentIcon, lineSpacingIcon, leftMarginIcon, rightMarginIcon;
    std::shared_ptr<UI_HotTextNumber_Kesto> indentField, lineSpacingField, leftMarginField, rightMarginField;

private:
    std::unique_ptr<PITextFormatController> m_controller;
};

class PITextLinkageController : public PISectionController {
public:
    explicit PITextLinkageController(PITextLinkageSection* section);
    void ConnectControls() override;
    void UpdateInspector() override;
    void SetModel(PIModel* model) override { m_model = dynamic_cast<PITextModel*>(model); }
    PIModel* GetModel() override { return m_model; }

    void PutSettingsToUI();
    void ShowHideItems();
    void EnableTargetControl();
    void URLTargetControlChanged();
    void URLControlChanged();
    void MaxCharsChanged();

private:
    PITextModel* m_model = nullptr;
    PITextLinkageSection* m_section;
};

class PITextLinkageSection : public PISection {
public:
    static constexpr int kSectionType = 32;
    PITextLinkageSection() : PISection(u"piTextLinkage", false) {}
    ~PITextLinkageSection() override;
    void InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls) override;
    void CreateController() override { m_controller = std::make_unique<PITextLinkageController>(this); }
    void ConnectControls() override
    {
        if (m_controller)
            m_controller->ConnectControls();
    }
    PISectionController* GetController() override { return m_controller.get(); }
    bool GetDefaultIsOpen() override { return false; }
    PISectionP NewSection() override { return Make<PITextLinkageSection>(); }
    int GetSectionType() override { return kSectionType; }
    int GetModelID() override { return PITextModel::kModelID; }
    bool SectionSupportsSelectionType(int type) override { return type == kSelectionTypeText; }

    std::shared_ptr<nubraui::controls::UI_TextEdit> urlField;
    std::shared_ptr<nubraui::controls::UI_Popup> targetPopup;
    std::shared_ptr<nubraui::controls::UI_StaticText> linkLabel, targetLabel;
    std::shared_ptr<UI_HotTextNumber_Kesto> maxCharsField;
    std::shared_ptr<nubraui::controls::UI_StaticText> maxCharsLabel;

private:
    std::unique_ptr<PITextLinkageController> m_controller;
};

} // namespace tarvel

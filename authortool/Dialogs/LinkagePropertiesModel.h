// What the linkage dialog edits of a library item: how it is exported or
// imported for scripts and runtime sharing, its identifier, class, base
// class and sharing address. The model knows which of these the
// document's script and player versions and the item's kind let the user
// edit, proposes default names, follows the check boxes, checks the class
// names (LinkagePropertiesHelper) and on OK writes the linkage back as one
// undoable step (ApplyLinkageChanges). The bitmap, sound and symbol
// dialogs' models derive from it.
#pragma once

#include "Dialogs/DialogModel.h"

class CDocumentPage;
class CLibraryItem;
class CLinkageProps;

namespace tarvel::model {

class LinkagePropertiesModel : public ExpandableModel {
public:
    enum LinkageType { kNoLinkage = 0, kExport = 1, kImport = 2 };
    enum SymbolType { kOtherKind = 0, kClipKind = 1, kButtonKind = 2, kBitmapKind = 3, kSoundKind = 4,
                      kVideoKind = 5, kFontKind = 6 };
    // Bits of changedValues.
    enum : unsigned {
        kExportForASValue = 0x1, kExportInFrameValue = 0x2, kExportFrameLabelValue = 0x4,
        kExportSharingValue = 0x8, kImportSharingValue = 0x10, kIdentifierValue = 0x20, kClassValue = 0x40,
        kBaseClassValue = 0x80, kURLValue = 0x100, kAllValues = 0x1ff
    };
    // Bits of changedEnables, one per enabled state in their order below.
    enum : unsigned {
        kExportForASEnable = 0x1, kExportFrameEnable = 0x2, kExportSharingEnable = 0x4, kImportEnable = 0x8,
        kIdentifierEnable = 0x10, kClassEnable = 0x20, kBaseClassEnable = 0x40, kURLEnable = 0x80,
        kClassCheckEnable = 0x100, kClassEditEnable = 0x200, kBaseCheckEnable = 0x400, kBaseEditEnable = 0x800,
        kAllEnables = 0xfff
    };
    // Bits of focusRequests.
    enum : unsigned { kFocusIdentifier = 0x2, kFocusClass = 0x4, kFocusBaseClass = 0x8, kFocusURL = 0x10 };

    // Every value at its start; does not read the item (derived models
    // initialise themselves).
    explicit LinkagePropertiesModel(CSketchDoc* document);
    // The linkage dialog of `item`: reads and initialises at once.
    LinkagePropertiesModel(CSketchDoc* document, CLibraryItem* item);
    // The view's document, no item, initialised.
    explicit LinkagePropertiesModel(CSketchView* view);

    void Initialize() override;
    bool ValidateAndApply() override;
    void UpdateExpandState(bool expanded) override;
    virtual CString GetSymbolName() { return CString(); }
    virtual CLibraryItem* GetLibraryItem() const { return libraryItem; }
    virtual CDocumentPage* GetPage() const { return nullptr; }
    virtual CLinkageProps* GetLinkageProps() { return linkageProps; }
    virtual void SetLibraryItem(CLibraryItem* item);
    virtual bool IsGraphicSymbol() { return isGraphicSymbol; }

    // The base class that a symbol type implies ("kesto.display.MovieClip"
    // for movie clips); empty for 0 and unknown types.
    static CString DefaultBaseClassOf(int type);
    void InitializeDefaultBaseClass(int type);

    // Value setters: the value and its changedValues bit.
    void UpdateExportForAS(bool on);
    void UpdateExportInFrame(bool on);
    void UpdateExportSharing(bool on);
    void UpdateImportSharing(bool on);
    void UpdateClassname(const CString& name);
    void UpdateBaseClass(const CString& name);
    void UpdateURL(const CString& text);
    void UpdateAndEnableAll();

    // The reactions to the check boxes and to a change of symbol type.
    void OnSymbolExportForAS(bool checked);
    void OnSymbolExportInFrame(bool checked);
    void OnSymbolExportSharing(bool checked);
    void OnSymbolImportSharing(bool checked);
    void OnMCSymbol();
    void OnButtonSymbol();
    void OnGraphicSymbol();

    void EnableIdentifier(bool wanted);
    void EnableClassname(bool wanted);
    void EnableClassname();
    void AddDefaultIdentifier();
    void AddDefaultClassname(CString& out);
    void AddDefaultBaseClass();

    void InitializeFromLibraryItem();
    void InitializeExportFrame(int scriptVersion);
    void InitializeForExport(CLinkageProps* props, int playerVersionNow);
    void InitializeForImport(CLinkageProps* props, int scriptVersion);

    // The Check and Edit buttons of the class fields.
    void CheckClassDefinition();
    void CheckBaseClassDefinition();
    bool EditClassDefinition();
    bool EditBaseClassDefinition();

    bool ValidateAndApplyInternal() { return ValidateAndApply(); }
    // Whether the values differ from the item's linkage record (false
    // without one).
    bool SomethingChanged() const;
    // 1 export for scripts, 2 export for runtime sharing, 4 in the first
    // frame.
    unsigned char GetSymbolExportFlags() const;
    static unsigned char ExportFlagsOf(bool forScript, bool forRuntimeSharing, bool inFirstFrame);
    bool IsIdentifierEnabledForVersions() const;
    // Whether a sharing address may be written into the movie and the
    // profile (no control characters), and the message of a missing one.
    static bool IsStorableURL(const CString& text);
    static const char* NoURLMessage(bool import);
    // The document's script version (1 without one) and target player
    // version (130 without one), as the linkage rules read them.
    static int ScriptVersionOf(CSketchDoc* document);
    static int PlayerVersionOf(CSketchDoc* document);
    // The linkage type the check boxes imply.
    int ImpliedLinkageType() const;
    // The kind of a library item as the dialog tells them apart; a compiled
    // clip is a movie clip.
    static int ItemKindOf(CLibraryItem* item);

    void SetIsPlyxComponent(bool on) { isPlyxComponent = on; }
    void SetIsSpriteSubclass(bool on) { isSpriteSubclass = on; }

    CString pendingName;
    CString identifier;
    CString className;
    CString baseClass;
    CString defaultBaseClass;
    CString url;
    CString warnedClassName;
    CString exportFrameLabel;
    bool linkageAllowed = false;
    bool exportForAS = false;
    bool exportInFirstFrame = false;
    bool exportForRuntimeSharing = false;
    bool importForRuntimeSharing = false;
    bool isCompiledClip = false;
    bool isGraphicSymbol = false;
    bool isPlyxComponent = false;
    bool isSpriteSubclass = false;
    int symbolType = kOtherKind;
    int linkageType = kNoLinkage;
    int minExportPlayerVersion = 5;
    int asVersion = -1;
    int playerVersion = -1;
    bool valuesPreset = false;
    bool applyOnValidate = true;
    bool editActionPending = false;
    bool checkClassWithBase = false;
    CLibraryItem* libraryItem = nullptr;
    CLinkageProps* linkageProps = nullptr;

    // The class checks' answers (LinkagePropertiesHelper).
    CString lastCheckedClass;
    CString classLocation;
    CString lastCheckedBase;
    CString baseLocation;
    bool classInSWC = false;
    bool classInCompiledClip = false;
    bool baseInSWC = false;
    bool baseInCompiledClip = false;
    int classError = 0;
    int classKind = 0;
    int baseError = 0;
    int baseKind = 0;
    // The document's class path the answers above hold for; a change of it
    // empties them.
    CString checkedClassPath;
    bool classPathKnown = false;

    bool exportForASEnabled = false;
    bool exportFrameEnabled = false;
    bool exportSharingEnabled = false;
    bool importEnabled = false;
    bool identifierEnabled = false;
    bool classEnabled = false;
    bool baseClassEnabled = false;
    bool urlEnabled = false;
    bool classCheckEnabled = false;
    bool classEditEnabled = false;
    bool baseCheckEnabled = false;
    bool baseEditEnabled = false;

    unsigned changedValues = 0;
    unsigned changedEnables = 0;
    unsigned focusRequests = 0;

protected:
    // The symbol dialogs' model: the values of `item`'s linkage as they
    // are stored, without the dialog's enabling rules.
    LinkagePropertiesModel(CSketchDoc* document, CSketchView* view, CLibraryItem* item);
    void LoadLinkage(CLibraryItem* item);
    // Sets an enabled state and its changedEnables bit.
    void SetEnabled(bool& state, unsigned bit, bool on);
    void SetExportForAS(bool on);
    void SetExportInFrame(bool on);
    void SetExportSharing(bool on);
    void SetImportSharing(bool on);
    void SetIdentifier(const CString& text);
    void SetClassname(const CString& text);
    void SetBaseClass(const CString& text);
    void SetURL(const CString& text);
    int ScriptVersion() const;
    int PlayerVersion() const;
    // The record's URL for an import: empty when it is the document's own.
    CString ImportURLOf(const CLinkageProps* props) const;
    CString DocumentExportURL() const;
};

} // namespace tarvel::model

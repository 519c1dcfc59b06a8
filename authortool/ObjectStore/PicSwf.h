// CPicSwf: a compiled clip item (CSwfPage) placed on a frame.
//
// The instance carries its own 2D matrix, an instance name and component
// parameters, an attached script, accessibility data, a connection end,
// filters, colour effect, blend mode and bitmap caching. The classic
// renderer draws it as the outline of its bounds; the live stage runs the
// item's compiled movie. The item lists its instances: Attach and Detach
// keep that list; the instance holds no reference on the item.
//
// Undo: the instance opens no transaction. Every setter records the
// instance's state into the open one (SaveUndo), at most once per
// transaction.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "History/Undo.h"
#include "ObjectStore/ActionContainer.h"
#include "ObjectStore/Connection.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/PicObj.h"
#include "Components/ComponentDefinition.h"
#include "Components/PropertyInstance.h"
#include "Panels/AccessibleInfo.h"
#include "mivrel/String.h"

class CMovieContext;
class CPersistentData;
class CPicSwfUndoItem;
class CSwfPage;
class ScriptRecorder;
struct DrawContext;
namespace wadr {
class CXKAccessAttribGroup;
}

// The record schemas of a compiled clip instance by document version:
// nothing is stored for version 6, version 7 stores schema 6, 8 and later 7.
namespace ksaschemas {
inline constexpr KsaSchemaVersion kPicSwf[] = {{0, 6}, {1, 7}, {2, 7}, {3, 7}, {4, 7}, {5, 7}, {6, 7}, {7, 8}};
}  // namespace ksaschemas

class CPicSwf : public CPicObj,
                public CActionContainer,
                public CAccessibleInfo,
                public ConnectionAcceptor,
                public GraphicEffectInstance
{
    DECLARE_SERIAL(CPicSwf)
public:
    // The property-inspector page of compiled clip instances.
    static constexpr int kPIID = 6;
    // What invalidation and update areas add around the bounds (twips).
    static constexpr SCOORD kInvalidateMargin = 1000;

    // Detached, without an item.
    CPicSwf();
    ~CPicSwf() override;

    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    CPicSwf* GetCPicSwfPtr() override { return this; }
    using IAcceptVisitor::GetCPicSwfPtr;

    // ----- Fixed answers -----------------------------------------------------
    bool IsPicSwf() const override { return true; }
    bool IsActionContainerPicSwf() const override { return true; }
    bool IsTweenable() override { return true; }
    bool IsLivePreview() const override { return true; }
    bool WantStageInteraction() const { return true; }
    bool WantsInitialClick() const { return false; }
    bool HasFilterInside() override { return false; }
    bool HasHiddenLayer() override { return false; }
    void ClearHiddenLayerBitMap() override {}
    bool GetSerializeWarning(int version, CStringArray& warnings) override { return false; }
    bool ObjSupportsPersistentData() const override { return true; }
    // Sets the component state (2 for a component item, else 1) first.
    int GetPIID() override;
    CLibraryItem* FindInLibrary() override;

    // ----- The item ------------------------------------------------------------
    // Binds to `item` and joins its instance list; no undo.
    void Attach(CSwfPage* item);
    // Saves undo, leaves the item's list and unloads the live-stage displays.
    void Detach();
    CSwfPage* GetSwfPage() const { return m_item; }

    // ----- Name, parameters, script --------------------------------------------
    bool CanHaveInstanceName() override { return true; }
    void GetPIInstanceName(CString& name) override { name = m_propertyInstance.m_instanceName; }
    // Both save undo.
    void SetPIInstanceName(const CString& name) override;
    void SetName(const CString& name) { SetPIInstanceName(name); }
    const CString& GetInstanceName() const { return m_propertyInstance.m_instanceName; }
    CPropertyInstance& GetPropertyInstance() { return m_propertyInstance; }
    const CPropertyInstance& GetPropertyInstance() const { return m_propertyInstance; }
    // The instance's parameter list (the component record's), kept in its
    // binary record and in the document folder (property 27).
    CUserProps& GetUserProps() { return m_propertyInstance.m_instanceProps; }
    const CUserProps& GetUserProps() const { return m_propertyInstance.m_instanceProps; }
    // Whether the instance carries component parameters.
    bool HasParameters() const;
    CActionContainer& Actions() { return *this; }
    CAccessibleInfo* GetCAccessibleInfo() override { return this; }

    // ----- Tree -----------------------------------------------------------------
    // The item announces a change of its usage.
    void SetParent(CPicObj* parent) override;
    // Handed to the document's list of objects to delete when the item
    // belongs to a document; destroyed at once otherwise.
    void OnDelete() override;
    // Drops the data bindings, then the object's clear.
    void Clear() override;
    CPersistentData* GetPersistentData() const override { return m_persistentData.get(); }
    void SetPersistentData(CPersistentData* data) override;

    // ----- Bounds, hits and drawing -------------------------------------------
    void GetBounds(CPicBounds* bounds, bool noCenters = false, bool allLayers = true) override;
    void GetEffectBounds(CPicBounds* bounds, MATRIX* matrix) override;
    void GetPerspectiveBounds(CPicBounds* bounds, Matrix3D* matrix, SPOINT* corners) override;
    void GetRawBounds(CPicBounds* bounds) override;
    // The outline of the bounds in opaque black, the selection feedback and
    // the tab-order label; nothing without an item.
    void Draw(CDraw* draw) override;
    // With mode bit 1 and a relative tab index, a handle at corner 3 of the
    // bounds coded (index << 16) | 0x90.
    void DrawTabIndexLabel(CDraw* draw, int mode);
    void DrawMovie(IMovieBuilder* builder) override;
    void Invalidate(int kind) override;
    void InvalidateAdjustBounds(SRECT& rect) override;
    void CalcUpdateSelf() override;
    bool HitTest(CPicHitTest* probe) override;
    int PathCompare(PATH* path, int frame, bool flag) override;

    // ----- Matrix ---------------------------------------------------------------
    int GetMatrix(MATRIX* matrix) override;
    // A plain copy; no undo.
    int SetMatrix(MATRIX* matrix) override;
    // The target of a motion tween hands the change to its tween; otherwise
    // undoable, with the transform queued for the live stage once.
    void Transform(MATRIX* matrix, bool convert = false, bool a = false, bool b = false) override;
    void PreTransform(MATRIX* matrix) override;

    // ----- Movie export ----------------------------------------------------------
    // Both have the same item.
    static bool PagesEqualForExport(CMovieContext* context, CPicSwf* a, CPicSwf* b);
    // The same item, parameters and script, and either one page or no
    // scene-sensitive goto in `a`.
    static bool EqualForExport(CMovieContext* context, CPicSwf* a, CPicSwf* b);
    // A go-to of the script that depends on the scene it runs in.
    bool ContainsSceneSensitiveActions();
    void AddScriptExporters(IMovieBuilder* builder) override;
    // The accessibility script of a named instance.
    void PublishAccessibilityInfo(IAccessibilityMovieOutput* output) override;
    CString GetAccessibilityScript(int scriptVersion) override;

    // ----- Records ----------------------------------------------------------------
    void Serialize(CArchive& ar) override;
    bool AllowSerialize(CArchive& ar) override;
    // Nothing without an item. Throws the integer 1 for an item without a
    // library path or a filter that cannot be written, the writer's record on
    // a fatal answer.
    void WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile* file, int index) override;
    // The element's values (after the reader made and attached the
    // instance). A connection text other than 36 characters is ignored.
    void ReadXKS(const char* name, bool locked, const wadr::CXKAccessAttribGroup* accessibility, bool selected,
                 bool secondLock, bool cacheAsBitmap, const char* guid, int uniqueId, int blendMode, bool visible);
    // What the element's children carried: the parameter text (property 8)
    // and the parameter list (property 27, sorted), both UTF-8. False when
    // the list's XML could not be read (the list stays as it was).
    bool ReadXKSParameters(const std::string& parameterText, const std::string& parametersXml);
    // Inside a paste into another document: binds to the paste's item for
    // the source item and makes the target's package cache know it.
    bool SwapMedia(CDocumentModel* doc, bool flag) override;

    // ----- Live stage ---------------------------------------------------------------
    int stageType() const { return 4; }
    uint32_t stageSymbolBehavior() const { return 0xFFFFFFFFu; }
    // The relative tab index the label shows (0 when labels are off).
    int stageFrameType();
    // A script object of "kesto.display.Sprite" shown through a display leaf.
    StageDisplayObject* CreateDisplayObject(DrawContext* ctx) override;
    // Loads the item's live-preview movie into the display at the size of
    // the item's bounds, then updates it.
    void LoadDisplayObject(StageDisplayObject* display, DrawContext* ctx) override;
    void UpdateDisplayObject(StageDisplayObject* display, DrawContext* ctx) override;
    void stageUpdateTabOrderMode(std::vector<CPicObj*>& seen) override;
    void stageUpdateTabOrderModeImpl() override;
    void TabOrderHasChanged() override { stageUpdateTabOrderModeImpl(); }
    bool UpdateSelf(IStagePlayer* player) override;
    // Selected, framed round its box with its centre of rotation and its
    // registration cross, as the renderer marks it.
    bool PrepareSelectionFeedback(StageDisplayObject* display) override;
    void UnloadDisplayObject();
    void RemoveFromStage();
    const std::vector<StageDisplayObject*>& DisplayObjects() const { return m_displays; }
    // Drawn on the stage as a display of its own that plays the item's
    // live-preview movie; its displays leave with the parent's.
    StageDisplayObject* stageDrawImpl(DrawContext* ctx, bool withChildren) override;
    bool ClearStage(int64_t parentId, IStagePlayer* player) override;
    void ReleaseStagePlayerDisplayObjs(IStagePlayer* player) override;

    // ----- Undo ---------------------------------------------------------------------
    using CPicObj::SaveUndo;
    // Records matrix, item, name, parameters and graphic effect state once
    // per transaction.
    void SaveUndo();
    void SaveOwnerUndo() override { SaveUndo(); }

    static const KsaSchemaTable verArray;

    MATRIX matrix;

private:
    friend class CPicSwfUndoItem;

    // The item's movie rectangle through `m` (none: untransformed); false
    // without an item or with an empty rectangle.
    bool ItemRect(const MATRIX* m, SRECT* out) const;
    // The tab index label the live stage shows for a display.
    void UpdateTabLabel(StageDisplayObject* display);
    // Applies blend, filters, caching and colour of the direct state.
    void ApplyDirectState(StageDisplayObject* display, DrawContext* ctx);
    void UnloadDisplays();

    CSwfPage* m_item = nullptr;
    // The instance name and parameters.
    CPropertyInstance m_propertyInstance{this};
    unsigned m_undoId = 0;
    std::unique_ptr<CPersistentData> m_persistentData;
    std::vector<StageDisplayObject*> m_displays;
};

// Restores an instance's matrix, item, name, parameters and graphic effect
// state.
class CPicSwfUndoItem : public CUndoItem, public GraphicEffectInstanceUndoItem
{
public:
    explicit CPicSwfUndoItem(CPicSwf* object);
    void Apply() override;

private:
    CPicSwf* m_object;
    MATRIX m_matrix;
    CSwfPage* m_item;
    // The name and parameters.
    CPropertyInstance m_parameters;
};

// The item's movie rectangle added to `bounds`; false (bounds empty) when
// the item's pending package fails to load.
bool SafeItemBounds(CSwfPage* item, SRECT* bounds);

// The document's published movie path: the SWF file name of its publish
// settings, completed for the document's folder; empty without a document
// or for an unsaved one. The publish settings stand above the object tree:
// the application installs the reading of them (SetSwfPathProc) when it
// makes its first document; without it the path is empty.
void GetSwfPath(CDocumentModel* doc, CString& out);
using SwfPathProc = void (*)(CDocumentModel* doc, CString& out);
void SetSwfPathProc(SwfPathProc proc);

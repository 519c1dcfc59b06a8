// CPicSymbol: a placed instance of a symbol of the document's library.
//
// The instance refers to its library page (a CDocumentPage, whose timeline
// it shows) by pointer and by the page's document-wide number; the page keeps
// the list of its instances and every attached instance holds one reference
// on it. At each frame of its parent the instance shows one frame of the
// symbol's timeline (the frame rule, CalcFrameNum). It carries a colour
// effect and the graphic effect settings, a 2D and a 3D matrix
// (ThreeDInstance), a connection end, optional persistent data, and stores
// itself in both document formats. The class itself is the graphic
// instance; movie clip and button instances derive from it.
//
// Undo: the instance opens no transaction. Every setter records the
// instance's state into the open one (SaveUndo), at most once per
// transaction.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ObjectStore/ActionContainer.h"
#include "ObjectStore/ColorEffect.h"
#include "ObjectStore/Connection.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/PicObj.h"
#include "Panels/AccessibleInfo.h"
#include "ObjectStore/ThreeDInstance.h"
#include "Components/PropertyInstance.h"
#include "History/Undo.h"
#include "mivrel/String.h"

class CBetweenInfo;
class CPicFrame;
class CPicPage;
class ScriptExporterFactory;
struct CDrawState;
class CPicSymbolUndoItem;
class CPersistentData;
class CPicEffect;
namespace wadr {
class CKSMatrix3D;
class CKSReal;
class CXKAccessAttribGroup;
}

// One element of an instance's symbol mode list: two integers that the
// instance only stores.
struct CGraphicSymMode
{
    int32_t first = 0;
    int32_t second = 0;
    bool operator==(const CGraphicSymMode&) const = default;
};

class CPicSymbol : public CPicObj, public ThreeDInstance, public GraphicEffectInstance, public ConnectionAcceptor
{
    DECLARE_SERIAL(CPicSymbol)
public:
    // Loop modes.
    enum LoopMode : int { kLoop = 0, kPlayOnce = 1, kSingleFrame = 2 };
    // The property-inspector page of instances.
    static constexpr int kPIID = 6;
    // The symbol kind of an armature page.
    static constexpr int kArmatureSymbolType = 5;

    // Detached; with recordUndo the instance is recorded as created in the
    // open undo transaction.
    explicit CPicSymbol(bool recordUndo = true);
    ~CPicSymbol() override;

    // Identity.
    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    CPicSymbol* GetCPicSymbolPtr() override { return this; }
    using IAcceptVisitor::GetCPicSymbolPtr;
    bool IsPicSymbol() const override { return true; }
    // A movie clip instance also notes whether the Properties panel shows
    // it as a component instance.
    int GetPIID() override;
    int stageType() const { return 4; }
    // 0 graphic, 1 button, 2 movie clip: the kind the instance was placed
    // as (buttons and movie clips have no classes of their own yet).
    virtual int GetBehavior() const { return m_behavior; }
    // Another kind is ignored; a graphic keeps no instance name.
    void SetBehavior(int behavior);
    // The instance name of a button or movie clip (empty for graphics).
    const CString& GetInstanceName() const { return m_instanceName; }
    // Recorded for undo; ignored for a graphic.
    void SetInstanceName(const CString& name);
    bool CanHaveInstanceName() override { return GetBehavior() != 0; }
    // Movie clip and button instances answer the predicates of their kinds.
    bool IsPicSprite() const override { return GetBehavior() == 2; }
    bool IsPicButton() const override { return GetBehavior() == 1; }
    // Whether a button tracks as a menu item (false for other kinds).
    bool GetTrackAsMenu() const { return m_trackAsMenu; }
    // Recorded for undo; ignored for other kinds than buttons.
    void SetTrackAsMenu(bool on);
    // The state a button instance shows on the stage while live buttons are
    // on: 0 up, 1 over, 2 down (the symbol's frames 0-2; frame 3 is its hit
    // area). Not saved.
    int GetButtonState() const { return m_buttonState; }
    void SetButtonState(int state) { m_buttonState = state; }
    // value * from / to rounded half away from zero, in 64 bits: percent
    // to multiplier with (percent, 256, 100), back with (multiplier, 100, 256).
    static int CalcXFormVal(int value, int from, int to) { return CalculateXFormValHelper(value, from, to); }
    // Whether the instance may be drawn from its cached bitmap (off while
    // a panel drags a value of it); marks the bitmap for rebuilding and the
    // instance changed on the live stage. Answers the argument.
    bool OverrideSymbolBitmap(bool useBitmap) override;
    void GetPIInstanceName(CString& name) override { name = m_instanceName; }
    void SetPIInstanceName(const CString& name) override { SetInstanceName(name); }
    // The instance's accessibility record, made on first use (the document
    // folder keeps it; the binary record does not carry it yet).
    CAccessibleInfo* GetCAccessibleInfo() override;
    bool HasAccessibilityRecord() const { return m_accessibility != nullptr; }
    // A named movie clip or button instance publishes the script that sets
    // its accessibility properties (nothing for a record left at its
    // defaults, an unnamed instance or a graphic).
    void PublishAccessibilityInfo(IAccessibilityMovieOutput* output);
    // The same settings as the ActionScript text that sets them at run time
    // (for the script version given); empty in the same cases.
    CString GetAccessibilityScript(int scriptVersion) const;
    // Whether a double click (and Edit in Place) edits the symbol in place
    // rather than opening it on its own timeline. Never with a 3D matrix. A
    // movie clip is not edited in place where the stage shows something other
    // than its timeline as placed: a matrix that only scales while the stage
    // draws the symbol through its nine-slice grid, or a component with a
    // live preview movie while its document shows live previews.
    virtual bool CanEditScale9InPlace();
    virtual int GetTabOrderIndex() { return 0; }
    // Sets the changed counter (the live stage counts it down).
    void SetChanged(unsigned long value) override { m_changed = value; }
    unsigned long GetChanged() const { return m_changed; }
    virtual bool Is3DTweenable() { return m_3DTweenable && !(m_objectBits & 8); }
    // Live-stage contents; redrawn by the stage subsystem.
    // Every display object's contents drawn again at the frame it shows
    // (those left out of contents redraws excepted).
    void stageRedrawSymbolGuts() override;
    // On the live stage: a display object per parent holding the symbol's
    // timeline at the frame the instance shows (drawn again only when that
    // frame, the outline mode or a forced drawing asks for it), placed by
    // the instance matrix with its filters, colour effect and blend mode; a
    // missing symbol shows the broken-symbol look.
    StageDisplayObject* stageDrawImpl(DrawContext* ctx, bool withChildren) override;
    // A sprite in a leaf display object of the instance, selectable when the
    // context draws a view and none of its flags 0x16 is set.
    StageDisplayObject* CreateDisplayObject(DrawContext* ctx) override;
    bool ClearStage(int64_t parentId, IStagePlayer* player) override;
    // -1 when the symbol's first frame is empty, else 0; the symbol's frame
    // count (0 without a symbol).
    int stageStartPosition();
    int stageEndPosition();
    // The symbol's nine-slice grid kept at least a twip inside the
    // timeline's raw bounds on every side; false (empty) without a grid.
    bool stageScale9Grid(SRECT& grid);
    void GetStageMatrix(MATRIX& m);
    // One display object brought up to date: filters, colour, bitmap cache,
    // placement (a tween's in-between state unless plainly placed),
    // blend mode, visibility, nine-slice grid and tab label.
    void UpdateDisplayObject(StageDisplayObject* display, DrawContext* ctx) override;
    // Every display object placed again, its selection shown again.
    void UpdateDisplayMatrix(bool) override;
    // Every display object: its contents drawn again when the frame it
    // shows changed (or it shows the exported bitmap), then updated; the
    // changed counter counts down.
    bool UpdateSelf(IStagePlayer* player) override;
    // The selection rectangle, registration cross and centre on a selected
    // instance's display object in a view; else the selection hidden.
    bool PrepareSelectionFeedback(StageDisplayObject* display) override;
    void stageRedrawSymbolGuts(StageDisplayObject* display);
    // -1 while the library page's live preview has a movie, else the kind.
    int stageSymbolBehavior();
    // A component whose library page's live preview movie has a SWF: the
    // stage sizes it as that movie is shown.
    bool IsLivePreview() const override;
    int stageSymbolMode() override { return m_loopMode; }
    int stageFrameOffset() override { return m_firstFrame; }
    // The symbol's timeline.
    CPicObj* stageMotionPath() override;
    // The exported bitmap's object while the stage shows it, else null.
    CPicObj* stageFrameForFrameNumber(int frame);
    // The bounds over the frame (-1: all frames): with their 3D placement
    // for an instance placed in 3D, in a 3D motion tween or shown as its
    // bitmap; `is3D` set when only the contents are in 3D; else the raw
    // bounds.
    SRECT& GetSelectionBounds(long frame, SRECT& rect, bool& is3D) override;
    // The registration cross, and the centre of rotation or (with a 3D
    // translation axis, outside the 3D transform modes) the axis.
    void DrawStageSelectionDecorators(StageDisplayObject* display, const SRECT& rect);
    // The box the renderer frames the selected instance with, in its
    // parent's space: the symbol's bounds at `shownFrame` round where the
    // instance shows (a 3D one as it is drawn).
    SRECT DrawnSelectionRect(int shownFrame);
    // A 3D instance's frame when its parent lies in the root's space
    // through `toRoot`: round its symbol's bounds at `shownFrame` projected
    // there, as the stage projects it (in the parent's space). Empty without
    // a stage, where a corner is not seen or where one lies at or behind the
    // eye (the stage draws nothing of it).
    SRECT FramedWithin(int shownFrame, const MATRIX& toRoot);
    // A 3D instance's marks when its parent lies in the root's space through
    // `toRoot`: its 3D centre (where its axes start) into `centre` and its
    // origin into `registration`, projected there as the stage projects the
    // instance (in the parent's space); false, leaving both, without a stage.
    // A point at or behind the eye is left as it is.
    bool MarksWithin(const MATRIX& toRoot, SPOINT& centre, SPOINT& registration);
    // Every display object drawn afresh next time, its contents cleared,
    // then the display objects leave the stage.
    void RemoveFromStage();
    // The exported bitmap switched on or off: the contents go and are drawn
    // again the new way.
    void SwitchedToBitmapObject() override;
    // With a 3D placement (of the instance, or anywhere inside): marked
    // changed and invalidated, the contents told too; whether it had 3D.
    void Invalidate3DChildren() override;
    bool Invalidate3DMovie() override;
    // The instance's own change also repaints the registration cross and
    // the transformation point drawn over it: the update collected takes
    // them when it has an area, and an instance whose first frame is empty
    // (it shows nothing else) takes them with every change. The live stage
    // hears of every invalidation.
    void Invalidate(int kind) override;
    void CalcUpdateSelf() override;
    // The registration point's square (100 twips each side) and, when set,
    // the transformation point's (40 twips each side) added to the update.
    void AddRegAndCenterToSelfUpdate();
    // With 3D inside, the player (this one or the instance's) draws 3D
    // bounds; `deep` passes it on to the instances inside.
    void Select3DMovieBound(IStagePlayer* player, bool selected, bool deep);
    // Once per walk: the symbol's objects' tab labels, then the instance's
    // own at its bounds for the frame each display object shows.
    void stageUpdateTabOrderMode(std::vector<CPicObj*>& seen) override;
    void stageUpdateTabOrderModeImpl() override;

    // ----- Library link.
    // Links to `page` (callers detach first); with or without a page the
    // first-frame-empty cache is reset and the instance invalidated.
    virtual void Attach(CDocumentPage* page);
    // Records undo and unlinks from the library page.
    virtual void Detach();
    CDocumentPage* GetLibraryPage() const { return m_page; }
    // A movie clip of a movie-clip item that is a component.
    bool IsComponent() const override;
    uint32_t GetLibraryPageId() const { return m_pageId; }
    // The library page's timeline, or null.
    CPicPage* Symbol() const;
    CPicObj* GetInPlaceEditObject() override;
    CLibraryItem* FindInLibrary() override;
    // The library page of the first ancestor that is a timeline.
    CDocumentPage* RefPage() const;
    bool InPlaceEditable() override;
    bool IsIKContainer() override;
    bool IsTweenable() override { return !(m_objectBits & 8); }
    virtual void DoDoubleClick() {}
    void SetParent(CPicObj* parent) override;
    void Orphan() override;
    void OnDelete() override;
    bool CheckCycle(CDocumentPage* page) override;
    bool GetObjectsInTree(CObArray* objects) override;
    void SelectLibraryItemsUsedInTree(TVectorOfLibraryItems* items, TVectorOfLibraryFolders* folders,
                                      const TLibraryItemID& id) override;
    // The symbol's content changed: the cached answers and bitmaps are
    // dropped, the instance invalidated (with the changed area of the
    // symbol, when given, in its place) and the parent told; a selected
    // instance shows its selection again.
    void SymbolChanged(const CPicUpdate* changed = nullptr);

    // The page's instance list (maintained by the page); the link back makes
    // removal from a long list cheap.
    CPicSymbol* m_nextInstance = nullptr;
    CPicSymbol* m_prevInstance = nullptr;
    // Set by the page when it links or unlinks the instance.
    void SetLibraryPageLink(CDocumentPage* page) { m_page = page; }

    // ----- Frame and loop.
    int GetSymMode() const { return m_loopMode; }
    void SetSymMode(int mode);
    int GetFrameOffset() const { return m_firstFrame; }
    // Clamped to the symbol's last frame unless the instance's keyframe is a
    // motion tween span or a classic tween.
    void SetFrameOffset(int first);
    // The frame of the symbol shown at parent frame f (counted from the
    // instance's keyframe).
    int CalcFrameNum(int parentFrame) override;
    // Whether frame 0 of the symbol is empty (cached).
    bool FirstFrameEmpty();
    // The next parent frame at which the instance looks different; 16000
    // for never.
    int NextChange(int frame) override;

    // ----- Colour effect and graphic effect record.
    // 0 none, 1 cache as bitmap, 2 export as bitmap.
    uint16_t GetEffectWord() const { return m_effectWord; }
    bool GetDoubleClickEdit() const { return m_doubleClickEdit; }
    void SetDoubleClickEdit(bool on) { m_doubleClickEdit = on; }
    const std::vector<CGraphicSymMode>& GetSymbolModes() const { return m_symModes; }
    void SetSymbolModes(std::vector<CGraphicSymMode> modes) { m_symModes = std::move(modes); }
    bool IsSymbolAutoGenerated() const { return m_autoGenerated; }
    void SetSymbolAutoGeneratedState(bool on) { m_autoGenerated = on; }

    // ----- Persistent data.
    // The timeline effect of an older binary document: the instance owns
    // it from here on (an earlier one is deleted); false for null.
    bool AddEffect(CPicEffect* effect);
    CPicEffect* GetEffect() const { return m_timelineEffect.get(); }
    // An instance put in this one's place shows the same timeline effect;
    // both keep it, so undoing the replacement brings this one back whole.
    void ShareEffectWith(CPicSymbol* other) const { other->m_timelineEffect = m_timelineEffect; }
    CPersistentData* GetPersistentData() const override { return m_persistentData.get(); }
    void SetPersistentData(CPersistentData* data) override;
    bool ObjSupportsPersistentData() const override { return true; }

    // ----- Undo.
    using CPicObj::SaveUndo;
    // Records the instance into the open transaction once.
    void SaveUndo();
    // The effect settings' undo is the instance's own.
    void SaveOwnerUndo() override { SaveUndo(); }
    // The cached perspective bounds are dropped.
    void ClearPerspectiveCache() { m_perspectiveKeyValid = false; }

    // ----- Stored forms (PicSymbolRecord.cpp).
    void Serialize(CArchive& ar) override;
    static void SerializeCString(CArchive& ar, int schema, CString& text);
    bool GetSerializeWarning(int version, CStringArray& warnings) override;
    // Writes the instance element; `frame` picks the tween frame whose
    // matrix is written while copying (-1: the current one). Throws the
    // integer 1 when the library path cannot be made, the writer's record on
    // a fatal answer.
    void WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile* file, int frame) override;
    bool WriteXKSInstance(wadr::IXKSHandler* handler, wadr::CXKSFile* file, int frame);
    // The values of a read element.
    void ReadXKS(bool objectFlagBit1, int blendMode, bool cacheAsBitmap, const wadr::CKSMatrix3D* matrix3D,
                 const wadr::CKSReal& rotX, const wadr::CKSReal& rotY, const wadr::CKSReal& rotZ,
                 const wadr::CKSReal& centreX, const wadr::CKSReal& centreY, const wadr::CKSReal& centreZ,
                 const wadr::CXKAccessAttribGroup* accessibility, int loop, unsigned firstFrame, bool trackAsMenu,
                 bool doubleClickEdit, const char* firstValues, const char* secondValues, bool selected,
                 bool objectFlagBit2, const char* connectionId);
    // The same values for a component instance's element, with the
    // component's unique id, which a movie clip instance keeps.
    void ReadXKSForComponent(bool objectFlagBit1, int blendMode, bool cacheAsBitmap,
                             const wadr::CKSMatrix3D* matrix3D, const wadr::CKSReal& rotX, const wadr::CKSReal& rotY,
                             const wadr::CKSReal& rotZ, const wadr::CKSReal& centreX, const wadr::CKSReal& centreY,
                             const wadr::CKSReal& centreZ, const wadr::CXKAccessAttribGroup* accessibility, int loop,
                             unsigned firstFrame, bool trackAsMenu, bool doubleClickEdit, const char* firstValues,
                             const char* secondValues, bool selected, bool objectFlagBit2, const char* connectionId,
                             int uniqueId);
    // A component instance element's text (property 8) and parameter
    // values (property 27, properties XML); false when the XML is not
    // well-formed (the values stay as they were). Movie clips only.
    bool ReadXKSComponentParameters(const std::string& instanceText, const std::string& parametersXml);
    // The component instance's unique id; graphic instances keep none.
    void SetComponentUniqueId(int uniqueId) { m_propertyInstance.SetUniqueId(static_cast<unsigned>(uniqueId)); }
    bool SwapMedia(CDocumentModel* doc, bool flag) override;
    // Puts `replacement` (new, detached) in this instance's place inside the
    // open undo transaction: it takes the matrix, 3D matrix, transformation
    // point, bitmap caching and export settings, blend mode, filters, colour
    // effect and symbol, goes next to this instance in its container and is
    // selected when this one was; this instance is cleared. False (nothing
    // changed) without a container or for itself.
    bool ReplaceWith(CPicSymbol* replacement);

    // ----- 3D.
    bool HasMatrix3D() override { return HasMatrix3DImpl(); }
    void SetMatrix3D(const Matrix3D& matrix, bool markCentre) override;
    // Placed in 3D, false where its origin lies at or behind the eye.
    bool GetRegistrationPt(SPOINT* point, bool flag) override;

    // ----- Matrix.
    int GetMatrix(MATRIX* matrix) override;
    int SetMatrix(MATRIX* matrix) override;
    // Undoable: the placement (and the stored transformation point) follow
    // `matrix`.
    void Transform(MATRIX* matrix, bool a = false, bool b = false, bool c = false) override;

    // ----- Drawing, bounds and hit testing (PicSymbolDraw.cpp).
    void Draw(CDraw* draw) override;
    // Draws the instance through its effect bitmap (remade when dirty, or
    // for another placement or frame); false when the contents are to be
    // drawn as they are. `state` holds the context before the instance's
    // matrix.
    bool DrawFilterBitmap(CDraw* draw, CDrawState* state);
    // An instance whose plane is turned in depth, drawn in the live stage's
    // perspective (`local`: its shown frame's bounds); false when it cannot
    // be (no live stage or renderer, a clip being defined).
    bool DrawTurnedPlane(CDraw* draw, const SRECT& local);
    // The symbol's timeline under the instance's matrix.
    void DrawOwnerUnfiltered(CDraw* draw) override;
    void DrawMovie(IMovieBuilder* builder) override;
    // A button or movie clip instance: one placement of its own character,
    // or its timeline in place where the movie cannot hold the character.
    void DrawMovieAsCharacter(IMovieBuilder* builder);
    void AddScriptExporters(IMovieBuilder* builder) override;
    void GetBounds(CPicBounds* bounds, bool withEffects = false, bool allLayers = true) override;
    void GetEffectBounds(CPicBounds* bounds, MATRIX* matrix) override;
    void GetPerspectiveBounds(CPicBounds* bounds, Matrix3D* matrix, SPOINT* corners) override;
    bool Get3DBoundByStagePlayer(CPicBounds* bounds);
    void GetRawBounds(CPicBounds* bounds) override;
    bool Has3DInside(bool useDocument, bool flag) override;
    bool HasFilterInside() override;
    bool HasHiddenLayer() override;
    void ClearHiddenLayerBitMap() override;
    bool HitTest(CPicHitTest* probe) override;
    int PathCompare(PATH* path, int frame, bool flag) override;
    void Snap(SnapRecord* record) override;
    void GetCenter(SPOINT* point) override;
    void ResetCenter() override;

    // The schemas of the record.
    static const KsaSchemaTable verArray;
    static constexpr uint8_t m_UnicodeKSAVersion = 13;
    // Older documents stored button and movie clip instances under class
    // records of their own ("CPicButton", "CPicSprite"): the instance record
    // followed by the kind's record. An object read under one of them is an
    // instance of that kind. Never written: instances are stored as
    // CPicSymbol records naming their kind.
    static const CRuntimeClass* ButtonRecordClass();
    static const CRuntimeClass* ClipRecordClass();
    // The schemas of those records (the instance name's form follows them).
    static const KsaSchemaTable buttonVerArray;
    static constexpr uint8_t m_buttonUnicodeKSAVersion = 11;
    static const KsaSchemaTable clipVerArray;
    static constexpr uint8_t m_clipUnicodeKSAVersion = 7;

    // The factory of the motion script exporter, which instances with a 3D
    // matrix register with the movie builder; installed by the script
    // export subsystem (null until then).
    static inline ScriptExporterFactory* s_motionExporterFactory = nullptr;
    static ScriptExporterFactory* MotionScriptExporterFactory();
    // The flag a record marked for the motion export carries.
    static constexpr int kMotionExportFlag = 0x10;
    // How often the perspective bounds were computed rather than taken from
    // the cache.
    int GetPerspectiveComputations() const { return m_perspectiveComputations; }
    // Replaces the instance by what its symbol shows at the parent frame
    // `frame` (PicSymbolBreakApart.cpp): a copy of each layer's content,
    // placed by the instance's matrix, broken apart in front of it. Nothing
    // for the query frame -32000 or without a symbol; always 1.
    int BreakApart(int frame, ksadocmodel::IBreakApartManager* manager) override;

protected:
    friend class CPicSymbolUndoItem;

    // The symbol frame range for a parent range (first, last); false without
    // a timeline.
    bool MappedRange(const CPicBounds* bounds, int& first, int& last);
    bool InMotionTweenSpan();
    // The symbol's timeline while the instance is not already inside its
    // own walk (a symbol that contains itself shows nothing there).
    CPicPage* WalkSymbol();

    CDocumentPage* m_page = nullptr;
    uint32_t m_pageId = 0xFFFFFFFFu;
    int m_loopMode = kLoop;
    int m_firstFrame = 0;
    void ApplyStageEffects(StageDisplayObject* display, IStagePlayer* player, const CBetweenInfo* between,
                           bool showsBitmap);
    bool DrawStageContents(StageDisplayObject* display, DrawContext& inner, int symbolFrame, bool markEmpty);
    DrawContext ContentsContext(StageDisplayObject* display, const DrawContext* outer, int symbolFrame);
    // What a display object's content holds of the symbol (or of the
    // exported bitmap) leaves the stage; of one display object, of all.
    void ClearStageContents(StageDisplayObject* display, IStagePlayer* player);
    void ClearAllStageContents();
    int m_firstFrameEmpty = -1;
    // The markers of places the instance was invalidated at while it was not
    // known whether its first frame is empty: the collection adds them when
    // it is.
    CPicUpdate m_markersDue;
    // The update has an area and the children's changes are gathered.
    bool UpdateGathered() const;
    // The registration point's and transformation point's squares added.
    void AddRegAndCenterTo(CPicUpdate& update);
    static constexpr SCOORD kRegistrationMark = 100;
    static constexpr SCOORD kCenterMark = 40;
    int m_buttonState = 0;
    std::vector<CGraphicSymMode> m_symModes;
    // The view matrix and frame the effect bitmap was made for, and
    // whether fills were shown then (else outlines, in their colour).
    MATRIX m_effectBitmapView{};
    int m_effectBitmapFrame = 0;
    bool m_effectBitmapFills = true;
    uint32_t m_effectBitmapOutline = 0;
    bool m_autoGenerated = false;
    std::unique_ptr<CPersistentData> m_persistentData;
    bool m_doubleClickEdit = false;
    int m_undoId = 0;
    unsigned long m_changed = 0;
    uint16_t m_effectWord = 0;
    // Cached perspective bounds and their key.
    struct PerspectiveKey
    {
        Matrix3D matrix;
        int first = 0;
        int last = 0;
        bool includeCenters = false;
        bool extra = false;
        // The stage's perspective the bounds were seen through: where it
        // shows two points at depth (none without a stage).
        double seen[4] = {0, 0, 0, 0};
    };
    PerspectiveKey m_perspectiveKey;
    bool m_perspectiveKeyValid = false;
    SRECT m_perspectiveBounds{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
    uint8_t m_stageRedrawMark = 0;
    // Set while a walk into the symbol's timeline runs.
    int m_walkDepth = 0;
    int m_perspectiveComputations = 0;
    int m_behavior = 0;
    CString m_instanceName;
    std::shared_ptr<CPicEffect> m_timelineEffect;
    bool m_trackAsMenu = false;

private:
    static CObject* CreateFromButtonRecord();
    static CObject* CreateFromClipRecord();
    // The kind's record after the instance record, of a button (with its
    // old actions converted) or of a movie clip.
    void ReadButtonRecord(CArchive& ar);
    void ReadClipRecord(CArchive& ar);

    std::unique_ptr<CAccessibleInfo> m_accessibility;
    // The kind of the class record the object is being read under (1
    // button, 2 movie clip; 0 for its own), until its record is read.
    uint8_t m_classRecord = 0;

public:
    // ----- Component parameters: the values of a movie clip instance's
    // component parameters, its component unique id and Properties panel
    // state (recorded for undo with the instance; stored in both forms).
    CPropertyInstance& GetPropertyInstance() { return m_propertyInstance; }
    const CPropertyInstance& GetPropertyInstance() const { return m_propertyInstance; }
    // A component instance whose component takes dropped instances (false
    // unless set: no live preview answers yet).
    bool IsDropTarget() const { return IsComponent() && m_dropTarget; }
    void SetDropTarget(bool on) { m_dropTarget = on; }

protected:
    CPropertyInstance m_propertyInstance{this};
    bool m_dropTarget = false;

public:
    // ----- Actions (PicSymbolActions.cpp): the script of a button or movie
    // clip instance. A graphic carries none: becoming one drops the text.
    // Stored in both document formats and read back from both.
    CActionContainer& Actions() { return m_actions; }
    const CActionContainer& Actions() const { return m_actions; }
    // Undoable: the instance is recorded first.
    void SetActions(const CString& text);
    // Whether a go-to of the actions depends on the scene the instance is
    // in: next or previous scene, or a frame or label without a scene.
    bool ContainsSceneSensitiveActions();

protected:
    CInstanceActionContainer m_actions{this};
};

// Whether two button instances can share one button character of a movie:
// the same symbol, track-as-menu flag, export-as-bitmap state and actions,
// and, across pages, actions that name no scene-relative frame.
bool ButtonsEqualForExport(CPicSymbol* a, CPicSymbol* b);
// Forgets what ButtonsEqualForExport found (each movie build starts so).
void ClearFoundSceneActions();
// The same for two movie clip instances: the same symbol, parameter
// values and actions, and the same page or no scene-relative go-to.
bool SpritesEqualForExport(CPicSymbol* a, CPicSymbol* b);

class CPicSymbolUndoItem : public CUndoItem, public ThreeDInstanceUndoItem, public GraphicEffectInstanceUndoItem
{
public:
    explicit CPicSymbolUndoItem(CPicSymbol* symbol);
    void Apply() override;

    CPicSymbol* m_symbol;
    int m_firstFrame;
    int m_loopMode;
    uint32_t m_pageId;
    CDocumentPage* m_page;
    int m_behavior;
    CString m_instanceName;
    bool m_trackAsMenu;
    CPropertyInstance m_propertyInstance;
    CString m_actionText;
};

// Moves the first frame of every plain symbol instance among the children of
// `object` (and inside plain groups) on by `offset`: modulo the frame count
// when looping, at most the last frame when playing once; single-frame
// instances and one-frame symbols keep theirs.
void OffsetSymbols(CPicObj* object, int offset);
// Whether the object is a symbol instance of the plain graphic class.
bool IsPlainSymbolInstance(const CPicObj* object);

// While it lives, what is hit-tested or compared with a selection path
// below stands in the space `placement` places in the space reached so far
// (the view's root for the outermost, so a view editing a clip in place
// starts with that clip's placement on the page; an in-between's matrix for
// the key it moves): clips placed in 3D there are projected in the root's
// space, where the stage and the renderer show them.
class HitsPlacedThrough
{
public:
    explicit HitsPlacedThrough(const MATRIX& placement);
    ~HitsPlacedThrough();
    HitsPlacedThrough(const HitsPlacedThrough&) = delete;
    HitsPlacedThrough& operator=(const HitsPlacedThrough&) = delete;

private:
    MATRIX m_outer;
};

// The placement in the root's space of the space being hit-tested or
// compared with a selection path (the identity outside any
// HitsPlacedThrough).
const MATRIX& HitSpaceToRoot();

// Whether `at` lies in the closed quadrilateral `pts` (a plane's corners in
// order round it), grown by `tolerance` twips.
bool PointInQuadrilateral(const SPOINT pts[4], const SPOINT& at, int32_t tolerance);

// CPicVeldsparText: a rich text container on a frame. Its text is laid out
// by the layout engine that runs inside the live stage, so the container
// is a script-backed object: the document keeps its box (the text area),
// instance name, filters, 3D placement, the links to the previous and next
// container of its text flow, its inline objects and the engine's markup
// of the flow (the data text); every question about the text itself goes
// to the live stage through VeldsparDozade (PicVeldsparDozade.h).
//
// Links are connections: kind 1 from a container to its next one, kind 0
// to its previous one; adding one side adds the other. The first
// container of a flow is the one without a previous container. Walks along
// a chain end at a cycle.
//
// Documents read from the folder format convert every container to classic
// text once they are read (PicVeldsparConvert.h).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "History/Undo.h"
#include "ObjectStore/PicASObj.h"
#include "ObjectStore/PicVeldsparConvert.h"
#include "ObjectStore/TextBehavior.h"
#include "mivrel/String.h"

class CPersistentData;
class CPicText;
struct SHAPE;
class StageVeldsparPreview;

// What the stage's layout engine hands over, value by value, while a
// container is broken apart: one record for the container's frame, one for
// each glyph, one for each inline object (the host object's methods 7 to 9
// pass them on in the order the engine gives them).
struct VeldsparFrameBreakApart
{
    int32_t first = 0;
    SRGB firstColour{};
    int32_t second = 0;
    SRGB secondColour{};
    double number = 0;
};
struct VeldsparGlyphBreakApart
{
    double number = 0;
    bool flag = false;
    CString text;
    double secondNumber = 0;
    bool secondFlag = false;
    bool thirdFlag = false;
    int32_t integer = 0;
    double numbers[5] = {};
    int32_t integers[4] = {};
};
struct VeldsparInlineGraphicBreakApart
{
    CPicObj* child = nullptr;   // the inline object of the id given (null for none)
    double numbers[6] = {};
};

class CPicVeldsparText : public CPicASObj, public ITextBehavior
{
    DECLARE_SERIAL(CPicVeldsparText)
public:
    // The identity of the kind.
    static const CString TYPE_NAME;
    static const CString STAGE_CLASSNAME;
    static const CString TCMSTAGE_CLASSNAME;
    static const CString RUNTIME_CLASSNAME;
    static const CString TCMRUNTIME_CLASSNAME;
    static const CString PREVIEW_CLASSNAME;
    static const CString LIBRARY_PATHS[];
    static const int LIBRARY_PATHS_COUNT;

    // The property-inspector page, the live stage's kind and the edit type
    // of changes to rich text.
    static constexpr int kPIID = 20;
    static constexpr int kStageType = 9;
    static constexpr int kTransactionDescriptor = 376;
    // The connection kinds of a flow.
    static constexpr int kPrevLink = 0;
    static constexpr int kNextLink = 1;
    // The least height SetHeight gives, in twips.
    static constexpr int32_t kMinHeight = 120;
    // How far every walk along a chain goes at most.
    static constexpr int kMaxChain = 10000;
    // The growth of a container's extents in its update region, twips.
    static constexpr int32_t kUpdateMargin = 1000;

    explicit CPicVeldsparText(const SRECT* rect = nullptr, const CString& text = CString(), bool recordUndo = true);
    // Deletes the persistent data.
    ~CPicVeldsparText() override;

    // ----- Identity.
    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    bool IsPicVeldsparText() const override { return true; }
    bool IsTweenable() override { return true; }
    int GetPIID() override { return kPIID; }
    int stageType() const { return kStageType; }
    int GetASBasedTransactionDescriptor() const { return kTransactionDescriptor; }
    bool HasTransformableChildObjects() override { return false; }
    bool IsDropTarget() const { return false; }
    ITextBehavior* GetTextBehavior() override { return this; }
    bool GetSerializeWarning(int version, CStringArray& warnings) override;
    // Rich text does not break apart: neither the container nor the
    // records of its frame, glyphs and inline objects do anything.
    int BreakApart(int, ksadocmodel::IBreakApartManager*) override { return 0; }
    virtual void ProcessFrameBreakApart(const VeldsparFrameBreakApart&) {}
    virtual void ProcessGlyphIDForBreakApart(const VeldsparGlyphBreakApart&) {}
    virtual void ProcessInlineGraphicBreakApart(const VeldsparInlineGraphicBreakApart&) {}
    // The host object's methods 7 (frame), 8 (glyph) and 9 (inline object)
    // for `object`: the arguments (from 1) made into a record for the
    // container; an object of another kind takes none. Answers 0.
    static int BreakApartMethod(IStagePlayer* player, CPicASObj* object, int method, const std::int64_t* arguments);
    void DoDoubleClick() {}
    // A selected container shows its box as the selection, as every other
    // object on the stage does.
    using CPicObj::PrepareSelectionFeedback;
    // Framed on the stage in its own space, as the display object is
    // placed by the container's matrix.
    bool PrepareSelectionFeedback(StageDisplayObject* display) override;
    void AddASObjScriptExporter(IMovieBuilder*) override {}

    // ----- Persistent data of scripts.
    CPersistentData* GetPersistentData() const override { return m_persistentData; }
    void SetPersistentData(CPersistentData* data) override;
    bool ObjSupportsPersistentData() const override { return true; }

    // ----- The flow: links between containers.
    // Null removes every link of the kind; otherwise a link to `other`
    // (nothing for a container without an end for links). True when a link
    // was made.
    bool SetNextConnection(CPicVeldsparText* next);
    bool SetPrevConnection(CPicVeldsparText* prev);
    // 0 the container holding a next-link to this one (its previous
    // container), 1 the one holding a previous-link to it (its next one).
    CPicVeldsparText* GetConnectedObject(int which) const;
    bool CanMakeConnection(ConnectionAcceptor* acceptor, int kind) override;
    CPicVeldsparText* GetParentLinkedContainer();
    CPicVeldsparText* GetNextLinkedContainer() const;
    // The chain from its first container, in flow order.
    void GetOrderedLinkedContainerList(std::vector<CPicVeldsparText*>& out);
    // Whether `other` lies in this container's chain.
    bool InChain(CPicVeldsparText* other);

    // ----- Inline objects.
    void CreateUIDToChildIDMapEntry(const char* uid, int childId);
    int FindChildID(CPicObj* child) const;
    void SetChildID(CPicObj* child, int id) { m_childIds[child] = id; }
    const std::map<CPicObj*, int>& ChildIds() const { return m_childIds; }
    const std::map<std::string, int>& UIDToChildIds() const { return m_uidToChildIds; }
    // The first object of the chain (in flow order) with the id.
    CPicObj* FindChildByID(int id) override;
    void PreRemoveChild(CPicObj* child) override;
    void InlineGraphicChanged(CPicObj* child) override;
    // Every container of the tracker gets its own instance of every inline
    // object of its flow, under the same id.
    void CustomFixConnections(unsigned char flags, ChangedConnectionTracker* tracker) override;

    // ----- The stage.
    // The rich text preview of the player that shows the container; null
    // while the container has no preview or the player's is not ready.
    StageVeldsparPreview* getVeldsparPreviewManager();
    // The atom that names the container to the rich text preview: the host
    // object of its own preview (0 without one).
    std::int64_t PreviewAtom() const;
    // The lightweight text class: an unlinked, unnamed container whose
    // text is neither editable nor a password.
    bool CanUseTCMText();
    CString GetStageClassname() const override;
    CString GetRuntimeClassname() const override;
    void CalcUpdateSelf() override;
    bool UpdateSelf(IStagePlayer* player) override;
    StageDisplayObject* CreateDisplayObject(DrawContext* context) override;
    void LoadDisplayObject(StageDisplayObject* display, DrawContext* context) override;
    // The frame of the symbol's timeline a drawing inside a symbol shows
    // the container at; -1 outside every symbol.
    long stageSymbolFrame(const DrawContext* context);
    // On the live stage the container's display object draws the text its
    // flow places in it, with the glyph outlines of classic text
    // (PicVeldsparTextStage.cpp).
    StageDisplayObject* stageDrawImpl(DrawContext* context, bool withChildren) override;
    // Lays the chain out again and has every display object of the chain
    // build its outlines anew.
    void stageLayOut();
    // After its text changed: laid out again when the chain is on the stage.
    void stageTextChanged();
    // The text the flow places in this container, as the stage last laid
    // it out (null before, or when it holds none).
    CPicText* StageText() const { return m_stageText.get(); }
    // The glyph outlines of that text in the display object's space. With
    // `grid` (the display object's space to the device's quarter pixels,
    // through every matrix down to the device) and `placement` (where the
    // painting puts the shape's origin on them), each glyph's origin lies on
    // the quarter pixel the renderer puts it on. The shape's points come at
    // `units` to the twip.
    bool stageTextShape(SHAPE* out, const MATRIX* grid = nullptr, const MATRIX* placement = nullptr,
                        std::int32_t units = 1);
    // An inline object where the stage's layout put it: `place` takes the
    // object's box in this container (under its own matrix) to the box its
    // place in the flow holds, in the space of the laid-out text.
    struct StageInline {
        CPicObj* child = nullptr;
        int id = -1;
        MATRIX place{};
    };
    const std::vector<StageInline>& StageInlines() const { return m_stageInlines; }
    // Each inline object placed by the last layout drawn at its place in
    // the flow, into the container's display object.
    void stageDrawInlines(StageDisplayObject* display, DrawContext* context);
    // After a layout outside a drawing: every display object of the chain
    // places its inline objects again.
    void stagePlaceInlines();
    // An inline object changed on the stage (its element measured again,
    // the chain laid out anew).
    void stageInlineGraphicChanged(CPicObj* child);
    // Leaving the stage: laid out again when next shown.
    bool ClearStage(std::int64_t key, IStagePlayer* player) override;
    // Every display object gone, the inline objects' with them.
    void RemoveFromStage();
    void ReleaseStagePlayerDisplayObjs(IStagePlayer* player) override;
    // The stage's own test for a container placed in 3D; any other is hit
    // wherever it is asked.
    bool stageHitTest(const SPOINT& point) override { return HasMatrix3D() ? CPicASObj::stageHitTest(point) : true; }
    // A click anywhere inside the box (grown by the tolerance) hits a flat
    // container, whether its text is drawn by the stage or the renderer:
    // its display object only holds the glyphs, so a click between them or
    // in an empty container would miss. A container placed in 3D is asked
    // of the stage.
    bool HitTest(CPicHitTest* probe) override;
    // Being edited: hit as the editor shows it, flat at its own matrix
    // (its placement in depth set aside while it is edited), so a press
    // anywhere on the box the editor draws stays in the text.
    bool HitTestEdited(CPicHitTest* probe);
    // Where a point of the parent's space lies on the container as it is
    // drawn flat at its own matrix: placed in depth (and not edited, which
    // shows it flat), the point is taken back onto its turned plane. False
    // when no place of the container shows there.
    bool FlatPointOf(SPOINT shown, bool edited, SPOINT& flat);
    // Where a point of its own space shows in the parent's space: at its own
    // matrix, or placed in depth on its turned plane, as the stage projects
    // it. `toRoot` (identity when null) takes the parent's space to the
    // root's, where the stage projects: a symbol edited in place. False when
    // the point lies where the stage shows nothing.
    bool ShownPointOf(SPOINT own, SPOINT& shown, const MATRIX* toRoot = nullptr);
    // Its box (with a point text's lines) where its own matrix puts it.
    SRECT FlatBox();
    // The inline object drawn under the probe at its place in the flow (the
    // last drawn first), tested by its own shape; null where none is, and
    // before the stage has laid the flow out. The container is hit there
    // too, also where an object reaches out of the box.
    CPicObj* InlineObjectAt(const CPicHitTest& probe);
    // Drawn by the renderer: the text the stage laid out for it once the
    // stage holds its text (laid out again after each edit of it), else
    // its box.
    void Draw(CDraw* draw) override;
    // The selection box drawn by the renderer.
    void DrawSelection(CDraw* draw);
    void Clear() override;
    void GetSnapTransform(bool compute, SPOINT* point, int* side, CPicBounds* bounds, MATRIX* matrix) override;
    // The chain's frames relate to the box: the frame rectangle.
    const SRECT& GetFrameRect() const { return m_box; }
    // The box the text is laid out in: the inline objects are placed in
    // the flow inside it, wherever their own matrices would put them.
    void GetRawBounds(CPicBounds* bounds) override;
    // Once the stage laid the flow out, the inline objects count where its
    // last layout placed them, as the renderer draws them (those it does not
    // show count nowhere); before, at their own matrices.
    void GetBounds(CPicBounds* bounds, bool withEffects = false, bool allLayers = true) override;
    // While its effect bitmap is made, the bitmap's area: its plane's box
    // where it is laid out in the bitmap's space, under the matrix given.
    void GetEffectBounds(CPicBounds* bounds, MATRIX* matrix) override;
    // Its effect bitmap is kept between the renderer's draws while nothing
    // it shows changes and it is drawn in the same place (on by default);
    // off, it is made again at each draw.
    void SetReusesEffectBitmap(bool reuse) { m_reusesEffectBitmap = reuse; }
    // How many times the renderer made its effect bitmap.
    int EffectBitmapsMade() const { return m_effectBitmapsMade; }

    // ----- Undo.
    // String id and variable, once per transaction.
    void SaveUndo();
    // A step of the live stage's own undo.
    void SaveVeldsparUndo(bool isUndo, long generation);
    void SaveASUndo() override { SaveVeldsparUndo(true, -1); }
    void SetTextPropertyValue(const CString& name, const CString& value);

    // ----- Stored forms (PicVeldsparTextRecord.cpp).
    void Serialize(CArchive& ar) override;
    bool AllowSerialize(CArchive&) override { return true; }
    static const KsaSchemaTable verArray;
    void WriteXKS(wadr::IXKSHandler* writer, wadr::CXKSFile* file, int index) override;
    bool ReadXKS(const char* name, bool locked, bool selected, bool lockFlag2, bool cacheAsBitmap,
                 const char* uniqueId, int blend, const double* matrix3D, double rotationX, double rotationY,
                 double rotationZ, double centerX, double centerY, double centerZ, const char* stringId,
                 const char* variable);
    bool ReadXKS2();
    // The folder format's blend numbering and back (any unknown value gives
    // normal).
    static int BlendToXKS(int blend);
    static int BlendFromXKS(int value);
    // The markup that is written: the saved copy, the live stage's, or the
    // data text.
    CString MarkupForWrite();
    // The text this container shows of its chain, as a flow of its own, for
    // a record that keeps no links.
    std::optional<CString> ShareOfChainForRecord();
    // What the element records of the container's placement and look: its
    // own, or during a copy to the clipboard of a motion tween's target the
    // tween's at `frame` (the playhead's for -1): the 3D matrix and centre,
    // the filters and the colour effect.
    struct WrittenLook {
        bool has3D = false;
        Matrix3D matrix3D;
        bool centreSet = false;
        SPOINT3D centre{};
        const CObList* filters = nullptr;
        ColorTransformExtended colour;
    };
    WrittenLook LookForWrite(int frame);

    // ----- The text-editing interface.
    CPicObj* GetPicObj() override { return this; }
    void GetText(CString& out, bool flag, int);
    void ReplaceText(const CString& text, int start, int length) override;
    void ReplaceText(const CString& text, int para1, int index1, int para2, int index2) override;
    void DeleteText(int start, int length) override;
    int GetLength() override;
    bool IsValid() override { return GetLength() != 0; }
    bool IsRange() override;
    void GetRange(int& start, int& end, bool) override;
    using CPicObj::Select;
    void Select(int start, int length, bool flag) override;
    bool GetTextAfterParagraphPosition(int paragraph, int index, CString& out) override;
    int GetRawIndex(int paragraph, int index) override;
    void SetSelection(int para1, int index1, int para2, int index2, bool flag) override;
    bool GetLineAndIndexForRawIndex(int raw, int& paragraph, int& index) override;
    bool FindFont() { return false; }
    bool FindColor() { return false; }
    CString GetInstanceName() override { return CPicASObj::GetInstanceName(); }
    void SetInstanceName(const CString& name);
    CString GetAccRelativeTabIndex() { return CString(); }
    CString GetStringId() override { return m_stringId; }
    void SetStringId(const CString& id);
    void SetStringIdDirect(const CString& id) override { SetStringId(id); }
    CString GetVariable() override { return m_variable; }
    void SetVariable(const CString& variable);
    void SetText(const CString& text) override;
    void InsertChars(const CString& chars) override;
    void ClearSelection() override;
    bool HasSelection() override { return IsRange(); }
    void CopySelection(CArchive&) override {}
    void Paste(CArchive&) override {}
    CString GetFontString(int start, int end);
    bool Empty() override;
    bool IsEditable() override { return true; }
    void GetExtent(SRECT* out) override;
    void SetWidth(int) {}
    void SetHeight(int height);
    bool IsVertical() override;
    bool IsVeldsparText() override { return true; }
    bool IsVeldsparPointText() override;
    uint32_t GetStyle(CTextStyle*, bool) override { return 0; }
    void ApplyStyle(CTextStyle*, int, bool) override {}

private:
    friend class CPicVeldsparTextUndoItem;
    friend class CVeldsparUndoItem;

    std::map<CPicObj*, int> m_childIds;
    std::map<std::string, int> m_uidToChildIds;
    CString m_stringId;
    CString m_variable;
    CPersistentData* m_persistentData = nullptr;
    int32_t m_lastVeldsparUndo = -1;
    std::unique_ptr<CPicText> m_stageText;
    // The stage's text changed since it was last laid out for the renderer.
    bool m_stageTextStale = true;
    MATRIX m_stageOutlineMatrix{};
    // The selection was last framed in the parent's space (placed in 3D).
    bool m_framedInParent = false;
    bool m_stageLaidOut = false;
    std::vector<StageInline> m_stageInlines;
    // The box's background and border as the stage lays it out; drawn
    // under the text by the stage and by the renderer alike.
    veldspar2classic::BuildResult::BoxLook m_stageLook;
    void DrawBoxLook(CDraw* draw, const MATRIX& placed);
    // Its laid-out text, box look and inline objects drawn with its own
    // space at `placed`; `edited` shows the stage's selection in its chain;
    // `turned` puts the text's gutter in its own space.
    void DrawLaidOut(CDraw* draw, const MATRIX& placed, bool edited, bool turned = false);
    // Placed in depth: drawn turned, as the stage shows it.
    bool DrawTurned(CDraw* draw);
    // With filters, drawn through its effect bitmap, made in the space
    // `draw` stands in (the filters applied there), its own space laid out
    // at `at` there; false when not drawn so.
    bool DrawFiltered(CDraw* draw, const MATRIX& at);
    // Where its effect bitmap was last made: the view's matrix, its own
    // space's place there, whether on its plane's copy, the frame, and
    // whether fills were shown (else outlines, in their colour).
    struct EffectBitmapPlace {
        MATRIX view{};
        MATRIX at{};
        bool onItsPlane = false;
        int frame = 0;
        bool fills = true;
        uint32_t outlineColour = 0;
    };
    EffectBitmapPlace m_effectBitmapPlace;
    bool m_reusesEffectBitmap = true;
    int m_effectBitmapsMade = 0;
    // Calls `drawAt` with what to draw into and where its own space lies
    // there, as the stage shows it turned in depth.
    void DrawOnItsPlane(CDraw* draw, const std::function<void(CDraw*, const MATRIX&)>& drawAt);
    // What a turned drawing covers in its own space: its look's box and its
    // inline objects at their places in the flow.
    SRECT PlaneBox();
    // The box its look covers, in its own space: a point text's box takes
    // in its lines.
    SRECT LookBox();
    // A point text's box follows its laid-out text: the box, in its own
    // space, that holds its lines with its paddings and gutter around them
    // (the text area at least 120 twips across); empty when it has no
    // laid-out lines to follow.
    SRECT PointTextBox() const;
    // Gives a point text that box; true when the box's corner moved, which
    // moves the text's place in it (laid out again).
    bool FollowPointText();
    // One layout of the chain.
    void stageLayOutOnce();
    // The display objects (by the container's display key) under which its
    // inline objects are drawn, one for each object.
    std::map<std::int64_t, std::map<CPicObj*, StageDisplayObject*>> m_inlineDisplays;
    // Whether `object` is a child of a container of this one's chain now.
    bool ChainHoldsChild(const CPicObj* object);
    void ClearInlineDisplays(std::int64_t key, IStagePlayer* player);
    // The box and the inline objects where the container's own matrix puts
    // them, whatever its placement in depth.
    // Placed in 3D: the projected box with the inline objects projected at
    // their places in the flow.
    void GetProjectedBoundsWithInlines(CPicBounds* bounds, bool allLayers);
    bool HitTestFlat(const CPicHitTest& probe);
    CPicObj* InlineObjectAtFlat(const CPicHitTest& probe);
};

// String id and variable of a container.
class CPicVeldsparTextUndoItem : public CUndoItem
{
public:
    explicit CPicVeldsparTextUndoItem(CPicVeldsparText* text);
    void Apply() override;

private:
    CPicVeldsparText* m_text;
    CString m_stringId;
    CString m_variable;
};

// One step of the live stage's undo: applying it undoes (or redoes) the
// stage's state to the recorded generation. An undo step destroyed without
// having been applied lets the stage retire the generation.
class CVeldsparUndoItem : public CUndoItem
{
public:
    CVeldsparUndoItem(CPicVeldsparText* text, bool isUndo, long generation);
    ~CVeldsparUndoItem() override;
    void Apply() override;
    long Generation() const { return m_generation; }
    bool Applied() const { return m_applied; }

private:
    IStagePlayer* LivePlayer() const;

    CPicVeldsparText* m_text;
    bool m_isUndo;
    bool m_applied = false;
    long m_generation;
    IStagePlayer* m_player;
};

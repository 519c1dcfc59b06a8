// CPicASObj: a stage object whose look and state come from a script object
// running in the live stage's player.
//
// The document keeps a box (the raw bounds, in the object's own space), a
// matrix, the graphic effect settings, a 3D placement, an instance name,
// connections to other such objects and one data text holding the script
// object's state. The live stage loads a preview of the object from script
// libraries, hands it the data and reads changed data back. Subclasses
// give the object its identity (Init: type name, class names, library
// paths); the identity strings are static, and kinds are told apart by the
// identity of the type name string.
//
// The matrix is kept relative to the box: GetMatrix answers the stored
// matrix with the box's top-left corner moved into its translation, so that
// outside this class the box always starts at the origin.
//
// The player reaches the object through its host object, answered by
// CPicASObjASWrapper (the script class "ZuzorArod.PicASObj"): properties and
// methods by number. A wrapper whose object is gone answers 1 (not handled)
// to every call.
//
// Undo: at most one item per undo transaction, taken before the first
// change (SaveUndo).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "History/Undo.h"
#include "ObjectStore/Connection.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/StagePreview.h"
#include "ObjectStore/ThreeDInstance.h"
#include "mivrel/String.h"

class CPicASObj;
class CBetweenInfo;
class CDraw;
class ChangedConnectionTracker;
struct SHAPE_LINE;
struct DrawContext;

// The native host object of one script-backed object in the player. The
// player calls it with script values (atoms); every call answers 0 when
// handled, 1 when not (an unknown number, a read-only property, or an
// object that no longer exists).
class CPicASObjASWrapper
{
public:
    // The script class the live stage registers the host objects under.
    static constexpr const char* kClassName = "ZuzorArod.PicASObj";
    // The number of native methods.
    static constexpr int kMethodCount = 14;

    explicit CPicASObjASWrapper(CPicASObj* object) : m_object(object) {}
    CPicASObj* GetObject() const { return m_object; }
    // The object is gone: later calls find nothing.
    void ForgetObject() { m_object = nullptr; }

    // Script code cannot make such objects.
    int CreateObject(IStagePlayer* player) { return 1; }
    // The player drops the host object: the object forgets the wrapper and
    // the wrapper is deleted. Answers 1.
    static int ObjectDisconnect(IStagePlayer* player, CPicASObjASWrapper* wrapper);
    int GetProperty(IStagePlayer* player, int number, std::int64_t& value);
    // All properties are read-only.
    int SetProperty(IStagePlayer* player, int number, std::int64_t value) { return 1; }
    // `arguments[0]` is the receiver's slot; the method's arguments start at
    // 1 and `count` of them are given.
    int InvokeMethod(IStagePlayer* player, int number, long count, std::int64_t* arguments, std::int64_t& result);

private:
    CPicASObj* m_object;
};

class CPicASObj : public CPicObj, public ThreeDInstance, public GraphicEffectInstance, public ConnectionInitiator
{
    DECLARE_SERIAL(CPicASObj)
public:
    // Limits of the box, in twips: at construction and when the live stage
    // asks for bounds (a box beyond is replaced), from the script side (a
    // larger box is ignored), in undo (a larger stored box is not taken).
    static constexpr int32_t kMaxBoxSide = 0x50000;
    static constexpr int32_t kMaxScriptBoxSide = 0x27FFF;
    static constexpr int32_t kMaxUndoBoxSide = 0x4FFFF;
    // The 3D translation axes are drawn only when the second point lies less
    // than this far to the right of the first.
    static constexpr int32_t kMaxAxisReach = 20000;
    // The square a too large box becomes when the live stage asks.
    static constexpr int32_t kStageFallbackSide = 4000;
    // The property-inspector page and the live stage's kind of the object.
    static constexpr int kPIID = 6;
    static constexpr int kStageType = 8;
    // The display-object bit of plain placement (no tween evaluation).
    static constexpr std::uint32_t kPlainPlacement = 0x80;
    // The object bit that keeps transforms away from the object's motion
    // tween: the object takes them itself.
    static constexpr uint8_t kBypassesTween = 0x01;

    // A box wider or higher than kMaxBoxSide (or none) gives the empty box
    // 0, 0, 0, 0. With recordUndo the object is recorded as created in the
    // open undo transaction.
    explicit CPicASObj(const SRECT* box = nullptr, const CString& data = CString(), bool recordUndo = true);
    // Leaves the live stage, forgets the wrapper and shuts the preview down.
    ~CPicASObj() override;

    // The identity of the kind; the strings must outlive the object.
    void Init(const CString* typeName, const CString* stageClassName, const CString* runtimeClassName,
              const CString* previewClassName, const CString* libraryPaths, int libraryPathCount);
    const CString* GetTypeName() const { return m_typeName; }
    // The class names the live stage and the published movie make; a kind
    // may choose between its own.
    virtual CString GetStageClassname() const { return m_stageClassName ? *m_stageClassName : CString(); }
    virtual CString GetRuntimeClassname() const { return m_runtimeClassName ? *m_runtimeClassName : CString(); }
    CString GetPreviewClassname() const { return m_previewClassName ? *m_previewClassName : CString(); }
    int GetLibraryPathCount() const { return m_libraryPathCount; }
    const CString* GetLibraryPaths() const { return m_libraryPaths; }

    // ----- Identity.
    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    bool IsPicASObj() const override { return true; }
    int GetPIID() override { return kPIID; }
    int stageType() const { return kStageType; }
    bool IsTweenable() override { return !(m_objectBits & 8); }
    bool Is3DTweenable() { return m_3DTweenable && IsTweenable(); }
    bool CanHaveInstanceName() override { return true; }
    void GetPIInstanceName(CString& name) override { name = m_instanceName; }
    // Saves undo, then sets.
    void SetPIInstanceName(const CString& name) override;
    const CString& GetInstanceName() const { return m_instanceName; }
    bool WantStageInteraction() const { return true; }
    int GetASBasedTransactionDescriptor() const { return 1; }
    // The subclass finds its children by id; none here.
    virtual CPicObj* FindChildByID(int id) { return nullptr; }
    // True when the object has outgoing connections.
    bool RequiresMotionRuntime() const { return !Connections().empty(); }

    // ----- Box and data.
    const SRECT& GetBox() const { return m_box; }
    // Saves undo, sets the box and marks the content bounds not current.
    void SetRawBounds(const SRECT& box);
    const CString& GetData() const { return m_data; }
    // Saves undo and sets the data.
    void SetData(const CString& data);
    // The form of the data that is saved while present.
    const std::optional<CString>& GetSerializeData() const { return m_serializeData; }
    void SetSerializeData(const CString& data) { m_serializeData = data; }
    bool ContentBoundsValid() const { return m_contentBoundsValid; }
    // Frees the saved copy of the outgoing links and the serialise data.
    void RestoreConnections();

    // ----- Matrix and transforms.
    int GetMatrix(MATRIX* matrix) override;
    int SetMatrix(MATRIX* matrix) override;
    // The stored, box-relative matrix.
    const MATRIX& GetStoredMatrix() const { return m_matrix; }
    void Transform(MATRIX* matrix, bool in3D = false, bool b = false, bool c = false) override;
    void PreTransform(MATRIX* matrix) override;
    // A resize of the selection by the view: a pure scale of an unrotated
    // object resizes the box instead of the matrix.
    void TransformRect(MATRIX* matrix);

    // ----- 3D.
    // Placed in 3D: a 3D matrix other than the identity, or the target of a
    // motion tween that places it in 3D (upright at some frames, as at the
    // span's first), while the document uses 3D matrices.
    bool HasMatrix3D() override;
    bool IsMatrix3DIdentity() override { return !HasMatrix3DImpl(); }
    void GetMatrix3D(Matrix3D* out) override { *out = GetMatrix3DImpl(); }
    void GetAdjustedMatrix3D(Matrix3D* out, bool keepTwips) override;
    void SetMatrix3D(const Matrix3D& matrix, bool markCentre) override { SetMatrix3DImpl(matrix, markCentre); }
    bool Has3DInside(bool flag, bool b) override;
    // The object alone is invalidated: by the first when its 3D matrix is
    // not the identity, by the second when it has 3D inside (then true).
    void Invalidate3DChildren() override;
    bool Invalidate3DMovie() override;
    // With a 3D matrix, the given player (or the object's own) draws the
    // selection's 3D bounds.
    void Select3DMovieBound(IStagePlayer* player);

    // ----- Bounds.
    void GetRawBounds(CPicBounds* bounds) override;
    void GetBounds(CPicBounds* bounds, bool withEffects = false, bool allLayers = true) override;
    void GetEffectBounds(CPicBounds* bounds, MATRIX* matrix) override;
    void GetPerspectiveBounds(CPicBounds* bounds, Matrix3D* matrix, SPOINT* corners) override;
    bool HasFilterInside() override { return GetFilters() != nullptr; }
    SRECT& GetSelectionBounds(long frame, SRECT& rect, bool& found) override;
    // A 3D object's translation axes, drawn on its display objects from the
    // centre of the selection rectangle `rect`.
    void DrawSelectionDecorators(StageDisplayObject* display, const SRECT& rect) override;
    // The box wider or higher than kMaxBoxSide is first reset to the
    // fallback square, then the stage object's answer; bit 0 of `flags`
    // with `first` 0 answers the box's top-left corner as the position.
    bool stageBounds(int flags, int first, int last, long& x, long& y, long& width, long& height) override;
    // A box wider or higher than kMaxBoxSide, or turned inside out (a
    // damaged record), becomes the fallback square; the empty box stays.
    void KeepBoxInLimits();
    void Invalidate(int kind) override;
    int PathCompare(PATH* path, int frame, bool flag) override;
    bool HitTest(CPicHitTest* probe) override;

    // ----- Drawing and export.
    // Without the live stage: the box's outline and both diagonals in black.
    void Draw(CDraw* draw) override;
    void DrawMovie(IMovieBuilder* builder) override;
    // Unless the movie flattens clips: the motion exporter for an object
    // placed in 3D (for the object and the document), else what any object
    // takes for its motion tween; then the kind's own exporter.
    void AddScriptExporters(IMovieBuilder* builder) override;
    // The subclass registers its exporter; nothing here.
    virtual void AddASObjScriptExporter(IMovieBuilder* builder) {}
    // The same kind, class names, library paths, data and box size.
    bool EqualForExport(const CPicASObj* other) const;

    // ----- Stored form (PicASObjRecord.cpp).
    void Serialize(CArchive& ar) override;
    // False for documents saved for version 10.
    bool AllowSerialize(CArchive& ar) override;
    bool GetSerializeWarning(int version, CStringArray& warnings) override { return false; }
    static const KsaSchemaTable verArray;

    // ----- Undo.
    using CPicObj::SaveUndo;
    void SaveUndo();
    void SaveOwnerUndo() override { SaveUndo(); }
    // Script-side undo; nothing here.
    virtual void SaveASUndo() {}
    void ClearForUndo() {}

    // ----- Connections.
    bool ConnectionNeedsFixing(ConnectionAcceptor*, int) override { return true; }
    int GetConnectionAncestryRequirement(ConnectionAcceptor*, int) override { return 0; }
    bool CanMakeConnection(ConnectionAcceptor*, int) override { return false; }
    // Queues a connection change on the live stage and invalidates.
    void InvalidateXns() override;
    void CustomFixConnections(unsigned char flags, ChangedConnectionTracker* tracker) override;

    // ----- The live stage (PicASObjStage.cpp).
    // The preview as the object sees it: the player it was made in, the
    // preview script object and the host object; uninitialised without a
    // player. A kind's preview comes from its script libraries through the
    // stage movie's preview manager (StagePreview): one preview object for
    // the kind, whose calls name the object by its host object first. The
    // rich text container's preview object is made for each container, and
    // its calls name nothing first.
    struct Preview
    {
        IStagePlayer* player = nullptr;
        std::int64_t previewObject = 0;
        std::int64_t hostObject = 0;
        bool Initialized() const { return player != nullptr; }
    };
    const Preview& GetPreview() const { return m_preview; }
    CPicASObjASWrapper* GetWrapper() const { return m_wrapper; }
    // The wrapper, made on first use.
    CPicASObjASWrapper* WrapperForStage()
    {
        if (!m_wrapper)
            m_wrapper = new CPicASObjASWrapper(this);
        return m_wrapper;
    }
    // Initialises the preview for `player` when it has none, with the host
    // object made for the wrapper (made on the first initialisation). A kind
    // whose libraries give no preview object leaves the preview
    // uninitialised.
    void PrepareForPlayer(IStagePlayer* player);
    // The kind's preview, initialised from its libraries.
    const StagePreview& GetStagePreview() const { return m_stagePreview; }
    // The script side lets go of every instance; the preview ends.
    void ShutdownPreview();
    // When the preview answers data, saves undo and takes it.
    void UpdateDataFromAS();
    // Drawn under the context's parent: the display object made (and
    // loaded) once per parent, then updated; its selection shown.
    StageDisplayObject* stageDrawImpl(DrawContext* ctx, bool withChildren) override;
    // The display object: around the preview's sprite, or, while the kind
    // has no preview, around a shape the live stage builds from the
    // placeholder (stagePlaceholderShape).
    StageDisplayObject* CreateDisplayObject(DrawContext* context) override;
    void LoadDisplayObject(StageDisplayObject* display, DrawContext* context) override;
    void UpdateDisplayObject(StageDisplayObject* display, DrawContext* context) override;
    // Every display object updated and its selection shown again.
    bool UpdateSelf(IStagePlayer* player) override;
    // The placeholder (the box's outline and both diagonals in black) in
    // the object's own space, as edges of `out`.
    bool stagePlaceholderShape(SHAPE* out);
    // The display object under `key` leaves the stage (the data read back
    // first when it is the only one).
    bool ClearStage(std::int64_t key, IStagePlayer* player) override;
    // The display object map entry under `from` moves to `to`.
    void RemapDisplayObject(std::int64_t from, std::int64_t to);
    void RemoveFromStage();
    void ReleaseStagePlayerDisplayObjs(IStagePlayer* player) override;
    void ForceRender(IStagePlayer* player) override;
    const std::map<std::int64_t, StageDisplayObject*>& DisplayObjects() const { return m_displayObjects; }
    StageDisplayObject* PrimaryDisplayObject() const;
    // The primary display object goes with the preview object to the
    // player, which has it finished with the next batch of instances; not
    // for another player's display objects.
    void ValidateConnectionsAfterChange(IStagePlayer* player) override;
    void Clear() override;

    // ----- Collecting objects.
    // Depth first from `object`: every script-backed object whose type name
    // is one of `typeNames` (the same string object; all for count <= 0).
    static void FindAllMatchingCPicASObjDescendents(std::vector<CPicASObj*>& out, CPicObj* object,
                                                    const CString* const* typeNames, int count);
    // Every scene, then every symbol page outside the trash: the page is
    // appended to `pages` with a reference (the caller releases them) and
    // searched; what was found is rendered again by the player.
    static void ForceRenderAllMatchingCPicASObj(CDocumentModel* doc, IStagePlayer* player,
                                                std::vector<CDocumentPage*>& pages,
                                                const CString* const* typeNames, int count);
    // The object when it is script-backed, then each child's tree.
    static void AddCPicASObjToVector(CPicObj* object, std::vector<CPicASObj*>& out);
    // The box it is drawn in, moved to the origin (its own space).
    SRECT DrawnBox() const { return BoxAtOrigin(); }

protected:
    friend class CPicASObjUndoItem;
    friend class CPicASObjASWrapper;

    // The content rectangle: the box at the origin, united with the live
    // stage's content bounds (cached while current).
    SRECT ContentRect();
    // The box moved to the origin.
    SRECT BoxAtOrigin() const;
    // The in-between record of the object's 3D motion span at the frame a
    // bounds query asks for (its first frame; the playhead's when it covers
    // more than one), which places the object there; null at the keyframe,
    // outside the span, in a span that is not in 3D or without a record.
    const CBetweenInfo* InBetween3DRecordAt(const CPicBounds* bounds);
    // Placed in 3D: adds the rectangle round the object's projected box,
    // where it stands at the query's frame (InBetween3DRecordAt), to
    // `bounds` and answers true; false, adding nothing, otherwise.
    bool AddProjectedBounds(CPicBounds* bounds);
    // How the live stage shows the box placed in 3D.
    enum class BoxSeen {
        kNotProjected,   // without a 3D matrix or a live stage
        kProjected,      // through the corners given
        kBehindTheEye    // a corner at or behind the eye: not shown at all
    };
    // The box's four corners (top left, top right, bottom right, bottom
    // left) where the live stage shows them: through the object's 3D
    // placement and the stage's perspective, in the parent's space (placed
    // in the root's through `toRoot`, where the stage projects). The stage
    // shows no plane with a corner at or behind the eye (nor does the
    // renderer show a clip's), and none is given then.
    BoxSeen ProjectedBoxCorners(const MATRIX& toRoot, SPOINT corners[4]);
    // The placeholder's outline: the box at the origin with both diagonals.
    void PlaceholderPath(PATH* path) const;
    // The same outline through the box's corners placed anywhere (top left,
    // top right, bottom right, bottom left).
    static void PlaceholderPathThrough(PATH* path, const SPOINT corners[4]);
    // Its line: black, one twip (drawn as thin as the view draws).
    static void PlaceholderLine(SHAPE_LINE* line);
    // The motion tween takes the object's changes (see PicASObj.cpp).
    bool HandledByMotion();
    void SetBoxForUndo(const SRECT& box);
    // The preview's raw-bounds update; true when the preview answered true.
    bool UpdatePreviewRawBounds(const SRECT& oldBox, std::int64_t flags);
    // The display object (or, null, none) becomes an instance of the
    // preview, in the batch the player finishes.
    void AddPreviewInstance(StageDisplayObject* display);
    // Calls a method of the preview object (0 without a preview); the
    // kind's preview is given the host object first.
    std::int64_t CallPreview(const char* name, long count, std::int64_t* arguments);

    SRECT m_box{0, 0, 0, 0};
    CString m_instanceName;
    CString m_data;
    std::optional<CString> m_serializeData;
    bool m_contentBoundsValid = false;
    SRECT m_contentBounds{0, 0, 0, 0};
    Preview m_preview;
    StagePreview m_stagePreview;
    // The display objects showing the placeholder (the kind had no preview
    // when they were made).
    std::set<StageDisplayObject*> m_placeholders;
    CPicASObjASWrapper* m_wrapper = nullptr;
    const CString* m_typeName = nullptr;
    const CString* m_stageClassName = nullptr;
    const CString* m_runtimeClassName = nullptr;
    const CString* m_previewClassName = nullptr;
    const CString* m_libraryPaths = nullptr;
    int m_libraryPathCount = 0;
    int32_t m_lastUndoTransaction = -1;
};

class CPicASObjUndoItem : public CUndoItem, public ThreeDInstanceUndoItem, public GraphicEffectInstanceUndoItem
{
public:
    explicit CPicASObjUndoItem(CPicASObj* object);
    void Apply() override;

private:
    CPicASObj* m_object;
    SRECT m_box;
    CString m_name;
    CString m_data;
};

// An object's raw bounds in the space its matrix (GetMatrix) places: a
// script-backed object's box less its corner, which that matrix already
// holds; any other object's raw bounds as they are.
SRECT RawBoundsUnderMatrix(CPicObj* object);

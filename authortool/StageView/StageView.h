// The base of every view that shows a document page on a stage: the editing
// view of a document tab and the off-screen page previews. It joins the
// off-screen buffer (COffscreenView) and the interface through which the
// live stage player draws into and talks to a view (CStagePlayerView), and
// keeps the shown page, the zoom matrix with the document-to-device mapping,
// the scrollable extents, the draw mode, the in-place editing levels and the
// stage player link. A page is drawn through the live stage player when it
// has loaded its movie, otherwise through our own renderer (CDraw over
// CRender): stage background and pasteboard, grid, the page's objects, the
// registration point of a symbol, ruler guides and scale-9 guides.
//
// Units:
//  - Document points are twips. The zoom matrix maps them to view pixels
//    before scrolling: its a and d terms are the zoom scale in 16.16 view
//    pixels per twip (3277 is 100 %), tx and ty put the extents' top left
//    corner at view pixel 0.
//  - Device pixels are view pixels less the scrolled offset, times the
//    screen scale factor (2.0 on a high-density screen). The buffer has
//    device resolution; the player-facing SPV_ operations take device
//    rectangles as x, y, width, height.
//  - Grid spacings are 16.16 twips; colours 0xAARRGGBB.
#pragma once

#include <cstdint>
#include <vector>

#include "Geometry/ShapeStyle.h"
#include "Renderer/OffscreenView.h"
#include "playerengine/Geometry.h"

class CDocumentPage;
class CDraw;
class CInPlaceObj;
class CObserverLink;
class CPicObj;
class CPicPage;
class CSketchDoc;
class IStagePlayer;
class ViewStage;

// A device rectangle as the player hands it over: x, y, width, height.
struct StageDeviceRect
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The toolkit theme's pasteboard colour (theme colour 247) as an opaque
// 0xAARRGGBB value.
uint32_t GetNUBRAPasteboardColor();

// A level the view edits in place: the symbol instance or group entered,
// and the frame of the level below it was entered at.
struct StageInPlaceLevel
{
    CPicObj* object = nullptr;
    int frame = 0;
};

// The view as the live stage player sees it. The bodies here are the
// answers of a view that has nothing selected and edits nothing; CStageView
// and the editing view give the real ones.
class CStagePlayerView
{
public:
    CStagePlayerView() = default;
    virtual ~CStagePlayerView() = default;
    CStagePlayerView(const CStagePlayerView&) = delete;
    CStagePlayerView& operator=(const CStagePlayerView&) = delete;

    virtual CPicPage* PageObj() = 0;
    virtual CSketchDoc* GetDocument() = 0;
    virtual bool IsFloatingSymbolView() { return false; }
    virtual bool IsThumbnailView() { return false; }
    virtual bool InSymbolInPlace() { return false; }
    virtual bool IsThumbnailPreview() { return false; }
    virtual bool Playing() { return false; }
    virtual int GetMode() { return 0; }
    virtual bool PreviewDrawMode() { return true; }
    virtual bool OutlineDrawMode() { return false; }
    virtual bool InATransformMode() { return false; }
    virtual bool InA3DTransformMode() { return false; }
    virtual CPicObj* GetTheSingleSelectedObject() { return nullptr; }
    virtual int GetSelectionCount() { return 0; }
    virtual CPicObj* ActiveText() { return nullptr; }
    // Text editing in the view ends (an editing view leaves its text).
    virtual void EndActiveTextEditing() {}
    virtual int ActiveFrame() = 0;
    virtual bool ButtonsActive() { return false; }
    virtual bool ShowBetween() { return false; }
    virtual bool BetweenAsOutlines() { return false; }
    virtual bool EditMultiple() { return false; }
    virtual int FirstOnion() { return ActiveFrame(); }
    virtual int LastOnion() { return ActiveFrame(); }
    virtual SFIXED GetScale() = 0;
    virtual SFIXED Scale100() { return 3277; }
    virtual void DocToDevice(MATRIX* out, bool symbolToRoot, bool screenScale) = 0;
    virtual void SymbolToRoot(MATRIX* out);
    virtual void InvalidateMotionObjectPath(CPicObj*) {}
    virtual void SetStagePlayer(IStagePlayer* player) = 0;
    virtual IStagePlayer* GetStagePlayer(bool create) = 0;
    virtual void DrawUnderOverLay(CBitBuffer* buffer, const StageDeviceRect& rect, bool under) = 0;
    // Whether the view composes its bitmap itself (its layers round what the
    // player paints where asked) rather than showing the player's own
    // painting of the whole.
    virtual bool ComposesItsBitmap() { return false; }
    virtual bool IsActiveView() { return false; }
    virtual void SPV_UpdateWindow() {}
    virtual void SPV_GetClientRect(StageDeviceRect& out) { out = StageDeviceRect{}; }
    virtual void SPV_InvalidateRect(const StageDeviceRect* rect, bool) = 0;
    virtual void SPV_EnableInvalidate(bool enable) { m_invalidateEnabled = enable; }
    virtual void SPV_GetInvalidRect(StageDeviceRect& out) = 0;
    // The invalid area apart from its bounds (the rectangles invalidated,
    // those close together taken as one); by default its bounds alone.
    virtual void SPV_GetInvalidParts(std::vector<StageDeviceRect>& out);
    virtual void SPV_ValidateBufferRect() = 0;
    virtual void OnStageMovieLoaded() {}
    virtual void SetDisplayBezierCurveHandles(bool on) { m_curveHandles = on; }
    virtual bool HideEdges() { return true; }
    virtual void RefreshSelectionHandles() {}
    virtual double GetScreenScalefactor() { return m_screenScale; }
    // The page under the levels edited in place (the view's page when none
    // is), and the levels from the outermost in.
    virtual CPicObj* InPlaceRootPage();
    virtual void InPlaceLevels(std::vector<StageInPlaceLevel>& out) { out.clear(); }
    // Whether the pages around a symbol edited in place are dimmed (at full
    // quality they are shown as they are; around a group always dimmed).
    virtual bool DimsAroundSymbols() { return true; }

    bool InvalidateEnabled() const { return m_invalidateEnabled; }
    bool CurveHandlesShown() const { return m_curveHandles; }
    // Set by the hosting node from its drawing surface.
    void SetScreenScalefactor(double scale) { m_screenScale = scale > 0.0 ? scale : 1.0; }

protected:
    bool m_curveHandles = false;
    bool m_invalidateEnabled = true;
    ViewStage* m_viewStage = nullptr;
    double m_screenScale = 1.0;
};

class CStageView : public COffscreenView, public CStagePlayerView
{
public:
    // Draw modes.
    enum : int { kDrawOutlines = 0, kDrawFast = 1, kDrawAntiAlias = 2, kDrawAntiAliasText = 3, kDrawFull = 4 };
    // Pasteboard modes: the stage only, the stage and the pasteboard around
    // it, the content fitted into the client area.
    enum : int { kStageOnly = 0, kWithPasteboard = 1, kFitContent = 2 };
    // The stroke of scale-9 guides: dashed hairline, dash and gap 80 twips.
    static constexpr uint32_t kScale9GuideColor = 0xFF555555u;
    static constexpr int16_t kScale9Dash = 80;

    CStageView();
    ~CStageView() override;

    // ----- Page and document.
    // Shows `page` (null: none); the trailing arguments belong to the
    // editing view.
    virtual void SetPage(CDocumentPage* page, int = 0, int = 0, int = -1);
    CDocumentPage* GetPage() const { return m_page; }
    CSketchDoc* GetDocument() override;
    CPicPage* PageObj() override;
    // The object of the text being edited, or null.
    CPicObj* GetActiveTextPicObj() { return ActiveText(); }
    // A screen (slide) page.
    virtual bool IsScreenView();
    virtual bool ShowCenterPoint() { return m_symbolMode && !IsThumbnailView(); }
    virtual bool InSymbolInPlaceOnPage() { return false; }

    // ----- Mapping.
    void DocToDevice(MATRIX* out, bool symbolToRoot, bool screenScale) override;
    void DeviceToDoc(MATRIX* out, bool symbolToRoot, bool screenScale);
    SFIXED GetScale() override { return m_zoom.a; }
    int ActiveFrame() override { return m_activeFrame; }

    // ----- Live stage player.
    IStagePlayer* GetStagePlayer(bool create) override;
    void SetStagePlayer(IStagePlayer* player) override { m_stagePlayer = player; }
    virtual void DrawStage(bool);
    bool GetUseZuzorArod() const { return m_useStageCore; }
    // (A preview draws through the live stage only once it was asked to.)
    void SetUseZuzorArod(bool use) { m_useStageCore = m_previewOnStage = use; }
    std::vector<CInPlaceObj*>& GetInPlaceStack() { return m_inPlaceStack; }
    bool InSymbolInPlace() override { return !m_inPlaceStack.empty(); }

    // ----- Buffer and invalidation.
    bool AllocateBitBuffer(int32_t width, int32_t height) override;
    void SPV_InvalidateRect(const StageDeviceRect* rect, bool) override;
    void SPV_GetInvalidRect(StageDeviceRect& out) override;
    void SPV_GetInvalidParts(std::vector<StageDeviceRect>& out) override;
    void SPV_ValidateBufferRect() override { ValidateBufferRect(); }
    // The view's drawing paints its layers and the player's part asked for.
    bool ComposesItsBitmap() override { return true; }

    // ----- Drawing.
    // The off-screen buffer's redraw of a device rectangle.
    bool Draw(const SRECT* rect) override { return Draw(&bits_, rect); }
    // Redraws a device rectangle of `buffer`; true when drawn.
    virtual bool Draw(CBitBuffer* buffer, const SRECT* rect);
    // The live-stage form of Draw (only with a stage player).
    virtual bool DrawZuzorArod(CBitBuffer* buffer, const SRECT* rect);
    // Before the view draws through the stage: hands the player what
    // changed in the view's own state since it last drew there.
    virtual void PrepareStageDraw(IStagePlayer*) {}
    // Before the view draws through the renderer instead.
    virtual void PrepareRendererDraw() {}
    // Whether the view can show what it shows now through the live stage
    // (whose movie loaded and draws pages); otherwise it draws through the
    // renderer. Thumbnails, previews and levels edited in place stay with
    // the renderer.
    virtual bool DrawsOnStage();
    // The same without the levels edited in place: whether the view's page
    // could be drawn there at all.
    bool PageDrawsOnStage();
    // The renderer draws an invalid area's parts one by one; the live stage
    // draws all of its view at once.
    bool DrawsInParts() override;
    void DrawUnderOverLay(CBitBuffer* buffer, const StageDeviceRect& rect, bool under) override;
    virtual void DrawUnderLay(CDraw* draw);
    virtual void DrawOverLay(CDraw* draw);
    virtual void DrawBezierHandles(CDraw*) {}
    virtual void DrawPageContents(CDraw*, CPicPage*, int, bool) {}
    virtual void DrawHandles(CDraw*) {}
    virtual void DrawContent(CDraw* draw);
    virtual void DrawGuides(CDraw*) {}
    virtual void DrawScale9Guides(CDraw*) {}
    virtual void DrawPageObj(CDraw* draw);
    virtual bool ShowPixelGrid() { return false; }
    virtual void DrawPixelGrid(CDraw*) {}
    // The document rectangle the grid covers.
    virtual void GetGridBounds(SRECT* out);
    // The document's grid (nothing without a document or grid).
    void DrawGrid(CDraw* draw, CSketchDoc* doc);
    // Grid lines `xSpacing` and `ySpacing` apart (16.16 twips; 0: none on
    // that axis) within `bounds`.
    virtual void DrawGrid(CDraw* draw, int32_t xSpacing, int32_t ySpacing, const SRECT* bounds, bool,
                          SHAPE_LINE* line);
    // In-place dimming of what lies outside the edited level: `alphaOnly`
    // halves the alpha by amount / 2, otherwise colours fade towards white.
    static void ClearDisable(CDraw* draw);
    static void SetDisable(CDraw* draw, int amount, bool alphaOnly);

    // ----- Fields.
    const MATRIX& ZoomMatrix() const { return m_zoom; }
    void SetZoomMatrix(const MATRIX& m) { m_zoom = m; }
    int GetDrawMode() const { return m_drawMode; }
    // The view's preview mode; into or out of outlines, the live stage draws
    // the view again, and into or out of full quality it dims the levels
    // under the one edited in place again.
    void SetDrawMode(int mode);
    bool IsSymbolMode() const { return m_symbolMode; }
    void SetSymbolMode(bool on) { m_symbolMode = on; }
    bool IsThumbnailView() override { return m_thumbnail; }
    void SetThumbnailView(bool on) { m_thumbnail = on; }
    int GetPasteboardMode() const { return m_pasteboardMode; }
    void SetPasteboardMode(int mode) { m_pasteboardMode = mode; }
    const SRECT& GetExtents() const { return m_extents; }
    bool IsPreview() const { return m_preview; }
    bool IsFloatingSymbolView() override { return m_floatingSymbol; }
    int32_t GetDevicePixelSize() const { return m_devicePixelSize; }
    int32_t GetPixelSize() const { return m_pixelSize; }
    int GetZoomLimitState() const { return m_zoomLimitState; }

    // The stage colour as drawn: the document's stage colour with colour
    // drawing on (white when it has none), else white.
    static SRGB StageColor(CSketchDoc* doc, bool colour);

protected:
    // Stage background and pasteboard, in the context's current space.
    void DrawBackground(CDraw* draw);
    // Sets the context options of a redraw.
    void SetDrawOptions(CDraw* draw);
    // The draw mode and the live preview setting.
    bool LivePreviewsOn();

    CDocumentPage* m_page = nullptr;
    CObserverLink* m_pageLink = nullptr;
    MATRIX m_zoom{fixed1, 0, 0, fixed1, 0, 0};
    int32_t m_devicePixelSize = 1;
    int32_t m_pixelSize = 1;
    int m_zoomLimitState = 0;
    int m_drawMode = kDrawAntiAliasText;
    bool m_symbolMode = false;
    bool m_thumbnail = false;
    int m_pasteboardMode = kStageOnly;
    SRECT m_extents{0, 1440, 0, 1440};
    int m_activeFrame = 0;
    bool m_floatingSymbol = false;
    std::vector<CInPlaceObj*> m_inPlaceStack;
    bool m_preview = false;
    IStagePlayer* m_stagePlayer = nullptr;
    bool m_useStageCore = true;
    bool m_previewOnStage = false;
};

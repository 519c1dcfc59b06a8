// CPicText: a classic text field on a frame: static text (laid out and
// exported as glyph shapes), dynamic text (changed by the movie) and input
// text (typed into by the viewer). It holds its characters, each pointing
// into a table of distinct text styles, lays them out into lines inside its
// frame, draws them with their editing decorations, and is edited through
// ITextBehavior.
//
// Units: twips in the object's own space, before its matrix. Character
// codes are UTF-16 code units; 13 (carriage return) ends a paragraph and the
// text always ends with one.
//
// Layout is lazy: edits mark a dirty range of characters and set
// needCompose; every geometry query calls Compose first.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/PicObj.h"
#include "Panels/AccessibleInfo.h"
#include "ObjectStore/TextBehavior.h"
#include "ObjectStore/TextStyle.h"
#include "History/Undo.h"

class CBetweenInfo;
class CDraw;
class CFontMap;
struct CDrawState;
class CMemFile;
class CPersistentData;
class CStringArray;
class CharMetrics;
struct KERNINGPAIR;
struct TextRunItem;
namespace wadr {
class CXKAccessAttribGroup;
class CXKSDOMTextAbstract;
}

// One character and its measured layout.
struct CTextChar
{
    uint16_t ch = 0;
    int16_t styleIndex = 0;
    int16_t advance = 0;  // pen advance after kerning, snapping and letter spacing; never negative
    int16_t inkLeft = 0;
    int16_t inkRight = 0;
    int16_t inkTop = 0;
    int16_t inkBottom = 0;
    int32_t dx = 0;  // pen step to the next character as placed (justification included)
    int32_t dy = 0;
    uint8_t gridFitted = 0;
    // The font's glyph drawn for the character when its style's font forms
    // replaced the one its code gives (0: the code's own glyph; kPartOfGlyph:
    // none, the glyph of a character before it, a ligature, stands for it).
    uint32_t glyph = 0;
    static constexpr uint32_t kPartOfGlyph = 0xFFFFFFFFu;
    // Where the font's positioning tables put that glyph from its pen (along
    // the writing direction, and downwards across it): a mark over or under
    // its base, placed by the font.
    int16_t offsetX = 0;
    int16_t offsetY = 0;
    // Its embedding level in bidirectional text (odd: right to left; see
    // PicTextBidi.h), 0 in classic text.
    uint8_t bidiLevel = 0;
};

// One laid-out line (or vertical column).
struct CTextLine
{
    int32_t x = 0;  // pen start (vertical: column axis)
    int32_t y = 0;  // baseline (vertical: top of the first character)
    SRECT bounds{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
    int32_t firstChar = 0;
    int32_t charCount = 0;
    int16_t columnWidth = 0;
    int16_t ascent = 0;
    int16_t descent = 0;
    int16_t leading = 0;
    uint8_t alignment = 0;
};

// The state of one layout pass.
struct LayoutContext
{
    int32_t pos = 0;
    int32_t pen = 0;
    CTextStyle* paraStyle = nullptr;
    int32_t lineStart = 0;
    int32_t lineLength = 0;
    int32_t lineLeft = 0;
    int32_t lineRight = 0;
};

// Whether a line may end between two characters (the style is not read).
bool LineBreakOK(const CTextStyle* style, unsigned short prev, unsigned short next);
bool CJKLineBreakOK(unsigned short prev, unsigned short next);
// Whether a code unit stands upright in vertical text.
bool IsIdeographicChar(unsigned short ch);
// The style is not null, its font is not a generic device font and it has a
// chained font.
bool UseChainedFontForStyle(const CTextStyle* style);

// The characters that end a word for word moves and word selection.
bool IsTextWordDelimiter(char16_t ch);

class CPicText : public CPicObj, public CAccessibleInfo, public GraphicEffectInstance, public ITextBehavior
{
    DECLARE_SERIAL(CPicText)
public:
    enum TextType { textStatic = 0, textDynamic = 1, textInput = 2 };
    enum EditFlag : uint32_t {
        kEditable = 0x1,
        kReadOnly = 0x2,
        kPassword = 0x4,
        kWordWrap = 0x8,
        kMultiline = 0x10,
        kEmbedAll = 0x20,
        kBorder = 0x40,
        kNotSelectable = 0x80,
        kEmbedSubset = 0x100,
        kEmbedUpper = 0x200,
        kEmbedLower = 0x400,
        kEmbedNumerals = 0x800,
        kEmbedPunctuation = 0x1000,
        kHasIncludedChars = 0x2000,
        kEmptyText = 0x4000,
        kRenderAsHTML = 0x8000,
        kSelectableStatic = 0x10000,
        kDeviceFonts = 0x20000,
    };
    static constexpr int32_t kNoGoal = -1600000;
    static constexpr int kMaxGlyphs = 65534;
    static constexpr int kMaxLines = 4000;
    static constexpr uint32_t kAllAttributes = 0x1FFF7FFF;
    static constexpr uint8_t kMeasured = 0x2;  // bit of a style's styleBits

    explicit CPicText(signed char recordUndo = 1);
    ~CPicText() override;

    bool IsPicText() const override { return true; }
    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    void SaveOwnerUndo() override { SaveUndo(false); }
    bool IsTweenable() override { return true; }
    bool HasHiddenLayer() override { return false; }
    void ClearHiddenLayerBitMap() override {}

    // ----- Identity and derived values
    static void MakeFrameRectValid(SRECT& rect);
    // A frame as read from a document: clamped as above, and an inverted
    // one (an edge past the opposite edge, which nothing saves) closed to
    // no width or height at its left or top edge.
    static void MakeStoredFrameRectValid(SRECT& rect);
    int GetTextType() const;
    int GetLineType() const;
    int GetTextOrientation();
    bool IsFlowReversed() const;
    bool ScrollingMode() const { return scrollable != 0 && (editFlags & kEditable) != 0; }
    bool HasEmbeddedChars() const { return !uniGlyphRanges.IsEmpty() || !includedChars.IsEmpty(); }
    CString GetUniGlyphRanges() const { return uniGlyphRanges; }
    void GetSelection(int* start, int* end) const;
    CTextStyle* GetStyleForIndex(int i);
    const CTextStyle& StyleOf(int i) const { return styles[size_t(glyphs[size_t(i)].styleIndex)]; }

    // ----- The style table
    int FindStyle(const CTextStyle* style);
    void DoApplyTextTypeStyle(const CTextStyle* style, int mask);
    void DoApplyFontChains();
    bool ContainsOnlyGenericFonts();
    // After the installed fonts changed: every style whose font is shared
    // (from another document) or missing records its font as missing in the
    // map (a shared font the document holds as an item with a font of its
    // own is not missing), and such a text is laid out again.
    void UpdateKestoObjectFontMappings(CDocumentModel* doc, CFontMap* map);
    // Hands the glyph ranges and included characters to the font items of
    // the text's fonts (per run of one style, the final return left out).
    void ApplyUniGlyphRangesAndIncludedChars(CDocumentModel* doc);
    // While a paste context is active (copying, pasting, making a symbol):
    // the font items of its document that the text's shared font names
    // ("Body*") name, one entry per run of one style, appended to `items`.
    // Nothing for a text on a temporary page or in a document without a
    // library.
    void GetFontSymbolsReferencedInStyles(TVectorOfLibraryItems* items);
    // The first of those items, or null.
    CLibraryItem* FindInLibrary() override;
    // Selects each of those items not yet selected, appends it to `items`
    // and packs its folders (up to `id`) into `folders`.
    void SelectLibraryItemsUsedInTree(TVectorOfLibraryItems* items, TVectorOfLibraryFolders* folders,
                                      const TLibraryItemID& id) override;
    // While a paste context is active: the styles now look their shared
    // fonts up in the paste's document, the font items of `doc` (the
    // clipboard's) that they name are taken into the paste, and a text
    // whose shared fonts may now be other fonts is laid out again.
    bool SwapMedia(CDocumentModel* doc, bool flag) override;
    // Editable text in a document hands its ranges and characters to the
    // font items of its fonts (made when missing).
    void HandEmbeddingToFontItems();

    // ----- Setters (each records undo first)
    void SetFlags(uint32_t flags);
    void SetEditTextFlags(uint32_t bits, bool set);
    void SetTextType(int type);
    void SetMaxLength(uint16_t length);
    bool SetLineType(int lineType);
    void SetOrientation(int orientation);
    void SetIncludedChars(const CString& chars);
    void SetUniGlyphRanges(const CString& ranges, bool embedVariants);
    void SetVariable(const CString& name);
    void SetStringId(const CString& id);
    void SetInstanceName(const CString& name);
    bool EditTextFlagsAllowed(uint32_t bits) const;
    bool StyleFlagsAllowed(uint32_t mask);

    // Records the object's state in the open undo transaction (with the
    // characters when `withText`); nothing outside a transaction.
    void SaveUndo(bool withText);
    using CPicObj::SaveUndo;

    // ----- The run stream (undo, clipboard)
    // Runs of `count` characters from `first`: u16 count, style record,
    // UTF-16 code units (unicode) or system code page bytes; a u16 0 ends.
    void SaveStream(CArchive& ar, int first, int count, bool unicode);
    // Inserts the runs at the selection. Counts above 514 raise the archive
    // exception with cause 1; reading stops at the stream's end marker.
    void ReadStream(CArchive& ar, bool);

    // ----- The binary record
    // The record after the base object's; schema 14 is the newest. Older
    // embedding flags become glyph ranges on reading; records for version
    // 6 and below carry multibyte text.
    void Serialize(CArchive& ar) override;
    static const KsaSchemaTable verArray;
    static constexpr uint8_t m_UnicodeKSAVersion = 10;
    // Record strings: multibyte below schema 10, UTF-16 from it.
    static void SerializeCString(CArchive& ar, int schema, CString& text);
    // The older embedding bits set from glyph range ids (text "1|3|...").
    static uint32_t MapUniglyphRangesToLegacyFlags(int schema, int, uint32_t flags, const CString& ranges,
                                                   const CString& includedChars);
    // Appends the range ids the older bits stand for; 1 when it added any.
    static int MapLegacyFlagsToUniglyphRanges(int, int charSet, uint32_t flags, CString& ranges);
    static unsigned short MapSingleChar(unsigned short ch, bool macToWin);
    bool GetSerializeWarning(int version, CStringArray& warnings) override;

    // ----- The document folder's element
    void WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile* file, int index) override;
    // The whole element; false when the writer gave a fatal answer.
    bool WriteXKSText(wadr::IXKSHandler* handler);
    xqelt::QELTError* WriteXKSTextRuns(wadr::IXKSHandler* handler);
    bool ReadXKSStaticText(const wadr::CXKSDOMTextAbstract& text, int orientation,
                           const wadr::CXKAccessAttribGroup& access, bool selectable);
    bool ReadXKSDynamicText(const wadr::CXKSDOMTextAbstract& text, bool selectable, bool scrollable, bool border,
                            const char* variableName, bool renderAsHTML, int lineType,
                            const wadr::CXKAccessAttribGroup& access);
    bool ReadXKSInputText(const wadr::CXKSDOMTextAbstract& text, unsigned maxCharacters, bool scrollable,
                          bool border, const char* variableName, bool renderAsHTML, int lineType,
                          const wadr::CXKAccessAttribGroup& access);
    void ReadXKSCommonToInputAndDynamicText(const wadr::CXKSDOMTextAbstract& text, bool scrollable, bool border,
                                            const char* variableName, bool renderAsHTML, int lineType);
    // The characters and styles of the runs (at the selection), with the
    // element's rendering mode and, for static text, its orientation.
    bool ReadXKS2(std::vector<TextRunItem>& runs, const wadr::CXKSDOMTextAbstract& text, int orientation);
    // The frame from the element's box (pixels).
    bool ReadXKS3(const wadr::CXKSDOMTextAbstract& text);
    bool CanHaveInstanceName() override { return (editFlags & kEditable) != 0; }

    // ----- Persistent data
    CPersistentData* GetPersistentData() const override { return m_persistentData.get(); }
    void SetPersistentData(CPersistentData* data) override;
    bool ObjSupportsPersistentData() const override { return true; }

    // ----- ITextBehavior
    ITextBehavior* GetTextBehavior() override { return this; }
    CPicObj* GetPicObj() override { return this; }
    void ReplaceText(const CString& text, int start, int length) override;
    void ReplaceText(const CString& text, int startParagraph, int startColumn, int endParagraph,
                     int endColumn) override;
    void DeleteText(int start, int length) override;
    int GetLength() override { return nGlyphs; }
    bool IsValid() override { return !Empty(); }
    bool IsRange() override { return selStart != selEnd; }
    void GetRange(int& start, int& end, bool wholeWords) override;
    void Select(int start, int length, bool) override;
    using CPicObj::Select;
    bool GetTextAfterParagraphPosition(int paragraph, int column, CString& out) override;
    int GetRawIndex(int paragraph, int column) override;
    void SetSelection(int startParagraph, int startColumn, int endParagraph, int endColumn, bool) override;
    bool GetLineAndIndexForRawIndex(int index, int& paragraph, int& column) override;
    CString GetInstanceName() override { return instanceName; }
    CString GetStringId() override { return stringId; }
    void SetStringIdDirect(const CString& id) override { stringId = id; }
    void SetText(const CString& text) override;
    void InsertChars(const CString& text) override;
    void ClearSelection() override;
    bool HasSelection() override { return selStart != selEnd; }
    void CopySelection(CArchive& ar) override;
    void Paste(CArchive& ar) override;
    CString GetVariable() override { return variable; }
    bool Empty() override;
    bool IsEditable() override { return (editFlags & kEditable) != 0; }
    void GetExtent(SRECT* out) override;
    bool IsVertical() override;
    bool IsVeldsparText() override { return false; }
    bool IsVeldsparPointText() override { return false; }
    uint32_t GetStyle(CTextStyle* out, bool selectionOnly) override;
    void ApplyStyle(CTextStyle* style, int mask, bool selectionOnly) override;

    // ----- Editing and selection
    void SetSelection(int a, int b);
    void WordSelection(int a, int b);
    void ExtendSelection(int position, bool byWord);
    void Arrow(int code, bool extend);
    int FindLineFromY(int coordinate);
    int FindPosFromX(const CTextLine* line, int coordinate);
    void GetSelectionLoc(SPOINT* out);
    // Inserts already filtered characters at the selection start with a
    // style table index; false when nothing was inserted (the limit of
    // 65534 characters, or no memory).
    bool InsertValidWideChars(const char16_t* chars, int count, int styleIndex);
    // Drops tab and line feed, then inserts in batches of at most 511.
    void InsertValidChars(const char16_t* chars, int count, int styleIndex);
    void InvalChars(int first, int last);

    // ----- Styles
    void DoApplyStyle(const CTextStyle* style, uint32_t mask, int start, int end);
    bool GetTextStyleRun(int paragraph, int column, int* outParagraph, int* outColumn, CString& text, int mask,
                         CTextStyle** outStyle);
    void DoApplyIdeographicStyle();
    CString GetChainFontName(char16_t code, const CTextStyle* style);
    static void GetKernTable(const CTextStyle* style, int size, KERNINGPAIR*& pairs, int& count);
    // The measuring object shared by every text object.
    static CharMetrics& SharedCharMetrics();

    // ----- Layout
    void Compose(bool keepScrollBox);
    void UpdateCharMetrics();
    void CalcFlexWidth();
    void LayoutLines(bool keepScrollBox);
    void BreakOneLine(LayoutContext* ctx);
    void LayoutOneLine(LayoutContext* ctx, CTextLine* line, bool reuse);
    int FindLineFromPos(int pos, int* lineTop);
    int FindXFromPos(int pos);
    void CharAddBounds(int first, int end, SRECT* rect);
    bool IsSmallText();
    bool HasAutoKerning();
    bool WantUseDodidovPixelGridFit();
    bool CanUseDodidovPixelGridFit(const MATRIX* matrix, const CTextStyle* style);
    // Whether the field keeps a fixed height and scrolls (the test of layout).
    bool IsScrollBox(bool keepScrollBox);

    // ----- Drawing
    void Draw(CDraw* draw) override;
    void DrawHandles(CDraw* draw, SRGB* colour, int withSpecial);
    // Text with filters is drawn as its filter bitmap, made under the
    // matrices saved at the start of Draw; true when drawn.
    bool DrawFilterBitmap(CDraw* draw, CDrawState* saved);
    // The accessibility tab index at the top-left corner of the bounds
    // (fields that can have a name, mode bit 1).
    void DrawTabIndexLabel(CDraw* draw, int mode);
    // The field's box under `matrix`, grown by what its filters add.
    void GetEffectBounds(CPicBounds* bounds, MATRIX* matrix) override;
    bool HasFilterInside() override { return GetFilters() != nullptr || CPicObj::HasFilterInside(); }
    void GetTextCursorPos(const MATRIX* view, SPOINT* top, SPOINT* bottom);
    bool UseIMESelection() const { return useIMESelection; }
    void SetUseIMESelection(bool use) { useIMESelection = use; }
    void SetIMECursorIndex(int index) { imeCursorIndex = index; }
    // The colours of selected text until the toolkit supplies them.
    static SRGB s_selectedTextColour;
    static SRGB s_selectedTextBackground;

    // ----- The box as a stage object
    // Handles on the visible bounds: 0 bottom-left, 1 bottom-right, 2
    // top-right, 3 top-left, then (editable text) the middles of the
    // bottom, right, top and left sides; answers their count.
    int GetAllHandlePoints(SPOINT* points);
    // The handle that sets the width (2 static, 1 editable or vertical, 0
    // vertical right to left), its point through the matrix in `out`.
    int GetHandlePoint(SPOINT* out);
    int HitHandle(SPOINT* hitPoint, SPOINT* stagePoint, int tolerance);
    int GetCursorID(int handle);
    // Resizes the box from a drag of `handle` from `start` to `current`;
    // the glyphs keep their size.
    void ResizeFrame(SPOINT* start, int handle, SPOINT* current, SRECT* startFrame, bool constrain);
    // Undoable; at least 120 twips (and the widest character).
    void SetWidth(int width);
    void SetHeight(int height);
    void SetHorizFlex(bool flexible);

    // ----- Bounds and transforms
    // The box under the matrix (or the motion tween's transform), the
    // drawn extent when the bounds ask for exact extents; with
    // `withEffects`, grown by the filters.
    void GetBounds(CPicBounds* bounds, bool withEffects = false, bool allLayers = true) override;
    void GetPerspectiveBounds(CPicBounds* bounds, Matrix3D* m3d, SPOINT* centre) override;
    // The drawn extent in the object's own space.
    void GetRawBounds(CPicBounds* bounds) override;
    void CalcUpdateSelf() override;
    // Also tells the live stage that the field changed.
    void Invalidate(int level) override;
    int GetMatrix(MATRIX* m) override;
    int SetMatrix(MATRIX* m) override;
    // The matrix becomes the matrix followed by `m` (Transform) or `m`
    // followed by the matrix (PreTransform); inside a motion tween span the
    // tween takes `m` instead.
    void Transform(MATRIX* m, bool a = false, bool b = false, bool c = false) override;
    void PreTransform(MATRIX* m) override;
    // The free-transform tools: a pure scale of an unrotated box resizes
    // the box (TransformFrames); anything else changes the matrix.
    void TransformRect(MATRIX* m);
    // The box takes the size `m` gives it (at least 200 twips wide, and
    // the widest character when narrower than three first characters);
    // its top-left corner goes where `m` puts it; the glyphs keep their
    // size and `autoExpand` is cleared.
    void TransformFrames(MATRIX* m);
    // The transform that attaches the bounds `other` to the side of the
    // box nearest `point`, orientation 0 (upright) or 1 (turned); the
    // attached field becomes scrollable.
    void GetSnapTransform(bool apply, SPOINT* point, int* orientation, CPicBounds* other, MATRIX* out) override;
    // Moves the field so that a reference point of its frame lands on
    // `stagePoint`: flags 2 the right edge (vertical text: bottom), 2|4
    // the centre, 8 the bottom of the first line, 8|16 the first baseline,
    // none the top-left corner. Undoable.
    void PositionText(SPOINT* stagePoint, int flags);
    int GetPIID() override { return 4; }
    void GetPIInstanceName(CString& name) override { name = instanceName; }
    CAccessibleInfo* GetCAccessibleInfo() override { return this; }
    // A named editable field (dynamic or input) publishes its accessibility
    // settings; static text and unnamed fields publish nothing.
    void PublishAccessibilityInfo(IAccessibilityMovieOutput* output) override;
    CString GetAccessibilityScript(int scriptVersion) override;
    void SetPIInstanceName(const CString& name) override { SetInstanceName(name); }
    // The matrix that places the field now: the motion tween's transform
    // at the current frame when it gives one, else the matrix.
    MATRIX PlacementMatrix();
    // Inside a motion tween span, hands `m` to the tween; true when taken.
    bool HandTransformToMotion(MATRIX* m, bool pre);

    // ----- On the live stage (PicTextStage.cpp): one text display object
    // per parent, loaded with the text when made, forced or updated.
    StageDisplayObject* stageDrawImpl(DrawContext* ctx, bool withChildren) override;
    // A text display object, cacheable (of the selectable kind, showing the
    // text's selection) when a view draws the text for editing.
    StageDisplayObject* CreateDisplayObject(DrawContext* ctx) override;
    bool UpdateSelf(IStagePlayer* player) override;
    void LoadDisplayObject(StageDisplayObject* display, DrawContext* ctx) override;
    // Placement (a tween's in-between state on top), filters or the outline
    // colour, the editing border and the tab label.
    void UpdateDisplayObject(StageDisplayObject* display, DrawContext* ctx) override;
    // The in-between state the display object shows the text at; none for
    // one marked as not following tweens.
    CBetweenInfo* StageTextInBetween(StageDisplayObject* display);
    bool PrepareSelectionFeedback(StageDisplayObject* display) override;
    // Handles at the corners of `r`; an editable field's at the middles too.
    void DrawStageSelectionDecorators(StageDisplayObject* display, const SRECT& r);
    // The matrix; small text's translation on whole pixels.
    void stageObjMatrix(MATRIX& m);
    // An editable field without a border of its own.
    bool stageNeedsBorder() const;
    // The relative tab index, 0 while tab labels are off.
    int stageFrameType();
    // Every display object's tab label set again (after the document's
    // tab-order mode or the index changed).
    void stageUpdateTabOrderModeImpl() override;
    // The text's glyphs as filled outlines in its own space (what the live
    // stage paints); false when nothing could be drawn. With `toDevice` (the
    // page's twips to the device's twips of the painting) the glyphs lie
    // where the renderer puts them on that device.
    bool stageTextShape(SHAPE* out, const MATRIX* toDevice = nullptr);
    // The text's space to the device's quarter pixels and the shape's
    // origin on them for `toDevice`, as the overload above takes them.
    void stageTextGrid(const MATRIX& toDevice, MATRIX& grid, MATRIX& placement);
    // The same with the text's space to the device's quarter pixels given
    // (`grid`, every matrix from the text's to the device's concatenated as
    // the renderer concatenates them) and where the painting puts the
    // shape's origin on them (`placement`).
    bool stageTextShape(SHAPE* out, const MATRIX* grid, const MATRIX* placement);
    // The same for a display in outline view: the glyphs in `glyphColour`
    // (as the renderer draws a text where fills are not shown), the box of
    // a field with a border as it is. None draws the glyphs in their own.
    // The shape's points come at `units` to the twip (its line widths in
    // twips).
    bool stageTextShape(SHAPE* out, const MATRIX* grid, const MATRIX* placement, const SRGB* glyphColour,
                        std::int32_t units = 1);
    // The outline colour of the text's displays in outline view (any of
    // them: they take the layer's), else its own stage outline colour.
    std::uint32_t stageTextOutlineColour();

    // ----- Hit testing, scrolling and break apart
    bool HitTest(CPicHitTest* probe) override;
    // As HitTest; a whole-box test hits anywhere in the box.
    bool HitTestText(CPicHitTest* probe, bool wholeBox);
    // The character position under a stage point; `outsideView` tells
    // whether it lies on a line a scroll box does not show.
    int PointToPos(SPOINT* stagePoint, bool* outsideView);
    // A lasso path against the glyphs: 1 outside, 2 inside, 3 partly.
    int PathCompare(PATH* path, int frame, bool flag) override;
    // The union of the glyph outlines' bounds (own space).
    void OutlineBounds(SRECT* rect);
    // Scrolls a scroll box for a caret movement code (Arrow's) or to
    // `line` when it is not negative; true when it scrolled.
    bool ScrollUpdate(int kind, int line);
    bool EditWithScrollingMode() { return IsScrollBox(false); }
    // Undoable: flips `scrollable`.
    void ToggleScrollingMode();
    // One text per visible character, or a shape for a single character.
    int BreakApart(int mode, ksadocmodel::IBreakApartManager* manager) override;
    void GetStyleFromPos(CTextStyle* out, int pos);

    // ----- Content as text
    // Plain text: mode 1 by lines (line feeds at wrapped line starts, the
    // final return kept); other modes the selection or the whole text
    // without its final return.
    void GetText(CString& out, bool selectionOnly, int mode);
    // The plain text without control characters.
    void GetPrintableText(CString& out, bool selectionOnly, bool byLines);
    // The HTML subset of the player's text fields; the characters are
    // escaped, so typed text never becomes markup.
    void GetHtmlText(CString& out, bool, bool softBreaks, bool decorateFaces, bool, bool scriptedLinks,
                     bool& hasSubOrSuperScript);
    static void EscapeChar(char16_t ch, char16_t previous, CString& out);
    // Whether the movie shows the text as a text field although it is not
    // editable: generic device fonts only, a link (from player 5), selectable
    // or device-font static text, shared fonts (player 9, ActionScript 3).
    bool OutputDynamicTextForSWF(int playerVersion, int scriptVersion);
    // Whether the text field's content is written in its HTML form.
    bool UseHTMLTextForSWF(int playerVersion);
    bool ContainsSharedFont();
    // Draws the field into the movie under its matrix, by its instance name.
    void DrawMovie(IMovieBuilder* builder) override;

    // ----- Fields
    MATRIX matrix;
    SRECT frameRect{0, 2880, 0, 2880};
    SRECT visibleBounds{0, 2880, 0, 2880};
    SRECT drawnBounds{0, 2880, 0, 2880};
    bool autoExpand = false;
    int32_t selStart = 0;
    int32_t selEnd = 0;
    int32_t selAnchor = 0;
    uint32_t undoStamp = 0;
    uint32_t textUndoStamp = 0;
    bool needCompose = false;
    // Set when a layout moved the composed lines apart (rich text's
    // columns): a line's top is its own, not where the lines before it end.
    // Composing again clears it.
    bool linesPlaced = false;
    // Set on the laid-out text of a rich text box that draws a background
    // of its own: edited, its box is outlined rather than filled white.
    bool editBoxClear = false;
    int32_t dirtyStart = -1;
    int32_t dirtyEnd = -1;
    int32_t caretStyle = -1;
    int32_t goalX = kNoGoal;
    int32_t nGlyphs = 0;
    std::vector<CTextStyle> styles;
    std::vector<CTextChar> glyphs;
    int32_t nLines = 0;
    std::vector<CTextLine> lines;
    int32_t scrollable = 0;
    bool unclipped = true;
    int32_t scrollOffset = 0;
    int32_t firstVisibleLine = -1;
    int32_t lastVisibleLine = -1;
    bool useIMESelection = false;
    int32_t imeCursorIndex = 0;
    uint32_t editFlags = kBorder;
    uint16_t maxLength = 0;
    CString variable;
    CString includedChars;
    CString uniGlyphRanges;
    uint8_t embedVariantGlyphs = 0;
    CString instanceName;
    CString stringId;
    CTextStyle* runStyle = nullptr;
    uint8_t convertedFromRichText = 0;
    // The graphic-effect state word of the record (kept as read).
    uint16_t m_effectStateWord = 0;
    // The view the filter bitmap was made for, and whether fills were
    // shown then (else outlines, in their colour).
    MATRIX m_effectBitmapView{};
    bool m_effectBitmapFills = true;
    uint32_t m_effectBitmapOutline = 0;

private:
    friend class CPicTextUndoItem;
    std::unique_ptr<CPersistentData> m_persistentData;
    // The whole text is laid out again (its fonts may have changed).
    void LayOutAgain();
    int WidthHandle();
    // Scrolling steps (Compose runs first).
    int32_t LineHeight(int line) const;
    bool LineFullyVisible(int line) const;
    void ScrollUpTo(int line);
    void ScrollDownTo(int line);
    void FindVisibleLines();
    // The line of the caret (the active end of the selection).
    int CaretLine();
    // The style a glyph is tested with (superscript and subscript sizes),
    // its pen position moved by the shift and snapped for small text.
    CTextStyle GlyphStyleAt(int index, SPOINT* pen);
    bool BreakIntoShape(ksadocmodel::IBreakApartManager* manager);
    // The tallest line (with no lines, the tallest style in use).
    int32_t MinimumFrameHeight();
    // The box of an element record (pixels) as the frame.
    void SetFrameFromXKS(const wadr::CXKSDOMTextAbstract& text);
    void SelectCommon(int a, int b);
    bool IsDelimiter(unsigned short ch) const;
    int WordLeftFrom(int p);
    int WordRightFrom(int p);
    void InvalidateCharacters() { InvalChars(0, 0xffff); }
    void AddUpdate(const SRECT& local);
    void ClampFrame();
};

// One recorded state of a text object (the characters in the run stream
// when they were recorded), with its filters, blend and colour state.
class CPicTextUndoItem : public CUndoItem, public GraphicEffectInstanceUndoItem
{
public:
    CPicTextUndoItem(CPicText* object, bool withText);
    ~CPicTextUndoItem() override;
    void Apply() override;
    bool HasText() const { return m_withText; }

private:
    CPicText* m_object;
    MATRIX m_matrix;
    SRECT m_frameRect;
    bool m_autoExpand;
    int32_t m_selStart;
    int32_t m_selEnd;
    bool m_withText;
    uint32_t m_editFlags;
    uint16_t m_maxLength;
    CString m_variable;
    CString m_includedChars;
    CString m_uniGlyphRanges;
    uint8_t m_embedVariantGlyphs;
    int32_t m_scrollable;
    CString m_instanceName;
    CString m_stringId;
    CMemFile* m_text = nullptr;
};

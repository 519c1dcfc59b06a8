// The text tool: a click on the stage makes a new text at the point and
// edits it, a drag draws the box of a new text, a press in an existing text
// places the caret or selects (DragGestureTextSelect), a drag on a text's
// handle resizes it (DragGestureTextResize), and double clicks select words
// or turn automatic width back on. The tool keeps the options and the style
// of new texts; its text colour is its own, and a fill colour picked while
// the tool is the active one becomes the text colour. The
// registered text tool is CTextLinkContainersTool, which also links rich
// text containers into one flow.
#pragma once

#include <cstdint>
#include <memory>

#include "DrawingTools/DragGesture.h"
#include "DrawingTools/Tool.h"
#include "Geometry/ShapeStyle.h"
#include "ObjectStore/TextStyle.h"
#include "mivrel/String.h"

class CPicObj;
class CPicText;
class CPicVeldsparText;
class CSketchDoc;
class ITextBehavior;

// Edit types of the text tool's steps.
namespace texttool {
constexpr int kEditSelectNone = 11;
constexpr int kEditTextProperty = 86;
constexpr int kEditSelectText = 91;
constexpr int kEditText = 151;
constexpr int kEditResizeText = 164;
// Cursors of the tool.
constexpr unsigned kCursorTextBox = 15847;
constexpr unsigned kCursorTextBoxNo = 15863;
constexpr unsigned kCursorSelectMove = 1208;
// The width of a new field text, twips.
constexpr int32_t kFieldTextWidth = 2000;
// The box of a new rich text container, twips.
constexpr int32_t kRichTextWidth = 4000;
constexpr int32_t kRichTextHeight = 2000;
} // namespace texttool

// What a press hits of a text: the object and its editing interface, for a
// classic text or a rich text container; both null over anything else.
struct TextHit {
    CPicObj* object = nullptr;
    ITextBehavior* behavior = nullptr;
    CPicText* text = nullptr;   // the classic text, or null
    CPicVeldsparText* richText = nullptr;   // the rich text container, or null
};
TextHit CheckHitText(CSketchView* view, SPOINT point);

class CTextTool : public TOOL
{
public:
    CTextTool();
    ~CTextTool() override;

    void Activate(signed char activate, signed char a, signed char b, int toolIndex) override;
    void Tap(CSketchView* view, SPOINT point, signed char option, signed char shift, signed char command) override;
    void DoubleTap(CSketchView* view, SPOINT point, signed char option, signed char shift,
                   signed char command) override;
    void DragStarted(CSketchView* view, SPOINT press, SPOINT point, signed char option, signed char shift,
                     signed char command) override;
    void DragUpdate(CSketchView* view, SPOINT current, SPOINT previous, SPOINT press, signed char option,
                    signed char shift, signed char command) override;
    void DragFinished(CSketchView* view, SPOINT point, SPOINT press, signed char option, signed char shift,
                      signed char command) override;
    void DragAborted(CSketchView* view, SPOINT point, SPOINT press, signed char option, signed char shift,
                     signed char command) override;
    bool DragSetCursor(CSketchView*, SPOINT, signed char, signed char, signed char) override { return false; }
    bool DragInProgress(CSketchView*) override { return gesture != nullptr || previewText != nullptr; }
    void DrawDragSelectionFeedback(CDraw* draw, SRECT* rect) override;
    bool SetCursor(CSketchView* view, SPOINT* point) override;
    void UpdateControlsFromToolEZ(unsigned int property) override;
    // The colour of the style of new texts.
    void SetColor(SRGB colour, signed char) override;
    void GetColor(SHAPE_FILL* out) override;
    bool IsNoneValidFillColor() override { return false; }
    void Draw(CDraw* draw) override;
    using TOOL::Draw;
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event) override;
    // The active document changed: a font symbol of the previous document
    // falls back to Times; the font lists are refreshed.
    virtual void DocumentSwitched();
    // The markup of a new rich text container: none.
    virtual CString DefaultVeldspar_Markup(bool) { return CString(); }

    void SetEditTextFlag(uint32_t flag, bool on);
    void SetCreateVeldsparText(bool on) { createVeldsparText = on; }
    void SetMaxLength(uint16_t length) { maxLength = length; }
    void SetFieldText(bool field) { fieldText = field ? 1 : 0; }
    bool GetCreateVeldsparText(CSketchView* view);
    // Merges the attributes `properties` selects of `style` into the style
    // of new texts; with `savePreference` its font name is kept as the
    // preference "TextFontPanel"/"Platform Font Name".
    void ApplyTextStyle(const CTextStyle* style, uint32_t properties, bool savePreference);
    // The colour manager's fill colour becomes the text colour.
    void ApplyTextColorFromColorManager();
    // The fill colour changed: the text colour when this tool is active.
    void FillChanged();
    const CTextStyle& GetTextStyle();
    uint32_t GetTextFlags() const { return textFlags; }
    bool IsFieldText() const { return fieldText != 0; }
    DragGesture* GetGesture() const { return gesture.get(); }
    CPicText* GetPreviewText() const { return previewText.get(); }

    // The handle tolerance of a classic text in the view (twips).
    static int32_t TextHandleTolerance(CSketchView* view);

protected:
    // The click of the text tool itself (without container linking).
    void TextTap(CSketchView* view, SPOINT point, signed char option, signed char shift, signed char command);
    // Ends text editing and deselects as one "Select None" step, else
    // deselects; false when nothing of the two was needed.
    bool EndEditingOrDeselect(CSketchView* view);
    // The style and flags a new classic text gets, for a click or a box.
    void PrepareNewText(CSketchView* view, CPicText* text);

    // Reads the style of new texts from the preferences on first use.
    void LoadStyle();

    struct FillFollower;
    std::unique_ptr<FillFollower> fillFollower;
    SHAPE_LINE textStroke{};
    CTextStyle textStyle;
    bool styleLoaded = false;
    uint8_t fieldText = 0;
    uint32_t textFlags = 0;
    uint16_t maxLength = 0;
    bool createVeldsparText = false;
    bool wordDrag = false;
    bool skipNextTap = false;
    std::unique_ptr<DragGesture> gesture;
    std::unique_ptr<CPicText> previewText;
    CSketchView* dragView = nullptr;
    MATRIX previewMatrix{};
};

// Drags a handle of a classic text and resizes its box live; the whole
// drag leaves one "Resize Text" step.
class DragGestureTextResize : public DragGesture
{
public:
    DragGestureTextResize(TOOL* tool, CSketchView* view, CPicText* text, int handle, SPOINT handlePoint,
                          bool keepSelected);
    void DragUpdate(SPOINT current, SPOINT previous, SPOINT press, signed char option, signed char shift,
                    signed char command) override;
    void DragFinished(SPOINT, SPOINT, signed char, signed char, signed char) override {}
    void DragAborted(SPOINT last, SPOINT press, signed char option, signed char shift, signed char command) override;
    bool DragSetCursor(SPOINT, signed char, signed char, signed char) override { return true; }

private:
    CPicText* m_text;
    bool m_firstStep = true;
    MATRIX m_startMatrix{};
    MATRIX m_inverseMatrix{};
    SRECT m_startFrame{};
    SRECT m_frame{};
    int m_handle;
    SPOINT m_handlePoint;
    bool m_keepSelected;
};

// Places the caret and extends the selection of a text as the mouse moves,
// by characters or whole words; the whole drag leaves one "Select Text"
// step.
class DragGestureTextSelect : public DragGesture
{
public:
    DragGestureTextSelect(TOOL* tool, CSketchView* view, ITextBehavior* behavior, CPicText* text,
                          CPicVeldsparText* richText, bool wordMode, bool undoFirst);
    void DragUpdate(SPOINT current, SPOINT previous, SPOINT press, signed char option, signed char shift,
                    signed char command) override;
    void DragFinished(SPOINT point, SPOINT press, signed char option, signed char shift, signed char command) override;
    void DragAborted(SPOINT point, SPOINT press, signed char option, signed char shift, signed char command) override
    {
        DragFinished(point, press, option, shift, command);
    }
    bool DragSetCursor(SPOINT, signed char, signed char, signed char) override;

private:
    ITextBehavior* m_behavior;
    CPicText* m_text;
    CPicVeldsparText* m_richText;
    int32_t m_anchor = -1;
    bool m_firstStep = true;
    bool m_finishing = false;
    bool m_enabled = true;
    bool m_wordMode;
    bool m_undoFirst;
};

// The registered text tool: the text tool and the linking of rich text
// containers. While a container is loaded on the cursor, a click on another
// container links the two (linkSide 1: the clicked one after the loaded
// one, 0: before it), and a click on empty stage makes a new container,
// links it and gives it the loaded container's size.
class CTextLinkContainersTool : public CTextTool
{
public:
    void Activate(signed char activate, signed char a, signed char b, int toolIndex) override;
    void Tap(CSketchView* view, SPOINT point, signed char option, signed char shift, signed char command) override;
    bool SetCursor(CSketchView* view, SPOINT* point) override;

    void UnloadCursor();
    CPicObj* LoadedCursorObject() const { return loadedContainer; }
    // Loads a container on the cursor with the side the next click links.
    void LoadCursor(CPicObj* container, int side)
    {
        loadedContainer = container;
        linkSide = side;
    }
    int GetLinkSide() const { return linkSide; }
    // True when the click at the point is on the loaded container; else
    // editing ends and everything is deselected ("Select None").
    bool DeActivateText(CSketchView* view, SPOINT point);
    // Links the view's active text with the loaded container (splicing
    // both chains into one) as one step, and unloads.
    void SetConnections(CSketchView* view, bool sizeFromLoaded);

private:
    int linkSide = -1;
    CPicObj* loadedContainer = nullptr;
};

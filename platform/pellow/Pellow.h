// The panel framework: a model of widgets (the workspace target, the
// application container with its four edge docks, document dock and host
// views, docks, tab panes, tab groups, palettes, documents and toolbars)
// reached through C-style operations. Handles are opaque; results come back
// through pointers; every operation answers a status, 0 on success.
//
// The model is free of any toolkit. What it shows on screen is the business
// of a presenter (PellowPresenter below) that mirrors it: the Qt front
// installs one; tests run without.
//
// Tree: the workspace target is the root. Docks of anchor 0 to 3 live in the
// application container (made by PELLOWOSXApplicationContainerCreate with one
// edge dock per side); floating docks (anchor 4) live in the workspace target.
// A dock holds tab panes and toolbars, a tab pane holds tab groups, a tab
// group holds palettes or documents.
//
// A tab group, tab pane or floating dock whose last child moves away or is
// destroyed goes too ('dlet'); the application container's docks stay.
//
// Visibility: every widget has a closed flag. A widget is effectively visible
// when neither it nor any parent up to the workspace target is closed, and,
// for a palette or document, when it is the selected item of its tab group.
// New docks, palettes and toolbars start closed (hidden) until shown; new
// tab panes and tab groups start open. A change of effective visibility
// sends 'wevc' (key 'visb', bool) to the widget's host event target.
//
// Host events: each widget has a host event target on which handlers are
// installed for lists of four-character codes. A dispatch offers the event
// to the handlers of the code in installation order until one answers
// something other than kPellowNotHandled. Dispatch is synchronous; a widget
// destroyed by a handler while an event is dispatched on it lives on, marked
// destroyed, until the outermost dispatch returns.
//
// Events the model sends: 'wevc' (visibility changed), 'wobc' (bounds
// changed), 'dlet' (about to be destroyed), 'wedi' (a tab group, tab pane or
// dock was closed), and to the workspace target 'dck+' (a dock was made),
// 'tgc+' (a tab group was made) and 'tbg+' (a toolbar was made), each with
// the new widget under 'diro'. Every event carries the widget it is about
// under 'diro' (type 'view'). Presenters report the user's actions through
// the PELLOWUser... operations, which send 'pldc' (a palette closed),
// 'dctg' (a tab group closed with its pane; to a document: its tab was
// chosen, 'iztg' true), 'ddcl' (a document's tab is to close), 'dcmv' (a
// document's tab moved within its group), 'plsf' (a palette takes the
// focus), 'psfm' (show the flyout menu) and 'wobc'.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nubraui::ui {
class UI_SubView;
}

struct PellowWidget;
struct PellowHostEventTarget;
struct PellowDictionary;

using PELLOWWidgetRef = PellowWidget*;
using PELLOWHostEventTargetRef = PellowHostEventTarget*;
using PELLOWDictionaryRef = PellowDictionary*;
using PELLOWStatus = std::int32_t;
using PELLOWFourCC = std::uint32_t;

struct PELLOWSize {
    float width = 0;
    float height = 0;
};
struct PELLOWPoint {
    float x = 0;
    float y = 0;
};
struct PELLOWRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};
struct PELLOWColor {
    float red = 0;
    float green = 0;
    float blue = 0;
    float alpha = 1;
};

constexpr PELLOWFourCC PellowFourCC(const char (&code)[5])
{
    return (static_cast<PELLOWFourCC>(static_cast<unsigned char>(code[0])) << 24) |
           (static_cast<PELLOWFourCC>(static_cast<unsigned char>(code[1])) << 16) |
           (static_cast<PELLOWFourCC>(static_cast<unsigned char>(code[2])) << 8) |
           static_cast<PELLOWFourCC>(static_cast<unsigned char>(code[3]));
}
std::string PellowFourCCText(PELLOWFourCC code);

// Statuses.
constexpr PELLOWStatus kPellowOK = 0;
constexpr PELLOWStatus kPellowErrNotInitialized = -1;
constexpr PELLOWStatus kPellowErrBadParameter = -2;
constexpr PELLOWStatus kPellowErrWrongKind = -3;
constexpr PELLOWStatus kPellowErrNotFound = -4;
constexpr PELLOWStatus kPellowErrRefused = -5;
constexpr PELLOWStatus kPellowErrBufferTooSmall = -6;

// Handler answers.
constexpr std::int32_t kPellowHandled = 0;
constexpr std::int32_t kPellowRefused = 2;
constexpr std::int32_t kPellowNotHandled = -9874;

enum class PellowWidgetKind {
    WorkspaceTarget,
    ApplicationContainer,
    DocumentDock,
    HostView,
    WelcomeScreen,
    Dock,
    TabPane,
    TabGroup,
    Palette,
    Document,
    Toolbar,
};

// Dock anchors.
constexpr std::int32_t kPellowAnchorLeft = 0;
constexpr std::int32_t kPellowAnchorTop = 1;
constexpr std::int32_t kPellowAnchorRight = 2;
constexpr std::int32_t kPellowAnchorBottom = 3;
constexpr std::int32_t kPellowAnchorFloating = 4;

// Dock content kinds (bits).
constexpr std::uint32_t kPellowContentToolbars = 1;
constexpr std::uint32_t kPellowContentTabPanes = 2;
// A floating window of documents (a document created without a group).
constexpr std::uint32_t kPellowContentDocuments = 16;

// Tab pane modes.
constexpr std::int32_t kPellowPaneExpanded = 1;
constexpr std::int32_t kPellowPaneIconic = 2;

// ---- dictionaries of host events: values under four-character keys, each
// with a four-character type ('bool', 'view', 'long', 'doub', 'utxt').
PELLOWStatus PELLOWDictionaryCreate(PELLOWDictionaryRef* out);
PELLOWStatus PELLOWDictionaryDestroy(PELLOWDictionaryRef dictionary);
PELLOWStatus PELLOWDictionarySetBool(PELLOWDictionaryRef dictionary, PELLOWFourCC key, bool value);
PELLOWStatus PELLOWDictionaryGetBool(PELLOWDictionaryRef dictionary, PELLOWFourCC key, bool* out);
PELLOWStatus PELLOWDictionarySetView(PELLOWDictionaryRef dictionary, PELLOWFourCC key, PELLOWWidgetRef value);
PELLOWStatus PELLOWDictionaryGetView(PELLOWDictionaryRef dictionary, PELLOWFourCC key, PELLOWWidgetRef* out);
PELLOWStatus PELLOWDictionarySetLong(PELLOWDictionaryRef dictionary, PELLOWFourCC key, std::int32_t value);
PELLOWStatus PELLOWDictionaryGetLong(PELLOWDictionaryRef dictionary, PELLOWFourCC key, std::int32_t* out);
// The type of the value under a key; kPellowErrNotFound when none.
PELLOWStatus PELLOWDictionaryGetValueType(PELLOWDictionaryRef dictionary, PELLOWFourCC key, PELLOWFourCC* out);

// ---- life
struct PELLOWInitRecord {
    std::uint32_t version = 4;
    std::uint32_t reserved[7] = {};
};
// The record's first word must be 4. Makes the workspace target.
PELLOWStatus PELLOWInitialize(const PELLOWInitRecord* record);
// Destroys every widget.
PELLOWStatus PELLOWTerminate();
bool PELLOWIsInitialized();

// ---- workspace
PELLOWStatus PELLOWGetWorkspaceTarget(PELLOWWidgetRef* out);
PELLOWStatus PELLOWWorkspacePerformLayout();
// suspend 1 raises the suspension count, 0 lowers it (not below 0); while
// it is above 0 layout waits. `flag` is kept for callers.
PELLOWStatus PELLOWWorkspaceSuspendResumeLayout(std::int32_t suspend, std::int32_t flag);
PELLOWStatus PELLOWWorkspaceGetLayoutSuspendCount(std::int32_t* out);
// How often the layout was performed (tests and benchmarks watch it).
PELLOWStatus PELLOWWorkspaceGetLayoutCount(std::int32_t* out);
PELLOWStatus PELLOWWorkspaceGetWelcomeScreen(PELLOWWidgetRef* out);
PELLOWStatus PELLOWWorkspaceEnableWelcomeScreen(bool enable);
PELLOWStatus PELLOWWorkspaceInvalidateUI();
PELLOWStatus PELLOWGetDocumentArea(PELLOWRect* out);
// Hides or shows every panel at once, the document area staying: flag 0
// hides the panels while they show and shows them again while hidden, 1
// shows them. The panels keep their own states: shown again, exactly
// those that showed before come back.
PELLOWStatus PELLOWAdjustUIVisibility(std::int32_t flag);
PELLOWStatus PELLOWGetUIHidden(bool* out);
PELLOWStatus PELLOWGetScreenMode(std::uint32_t* out);
PELLOWStatus PELLOWChangeScreenMode(std::uint32_t mode);
PELLOWStatus PELLOWCloseDrawer();
PELLOWStatus PELLOWSetLogLevel(std::int32_t level);
// The main screen's visible frame (menu bar and dock excluded); all zero
// when there is no main screen. The presenter sets it.
PELLOWStatus PELLOWGetMainScreenVisibleFrame(PELLOWRect* out);
PELLOWStatus PELLOWSetMainScreenVisibleFrame(const PELLOWRect& frame);

// ---- application container
PELLOWStatus PELLOWOSXApplicationContainerCreate(const void* icon, const PELLOWRect& frame, PELLOWWidgetRef* out);
PELLOWStatus PELLOWGetApplicationContainer(PELLOWWidgetRef* out);
PELLOWStatus PELLOWApplicationContainerChangeIcon(PELLOWWidgetRef container, const void* icon);
// The icon last given (null when none); the presenter shows it as the
// window's icon.
PELLOWStatus PELLOWApplicationContainerGetIcon(PELLOWWidgetRef container, const void** out);
PELLOWStatus PELLOWApplicationContainerGetDocumentDock(PELLOWWidgetRef container, PELLOWWidgetRef* out);
PELLOWStatus PELLOWApplicationContainerGetHostView(PELLOWWidgetRef container, std::int32_t index,
                                                   PELLOWWidgetRef* out);
PELLOWStatus PELLOWApplicationContainerChangeHostViewPreferredSize(PELLOWWidgetRef container, std::int32_t index,
                                                                   const PELLOWSize& size);
PELLOWStatus PELLOWApplicationContainerGetHostViewPreferredSize(PELLOWWidgetRef container, std::int32_t index,
                                                              PELLOWSize* out);
PELLOWStatus PELLOWApplicationContainerSelectWorkspaceMenuItem(PELLOWWidgetRef container, std::int32_t commandID);
PELLOWStatus PELLOWApplicationContainerGetSelectedWorkspaceMenuItem(PELLOWWidgetRef container, std::int32_t* out);
// The frame the container's window should take (the main window's frame on
// screen); the presenter moves the window when it changes. Zoomed: the
// window fills the screen.
PELLOWStatus PELLOWApplicationContainerChangePreferredBounds(PELLOWWidgetRef container, const PELLOWRect& frame);
PELLOWStatus PELLOWApplicationContainerGetPreferredBounds(PELLOWWidgetRef container, PELLOWRect* out);
PELLOWStatus PELLOWApplicationContainerChangeZoomed(PELLOWWidgetRef container, bool zoomed);
PELLOWStatus PELLOWApplicationContainerGetZoomed(PELLOWWidgetRef container, bool* out);

// ---- widgets of any kind
PELLOWStatus PELLOWWidgetGetKind(PELLOWWidgetRef widget, PellowWidgetKind* out);
PELLOWStatus PELLOWWidgetGetParent(PELLOWWidgetRef widget, PELLOWWidgetRef* out);
PELLOWStatus PELLOWWidgetGetChildCount(PELLOWWidgetRef widget, std::uint16_t* out);
PELLOWStatus PELLOWWidgetGetNthChild(PELLOWWidgetRef widget, std::uint16_t index, PELLOWWidgetRef* out);
PELLOWStatus PELLOWWidgetGetIsClosed(PELLOWWidgetRef widget, bool* out);
PELLOWStatus PELLOWWidgetChangeIsClosed(PELLOWWidgetRef widget, bool closed);
PELLOWStatus PELLOWWidgetGetEffectiveVisibility(PELLOWWidgetRef widget, bool* out);
// Opens the widget and every parent and selects it (and each parent) in its
// tab group.
PELLOWStatus PELLOWWidgetShow(PELLOWWidgetRef widget);
PELLOWStatus PELLOWWidgetBringToFront(PELLOWWidgetRef widget);
// Moves the widget into a new parent (at `index`, -1 the end). The kinds
// must fit: a palette or document into a tab group, a tab group into a tab
// pane, a tab pane or toolbar into a dock, a toolbar also into the
// workspace target.
PELLOWStatus PELLOWWidgetMove(PELLOWWidgetRef widget, PELLOWWidgetRef parent, std::int32_t index);
PELLOWStatus PELLOWWidgetDestroy(PELLOWWidgetRef widget);
PELLOWStatus PELLOWWidgetGetBounds(PELLOWWidgetRef widget, PELLOWRect* out);
PELLOWStatus PELLOWWidgetGetHostEventTarget(PELLOWWidgetRef widget, PELLOWHostEventTargetRef* out);
PELLOWStatus PELLOWWidgetGetPlatformWindow(PELLOWWidgetRef widget, void** out);
// Whether the widget's platform window is kept as a desktop icon
// (miniaturised); the presenter reports it. Showing a widget (PELLOWWidgetShow)
// brings its window back.
PELLOWStatus PELLOWWidgetGetIsMiniaturized(PELLOWWidgetRef widget, bool* out);
PELLOWStatus PELLOWWidgetChangeIsMiniaturized(PELLOWWidgetRef widget, bool miniaturized);
// Whether documents may show inside the application container.
PELLOWStatus PELLOWGetAllowApplicationContainerEmbedding(bool* out);
// The widgets the framework reports covered by others; `count` gets the
// full number even when `capacity` is smaller (nothing is copied then).
PELLOWStatus PELLOWWidgetGetOccludedWidgets(PELLOWWidgetRef* list, std::int32_t capacity, std::int32_t* count);
// Marks a widget covered or uncovered (the presenter reports it; tests set it).
PELLOWStatus PELLOWWidgetChangeIsOccluded(PELLOWWidgetRef widget, bool occluded);
// The platform view shown inside a palette, document or host view (not
// owned; null takes it out). `mask` is kept for callers.
PELLOWStatus PELLOWWidgetInsertView(PELLOWWidgetRef widget, nubraui::ui::UI_SubView* view, std::uint32_t mask);
PELLOWStatus PELLOWWidgetGetView(PELLOWWidgetRef widget, nubraui::ui::UI_SubView** out);
bool PELLOWIsDock(PELLOWWidgetRef widget);
bool PELLOWIsTabPane(PELLOWWidgetRef widget);
bool PELLOWIsTabGroup(PELLOWWidgetRef widget);
bool PELLOWIsPalette(PELLOWWidgetRef widget);
bool PELLOWIsDocument(PELLOWWidgetRef widget);
bool PELLOWIsToolbar(PELLOWWidgetRef widget);

// ---- docks
PELLOWStatus PELLOWDockCreate(std::int32_t anchor, std::uint32_t contentKinds, PELLOWWidgetRef* out);
PELLOWStatus PELLOWDockGetAnchor(PELLOWWidgetRef dock, std::int32_t* out);
PELLOWStatus PELLOWDockGetContentKinds(PELLOWWidgetRef dock, std::uint32_t* out);
PELLOWStatus PELLOWDockChangeContentKinds(PELLOWWidgetRef dock, std::uint32_t kinds);
PELLOWStatus PELLOWDockChangeMode(PELLOWWidgetRef dock, std::int32_t mode);
PELLOWStatus PELLOWDockGetPreferredOrigin(PELLOWWidgetRef dock, PELLOWPoint* out);
// A floating dock's bounds start at its preferred origin.
PELLOWStatus PELLOWDockChangePreferredOrigin(PELLOWWidgetRef dock, const PELLOWPoint& origin);
// Docks come to the front when something in them is shown or brought to
// the front: the dock in front has the highest order (0: never).
PELLOWStatus PELLOWDockGetFrontOrder(PELLOWWidgetRef dock, std::uint32_t* out);

// ---- tab panes
PELLOWStatus PELLOWTabPaneCreate(PELLOWWidgetRef dock, PELLOWWidgetRef neighbour, std::int32_t mode,
                                 PELLOWWidgetRef* out);
PELLOWStatus PELLOWTabPaneGetMode(PELLOWWidgetRef pane, std::int32_t* out);
PELLOWStatus PELLOWTabPaneChangeMode(PELLOWWidgetRef pane, std::int32_t mode);
PELLOWStatus PELLOWTabPaneGetPreferredIconicLength(PELLOWWidgetRef pane, float* out);
PELLOWStatus PELLOWTabPaneChangePreferredIconicLength(PELLOWWidgetRef pane, float length);

// ---- tab groups
PELLOWStatus PELLOWTabGroupCreate(PELLOWWidgetRef pane, std::int32_t flags, PELLOWWidgetRef* out);
PELLOWStatus PELLOWTabGroupGetSelectedItem(PELLOWWidgetRef group, PELLOWWidgetRef* out);
PELLOWStatus PELLOWTabGroupChangeSelectedItem(PELLOWWidgetRef group, PELLOWWidgetRef item);
PELLOWStatus PELLOWTabGroupSelectNextOpenTabItem(PELLOWWidgetRef group, bool forward);

// ---- palettes
PELLOWStatus PELLOWPaletteCreate(PELLOWWidgetRef parent, std::int32_t flags, const std::u16string& title,
                                 const PELLOWSize& preferred, const PELLOWSize& current, const PELLOWSize& minimum,
                                 const PELLOWSize& maximum, const PELLOWSize& unconstrained, std::int32_t reserved,
                                 std::int32_t stateSizeCount, PELLOWWidgetRef* out);
PELLOWStatus PELLOWPaletteChangeMenu(PELLOWWidgetRef palette, std::int32_t flags, std::int32_t hasMenu);
PELLOWStatus PELLOWPaletteGetHasMenu(PELLOWWidgetRef palette, bool* out);
// Variants 0 and 1 (2 for documents: the tool tip).
PELLOWStatus PELLOWWidgetChangeLabel(PELLOWWidgetRef widget, std::int32_t variant, const std::u16string& label);
PELLOWStatus PELLOWWidgetGetLabel(PELLOWWidgetRef widget, std::int32_t variant, std::u16string* out);
PELLOWStatus PELLOWPaletteChangeIcon(PELLOWWidgetRef palette, std::int32_t variant, const void* icon);
PELLOWStatus PELLOWPaletteGetIcon(PELLOWWidgetRef palette, std::int32_t variant, const void** out);
PELLOWStatus PELLOWPaletteChangeSizes(PELLOWWidgetRef palette, const PELLOWSize& minimum,
                                      const PELLOWSize& preferred, const PELLOWSize& current,
                                      const PELLOWSize& maximum);
PELLOWStatus PELLOWPaletteChangePreferredSizes(PELLOWWidgetRef palette, const PELLOWSize& preferred);
PELLOWStatus PELLOWPaletteGetSize(PELLOWWidgetRef palette, PELLOWSize* out);
PELLOWStatus PELLOWPaletteGetMinimumSize(PELLOWWidgetRef palette, PELLOWSize* out);
PELLOWStatus PELLOWPaletteGetMaximumSize(PELLOWWidgetRef palette, PELLOWSize* out);
PELLOWStatus PELLOWPaletteGetPreferredSize(PELLOWWidgetRef palette, PELLOWSize* out);
PELLOWStatus PELLOWPaletteGetUnconstrainedPreferredSize(PELLOWWidgetRef palette, PELLOWSize* out);
PELLOWStatus PELLOWPaletteGetIsMinimized(PELLOWWidgetRef palette, bool* out);
PELLOWStatus PELLOWPaletteChangeIsMinimized(PELLOWWidgetRef palette, bool minimized);
// Opens the palette (and its parents) and selects it in its group.
PELLOWStatus PELLOWPaletteShow(PELLOWWidgetRef palette, std::int32_t activate);
PELLOWStatus PELLOWPaletteHide(PELLOWWidgetRef palette);

// ---- documents
PELLOWStatus PELLOWDocumentCreate(PELLOWWidgetRef group, std::int32_t flags, PELLOWWidgetRef* out);
PELLOWStatus PELLOWDocumentChangePreferredUnconstrainedSize(PELLOWWidgetRef document, const PELLOWSize& size);
PELLOWStatus PELLOWDocumentChangeWidthRange(PELLOWWidgetRef document, float minimum, float maximum);
PELLOWStatus PELLOWDocumentChangeHeightRange(PELLOWWidgetRef document, float minimum, float maximum);
PELLOWStatus PELLOWDocumentGetWidthRange(PELLOWWidgetRef document, float* minimum, float* maximum);
PELLOWStatus PELLOWDocumentGetHeightRange(PELLOWWidgetRef document, float* minimum, float* maximum);
// A document created without a group floats in a window of its own: a
// floating document dock (content kinds tab panes and documents) with one
// tab pane and one tab group holds it; the dock goes with its last
// document. Its preferred window bounds place the window (the dock's
// origin) and size the document; the dock's preferred origin follows the
// window when the screen side moves it.
bool PELLOWDocumentIsFloating(PELLOWWidgetRef document);
PELLOWStatus PELLOWDocumentChangePreferredWindowBounds(PELLOWWidgetRef document, const PELLOWRect& bounds);
PELLOWStatus PELLOWDocumentGetPreferredWindowBounds(PELLOWWidgetRef document, PELLOWRect* out);
// The frame the floating window adds around the document (none here: the
// platform's window frame lies outside); refused for a document that does
// not float.
PELLOWStatus PELLOWDocumentGetFloatingWindowMargin(PELLOWWidgetRef document, float* left, float* top, float* right,
                                                   float* bottom);

// ---- toolbars
PELLOWStatus PELLOWToolbarCreate(PELLOWWidgetRef parent, const std::u16string& title, PELLOWWidgetRef* out);
PELLOWStatus PELLOWToolbarChangeSizeVariant(PELLOWWidgetRef toolbar, std::int32_t variant);

// ---- theme
PELLOWStatus PELLOWThemeChangeString(const std::string& key, const std::u16string& value);
PELLOWStatus PELLOWThemeGetString(const std::string& key, std::u16string* out);
PELLOWStatus PELLOWThemeChangeBoolean(const std::string& key, bool value);
PELLOWStatus PELLOWThemeGetBoolean(const std::string& key, bool* out);
// "brush:palette.background" and the other brushes follow the brightness.
PELLOWStatus PELLOWThemeGetBrush(const std::string& key, PELLOWColor* out);
PELLOWStatus PELLOWThemeChangeUIBrightness(float brightness);
PELLOWStatus PELLOWThemeGetUIBrightness(float* out);

// ---- host events
using PELLOWHostEventCallback = std::int32_t (*)(PELLOWFourCC code, void* context, void* userData,
                                                PELLOWDictionaryRef dictionary);
PELLOWStatus PELLOWHostEventInstallHandler(PELLOWHostEventTargetRef target, void* userData,
                                           PELLOWHostEventCallback callback, std::int32_t count,
                                           const PELLOWFourCC* codes);
PELLOWStatus PELLOWHostEventRemoveHandler(PELLOWHostEventTargetRef target, void* userData,
                                          PELLOWHostEventCallback callback);
// Sends an event to a widget's target; `answer` (may be null) gets the
// handlers' answer, kPellowNotHandled when none answered.
PELLOWStatus PELLOWHostEventSend(PELLOWWidgetRef widget, PELLOWFourCC code, PELLOWDictionaryRef dictionary,
                                 std::int32_t* answer);

// ---- keyboard focus: a focus specifier names a widget (null: no focus).
struct PELLOWFocusSpecifier {
    PELLOWWidgetRef widget = nullptr;
    std::int32_t flags = 0;
};
PELLOWStatus PELLOWWidgetCreateFocusSpecifier(PELLOWWidgetRef widget, std::int32_t flags, PELLOWFocusSpecifier* out);
PELLOWStatus PELLOWGetKeyboardFocus(PELLOWFocusSpecifier* out);
PELLOWStatus PELLOWSetKeyboardFocus(const PELLOWFocusSpecifier& focus);
PELLOWStatus PELLOWSetNullKeyboardFocus();

// ---- the user's actions, reported by a presenter.
// The user closed a palette's tab: the palette closes and hears 'pldc'.
PELLOWStatus PELLOWUserClosePalette(PELLOWWidgetRef palette, std::int32_t* answer);
// The user closed a tab pane (its frame): each open tab group hears 'dctg'
// and closes unless refused; then the pane's dock closes when nothing in it
// is open.
PELLOWStatus PELLOWUserCloseTabPane(PELLOWWidgetRef pane);
// The user chose a tab: the palette or document becomes its group's
// selected item; a document then hears 'dctg' with 'iztg' (bool) true, the
// framework's tab activation.
PELLOWStatus PELLOWUserSelectTab(PELLOWWidgetRef item);
// The user closed a document's tab: the document hears 'ddcl'; unless its
// handlers refuse (kPellowRefused) it goes, when they have not destroyed it
// already. `answer` (may be null) gets the handlers' answer.
PELLOWStatus PELLOWUserCloseDocument(PELLOWWidgetRef document, std::int32_t* answer);
// The user dragged a document's tab to `index` among the items of its group:
// the document moves there and hears 'dcmv'.
PELLOWStatus PELLOWUserMoveDocument(PELLOWWidgetRef document, std::int32_t index);
// The user clicked into a palette ('plsf') or its flyout button ('psfm').
PELLOWStatus PELLOWUserFocusPalette(PELLOWWidgetRef palette);
PELLOWStatus PELLOWUserShowFlyout(PELLOWWidgetRef palette);
// The user dragged a tab pane to a side (anchor 0 to 3) or floated it at an
// origin (anchor 4): the pane moves into that side's edge dock, or into a
// new floating dock; 'wobc' follows.
PELLOWStatus PELLOWUserMoveTabPane(PELLOWWidgetRef pane, std::int32_t anchor, const PELLOWPoint& origin);
// The screen side moved or resized a widget ('wobc'); a floating dock only
// takes the origin.
PELLOWStatus PELLOWUserChangeBounds(PELLOWWidgetRef widget, const PELLOWRect& bounds);
// The user resized a palette (dragging its pane's edge or a splitter): its
// size becomes `size` within its minimum and maximum, so the tab pane's
// bounds follow; 'wobc' follows on the palette, with 'user' true.
PELLOWStatus PELLOWUserResizePalette(PELLOWWidgetRef palette, const PELLOWSize& size);

// ---- presenters
class PellowPresenter {
public:
    virtual ~PellowPresenter() = default;
    // Something about the widget changed (structure, flags, labels, sizes).
    virtual void WidgetChanged(PELLOWWidgetRef widget) = 0;
    // The widget is about to go; it must not be touched afterwards.
    virtual void WidgetDestroyed(PELLOWWidgetRef widget) = 0;
    // Layout was performed (and is not suspended).
    virtual void LayoutPerformed() = 0;
};
// Not owned; null removes it.
void PELLOWSetPresenter(PellowPresenter* presenter);

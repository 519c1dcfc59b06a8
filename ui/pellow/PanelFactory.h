// Panel ids and document-area tab types, their names, titles, icons, sizes
// and styles, and the building of the panel of an id.
//
// Ids: 64-103 SWF panels, 256-265 Library panels, 266-277 and 379-383 single
// panels, 278-378 external Library panels, 487-492 single panels, 6-43 names
// without panels; 1024 and up are document-area tab types (1025 stage view,
// 1026 Test Movie, 1027 script or text, 1028 start page).
#pragma once

#include "revozodod/PropList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "pellow/Pellow.h"

namespace pellowhost {

using ITabType = std::int32_t;

class PellowPanel;
class ContainerStateInfo;
using PanelRef = std::shared_ptr<PellowPanel>;

constexpr ITabType kFirstTabType = 1024;
constexpr ITabType kStageViewTab = 1025;
constexpr ITabType kTestMovieTab = 1026;
constexpr ITabType kScriptTab = 1027;
constexpr ITabType kStartPageTab = 1028;

// Well-known panel ids.
constexpr ITabType kLibraryPanel = 256;
constexpr ITabType kTimelinePanel = 266;
constexpr ITabType kTransformPanel = 267;
constexpr ITabType kPropertiesPanel = 268;
constexpr ITabType kMotionPresetsPanel = 270;
constexpr ITabType kScenePanel = 272;
constexpr ITabType kToolsPanel = 273;
constexpr ITabType kAlignPanel = 274;
constexpr ITabType kColorPanel = 275;
constexpr ITabType kSwatchesPanel = 276;
constexpr ITabType kComponentsPanel = 277;
constexpr ITabType kInfoPanel = 379;
constexpr ITabType kDebugConsolePanel = 380;
constexpr ITabType kVariablesPanel = 381;
constexpr ITabType kCompilerErrorsPanel = 382;
constexpr ITabType kOutputPanel = 383;
constexpr ITabType kHistoryPanel = 487;
constexpr ITabType kFindReplacePanel = 489;
constexpr ITabType kActionsPanel = 491;
constexpr ITabType kSyncPanel = 492;

// Factory styles: bit 8 defers building a panel of a restored layout until
// it is first shown.
constexpr std::uint32_t kFactoryStyleDeferred = 8;

class PanelFactory {
public:
    PanelFactory() = default;
    PanelFactory(const PanelFactory&) = delete;
    PanelFactory& operator=(const PanelFactory&) = delete;
    virtual ~PanelFactory() = default;

    // The panel of the id (not registered), or null: the panel classes that
    // exist, else the empty stand-in for every id that has a title.
    virtual PanelRef ConstructPanel(ITabType id);
    virtual bool IsValidPanelID(ITabType id) const;
    // The document-area tab of a type on its framework host: the tab class
    // registered for the type, else null.
    virtual PanelRef ConstructTabPanel(ITabType type, PELLOWWidgetRef hostView);
    // Case-insensitive; numbers of the SWF and external Library ranges are
    // their ids; anything else gives 1024. A number beyond 32 bits saturates.
    virtual ITabType GetPanelIdFromNoLocName(const std::u16string& name) const;
    virtual std::u16string GetPanelNoLocName(ITabType id) const;
    // The localised title.
    virtual std::u16string GetPanelName(ITabType id) const;
    virtual std::uint32_t GetPanelStyle(ITabType id) const;

    PELLOWSize GetInitialSize(ITabType id) const;
    PELLOWSize GetMinSize(ITabType id) const;
    // A one-palette floating record of the id's initial size centred on the
    // main screen's visible frame, not visible. The panel is not used.
    std::unique_ptr<ContainerStateInfo> GetDefaultState(ITabType id, PellowPanel* panel = nullptr) const;
    std::string GetIconModeString(ITabType id) const;

    // The localisation key of the title the built panel is given ("" when
    // the id builds no panel).
    static const char* GetBuiltTitleKey(ITabType id);

    // Panel classes that live outside the panel host register their maker
    // for their id (given the tab type and the localised title); an empty
    // maker removes it. Such ids build their class instead of the stand-in,
    // unless the maker makes nothing.
    using PanelMaker = std::function<PanelRef(ITabType tabType, std::u16string title)>;
    static void RegisterPanelClass(ITabType id, PanelMaker maker);
    // Whether a panel class is registered for the id (else the id builds
    // the empty stand-in).
    static bool HasPanelClass(ITabType id);
    // A registered class also says whether a panel of its id can be built
    // again from the state saved for it (null: none saved); an empty
    // validator removes it.
    using PanelStateValidator = std::function<bool(const revozodod::proplist::PropList* state)>;
    static void RegisterPanelStateValidator(ITabType id, PanelStateValidator validator);
    // The document-area tab classes register their maker for their tab
    // type (given the type and the framework host); an empty maker removes it.
    using TabMaker = std::function<PanelRef(ITabType type, PELLOWWidgetRef hostView)>;
    static void RegisterTabClass(ITabType type, TabMaker maker);
    // A panel that lives in a host view of the application container (the
    // settings sync panel) registers its maker for its id; without one the
    // id builds nothing.
    static void RegisterHostViewPanelClass(ITabType id, TabMaker maker);
};

} // namespace pellowhost

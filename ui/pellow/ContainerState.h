// A panel layout in memory: for every panel container (a tab group, a lone
// palette or a toolbar) which panels it holds, which is in front, how large
// it is and in which frame (a docked or floating tab pane) it sits, and
// where the main window stands.
//
// Records of one frame are consecutive and share their container index;
// frames follow each other in layout order. A null record may occur and is
// passed over by every search.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "revozodod/PropList.h"

namespace pellowhost {

// Dock sides carried as dock bar ids.
constexpr std::int32_t kDockBarTop = 59419;
constexpr std::int32_t kDockBarLeft = 59420;
constexpr std::int32_t kDockBarRight = 59421;
constexpr std::int32_t kDockBarBottom = 59422;
constexpr std::int32_t kDockBarFloating = 59423;

// The dock bar id of a framework dock anchor (0 left, 1 top, 2 right,
// 3 bottom); 0 for any other anchor (floating).
std::int32_t DockBarIdForAnchor(std::int32_t anchor);
// The framework dock anchor of a dock bar id; 4 (floating) for any other.
std::int32_t AnchorForDockBarId(std::int32_t dockBarId);

struct FloatRect {
    float x = -1;
    float y = -1;
    float width = -1;
    float height = -1;
    bool operator==(const FloatRect&) const = default;
};

// The saved data of one panel: a property list the panel fills and reads.
class PanelSpecificStateInfo {
public:
    explicit PanelSpecificStateInfo(std::int32_t panelID);
    // An independent copy of the other's list.
    PanelSpecificStateInfo(const PanelSpecificStateInfo& other);
    PanelSpecificStateInfo& operator=(const PanelSpecificStateInfo&) = delete;
    virtual ~PanelSpecificStateInfo();

    revozodod::proplist::PropList& GetPropList() { return *m_propList; }
    const revozodod::proplist::PropList& GetPropList() const { return *m_propList; }
    std::int32_t GetPanelID() const { return m_panelID; }

private:
    std::unique_ptr<revozodod::proplist::PropList> m_propList;  // never null
    std::int32_t m_panelID;
};

// One panel container with the values of its frame.
class ContainerStateInfo {
public:
    ContainerStateInfo() = default;
    ContainerStateInfo(const ContainerStateInfo&) = delete;
    ContainerStateInfo& operator=(const ContainerStateInfo&) = delete;
    virtual ~ContainerStateInfo();

    bool IsPanelIDVisible(std::int32_t id) const;
    bool HasPanelID(std::int32_t id) const;
    // The first state record of the id, or null.
    PanelSpecificStateInfo* FindStateRecord(std::int32_t id) const;
    // Takes the first state record of the id out of the list (null when none).
    std::unique_ptr<PanelSpecificStateInfo> TakeStateRecord(std::int32_t id);

    FloatRect rect;                        // bounds of the frame
    std::int32_t containerIndex = -1;      // frame number
    std::int32_t indexInPane = 0;          // position within the frame
    std::int32_t dockBarId = kDockBarFloating;
    bool collapse = false;                 // kept for the layout file
    std::int32_t collapsedToIcons = 0;     // 0 normal, 1 icons, 2 collapsed
    std::int32_t iconicLength = 0;
    bool stacked = false;                  // same floating dock as the frame before
    std::int32_t selectedId = -1;
    std::vector<std::int32_t> panelIds;
    std::vector<std::int32_t> visibleIds;  // subset of panelIds, same order
    std::vector<std::unique_ptr<PanelSpecificStateInfo>> stateRecords;
    std::u16string panelNameText;
    bool visible = true;
    bool minimized = false;
    bool floating = true;
    float width = -1;                      // size of the front palette
    float height = -1;
    std::int32_t unconstrainedWidth = 0;   // 0: not set
    std::int32_t unconstrainedHeight = 0;
    std::int32_t kind = 0;                 // 1: control bars, never rebuilt
    bool maximize = false;
    FloatRect maxRect{0, 0, 0, 0};
    std::u16string extensionId;
};

// A saved layout. Owns its records.
class ContainerState {
public:
    ContainerState() = default;
    ContainerState(const ContainerState&) = delete;
    ContainerState& operator=(const ContainerState&) = delete;
    ~ContainerState();

    // The first record, in list order, whose panel ids hold the id; null
    // when none. The list is unchanged.
    ContainerStateInfo* GetInfo(std::int32_t id) const;
    // The same record taken out of the list (the records behind it move up
    // by one); the caller owns it. Null, and nothing changes, when none.
    std::unique_ptr<ContainerStateInfo> TakeInfo(std::int32_t id);

    std::vector<std::unique_ptr<ContainerStateInfo>> records;
    FloatRect appRect;                     // the main window, -1 each when unset
    bool appMaximized = true;
};

} // namespace pellowhost

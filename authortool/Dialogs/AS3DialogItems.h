// The kinds of the rows of the ActionScript 3 settings' library path and
// the images of the buttons of those settings' dialogs and of the linkage
// dialogs' class fields.
#pragma once

#include <cstdint>

namespace tarvel::model {

// The kinds of library path rows (100 to 110) and the images of the
// settings dialogs' buttons (111 to 116).
enum AS3DialogItemType : int32_t {
    kAS3ItemFeature = 100,
    kAS3ItemLinkType = 101,
    kAS3ItemRSLURL = 102,
    kAS3ItemPolicyFileURL = 103,
    kAS3ItemFolder = 104,
    kAS3ItemSWC = 105,
    kAS3ItemFailoverRSLURL = 106,
    kAS3ItemXVE = 107,
    kAS3ItemExtensionID = 108,
    kAS3ItemSupportedTarget = 109,
    kAS3ItemError = 110,
    kAS3ItemInfo = 111,
    kAS3ItemUp = 112,
    kAS3ItemDown = 113,
    kAS3ItemBrowseFolder = 114,
    kAS3ItemEdit = 115,
    kAS3ItemCheck = 116,
};

// The icon name of a kind ("" for none).
inline const char* GetImageName(int type)
{
    switch (type) {
    case kAS3ItemFeature: return "Library";
    case kAS3ItemLinkType: return "LinkHori";
    case kAS3ItemRSLURL: return "Web";
    case kAS3ItemPolicyFileURL: return "PolicyFile";
    case kAS3ItemFolder: return "FolderOpen";
    case kAS3ItemSWC: return "SwcFile";
    case kAS3ItemFailoverRSLURL: return "WebAlert";
    case kAS3ItemXVE: return "XveFile";
    case kAS3ItemExtensionID: return "id";
    case kAS3ItemSupportedTarget: return "Target";
    case kAS3ItemError: return "Error";
    case kAS3ItemInfo: return "Info";
    case kAS3ItemUp: return "Up";
    case kAS3ItemDown: return "Down";
    case kAS3ItemBrowseFolder: return "FolderOpen";
    case kAS3ItemEdit: return "Edit";
    case kAS3ItemCheck: return "Checkmark";
    default: return "";
    }
}

} // namespace tarvel::model

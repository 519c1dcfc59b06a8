// The stage movie's armatures, bound once per live stage: the methods of
// its inverse-kinematics structure object ("ikStructure" of the root) and of
// its inverse-kinematics shape object ("ikShape"). Callers invoke them
// through CStagePlayer::InvokeBoundMethod with the object as receiver.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class CStagePlayer;

class IKTreeCollection {
public:
    static constexpr std::size_t kMethodCount = 18;
    static constexpr std::array<const char*, kMethodCount> kMethods = {
        "SetZoomStage", "CreateTree",  "AddBone",        "DrawTree",      "DrawAllTrees",  "MovedBone",
        "DeleteBone",   "DeleteTree",  "DeleteAllTrees", "SelectBone",    "SelectTree",    "SelectAllTrees",
        "SetTreeStyle", "SetActiveTree", "SetRootJoint", "AddRotation",   "AddTranslationData", "SetPin"};

    // Remembers the player, reads the root's "ikStructure" and binds the
    // methods in the table's order (0 for one the movie lacks).
    void Initialize(CStagePlayer* player, std::int64_t root);

    CStagePlayer* player = nullptr;
    std::int64_t structure = 0;
    std::array<std::int64_t, kMethodCount> methods{};
};

class IKShape {
public:
    static constexpr std::size_t kMethodCount = 10;
    static constexpr std::array<const char*, kMethodCount> kMethods = {
        "BeginIKShape", "IKSClearAll", "IKSSetLineStyle",     "IKSBeginFill", "IKSEndFill",
        "IKSDrawControlPoint", "IKSMoveTo", "IKSLineTo", "IKSCurveTo", "IKSCubicCurveTo"};

    // As IKTreeCollection, over the root's "ikShape".
    void Initialize(CStagePlayer* player, std::int64_t root);

    CStagePlayer* player = nullptr;
    std::int64_t shape = 0;
    std::array<std::int64_t, kMethodCount> methods{};
};

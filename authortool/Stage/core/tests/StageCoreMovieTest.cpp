// The stage movie of the stage core: loading the marker (and aborting on
// anything else), the object model as the live stage uses it (bound
// methods, getters and setters with any receiver of their class, host
// classes and their numbered methods), the display tree's dump, releases
// to the memory manager, and 3D points both ways.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "StageCoreTestHost.h"

namespace {

using stagecoretest::BuildEdgesAskingPlacement;
using stagecoretest::CoreFixture;
using stagecoretest::Placements;
using stagecoretest::RectShape;
using stagecoretest::State;
using stagecoretest::Told;

using StageCoreMovie = CoreFixture;

TEST_F(StageCoreMovie, LoadsTheMarkerOnceAndAbortsOnAnyOtherMovie)
{
    bool loaded = false;
    EXPECT_EQ(Slot<qxp::SetOption>(kQXP_SetOption)(&m_handle, kQXOptionLoadedFlag, &loaded), 0);
    EXPECT_EQ(Slot<qxp::SetOption>(kQXP_SetOption)(&m_handle, 9, &loaded), 1);
    ASSERT_TRUE(Load());
    EXPECT_TRUE(loaded);
    EXPECT_NE(Root(), 0);
    EXPECT_TRUE(Slot<qxp::BoolQuery>(kQXP_IsRunning)(&m_handle));
    EXPECT_TRUE(Slot<qxp::BoolQuery>(kQXP_Suspend)(&m_handle));
    EXPECT_FALSE(Slot<qxp::BoolQuery>(kQXP_IsRunning)(&m_handle));
    EXPECT_EQ(State().aborts, 0);

    // Another movie beside it (a changed marker): the player aborts and its
    // entries answer no player from then on.
    const std::filesystem::path other = m_folder / "other" / kStageMovieFileName;
    std::filesystem::create_directories(other.parent_path());
    std::ofstream(other, std::ios::binary) << "FWS\x0a not the marker";
    const std::string url = "file://" + other.string();
    EXPECT_NE(Slot<qxp::LoadMovie>(kQXP_LoadMovie)(&m_handle, 0, url.c_str(), 1), 0);
    EXPECT_EQ(State().aborts, 1);
    QXAtom a = 0;
    EXPECT_EQ(m_funcs.IntToAtom(&m_handle, 1, &a), kQXNoPlayer);
    EXPECT_FALSE(Slot<qxp::BoolQuery>(kQXP_DoPlay)(&m_handle));
}

TEST_F(StageCoreMovie, TheMarkerMovieReadsBackWithAnIndependentReader)
{
    const std::string command = std::string("/usr/bin/python3 ") + KESTO_YASWFP_HEADER_SCRIPT + " '" +
                                (m_folder / kStageMovieFileName).string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    char line[256] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    ASSERT_TRUE(read);
    // Signature, version, one frame at 24 a second, 550 × 400 pixels, a frame
    // label and the frame.
    EXPECT_EQ(std::string(line), "FWS 10 1 6144 11000 8000 43 1\n");
}

TEST_F(StageCoreMovie, AMovieOfAnotherNameAborts)
{
    const std::string url = "file://" + (m_folder / "Welcome.swf").string();
    EXPECT_NE(Slot<qxp::LoadMovie>(kQXP_LoadMovie)(&m_handle, 0, url.c_str(), 1), 0);
    EXPECT_EQ(State().aborts, 1);
}

TEST_F(StageCoreMovie, BoundMembersTakeAnyReceiverOfTheirClass)
{
    ASSERT_TRUE(Load());
    const QXAtom root = Root();
    QXAtom view = 0;
    ASSERT_EQ(Call(root, "AddView", {}, &view), 0);
    const QXAtom prototype = New("kesto.display.Sprite");
    QXAtom numChildren = 0, addChild = 0, setVisible = 0, getVisible = 0;
    ASSERT_EQ(m_funcs.BindToGetter(&m_handle, prototype, "numChildren", &numChildren), 0);
    ASSERT_EQ(m_funcs.BindToMethod(&m_handle, prototype, "addChild", &addChild), 0);
    ASSERT_EQ(m_funcs.BindToSetter(&m_handle, prototype, "visible", &setVisible), 0);
    ASSERT_EQ(m_funcs.BindToGetter(&m_handle, prototype, "visible", &getVisible), 0);
    QXAtom missing = 0;
    EXPECT_EQ(m_funcs.BindToMethod(&m_handle, prototype, "noSuchMethod", &missing), kQXFailed);

    // A display shape is a sprite: the bound members work on it and on the
    // view's root.
    const QXAtom shape = New("ZuzorArod.display.DisplayShape", {Int(7)});
    QXAtom args[2] = {view, shape};
    QXAtom r = 0;
    ASSERT_EQ(m_funcs.InvokeBoundMethod(&m_handle, addChild, 1, args, &r), 0);
    EXPECT_EQ(r, shape);
    QXAtom self[1] = {view};
    ASSERT_EQ(m_funcs.InvokeBoundMethod(&m_handle, numChildren, 0, self, &r), 0);
    EXPECT_EQ(r, Int(1));
    QXAtom f = 0;
    m_funcs.BoolToAtom(&m_handle, false, &f);
    QXAtom hide[2] = {shape, f};
    ASSERT_EQ(m_funcs.InvokeBoundMethod(&m_handle, setVisible, 1, hide, &r), 0);
    QXAtom ask[1] = {shape};
    ASSERT_EQ(m_funcs.InvokeBoundMethod(&m_handle, getVisible, 0, ask, &r), 0);
    EXPECT_EQ(r, f);
    // A receiver of another class, or none, is refused.
    QXAtom wrong[2] = {Str("text"), shape};
    EXPECT_EQ(m_funcs.InvokeBoundMethod(&m_handle, addChild, 1, wrong, &r), kQXFailed);
    QXAtom array[1] = {New("Array")};
    EXPECT_EQ(m_funcs.InvokeBoundMethod(&m_handle, numChildren, 0, array, &r), kQXFailed);
    // A setter needs its value.
    EXPECT_EQ(m_funcs.InvokeBoundMethod(&m_handle, setVisible, 0, hide, &r), kQXFailed);
}

// The shape members the host binds once on a display shape serve a leaf's
// external shape too (a classic text's glyphs): new flags and bounds make the
// core ask for its geometry again. A video's frame given to its display
// object reaches the external shape it holds, and only another frame or
// outline colour is built again.
TEST_F(StageCoreMovie, BoundShapeMembersReachExternalShapesAndAVideosFrameIsBuiltAgain)
{
    ASSERT_TRUE(Load());
    const QXAtom prototype = New("ZuzorArod.display.DisplayShape", {Int(0)});
    QXAtom setFlags = 0, setVideo = 0;
    ASSERT_EQ(m_funcs.BindToMethod(&m_handle, prototype, "SetFlagsAndBounds", &setFlags), 0);
    ASSERT_EQ(m_funcs.BindToMethod(&m_handle, prototype, "SetVideoFrameAndBounds", &setVideo), 0);
    QXAtom no = 0;
    m_funcs.BoolToAtom(&m_handle, false, &no);
    State().shapes[9] = {RectShape{0, 0, 200, 200, 0xFF000000u}};
    const QXAtom external = New("authoring.authExternalShape", {Int(9)});
    const QXAtom leaf = New("ZuzorArod.display.StageDisplayLeaf", {Int(9), external});
    auto bounds = [&] {
        QXAtom r = 0;
        EXPECT_EQ(Call(leaf, "GetContentBounds", {}, &r), 0);
    };
    bounds();
    bounds();
    EXPECT_EQ(State().builds, 1) << "built once";
    QXAtom flags[10] = {external, Int(0), Int(0), Num(0), Num(0), Num(0), Num(0), no, no, Int(0)};
    QXAtom r = 0;
    ASSERT_EQ(m_funcs.InvokeBoundMethod(&m_handle, setFlags, 9, flags, &r), 0);
    bounds();
    EXPECT_EQ(State().builds, 2) << "asked again after its flags";
    // A receiver without the member is still refused.
    flags[0] = New("kesto.display.Sprite");
    EXPECT_EQ(m_funcs.InvokeBoundMethod(&m_handle, setFlags, 9, flags, &r), kQXFailed);

    // A video: its display shape holding an external shape of the same
    // object, both built with the frame as their flag word.
    State().shapes[12] = {RectShape{0, 0, 100, 100, 0xFFFF0000u}};
    const QXAtom video = New("ZuzorArod.display.StageDisplayShape", {Int(12)});
    const QXAtom picture = New("authoring.authExternalShape", {Int(12)});
    ASSERT_EQ(Call(Root(), "AddChildToParent", {picture, video, Int(0)}), 0);
    const QXAtom holder = New("ZuzorArod.display.StageDisplayLeaf", {Int(13), video});
    auto built = [&] {
        State().buildFlags.clear();
        QXAtom out = 0;
        EXPECT_EQ(Call(holder, "GetContentBounds", {}, &out), 0);
        stagecore::Player* core = Core();
        for (QXAtom shape : {video, picture})
            if (stagecore::DisplayNode* n = core->NodeOf(shape))
                core->BuildShape(core->heap().ObjectOf(shape), static_cast<std::uint32_t>(n->flag1));
        return State().buildFlags;
    };
    EXPECT_EQ(built(), (std::vector<unsigned long>{0, 0}));
    QXAtom frame[8] = {video, Int(9), Int(0), Num(0), Num(0), Num(5), Num(5), no};
    ASSERT_EQ(m_funcs.InvokeBoundMethod(&m_handle, setVideo, 7, frame, &r), 0);
    EXPECT_EQ(built(), (std::vector<unsigned long>{9, 9})) << "both show frame 9";
    ASSERT_EQ(m_funcs.InvokeBoundMethod(&m_handle, setVideo, 7, frame, &r), 0);
    EXPECT_EQ(built(), std::vector<unsigned long>{}) << "the same frame is not built again";
}

// The sizing mode a transform drag gives a display shape: a scale or skew
// drag builds it under the drag's matrix, a distort drag through the
// distortion and an envelope drag through the envelope, each asked of the
// host by its own build flag; in each, new bounds (a step of the drag) ask
// for the shape again, and the end of the drag builds it as it is.
TEST_F(StageCoreMovie, EachTransformDragBuildsTheShapeItsWayAndAsksAgainAtEachStep)
{
    ASSERT_TRUE(Load());
    const QXAtom prototype = New("ZuzorArod.display.DisplayShape", {Int(0)});
    QXAtom setSizing = 0, setBounds = 0;
    ASSERT_EQ(m_funcs.BindToMethod(&m_handle, prototype, "SetSizing", &setSizing), 0);
    ASSERT_EQ(m_funcs.BindToMethod(&m_handle, prototype, "SetBoundsDirect", &setBounds), 0);
    State().shapes[12] = {RectShape{0, 0, 100, 100, 0xFFFF0000u}};
    const QXAtom shape = New("ZuzorArod.display.StageDisplayShape", {Int(12)});
    stagecore::Player* core = Core();
    auto built = [&] {
        State().buildFlags.clear();
        core->BuildShape(core->heap().ObjectOf(shape), 0);
        return State().buildFlags;
    };
    auto sizing = [&](std::int64_t mode) {
        QXAtom a[2] = {shape, Int(mode)}, r = 0;
        EXPECT_EQ(m_funcs.InvokeBoundMethod(&m_handle, setSizing, 1, a, &r), 0);
    };
    auto step = [&] {
        QXAtom a[5] = {shape, Num(0), Num(0), Num(50), Num(50)}, r = 0;
        EXPECT_EQ(m_funcs.InvokeBoundMethod(&m_handle, setBounds, 4, a, &r), 0);
    };
    using Flags = std::vector<unsigned long>;
    EXPECT_EQ(built(), Flags{0});
    struct Drag {
        const char* name;
        std::int64_t mode;
        unsigned long flag;
    };
    for (const Drag& d : {Drag{"scale or skew", kQXSizingScale, kQXBuildDragMatrix},
                          Drag{"distort", kQXSizingDistort, kQXBuildDistort},
                          Drag{"envelope", kQXSizingEnvelope, kQXBuildEnvelope}}) {
        SCOPED_TRACE(d.name);
        sizing(d.mode);
        EXPECT_EQ(built(), Flags{d.flag});
        EXPECT_EQ(built(), Flags{}) << "built once for the step";
        step();
        EXPECT_EQ(built(), Flags{d.flag}) << "asked again at the next step";
        sizing(0);
        EXPECT_EQ(built(), Flags{0}) << "the drag over: as it is";
        step();
        EXPECT_EQ(built(), Flags{}) << "outside a drag, bounds alone build nothing";
    }
}

struct Recorded {
    std::vector<std::int64_t> methods;
    std::vector<QXAtom> firstArguments;
};

std::int32_t Numbered(QXP*, void* user, void*, QXAtom method, std::int32_t argc, QXAtom* argv, QXAtom* result)
{
    auto* r = static_cast<Recorded*>(user);
    r->methods.push_back(QXAtomIsInt(method) ? QXAtomIntValue(method) : -99);
    r->firstArguments.push_back(argc >= 1 ? argv[1] : 0);
    *result = QXIntAtom(42);
    return 0;
}

TEST_F(StageCoreMovie, HostClassesGiveTheirPointersOnlyForTheClassAsked)
{
    ASSERT_TRUE(Load());
    Recorded calls;
    int hostThing = 0;
    QXANamespaceExtension callback;
    callback.className = "ZuzorArod.StagePlayerCallback";
    callback.userData = &calls;
    callback.InvokeMethod = Numbered;
    ASSERT_EQ(m_funcs.AddNamespaceExtension(&m_handle, &callback), 0);
    QXANamespaceExtension bad = callback;
    bad.version = 2;
    EXPECT_EQ(m_funcs.AddNamespaceExtension(&m_handle, &bad), kQXFailed);

    QXAtom object = 0;
    ASSERT_EQ(m_funcs.HostObjectToAtom(&m_handle, &hostThing, "ZuzorArod.StagePlayerCallback", &object), 0);
    EXPECT_EQ(m_funcs.HostObjectToAtom(&m_handle, &hostThing, "Unregistered", &object), kQXFailed);
    ASSERT_EQ(m_funcs.HostObjectToAtom(&m_handle, &hostThing, "ZuzorArod.StagePlayerCallback", &object), 0);
    void* back = nullptr;
    EXPECT_EQ(m_funcs.AtomToHostObject(&m_handle, object, "ZuzorArod.StagePlayerCallback", &back), 0);
    EXPECT_EQ(back, &hostThing);
    back = &calls;
    EXPECT_EQ(m_funcs.AtomToHostObject(&m_handle, object, "ZuzorArod.MemoryManager", &back), kQXFailed);
    EXPECT_EQ(back, nullptr);
    EXPECT_EQ(m_funcs.AtomToHostObject(&m_handle, Root(), "ZuzorArod.StagePlayerCallback", &back), kQXFailed);

    // The root's "DrawStage" calls the callback's method 0 with the token;
    // the script side of the class has its own methods by name.
    ASSERT_EQ(Call(Root(), "SetStagePlayerCallback", {object}), 0);
    QXAtom r = 0;
    ASSERT_EQ(Call(Root(), "DrawStage", {Int(17)}, &r), 0);
    EXPECT_EQ(calls.methods, std::vector<std::int64_t>{0});
    EXPECT_EQ(calls.firstArguments, std::vector<QXAtom>{Int(17)});
    EXPECT_EQ(r, Int(42));
    EXPECT_EQ(Call(object, "AbandonComposition", {}), 0);
}

TEST_F(StageCoreMovie, RemovingAViewReleasesItsPooledObjectsToTheMemoryManager)
{
    ASSERT_TRUE(Load());
    Recorded releases;
    QXANamespaceExtension memory;
    memory.className = "ZuzorArod.MemoryManager";
    memory.userData = &releases;
    memory.InvokeMethod = Numbered;
    ASSERT_EQ(m_funcs.AddNamespaceExtension(&m_handle, &memory), 0);
    int manager = 0;
    QXAtom mm = 0;
    ASSERT_EQ(m_funcs.HostObjectToAtom(&m_handle, &manager, "ZuzorArod.MemoryManager", &mm), 0);
    ASSERT_EQ(Call(Root(), "SetMemoryManager", {mm}), 0);

    QXAtom view = 0;
    ASSERT_EQ(Call(Root(), "AddView", {}, &view), 0);
    const QXAtom layer = New("ZuzorArod.display.StageDisplayLayer", {Int(1)});
    const QXAtom external = New("authoring.authExternalShape", {Int(3)});
    const QXAtom leaf = New("ZuzorArod.display.StageDisplayLeafSelectable", {Int(2), external});
    EXPECT_EQ(Call(mm, "LockObject", {leaf}), 0);
    ASSERT_EQ(Call(Root(), "AddChildToParent", {layer, view, Int(0)}), 0);
    ASSERT_EQ(Call(Root(), "AddChildToParent", {leaf, layer, Int(0)}), 0);
    // A parent inside the child's tree is refused.
    EXPECT_EQ(Call(Root(), "AddChildToParent", {layer, leaf, Int(0)}), kQXFailed);

    QXAtom dump = 0;
    ASSERT_EQ(Call(Root(), "Dump", {}, &dump), 0);
    const std::string text = Text(dump);
    EXPECT_NE(text.find("    ZuzorArod.display.StageDisplayLayer id=1\n"
                        "      ZuzorArod.display.StageDisplayLeafSelectable id=2\n"
                        "        authoring.authExternalShape id=3"),
              std::string::npos)
        << text;
    ASSERT_EQ(State().traces.size(), 1u);

    ASSERT_EQ(Call(Root(), "RemoveView", {view}), 0);
    // Depth first: the external shape (10), the selectable leaf (2), the layer (0).
    EXPECT_EQ(releases.methods, (std::vector<std::int64_t>{10, 2, 0}));
    EXPECT_EQ(releases.firstArguments, (std::vector<QXAtom>{external, leaf, layer}));
    EXPECT_EQ(Call(Root(), "RemoveView", {view}), kQXFailed);
}

TEST_F(StageCoreMovie, ALayerKeepsOneFrameSpritePerFrameAndEachDropsTheObjectsOfAnotherKeyframe)
{
    ASSERT_TRUE(Load());
    QXAtom view = 0;
    ASSERT_EQ(Call(Root(), "AddView", {}, &view), 0);
    const QXAtom layer = New("ZuzorArod.display.StageDisplayLayer", {Int(1)});
    ASSERT_EQ(Call(Root(), "AddChildToParent", {layer, view, Int(0)}), 0);
    const auto count = [&](const char* what) {
        QXAtom dump = 0;
        EXPECT_EQ(Call(Root(), "Dump", {}, &dump), 0);
        const std::string text = Text(dump);
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    const int sprites = count("kesto.display.Sprite");

    ASSERT_EQ(Call(Root(), "ValidateFrameCountForLayer", {layer, Int(3)}), 0);
    EXPECT_EQ(count("kesto.display.Sprite"), sprites + 3);
    ASSERT_EQ(Call(Root(), "ValidateFrameCountForLayer", {layer, Int(1)}), 0);
    EXPECT_EQ(count("kesto.display.Sprite"), sprites + 1) << "frames past the range go";

    QXAtom frame = 0;
    ASSERT_EQ(Call(layer, "getChildAt", {Int(0)}, &frame), 0);
    ASSERT_EQ(Call(Root(), "ValidateFrameSprite", {frame, Int(5)}), 0);
    const QXAtom leaf = New("ZuzorArod.display.StageDisplayLeaf", {Int(2), New("authoring.authExternalShape", {Int(3)})});
    ASSERT_EQ(Call(Root(), "AddChildToParent", {leaf, frame, Int(0)}), 0);
    ASSERT_EQ(Call(Root(), "ValidateFrameSprite", {frame, Int(5)}), 0);
    EXPECT_EQ(count("StageDisplayLeaf id=2"), 1) << "the same keyframe keeps its objects";
    ASSERT_EQ(Call(Root(), "ValidateFrameSprite", {frame, Int(0)}), 0);
    EXPECT_EQ(count("StageDisplayLeaf id=2"), 0) << "no keyframe: the frame sprite is emptied";

    ASSERT_EQ(Call(Root(), "ClearLayerFrames", {layer}), 0);
    EXPECT_EQ(count("kesto.display.Sprite"), sprites);
    EXPECT_EQ(Call(Root(), "ValidateFrameCountForLayer", {Int(4), Int(3)}), kQXFailed) << "not a display object";
}

TEST_F(StageCoreMovie, ALayersMaskSpriteClipsItWhileMaskingIsOnAndNamesTheObjectDrawnIntoIt)
{
    ASSERT_TRUE(Load());
    const QXAtom layer = New("ZuzorArod.display.StageDisplayLayer", {Int(1)});
    const auto get = [&](QXAtom object, const char* name) {
        QXAtom r = 0;
        EXPECT_EQ(m_funcs.GetProperty(&m_handle, object, name, &r), 0) << name;
        return r;
    };
    const auto number = [&](QXAtom atom) {
        std::int32_t v = -1;
        EXPECT_EQ(m_funcs.AtomToInt(&m_handle, atom, &v), 0);
        return v;
    };
    const QXAtom none = stagecore::Heap::kNull;
    const QXAtom sprite = get(layer, "MaskSprite");
    EXPECT_NE(sprite, none);
    EXPECT_EQ(get(layer, "MaskSprite"), sprite) << "one mask sprite a layer";
    EXPECT_EQ(number(get(layer, "numChildren")), 0) << "not one of the layer's frames";
    EXPECT_EQ(get(layer, "MaskObject"), none);

    const QXAtom drawing = New("ZuzorArod.display.StageDisplayLeaf", {Int(2), New("authoring.authExternalShape", {Int(3)})});
    ASSERT_EQ(Call(Root(), "AddChildToParent", {drawing, sprite, Int(0)}), 0);
    EXPECT_EQ(number(get(layer, "MaskObject")), 2);

    QXAtom was = 0;
    ASSERT_EQ(Call(layer, "Mask", {Int(1)}, &was), 0);
    EXPECT_EQ(get(layer, "mask"), sprite) << "masking on";
    ASSERT_EQ(Call(layer, "Mask", {Int(0)}, &was), 0);
    EXPECT_EQ(number(was), 2) << "turning it off names what the sprite holds";
    EXPECT_EQ(get(layer, "mask"), none);
}

TEST_F(StageCoreMovie, ThreeDPointsGoToTheScreenAndBack)
{
    ASSERT_TRUE(Load());
    auto toScreen = Slot<qxp::World3DToScreenGlobal>(kQXP_World3DToScreenGlobal);
    auto toWorld = Slot<qxp::ScreenGlobalToWorld3D>(kQXP_ScreenGlobalToWorld3D);
    QXVector3D w{100, 50, 0};
    QXPoint s{};
    ASSERT_TRUE(toScreen(&m_handle, &w, &s));
    EXPECT_EQ(s.x, 2000);   // at depth 0 the point stays, in twips
    EXPECT_EQ(s.y, 1000);
    w = QXVector3D{100, 50, 300};
    ASSERT_TRUE(toScreen(&m_handle, &w, &s));
    EXPECT_GT(s.x, 2000);   // further away: nearer the vanishing point (275, 200)
    EXPECT_GT(s.y, 1000);
    QXVector3D back{};
    ASSERT_TRUE(toWorld(&m_handle, &s, 300, &back));
    EXPECT_NEAR(back.x, 100, 0.1);
    EXPECT_NEAR(back.y, 50, 0.1);
    EXPECT_EQ(back.z, 300);
    QXAtom r = 0;
    ASSERT_EQ(Call(Root(), "SetStageVanishPoint", {Num(275), Num(200)}, &r), 0);
    QXAtom f = 0;
    m_funcs.BoolToAtom(&m_handle, false, &f);
    EXPECT_EQ(r, f);   // unchanged
}

// A shape whose builder asks where it is painted is told its own matrix and
// its parents', and its space to the device; it is built again when any of
// them changes (a parent moved by a fraction of a pixel, a zoom) but not for
// a move of the whole view by device pixels. Outside a build nothing is told.
TEST_F(StageCoreMovie, AShapeThatAsksWhereItIsPaintedIsBuiltAgainWhenThatChanges)
{
    m_host.entries[kQXA_BuildEdges] = QXSlotOf(&BuildEdgesAskingPlacement);
    Told() = Placements{};
    ASSERT_TRUE(Load());
    State().shapes[9] = {RectShape{0, 0, 200, 200, 0xFF000000u}};
    const QXAtom external = New("authoring.authExternalShape", {Int(9)});
    const QXAtom holder = New("ZuzorArod.display.StageDisplayLeaf", {Int(13), external});
    stagecore::Player* core = Core();
    stagecore::Object* shape = core->heap().ObjectOf(external);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(Call(holder, "Transform", {Num(1), Num(0), Num(0), Num(1), Num(10.35), Num(5)}), 0);
    core->camera = MATRIX{13107, 0, 0, 13107, 0, 0};   // a pixel a twentieth, four sub-pixels
    auto build = [&] {
        const int before = State().builds;
        core->BuildShape(shape, 0);
        return State().builds - before;
    };
    ASSERT_EQ(build(), 1);
    ASSERT_EQ(Told().chains.size(), 1u);
    ASSERT_GE(Told().chains[0].size(), 2u);
    EXPECT_EQ(Told().chains[0][1].tx, 207) << "the holder's matrix, twips";
    EXPECT_EQ(Told().chains[0][1].ty, 100);
    EXPECT_EQ(Told().devices[0].a, 3277) << "twips to device pixels";
    EXPECT_EQ(Told().devices[0].tx, 10);
    EXPECT_EQ(build(), 0) << "nothing changed";

    ASSERT_EQ(Call(holder, "Transform", {Num(1), Num(0), Num(0), Num(1), Num(10.6), Num(5)}), 0);
    EXPECT_EQ(build(), 1) << "moved by a fraction";
    EXPECT_EQ(Told().chains.back()[1].tx, 212);
    core->camera = MATRIX{2 * 13107, 0, 0, 2 * 13107, 0, 0};
    EXPECT_EQ(build(), 1) << "zoomed";
    EXPECT_EQ(Told().devices.back().a, 2 * 3277);
    core->camera = MATRIX{2 * 13107, 0, 0, 2 * 13107, 4 * 7, -4 * 3};
    EXPECT_EQ(build(), 0) << "the view moved by whole pixels";
    core->camera = MATRIX{2 * 13107, 0, 0, 2 * 13107, 4 * 7 + 1, -4 * 3};
    EXPECT_EQ(build(), 1) << "the view moved by a quarter pixel";

    // The plain host's shapes stay built through a zoom; outside a build no
    // shape is told anything.
    m_host.entries[kQXA_BuildEdges] = QXSlotOf(&stagecoretest::BuildEdges);
    State().shapes[10] = {RectShape{0, 0, 100, 100, 0xFF0000FFu}};
    const QXAtom plain = New("authoring.authExternalShape", {Int(10)});
    stagecore::Object* other = core->heap().ObjectOf(plain);
    core->BuildShape(other, 0);
    const int builds = State().builds;
    core->camera = MATRIX{13107, 0, 0, 13107, 0, 0};
    core->BuildShape(other, 0);
    EXPECT_EQ(State().builds, builds);
    auto ask = Slot<qxp::GetShapeMatrices>(kQXP_GetShapeMatrices);
    QXShapeMatrix one{}, device{};
    std::int32_t count = -1;
    EXPECT_NE(ask(&m_handle, reinterpret_cast<void*>(static_cast<std::intptr_t>(other->self)), &one, 1, &count, &device),
              0);
    EXPECT_EQ(count, -1);
}

} // namespace

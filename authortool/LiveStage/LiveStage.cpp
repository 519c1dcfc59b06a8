// The live stage player: construction on the stage core, the loading and
// connecting sequence, the camera, the conversions and script calls, the
// display-object operations, refresh holds, the numbered callbacks, the host
// callbacks with the dirty rectangles, and the abort.
#include "LiveStage/LiveStage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "Geometry/GraphicEffect.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/PicASObj.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObjVector.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicVeldsparDozade.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/StageFilterScripts.h"
#include "Preferences/KSPreferences.h"
#include "LiveStage/LiveStageMemory.h"
#include "StageView/StageView.h"
#include "LiveStage/ViewStage.h"
#include "Stage/core/StageCoreLibrary.h"
#include "TestMovie/PlayerManager.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/URI.h"
#include "mivrel/Collections.h"
#include "playerengine/BitBuffer.h"


namespace {

CString& LibraryIDStore()
{
    static CString id(kStageCoreLibraryID);
    return id;
}

// The names of the root's methods bound at connection, in order.
const char* const kRootMethods[] = {
    "AddView", "RemoveView", "DrawingView", "ActiveView", "ReinitializeExternalShape", "SetFlagsAndBounds",
    "SetVideoFrameAndBounds", "AddChildToParent", "RemoveFromParent", "ApplyColorTransform", "ApplyOutlineColor",
    "ClearColorTransform", "ApplyTransform", "TransformAndAdjustPerspective", "ClearTransform", "Apply3DTransform",
    "ApplyFilters", "ClearFilters", "LoadText", "BeginCachingTextRequests", "EndCachingTextRequests", "StageSize",
    "ClearLayerFrames", "ValidateFrameCountForLayer", "ValidateFrameSprite",
};

template <class... T>
std::int32_t Noop(QXP*, T...)
{
    return kQXNoPlayer;
}

// The callback object's extension: only numbered methods.
std::int32_t CallbackCreate(QXP*, void*, std::int32_t, QXAtom*, void**)
{
    return 1;
}
std::int32_t CallbackDisconnect(QXP*, void*, void*)
{
    return 1;
}
std::int32_t CallbackGet(QXP*, void*, void*, QXAtom, QXAtom*)
{
    return 1;
}
std::int32_t CallbackSet(QXP*, void*, void*, QXAtom, QXAtom)
{
    return 1;
}
std::int32_t CallbackInvoke(QXP*, void*, void* host, QXAtom method, std::int32_t argc, QXAtom* argv, QXAtom* result)
{
    auto* player = static_cast<CStagePlayer*>(host);
    if (!player || !result || argc < 0 || (argc > 0 && !argv))
        return 1;
    return player->CallNative(method, argc, argv, result);
}

// The host objects of script-backed objects: the player hands back the
// wrapper it was given, with this player as the extension's data. Properties
// and methods are numbered (an integer, or a name that is a plain decimal
// number); everything else is not handled.
bool NumberOf(CStagePlayer* player, QXAtom key, int& number)
{
    if (QXAtomIsInt(key)) {
        const std::int64_t value = QXAtomIntValue(key);
        if (value < 0 || value > 0xFFFF)
            return false;
        number = static_cast<int>(value);
        return true;
    }
    const std::string text = player->AtomToString(key).ToUtf8();
    if (text.empty() || text.size() > 5)
        return false;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    number = value;
    return true;
}
std::int32_t ScriptObjectCreate(QXP*, void*, std::int32_t, QXAtom*, void**)
{
    return 1;   // script code cannot make such objects
}
std::int32_t ScriptObjectDisconnect(QXP*, void* data, void* host)
{
    return CPicASObjASWrapper::ObjectDisconnect(static_cast<CStagePlayer*>(data),
                                                static_cast<CPicASObjASWrapper*>(host));
}
std::int32_t ScriptObjectGet(QXP*, void* data, void* host, QXAtom name, QXAtom* value)
{
    auto* player = static_cast<CStagePlayer*>(data);
    auto* wrapper = static_cast<CPicASObjASWrapper*>(host);
    int number = 0;
    if (!player || !wrapper || !value || !NumberOf(player, name, number))
        return 1;
    std::int64_t answer = 0;
    const int status = wrapper->GetProperty(player, number, answer);
    if (status == 0)
        *value = answer;
    return status;
}
std::int32_t ScriptObjectSet(QXP*, void* data, void* host, QXAtom, QXAtom)
{
    auto* wrapper = static_cast<CPicASObjASWrapper*>(host);
    return wrapper ? wrapper->SetProperty(static_cast<CStagePlayer*>(data), 0, 0) : 1;
}
std::int32_t ScriptObjectInvoke(QXP*, void* data, void* host, QXAtom method, std::int32_t argc, QXAtom* argv,
                                QXAtom* result)
{
    auto* player = static_cast<CStagePlayer*>(data);
    auto* wrapper = static_cast<CPicASObjASWrapper*>(host);
    if (!player || !wrapper || !result || argc < 0 || (argc > 0 && !argv) || !QXAtomIsInt(method))
        return 1;
    const std::int64_t number = QXAtomIntValue(method);
    if (number < 0 || number > 0xFFFF)
        return 1;
    std::int64_t answer = 0;
    const int status = wrapper->InvokeMethod(player, static_cast<int>(number), argc, argv, answer);
    if (status == 0)
        *result = answer;
    return status;
}

double Px(SCOORD twips)
{
    return twips / 20.0;
}

void Unite(CStagePlayer::Rect& r, const CStagePlayer::Rect& other)
{
    if (other.Empty())
        return;
    if (r.Empty()) {
        r = other;
        return;
    }
    const std::int32_t x0 = std::min(r.x, other.x), y0 = std::min(r.y, other.y);
    const std::int32_t x1 = std::max(r.x + r.w, other.x + other.w), y1 = std::max(r.y + r.h, other.y + other.h);
    r = CStagePlayer::Rect{x0, y0, x1 - x0, y1 - y0};
}

} // namespace

QXScriptingFuncs NoopScripting(std::int32_t version)
{
    QXScriptingFuncs t{};
    t.version = version;
    t.AddNamespaceExtension = Noop<const QXANamespaceExtension*>;
    t.GetConstantAtom = Noop<std::int32_t, QXAtom*>;
    t.GetAtomKind = Noop<QXAtom, std::int32_t*>;
    t.DoubleToAtom = Noop<double, QXAtom*>;
    t.AtomToDouble = Noop<QXAtom, double*>;
    t.StringToAtom = Noop<const char*, QXAtom*, bool>;
    t.AtomToString = Noop<QXAtom, char**>;
    t.IntToAtom = Noop<std::int64_t, QXAtom*>;
    t.AtomToInt = Noop<QXAtom, std::int32_t*>;
    t.BoolToAtom = Noop<bool, QXAtom*>;
    t.AtomToBool = Noop<QXAtom, bool*>;
    t.HostObjectToAtom = Noop<void*, const char*, QXAtom*>;
    t.AtomToHostObject = Noop<QXAtom, const char*, void**>;
    t.GetRootObject = Noop<QXAtom*>;
    t.GetClassObject = Noop<const char*, QXAtom*>;
    t.CreateObject = Noop<const char*, std::int32_t, QXAtom*, QXAtom*>;
    t.FlushCache = Noop<>;
    t.GetProperty = Noop<QXAtom, const char*, QXAtom*>;
    t.SetProperty = Noop<QXAtom, const char*, QXAtom>;
    t.InvokeMethod = Noop<QXAtom, const char*, std::int32_t, QXAtom*, QXAtom*>;
    t.BindToMethod = Noop<QXAtom, const char*, QXAtom*>;
    t.BindToGetter = Noop<QXAtom, const char*, QXAtom*>;
    t.BindToSetter = Noop<QXAtom, const char*, QXAtom*>;
    t.InvokeBoundMethod = Noop<QXAtom, std::int32_t, QXAtom*, QXAtom*>;
    t.RectToAtom = Noop<double, double, double, double, QXAtom*>;
    t.AtomToRect = Noop<QXAtom, double*, double*, double*, double*>;
    return t;
}

void CStagePlayer::UseLibrary(const CString& id)
{
    LibraryIDStore() = id;
}

const CString& CStagePlayer::LibraryID()
{
    return LibraryIDStore();
}

void CStagePlayer::RegisterStageCore(PlayerManager& manager)
{
    manager.AddLinkedPlayerLibrary(CString(kStageCoreLibraryID), CString(u"Stage Core"), &StageCore_Initialize);
}

std::function<void(std::function<void()>)>& CStagePlayer::IdleTaskQueue()
{
    static std::function<void(std::function<void()>)> queue;
    return queue;
}

CStagePlayer::CStagePlayer(CStagePlayerView* view, LiveStageDocument* doc, PlayerManager* manager)
    : mManager(manager ? manager : PlayerManager::Instance()), mDocument(doc), mActiveView(view), mViewAtLoad(view)
{
    mScripting = NoopScripting(0);
    mDisplayObjects = std::make_unique<DocumentStageMemory>(this);
    FMatrixIdentity(&mDistortMatrix);
    if (LibraryID() == CString(kStageCoreLibraryID))
        RegisterStageCore(*mManager);
    const CString id = LibraryID();
    m_player = mManager->CreateNewPlayer(&id, this);
    if (m_player)
        InitLangCode();
}

CStagePlayer::~CStagePlayer()
{
    if (mBitBuffer)
        mBitBuffer->UnlockBits();
    // The proxies let their script objects go while the player lives.
    mDisplayObjects->ShutdownPools();
    if (m_player) {
        mManager->DeletePlayer(m_player);
        m_player = nullptr;
    }
}

void CStagePlayer::Step(int count)
{
    for (int i = 0; i < count; ++i) {
        ++mPlaySteps;
        QXP_DoPlay();
    }
    if (count > 0) {
        RepaintViewsChanged();
        KeepMoviesPlaying();
    }
}

void CStagePlayer::RepaintViewsChanged()
{
    const auto take = Slot<qxp::TakeViewsChanged>(kQXP_TakeViewsChanged);
    if (!m_player || !take)
        return;
    constexpr std::int32_t kAtOnce = 8;
    QXAtom roots[kAtOnce];
    std::int32_t rects[4 * kAtOnce];
    for (;;) {
        const std::int32_t n = take(m_player, roots, rects, kAtOnce);
        if (n <= 0)
            break;
        for (std::int32_t i = 0; i < std::min(n, kAtOnce); ++i) {
            const auto it = std::find_if(mViewRoots.begin(), mViewRoots.end(),
                                         [&](const auto& entry) { return entry.second == roots[i]; });
            if (it == mViewRoots.end() || !it->first)
                continue;
            CStagePlayerView* view = it->first;
            const std::int32_t* r = rects + 4 * i;
            if (r[2] <= r[0] || r[3] <= r[1]) {
                view->SPV_InvalidateRect(nullptr, false);
                continue;
            }
            // Bitmap pixels to the view's, as the drawn view's are.
            const double scale = view->GetScreenScalefactor() > 0 ? view->GetScreenScalefactor() : 1.0;
            const auto x0 = static_cast<std::int32_t>(std::floor(r[0] / scale));
            const auto y0 = static_cast<std::int32_t>(std::floor(r[1] / scale));
            const auto x1 = static_cast<std::int32_t>(std::ceil(r[2] / scale));
            const auto y1 = static_cast<std::int32_t>(std::ceil(r[3] / scale));
            const StageDeviceRect out{x0, y0, x1 - x0, y1 - y0};
            view->SPV_InvalidateRect(&out, false);
        }
        if (n < kAtOnce)
            break;
    }
}

void CStagePlayer::KeepMoviesPlaying()
{
    if (mCheckingMovies)
        return;
    mCheckingMovies = true;
    double seconds = 0;
    const auto due = Slot<qxp::NextFrameDue>(kQXP_NextFrameDue);
    // Where the views draw through the renderer no one sees the stage's
    // movies play.
    const bool plays = m_player && PagesOnStage() && due && due(m_player, &seconds) != 0;
    mCheckingMovies = false;
    if (!plays) {
        if (mMovieTimer)
            mMovieTimer->Stop();
        return;
    }
    if (!mMovieTimer)
        mMovieTimer = std::make_unique<orrin::uisupport::Timer>([this] { PlayDueMovieFrame(); });
    // At least a millisecond, at most a second (the player is asked again
    // at each step).
    const double ms = std::ceil(std::clamp(seconds, 0.0, 1.0) * 1000.0);
    mMovieTimer->Start(static_cast<std::uint32_t>(std::max(1.0, ms)), false);
}

void CStagePlayer::PlayDueMovieFrame()
{
    // (Met only inside a loop that an export or a refresh runs: it is
    // looked at again a little later rather than at once.)
    if (mRefreshing || !mExportStack.empty()) {
        mMovieTimer->Start(kMovieWaitMs, false);
        return;
    }
    ++mMovieFrameSteps;
    Step(1);
}

// ---- loading

void CStagePlayer::LoadStageMovie(LiveStageDocument* doc)
{
    if (mMovieLoaded || !m_player)
        return;
    if (auto option = Slot<qxp::SetOption>(kQXP_SetOption))
        option(m_player, kQXOptionLoadedFlag, &mMovieLoaded);
    if (doc)
        mDocument = doc;
    const CString path = SketchUtilities::GetConfigurationPath(false, SketchUtilities::kAppConfig) +
                         CString::FromUtf8(kStageMovieFileName);
    CURI uri;
    uri.LocalPathToURI(path);
    mMovieURL = uri.ToString(false);
    QXP_LoadMovie(0, mMovieURL.ToUtf8().c_str(), true);
    Step(2);
    QXP_SetScaleMode(2);
    QXP_SetTransparentBackground(true);
    QXP_SetPlayerType(1);
    QXP_EnableRequestUrlBytes(true);
    if (kestoprocore::KSPreferences::GetProfileBool(u"ZuzorArod", u"Show Redraw Regions", false))
        QXP_ShowRedrawRegions();
    ConnectToASStagePlayer();
    if (mViewAtLoad)
        AddView(mViewAtLoad);
    if (mDocument) {
        const SRECT paper = mDocument->PaperBounds();
        QXP_SetMovieBounds(paper.xmax - paper.xmin, paper.ymax - paper.ymin);
    }
    MATRIX camera{fixed1, 0, 0, fixed1, 0, 0};
    if (mViewAtLoad) {
        mViewAtLoad->DocToDevice(&camera, false, false);
        const MATRIX twenty{0x140000, 0, 0, 0x140000, 0, 0};
        MatrixConcat(&camera, &twenty, &camera);
    }
    SetScrollMatrix(mViewAtLoad, &camera, mDocument ? mDocument->DrawMode() : 4);
    FollowDocumentPerspective(true);
    mMovieLoaded = true;
    if (mViewAtLoad)
        LoadView(mViewAtLoad);
    QXP_SetPlayerType(3);
    QXP_Suspend();
}

void CStagePlayer::ConnectToASStagePlayer()
{
    auto get = Slot<qxp::GetScriptingFuncs>(kQXP_GetScriptingFuncs);
    QXScriptingFuncs table{};
    table.version = 2;
    if (!get || get(m_player, &table) != 0) {
        table = QXScriptingFuncs{};
        table.version = 1;
        if (!get || get(m_player, &table) != 0)
            return;   // the defaults stay: every call fails harmlessly
    }
    mScripting = table;
    if (mScripting.GetRootObject(m_player, &mStagePlayerObject) != 0)
        mStagePlayerObject = 0;
    BindRoot();
    mIKTrees.Initialize(this, mStagePlayerObject);
    mIKShape.Initialize(this, mStagePlayerObject);
    // The prototypes whose bound members serve every display object.
    QXAtom zero[2] = {0, IntToAtom(0)};
    if (const QXAtom shape = CreateASObject("ZuzorArod.display.DisplayShape", 1, zero))
        for (const char* name : {"SetFlagsAndBounds", "SetBoundsDirect", "SetSizing", "DrawFrame"})
            mBoundShape[name] = BindToMethod(shape, name);
    QXAtom none[1] = {0};
    if (const QXAtom sprite = CreateASObject("kesto.display.Sprite", 0, none)) {
        for (const char* name : {"parent", "numChildren", "visible", "opaqueBackground"}) {
            QXAtom bound = 0;
            mScripting.BindToGetter(m_player, sprite, name, &bound);
            mBoundSprite[std::string("get ") + name] = bound;
        }
        for (const char* name : {"visible", "cacheAsBitmap", "opaqueBackground"}) {
            QXAtom bound = 0;
            mScripting.BindToSetter(m_player, sprite, name, &bound);
            mBoundSprite[std::string("set ") + name] = bound;
        }
        for (const char* name : {"getChildAt", "removeChildAt", "removeChild", "addChild"})
            mBoundSprite[name] = BindToMethod(sprite, name);
    }
    mDisplayObjects->ConnectToStagePlayer();
    mCallbackExtension = QXANamespaceExtension{};
    mCallbackExtension.className = "ZuzorArod.StagePlayerCallback";
    mCallbackExtension.CreateObject = CallbackCreate;
    mCallbackExtension.ObjectDisconnect = CallbackDisconnect;
    mCallbackExtension.GetProperty = CallbackGet;
    mCallbackExtension.SetProperty = CallbackSet;
    mCallbackExtension.InvokeMethod = CallbackInvoke;
    RegisterExtension(&mCallbackExtension);
    mCallbackObject = HostObjectToAtom(this, "ZuzorArod.StagePlayerCallback");
    mScriptObjectExtension = QXANamespaceExtension{};
    mScriptObjectExtension.className = CPicASObjASWrapper::kClassName;
    mScriptObjectExtension.userData = this;
    mScriptObjectExtension.CreateObject = ScriptObjectCreate;
    mScriptObjectExtension.ObjectDisconnect = ScriptObjectDisconnect;
    mScriptObjectExtension.GetProperty = ScriptObjectGet;
    mScriptObjectExtension.SetProperty = ScriptObjectSet;
    mScriptObjectExtension.InvokeMethod = ScriptObjectInvoke;
    RegisterExtension(&mScriptObjectExtension);
    QXAtom callbackArgs[2] = {mStagePlayerObject, mCallbackObject};
    InvokeMethod(mStagePlayerObject, "SetStagePlayerCallback", 1, callbackArgs);
    for (const char* cls : {"ZuzorArod.display.StageDisplayObject", "ZuzorArod.display.StageDisplayShape"})
        if (const QXAtom object = CreateASObject(cls, 1, zero))
            BindToMethod(object, "Transform");
    mScripting.BoolToAtom(m_player, true, &mTrueAtom);
    mScripting.BoolToAtom(m_player, false, &mFalseAtom);
    mSelectContainer = GetProperty(mStagePlayerObject, "selectContainer");
    mDrawSnapPointMethod = BindToMethod(mSelectContainer, "DrawSnapPoint");
    if (mDocument) {
        QXAtom undo[2] = {mStagePlayerObject, mDocument->UndoModeIsDocLevel() ? mTrueAtom : mFalseAtom};
        InvokeMethod(mStagePlayerObject, "SetUndoPreference", 1, undo);
    }
    mPreviews.ConnectToStagePlayer(this);
    FlushCache();
}

void CStagePlayer::BindRoot()
{
    for (const char* name : kRootMethods)
        mBoundRoot[name] = BindToMethod(mStagePlayerObject, name);
}

QXAtom CStagePlayer::BoundRootMethod(const char* name) const
{
    auto it = mBoundRoot.find(name);
    return it == mBoundRoot.end() ? 0 : it->second;
}

// ---- views and camera

void CStagePlayer::AddView(CStagePlayerView* view)
{
    if (!view)
        return;
    // A view asking again keeps its root, and the levels under it.
    if (auto it = mViewRoots.find(view); it != mViewRoots.end() && it->second)
        return;
    QXAtom self[1] = {mStagePlayerObject};
    mViewRoots[view] = InvokeBoundMethod(BoundRootMethod("AddView"), 0, self);
    auto& stage = mViewStages[view];
    if (!stage)
        stage = std::make_unique<ViewStage>(this, view);
    stage->SetAtom(mViewRoots[view]);
    if (std::find(mViews.begin(), mViews.end(), view) == mViews.end())
        mViews.push_back(view);
}

ViewStage* CStagePlayer::ViewStageOf(CStagePlayerView* view) const
{
    auto it = mViewStages.find(view);
    return it != mViewStages.end() ? it->second.get() : nullptr;
}

void CStagePlayer::LoadView(CStagePlayerView* view)
{
    if (!view)
        return;
    // The view knows its player before it hears the movie is there, so that
    // what it does then finds this player rather than asking for one.
    view->SetStagePlayer(this);
    if (view->IsActiveView() || !mActiveView || mActiveView == view)
        mActiveView = view;
    if (mMovieLoaded)
        view->OnStageMovieLoaded();
}

bool CStagePlayer::RemoveView(CStagePlayerView* view)
{
    // A view leaving takes back the bitmap it lent: it may be freed with
    // the view while the player stays for the other views.
    if (view && mBitBuffer && mDrawingView == view)
        SetViewAndBitmap(nullptr, nullptr);
    // The view's levels are cleared next, so that the document's objects
    // let go of the display objects they hold for it before its tree goes.
    if (auto stage = mViewStages.find(view); stage != mViewStages.end() && stage->second)
        stage->second->SetPage(nullptr);
    if (auto it = mViewRoots.find(view); it != mViewRoots.end()) {
        if (it->second) {
            QXAtom a[2] = {mStagePlayerObject, it->second};
            InvokeBoundMethod(BoundRootMethod("RemoveView"), 1, a);
        }
        mViewRoots.erase(it);
    }
    mViewStages.erase(view);
    mViews.erase(std::remove(mViews.begin(), mViews.end(), view), mViews.end());
    if (mActiveView == view) {
        // The stage goes on refreshing for a view that stays: one that says
        // it is active, else the first.
        mActiveView = nullptr;
        for (CStagePlayerView* other : mViews)
            if (other && (!mActiveView || (other->IsActiveView() && !mActiveView->IsActiveView())))
                mActiveView = other;
    }
    if (mDisplayObjects)
        mDisplayObjects->ForgetView(view);
    return mViews.empty();
}

QXAtom CStagePlayer::ViewRoot(CStagePlayerView* view) const
{
    auto it = mViewRoots.find(view);
    return it == mViewRoots.end() ? 0 : it->second;
}

void CStagePlayer::SetBuffer(CBitBuffer* buffer, double scale)
{
    mBitBuffer = buffer;
    mBufferScale = scale > 0 ? scale : 1.0;
    const int s = std::max(1, static_cast<int>(std::lround(mBufferScale)));
    mPixelWidth = buffer ? (buffer->width() + s - 1) / s : 0;
    mPixelHeight = buffer ? (buffer->height() + s - 1) / s : 0;
}

bool CStagePlayer::SetViewAndBitmap(CStagePlayerView* view, CBitBuffer* buffer)
{
    if (buffer == mBitBuffer)
        return false;
    if (mBitBuffer) {
        // What the stage has still to play is played into the bitmap it
        // was built for and reported in that view's pixels before a view
        // borrows the player: the stage plays only the tree of the view it
        // draws.
        if (view && buffer && std::find(mViews.begin(), mViews.end(), GetView()) != mViews.end())
            PlayIntoDrawingView();
        mPlayerBitmap.bits = nullptr;
        if (auto set = Slot<qxp::SetBitmap>(kQXP_SetBitmap))
            set(m_player, &mPlayerBitmap);
        if (auto detached = Slot<qxp::BitmapDetached>(kQXP_BitmapDetached))
            detached(m_player);
        mBitBuffer->UnlockBits();
    }
    mBitBuffer = nullptr;
    if (!buffer) {
        DrawingView(view);
        return true;
    }
    const double scale = view ? view->GetScreenScalefactor() : 1.0;
    QXP_SetContentsScaleFactor(scale);
    SetBuffer(buffer, scale);
    buffer->LockBits();
    SetupKestoBitmap(buffer);
    // A view that composes its bitmap itself (its under-layer, what the
    // player paints of the part asked for, its over-layer) has the player
    // told so at once: the rest of what the view shows stays as it was,
    // rather than the player painting the whole bitmap on its own at the
    // next play step.
    if (view && view->ComposesItsBitmap())
        if (auto option = Slot<qxp::SetOption>(kQXP_SetOption))
            option(m_player, kQXOptionHostComposes, nullptr);
    DrawingView(view);
    // The stage takes the bitmap's size before the play step that takes the
    // bitmap in, so that the step answers for the repaint both ask for (a
    // view handing its bitmap over hears nothing of it).
    QXAtom a[3] = {mStagePlayerObject, IntToAtom(buffer->width()), IntToAtom(buffer->height())};
    InvokeBoundMethod(BoundRootMethod("StageSize"), 2, a);
    Step(1);
    InvalidateRectResult(0, 0, buffer->height(), buffer->width());
    return true;
}

void CStagePlayer::PlayIntoDrawingView()
{
    // Reported as any change is, whatever the borrowing view holds back:
    // the other views of the page are told too.
    const bool suppressed = std::exchange(mSuppressInvalidate, false);
    const bool busy = std::exchange(mBusy, false);
    Step(1);
    mBusy = busy;
    mSuppressInvalidate = suppressed;
}

void CStagePlayer::DrawingView(CStagePlayerView* view)
{
    if (view == mDrawingView)
        return;
    QXAtom target = 0;
    if (view) {
        target = ViewRoot(view);
    } else {
        target = NullObjectAtom();
        view = reinterpret_cast<CStagePlayerView*>(&mDrawingView);
    }
    QXAtom a[2] = {mStagePlayerObject, target};
    InvokeBoundMethod(BoundRootMethod("DrawingView"), 1, a);
    mDrawingView = view;
}

void CStagePlayer::ActiveView(CStagePlayerView* view, std::int64_t pageId)
{
    if (view != mActiveView) {
        mActiveView = view;
        // The view's current timeline marks its active objects.
        if (auto stage = mViewStages.find(view); view && stage != mViewStages.end() && stage->second)
            stage->second->SetActiveObjects();
    }
    if (!view)
        return;
    // The page shown: the one the in-place levels stand on, else the view's.
    if (pageId == 0)
        if (CPicObj* page = view->InPlaceRootPage())
            pageId = page->GetStagePlayerId();
    QXAtom a[3] = {mStagePlayerObject, ViewRoot(view), IntToAtom(pageId)};
    InvokeBoundMethod(BoundRootMethod("ActiveView"), 2, a);
}

void CStagePlayer::World3DtoScreenGlobal(const std::vector<SPOINT3D>& points, std::vector<SPOINT>& out)
{
    for (const SPOINT3D& p : points) {
        QXVector3D world{p.x / 20.0, p.y / 20.0, p.z / 20.0};
        QXPoint screen{0, 0};
        QXP_World3DToScreenGlobal(&world, &screen);
        // To whole twips, halves away from zero.
        auto twips = [](double v) {
            return static_cast<SCOORD>(std::clamp(std::round(v), -2147483647.0, 2147483647.0));
        };
        out.push_back(SPOINT{twips(screen.x), twips(screen.y)});
    }
}

void CStagePlayer::ScreenGlobalToWorld3D(const std::vector<SPOINT3D>& points, std::vector<SPOINT3D>& out)
{
    auto twips = [](double v) {
        const double t = std::trunc(v);
        return static_cast<SCOORD>(std::clamp(t, -107374182.0, 107374182.0) * 20);
    };
    for (const SPOINT3D& p : points) {
        QXPoint screen{double(p.x), double(p.y)};
        QXVector3D world{0, 0, 0};
        QXP_ScreenGlobalToWorld3D(&screen, p.z / 20.0, &world);
        out.push_back(SPOINT3D{twips(world.x), twips(world.y), twips(world.z)});
    }
}

void CStagePlayer::Undo(int operation)
{
    QXAtom a[2] = {mStagePlayerObject, IntToAtom(operation)};
    InvokeMethod(mStagePlayerObject, "Undo", 1, a);
}

void CStagePlayer::Redo(int operation)
{
    QXAtom a[2] = {mStagePlayerObject, IntToAtom(operation)};
    InvokeMethod(mStagePlayerObject, "Redo", 1, a);
}

void CStagePlayer::RetireOperation(int operation)
{
    QXAtom a[2] = {mStagePlayerObject, IntToAtom(operation)};
    InvokeMethod(mStagePlayerObject, "RetireOperation", 1, a);
}

std::int64_t CStagePlayer::GetUndoGeneration()
{
    QXAtom a[1] = {mStagePlayerObject};
    return AtomToInt(InvokeMethod(mStagePlayerObject, "GetUndoGeneration", 0, a));
}

std::int32_t CStagePlayer::QXP_BeginShape(void* shape, std::int32_t fills, std::int32_t lines)
{
    auto f = Slot<qxp::BeginShape>(kQXP_BeginShape);
    return f ? f(m_player, shape, fills, lines) : kQXNoSlot;
}

std::int32_t CStagePlayer::QXP_AddSolidFill(void* shape, const QXColorRecord& colour)
{
    auto f = Slot<qxp::AddSolidFill>(kQXP_AddSolidFill);
    return f ? f(m_player, shape, &colour) : kQXNoSlot;
}

std::int32_t CStagePlayer::QXP_AddGradientFill(void* shape, const QXGradientRecord& gradient)
{
    auto f = Slot<qxp::AddGradientFill>(kQXP_AddGradientFill);
    return f ? f(m_player, shape, &gradient) : kQXNoSlot;
}

std::int32_t CStagePlayer::QXP_AddBitmapFill(void* shape, const QXBitmapFillRecord& bitmap)
{
    auto f = Slot<qxp::AddBitmapFill>(kQXP_AddBitmapFill);
    return f ? f(m_player, shape, &bitmap) : kQXNoSlot;
}

std::int32_t CStagePlayer::QXP_AddGradientLine(void* shape, const QXLineRecord& line, const QXGradientRecord& gradient)
{
    auto f = Slot<qxp::AddGradientLine>(kQXP_AddGradientLine);
    return f ? f(m_player, shape, &line, &gradient) : kQXNoSlot;
}

std::int32_t CStagePlayer::QXP_AddBitmapLine(void* shape, const QXLineRecord& line, const QXBitmapFillRecord& bitmap)
{
    auto f = Slot<qxp::AddBitmapLine>(kQXP_AddBitmapLine);
    return f ? f(m_player, shape, &line, &bitmap) : kQXNoSlot;
}

std::int32_t CStagePlayer::QXP_AddSolidLine(void* shape, const QXLineRecord& line, const QXColorRecord& colour)
{
    auto f = Slot<qxp::AddSolidLine>(kQXP_AddSolidLine);
    return f ? f(m_player, shape, &line, &colour) : kQXNoSlot;
}

std::int32_t CStagePlayer::QXP_AddEdge(void* shape, bool newPath, const QXEdgePoint& start,
                                       const QXEdgePoint* control, const QXEdgePoint& end, bool straight,
                                       std::int32_t fill0, std::int32_t fill1, std::int32_t line)
{
    auto f = Slot<qxp::AddEdge>(kQXP_AddEdge);
    return f ? f(m_player, shape, newPath, &start, control, &end, straight, fill0, fill1, line) : kQXNoSlot;
}

std::int32_t CStagePlayer::QXP_SetLastStylePattern(void* shape, bool line, std::int32_t pattern,
                                                   std::int32_t lineFlags)
{
    auto f = Slot<qxp::SetLastStylePattern>(kQXP_SetLastStylePattern);
    return f ? f(m_player, shape, line ? 1 : 0, pattern, lineFlags) : kQXNoSlot;
}

std::int32_t CStagePlayer::QXP_SetShapeUnits(void* shape, std::int32_t units)
{
    auto f = Slot<qxp::SetShapeUnits>(kQXP_SetShapeUnits);
    return f ? f(m_player, shape, units) : kQXNoSlot;
}

std::int32_t CStagePlayer::QXP_SetEdgeMatrix(void* shape, const QXShapeMatrix* m)
{
    auto f = Slot<qxp::SetEdgeMatrix>(kQXP_SetEdgeMatrix);
    return f ? f(m_player, shape, m) : kQXNoSlot;
}

std::int32_t CStagePlayer::QXP_SetEdgeJoins(void* shape, std::int32_t joins)
{
    auto f = Slot<qxp::SetEdgeJoins>(kQXP_SetEdgeJoins);
    return f ? f(m_player, shape, joins) : kQXNoSlot;
}

std::int32_t CStagePlayer::QXP_SetLastLineGradientKey(void* shape, std::int32_t key)
{
    auto f = Slot<qxp::SetLastLineGradientKey>(kQXP_SetLastLineGradientKey);
    return f ? f(m_player, shape, key) : kQXNoSlot;
}

std::int32_t CStagePlayer::QXP_JoinSection(void* shape)
{
    auto f = Slot<qxp::JoinSection>(kQXP_JoinSection);
    return f ? f(m_player, shape) : kQXNoSlot;
}

void CStagePlayer::SetScrollMatrix(CStagePlayerView* view, const MATRIX* matrix, int drawMode)
{
    mScrollChanged = false;
    if (!matrix)
        return;
    const int q = drawMode <= 1 ? 0 : drawMode == 2 ? 1 : 2;
    if (mScrollSet && std::memcmp(matrix, &mScrollMatrix, sizeof(MATRIX)) == 0 && q == mQuality) {
        // The view stands still, but the document's perspective may have
        // changed since the stage last read it.
        if (view)
            FollowDocumentPerspective(false);
        return;
    }
    QXP_CancelCapture(true);
    mQuality = q;
    QXP_SetQuality(q);
    const double s = std::min(2147483647.0, std::round(std::ldexp(1.0, QXP_GetQuality()) / 20.0 * 65536.0));
    MATRIX scale{static_cast<SFIXED>(s), 0, 0, static_cast<SFIXED>(s), 0, 0};
    MATRIX camera;
    MatrixConcat(matrix, &scale, &camera);
    QXMatrix m{double(camera.a), double(camera.b), double(camera.c), double(camera.d), double(camera.tx),
               double(camera.ty)};
    QXP_SetCamera(&m);
    if (view) {
        FollowDocumentPerspective(true);
        if (mScrollSet && (matrix->a != mScrollMatrix.a || matrix->b != mScrollMatrix.b ||
                           matrix->c != mScrollMatrix.c || matrix->d != mScrollMatrix.d))
            view->RefreshSelectionHandles();
    }
    mScrollMatrix = *matrix;
    mScrollSet = true;
    mScrollChanged = true;
    Step(3);
}

void CStagePlayer::SetStageVanishPoint(const SPOINT& point)
{
    QXAtom args[3] = {mStagePlayerObject, DoubleToAtom(Px(point.x)), DoubleToAtom(Px(point.y))};
    QXAtom result = 0;
    if (mScripting.InvokeMethod(m_player, mStagePlayerObject, "SetStageVanishPoint", 2, args, &result) == 0 &&
        result == mTrueAtom && mTrueAtom && mActiveView) {
        Step(1);
        mActiveView->RefreshSelectionHandles();
    }
}

void CStagePlayer::SetStageFieldView(double angle)
{
    QXAtom args[2] = {mStagePlayerObject, DoubleToAtom(angle)};
    InvokeMethod(mStagePlayerObject, "SetStageFieldView", 1, args);
}

void CStagePlayer::FollowDocumentPerspective(bool always)
{
    if (!mDocument)
        return;
    const double angle = mDocument->FieldOfView();
    const SPOINT vanish = mDocument->VanishingPoint();
    const bool angleChanged = !mPerspectiveRead || angle != mReadFieldOfView;
    const bool vanishChanged = !mPerspectiveRead || vanish.x != mReadVanishPoint.x || vanish.y != mReadVanishPoint.y;
    mPerspectiveRead = true;
    mReadFieldOfView = angle;
    mReadVanishPoint = vanish;
    if (always || angleChanged)
        SetStageFieldView(angle);
    if (always || vanishChanged)
        SetStageVanishPoint(vanish);
}

// ---- conversions

QXAtom CStagePlayer::IntToAtom(std::int64_t value)
{
    if (QXIntFitsAtom(value))
        return QXIntAtom(value);
    return DoubleToAtom(static_cast<double>(value));
}

std::int64_t CStagePlayer::AtomToInt(QXAtom atom)
{
    if (QXAtomIsInt(atom))
        return QXAtomIntValue(atom);
    std::int32_t v = 0;
    return mScripting.AtomToInt(m_player, atom, &v) == 0 ? v : 0;
}

QXAtom CStagePlayer::DoubleToAtom(double value)
{
    QXAtom a = 0;
    return mScripting.DoubleToAtom(m_player, value, &a) == 0 ? a : 0;
}

double CStagePlayer::AtomToDouble(QXAtom atom)
{
    if (QXAtomIsInt(atom))
        return static_cast<double>(QXAtomIntValue(atom));
    double d = 0;
    return mScripting.AtomToDouble(m_player, atom, &d) == 0 ? d : 0;
}

QXAtom CStagePlayer::StringToAtom(const CString& text, bool intern)
{
    return StringToAtom(text.ToUtf8().c_str(), intern);
}

QXAtom CStagePlayer::StringToAtom(const char* text, bool intern)
{
    QXAtom a = 0;
    return text && mScripting.StringToAtom(m_player, text, &a, intern) == 0 ? a : 0;
}

CString CStagePlayer::AtomToString(QXAtom atom)
{
    char* text = nullptr;
    if (mScripting.AtomToString(m_player, atom, &text) != 0 || !text)
        return CString();
    CString out = CString::FromUtf8(text);
    PlayerManager::QXA_MemFree(text);
    return out;
}

QXAtom CStagePlayer::ColorToAtom(const SRGB* color)
{
    if (!color)
        return IntToAtom(0);
    return IntToAtom(color->rgb.red * 65536 + color->rgb.green * 256 + color->rgb.blue);
}

QXAtom CStagePlayer::TransparencyToAtom(const SRGB* color)
{
    return DoubleToAtom(color ? color->rgb.alpha / 255.0 : 1.0);
}

QXAtom CStagePlayer::RectToAtom(const SRECT& r)
{
    QXAtom a = 0;
    if (mScripting.RectToAtom(m_player, Px(r.xmin), Px(r.ymin), Px(r.xmax - r.xmin), Px(r.ymax - r.ymin), &a) != 0)
        return 0;
    return a;
}

QXAtom CStagePlayer::RectToAtom(double x, double y, double width, double height)
{
    QXAtom a = 0;
    return mScripting.RectToAtom(m_player, x / 20.0, y / 20.0, width / 20.0, height / 20.0, &a) == 0 ? a : 0;
}

QXAtom CStagePlayer::NullObjectAtom()
{
    QXAtom a = 0;
    return mScripting.GetConstantAtom(m_player, kQXAtomKindNull, &a) == 0 ? a : 0;
}

// ---- script calls

QXAtom CStagePlayer::CreateASObject(const char* className, long count, QXAtom* arguments)
{
    QXAtom a = 0;
    if (mScripting.CreateObject(m_player, className, static_cast<std::int32_t>(count), arguments, &a) != 0)
        return 0;
    return a;
}

QXAtom CStagePlayer::HostObjectToAtom(void* object, const char* className)
{
    QXAtom a = 0;
    return mScripting.HostObjectToAtom(m_player, object, className, &a) == 0 ? a : 0;
}

QXAtom CStagePlayer::InvokeMethod(QXAtom object, const char* name, long count, QXAtom* arguments)
{
    QXAtom a = 0;
    if (mScripting.InvokeMethod(m_player, object, name, static_cast<std::int32_t>(count), arguments, &a) != 0)
        return 0;
    return a;
}

QXAtom CStagePlayer::GetProperty(QXAtom object, const char* name)
{
    QXAtom a = 0;
    return mScripting.GetProperty(m_player, object, name, &a) == 0 ? a : 0;
}

std::int32_t CStagePlayer::SetProperty(QXAtom object, const char* name, QXAtom value)
{
    return mScripting.SetProperty(m_player, object, name, value);
}

QXAtom CStagePlayer::BindToMethod(QXAtom object, const char* name)
{
    QXAtom a = 0;
    return mScripting.BindToMethod(m_player, object, name, &a) == 0 ? a : 0;
}

QXAtom CStagePlayer::InvokeBoundMethod(QXAtom bound, long count, QXAtom* arguments)
{
    QXAtom a = 0;
    if (mScripting.InvokeBoundMethod(m_player, bound, static_cast<std::int32_t>(count), arguments, &a) != 0)
        return 0;
    return a;
}

QXAtom CStagePlayer::InvokeSharedMember(int shared, const char* member, QXAtom receiver, long count,
                                        QXAtom* arguments)
{
    const auto& members = shared == 0 ? mBoundSprite : mBoundShape;
    auto it = member ? members.find(member) : members.end();
    if (it == members.end() || !it->second || !arguments)
        return 0;
    arguments[0] = receiver;
    return InvokeBoundMethod(it->second, count, arguments);
}

StageMemoryManager& CStagePlayer::GetMemoryManager()
{
    return *mDisplayObjects;
}

QXAtom CStagePlayer::PicObjToAtom(CPicObj* object)
{
    return IntToAtom(mDisplayObjects->GetStagePlayerIDForPicObj(object));
}

CPicObj* CStagePlayer::AtomToPicObj(QXAtom atom)
{
    if (!QXAtomIsInt(atom))
        return nullptr;
    return mDisplayObjects->GetPicObjForStagePlayerID(AtomToInt(atom));
}

void CStagePlayer::LockAtom(QXAtom atom, bool lock)
{
    if (!m_player || !atom)
        return;
    if (lock)
        mDisplayObjects->LockAtom(atom);
    else
        mDisplayObjects->UnlockAtom(atom);
}

void CStagePlayer::Apply3DTransform(QXAtom object, const double elements[16])
{
    QXAtom a[18] = {mStagePlayerObject, object};
    for (int i = 0; i < 16; ++i)
        a[2 + i] = DoubleToAtom(elements[i]);
    InvokeBoundMethod(BoundRootMethod("Apply3DTransform"), 17, a);
}

bool CStagePlayer::ViewHidesEdges(CStagePlayerView* view)
{
    return view && view->HideEdges();
}

bool CStagePlayer::DimsTimeline(CStagePlayerView* view, const CPicObj* timeline)
{
    const ViewStage* stage = view ? ViewStageOf(view) : nullptr;
    return stage && stage->DimsTimeline(timeline);
}

bool CStagePlayer::ViewShowsCurveHandles(CStagePlayerView* view)
{
    return view && view->CurveHandlesShown();
}

SPOINT CStagePlayer::AdjustPointForInPlaceEditMatrix(CStagePlayerView* view, const SPOINT& point)
{
    SPOINT at = point;
    if (const ViewStage* stage = ViewStageOf(view))
        stage->AdjustPointForInPlaceEditMatrix(at);
    return at;
}

std::int32_t CStagePlayer::RegisterExtension(QXANamespaceExtension* extension)
{
    return mScripting.AddNamespaceExtension(m_player, extension);
}

void CStagePlayer::FlushCache()
{
    mScripting.FlushCache(m_player);
}

// ---- display-object operations

void CStagePlayer::SetFlagsAndBounds(QXAtom object, long first, long second, const SRECT& b)
{
    QXAtom a[9] = {mStagePlayerObject, object, IntToAtom(first), IntToAtom(second)};
    const bool has = b.xmin != rectEmptyValue;
    a[4] = DoubleToAtom(has ? Px(b.xmin) : 0);
    a[5] = DoubleToAtom(has ? Px(b.ymin) : 0);
    a[6] = DoubleToAtom(has ? Px(b.xmax - b.xmin) : 0);
    a[7] = DoubleToAtom(has ? Px(b.ymax - b.ymin) : 0);
    a[8] = has ? mTrueAtom : mFalseAtom;
    InvokeBoundMethod(BoundRootMethod("SetFlagsAndBounds"), 8, a);
}

void CStagePlayer::AddChildToParentAt(QXAtom child, QXAtom parent, long index)
{
    QXAtom a[4] = {mStagePlayerObject, child, parent, IntToAtom(index)};
    InvokeBoundMethod(BoundRootMethod("AddChildToParent"), 3, a);
}

void CStagePlayer::RemoveFromParent(QXAtom object)
{
    QXAtom a[2] = {mStagePlayerObject, object};
    InvokeBoundMethod(BoundRootMethod("RemoveFromParent"), 1, a);
}

void CStagePlayer::ApplyColorTransform(QXAtom object, const ColorTransform& cx)
{
    QXAtom a[10] = {mStagePlayerObject,     object,
                    DoubleToAtom(cx.ra / 256.0), DoubleToAtom(cx.ga / 256.0),
                    DoubleToAtom(cx.ba / 256.0), DoubleToAtom(cx.aa / 256.0),
                    IntToAtom(cx.rb),            IntToAtom(cx.gb),
                    IntToAtom(cx.bb),            IntToAtom(cx.ab)};
    InvokeBoundMethod(BoundRootMethod("ApplyColorTransform"), 9, a);
}

void CStagePlayer::ClearColorTransform(QXAtom object)
{
    QXAtom a[2] = {mStagePlayerObject, object};
    InvokeBoundMethod(BoundRootMethod("ClearColorTransform"), 1, a);
}

void CStagePlayer::ValidateFrameCountForLayer(QXAtom contentSprite, long count)
{
    QXAtom a[3] = {mStagePlayerObject, contentSprite, IntToAtom(count)};
    InvokeBoundMethod(BoundRootMethod("ValidateFrameCountForLayer"), 2, a);
}

void CStagePlayer::ValidateFrameSprite(QXAtom frameSprite, CPicObj* keyframe)
{
    QXAtom a[3] = {mStagePlayerObject, frameSprite, keyframe ? PicObjToAtom(keyframe) : IntToAtom(0)};
    InvokeBoundMethod(BoundRootMethod("ValidateFrameSprite"), 2, a);
}

void CStagePlayer::ClearLayerFrames(QXAtom contentSprite)
{
    QXAtom a[2] = {mStagePlayerObject, contentSprite};
    InvokeBoundMethod(BoundRootMethod("ClearLayerFrames"), 1, a);
}

void CStagePlayer::ApplyTransform(QXAtom object, const MATRIX& m)
{
    QXAtom a[8] = {mStagePlayerObject,      object,
                   DoubleToAtom(m.a / 65536.0), DoubleToAtom(m.b / 65536.0),
                   DoubleToAtom(m.c / 65536.0), DoubleToAtom(m.d / 65536.0),
                   DoubleToAtom(Px(m.tx)),      DoubleToAtom(Px(m.ty))};
    InvokeBoundMethod(BoundRootMethod("ApplyTransform"), 7, a);
}

void CStagePlayer::ClearTransform(QXAtom object)
{
    QXAtom a[2] = {mStagePlayerObject, object};
    InvokeBoundMethod(BoundRootMethod("ClearTransform"), 1, a);
}

bool CStagePlayer::ApplyFilters(QXAtom object, const std::vector<QXAtom>& filters)
{
    if (filters.empty()) {
        ClearFilters(object);
        return false;
    }
    std::vector<QXAtom> elements{0};
    elements.insert(elements.end(), filters.begin(), filters.end());
    const QXAtom array = CreateASObject("Array", static_cast<long>(filters.size()), elements.data());
    QXAtom a[3] = {mStagePlayerObject, object, array};
    InvokeBoundMethod(BoundRootMethod("ApplyFilters"), 2, a);
    return true;
}

FilterScriptPlayer& CStagePlayer::FilterScripts()
{
    if (!mFilterScripts)
        mFilterScripts = std::make_unique<StageFilterScripts<CStagePlayer>>(*this);
    return *mFilterScripts;
}

bool CStagePlayer::ApplyFilters(QXAtom object, const CObList* filters)
{
    std::vector<QXAtom> atoms;
    for (POSITION pos = filters ? filters->GetHeadPosition() : nullptr; pos;)
        if (auto* effect = dynamic_cast<CGraphicEffect*>(filters->GetNext(pos)); effect && effect->IsEnabled())
            if (const QXAtom atom = effect->CreateASFilter(&FilterScripts()))
                atoms.push_back(atom);
    return ApplyFilters(object, atoms);
}

void CStagePlayer::ClearFilters(QXAtom object)
{
    QXAtom a[2] = {mStagePlayerObject, object};
    InvokeBoundMethod(BoundRootMethod("ClearFilters"), 1, a);
}

void CStagePlayer::DisplayShapeBounds(const SRECT& b, double out[4])
{
    const bool flat = b.xmax == b.xmin || b.ymax == b.ymin;
    const SCOORD grow = flat ? 1 : 0;
    out[0] = (b.xmin - grow) / 20.0;
    out[1] = (b.ymin - grow) / 20.0;
    out[2] = (b.xmax - b.xmin + 2 * grow) / 20.0;
    out[3] = (b.ymax - b.ymin + 2 * grow) / 20.0;
}

// ---- change queues and refreshes

void CStagePlayer::CacheChangedObjects(CPicObj* object)
{
    if (!object || (mTree && !mTree->HasStagePresence(object)))
        return;
    mChangedObjects.Add(object);
    mNothingQueued = false;
}

void CStagePlayer::ChangesWithin(CPicObj* object, const SRECT* area)
{
    auto it = std::find_if(mChangeAreas.begin(), mChangeAreas.end(),
                           [object](const auto& entry) { return entry.first == object; });
    if (!area) {
        if (it != mChangeAreas.end())
            mChangeAreas.erase(it);
    } else if (it != mChangeAreas.end()) {
        it->second = *area;
    } else if (object) {
        mChangeAreas.emplace_back(object, *area);
    }
}

const SRECT* CStagePlayer::ChangeAreaOf(const CPicObj* object) const
{
    for (const auto& [shape, area] : mChangeAreas)
        if (shape == object)
            return &area;
    return nullptr;
}

void CStagePlayer::CacheChangedLayer(CPicObj* layer)
{
    if (layer)
        mChangedLayers.Add(layer);
}

void CStagePlayer::CacheUpdateTransform(CPicObj* object)
{
    if (!object)
        return;
    mTransformChanges.Add(object);
    mNothingQueued = false;
}

void CStagePlayer::CacheObjectAdded(CPicObj* object)
{
    CPicObj* parent = object && mTree ? mTree->Parent(object) : nullptr;
    if (!parent || !mTree->HasStagePresence(parent))
        return;
    mNothingQueued = false;
    mObjectsAdded = true;
    if (CDocumentPage* page = mTree->OwnerPage(object))
        mDirtySymbols.Add(page);
    // A layer added to a timeline on the stage has no display objects yet,
    // and nothing drawn into its keyframes would reach the stage: the views'
    // levels showing the timeline draw again, which draws the new layer
    // with the others (the reference: every level of every view).
    if (mTree->IsLayer(object)) {
        if (RedrawsOnlyNewLayersTimelines())
            mTimelinesWithNewLayers.Add(parent);
        else
            mRefreshAll = true;
    }
    // The layer holding it draws again, so that its keyframes take the new
    // object in.
    for (CPicObj* up = parent; up; up = mTree->Parent(up))
        if (mTree->IsLayer(up)) {
            mChangedLayers.Add(up);
            break;
        }
}

void CStagePlayer::CacheConnectionChanged(CPicObj* object)
{
    if (object)
        mChangedConnections.Add(object);
}

void CStagePlayer::CacheDirtySymbol(CDocumentPage* page)
{
    if (page)
        mDirtySymbols.Add(page);
}

long CStagePlayer::DeleteObject(CPicObj* object)
{
    if (!object)
        return 0;
    mTransformDragObjects.remove_if([object](CPicShape* shape) { return shape == object; });
    ChangesWithin(object, nullptr);
    if (mFillDrag.object == object)
        mFillDrag = FillDrag{};
    if (mTree) {
        mTree->ForgetIdentifier(object);
        if (mTree->Parent(object)) {
            mNothingQueued = false;
            mChangedObjects.Remove(object);
            mChangedConnections.Remove(object);
        }
        for (CPicObj* child : mTree->Children(object))
            DeleteObject(child);
        if (mTree->IsLayer(object))
            mChangedLayers.Remove(object);
    }
    mTimelinesWithNewLayers.Remove(object);
    mChangedObjects.Remove(object);
    mTransformChanges.Remove(object);
    mChangedConnections.Remove(object);
    mChangedInlineGraphics.Remove(object);
    return 0;
}

void CStagePlayer::AllowRefresh(bool allow, bool refreshNow, bool endTextTransaction)
{
    if (!allow)
        ++mRefreshSuspendCount;
    else if (mRefreshSuspendCount > 0)
        --mRefreshSuspendCount;
    if (mRefreshSuspendCount != 0)
        return;
    // The text engine closes the edits it gathered while refreshes were held.
    if (endTextTransaction)
        mVeldsparPreview.endTransaction();
    if (refreshNow)
        RefreshChangedObjects(true, nullptr, false);
}

void CStagePlayer::RefreshChangedObjects(bool run, CStagePlayerView*, bool force)
{
    mFirstRefreshPending = false;
    if (!mActiveView || mRefreshing || (mRefreshSuspendCount > 0 && !force) || mTransformDragType != 0)
        return;
    ++mRefreshes;
    const bool newLayers = !mTimelinesWithNewLayers.Empty();
    const bool changed = mRefreshAll || newLayers || !mTransformChanges.Empty() || !mChangedObjects.Empty() ||
                         !mChangedConnections.Empty() || !mChangedLayers.Empty() || !mDirtySymbols.Empty() ||
                         !mTransformDragObjects.empty() || !mChangedInlineGraphics.Empty();
    mRefreshing = true;
    mNothingQueued = true;
    bool played = !mChangedObjects.Empty() || mScrollChanged || mRefreshAll || newLayers;
    if (mRefreshAll || newLayers)
        mSelectionChanged = true;
    mTransformChanges.Clear();
    // The shapes of the last transform drag show their own matrices again.
    for (CPicShape* shape : std::exchange(mTransformDragObjects, {}))
        shape->UpdateDisplayMatrix(true);
    // Objects that are not done yet stay queued for the next pass.
    for (CPicObj* object : mChangedObjects.Take()) {
        if (!mTree || !mTree->Parent(object))
            continue;
        if (!mTree->UpdateSelf(object, this))
            mChangedObjects.Add(object);
    }
    if (!mChangedConnections.Empty()) {
        HandOnChangedConnections();
        played = true;
    }
    if (changed) {
        const bool layersChanged = !mChangedLayers.Empty();
        const bool pending = mInstancesPending;
        for (CPicObj* layer : mChangedLayers.Take())
            if (mTree)
                mTree->RedrawLayer(layer);
        RefreshChangedInlineGraphics();
        QXAtom self[1] = {mStagePlayerObject};
        const std::list<CPicObj*> taken = mTimelinesWithNewLayers.Take();
        const std::vector<CPicObj*> gainedLayers(taken.begin(), taken.end());
        if (mRefreshAll) {
            // Everything drawn again: each view's levels, then the symbols'
            // instances.
            InvokeMethod(mStagePlayerObject, "BeginCachingTextRequests", 0, self);
            for (auto& [view, stage] : mViewStages)
                if (stage)
                    stage->RedrawStage(view == mActiveView);
        } else if (!gainedLayers.empty()) {
            // The levels showing a timeline that gained a layer, in each
            // view; its symbol's instances follow with the dirty symbols.
            InvokeMethod(mStagePlayerObject, "BeginCachingTextRequests", 0, self);
            for (auto& [view, stage] : mViewStages)
                if (stage)
                    stage->RedrawTimelines(gainedLayers, view == mActiveView);
        }
        const bool dirtySymbols = !mDirtySymbols.Empty();
        for (CDocumentPage* page : mDirtySymbols.Take())
            if (mTree)
                mTree->RedrawSymbolInstances(page);
        if (mRefreshAll || newLayers || layersChanged || pending || dirtySymbols)
            FinishAddInstances();
        if (mRefreshAll || newLayers)
            InvokeMethod(mStagePlayerObject, "EndCachingTextRequests", 0, self);
        played = true;
    }
    mRefreshAll = false;
    if (played && run)
        Step(4);
    // The stage plays only the tree of the view it draws, and reports only
    // what shows in that view's bitmap: the other views of the page, which
    // keep what they showed when they next borrow the player, hear of a
    // change here whether it showed in the drawn view or not.
    if (changed)
        InvalidateOtherViews(ReportedView());
    mRefreshing = false;
}

void CStagePlayer::ForceRefresh(bool quick)
{
    if (!quick && mTree)
        for (CPicObj* object : mChangedObjects)
            if (mTree->Parent(object))
                mTree->UpdateSelf(object, this);
    // The text engine hears of the connection changes now; the queue is
    // emptied by the next refresh pass.
    if (!mChangedConnections.Empty())
        VeldsparDozade::changedConnections(
            std::vector<CPicObj*>(mChangedConnections.begin(), mChangedConnections.end()));
    const bool full = mObjectsAdded || (!mChangedConnections.Empty() && !quick);
    if (full) {
        for (CDocumentPage* page : mDirtySymbols.Take())
            if (mTree)
                mTree->RedrawSymbolInstances(page);
        Step(4);
    } else if (!quick && (!mChangedObjects.Empty() || !mTransformChanges.Empty())) {
        Step(4);
    }
    mObjectsAdded = false;
}

void CStagePlayer::InUndoRedoTransaction(bool begin)
{
    if (begin) {
        ++mUndoRedoDepth;
    } else if (mUndoRedoDepth > 0 && --mUndoRedoDepth == 0) {
        RefreshChangedObjects(true, nullptr, false);
    }
}

// ---- numbered callbacks

std::int32_t CStagePlayer::CallNative(QXAtom method, std::int32_t argc, QXAtom* argv, QXAtom* result)
{
    const std::int64_t number = AtomToInt(method);
    if (number < 0 || number > 10)
        return 1;
    // Each reads only the arguments the count holds.
    auto arg = [&](int i) -> QXAtom { return i >= 1 && i <= argc ? argv[i] : 0; };
    switch (number) {
    case 0:   // DrawStage
        if (argc < 1 || mDrawToken == 0 || AtomToInt(arg(1)) != mDrawToken || !mDrawContext)
            return 1;
        if (!mDrawContext->view) {
            // An export's pass draws its own view stage at the export's frame.
            if (!mOffscreenStage)
                return 0;
            mDrawContext->frame = mExportFrame;
            mDrawContext->flags &= ~(kDrawActiveView | kDrawViewDrawing);
            mOffscreenStage->Draw(mDrawContext);
            FinishAddInstances();
            return 0;
        }
        if (mDrawContext->view == mActiveView)
            mDrawContext->flags |= kDrawActiveView;
        else
            mDrawContext->flags &= ~(kDrawActiveView | kDrawViewDrawing);
        mDrawContext->flags |= kDrawViewDrawing;
        if (drawViewStage)
            drawViewStage(*mDrawContext);
        else if (ViewStage* stage = ViewStageOf(mDrawContext->view))
            stage->Draw(mDrawContext);
        FinishAddInstances();
        return 0;
    case 5:   // GetStageType: nothing is known without the object tree
    case 6:   // GetStageBounds
        *result = IntToAtom(0);
        return 0;
    case 7:   // GetLocalizedString
        *result = argc >= 1 ? StringToAtom(AtomToString(arg(1)), false) : StringToAtom("", false);
        return 0;
    case 8:   // GetFontMappings
        *result = StringToAtom("", false);
        return 0;
    case 10:   // UpdateVeldsparPI: the text is not used
        if (argc >= 1)
            AtomToString(arg(1));
        return 0;
    case 4:   // InitializeVeldspar: the rich text preview's base
        if (argc >= 1)
            mVeldsparPreview.SetPreviewBase(arg(1));
        return 0;
    default:   // ClearStage, DrawButtonState, LoadComponentCompleted, resizing
        return 0;
    }
}

std::int32_t CStagePlayer::DrawStageWithToken(std::int64_t token)
{
    // The stage movie gets a token, never an address; the callback accepts
    // only the token of the drawing in progress.
    mDrawToken = token;
    QXAtom a[2] = {mStagePlayerObject, IntToAtom(token)};
    QXAtom r = 0;
    const std::int32_t status = mScripting.InvokeMethod(m_player, mStagePlayerObject, "DrawStage", 1, a, &r);
    mDrawToken = 0;
    return status;
}

// ---- host callbacks

void CStagePlayer::GetWindowSize(std::int32_t& width, std::int32_t& height)
{
    if (mBitBuffer && mBitBuffer->BitsValid()) {
        width = mBitBuffer->width();
        height = mBitBuffer->height();
        return;
    }
    if (mActiveView) {
        StageDeviceRect r;
        mActiveView->SPV_GetClientRect(r);
        width = static_cast<std::int32_t>(r.width * mActiveView->GetScreenScalefactor());
        height = static_cast<std::int32_t>(r.height * mActiveView->GetScreenScalefactor());
        return;
    }
    width = height = 1;
}

void CStagePlayer::BltToScreen(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    if (!mActiveView)
        return;
    const StageDeviceRect r{x, y, width, height};
    mActiveView->SPV_InvalidateRect(&r, false);
}

void CStagePlayer::InvalidateRect(std::int32_t top, std::int32_t left, std::int32_t bottom, std::int32_t right)
{
    InvalidateRectResult(top, left, bottom, right);
}

std::int32_t CStagePlayer::InvalidateRectResult(std::int32_t top, std::int32_t left, std::int32_t bottom,
                                                std::int32_t right)
{
    mInvalidated = true;
    if (mSuppressInvalidate)
        return 0;
    if (!mActiveView)
        return 1;
    if (!mBitBuffer || !mBitBuffer->LockBits()) {
        if (mBitBuffer)
            mBitBuffer->UnlockBits();
        return 0;
    }
    // The player reports in the pixels of the bitmap it paints: the
    // drawing view's, which may be a view other than the one worked in.
    CStagePlayerView* view = ReportedView();
    const float k = static_cast<float>(1.0 / mBufferScale);
    Rect r{static_cast<std::int32_t>(std::floor(static_cast<float>(left) * k)),
           static_cast<std::int32_t>(std::floor(static_cast<float>(top) * k)),
           static_cast<std::int32_t>(std::ceil(static_cast<float>(right - left) * k)),
           static_cast<std::int32_t>(std::ceil(static_cast<float>(bottom - top) * k))};
    // The editing mode's decorations lie over the view worked in alone.
    if (view == mActiveView) {
        Unite(r, mModeDirtyRect);
        mModeDirtyRect = CalculateModeDirtyRect();
        Unite(r, mModeDirtyRect);
    }
    auto clamp = [this](Rect& c) {
        if (c.x < 0)
            c.x = 0;
        if (c.y < 0)
            c.y = 0;
        c.w = std::min(c.w, mPixelWidth);
        c.h = std::min(c.h, mPixelHeight);
    };
    if (DrawsDirtyParts()) {
        // What the player changed joins the view's invalid parts as a part
        // of its own; the others stay as they were.
        std::vector<StageDeviceRect> parts;
        view->SPV_GetInvalidParts(parts);
        clamp(r);
        Unite(mPendingDirtyRect, r);
        view->SPV_ValidateBufferRect();
        for (const StageDeviceRect& part : parts)
            view->SPV_InvalidateRect(&part, false);
        const StageDeviceRect out{r.x, r.y, r.w, r.h};
        view->SPV_InvalidateRect(&out, false);
        InvalidateOtherViews(view);
        mBitBuffer->UnlockBits();
        return 0;
    }
    StageDeviceRect pending;
    view->SPV_GetInvalidRect(pending);
    Unite(r, Rect{pending.x, pending.y, pending.width, pending.height});
    clamp(r);
    Unite(mPendingDirtyRect, r);
    view->SPV_ValidateBufferRect();
    const StageDeviceRect out{r.x, r.y, r.w, r.h};
    view->SPV_InvalidateRect(&out, false);
    InvalidateOtherViews(view);
    mBitBuffer->UnlockBits();
    return 0;
}

CStagePlayerView* CStagePlayer::ReportedView() const
{
    CStagePlayerView* drawing = GetView();
    if (drawing && drawing != mActiveView && std::find(mViews.begin(), mViews.end(), drawing) != mViews.end())
        return drawing;
    return mActiveView;
}

void CStagePlayer::InvalidateOtherViews(CStagePlayerView* drawn)
{
    // While the timeline plays only the view playing it follows. While a
    // view hands its bitmap to the player or takes it back (the busy flag),
    // what the player reports is that bitmap being filled, not the page
    // changing: the views would otherwise invalidate each other in turn.
    if (!mActiveView || mActiveView->Playing() || mBusy)
        return;
    if (!drawn)
        drawn = mActiveView;
    // The other views' pixels are not the drawn view's: they are drawn whole.
    CPicPage* page = drawn->PageObj();
    for (CStagePlayerView* view : mViews)
        if (view && view != drawn && view->PageObj() == page)
            view->SPV_InvalidateRect(nullptr, false);
}

CStagePlayer::Rect CStagePlayer::CalculateModeDirtyRect()
{
    if (!mActiveView)
        return {};
    int mode = mActiveView->GetMode();
    if (mode == 0 && mInDrag)
        mode = 7;
    if (mode == 7 && mTransformDragType == 2)
        mode = 8;
    if (mode == 1 || mode == 2 || mode == 7) {
        SelectionDecoration d;
        if (!selectionDecoration || !selectionDecoration(d) || d.bounds.xmin == rectEmptyValue)
            return {};
        MATRIX m = mInDrag || mTransformDragType != 0 ? mDragMatrix : d.matrix;
        MATRIX device;
        mActiveView->DocToDevice(&device, false, false);
        MatrixConcat(&m, &device, &m);
        SRECT r;
        MatrixTransformRect(&m, &d.bounds, &r);
        // Twips to view pixels happened in the device matrix: r is pixels.
        Rect out{r.xmin - 10, r.ymin - 10, r.xmax - r.xmin + 20, r.ymax - r.ymin + 20};
        if (d.hasPoint) {
            SPOINT p;
            MatrixTransformPoint(&m, &d.point, &p);
            const Rect square{p.x - 5, p.y - 5, 10, 10};
            if (r.xmax - r.xmin <= 0 || r.ymax - r.ymin <= 0)
                out = square;
            else
                Unite(out, square);
        }
        return out;
    }
    if (mode == 13 || mode == 14) {
        SPOINT c;
        if (!selected3DCenter || !selected3DCenter(c))
            return {};
        return Rect{c.x - 61, c.y - 61, 122, 122};
    }
    // The distort and envelope drags' proxies come with the tools' drags.
    return {};
}

void CStagePlayer::SetInDrag(bool inDrag)
{
    if (mActiveView)
        mActiveView->InvalidateMotionObjectPath(nullptr);
    mInCentreDrag = false;
    if (inDrag) {
        ++mRefreshSuspendCount;
        mInDrag = true;
        mDrawBounds = true;
    } else {
        if (mRefreshSuspendCount > 0)
            --mRefreshSuspendCount;
        mInDrag = false;
        mDrawBounds = false;
        // A snap point shown during the drag goes with it.
        DrawSnapPoint(nullptr, false);
    }
    Step(1);
}

void CStagePlayer::Trace(const char* text)
{
    traces.emplace_back(text ? text : "");
}

QXError CStagePlayer::QXA_LockBits(void** bits)
{
    if (!bits || !mBitBuffer || !mBitBuffer->BitsValid())
        return 1;
    *bits = mBitBuffer->LockBits();
    return *bits ? 0 : 1;
}

void CStagePlayer::QXA_UnlockBits()
{
    if (mBitBuffer)
        mBitBuffer->UnlockBits();
}

std::int32_t CStagePlayer::QXA_PlayerIsAborting()
{
    if (mAborted)
        return 0;
    mAborted = true;
    mScripting = NoopScripting(mScripting.version);
    if (mDocument) {
        mDocument->SetPlayerAborted(true);
        if (IdleTaskQueue() && onReload)
            IdleTaskQueue()(onReload);
    }
    return 0;
}


// ---- the object tree's calls

void CStagePlayer::RedrawStage()
{
    RefreshChangedObjects(true, nullptr, false);
}

void CStagePlayer::AddChild(CPicObj* parent, CPicObj* child, CPicObj*)
{
    // The parent's display objects gain the child at the next refresh.
    CacheChangedObjects(parent ? parent : child);
}

void CStagePlayer::ApplyOutlineColor(QXAtom object, unsigned long colour)
{
    QXAtom a[3] = {mStagePlayerObject, object, IntToAtom(static_cast<std::int64_t>(colour & 0xFFFFFFFFu))};
    InvokeBoundMethod(BoundRootMethod("ApplyOutlineColor"), 2, a);
}

long CStagePlayer::ChildCount(QXAtom parent)
{
    return static_cast<long>(AtomToInt(GetProperty(parent, "numChildren")));
}

bool CStagePlayer::ApplyFilters(QXAtom object, const GraphicEffectInstance* effects)
{
    return ApplyFilters(object, effects ? effects->GetFilters() : nullptr);
}

CStagePlayerView* CStagePlayer::GetView() const
{
    // The null view is the member's own address.
    return static_cast<const void*>(mDrawingView) == static_cast<const void*>(&mDrawingView) ? nullptr
                                                                                               : mDrawingView;
}

void CStagePlayer::SetFlattenedShapeBounds(CPicObj* object, const SRECT& bounds)
{
    // The shape's flattened display shapes take the bounds of the shape and
    // its children.
    auto* shape = dynamic_cast<CPicShape*>(object);
    if (!shape)
        return;
    for (StageDisplayObject* d : shape->StageDisplayList())
        if (d && d->Shape().IsFlattenedShape())
            d->Shape().SetBounds(bounds);
}

void CStagePlayer::ForceRenderCPicASObj(CPicASObj* object)
{
    // Its display objects are brought up to date now, not at the next
    // refresh.
    if (!object)
        return;
    CacheChangedObjects(object);
    RefreshChangedObjects(true, nullptr, true);
}

void CStagePlayer::RenderScriptObjects(const TVectorOfPicObj& objects)
{
    // Each script-backed object of the list renders its preview, even one
    // that is not on the stage yet; those that are have their display
    // objects brought up to date in one pass.
    bool any = false;
    for (CPicObj* object : objects) {
        if (!object || !object->IsPicASObj())
            continue;
        auto* script = static_cast<CPicASObj*>(object);
        script->ForceRender(this);
        CacheChangedObjects(script);
        any = true;
    }
    if (any)
        RefreshChangedObjects(true, nullptr, true);
}

bool CStagePlayer::SetKeepAllRenderedCPicASObj(bool on)
{
    return std::exchange(mKeepAllRendered, on);
}

namespace {

bool& ViewsOnStageStore()
{
    static bool on = kestoprocore::KSPreferences::GetProfileBool(u"ZuzorArod", u"Draw Views On Stage",
                                                                 CStagePlayer::kViewsOnStageByDefault);
    return on;
}

} // namespace

namespace {

bool drawsDirtyParts = true;
bool redrawsOnlyNewLayersTimelines = true;

std::uint64_t& PixelsPaintedStore()
{
    static std::uint64_t painted = 0;
    return painted;
}

std::int64_t AreaOf(const CStagePlayer::Rect& r)
{
    return r.Empty() ? 0 : std::int64_t{r.w} * r.h;
}

// Two parts are painted as one where their bounds cover little more than
// they do (each paint walks the stage's tree for its part).
bool BetterTogether(const CStagePlayer::Rect& a, const CStagePlayer::Rect& b)
{
    constexpr std::int64_t kSlack = 64 * 64;
    CStagePlayer::Rect both = a;
    Unite(both, b);
    return AreaOf(both) <= AreaOf(a) + AreaOf(b) + kSlack;
}

// The parts of the view's invalid area and `pending` within the buffer
// (`within`), those that go well together taken as one.
template <class Within>
std::vector<CStagePlayer::Rect> DirtyParts(CStagePlayerView* view, const CStagePlayer::Rect& pending, Within within)
{
    std::vector<StageDeviceRect> invalid;
    view->SPV_GetInvalidParts(invalid);
    std::vector<CStagePlayer::Rect> parts;
    auto add = [&](CStagePlayer::Rect merged) {
        if (merged.Empty())
            return;
        for (bool grew = true; grew;) {
            grew = false;
            for (std::size_t i = 0; i < parts.size(); ++i) {
                if (!BetterTogether(parts[i], merged))
                    continue;
                Unite(merged, parts[i]);
                parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(i));
                grew = true;
                break;
            }
        }
        parts.push_back(merged);
    };
    for (const StageDeviceRect& r : invalid)
        add(within(CStagePlayer::Rect{r.x, r.y, r.width, r.height}));
    add(pending);
    return parts;
}

} // namespace

bool CStagePlayer::RedrawsOnlyNewLayersTimelines()
{
    return redrawsOnlyNewLayersTimelines;
}

void CStagePlayer::SetRedrawsOnlyNewLayersTimelines(bool on)
{
    redrawsOnlyNewLayersTimelines = on;
}

bool CStagePlayer::DrawsDirtyParts()
{
    return drawsDirtyParts;
}

void CStagePlayer::SetDrawsDirtyParts(bool on)
{
    drawsDirtyParts = on;
}

std::uint64_t CStagePlayer::PixelsPainted()
{
    return PixelsPaintedStore();
}

bool CStagePlayer::ViewsOnStage()
{
    return ViewsOnStageStore();
}

void CStagePlayer::SetViewsOnStage(bool on)
{
    ViewsOnStageStore() = on;
}

namespace {

bool& FineGlyphEdgesStore()
{
    static bool on = true;
    return on;
}

} // namespace

bool CStagePlayer::FineGlyphEdges()
{
    return FineGlyphEdgesStore();
}

void CStagePlayer::SetFineGlyphEdges(bool on)
{
    FineGlyphEdgesStore() = on;
}

namespace {

bool& CoarserGlyphUnitsStore()
{
    static bool on = false;
    return on;
}

} // namespace

bool CStagePlayer::CoarserGlyphUnitsFarOut()
{
    return CoarserGlyphUnitsStore();
}

void CStagePlayer::SetCoarserGlyphUnitsFarOut(bool on)
{
    CoarserGlyphUnitsStore() = on;
}

namespace {

bool& StrokedLoopsStore()
{
    static bool on = true;
    return on;
}

} // namespace

bool CStagePlayer::StrokedLoopsAsTheRenderer()
{
    return StrokedLoopsStore();
}

void CStagePlayer::SetStrokedLoopsAsTheRenderer(bool on)
{
    StrokedLoopsStore() = on;
}

namespace {

bool& StrokeChainsStore()
{
    static bool on = true;
    return on;
}

} // namespace

bool CStagePlayer::StrokesInTheRenderersChains()
{
    return StrokeChainsStore();
}

void CStagePlayer::SetStrokesInTheRenderersChains(bool on)
{
    StrokeChainsStore() = on;
}

namespace {

bool& EdgeWalkShortcutsStore()
{
    static bool on = true;
    return on;
}

} // namespace

bool CStagePlayer::EdgeWalkShortcuts()
{
    return EdgeWalkShortcutsStore();
}

void CStagePlayer::SetEdgeWalkShortcuts(bool on)
{
    EdgeWalkShortcutsStore() = on;
}

namespace {

bool& SelectionsOnStageStore()
{
    static bool on = false;
    return on;
}

} // namespace

bool CStagePlayer::SelectionsOnStage()
{
    return SelectionsOnStageStore();
}

void CStagePlayer::SetSelectionsOnStage(bool on)
{
    SelectionsOnStageStore() = on;
}

bool CStagePlayer::PagesOnStage() const
{
    return mMovieLoaded && !mAborted && ViewsOnStage();
}

bool CStagePlayer::ShowViewPage(CStagePlayerView* view)
{
    if (!view || !mMovieLoaded || mAborted)
        return false;
    if (!ViewStageOf(view))
        AddView(view);
    ViewStage* stage = ViewStageOf(view);
    if (!stage)
        return false;
    // Editing in place, the page at the bottom is the one the outermost
    // level was entered from.
    CPicObj* page = view->InPlaceRootPage();
    const ViewStage::Level* bottom = stage->Levels().empty() ? nullptr : &stage->Levels().front();
    bool draw = false;
    if (!bottom || bottom->timeline != page) {
        stage->SetPage(page);
        draw = page != nullptr;
    }
    if (FollowInPlaceLevels(view))
        draw = true;
    const ViewStage::Level* current = stage->Current();
    if (!current)
        return false;
    // A level never drawn has no player in its saved context; a change of
    // the view's onion skins draws it again too.
    if (!current->context.player || current->context.frame != view->ActiveFrame())
        draw = true;
    int32_t first = 0, last = 0;
    int mode = 0;
    ViewStage::OnionRange(*view, view->ActiveFrame(), first, last, mode);
    if (current->context.firstFrame != first || current->context.lastFrame != last ||
        current->context.onionMode != mode)
        draw = true;
    if (draw)
        DrawStage(view, 0, -1);
    return draw;
}

bool CStagePlayer::FollowInPlaceLevels(CStagePlayerView* view)
{
    ViewStage* stage = view ? ViewStageOf(view) : nullptr;
    if (!stage || stage->Levels().empty())
        return false;
    std::vector<StageInPlaceLevel> wanted;
    view->InPlaceLevels(wanted);
    // A rich text being edited is shown on a text level of its own over
    // the levels entered.
    CPicObj* text = view->ActiveText();
    if (text && !text->IsPicVeldsparText())
        text = nullptr;
    const auto& levels = stage->Levels();
    std::size_t kept = 0;
    while (kept < wanted.size() && kept + 1 < levels.size() && !levels[kept + 1].text &&
           levels[kept + 1].edited == wanted[kept].object)
        ++kept;
    bool changed = false;
    while (levels.size() > kept + 1) {
        const std::size_t before = levels.size();
        const ViewStage::Level& top = levels.back();
        if (top.text && top.edited == text && kept == wanted.size() && levels.size() == kept + 2)
            break;
        if (top.text)
            stage->PopInPlaceTextEditing(top.edited);
        else
            stage->PopInPlaceEditing(top.edited);
        if (levels.size() == before)
            break;
        changed = true;
    }
    for (std::size_t i = kept; i < wanted.size() && levels.size() == i + 1; ++i) {
        // The level below shows the frame the object was entered at; under
        // a symbol without onion skins, as the renderer draws the pages
        // around it (a group's page keeps them).
        const ViewStage::Level* below = stage->Current();
        CPicObj* object = wanted[i].object;
        const bool skins = below && object && object->IsPicSymbol() &&
                           (below->context.onionMode != 0 || below->context.firstFrame != below->context.lastFrame);
        if (below && (!below->context.player || below->context.frame != wanted[i].frame || skins))
            DrawStage(view, 0, wanted[i].frame);
        // An object not on the stage yet whose layer is: the layer draws
        // again first, so that the level takes the object's display object.
        if (object && !object->HasStagePresence())
            if (CPicObj* layer = object->OwnerLayer(); layer && layer->HasStagePresence() && mTree)
                mTree->RedrawLayer(layer);
        stage->PushInPlaceEditing(object, wanted[i].frame);
        if (levels.size() == i + 1)
            break;   // an object that cannot be entered on the stage
        changed = true;
    }
    if (text && levels.size() == wanted.size() + 1 && !levels.back().text) {
        stage->PushInPlaceTextEditing(text);
        changed = changed || levels.back().text;
    }
    // The preview mode changed since the levels were dimmed: the pages
    // around a symbol dimmed or shown as they are again.
    if (levels.size() >= 2 && stage->DimmedAroundSymbols() != view->DimsAroundSymbols()) {
        stage->UpdateInPlaceColorTransforms();
        changed = true;
    }
    return changed;
}

void CStagePlayer::InPlaceLevelsChanged(CStagePlayerView* view)
{
    if (!view || !mMovieLoaded || mAborted || !ViewStageOf(view))
        return;
    ViewStage* stage = ViewStageOf(view);
    if (stage->Levels().empty() || stage->Levels().front().timeline != view->InPlaceRootPage())
        return;   // the next drawing shows the page first
    if (FollowInPlaceLevels(view))
        DrawStage(view, 0, -1);
}

void CStagePlayer::UpdateInPlaceColorTransforms(CStagePlayerView* view)
{
    if (!view || !mMovieLoaded || mAborted)
        return;
    // (The view's next drawing shows it; levels the view has not entered on
    // the stage yet are dimmed as they are entered.)
    if (ViewStage* stage = ViewStageOf(view); stage && stage->Levels().size() >= 2)
        stage->UpdateInPlaceColorTransforms();
}

void CStagePlayer::RedrawLevelsBelow(CStagePlayerView* view)
{
    ViewStage* stage = view && mMovieLoaded && !mAborted ? ViewStageOf(view) : nullptr;
    if (!stage || stage->Levels().size() < 2)
        return;
    std::vector<CPicObj*> below;
    for (std::size_t i = 0; i + 1 < stage->Levels().size(); ++i)
        if (!stage->Levels()[i].text)
            below.push_back(stage->Levels()[i].timeline);
    stage->RedrawTimelines(below, view == mActiveView);
}

void CStagePlayer::DrawToBitmap()
{
    CStagePlayerView* view = GetView();
    if (!mActiveView || !view || !mBitBuffer || !mBitBuffer->BitsValid()) {
        Step(1);
        return;
    }
    // What changed reaches the stage before any view draws, the one worked
    // in or another: the pass brings every view's display objects up to
    // date, so a view drawn first shows the document as it is now, and the
    // views drawn after it find nothing left to refresh.
    if (mRefreshSuspendCount == 0 && !mRefreshing)
        RefreshChangedObjects(false, view, false);
    ShowViewPage(view);
    // The play step builds what changed and reports where (the pending
    // dirty rectangle, view pixels).
    Step(1);
    if (!mBitBuffer->LockBits()) {
        mBitBuffer->UnlockBits();
        return;
    }
    // Device pixels: the view's invalid part and the pending one scaled.
    StageDeviceRect invalid;
    view->SPV_GetInvalidRect(invalid);
    Rect dirty{invalid.x, invalid.y, invalid.width, invalid.height};
    Rect pending;
    if (mPendingDirtyRect.w > 0 && mPendingDirtyRect.h > 0) {
        const double k = mBufferScale;
        const auto x0 = static_cast<std::int32_t>(std::floor(mPendingDirtyRect.x * k));
        const auto y0 = static_cast<std::int32_t>(std::floor(mPendingDirtyRect.y * k));
        const auto x1 = static_cast<std::int32_t>(std::ceil((double(mPendingDirtyRect.x) + mPendingDirtyRect.w) * k));
        const auto y1 = static_cast<std::int32_t>(std::ceil((double(mPendingDirtyRect.y) + mPendingDirtyRect.h) * k));
        pending = Rect{x0, y0, x1 - x0, y1 - y0};
        if (dirty.w < 1 || dirty.h < 1)
            dirty = pending;
        else
            Unite(dirty, pending);
    }
    const std::int32_t width = mBitBuffer->width(), height = mBitBuffer->height();
    // A rectangle within the buffer (empty when none of it is).
    auto within = [width, height](const Rect& a) {
        const std::int32_t x0 = std::max(a.x, 0), y0 = std::max(a.y, 0);
        const std::int32_t x1 = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{a.x} + a.w, width));
        const std::int32_t y1 = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{a.y} + a.h, height));
        return x1 > x0 && y1 > y0 ? Rect{x0, y0, x1 - x0, y1 - y0} : Rect{};
    };
    auto draw = [&](const Rect& a) {
        const StageDeviceRect r{a.x, a.y, a.w, a.h};
        view->DrawUnderOverLay(mBitBuffer, r, true);
        if (auto paint = Slot<qxp::DrawRect>(kQXP_DrawRect))
            paint(m_player, a.y, a.x, a.y + a.h, a.x + a.w);
        view->DrawUnderOverLay(mBitBuffer, r, false);
        PixelsPaintedStore() += static_cast<std::uint64_t>(a.w) * static_cast<std::uint64_t>(a.h);
    };
    const Rect bounds = within(dirty);
    std::vector<Rect> parts;
    if (!bounds.Empty() && DrawsDirtyParts())
        parts = DirtyParts(view, within(pending), within);
    std::int64_t covered = 0;
    for (const Rect& part : parts)
        covered += std::int64_t{part.w} * part.h;
    if (!DrawsDirtyParts()) {
        if (!bounds.Empty())
            draw(bounds);
    } else if (parts.size() == 1 || (parts.size() > 1 && covered * 2 < std::int64_t{bounds.w} * bounds.h)) {
        // (No part within the buffer: nothing shown changed, though the
        // bounds of parts beside it take some of it in.)
        for (const Rect& part : parts)
            draw(part);
    } else if (!parts.empty()) {
        draw(bounds);
    }
    mPendingDirtyRect = Rect{};
    mBitBuffer->UnlockBits();
}

void CStagePlayer::DrawStage(CStagePlayerView* view, int, int frame)
{
    if (!mDrawStageEnabled)
        return;
    DrawContext context;
    context.player = this;
    context.view = view;
    // A view's drawing lets its objects be selected.
    context.selectionContext = view;
    context.flags = kDrawPass;
    if (view && frame >= 0) {
        // That frame alone: no onion skins around it.
        context.frame = context.firstFrame = context.lastFrame = frame;
        context.flags |= kDrawFrameGiven;
    } else if (!view && mOffscreenStage) {
        // An export draws at its own frame, never in outlines or several
        // frames at once: the layers draw that frame alone.
        context.frame = context.firstFrame = context.lastFrame = mExportFrame;
        context.flags = (context.flags & ~(0x4000u | 0x0200u)) | 0x20000u;
    }
    // Tokens count up from 1 and never name an address.
    if (++mNextDrawToken <= 0)
        mNextDrawToken = 1;
    DrawContext* outer = mDrawContext;
    mDrawContext = &context;
    DrawStageWithToken(mNextDrawToken);
    mDrawContext = outer;
}

void CStagePlayer::FinishAddInstances()
{
    mInstancesPending = false;
    if (!mPreviewManager)
        return;
    QXAtom a[1] = {mPreviewManager};
    InvokeMethod(mPreviewManager, "finishAddInstances", 0, a);
}

void CStagePlayer::addInstanceToFinish(long long displayObject, long long previewObject)
{
    mPreviews.addInstanceToFinish(displayObject, previewObject);
    mInstancesPending = true;
}

// The rich text preview builds its font mappings again when it next draws.
void CStagePlayer::ResetVeldsparFontMappings()
{
    mVeldsparPreview.resetFontMappings();
}

void CStagePlayer::UpdateTabOrderMode()
{
    for (auto& [view, stage] : mViewStages)
        if (stage)
            stage->UpdateTabOrderMode();
    Step(1);
}

void CStagePlayer::EnableDrawStage(CStagePlayerView* view)
{
    mDrawStageEnabled = true;
    if (!view)
        return;
    DrawStage(view, 0, -1);
    Step(4);
}

SPOINT CStagePlayer::World3DToScreenGlobal(float x, float y, float z) const
{
    SPOINT3D p{static_cast<SCOORD>(x * 20), static_cast<SCOORD>(y * 20), static_cast<SCOORD>(z * 20)};
    SPOINT out{0, 0};
    World3DtoScreenGlobal(&p, &out, 1);
    return out;
}

void CStagePlayer::World3DToScreenExact(double x, double y, double z, double& sx, double& sy) const
{
    QXVector3D world{x, y, z};
    QXPoint screen{0, 0};
    const_cast<CStagePlayer*>(this)->QXP_World3DToScreenGlobal(&world, &screen);
    sx = screen.x;
    sy = screen.y;
}

void CStagePlayer::World3DtoScreenGlobal(const SPOINT3D* points, SPOINT* out, int count) const
{
    if (!points || !out || count <= 0)
        return;
    std::vector<SPOINT> screen;
    const_cast<CStagePlayer*>(this)->World3DtoScreenGlobal(std::vector<SPOINT3D>(points, points + count), screen);
    std::copy(screen.begin(), screen.end(), out);
}

void CStagePlayer::ScreenGlobalToWorld3D(const SPOINT* points, SPOINT3D* out, int count) const
{
    if (!points || !out || count <= 0)
        return;
    std::vector<SPOINT3D> screen;
    for (int i = 0; i < count; ++i)
        screen.push_back(SPOINT3D{points[i].x, points[i].y, 0});
    std::vector<SPOINT3D> world;
    const_cast<CStagePlayer*>(this)->ScreenGlobalToWorld3D(screen, world);
    std::copy(world.begin(), world.end(), out);
}

bool CStagePlayer::SetTopLevelHitTestSymbol(CPicObj* symbol, const SPOINT& point)
{
    if (!symbol) {
        mTopLevelHitSymbol = nullptr;
        mTopLevelHitPoint = SPOINT{0, 0};
        return true;
    }
    if (mTopLevelHitSymbol)
        return false;
    mTopLevelHitSymbol = symbol;
    mTopLevelHitPoint = TweenMapped(symbol, point);
    return true;
}

bool CStagePlayer::HitTestObject(CPicObj* object, const SPOINT& point)
{
    CPicObj* tested = mTopLevelHitSymbol ? mTopLevelHitSymbol : object;
    if (!tested || !mTree)
        return false;
    const SPOINT at = mTopLevelHitSymbol ? mTopLevelHitPoint : TweenMapped(object, point);
    return mTree->StageHitTest(tested, at);
}

SPOINT CStagePlayer::TweenMapped(CPicObj* object, const SPOINT& point)
{
    // An object of a tween is shown moved by its in-between matrix: of its
    // display object's own frame while the view edits several frames, else
    // of the playhead's frame.
    MATRIX between;
    bool tweened = false;
    if (mActiveView && mActiveView->EditMultiple() && mActiveView->FirstOnion() != mActiveView->LastOnion()) {
        StageDisplayObject* display = object->ActiveObjectForView(mActiveView);
        const long frame = display ? std::max(0L, display->FrameNumber()) : 0;
        tweened = object->GetAnimationBetweenFrameMatrix(&between, static_cast<unsigned>(frame), false);
    } else {
        tweened = object->GetAnimationBetweenFrameMatrix(&between, 0, true);
    }
    if (!tweened)
        return point;
    SPOINT out;
    MatrixTransformPoint(&between, &point, &out);
    return out;
}

void CStagePlayer::SetInDrag(bool inDrag, const std::vector<CPicObj*>& objects)
{
    mDragObjects = inDrag ? objects : std::vector<CPicObj*>{};
    // The document onto the device in twips, for the objects' bounds.
    MATRIX device;
    MatrixIdentity(&device);
    if (inDrag && mActiveView) {
        MATRIX view;
        mActiveView->DocToDevice(&view, false, true);
        const MATRIX twenty{0x140000, 0, 0, 0x140000, 0, 0};
        MatrixConcat(&view, &twenty, &device);
    }
    for (CPicObj* object : objects)
        if (object)
            object->SetInDrag(&device, inDrag);
    SetInDrag(inDrag);
}

// A drag's preview: the object's display object takes the 3D matrix at once
// (the refresh that would place it from the document waits for the drag's
// end), and the next refresh places it from the document again.
void CStagePlayer::UpdateTransform3D(CPicObj* object, const Matrix3D& matrix)
{
    if (!object)
        return;
    double elements[16];
    for (int i = 0; i < 16; ++i)
        elements[i] = matrix.m[i];
    for (int i = 12; i <= 14; ++i)
        elements[i] /= 20.0;
    object->UpdateDisplayTransform(elements, this);
    CacheUpdateTransform(object);
}

void CStagePlayer::StartFillTransformDrag(CPicObj* object, int fillIndex, int lineIndex)
{
    mDragObjects = {object};
    mFillDrag = FillDrag{object, fillIndex, lineIndex, false, SHAPE_FILL{}};
}

// The dragged shape shows the new fill: its geometry is asked for again.
void CStagePlayer::UpdateFillTransformDrag(const SHAPE_FILL& fill)
{
    if (mFillDrag.object) {
        mFillDrag.style = fill;
        mFillDrag.moved = true;
        if (auto* shape = dynamic_cast<CPicShape*>(mFillDrag.object))
            shape->UpdateSelf(this);
    }
    Step(1);
}

void CStagePlayer::EndFillTransformDrag()
{
    CPicObj* dragged = mFillDrag.object;
    const bool moved = mFillDrag.moved;
    mDragObjects.clear();
    mFillDrag = FillDrag{};
    if (auto* shape = dynamic_cast<CPicShape*>(dragged); shape && moved)
        shape->UpdateSelf(this);
}

void CStagePlayer::SetInTransformDrag(int kind, const std::vector<CPicObj*>& objects)
{
    if (mActiveView)
        mActiveView->InvalidateMotionObjectPath(nullptr);
    SetTransformDragType(kind);
    mDrawBounds = kind != 0;
    mDragObjects = kind ? objects : std::vector<CPicObj*>{};
    if (!kind)
        DrawSnapPoint(nullptr, false);
    if (kind == 2 || kind == 4)
        mTransformDragObjects.clear();
    // Each shape is told of the drag and adds itself when the drag shows it.
    for (CPicObj* object : objects)
        if (auto* shape = dynamic_cast<CPicShape*>(object))
            shape->SetInTransformDrag(kind, mTransformDragObjects);
    if (kind == 2)
        FMatrixIdentity(&mDistortMatrix);
}

// A drag's preview: the object shows the matrix at once, as the drag of
// the current kind shows it (a shape in a scale or skew drag is built
// again under it). The refresh that places it from the document again
// waits for the drag's end.
void CStagePlayer::UpdateTransform(CPicObj* object, const MATRIX& m)
{
    if (!object)
        return;
    MATRIX shown = m;
    object->UpdateDisplayTransform(&shown, mTransformDragType);
    CacheUpdateTransform(object);
}

// Each child, and theirs, shows its own matrix followed by the two.
void CStagePlayer::UpdateChildTransforms(CPicObj* object, const MATRIX& first, const MATRIX& second)
{
    if (!object)
        return;
    for (CPicObj* child = object->GetFirstChild(); child; child = child->GetNext()) {
        MATRIX own, through, shown;
        child->GetMatrix(&own);
        MatrixConcat(&own, &first, &through);
        MatrixConcat(&through, &second, &shown);
        child->UpdateDisplayTransform(&shown, mTransformDragType);
        UpdateChildTransforms(child, first, second);
    }
    CacheUpdateTransform(object);
}

void CStagePlayer::SetDistortMatrixAndBounds(const FMATRIX* m, const SRECT* bounds, CPicObj*)
{
    if (m)
        mDistortMatrix = *m;
    if (bounds) {
        SRECT given = *bounds;
        for (CPicShape* shape : mTransformDragObjects)
            shape->SetDistortBounds(&given);
    }
    Step(1);
}

void CStagePlayer::SetEnvelopePointsAndDomain(const SPOINT* points, const SRECT* bounds, const SRECT* domain,
                                              CPicObj*)
{
    if (points) {
        std::copy(points, points + 25, mEnvelopePoints);
        mHasEnvelope = true;
        mEnvelopeReady = false;
        if (bounds)
            mEnvelopeBounds = *bounds;
        if (domain)
            mEnvelopeDomain = *domain;
    }
    if (bounds) {
        SRECT given = *bounds;
        for (CPicShape* shape : mTransformDragObjects)
            shape->SetDistortBounds(&given);
    }
    Step(1);
}

void CStagePlayer::DrawSnapPoint(const SPOINT* point, bool found)
{
    if (!mDrawSnapPointMethod)
        return;
    // x and y in pixels, whether a point snapped, whether the marker hides.
    QXAtom a[5] = {mSelectContainer, DoubleToAtom(point ? point->x / 20.0 : 0),
                   DoubleToAtom(point ? point->y / 20.0 : 0), found && point ? mTrueAtom : mFalseAtom,
                   point ? mFalseAtom : mTrueAtom};
    InvokeBoundMethod(mDrawSnapPointMethod, 4, a);
}

void CStagePlayer::LoadText(StageDisplayObject* display, CPicObj* text)
{
    if (!display || !text)
        return;
    const std::string key = "text:" + std::to_string(GetMemoryManager().GetStagePlayerIDForPicObj(text));
    QXAtom a[3] = {mStagePlayerObject, display->Atom(), StringToAtom(key.c_str(), false)};
    InvokeBoundMethod(BoundRootMethod("LoadText"), 2, a);
}

CPicVeldsparText* CStagePlayer::GetActiveVeldsparTextSelection(CStagePlayerView* view, int& start, int& end)
{
    CPicObj* text = view ? view->ActiveText() : nullptr;
    if (!text || !text->IsPicVeldsparText())
        return nullptr;
    auto* rich = static_cast<CPicVeldsparText*>(text);
    start = VeldsparDozade::getStartSelection(rich);
    end = VeldsparDozade::getEndSelection(rich);
    return rich;
}

/*
 * Hosts a player view inside a toolkit control and feeds movies to its player instance. Every load
 * and playback call first asks GetPlayerInstance(), which gives null when the view could not be
 * made, so a preview without a player stays usable and answers false, zero or an empty value.
 * Memory loads open a movie under a fixed URL and then push its bytes; resource loads use that
 * same path and fall back to a URL. The adapters at the end wrap a preview for the layouts, which
 * reach them through the factory functions.
 */
#include "ui/swfviewer/PlayerPreview.h"

#include <limits>
#include <stdexcept>
#include <vector>

#include "Dialogs/CustomControlAdapters.h"
#include "Utility/CSMemFile.h"
#include "Utility/FileOperations.h"
#include "revozodod/UTF.h"
#include "AppResources/ResourceManager.h"
#include "ui/swfviewer/KestoPlayerInstance.h"
#include "ui/swfviewer/PlayerView.h"
#include "ui/swfviewer/DimAndCuePointPlayerWnd.h"
#include "ui/swfviewer/SkinPreviewPlayer.h"

namespace tarvel {

namespace {

constexpr const char* kMemoryMovieURL = "file://test.swf";

} // namespace

// Passing false makes the view use the empty default player ID instead of asking the active
// document for one. The adapter and the base class's child list are set up even when the view
// fails, so only m_playerView tells whether there is a player.
PlayerPreview::PlayerPreview()
{
    auto adapter = std::make_shared<nubraui::controls::UI_OSSubViewAdapter>();
    std::shared_ptr<kestopro::swfviewer::PlayerView> view;
    try {
        view = std::make_shared<kestopro::swfviewer::PlayerView>(false);
    } catch (const std::exception&) {
        // No player: the preview shows nothing and loads nothing.
    }
    // The plain pointer has to be taken before the move on the next line, which leaves `view`
    // null. It owns nothing and is usable only while the adapter's container keeps the view.
    m_playerView = view.get();
    adapter->GetOSViewContainer().SetNativeView(std::move(view));
    m_adapter = adapter;
    AppendChild(adapter);
    m_adapter->UI_Show(true);
}

PlayerPreview::~PlayerPreview()
{
    // RemoveChild needs the adapter's address, so it comes before the reset.
    RemoveChild(m_adapter.get());
    m_adapter.reset();
    m_playerView = nullptr;
}

void PlayerPreview::UI_SizeChanged()
{
    const nubraui::ui::RectF frame = GetFrame();
    // The adapter's rectangle is relative to the preview, hence the zero origin: a frame at (20,
    // 30) of 200 by 100 gives {0, 0, 200, 100}.
    if (m_adapter)
        m_adapter->UI_SetLocalRectF({0, 0, frame.width, frame.height});
    UI_View::UI_SizeChanged();
}

void PlayerPreview::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    DrawChildren(drawbot);
}

kestopro::swfviewer::KestoPlayerInstance* PlayerPreview::GetPlayerInstance() const
{
    return m_playerView ? m_playerView->GetPlayerInstance() : nullptr;
}

bool PlayerPreview::LoadFileFromDisk(const std::u16string& path, bool play)
{
    if (!SketchUtilities::FileExists(CString(path)))
        return false;
    kestopro::swfviewer::KestoPlayerInstance* player = GetPlayerInstance();
    // The abort state is read both before and after QXP_LoadMovie, since a load that reports
    // success can still leave the player aborting.
    if (!player || player->GetPlayerIsAborting())
        return false;
    const std::string url = revozodod::utility::UTF16to8(path);
    if (!player->QXP_LoadMovie(0, url.c_str(), play) || player->GetPlayerIsAborting())
        return false;
    // Scale mode and background are set only after a successful load, so a failed one leaves the
    // player's earlier settings as they were.
    player->QXP_SetScaleMode(0);
    player->QXP_SetTransparentBackground(false);
    if (play)
        player->QXP_PushData(true, 0);
    return true;
}

bool PlayerPreview::LoadFileFromMemory(CSMemFile* file)
{
    if (!file)
        return false;
    const std::uint64_t length = file->GetLength();
    // The other overload takes an int length, so a larger file is refused here before the cast
    // could change its size and before the buffer is allocated.
    if (length > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
        return false;
    std::vector<unsigned char> buffer(static_cast<size_t>(length));
    // A short read ends the load before the player is touched, so whatever it was showing stays.
    if (file->Read(buffer.data(), buffer.size()) < buffer.size())
        return false;
    return LoadFileFromMemory(buffer.data(), static_cast<int>(buffer.size()));
}

// Opens the movie under the fixed memory URL, then hands over all the bytes in one push followed
// by a null push of length 0. The order matters: the bytes belong to the movie that QXP_LoadMovie
// has just opened. The results of the pushes are not looked at, so true means that the movie was
// opened and its data handed over, not that the data was a valid movie. A length of 0 is accepted
// when the pointer is not null.
bool PlayerPreview::LoadFileFromMemory(unsigned char* bytes, int length, bool resource)
{
    if (!bytes || length < 0)
        return false;
    kestopro::swfviewer::KestoPlayerInstance* player = GetPlayerInstance();
    if (!player || player->GetPlayerIsAborting())
        return false;
    if (!player->QXP_LoadMovie(0, kMemoryMovieURL, resource) || player->GetPlayerIsAborting())
        return false;
    player->QXP_PushDataBuf(bytes, length);
    player->QXP_PushDataBuf(nullptr, 0);
    return true;
}

void PlayerPreview::LoadFileFromResource(const std::u16string& name)
{
    kestopro::swfviewer::KestoPlayerInstance* player = GetPlayerInstance();
    if (!player)
        return;
    // A movie of the application's resources goes to the player as its
    // bytes: not every player asks the host for a resource address.
    std::vector<std::uint8_t> bytes;
    kestopro::ResourceManager* resources = kestopro::GetAppResourceManager();
    // Without a manager, or with a resource that is not found, empty or too long for an int,
    // control falls through to the URL below.
    if (resources && resources->GetBinary(revozodod::utility::UTF16to8(name), "swf", bytes) && !bytes.empty() &&
        bytes.size() <= static_cast<size_t>(std::numeric_limits<int>::max())) {
        // The result is dropped and the function returns, so a player that refuses the bytes is
        // not tried again with the URL.
        LoadFileFromMemory(bytes.data(), static_cast<int>(bytes.size()), true);
        return;
    }
    const std::string url = "res://" + revozodod::utility::UTF16to8(name) + ":swf";
    player->QXP_LoadMovie(0, url.c_str(), true);
}

bool PlayerPreview::QXP_GotoFrame(int frame)
{
    auto* player = GetPlayerInstance();
    return player && player->QXP_GotoFrame(frame);
}

bool PlayerPreview::QXP_Play(bool play)
{
    auto* player = GetPlayerInstance();
    return player && player->QXP_Play(play);
}

bool PlayerPreview::QXP_StopPlay()
{
    auto* player = GetPlayerInstance();
    return player && player->QXP_StopPlay();
}

bool PlayerPreview::QXP_SetPlayerType(QXPlayerType type)
{
    auto* player = GetPlayerInstance();
    return player && player->QXP_SetPlayerType(type);
}

PlayerInstance::ZoomRect PlayerPreview::QXP_GetZoomRect()
{
    auto* player = GetPlayerInstance();
    // Without a player the caller gets a value-initialised rectangle, with nothing to tell it from
    // a real answer.
    return player ? player->QXP_GetZoomRect() : PlayerInstance::ZoomRect{};
}

bool PlayerPreview::QXP_SetZoomRect(int a, int b, int c, int d)
{
    auto* player = GetPlayerInstance();
    return player && player->QXP_SetZoomRect(a, b, c, d);
}

bool PlayerPreview::QXP_ClearScript()
{
    auto* player = GetPlayerInstance();
    return player && player->QXP_ClearScript();
}

bool PlayerPreview::QXP_SetLoop(int loop)
{
    auto* player = GetPlayerInstance();
    return player && player->QXP_SetLoop(loop);
}

int PlayerPreview::QXP_GetScaleMode()
{
    auto* player = GetPlayerInstance();
    // 0 is also a real scale mode, the one LoadFileFromDisk sets, so this result does not show
    // whether there is a player.
    return player ? player->QXP_GetScaleMode() : 0;
}

bool PlayerPreview::QXP_SetScaleMode(int mode)
{
    auto* player = GetPlayerInstance();
    return player && player->QXP_SetScaleMode(mode);
}

bool PlayerPreview::QXP_Zoom100()
{
    auto* player = GetPlayerInstance();
    return player && player->QXP_Zoom100();
}

bool PlayerPreview::QXP_SetVariable(const std::string& name, const std::string& value)
{
    auto* player = GetPlayerInstance();
    if (!player)
        return false;
    // The copies provide writable, null-terminated buffers, so the caller's constant strings
    // cannot be changed through the pointers. They live only until this function returns.
    std::string n = name, v = value;
    return player->QXP_SetVariable(n.data(), v.data());
}

bool PlayerPreview::QXP_CallFunction(const std::string& request)
{
    auto* player = GetPlayerInstance();
    return player && player->QXP_CallFunction(request.c_str());
}

bool PlayerPreview::QXP_CallFunction2(const std::string& request, std::string& result)
{
    // Cleared before anything can fail, so a caller reusing the string never sees the reply of an
    // earlier call.
    result.clear();
    auto* player = GetPlayerInstance();
    if (!player)
        return false;
    char* reply = nullptr;
    const bool done = player->QXP_CallFunction2(request.c_str(), &reply);
    // The reply is handled apart from the success flag: text that comes with a failed call is
    // still copied out and freed. The copy has to come before QXA_MemFree, which ends the buffer's
    // life.
    if (reply) {
        result = reply;
        QXA_MemFree(reply);
    }
    return done;
}

void PlayerPreview::SetKeyboardEventOverride(bool on)
{
    // The preview does not remember the setting, so without a view the call has no effect.
    if (m_playerView)
        m_playerView->SetKeyboardEventOverride(on);
}

// ----- The layouts' control

namespace {

class UI_KestoPlayerPreviewRoot : public custom_controls::UI_KestoAdapterRoot {
public:
    using UI_KestoAdapterRoot::UI_KestoAdapterRoot;
};

class UI_DimKestoPlayerPreviewRoot : public custom_controls::UI_KestoAdapterRoot {
public:
    using UI_KestoAdapterRoot::UI_KestoAdapterRoot;
};

// Builds the preview in its constructor: the size is read first because the frame uses
// m_preferredWidth and m_preferredHeight, and the finished preview is then shared with the root.
class UI_KestoPlayerPreviewAdapter : public custom_controls::UI_KestoWidgetAdapter {
public:
    UI_KestoPlayerPreviewAdapter(const corvane::dictionary_t& parameters, const nubraardwynilsk::WidgetNode& node,
                         const nubraardwynilsk::FactoryToken& token)
        : UI_KestoWidgetAdapter(parameters, node, token)
    {
        SizeFromParameters(100, 100);
        auto preview = std::make_shared<PlayerPreview>();
        preview->SetFrame({0, 0, m_preferredWidth, m_preferredHeight});
        // A bitmap's preview movie keeps Return, Tab and Escape for itself.
        if (IdentifierIs("UI_BITMAP_PREVIEW"))
            preview->SetKeyboardEventOverride(true);
        Finish(preview, false, false);
        SetRoot(std::make_unique<UI_KestoPlayerPreviewRoot>("kesto_player_preview", token, preview, true));
    }
    bool GetIsContainer() const override { return true; }
};

// The video measuring dialog's preview, whatever the identifier.
class UI_DimKestoPlayerPreviewAdapter : public custom_controls::UI_KestoWidgetAdapter {
public:
    UI_DimKestoPlayerPreviewAdapter(const corvane::dictionary_t& parameters, const nubraardwynilsk::WidgetNode& node,
                            const nubraardwynilsk::FactoryToken& token)
        : UI_KestoWidgetAdapter(parameters, node, token)
    {
        SizeFromParameters(100, 100);
        auto preview = std::make_shared<dialogs::DimAndCuePointPlayerWnd>();
        preview->SetFrame({0, 0, m_preferredWidth, m_preferredHeight});
        Finish(preview, false, false);
        // The root carries the same "kesto_player_preview" name as the plain preview's root, so
        // that string does not tell the two controls apart.
        SetRoot(std::make_unique<UI_DimKestoPlayerPreviewRoot>("kesto_player_preview", token, preview, true));
    }
    bool GetIsContainer() const override { return true; }
};

} // namespace

nubraardwynilsk::ClientWidgetAdapterP PlayerPreviewAdapterFactory(const corvane::dictionary_t& parameters,
                                                                  const nubraardwynilsk::WidgetNode& node,
                                                                  const nubraardwynilsk::FactoryToken& token)
{
    return std::make_shared<UI_KestoPlayerPreviewAdapter>(parameters, node, token);
}

nubraardwynilsk::ClientWidgetAdapterP DimPlayerPreviewAdapterFactory(const corvane::dictionary_t& parameters,
                                                                     const nubraardwynilsk::WidgetNode& node,
                                                                     const nubraardwynilsk::FactoryToken& token)
{
    return std::make_shared<UI_DimKestoPlayerPreviewAdapter>(parameters, node, token);
}

void InstallPlaceholderPlayerPreview()
{
    // The maker captures nothing and builds a new preview at each call, so it can be kept for any
    // length of time and no two slots share a player.
    custom_controls::SetPlaceholderPlayerPreviewMaker([] { return std::make_shared<PlayerPreview>(); });
    InstallSkinPreviewPlayer();
}

} // namespace tarvel

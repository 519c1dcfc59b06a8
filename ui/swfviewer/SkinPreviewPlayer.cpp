/*
 * Lets the skin chooser drive a PlayerPreview, and rewrites its load requests so that they carry
 * the skin's bytes in place of a file address. InstallSkinPreviewPlayer registers a maker, which
 * wraps a fitting view in a PreviewScripting adapter. The adapter forwards variables and calls to
 * the preview; a request that begins as a load first goes through SkinLoadRequestForPlayer, which
 * reads the file with ReadSkin from the configured skins folders.
 */
#include "ui/swfviewer/SkinPreviewPlayer.h"

#include "Dialogs/SelectSkinView.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/StringUtilities.h"
#include "Utility/URI.h"
#include "revozodod/Base64.h"
#include "revozodod/UTF.h"
#include "AppResources/ResourceManager.h"
#include "ui/swfviewer/PlayerPreview.h"

#include <fstream>
#include <system_error>

namespace tarvel {

namespace {

constexpr const char* kLoadStart = "<invoke name=\"loadIt\"><arguments><string>";
constexpr const char* kLoadEnd = "</string></arguments></invoke>";
// 16 << 20 is 16,777,216 bytes; a file of exactly that size still passes, since ReadSkin refuses
// only larger ones.
constexpr std::uintmax_t kMaxSkinBytes = 16u << 20;

// The bytes of a skin file directly in one of the folders.
bool ReadSkin(const std::string& url, const std::vector<std::filesystem::path>& folders, std::string& bytes)
{
    const CURI uri{CString::FromUtf8(url)};
    if (!uri.IsValidURI() || !uri.IsOfType(CString(u"file")))
        return false;
    const CString local = uri.ToLocalPath();
    if (local.IsEmpty())
        return false;
    std::error_code error;
    // The canonical form resolves links and ".." parts, so the folder test below compares where
    // the file really lies. A link inside a skins folder that points elsewhere is therefore
    // refused, and a missing file ends here with an error.
    const std::filesystem::path file = std::filesystem::canonical(local.ToUtf8(), error);
    if (error || !std::filesystem::is_regular_file(file, error))
        return false;
    bool inFolder = false;
    // Each folder has its own error code, so a skins folder that does not exist is passed over
    // without spoiling the result for the others. Comparing parent_path() means a file in a
    // sub-folder does not match.
    for (const std::filesystem::path& folder : folders) {
        std::error_code folderError;
        const std::filesystem::path canonical = std::filesystem::canonical(folder, folderError);
        inFolder = inFolder || (!folderError && file.parent_path() == canonical);
    }
    // The size is tested before the read, so an oversized file is not brought into memory.
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (!inFolder || error || size > kMaxSkinBytes)
        return false;
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A file that could not be opened leaves the stream failed, neither good nor at its end, and
    // so gives false.
    return in.good() || in.eof();
}

// The skins folders of the user's and the application's configuration.
std::vector<std::filesystem::path> SkinFolders()
{
    std::vector<std::filesystem::path> folders;
    for (const auto kind : {SketchUtilities::kUserConfig, SketchUtilities::kAppConfig}) {
        const CString folder =
            SketchUtilities::GetConfigurationPath("$$$/private/IDS_SKIN_DIR=VUDUvavaror Skins", false, kind);
        if (!folder.IsEmpty())
            folders.emplace_back(folder.ToUtf8());
    }
    return folders;
}

// Holds the preview by reference and does not own it, so the preview has to outlive this object.
class PreviewScripting : public dialogs::SkinPreviewPlayer {
public:
    explicit PreviewScripting(PlayerPreview& preview) : m_preview(preview) {}
    void SetVariable(const std::string& name, const std::string& value) override
    {
        m_preview.QXP_SetVariable(name, value);
    }
    void CallFunction(const std::string& name) override { m_preview.QXP_CallFunction(name); }
    bool CallFunction2(const std::string& request, std::string& reply) override
    {
        // Only a skin's load request needs the skins folders.
        const bool load = request.compare(0, std::char_traits<char>::length(kLoadStart), kLoadStart) == 0;
        return m_preview.QXP_CallFunction2(load ? SkinLoadRequestForPlayer(request, SkinFolders()) : request, reply);
    }
    // A movie the application does not have is not asked for (the player
    // would report it missing).
    void LoadResourceMovie(const std::u16string& name) override
    {
        kestopro::ResourceManager* resources = kestopro::GetAppResourceManager();
        if (!resources || !resources->HasBinary(revozodod::utility::UTF16to8(name), "swf"))
            return;
        m_preview.LoadFileFromResource(name);
        m_preview.QXP_Play(true);
    }

private:
    PlayerPreview& m_preview;
};

} // namespace

std::string SkinLoadRequestForPlayer(const std::string& request, const std::vector<std::filesystem::path>& folders)
{
    const std::string start = kLoadStart, end = kLoadEnd;
    // The length test comes first, so the subtractions here and below cannot wrap around on a
    // short request.
    if (request.size() < start.size() + end.size() || request.compare(0, start.size(), start) != 0 ||
        request.compare(request.size() - end.size(), end.size(), end) != 0)
        return request;
    // The address sits inside XML, so its entities are decoded before it is used as a path:
    // "a&amp;b.swf" names the file "a&b.swf".
    const std::string url = SketchUtilities::DecodeXMLEntities(
                              CString::FromUtf8(request.substr(start.size(), request.size() - start.size() - end.size())))
                              .ToUtf8();
    std::string bytes;
    // A refused skin still yields a well-formed load request, only with an empty argument.
    if (url.empty() || !ReadSkin(url, folders, bytes))
        return start + end;
    // Base64 uses no character that XML would need escaped, so the text goes in as it is. It grows
    // by a third: 16 MiB become about 22.4 million characters.
    return start + "data:application/octet-stream;base64," + revozodod::EncodeBase64(bytes) + end;
}

void InstallSkinPreviewPlayer()
{
    dialogs::SetSkinPreviewPlayerMaker(
        [](nubraui::controls::UI_View& view) -> std::unique_ptr<dialogs::SkinPreviewPlayer> {
            auto* preview = dynamic_cast<PlayerPreview*>(&view);
            if (!preview)
                return nullptr;
            return std::make_unique<PreviewScripting>(*preview);
        });
}

} // namespace tarvel

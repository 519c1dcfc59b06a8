#include "ui/swfviewer/SkinPreviewPlayer.h"

#include "Dialogs/SelectSkinView.h"
#include "revozodod/UTF.h"
#include "shell/ResourceManager.h"
#include "ui/swfviewer/PlayerPreview.h"

namespace tarvel {

namespace {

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
        return m_preview.QXP_CallFunction2(request, reply);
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

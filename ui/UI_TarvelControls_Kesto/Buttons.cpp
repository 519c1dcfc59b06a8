/*
 * Turns a control's picture request into an icon and implements the keyboard rules and the
 * compound button. A supply message reaches SupplyIcon, which builds icon options from size, state
 * flags and scale factor; GetIconPicture passes them to the installed source or, when there is
 * none, to the icon provider. That source is one function shared by the whole process. The
 * compound button places and draws its two children itself and reports a press or the space key as
 * a value change.
 */
#include "ui/UI_TarvelControls_Kesto/Buttons.h"

#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/ui/Theme.h"

#include <cmath>

namespace tarvel {

namespace {

IconSource& Source()
{
    // Built on first use, so it exists even when a source is installed while other static objects
    // are still being constructed.
    static IconSource source;
    return source;
}

} // namespace

// Hands back the source that was in place, so a caller can install its own and later restore the
// old one; an empty function brings the icon provider back.
IconSource SetIconSource(IconSource source)
{
    IconSource previous = std::move(Source());
    Source() = std::move(source);
    return previous;
}

UI_PictureP GetIconPicture(const std::string& name, const kestopro::IconOptions& options)
{
    // An installed source answers alone: a null picture from it is returned as it is, without
    // falling back to the provider.
    if (Source())
        return Source()(name, options);
    std::shared_ptr<const kestopro::Icon> icon = kestopro::IconProvider::Get().GetIcon(name, options);
    if (!icon)
        return nullptr;
    auto picture = std::make_shared<nubraui::controls::UI_Picture>();
    picture->name = icon->fileName;
    // The pointer refers to the icon's bytes but shares ownership of the whole icon, so nothing is
    // copied and the bytes live as long as the picture does.
    picture->bytes = std::shared_ptr<const std::vector<uint8_t>>(icon, &icon->bytes);
    return picture;
}

void SupplyIcon(UI_PictureSupplyMessage* message, const std::string& name, kestopro::IconSize size,
                bool stateFromFlags)
{
    if (!message)
        return;
    if (name.empty()) {
        message->SetImage(nullptr);
        return;
    }
    kestopro::IconOptions options(kestopro::kIconNone, kestopro::kIconNormal);
    if (stateFromFlags)
        options.SetState(kestopro::GetIconStateFromControlStateFlags(message->GetStateFlags()));
    options.SetSize(size);
    // Scale factors are rounded to whole numbers: 1.25 asks for the icon at 1, 1.5 for the one at
    // 2.
    options.SetScaleFactor(static_cast<unsigned>(std::lround(message->GetScaleFactor())));
    message->SetImage(GetIconPicture(name, options));
}

// ----- UI_PictureButton_Kesto

UI_PictureButton_Kesto::UI_PictureButton_Kesto()
{
    SetImageSupplyFunction([this](UI_PictureSupplyMessage* message) { GetPictureButtonImage(message); });
}

void UI_PictureButton_Kesto::GetPictureButtonImage(UI_PictureSupplyMessage* message)
{
    SupplyIcon(message, GetImageBaseName(), m_iconSize);
}

void UI_PictureButton_Kesto::SetPictureButtonImage(const std::string& baseName, kestopro::IconSize size)
{
    m_iconSize = size;
    SetImageBaseName(baseName);
    Redraw();
}

bool UI_PictureButton_Kesto::HandleControlActivateViaKeyboard(const nubraui::ui::KeyboardEvent& key)
{
    // Either modifier is enough to refuse the key, and false leaves it unhandled here, for example
    // to serve as a shortcut.
    if ((key.GetModifiers() & (nubraui::ui::kModControl | nubraui::ui::kModCommand)) != 0)
        return false;
    return UI_PictureButton::HandleControlActivateViaKeyboard(key);
}

void UI_PictureButtonEnabler_Kesto::SetupUIEnabler(const char* featureKey, int minPlayerVersion,
                                                   int minScriptVersion)
{
    SetupPlayerVersionEnabler(*this, this, featureKey, minPlayerVersion, minScriptVersion);
}

bool UI_TextButton_Kesto::HandleControlActivateViaKeyboard(const nubraui::ui::KeyboardEvent& key)
{
    if ((key.GetModifiers() & nubraui::ui::kModCommand) != 0)
        return false;
    return UI_TextButton::HandleControlActivateViaKeyboard(key);
}

// ----- KestoTextPictureButton

KestoTextPictureButton::KestoTextPictureButton(const std::string& imageName)
    : m_image(std::make_shared<nubraui::controls::UI_StaticImage>()),
      m_text(std::make_shared<nubraui::controls::UI_StaticText>()), m_imageName(imageName)
{
    AppendChild(m_image);
    m_text->SetVisible(true);
    AppendChild(m_text);
    // PlaceParts keeps this width and height and changes just the position, so the size must be
    // set before the first placement.
    m_image->SetFrame({0, 0, 18, 18});
    m_image->SetImageSupplyFunction([this](UI_PictureSupplyMessage* message) { GetButtonImage(message); });
    m_image->SetVisible(true);
}

void KestoTextPictureButton::GetButtonImage(UI_PictureSupplyMessage* message)
{
    if (!message)
        return;
    // A picture of the resources by its own name, as a PNG file.
    kestopro::IconOptions options(kestopro::kIconNone, kestopro::kIconNormal);
    options.SetFileType(1);
    options.SetScaleFactor(static_cast<unsigned>(std::lround(message->GetScaleFactor())));
    message->SetImage(m_imageName.empty() ? nullptr : GetIconPicture(m_imageName, options));
}

void KestoTextPictureButton::SetText(const std::u16string& text)
{
    if (m_text)
        m_text->SetText(text);
    Redraw();
}

void KestoTextPictureButton::UI_SetLocalRectF(const nubraui::controls::RectF& rect)
{
    // PlaceParts reads the frame, so the frame is set first. It computes from the frame and the
    // picture's size alone, so a second run through UI_SizeChanged gives the same result.
    SetFrame(rect);
    PlaceParts();
}

void KestoTextPictureButton::UI_SizeChanged()
{
    // Whoever sizes the button (a tree placing its cell editor) finds its
    // text and picture in their places.
    UI_InteractiveControlView::UI_SizeChanged();
    PlaceParts();
}

void KestoTextPictureButton::PlaceParts()
{
    const nubraui::controls::RectF rect = GetFrame();
    float room = 0;
    if (m_image) {
        const nubraui::controls::RectF image = m_image->GetFrame();
        // In a button of 100 by 20 the 18 by 18 picture lands at x = 100 - 18 - 4 = 78 and y = 1 +
        // 1 = 2; the text then gets a width of 100 - 22 = 78.
        m_image->SetFrame({rect.width - image.width - 4, (rect.height - image.height) * 0.5f + 1, image.width,
                           image.height});
        room = image.width + 4;
    }
    if (m_text)
        m_text->SetFrame({1, 0, rect.width - room, rect.height});
}

void KestoTextPictureButton::UI_SetLayoutBinding(unsigned binding)
{
    m_binding = binding;
}

void KestoTextPictureButton::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    if ((GetStateFlags() & nubraui::controls::kStateFocused) != 0) {
        const nubraui::controls::RectF frame = GetFrame();
        nubraui::utils::DrawOutline(drawbot, {0, 0, frame.width, frame.height},
                                    nubraui::ui::GetColor(nubraui::ui::kFocusRingColor), 0, 1,
                                    nubraui::utils::kAllEdges);
    }
    // The text stops where the picture starts: a long value is cut there.
    for (const auto& part : {std::static_pointer_cast<nubraui::controls::UI_View>(m_text),
                             std::static_pointer_cast<nubraui::controls::UI_View>(m_image)}) {
        if (!part || !part->IsVisible() || part->GetViewPeer())
            continue;
        const nubraui::controls::RectF r = part->GetFrame();
        drawbot.SaveState();
        // The clip is set before the translation because the part's frame is in the button's
        // coordinates. Saving and restoring around each part keeps the text's clip and offset from
        // reaching the picture.
        if (part == m_text)
            drawbot.ClipToRect({r.x, r.y, r.x + r.width, r.y + r.height});
        drawbot.Translate(r.x, r.y);
        part->UI_Draw(drawbot);
        drawbot.RestoreState();
    }
}

bool KestoTextPictureButton::UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& mouse)
{
    // An event may name a child as its node, so the picture and the text count as the button too.
    const bool ours = node == this || node == m_image.get() || node == m_text.get();
    if (!ours || mouse.GetAction() != nubraui::ui::MouseEvent::kPress || !IsEnabled())
        return false;
    SendValueChanged();
    return true;
}

bool KestoTextPictureButton::UI_DoKeyboardEvent(nubraui::ui::UI_Node*, const nubraui::ui::KeyboardEvent& key)
{
    // The space key must come without any modifier; with Shift held, for instance, the key stays
    // unhandled.
    if (key.GetAction() != nubraui::ui::KeyboardEvent::kPress || key.GetKeyCode() != nubraui::ui::kKeySpace ||
        key.GetModifiers() != 0 || !IsEnabled())
        return false;
    SendValueChanged();
    return true;
}

} // namespace tarvel

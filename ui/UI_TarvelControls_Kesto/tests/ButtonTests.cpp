// Picture buttons ask the icon provider for the variant of their state and
// scale; the keyboard never presses them with Control or Command; the
// text-picture button places its picture at the right and reports a press
// on any of its parts.
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/TreeCellEditors.h"
#include "ui/UI_TarvelControls_Kesto/tests/ControlsTestSupport.h"

#include "AppResources/Icons.h"
#include "AppResources/ResourceManager.h"

#include <gtest/gtest.h>

namespace tarvel {
namespace {

using testing::DrawCall;
using testing::IconRecorder;
using testing::RecordingDrawbot;
namespace ui = nubraui::ui;

TEST(PictureButtonTest, AsksTheVariantOfItsStateAtMediumSizeAndTheViewScale)
{
    struct Case {
        const char* name;
        bool disabled;
        bool over;
        double scale;
        kestopro::IconState state;
    };
    // Disabled is tried together with mouse over because only that pair shows which of the two
    // states takes precedence.
    const Case cases[] = {
        {"normal", false, false, 1, kestopro::kIconNormal},
        {"mouse over", false, true, 1, kestopro::kIconRollover},
        {"disabled wins over mouse over", true, true, 1, kestopro::kIconDisabled},
        {"double density", false, false, 2, kestopro::kIconNormal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IconRecorder icons;
        UI_PictureButton_Kesto button;
        button.SetPictureButtonImage("ToolPen", kestopro::kIconMd);
        button.SetEnabled(!c.disabled);
        button.SetMouseOver(c.over);
        button.UI_SetScaleFactor(c.scale);
        RecordingDrawbot drawbot;
        button.UI_Draw(drawbot);
        // The count covers the setters as well as the draw, so it also fails if a setter asks for
        // a picture early or one draw asks twice.
        ASSERT_EQ(icons.requests.size(), 1u);
        EXPECT_EQ(icons.Last().name, "ToolPen");
        EXPECT_EQ(icons.Last().state, c.state);
        EXPECT_EQ(icons.Last().size, kestopro::kIconMd);
        EXPECT_EQ(icons.Last().scale, static_cast<unsigned>(c.scale));
        ASSERT_EQ(drawbot.Of(DrawCall::kImage).size(), 1u);
        // A disabled button is dimmed to half opacity on top of asking for its disabled variant.
        EXPECT_FLOAT_EQ(drawbot.Of(DrawCall::kImage)[0].color.alpha, c.disabled ? 0.5f : 1.0f);
    }
}

TEST(PictureButtonTest, WithoutANameShowsNothingAndANewNameShowsAtOnce)
{
    IconRecorder icons;
    UI_PictureButton_Kesto button;
    EXPECT_EQ(button.GetIconSize(), kestopro::kIconMd);
    // With no name set, the draw must skip the provider altogether, not ask it for an empty name
    // and then draw nothing.
    RecordingDrawbot before;
    button.UI_Draw(before);
    EXPECT_TRUE(before.Of(DrawCall::kImage).empty());
    EXPECT_TRUE(icons.requests.empty());

    // Settles any redraw still pending, so that the invalid area checked below can only come from
    // the new name.
    button.UI_UpdateNow();
    button.SetPictureButtonImage("LockOn", kestopro::kIconSm);
    EXPECT_GT(button.UI_GetInvalidRect().width, 0) << "the button asks to be drawn again";
    // A second recorder keeps the count of images apart from the first draw.
    RecordingDrawbot after;
    button.UI_Draw(after);
    EXPECT_EQ(after.Of(DrawCall::kImage).size(), 1u);
    EXPECT_EQ(icons.Last().name, "LockOn");
    EXPECT_EQ(icons.Last().size, kestopro::kIconSm);
}

TEST(ButtonKeyboardTest, ControlOrCommandNeverPressAPictureButtonCommandNeverATextButton)
{
    struct Case {
        bool picture;
        uint8_t modifiers;
        bool pressed;
    };
    // The two kinds differ only under Control: it stops a picture button but still presses a text
    // button. Shift alone stops neither, which is tried on the picture button.
    const Case cases[] = {
        {true, 0, true},
        {true, ui::kModControl, false},
        {true, ui::kModCommand, false},
        {true, ui::kModShift, true},
        {false, 0, true},
        {false, ui::kModControl, true},
        {false, ui::kModCommand, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.picture ? "picture" : "text") + " modifiers " + std::to_string(c.modifiers));
        // Held through the common base so that one body drives both kinds; the dispatch below goes
        // through the same pointer.
        std::shared_ptr<nubraui::controls::UI_InteractiveControlView> button;
        if (c.picture)
            button = std::make_shared<UI_PictureButton_Kesto>();
        else
            button = std::make_shared<UI_TextButton_Kesto>(u"OK");
        int presses = 0;
        button->NotifyWhenChanged([&](nubraui::controls::UI_ControlChangedMessage*) { ++presses; });
        // The button takes the focus before the key is sent, as it would when a user types, and
        // gives it up while it still exists.
        button->UI_GainKeyboardFocus();
        const ui::KeyboardEvent space(ui::KeyboardEvent::kPress, u' ', ui::kKeySpace, true, false, c.modifiers);
        // A refused key must also come back as unhandled, so that something else can still act on
        // it.
        EXPECT_EQ(ui::UI_SubView::UI_DispatchKeyboardEvent(button.get(), space), c.pressed);
        // Counting the reports catches a press announced twice, which the returned flag alone
        // would not show.
        EXPECT_EQ(presses, c.pressed ? 1 : 0);
        button->UI_LoseKeyboardFocus();
    }
}

// The value buttons that open an editor (component parameters, the cells
// of the Component Definition dialog) find their picture among the shipped
// ones, at both scales and both interface brightnesses, under its own file
// name rather than a fallback, and draw it.
TEST(TextPictureButtonTest, TheEditorButtonsPictureIsShippedAtBothScalesAndBrightnesses)
{
    const kestopro::ResourceManager resources(KESTO_SOURCE_RESOURCES_DIR);
    kestopro::IconProvider icons(&resources);
    std::vector<std::string> files;
    const IconSource previous = SetIconSource([&](const std::string& name, const kestopro::IconOptions& options) {
        auto icon = icons.GetIcon(name, options);
        // A missing icon yields an empty picture and adds no file name, so the count of one file
        // below fails for it.
        if (!icon)
            return UI_PictureP();
        EXPECT_EQ(icon->fileName, options.FileName(name));
        files.push_back(icon->fileName);
        auto picture = std::make_shared<nubraui::controls::UI_Picture>();
        picture->name = icon->fileName;
        // The bytes pointer shares ownership of the whole icon while pointing at its member, so
        // nothing is copied and the icon lives as long as the picture does.
        picture->bytes = std::shared_ptr<const std::vector<uint8_t>>(icon, &icon->bytes);
        return UI_PictureP(picture);
    });
    for (int brightness : {0, 1}) {
        // The button is given no brightness of its own, so this default is what separates the two
        // rounds.
        kestopro::IconOptions::SetDefaultBrightness(brightness);
        for (double scale : {1.0, 2.0}) {
            SCOPED_TRACE(std::to_string(brightness) + " x" + std::to_string(scale));
            nubraui::controls::UI_TreeCellPopDlg button;
            button.UI_SetScaleFactor(scale);
            button.UI_SetLocalRectF({0, 0, 80, 18});
            button.SetText(u"[]");
            // Cleared after the setup, so that the list holds only what the draw itself asks for.
            files.clear();
            RecordingDrawbot drawbot;
            button.UI_Draw(drawbot);
            EXPECT_EQ(drawbot.Of(DrawCall::kImage).size(), 1u);
            ASSERT_EQ(files.size(), 1u);
            // Asked of the provider directly, past the recording source, so this request does not
            // add to the file list. The options are spelled out to reach the same picture the
            // button drew.
            const auto icon = icons.GetIcon("editClass", kestopro::IconOptions(kestopro::kIconNone)
                                                             .SetBrightness(brightness)
                                                             .SetFileType(1)
                                                             .SetScaleFactor(static_cast<unsigned>(scale)));
            ASSERT_TRUE(icon);
            ASSERT_GT(icon->bytes.size(), 24u);
            // A PNG file keeps its width in bytes 16 to 19, highest byte first, and its height in
            // the four after them; the size check above covers both. A width of 36 is stored as 0,
            // 0, 0, 36.
            const uint32_t width = (uint32_t{icon->bytes[16]} << 24) | (uint32_t{icon->bytes[17]} << 16) |
                                   (uint32_t{icon->bytes[18]} << 8) | icon->bytes[19];
            // The frame is 18 units wide, so the file must be 18 pixels wide at scale 1 and 36 at
            // scale 2; a picture of the wrong density fails here.
            EXPECT_EQ(width, static_cast<uint32_t>(18 * scale)) << "the button's picture frame";
        }
    }
    kestopro::IconOptions::SetDefaultBrightness(0);
    SetIconSource(previous);
}

// A button sized as any view (a tree placing its cell editor) places its
// picture at the right and its text beside it, as UI_SetLocalRectF does.
TEST(TextPictureButtonTest, SizingTheButtonPlacesItsParts)
{
    nubraui::controls::UI_TreeCellPopDlg button;
    button.SetFrame({10, 4, 120, 18});
    const auto image = button.GetImageChild()->GetFrame();
    // The picture starts 22 before the right edge: 120 - 22 = 98. The frame's own x of 10 is not
    // added, because the parts are placed in the button's coordinates.
    EXPECT_FLOAT_EQ(image.x, 98);
    EXPECT_FLOAT_EQ(image.y, 1);
    const auto text = button.GetTextChild()->GetFrame();
    EXPECT_FLOAT_EQ(text.x, 1);
    EXPECT_FLOAT_EQ(text.width, 98);
    EXPECT_FLOAT_EQ(text.height, 18);
}

// A text longer than its room is cut where the picture starts, so the two
// never overlap.
TEST(TextPictureButtonTest, ALongTextIsCutBeforeThePicture)
{
    // Keeps every clip rectangle in the order it is set, next to the draw calls the base class
    // records.
    struct ClipRecorder : RecordingDrawbot {
        void ClipToRect(const nubraui::drawbot::RectT<float>& r) override { clips.push_back(r); }
        std::vector<nubraui::drawbot::RectT<float>> clips;
    };
    IconRecorder icons;
    KestoTextPictureButton button("editClass");
    // At a width of 100 the picture starts at 78 and the text runs from 1 to 79. The button sits
    // at the origin, so the frames of its parts can be compared directly with the clip rectangles.
    button.UI_SetLocalRectF({0, 0, 100, 18});
    button.SetText(u"[{label:empty,at:0},{label:half,at:50},{label:full,at:100}]");
    ClipRecorder drawbot;
    button.UI_Draw(drawbot);
    ASSERT_EQ(drawbot.Of(DrawCall::kText).size(), 1u);
    ASSERT_EQ(drawbot.Of(DrawCall::kImage).size(), 1u);
    // One clip for the whole draw: the text is cut, while the picture is drawn without a clip of
    // its own.
    ASSERT_EQ(drawbot.clips.size(), 1u);
    const auto text = button.GetTextChild()->GetFrame();
    EXPECT_FLOAT_EQ(drawbot.clips[0].left, text.x);
    EXPECT_FLOAT_EQ(drawbot.clips[0].right, text.x + text.width);
    // The allowance of 1 is needed because the text room is as wide as the picture's x but begins
    // at 1: 1 + 78 = 79, against a picture at 78.
    EXPECT_LE(drawbot.clips[0].right, button.GetImageChild()->GetFrame().x + 1);
}

TEST(TextPictureButtonTest, PlacesThePictureAtTheRightAndTakesPressesOnEveryPart)
{
    IconRecorder icons;
    KestoTextPictureButton button("MenuArrow");
    button.UI_SetLocalRectF({0, 0, 100, 20});
    const auto image = button.GetImageChild()->GetFrame();
    // The picture is 18 wide and starts at 100 - 22 = 78, which leaves 4 free at the right edge.
    EXPECT_FLOAT_EQ(image.x, 78);
    EXPECT_FLOAT_EQ(image.y, 2);
    EXPECT_FLOAT_EQ(image.width, 18);
    const auto text = button.GetTextChild()->GetFrame();
    EXPECT_FLOAT_EQ(text.x, 1);
    EXPECT_FLOAT_EQ(text.y, 0);
    EXPECT_FLOAT_EQ(text.width, 78);
    EXPECT_FLOAT_EQ(text.height, 20);

    std::vector<int> kinds;
    button.NotifyWhenChanged([&](nubraui::controls::UI_ControlChangedMessage* m) { kinds.push_back(m->kind); });
    const ui::MouseEvent press(ui::MouseEvent::kPress, 1, 1, {5, 5}, 0);
    // The first argument names the part that was hit. The casts give the three pointers one type,
    // which the braced list needs.
    for (nubraui::ui::UI_Node* part : {static_cast<ui::UI_Node*>(&button),
                                       static_cast<ui::UI_Node*>(button.GetImageChild().get()),
                                       static_cast<ui::UI_Node*>(button.GetTextChild().get())})
        EXPECT_TRUE(button.UI_DoMouseEvent(part, press));
    // One report of kind 0 for each press, whichever part took it; a part that also reported by
    // itself would add a fourth entry.
    EXPECT_EQ(kinds, (std::vector<int>{0, 0, 0}));
    // Only the press acts; the release that follows is left unhandled.
    EXPECT_FALSE(button.UI_DoMouseEvent(&button, ui::MouseEvent(ui::MouseEvent::kRelease, 1, 1, {5, 5}, 0)));

    button.SetText(u"Options");
    RecordingDrawbot drawbot;
    button.UI_Draw(drawbot);
    ASSERT_EQ(drawbot.Of(DrawCall::kImage).size(), 1u);
    EXPECT_EQ(icons.Last().name, "MenuArrow");
    EXPECT_EQ(icons.Last().fileType, 1);
    ASSERT_EQ(drawbot.Of(DrawCall::kText).size(), 1u);
    EXPECT_EQ(drawbot.Of(DrawCall::kText)[0].text, u"Options");
    EXPECT_TRUE(drawbot.Of(DrawCall::kLine).empty()) << "no focus outline without the focus";
    button.UI_GainKeyboardFocus();
    RecordingDrawbot focused;
    button.UI_Draw(focused);
    // The focus outline is drawn as four separate lines, one for each side.
    EXPECT_EQ(focused.Of(DrawCall::kLine).size(), 4u);
    button.UI_LoseKeyboardFocus();
}

} // namespace
} // namespace tarvel

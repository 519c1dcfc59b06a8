// A collapsible view: a title line 20 high with a disclosure triangle and a
// label over a content view. A click on the title line or the triangle
// opens or closes it; listeners hear of every change and of every change
// the user finished.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "nubraui/controls/Controls.h"
#include "nubraui/controls/PictureControls.h"

namespace tarvel::ui {

class SectionView : public nubraui::controls::UI_View {
public:
    // (section view, opened, modifier flag)
    using OpenStateCallback = std::function<void(SectionView*, bool, bool)>;
    using OpenStateCallbackP = std::shared_ptr<OpenStateCallback>;
    static constexpr float kHeaderHeight = 20;
    // The modifier that widens an open or close to every section.
    static constexpr std::uint8_t kAllSectionsModifier = 0x10;

    SectionView(const std::u16string& label, bool headerless, bool withDisclosure, bool initiallyOpen,
                bool keepContent);
    // Builds the children; called once the view is held by a counted
    // reference (the factory functions of the subclasses do it).
    void BuildChildren();

    float GetHeaderHeight() const { return m_headerless ? 0 : kHeaderHeight; }
    float GetCollapsedHeight() const { return kHeaderHeight; }
    nubraui::ui::PointF GetSizeForContentSize(nubraui::ui::PointF size) const;
    const std::shared_ptr<nubraui::controls::UI_View>& GetContentView() const { return m_content; }
    nubraui::controls::UI_PictureButton* GetDisclosureButton() const { return m_disclosure.get(); }
    nubraui::controls::UI_StaticText* GetLabel() const { return m_label.get(); }
    bool IsHeaderless() const { return m_headerless; }
    bool GetKeepContent() const { return m_keepContent; }
    void SetKeepContent(bool keep) { m_keepContent = keep; }

    void SetLabel(const std::u16string& text);
    void SetLabelWidth(float width);
    bool GetOpened() const { return m_opened; }
    void SetOpened(bool open);
    virtual void DoSetOpened(bool open);
    bool GetModifierFlag() const { return m_modifier; }
    int GetOpenPercentage() const { return m_openPercentage; }
    void SetOpenPercentage(int percentage) { m_openPercentage = percentage; }
    // The disclosure picture's icon name for the open percentage.
    std::string GetDisclosureIconName() const;

    void NotifyWhenOpenStateChanged(OpenStateCallbackP callback) { m_changed.push_back(std::move(callback)); }
    void NotifyWhenOpenStateChangeFinished(OpenStateCallbackP callback) { m_finished.push_back(std::move(callback)); }

    // Places the label and the content view in a rectangle of the section's
    // own size.
    void UpdateSize(const nubraui::ui::RectF& rect);

    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event) override;
    void UI_SizeChanged() override;

protected:
    void DrawTitleLine(nubraui::drawbot::Drawbot& drawbot);

private:
    void DisclosureButtonChanged(nubraui::controls::UI_ControlChangedMessage* message);
    void CallFinished();

    std::u16string m_labelText;
    std::shared_ptr<nubraui::controls::UI_View> m_content;
    std::shared_ptr<nubraui::controls::UI_PictureButton> m_disclosure;
    bool m_opened;
    bool m_modifier = false;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_label;
    bool m_headerless;
    bool m_hasDisclosure;
    bool m_withDisclosure;
    std::vector<OpenStateCallbackP> m_changed;
    std::vector<OpenStateCallbackP> m_finished;
    bool m_keepContent;
    int m_openPercentage;
};

} // namespace tarvel::ui

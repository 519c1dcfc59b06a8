/*
 * Swaps the shared text measurer, script runner, presenter and modal driver for test ones, then
 * builds and runs runtime dialogs under them. SetUp keeps what each setter returns so that
 * TearDown can put it back. Build has to come before Run and the item lookups, which work on the
 * dialog it made.
 */
#include "xmlToUI/tests/XmlDialogTestSupport.h"

#include <cmath>

namespace xmltest {

nubraui::controls::SizeF TenPixelMeasurer(std::u16string_view text, float, float wrapWidth)
{
    const float width = 10.0f * static_cast<float>(text.size());
    // Twelve characters at wrap width 50 measure 120, so they take ceil(2.4) = 3 lines: 50 by 42.
    // A wrap width of zero or less means one line.
    if (wrapWidth > 0 && width > wrapWidth)
        return {wrapWidth, 14.0f * std::ceil(width / wrapWidth)};
    return {width, 14.0f};
}

void DialogTest::SetUp()
{
    m_measurer = nubraui::controls::SetTextMeasurer(TenPixelMeasurer);
    m_runner = CRuntimeDialog::SetScriptRunner([this](CRuntimeDialog& running, const std::u16string& script) {
        scripts.push_back(script);
        if (onScript)
            onScript(running, script);
    });
    m_presenter = nubraui::controls::UI_Dialog::SetPresenter(nullptr);
    m_driver = nubraui::controls::UI_Dialog::SetScriptedModalDriver(nullptr);
}

void DialogTest::TearDown()
{
    // Destroyed first, while the test's hooks are still installed.
    dialog.reset();
    nubraui::controls::UI_Dialog::SetScriptedModalDriver(m_driver);
    nubraui::controls::UI_Dialog::SetPresenter(m_presenter);
    CRuntimeDialog::SetScriptRunner(m_runner);
    nubraui::controls::SetTextMeasurer(m_measurer);
    nubraui::controls::UI_Dialog::SetUnattended(false);
}

CRuntimeDialog& DialogTest::Build(const std::u16string& xml, std::map<CString, CString> callerMap)
{
    // The previous dialog was constructed with `values`, so it goes before the map is replaced.
    dialog.reset();
    values = std::move(callerMap);
    dialog = std::make_unique<CRuntimeDialog>(CString(xml), values, nullptr, nullptr, true);
    return *dialog;
}

int DialogTest::Run(std::function<void(CMainDialogBox&)> driver)
{
    nubraui::controls::UI_Dialog::SetScriptedModalDriver([driver](nubraui::controls::UI_Dialog& window) {
        auto* box = dynamic_cast<CMainDialogBox*>(&window);
        // A failure leaves only this lambda; Run still returns RunModal's result.
        ASSERT_TRUE(box);
        if (driver)
            driver(*box);
    });
    const int result = dialog->RunModal();
    nubraui::controls::UI_Dialog::SetScriptedModalDriver(nullptr);
    return result;
}

const LayoutItem* DialogTest::Item(const CString& id)
{
    const LayoutItem* found = nullptr;
    for (const LayoutItem& item : dialog->GetLayoutItems())
        if (item.id == id)
            found = &item;
    return found;
}

const LayoutItem* DialogTest::ItemOfControlId(unsigned controlId)
{
    const LayoutItem* found = nullptr;
    // No early exit, so the last of several matches wins.
    for (const LayoutItem& item : dialog->GetLayoutItems())
        if (item.controlId == controlId)
            found = &item;
    return found;
}

}  // namespace xmltest

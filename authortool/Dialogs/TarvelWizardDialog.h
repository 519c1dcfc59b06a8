// Wizard dialogs: pages stepped through with Back and Next (Next reads
// Finish on the last page). All pages live in one layout; the wizard shows
// the current page by setting one truth cell per page, named as the page,
// so the layout shows the panel whose cell is true.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Dialogs/TarvelIlskDialog.h"
#include "mivrel/String.h"

namespace tarvel::model {

class TarvelWizardDialogModel : public DialogModel {
public:
    explicit TarvelWizardDialogModel(CSketchDoc* document) : DialogModel(document) {}
    // The wizard's work, done when Finish is pressed.
    virtual void OnFinish() {}
};

class TarvelWizardPageModel {
public:
    explicit TarvelWizardPageModel(TarvelWizardDialogModel* wizardModel) : m_wizardModel(wizardModel) {}
    virtual ~TarvelWizardPageModel() = default;
    virtual bool ValidateAndApply() { return true; }
    TarvelWizardDialogModel* GetWizardModel() const { return m_wizardModel; }

protected:
    TarvelWizardDialogModel* m_wizardModel;
};

} // namespace tarvel::model

namespace tarvel {

// The band over a wizard's pages with the current page's title.
class TarvelWizardPageTitle : public nubraui::controls::UI_View {
public:
    static constexpr float kTitleFontSize = 20;
    static constexpr float kTextInset = 8;
    void SetTitle(CString title);
    const CString& GetTitle() const { return m_title; }
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    nubraui::controls::SizeF GetPreferredSize() const override;

private:
    CString m_title;
};

} // namespace tarvel

namespace tarvel::dialogs {

class TarvelWizardDialog;

class TarvelWizardPage {
public:
    // The name is copied: it names the page's cell.
    TarvelWizardPage(TarvelWizardDialog* wizard, const char* titleKey, const char* name,
                     model::TarvelWizardPageModel* model);
    virtual ~TarvelWizardPage() = default;
    TarvelWizardPage(const TarvelWizardPage&) = delete;
    TarvelWizardPage& operator=(const TarvelWizardPage&) = delete;

    virtual void OnShow() {}
    // Answers the model's ValidateAndApply.
    virtual bool OnHide();
    virtual TarvelWizardPage* GetNextPage() { return nullptr; }
    virtual bool IsLastPage() { return false; }
    virtual bool IsFirstPage() { return false; }
    virtual bool IsBackButtonVisible() { return true; }
    virtual bool IsNextButtonEnabled() { return true; }
    virtual void InitControls() {}
    virtual void ConnectControls() {}

    const CString& GetTitle() const { return m_title; }
    const char* GetName() const { return m_name.c_str(); }
    TarvelWizardPage* GetPreviousPage() const { return m_previous; }
    void SetPreviousPage(TarvelWizardPage* page) { m_previous = page; }
    model::TarvelWizardPageModel* GetModel() const { return m_model; }
    TarvelWizardDialog* GetWizard() const { return m_wizard; }

private:
    CString m_title;
    std::string m_name;
    TarvelWizardPage* m_previous = nullptr;
    TarvelWizardDialog* m_wizard;
    model::TarvelWizardPageModel* m_model;
};

class TarvelWizardDialog : public TarvelIlskDialog {
public:
    explicit TarvelWizardDialog(model::TarvelWizardDialogModel* model) : TarvelIlskDialog(model), m_model(model) {}
    ~TarvelWizardDialog() override;

    void InitControls() override;
    void ConnectControls() override;
    void InitCustomControlMap(CustomControlMap& map) override;
    void InitExpandState(corvane::sheet_ptr sheet) override;
    bool IsExpandable() override { return true; }
    // The subclass creates its pages and adds them with AddPage.
    virtual void RegisterWizardPages() = 0;

    // Takes the page and its model.
    void AddPage(TarvelWizardPage* page);
    void RefreshButtons();
    void RefreshDialog();
    void UpdatePages();
    void OnWizardDialogBack(nubraui::controls::UI_ControlChangedMessage* message);
    void OnWizardDialogNext(nubraui::controls::UI_ControlChangedMessage* message);
    TarvelWizardPage* GetCurrentPage() const { return m_current; }

protected:
    nubraui::controls::UI_ControlViewP m_back;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_next;
    std::shared_ptr<TarvelWizardPageTitle> m_title;
    std::map<std::string, TarvelWizardPage*> m_pages;
    corvane::sheet_ptr m_sheet;
    model::TarvelWizardDialogModel* m_model;
    TarvelWizardPage* m_current = nullptr;

private:
    // Pages a later page of the same name replaced in the map: kept until
    // the wizard goes, as the path taken may still lead through them.
    std::vector<TarvelWizardPage*> m_replaced;
};

} // namespace tarvel::dialogs

// The pages of the Publish Settings dialog: each is a descriptor (label,
// layout, output format, whether a check box in the page tree switches its
// format), a model that owns an edited and a backup copy of one publish
// settings section, and a view that builds, connects and refreshes the
// page's controls. The profile model and the output formats model have no
// page of their own: the first holds the current profile's own
// properties, the second which outputs a publish writes and under which
// names, and every format page's file name field talks to it.
//
// A model reports what its view must refresh through two masks, one bit per
// group of controls: values changed, enabling changed. The view's
// RefreshControls clears both.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Dialogs/TarvelMultiViewDialog.h"
#include "Publish/BaseProperties.h"
#include "Publish/PubFormatsProperties.h"
#include "Publish/PubRNWKProperties.h"
#include "mivrel/String.h"
#include "nubraui/controls/Controls.h"

class CSketchDoc;

namespace tarvel::model {

class PublishPageInfo : public SubViewInfo {
public:
    ~PublishPageInfo() override = default;
    virtual int GetType() const { return m_type; }
    virtual bool IsOptional() const { return m_optional; }
    virtual bool IsEnabled() const { return m_enabled; }
    virtual void SetEnabled(bool enabled) { m_enabled = enabled; }
    virtual bool HasHelpURL() const { return !m_helpURL.IsEmpty(); }
    virtual CString GetHelpURL() const { return m_helpURL; }

    // The output format of the page (an index of PublishPageFormatsModel).
    int m_type = 0;
    bool m_optional = false;
    bool m_enabled = true;
    CString m_helpURL;
};

// A format page's descriptor: the label of that key, the page type (its
// output's index), layout, help topic and page id; optional and enabled.
void DescribePublishPage(PublishPageInfo& info, const char* labelKey, int type, const char16_t* layout,
                         const char16_t* help, unsigned id);

class PublishPageModel : public SubViewModel {
public:
    // A page with a descriptor of its own, named `name` (label and layout).
    explicit PublishPageModel(const CString& name);
    // A registered page on the registry's descriptor.
    explicit PublishPageModel(PublishPageInfo* info);
    ~PublishPageModel() override;
    PublishPageModel(const PublishPageModel&) = delete;
    PublishPageModel& operator=(const PublishPageModel&) = delete;

    // Takes both objects; the ones they replace are freed (unless they are
    // the same objects).
    void CreateProperties(CBaseProperties* edited, CBaseProperties* backup);
    virtual void InitProperties(CSketchDoc* document);
    virtual void LoadProperties();
    // The edited copy into the current profile.
    virtual void SaveProperties();
    // The backup copy (the values read at the last load) into the current
    // profile.
    virtual void RevertProperties();
    virtual void DeleteProperties();
    virtual void ResetFlags();
    virtual bool ValidateProperties() { return true; }
    virtual void Reset() { ResetFlags(); }

    PublishPageInfo* GetPageInfo() const { return static_cast<PublishPageInfo*>(GetInfo()); }
    CBaseProperties* GetEditedProperties() const { return m_edited; }
    CBaseProperties* GetBackupProperties() const { return m_backup; }

    unsigned m_valueChanges = 0;
    unsigned m_enableChanges = 0;

protected:
    CBaseProperties* m_edited = nullptr;
    CBaseProperties* m_backup = nullptr;

private:
    // The descriptor the name constructor made (the registry owns the
    // others).
    std::unique_ptr<PublishPageInfo> m_ownInfo;
};

// The current profile's own properties (its name); nothing to revert.
class PublishPageProfileModel : public PublishPageModel {
public:
    PublishPageProfileModel();
    void InitProperties(CSketchDoc* document) override;
    CPubProfileProperties* GetProperties() const { return static_cast<CPubProfileProperties*>(m_edited); }
};

// The output formats. Format index: 0 movie, 1 HTML wrapper, 2 GIF, 3 JPEG,
// 4 PNG, 5 component package, 6 Windows projector, 7 Mac projector; any
// other index reads and writes the movie's settings.
class PublishPageFormatsModel : public PublishPageModel {
public:
    static constexpr int kFormatCount = 8;
    // Names (and complete paths) of this many characters or more are refused.
    static constexpr int kMaxNameLength = 250;

    PublishPageFormatsModel();
    void InitProperties(CSketchDoc* document) override;
    bool ValidateProperties() override;
    CPubFormatsProperties* GetProperties() const { return static_cast<CPubFormatsProperties*>(m_edited); }
    CSketchDoc* GetDocument() const { return m_document; }

    bool IsIncluded(int index) const;
    // Switching the movie off switches HTML off, HTML on switches the movie
    // on: true for those two (the other check boxes must be refreshed).
    bool SetIncluded(int index, bool on);
    bool SelectionExists() const;

    CString& GetFileName(int index);
    // The file name field's entry: false when it is refused for an included
    // format (the message is shown; the next ValidateProperties then fails
    // silently once). The name is stored either way.
    bool SetFileName(int index, const CString& name);
    // Decides whether the (possibly rewritten) name is the format's default.
    void OnFileNameChanged(int index, CString& name);
    void GetDefaultFilename(int index, CString& result) const;

    // Browse: true when a destination was chosen (stored relative to the
    // document).
    bool OnFileNameBrowse(int index, nubraui::ui::UI_Node* parent);
    bool DoFileBrowse(CString& path, const char* extensionKey, const char* filterKey, nubraui::ui::UI_Node* parent,
                      bool relative);

    // Not empty, under 250 characters, none of the forbidden characters;
    // shows its own message.
    static bool IsValidFilename(const CString& name);
    // The section's output of a format index.
    static CPubFormatsProperties::Output OutputOf(int index);


private:
    CSketchDoc* m_document = nullptr;
    bool m_nameError = false;
};

} // namespace tarvel::model

namespace tarvel::sketch_controller {

// The publish destination dialog (the save dialog with one filter): true
// with the chosen file's full path in `path`; "-1" as a key means none.
bool DoFileBrowseDialog(CString& path, const char* titleKey, const char* extensionKey, const char* filterKey,
                        nubraui::ui::UI_Node* parent);

} // namespace tarvel::sketch_controller

namespace tarvel::dialogs {

class PublishPageView : public SubViewPage {
public:
    explicit PublishPageView(model::PublishPageInfo* info) : SubViewPage(info) {}
    ~PublishPageView() override = default;
    void SetModel(model::PublishPageModel* model) { m_model = model; }
    model::PublishPageModel* GetModel() const { return m_model; }
    model::PublishPageInfo* GetPageInfo() const { return static_cast<model::PublishPageInfo*>(GetInfo()); }

    // InitControls, then ConnectControls.
    void Initialize(std::shared_ptr<nubraardwynilsk::UI_IlskMultiSubViewContainer> container);
    virtual void DetachControls() {}
    // EnableControls, UpdateControls, then the model's masks are cleared.
    void RefreshControls(bool all) override;
    virtual bool IsBrowseView() { return false; }

protected:
    model::PublishPageModel* m_model = nullptr;
};

// A format page: its output file name field, its Browse button and, on an
// expandable page, its disclosure triangle, which shows or hides the page's
// advanced part ("UI_ADVANCED").
class FileBrowsePageView : public PublishPageView {
public:
    explicit FileBrowsePageView(model::PublishPageInfo* info) : PublishPageView(info) {}
    ~FileBrowsePageView() override;
    nubraui::controls::UI_ViewP GetInitialFocusNode() override { return m_fileName; }
    bool IsBrowseView() override { return true; }
    void InitControls(std::shared_ptr<nubraardwynilsk::UI_IlskMultiSubViewContainer> container) override;
    void ConnectControls() override;
    // Lets go of the closed dialog's controls.
    void DetachControls() override;
    void SetFormatsModel(model::PublishPageFormatsModel* model);
    virtual void InitFileName();
    virtual int GetFileType() const;

    void OnFileNameEdit(nubraui::controls::UI_ControlChangedMessage* message);
    void OnBrowseButton(nubraui::controls::UI_ControlChangedMessage* message);
    void OnExpandChanged(nubraui::controls::UI_ControlChangedMessage* message);

    nubraui::controls::UI_TextEditP GetFileNameField() const { return m_fileName; }

protected:
    // Whether the advanced part is open comes from the preference "Show
    // Advanced Options" of this section now and goes back there when the
    // view goes.
    void KeepExpandedStateIn(const char16_t* section);

    model::PublishPageFormatsModel* m_formats = nullptr;
    nubraui::controls::UI_TextEditP m_fileName;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_browse;
    std::shared_ptr<nubraui::controls::UI_DisclosureTriangleButton> m_triangle;
    std::shared_ptr<nubraui::controls::UI_View> m_advanced;

private:
    std::u16string m_expandedSection;
};

} // namespace tarvel::dialogs

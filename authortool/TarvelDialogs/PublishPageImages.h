// The image pages of the Publish Settings dialog (GIF, JPEG and PNG) and
// the size controls they share: width and height in pixels, or the stage's
// size while "match movie" is set.
#pragma once

#include <memory>

#include "Publish/PubImageProperties.h"
#include "TarvelDialogs/PublishPageView.h"

namespace nubraui::controls {
class UI_HotTextNumber;
}

namespace tarvel::model {

class PublishPageFormatSizeModel : public PublishPageModel {
public:
    using PublishPageModel::PublishPageModel;
    // Each format copies the value into its working record.
    virtual void SyncWidthToProperties() {}
    virtual void SyncHeightToProperties() {}
    virtual void SyncDimToProperties() {}

    int m_width = 0;
    int m_height = 0;
    bool m_matchMovie = false;
    // The document being edited (the stage size when no stage is active).
    CSketchDoc* m_document = nullptr;
};

// An image page on its section T: the size follows the record.
template <class T>
class PublishPageImageModel : public PublishPageFormatSizeModel {
public:
    using PublishPageFormatSizeModel::PublishPageFormatSizeModel;
    void InitProperties(CSketchDoc* document) override
    {
        m_document = document;
        CreateProperties(new T, new T);
        PublishPageModel::InitProperties(document);
    }
    void LoadProperties() override
    {
        PublishPageModel::LoadProperties();
        if (const T* properties = GetProperties()) {
            m_width = properties->width;
            m_height = properties->height;
            m_matchMovie = properties->matchMovieDim;
        }
    }
    bool ValidateProperties() override
    {
        SyncWidthToProperties();
        SyncHeightToProperties();
        SyncDimToProperties();
        return true;
    }
    void SyncWidthToProperties() override
    {
        if (T* properties = GetProperties())
            properties->width = m_width;
    }
    void SyncHeightToProperties() override
    {
        if (T* properties = GetProperties())
            properties->height = m_height;
    }
    void SyncDimToProperties() override
    {
        if (T* properties = GetProperties())
            properties->matchMovieDim = m_matchMovie;
    }
    T* GetProperties() const { return static_cast<T*>(m_edited); }
};

class PublishPageGIFModel : public PublishPageImageModel<CPubGifProperties> {
public:
    using PublishPageImageModel::PublishPageImageModel;
};
class PublishPageJPGModel : public PublishPageImageModel<CPubJpegProperties> {
public:
    using PublishPageImageModel::PublishPageImageModel;
};
class PublishPagePNGModel : public PublishPageImageModel<CPubPNGProperties> {
public:
    using PublishPageImageModel::PublishPageImageModel;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class PublishPageFormatSizeView : public FileBrowsePageView {
public:
    using FileBrowsePageView::FileBrowsePageView;
    ~PublishPageFormatSizeView() override;
    void InitControls(std::shared_ptr<nubraardwynilsk::UI_IlskMultiSubViewContainer> container) override;
    void ConnectControls() override;
    void DetachControls() override;
    void UpdateControls(bool all) override;

    virtual void PushDataToControls();
    virtual void OnWidthChanged(nubraui::controls::UI_ControlChangedMessage* message);
    virtual void OnHeightChanged(nubraui::controls::UI_ControlChangedMessage* message);
    // Set: the stage's size of the active document, in whole pixels.
    virtual void OnMatchMovieChecked(nubraui::controls::UI_ControlChangedMessage* message);
    virtual void UpdateHeightWidth();
    virtual void SetDimMinMaxValue(int minimum, int maximum);

protected:
    model::PublishPageFormatSizeModel* SizeModel() const;
    // The range of both fields for this format.
    virtual void GetDimRange(int& minimum, int& maximum) const
    {
        minimum = 0;
        maximum = 32000;
    }

    std::shared_ptr<nubraui::controls::UI_HotTextNumber> m_width, m_height;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_widthLabel, m_heightLabel;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_matchMovie;
};

using PublishPageGIFView = PublishPageFormatSizeView;
using PublishPagePNGView = PublishPageFormatSizeView;

// JPEG images are 4 to 8000 pixels wide and high.
class PublishPageJPGView : public PublishPageFormatSizeView {
public:
    using PublishPageFormatSizeView::PublishPageFormatSizeView;

protected:
    void GetDimRange(int& minimum, int& maximum) const override
    {
        minimum = 4;
        maximum = 8000;
    }
};

} // namespace tarvel::dialogs

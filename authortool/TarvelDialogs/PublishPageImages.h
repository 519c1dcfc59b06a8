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

// GIF 975, JPEG 977, PNG 978; page types 2, 3 and 4; optional.
class PublishPageGIFInfo : public PublishPageInfo {
public:
    PublishPageGIFInfo();
};
class PublishPageJPGInfo : public PublishPageInfo {
public:
    PublishPageJPGInfo();
};
class PublishPagePNGInfo : public PublishPageInfo {
public:
    PublishPagePNGInfo();
};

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

// The integer at the start of a setting's text: blanks skipped, an
// optional sign, decimal digits; 0 without any; clamped to 32 bits.
int IntegerOfText(const CString& text);
CString TextOfInteger(int value);

class PublishPageGIFModel : public PublishPageImageModel<CPubGifProperties> {
public:
    using PublishPageImageModel::PublishPageImageModel;
    void LoadProperties() override;
    // Also "LoopCount" and "MaxColors" as decimal text.
    bool ValidateProperties() override;
    int m_repeatCount = 0;
    int m_maxColors = 0;
};
class PublishPageJPGModel : public PublishPageImageModel<CPubJpegProperties> {
public:
    using PublishPageImageModel::PublishPageImageModel;
    void LoadProperties() override;
    bool ValidateProperties() override;
    int m_quality = 0;
};
class PublishPagePNGModel : public PublishPageImageModel<CPubPNGProperties> {
public:
    using PublishPageImageModel::PublishPageImageModel;
    void LoadProperties() override;
    bool ValidateProperties() override;
    int m_maxColors = 0;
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

// Static or animated, looping without end or a number of times, smoothed.
class PublishPageGIFView : public PublishPageFormatSizeView {
public:
    explicit PublishPageGIFView(model::PublishPageInfo* info);
    ~PublishPageGIFView() override;
    void InitControls(std::shared_ptr<nubraardwynilsk::UI_IlskMultiSubViewContainer> container) override;
    void ConnectControls() override;
    void DetachControls() override;
    void UpdateControls(bool all) override;
    void PushDataToControls() override;
    // The loop controls follow "Animated" and "Loop".
    void UpdateRadioButtons();
    void OnLoop(bool loop);

private:
    model::PublishPageGIFModel* Gif() const { return dynamic_cast<model::PublishPageGIFModel*>(m_model); }
    std::shared_ptr<nubraui::controls::UI_RadioButton> m_loopContinuously, m_repeatTimes;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_smooth;
    std::shared_ptr<nubraui::controls::UI_Popup> m_playback;
    std::shared_ptr<nubraui::controls::UI_HotTextNumber> m_repeatCount;
};

// JPEG images are 4 to 8000 pixels wide and high; quality and progressive.
class PublishPageJPGView : public PublishPageFormatSizeView {
public:
    using PublishPageFormatSizeView::PublishPageFormatSizeView;
    ~PublishPageJPGView() override;
    void InitControls(std::shared_ptr<nubraardwynilsk::UI_IlskMultiSubViewContainer> container) override;
    void ConnectControls() override;
    void DetachControls() override;
    void UpdateControls(bool all) override;
    void PushDataToControls() override;

protected:
    void GetDimRange(int& minimum, int& maximum) const override
    {
        minimum = 4;
        maximum = 8000;
    }

private:
    model::PublishPageJPGModel* Jpeg() const { return dynamic_cast<model::PublishPageJPGModel*>(m_model); }
    std::shared_ptr<nubraui::controls::UI_HotTextNumber> m_quality;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_progressive;
};

// Smoothing and the bit depth; its advanced part opens as it was left
// ("PublishPNGProperties", "Show Advanced Options").
class PublishPagePNGView : public PublishPageFormatSizeView {
public:
    explicit PublishPagePNGView(model::PublishPageInfo* info);
    ~PublishPagePNGView() override;
    bool IsExpandableView() override { return true; }
    void InitControls(std::shared_ptr<nubraardwynilsk::UI_IlskMultiSubViewContainer> container) override;
    void ConnectControls() override;
    void DetachControls() override;
    void UpdateControls(bool all) override;
    void PushDataToControls() override;

private:
    model::PublishPagePNGModel* Png() const { return dynamic_cast<model::PublishPagePNGModel*>(m_model); }
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_smooth;
    std::shared_ptr<nubraui::controls::UI_Popup> m_bitDepth;
};

} // namespace tarvel::dialogs

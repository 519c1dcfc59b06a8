// Warnings with a "Don't show again" box. The model holds the message and
// the choices; the dialog answers at once when the user ticked the box
// before, writes the message to the Output panel while scripts run without
// interaction, and otherwise shows the warning box (Alerts.h) and remembers
// the tick (and a remembered Cancel) in the preference section
// "Warning Dialog Windows", under the message's key.
#pragma once

#include "mivrel/String.h"

// The preference section of the warnings.
inline constexpr const char16_t* kWarningDialogSection = u"Warning Dialog Windows";

class OptionalDialogModel {
public:
    CString key;
    CString title;
    CString text;
    CString okText;
    CString cancelText;
    CString dontShowAgainText;
    CString extraCheckText;
    bool dontShowAgain = false;
    bool extraTicked = false;
    bool showCancel = true;
    bool storedAnswer = true;  // true OK, false Cancel
    bool okOnly = false;
    bool cancelDefault = false;
    bool rememberCancel = false;
    bool remembered = true;
    bool noDontShowAgainBox = false;
};

class TarvelOptionalDialog {
public:
    TarvelOptionalDialog(const char* textKey1, const char* textKey2, unsigned style, bool rememberCancel,
                         bool remembered);
    virtual ~TarvelOptionalDialog();
    TarvelOptionalDialog(const TarvelOptionalDialog&) = delete;
    TarvelOptionalDialog& operator=(const TarvelOptionalDialog&) = delete;

    // 1 OK, 2 Cancel.
    virtual int DoModal();

    OptionalDialogModel* GetModel() const { return m_model; }

protected:
    TarvelOptionalDialog() = default;
    // Styles 919 and 1048 have a Cancel button; any other is OK only.
    void Init(const CString& key, const CString& text, unsigned style, bool rememberCancel, bool remembered);

    OptionalDialogModel* m_model = nullptr;
};

class TarvelWarningDialog : public TarvelOptionalDialog {
public:
    // The key of the don't-show-again state is the title's text; `flag`
    // has no effect.
    TarvelWarningDialog(const char16_t* title, const char16_t* text, const char16_t* okText,
                        const char16_t* cancelText, unsigned style, bool flag, bool rememberCancel,
                        bool noDontShowBox, const char16_t* extraText, bool extraTicked);
    // The same with localisation keys (a null key gives the empty text).
    TarvelWarningDialog(const char* titleKey, const char* textKey, const char* okKey, const char* cancelKey,
                        unsigned style, bool flag, bool rememberCancel, bool noDontShowBox, const char* extraKey,
                        bool extraTicked);
    // Style 1048, Cancel not remembered, a don't-show-again box.
    TarvelWarningDialog(const char* titleKey, const char* textKey);

    static bool GetDontShowMeAgainState(const char* titleKey);
    static void SetDontShowMeAgainState(const char* titleKey, bool on);

private:
    void InitWarning(const CString& title, const CString& text, const CString& okText, const CString& cancelText,
                     unsigned style, bool rememberCancel, bool noDontShowBox, const CString& extraText,
                     bool extraTicked);
};

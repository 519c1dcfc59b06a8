// The name of a target: name, then "_" and an instance, "-" and a version,
// "-" and a locale, "#" and a suffix (for example myapp_2-3.5-fr_fr#thread).
#pragma once

#include "services/messaging/Harrowby.h"

namespace QvObjects {

class Harrowby::Specifier : public SoString {
public:
    static constexpr long kMaxLength = 255;

    Specifier() = default;
    // A text longer than kMaxLength, or null, leaves the specifier empty.
    Specifier(const char* text, bool fixUp);
    ~Specifier() override = default;

    SoString appName() const;
    SoString instance() const;
    SoString version() const;
    SoString locale() const;
    SoString suffix() const;

    bool setSuffix(const SoString& suffix);
    bool setInstance(const SoString& instance);
    bool setVersion(const SoString& version);
    bool setLocale(const SoString& locale);
    void fixUp(bool usePreferred);

    SoString group(SoString* groupVersion) const;
    SoString getApplicationPath(const char* extra = nullptr) const;
    bool isInstalled() const;
    bool isRunning() const;
    // The target's "STATUS" answer within two seconds, or a failure answer.
    SoString status() const;

    // Delivers an empty message of `type` to `target`'s endpoint: whether it
    // was taken.
    static bool testTarget(const SoString& own, const SoString& target, const char* type, unsigned long serial);

private:
    struct Parts {
        SoString name, instance, version, locale, suffix;
    };
    Parts parts() const;
    void rebuild(const Parts& p);
};

} // namespace QvObjects

// The application registry as far as it is needed before the applications
// and launching arrive: the one record of the running application (its
// specifier, the program's path and process id). Launching and bringing to
// the front answer false; there are no groups or preferred applications.
#pragma once

#include "services/messaging/Runtime.h"

namespace QvObjects {

class HarrowbyConnector : public SoLockable {
public:
    explicit HarrowbyConnector(const SoString& appSpecifier);

    // The process's connector (null before the start-up made one).
    static HarrowbyConnector* get();
    static void set(HarrowbyConnector* connector);

    SoString name() const { return SoString("PCD"); }
    bool isGood() const { return true; }
    int getNumberOfApplications() const;
    // The record at `index`; -1 is the application's own.
    SoString getApplicationSpecifier(int index) const;
    SoString getApplicationPath(const SoString& specifier, const char* extra) const;
    long getProcessID(const SoString& specifier) const;
    bool getMessageAuthentication(const SoString& specifier) const;
    bool getMessageDigest(const SoString& specifier) const;
    SoString findGroupForSpecifier(const SoString& specifier, SoString* groupVersion) const;
    SoString findPreferredApp(const SoString& own, const SoString& name, const SoString& group) const;
    void updateCache(bool force);
    bool launch(const SoString& specifier);
    bool bringToFront(const SoString& specifier);

private:
    bool isOwn(const SoString& specifier) const;
    SoString m_own;
    SoString m_path;
};

} // namespace QvObjects

/*
 * Opens the usage-report library at run time, binds its entry points and forwards calls to them
 * through one process-wide Loader. A start stores folder, policy and product state, then reads the
 * machine-wide file: an "Enabled" of 0 only records the arguments, otherwise the library is
 * loaded, given its display name and crash detection setting, and initialised. Opening the dialog
 * later carries out a recorded start with the same steps. The entry points are null until binding
 * succeeds, and the forwarding functions test them before calling.
 */
#include "Preferences/PemblyLoader.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <memory>
#include <optional>
#include <unistd.h>
#include <vector>

namespace corvane::pembly {

namespace {

// The open library and the functions found in it. The pointers lead into the library's code, so
// they are valid only while it stays open.
struct Bound {
    void* library = nullptr;
    PemblyInitializeProc initialize = nullptr;
    PemblySetProductDisplayNameProc setDisplayName = nullptr;
    PemblyTerminateProc terminate = nullptr;
    PemblyGetLogHandleProc getLogHandle = nullptr;
    PemblyDisplayOptInOutDialogProc displayDialog = nullptr;
    PemblyEnableCrashDetectionProc enableCrashDetection = nullptr;
};

// Initialisation put off by the machine-wide switch.
struct Deferred {
    // Copies, since the caller's texts need not outlive the call that was put off.
    std::string productCode, productName, version, build, language;
    int productState = 0;
};

// The display strings given to the library: a count this program sets and a
// list it never fills.
struct DisplayStrings {
    int count = 5;
    std::vector<std::string> texts;
};

// State shared by the functions below. It has no lock of its own; PemblyHelper makes its start and
// stop calls under one.
struct Loader {
    std::string libraryFolder;
    std::string optInPolicy;
    int productState = 0;
    bool crashDetection = false;
    Bound bound;
    std::unique_ptr<Deferred> deferred;
    DisplayStrings displayStrings;
};

Loader& TheLoader()
{
    static Loader loader;
    return loader;
}

std::string& MachineFile()
{
    static std::string path = "/etc/kestopro/UsageReports.conf";
    return path;
}

// "/opt/app//" becomes "/opt/app", while a lone "/" is kept because it names the root.
std::string WithoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The number "Enabled" of the machine-wide file, when it holds one.
std::optional<long> MachineEnabled()
{
    FILE* f = std::fopen(MachineFile().c_str(), "r");
    // A file that cannot be opened gives no value, which the start treats as not switched off.
    if (!f)
        return std::nullopt;
    std::optional<long> found;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
        const std::string text(line);
        // The key must begin the line in exactly this spelling; "enabled=0" and " Enabled=0" are
        // passed over.
        if (text.rfind("Enabled=", 0) != 0)
            continue;
        const std::string value = text.substr(8);
        char* end = nullptr;
        const long number = std::strtol(value.c_str(), &end, 10);
        // At least one digit must be read and only a line end or a space may follow: "0" counts,
        // "0x1" and an empty value do not. The last "Enabled" line decides, so a malformed one
        // also cancels an earlier number.
        if (end != value.c_str() && (*end == '\0' || *end == '\n' || *end == '\r' || *end == ' '))
            found = number;
        else
            found.reset();
    }
    std::fclose(f);
    return found;
}

void Unbind(Bound& bound)
{
    if (bound.library)
        ::dlclose(bound.library);
    // Clears the function pointers too, as they would lead into closed code.
    bound = Bound{};
}

bool OpenIn(const std::string& folder, Bound& bound)
{
    if (folder.empty())
        return false;
    const std::string path = folder + "/" + kPemblyBundleName + "/" + kPemblyBinaryName;
    // RTLD_NOW resolves the library's functions at once, so a missing dependency fails here and
    // not in a later call. RTLD_LOCAL keeps its symbols from libraries loaded afterwards.
    bound.library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    return bound.library != nullptr;
}

template <class Proc>
bool Look(void* library, const char* name, Proc& proc)
{
    proc = reinterpret_cast<Proc>(::dlsym(library, name));
    return proc != nullptr;
}

// Opens the bundle in the library folder, else in the application's
// "Frameworks" folder, and binds all six entry points.
bool LoadAndBind(Loader& loader)
{
    // A library once open is kept, even if a later start names another folder.
    if (loader.bound.library)
        return true;
    // Filled apart from the loader, which therefore never holds a partly bound library.
    Bound bound;
    if (!OpenIn(loader.libraryFolder, bound) && !OpenIn(ApplicationFrameworksFolder(), bound))
        return false;
    void* lib = bound.library;
    const bool all = Look(lib, "CorvanePemblyInitialize", bound.initialize) &&
                     Look(lib, "CorvanePemblySetProductDisplayName", bound.setDisplayName) &&
                     Look(lib, "CorvanePemblyTerminate", bound.terminate) &&
                     Look(lib, "CorvanePemblyGetLogHandle", bound.getLogHandle) &&
                     Look(lib, "CorvanePemblyDisplayOptInOutDialog", bound.displayDialog) &&
                     Look(lib, "CorvanePemblyEnableCrashDetection", bound.enableCrashDetection);
    if (!all) {
        Unbind(bound);
        return false;
    }
    loader.bound = bound;
    return true;
}

// The array of pointers lives only for this call, and the texts themselves stay in the loader.
int SetDisplayName(Loader& loader)
{
    std::vector<const char*> texts;
    for (const std::string& text : loader.displayStrings.texts)
        texts.push_back(text.c_str());
    return loader.bound.setDisplayName(loader.displayStrings.count, texts.empty() ? nullptr : texts.data());
}

} // namespace

std::string ApplicationFrameworksFolder()
{
    std::vector<char> buffer(4096);
    // readlink writes no terminating zero, so the path is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0)
        return std::string();
    std::string path(buffer.data(), static_cast<std::size_t>(n));
    // Drops the file name, then its folder: "/opt/app/bin/tool" gives "/opt/app", then
    // "/opt/app/Frameworks". For "/tool" the second round finds no slash and the result is empty.
    for (int i = 0; i < 2; ++i) {
        const std::size_t slash = path.rfind('/');
        if (slash == std::string::npos)
            return std::string();
        path.erase(slash);
    }
    return path + "/Frameworks";
}

const std::string& MachinePreferenceFile()
{
    return MachineFile();
}

// The file is read at each start, so a new path counts from the next CorvanePemblyInitialize on.
void SetMachinePreferenceFile(std::string path)
{
    MachineFile() = std::move(path);
}

int CorvanePemblyInitialize(const char* productCode, const char* productName, const char* version,
                            const char* build, const char* language, int productState, intptr_t argument,
                            const char* libraryFolder, const char* optInPolicy)
{
    // The checks down to the folder's come before any change to the loader, so a call they refuse
    // leaves the earlier settings in place.
    if (!productCode || !*productCode)
        return -4;
    if (!productName || !*productName)
        return -5;
    Loader& loader = TheLoader();
    std::string folder = libraryFolder && *libraryFolder ? std::string(libraryFolder) : ApplicationFrameworksFolder();
    if (folder.empty())
        return -2;
    loader.libraryFolder = WithoutTrailingSlashes(folder);
    loader.optInPolicy = optInPolicy && *optInPolicy ? optInPolicy : productCode;
    loader.productState = productState;
    // Building a std::string from a null pointer is undefined, so null becomes an empty text.
    auto text = [](const char* t) { return std::string(t ? t : ""); };
    // Only a readable 0 defers the start; 1, a malformed value or no value lets it go on.
    if (const std::optional<long> enabled = MachineEnabled(); enabled && *enabled == 0) {
        // Folder and policy are already in the loader. The argument is not kept, because the
        // dialog passes its window in that place.
        loader.deferred = std::make_unique<Deferred>(
            Deferred{productCode, productName, text(version), text(build), text(language), productState});
        return 0;
    }
    if (!LoadAndBind(loader))
        return -1;
    if (SetDisplayName(loader) != 0)
        return -6;
    loader.bound.enableCrashDetection(loader.crashDetection ? 1 : 0);
    // The temporary strings live until the call returns.
    loader.bound.initialize(productCode, productName, text(version).c_str(), text(build).c_str(),
                            text(language).c_str(), productState, argument, loader.libraryFolder.c_str(),
                            loader.optInPolicy.c_str());
    return 0;
}

int CorvanePemblyTerminate()
{
    Loader& loader = TheLoader();
    int result = 0;
    if (loader.bound.terminate) {
        result = loader.bound.terminate();
        // A second stop then returns 0 without calling the library.
        loader.bound.terminate = nullptr;
    }
    // A start still put off is dropped, so the dialog can no longer carry it out.
    loader.deferred.reset();
    return result;
}

PemblyLogSession* CorvanePemblyGetLogHandle()
{
    Loader& loader = TheLoader();
    return loader.bound.getLogHandle ? loader.bound.getLogHandle() : nullptr;
}

int CorvanePemblyDisplayOptInOutDialog(intptr_t window)
{
    Loader& loader = TheLoader();
    if (!loader.bound.displayDialog && loader.deferred) {
        // A failed load keeps the deferred record, so the next opening of the dialog tries again.
        if (!LoadAndBind(loader))
            return -1;
        if (SetDisplayName(loader) != 0)
            return -2;
        loader.bound.enableCrashDetection(loader.crashDetection ? 1 : 0);
        const Deferred& d = *loader.deferred;
        loader.bound.initialize(d.productCode.c_str(), d.productName.c_str(), d.version.c_str(), d.build.c_str(),
                                d.language.c_str(), d.productState, window, loader.libraryFolder.c_str(),
                                loader.optInPolicy.c_str());
        // Must follow the initialisation, which reads its texts through d from this record.
        loader.deferred.reset();
    }
    // Without a loaded library or a deferred start there is no dialog to show, and the result is
    // still 0.
    if (loader.bound.displayDialog)
        loader.bound.displayDialog(window);
    return 0;
}

void CorvanePemblyEnableCrashDetection(bool enable)
{
    // Only stored: the library hears of it during a start, so a change made while it runs has no
    // effect on it until then.
    TheLoader().crashDetection = enable;
}

} // namespace corvane::pembly

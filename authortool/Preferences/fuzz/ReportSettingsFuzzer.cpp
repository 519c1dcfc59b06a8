// The usage-report library's settings from untrusted bytes: the input is
// split at its first zero byte into the machine-wide switch (a file of
// "key=value" lines whose "Enabled=0" defers the library's start) and the
// library's own settings of the user ("Settings" of its record folder, the
// "OptIn=" answer). The library starts (or is deferred), logs an event,
// shows its opt-in state through a start from its dialog and stops. Nothing
// may crash, and a start answers one of its documented results.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Preferences/PemblyLoader.h"
#include "testing/FuzzScratch.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_Preferences_report_settings_fuzzer)(const uint8_t* data, size_t size)
{
    namespace fs = std::filesystem;
    if (size > (1u << 16))
        return 0;
    const fs::path root = kesto::fuzz::ScratchFolder("report-settings");
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find('\0');
    const fs::path machine = root / "machine.ini";
    std::ofstream(machine, std::ios::binary | std::ios::trunc) << input.substr(0, cut);
    // The library keeps its records below this folder's configuration.
    setenv("KESTO_HOME_ROOT", (root / "home").c_str(), 1);
    const fs::path records = root / "home" / ".config" / "KestoPro" / "UsageReports";
    std::error_code ec;
    fs::create_directories(records, ec);
    fs::remove(records / "Events.log", ec);
    std::ofstream(records / "Settings", std::ios::binary | std::ios::trunc)
        << (cut == std::string::npos ? std::string() : input.substr(cut + 1));
    corvane::pembly::SetMachinePreferenceFile(machine.string());
    const int started =
        corvane::pembly::CorvanePemblyInitialize("KSPR", "Kesto Pro", "1.0", "1", "en_US", 0, 0, nullptr, nullptr);
    if (started != 0 && started != -1 && started != -2 && started != -6)
        std::abort();
    UTLogEvent(corvane::pembly::CorvanePemblyGetLogHandle(), "Fuzz", "Settings", "Read", 0, 0);
    corvane::pembly::CorvanePemblyTerminate();
    return 0;
}

// The launch parameter reader over outside bytes: a launcher's message
// body read as options, the specifier it makes never longer than a
// specifier may be.
#include <string>

#include "services/messaging/Setup.h"
#include "services/messaging/Specifier.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_messaging_launch_parameters_fuzzer)(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const QvObjects::SoString parameters(text.c_str());
    const QvObjects::SoString specifier =
        QvObjects::HarrowbySetupThread::specifierFor(QvObjects::SoString("myapp-3.0"), parameters);
    if (specifier.length() > QvObjects::Harrowby::Specifier::kMaxLength)
        __builtin_trap();
    return 0;
}

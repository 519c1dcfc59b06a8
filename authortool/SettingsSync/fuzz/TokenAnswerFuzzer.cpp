// Any bytes as the identity service's answer to a token request.
#include "SettingsSync/SyncAccessToken.h"

#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

KESTO_FUZZ_TARGET(fuzz_sync_token_answer)(const uint8_t* data, size_t size)
{
    const std::string_view answer(reinterpret_cast<const char*>(data), size);
    std::string value;
    ParseJsonData(answer, "access_token", value);
    ParseJsonData(answer, "email", value);
    return 0;
}

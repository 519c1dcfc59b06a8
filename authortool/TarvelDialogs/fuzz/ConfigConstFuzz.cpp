// Reads an arbitrary configuration constants text (a document's "AS3
// Config Const") into rows and writes it back, as the settings dialog does
// on opening and on OK. Nothing may hang or crash, every row's name is
// "namespace::name", and writing the rows back and reading that again gives
// the same rows and text.
#include "TarvelDialogs/PackagesSettingsAS3IlskModel.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

KESTO_FUZZ_TARGET(fuzz_as3_config_constants)(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    tarvel::model::PackagesSettingsAS3IlskModel model(nullptr, nullptr);
    model.m_configConstStr = CString::FromUtf8(bytes);
    model.AddConfigConstEntries();
    for (const tarvel::model::ConfigConstItem* row : model.m_configConstList)
        if (row->mName.Find(u"::") <= 0)
            std::abort();
    CString written;
    model.GetConfigConstData(written);

    tarvel::model::PackagesSettingsAS3IlskModel again(nullptr, nullptr);
    again.m_configConstStr = written;
    again.AddConfigConstEntries();
    CString rewritten;
    again.GetConfigConstData(rewritten);
    if (again.m_configConstList.size() != model.m_configConstList.size() || rewritten != written)
        std::abort();
    for (size_t i = 0; i < model.m_configConstList.size(); ++i)
        if (model.m_configConstList[i]->mName != again.m_configConstList[i]->mName ||
            model.m_configConstList[i]->mValue != again.m_configConstList[i]->mValue)
            std::abort();
    return 0;
}

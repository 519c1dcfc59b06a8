/*
 * Keeps the one process-wide factory that makes script scopes, and gives the base scope an opening
 * that just records or empties the script path.
 */
#include "JsksDoc/JsksDoc.h"

namespace {
std::unique_ptr<JsksDocFactory>& FactorySlot()
{
    static std::unique_ptr<JsksDocFactory> factory;
    return factory;
}
}  // namespace

bool JsksDoc::OpenJsksDoc()
{
    m_scriptPath.Empty();
    return true;
}

bool JsksDoc::OpenJsksDoc(const CString& path)
{
    m_scriptPath = path;
    return true;
}

JsksDoc* JsksDoc::GetJsksDoc(CSketchDoc* doc)
{
    JsksDocFactory* factory = FactorySlot().get();
    return factory ? factory->GetJsksDoc(doc) : nullptr;
}

void JsksDoc::SetJsksDocFactory(std::unique_ptr<JsksDocFactory> factory)
{
    std::unique_ptr<JsksDocFactory>& slot = FactorySlot();
    // If the slot already owns this factory, the argument gives up its claim; otherwise both
    // owners would delete it. Two nulls also end here.
    if (slot.get() == factory.get()) {
        factory.release();
        return;
    }
    slot = std::move(factory);
}

JsksDocFactory* JsksDoc::GetJsksDocFactory()
{
    return FactorySlot().get();
}

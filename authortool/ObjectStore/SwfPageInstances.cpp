// The least of the instance side of compiled clip items until their
// instances exist: the list is kept, no instance is made and none counts.
#include "ObjectStore/SwfPage.h"

#include <algorithm>

CPicObj* CSwfPage::MakePicObj()
{
    return nullptr;
}

CPicSwf* CSwfPage::MakeInstance()
{
    return nullptr;
}

void CSwfPage::AttachInstance(CPicSwf* instance)
{
    if (std::find(m_instances.begin(), m_instances.end(), instance) == m_instances.end())
        m_instances.push_back(instance);
}

void CSwfPage::RemoveInstance(CPicSwf* instance)
{
    std::erase(m_instances, instance);
}

int CSwfPage::GetUsageForLibrary() const
{
    return 0;
}

void CSwfPage::ReplaceInstances(CLibraryItem* other)
{
}

void CSwfPage::DeleteInstances(bool undoable)
{
}

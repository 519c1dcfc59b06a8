#include "SketchView/LaunchAndEditList.h"

bool CLaunchAndEditList::Add(CLaunchAndEditItem* item)
{
    if (item)
        m_items.emplace_back(item);
    return true;
}

bool CLaunchAndEditList::UpdateChangedFiles()
{
    for (size_t i = 0; i < m_items.size();) {
        CLaunchAndEditItem* item = m_items[i].get();
        if (item->FileModified() && !item->Update()) {
            item->RemoveTempImageLink();
            m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
            continue;  // the next item moved into this place
        }
        ++i;
    }
    return true;
}

bool CLaunchAndEditList::DeleteItemReferencing(void* libraryItem)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it)
        if ((*it)->References(libraryItem)) {
            m_items.erase(it);
            break;
        }
    return true;
}

void CLaunchAndEditList::RemoveTempImageLink()
{
    for (auto& item : m_items)
        item->RemoveTempImageLink();
}

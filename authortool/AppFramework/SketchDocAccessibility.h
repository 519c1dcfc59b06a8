// The accessibility record of a drawing document's movie and the counter of
// generated instance names (wrapping from 65535 to 0). CSketchDoc derives
// from CSketchDocAccessibility; code that only needs these includes this
// header and uses AccessibilityOf, without the whole document class.
#pragma once

#include <cstdint>

#include "Panels/AccessibleInfo.h"

class CSketchDoc;

class CSketchDocAccessibility
{
public:
    CAccessibleInfo& GetAccessibleInfo() { return m_accessibleInfo; }
    uint16_t GetStoredCounter() const { return m_storedCounter; }
    void SetStoredCounter(uint16_t value) { m_storedCounter = value; }

protected:
    CSketchDocAccessibility() = default;
    ~CSketchDocAccessibility() = default;
    CSketchDocAccessibility(const CSketchDocAccessibility&) = delete;
    CSketchDocAccessibility& operator=(const CSketchDocAccessibility&) = delete;

    uint16_t m_storedCounter = 1;
    CAccessibleInfo m_accessibleInfo;
};

// The accessibility record and name counter of a document (its
// CSketchDocAccessibility base).
CSketchDocAccessibility& AccessibilityOf(CSketchDoc& doc);

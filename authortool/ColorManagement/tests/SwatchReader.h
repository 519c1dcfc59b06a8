// Test helper: rebuilds the swatch items it receives as the folder reader
// does, one list per colour set (property 34). An item outside a set opens
// one; a gradient entry with no gradient item before it is dropped.
#pragma once

#include "ColorManagement/ColorList.h"

#include "Geometry/tests/ShapeXKSCollector.h"

#include <memory>
#include <vector>

namespace colortest {

class SwatchReader : public wadr::shapetest::NullHandler {
public:
    std::vector<std::unique_ptr<CColorList>> sets;

    wadr::QELTErrorPtr startProperty(wadr::CXKSPropertyType p) override
    {
        NullHandler::startProperty(p);
        // A property 34 starts a fresh list even when no item follows it, so an empty set still
        // has its place in sets. Add puts later items into the newest list.
        if (int{p} == 34)
            sets.push_back(std::make_unique<CColorList>());
        return nullptr;
    }
    wadr::QELTErrorPtr startSolidSwatchItem(const wadr::CKSColor& c, const wadr::CKSReal& a, const wadr::CKSReal& h,
                                            const wadr::CKSReal& s, const wadr::CKSReal& b) override
    {
        NullHandler::startSolidSwatchItem(c, a, h, s, b);
        auto def = std::make_unique<CColorDef>();
        def->ReadXKS(c, a, h, s, b);
        Add(std::move(def));
        return nullptr;
    }
    wadr::QELTErrorPtr startLinearGradientSwatchItem(wadr::CWDSpreadMethod sm,
                                                     wadr::CWDGradientInterpolationMethod im) override
    {
        NullHandler::startLinearGradientSwatchItem(sm, im);
        auto def = std::make_unique<CColorDef>();
        // The linear item has no third value to hand over, so null goes where the radial item
        // passes the address of f.
        def->ReadXKS(sm, im, nullptr);
        Add(std::move(def));
        return nullptr;
    }
    wadr::QELTErrorPtr startRadialGradientSwatchItem(wadr::CWDSpreadMethod sm, wadr::CWDGradientInterpolationMethod im,
                                                     const wadr::CKSReal& f) override
    {
        NullHandler::startRadialGradientSwatchItem(sm, im, f);
        auto def = std::make_unique<CColorDef>();
        def->ReadXKS(sm, im, &f);
        Add(std::move(def));
        return nullptr;
    }
    wadr::QELTErrorPtr addGradientEntry(const wadr::CKSReal& r, const wadr::CKSColor& c, const wadr::CKSReal& a) override
    {
        NullHandler::addGradientEntry(r, c, a);
        // m_gradient is null before the first gradient item, after a solid item and after a
        // gradient's end. An entry that comes then has no definition to go to.
        if (m_gradient)
            m_gradient->ReadGradientEntry(r, c, a);
        return nullptr;
    }
    wadr::QELTErrorPtr endLinearGradientSwatchItem() override
    {
        NullHandler::endLinearGradientSwatchItem();
        m_gradient = nullptr;
        return nullptr;
    }
    wadr::QELTErrorPtr endRadialGradientSwatchItem() override
    {
        NullHandler::endRadialGradientSwatchItem();
        m_gradient = nullptr;
        return nullptr;
    }

    // Every colour read, over all sets.
    int Count() const
    {
        int n = 0;
        for (const auto& set : sets)
            n += set->GetOwnCount();
        return n;
    }

private:
    // ReadXKS must have run before this, because the fill style it leaves decides whether
    // following entries belong to this definition.
    void Add(std::unique_ptr<CColorDef> def)
    {
        if (sets.empty())
            sets.push_back(std::make_unique<CColorList>());
        CColorDef* raw = def.get();
        m_gradient = raw->fill.style == SHAPE_FILL::fillSolid ? nullptr : raw;
        // When the list refuses the definition, def still owns it and deletes it on return, so
        // m_gradient must not keep pointing there. When the list accepts it, release gives up
        // ownership and the pointer stays usable for the entries.
        if (!sets.back()->AddColor(def.get())) {
            m_gradient = nullptr;
            return;
        }
        def.release();
    }

    // Not owned: it points at a definition held by the newest list, or is null when no gradient is
    // open.
    CColorDef* m_gradient = nullptr;
};

}  // namespace colortest

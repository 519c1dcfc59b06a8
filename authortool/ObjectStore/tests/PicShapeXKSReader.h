// Test helper: builds shape objects from the group and shape elements it
// receives, as the folder reader does. Each element makes a shape object
// that reads the element's attributes (the object carries a graphic effect
// record and a connection end, so that every attribute has a place); a
// shape element's style tables and edges are restored into its object. An
// element inside a group becomes the group's child.
#pragma once

#include "ObjectStore/PicShape.h"

#include "Geometry/ShapeXKS.h"
#include "Geometry/tests/ShapeXKSCollector.h"
#include "ObjectStore/Connection.h"
#include "ObjectStore/GraphicEffectInstance.h"

#include <memory>
#include <vector>

namespace xkstest {

class ReadShapeObject : public CPicShape
{
public:
    ReadShapeObject() : CPicShape(false)
    {
        m_effects = &effects;
        m_acceptor = &acceptor;
    }
    ~ReadShapeObject() override
    {
        m_effects = nullptr;
        m_acceptor = nullptr;
    }

    GraphicEffectInstance effects{this};
    ConnectionAcceptor acceptor;
};

class PicShapeXKSReader : public wadr::shapetest::Collector
{
public:
    std::vector<std::unique_ptr<CPicShape>> roots;
    int objects = 0;
    int restoreFailures = 0;

    wadr::QELTErrorPtr startDOMGroup(const wadr::CXKElementAttrs& a) override
    {
        Collector::startDOMGroup(a);
        Open(a, false, false);
        return nullptr;
    }
    wadr::QELTErrorPtr endDOMGroup() override
    {
        Collector::endDOMGroup();
        Close();
        return nullptr;
    }
    wadr::QELTErrorPtr startDOMShape(const wadr::CXKElementAttrs& a, bool drawingObject, bool floater) override
    {
        Collector::startDOMShape(a, drawingObject, floater);
        Reset();
        CPicShape* object = Open(a, drawingObject, true);
        object->SetFloater(floater);
        return nullptr;
    }
    wadr::QELTErrorPtr endDOMShape() override
    {
        Collector::endDOMShape();
        if (!m_open.empty() && m_open.back().shape) {
            CPicShape* object = m_open.back().object;
            std::vector<SHAPE_FILL*> fillTable = FillTable();
            std::vector<SHAPE_LINE*> lineTable = LineTable();
            if (FillsRestoreXKS(&object->shape, 6, fillTable.data()) != 0 ||
                LinesRestoreXKS(&object->shape, 6, lineTable.data()) != 0 ||
                EdgesRestoreXKS(&object->shape, 6, edges, cubics, false) != 0)
                ++restoreFailures;
        }
        Close();
        return nullptr;
    }

    // Edges over every object read.
    static int Edges(CPicObj* object)
    {
        int n = object->IsPicShape() ? static_cast<CPicShape*>(object)->shape.nEdges : 0;
        for (CPicObj* child = object->GetFirstChild(); child; child = child->GetNext())
            n += Edges(child);
        return n;
    }
    int Edges() const
    {
        int n = 0;
        for (const auto& root : roots)
            n += Edges(root.get());
        return n;
    }

private:
    struct OpenElement {
        CPicShape* object;
        bool shape;
    };

    CPicShape* Open(const wadr::CXKElementAttrs& a, bool drawingObject, bool shape)
    {
        auto object = std::make_unique<ReadShapeObject>();
        object->ReadXKS(a.m_name, a.m_locked, a.m_selected, a.m_secondLock, a.m_cacheAsBitmap, a.m_uniqueId,
                        drawingObject);
        ++objects;
        CPicShape* raw = object.get();
        if (m_open.empty())
            roots.push_back(std::move(object));
        else
            m_open.back().object->AddChild(object.release());
        m_open.push_back(OpenElement{raw, shape});
        return raw;
    }
    void Close()
    {
        if (!m_open.empty())
            m_open.pop_back();
    }

    std::vector<OpenElement> m_open;
};

}  // namespace xkstest

// The selection step of breaking apart, with and without a manager, and the
// deferred-close guard held by an edit's transaction block.
#include <gtest/gtest.h>

#include <vector>

#include "ksadocmodel/src/BreakApart.h"
#include "TestDocument.h"

namespace break_apart_tests {

// Keeps what it is handed in call order, so a test can compare the list with the pieces it passed.
// The pointers are borrowed and nothing here deletes them.
class CollectingManager : public ksadocmodel::IBreakApartManager
{
public:
    void AddToSymbolList(const ksadocmodel::BreakApartSymbolInfo& info) override { symbols.push_back(info); }
    void AddToSelectionList(CPicObj* piece) override { pieces.push_back(piece); }
    void ForceRenderCPicASObj(CPicASObj*) override {}
    std::vector<ksadocmodel::BreakApartSymbolInfo> symbols;
    std::vector<CPicObj*> pieces;
};

TEST(BreakApartTest, PiecesAreSelectedOrHandedToTheManager)
{
    TestDocument t;
    Probe* pieces[3];
    for (Probe*& p : pieces) {
        p = new Probe("piece", nullptr, false);
        t.keyframe->AddChild(p);
    }

    // With no manager there is nobody to hand the piece to, so Select selects the piece itself.
    ksadocmodel::IBreakApartManager::Select(nullptr, pieces[0]);
    EXPECT_TRUE(pieces[0]->IsSelected());

    CollectingManager manager;
    // This piece is selected beforehand, so the later check shows that handing a piece to the
    // manager also deselects it; a piece that was never selected could not show that.
    pieces[2]->Select(true, true);
    ksadocmodel::IBreakApartManager::Select(&manager, pieces[1]);
    ksadocmodel::IBreakApartManager::Select(&manager, pieces[2]);
    EXPECT_FALSE(pieces[1]->IsSelected());
    EXPECT_FALSE(pieces[2]->IsSelected());
    EXPECT_EQ(manager.pieces, (std::vector<CPicObj*>{pieces[1], pieces[2]}));
}

TEST(BreakApartTest, TransactionBlocksNest)
{
    TestDocument t;
    EXPECT_EQ(TransactionBlock::GetCurrentTransBlock(), nullptr);
    {
        TransactionBlock outer(&t.docPage);
        EXPECT_EQ(TransactionBlock::GetCurrentTransBlock(), &outer);
        {
            TransactionBlock inner(&t.docPage);
            EXPECT_EQ(TransactionBlock::GetCurrentTransBlock(), &inner);
        }
        // The end of the inner block must bring back the outer one, not null: the current block
        // goes null, outer, inner, outer, null.
        EXPECT_EQ(TransactionBlock::GetCurrentTransBlock(), &outer);
    }
    EXPECT_EQ(TransactionBlock::GetCurrentTransBlock(), nullptr);
}

} // namespace break_apart_tests

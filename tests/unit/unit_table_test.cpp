// The walk over the unit table: forward at start-up with the count raised
// before each initialise procedure, backward at the end with the count
// lowered before each finalise procedure, absent procedures skipped.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "runtime/unit_table.h"

namespace runtime {
namespace {

std::string events;

// Each procedure notes its name and the count it sees.
template <char Name>
void Note() {
    events += Name;
    events += std::to_string(InitialisedUnitCount);
    events += ' ';
}

constexpr UnitEntry Units[] = {
    {Note<'a'>, Note<'A'>},
    {nullptr, Note<'B'>},
    {Note<'c'>, nullptr},
    {Note<'d'>, Note<'D'>},
};
constexpr UnitTable Table{4, Units};

class UnitTableTest : public testing::Test {
protected:
    void SetUp() override {
        events.clear();
        StoreUnitTable(Table);
        InitialisedUnitCount = 0;
    }
    void TearDown() override {
        StoreUnitTable(ProgramUnitTable);
        InitialisedUnitCount = 0;
    }
};

TEST_F(UnitTableTest, InitialisesForwardAndFinalisesBackward) {
    InitialiseUnits();
    EXPECT_EQ(events, "a1 c3 d4 ");
    EXPECT_EQ(InitialisedUnitCount, 4u);

    events.clear();
    FinaliseUnits();
    EXPECT_EQ(events, "D3 B1 A0 ");
    EXPECT_EQ(InitialisedUnitCount, 0u);

    FinaliseUnits();  // each unit is finalised at most once
    EXPECT_EQ(events, "D3 B1 A0 ");
}

TEST_F(UnitTableTest, FinalisesOnlyUnitsWhoseInitialisationBegan) {
    InitialisedUnitCount = 2;
    FinaliseUnits();
    EXPECT_EQ(events, "B1 A0 ");
}

TEST(ProgramUnitTable, HasTheRuntimeAsItsSecondOfThreeUnits) {
    ASSERT_EQ(ProgramUnitTable.count, 3u);
    EXPECT_EQ(ProgramUnitTable.entries[1].initialise, &RuntimeInitialisation);
    EXPECT_EQ(ProgramUnitTable.entries[1].finalise, &RuntimeFinalisation);
    EXPECT_NE(ProgramUnitTable.entries[0].initialise, nullptr);
    EXPECT_NE(ProgramUnitTable.entries[0].finalise, nullptr);
    EXPECT_EQ(ProgramUnitTable.entries[2].initialise, nullptr);
    EXPECT_NE(ProgramUnitTable.entries[2].finalise, nullptr);
}

}  // namespace
}  // namespace runtime

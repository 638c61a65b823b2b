// The units of the program: initialised in order at start-up, finalised in
// reverse order at the end of every run.
#pragma once

#include <cstdint>

namespace runtime {

using UnitProcedure = void (*)();

struct UnitEntry {
    UnitProcedure initialise;  // may be absent
    UnitProcedure finalise;    // may be absent
};

struct UnitTable {
    std::uint32_t count;
    const UnitEntry* entries;
};

// The entries whose initialisation has begun; FinaliseUnits counts it down.
extern std::uint32_t InitialisedUnitCount;

// This program's table: an empty unit, the runtime's own, and a unit that
// only finalises.
extern const UnitTable ProgramUnitTable;

void InitialiseUnits();
void FinaliseUnits();

void RuntimeInitialisation();
void RuntimeFinalisation();

// The table that start-up stored.
const UnitTable& StoredUnitTable();
void StoreUnitTable(const UnitTable& table);

}  // namespace runtime

// The unit table and its walk forward at start-up and backward at the end.
#include "runtime/unit_table.h"

namespace runtime {
namespace {

void NoWork() {}

constexpr UnitEntry ProgramUnits[] = {
    {NoWork, NoWork},
    {RuntimeInitialisation, RuntimeFinalisation},
    {nullptr, NoWork},
};

const UnitTable* storedTable = &ProgramUnitTable;

}  // namespace

const UnitTable ProgramUnitTable{3, ProgramUnits};
std::uint32_t InitialisedUnitCount = 0;

const UnitTable& StoredUnitTable() { return *storedTable; }

void StoreUnitTable(const UnitTable& table) { storedTable = &table; }

void InitialiseUnits() {
    const UnitTable& table = StoredUnitTable();
    for (std::uint32_t index = 0; index < table.count; ++index) {
        // Counted before it runs, so that a unit whose initialisation faults is still finalised.
        InitialisedUnitCount = index + 1;
        if (table.entries[index].initialise != nullptr) table.entries[index].initialise();
    }
}

void FinaliseUnits() {
    const UnitTable& table = StoredUnitTable();
    while (InitialisedUnitCount > 0) {
        // Counted down first: a finalise procedure that faults is not run again.
        InitialisedUnitCount -= 1;
        const UnitProcedure finalise = table.entries[InitialisedUnitCount].finalise;
        if (finalise != nullptr) finalise();
    }
}

}  // namespace runtime

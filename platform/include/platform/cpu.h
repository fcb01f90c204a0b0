// cpu.h -- what the processor can do, for the loops that take a faster path
// where it has the instructions: as the C library found it when it started
// the program.  Asking the processor again (cpuid) costs every start dearly
// in a virtual machine, which each such instruction leaves.
#pragma once

namespace dos {

// Instruction sets the programs choose paths by.  One is usable when the
// processor has it and the system keeps the state of the registers it uses.
enum class CpuFeature {
    kSsse3,
    kCarryLessMultiply,  // pclmulqdq
    kPopcnt,
    kBmi1,
    kBmi2,
    kAvx2,
    kAvx512F,
    kAvx512Bw,
    kAvx512Vl,
    kWideCarryLessMultiply,  // vpclmulqdq
};

// False for every feature off x86-64 or where the C library does not tell.
bool cpu_has(CpuFeature feature);

}  // namespace dos

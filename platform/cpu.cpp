// cpu.cpp -- the processor's features from the C library's own record.
#include "platform/cpu.h"

#include <cstdlib>  // the C library's own macros (__GLIBC__)

#if defined(__x86_64__) && defined(__GLIBC__) && __GLIBC_PREREQ(2, 33)
#define HAS_FEATURE_RECORD 1
// The C library's header is written for C: C++ calls its _Bool bool.
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#endif

namespace dos {

bool cpu_has(CpuFeature feature) {
#if defined(HAS_FEATURE_RECORD)
    switch (feature) {
        case CpuFeature::kSsse3:
            return CPU_FEATURE_ACTIVE(SSSE3);
        case CpuFeature::kCarryLessMultiply:
            return CPU_FEATURE_ACTIVE(PCLMULQDQ);
        case CpuFeature::kPopcnt:
            return CPU_FEATURE_ACTIVE(POPCNT);
        case CpuFeature::kBmi1:
            return CPU_FEATURE_ACTIVE(BMI1);
        case CpuFeature::kBmi2:
            return CPU_FEATURE_ACTIVE(BMI2);
        case CpuFeature::kAvx2:
            return CPU_FEATURE_ACTIVE(AVX2);
        case CpuFeature::kAvx512F:
            return CPU_FEATURE_ACTIVE(AVX512F);
        case CpuFeature::kAvx512Bw:
            return CPU_FEATURE_ACTIVE(AVX512BW);
        case CpuFeature::kAvx512Vl:
            return CPU_FEATURE_ACTIVE(AVX512VL);
        case CpuFeature::kWideCarryLessMultiply:
            return CPU_FEATURE_ACTIVE(VPCLMULQDQ);
    }
#else
    (void)feature;
#endif
    return false;
}

}  // namespace dos

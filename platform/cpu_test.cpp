// cpu_test.cpp -- the processor's features as the layer reports them are
// the ones the compiler's own probe finds: a feature mistaken for another
// would send a program down a path its processor cannot run.
#include "platform/cpu.h"

#include <gtest/gtest.h>

namespace {

TEST(CpuFeatures, AreTheOnesTheProcessorReports) {
#if defined(__x86_64__)
    __builtin_cpu_init();
    struct Case {
        dos::CpuFeature feature;
        bool expected;
        const char* name;
    };
    const Case cases[] = {
        {dos::CpuFeature::kSsse3, __builtin_cpu_supports("ssse3") != 0, "ssse3"},
        {dos::CpuFeature::kCarryLessMultiply, __builtin_cpu_supports("pclmul") != 0, "pclmul"},
        {dos::CpuFeature::kPopcnt, __builtin_cpu_supports("popcnt") != 0, "popcnt"},
        {dos::CpuFeature::kBmi1, __builtin_cpu_supports("bmi") != 0, "bmi"},
        {dos::CpuFeature::kBmi2, __builtin_cpu_supports("bmi2") != 0, "bmi2"},
        {dos::CpuFeature::kAvx2, __builtin_cpu_supports("avx2") != 0, "avx2"},
        {dos::CpuFeature::kAvx512F, __builtin_cpu_supports("avx512f") != 0, "avx512f"},
        {dos::CpuFeature::kAvx512Bw, __builtin_cpu_supports("avx512bw") != 0, "avx512bw"},
        {dos::CpuFeature::kAvx512Vl, __builtin_cpu_supports("avx512vl") != 0, "avx512vl"},
        {dos::CpuFeature::kWideCarryLessMultiply, __builtin_cpu_supports("vpclmulqdq") != 0,
         "vpclmulqdq"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dos::cpu_has(c.feature), c.expected) << c.name;
#else
    GTEST_SKIP() << "not an x86-64 processor";
#endif
}

}  // namespace

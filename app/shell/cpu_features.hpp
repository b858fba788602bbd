#pragma once
// Whether this processor runs the speech model: SSE4.2, AVX, AVX2, F16C, FMA and BMI2, with AVX, AVX2 and
// FMA counting only when the operating system saves the AVX register state.
#include <cstdint>

namespace tinkerly::shell {

struct CpuRegisters {
    std::uint32_t leaf1_ecx = 0;  // CPUID leaf 1
    std::uint32_t leaf7_ebx = 0;  // CPUID leaf 7, sub-leaf 0 (0 when the leaf is missing)
    std::uint64_t xcr0 = 0;       // XGETBV(0), read only when the OS enabled XSAVE (0 otherwise)
};

bool speech_cpu_supported_from(const CpuRegisters& registers);

// The registers of the processor this runs on (all zero where there is no CPUID).
CpuRegisters probe_cpu_registers();

bool speech_cpu_supported();

}  // namespace tinkerly::shell

/*
 * Decides from processor feature bits whether the speech model can run. probe_cpu_registers reads
 * the registers, and speech_cpu_supported_from judges them without touching the hardware, so it
 * works on any given values. A leaf that cannot be read stays zero and so counts as missing
 * features.
 */
#include "app/shell/cpu_features.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace tinkerly::shell {
namespace {

constexpr bool bit(std::uint64_t value, unsigned n) { return (value >> n) & 1u; }

}  // namespace

bool speech_cpu_supported_from(const CpuRegisters& r) {
    const bool sse42 = bit(r.leaf1_ecx, 20);
    const bool f16c = bit(r.leaf1_ecx, 29);
    const bool bmi2 = bit(r.leaf7_ebx, 8);
    // These are XSAVE and OSXSAVE in leaf 1, then the SSE and AVX state bits of XCR0. With XCR0 =
    // 3 bit 2 is clear, so AVX, AVX2 and FMA all count as absent.
    const bool os_avx = bit(r.leaf1_ecx, 26) && bit(r.leaf1_ecx, 27) && bit(r.xcr0, 1) && bit(r.xcr0, 2);
    const bool avx = os_avx && bit(r.leaf1_ecx, 28);
    const bool fma = os_avx && bit(r.leaf1_ecx, 12);
    const bool avx2 = os_avx && bit(r.leaf7_ebx, 5);
    return sse42 && avx && avx2 && f16c && fma && bmi2;
}

CpuRegisters probe_cpu_registers() {
    CpuRegisters r;
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    const unsigned max_leaf = __get_cpuid_max(0, nullptr);
    if (max_leaf >= 1 && __get_cpuid(1, &eax, &ebx, &ecx, &edx)) r.leaf1_ecx = ecx;
    if (max_leaf >= 7 && __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) r.leaf7_ebx = ebx;
    // XGETBV faults unless the OS has enabled XSAVE (OSXSAVE, leaf 1 ECX bit 27).
    if (bit(r.leaf1_ecx, 27)) {
        unsigned lo = 0, hi = 0;
        __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
        r.xcr0 = (static_cast<std::uint64_t>(hi) << 32) | lo;
    }
#endif
    return r;
}

bool speech_cpu_supported() { return speech_cpu_supported_from(probe_cpu_registers()); }

}  // namespace tinkerly::shell

/*
 * Resamples a finished recording by mapping each output index back to a fractional input position
 * and blending the two samples around it.
 */
#include "app/speech/samples.hpp"

#include <cmath>

namespace tinkerly::speech {

std::vector<float> resample_to_16k(std::vector<float> in, std::uint32_t rate) {
    if (rate == kEngineRate || in.empty()) return in;
    const std::size_t n = in.size();
    const double ratio = static_cast<double>(rate) / kEngineRate;
    const auto m = static_cast<std::size_t>(static_cast<double>(n) / ratio);
    std::vector<float> out(m);
    for (std::size_t i = 0; i < m; ++i) {
        double pos = static_cast<double>(i) * ratio;
        auto i0 = static_cast<std::size_t>(pos);
        // The last sample has no right neighbour and pairs with itself, so the end holds its
        // value.
        std::size_t i1 = i0 + 1 < n ? i0 + 1 : i0;
        auto frac = static_cast<float>(pos - std::trunc(pos));
        float step = (in[i1] - in[i0]) * frac;
        out[i] = step + in[i0];
    }
    return out;
}

}  // namespace tinkerly::speech

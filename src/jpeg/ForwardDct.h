// Forward DCT (the Arai–Agui–Nakajima factorisation in single precision) and
// quantization with the folded-in scale factors.
#pragma once

#include <cstdint>

namespace quorvane::jpeg {

// Transforms the row-major block in place. Afterwards element v·8 + u holds
// 8·a[v]·a[u]·F(v, u), the T.81 A.3.3 DCT scaled by the AAN factors.
void ForwardDct(float block[64]);

// Quantizes a transformed block: zigzag[k] = nearest integer (ties to even)
// to block[n]·multipliers[n], where n is the natural position of zig-zag
// index k. Throws the overflow error when a value does not fit 16 bits.
void QuantizeBlock(const float block[64], const float naturalMultipliers[64], std::int16_t zigzag[64]);

// ForwardDct followed by QuantizeBlock, with SIMD where the processor has it;
// the results are identical to the two reference functions above.
void TransformAndQuantize(float block[64], const float naturalMultipliers[64], std::int16_t zigzag[64]);

}  // namespace quorvane::jpeg

// ReconstructPicture: the encoder's coefficients handed to the coefficient
// decoder, so that a program that encodes a picture and goes on working with
// the decoded result need not decode the stream it has just made.
#include "imaging/CoefficientDecoder.h"
#include "jpeg/EncoderState.h"
#include "jpeg/cJpeg.h"

namespace quorvane {

bool cJpeg::ReconstructPicture(DibBitmap& pixels, VectorLevel level) {
    State& s = *state_;
    if (s.components.size() != 3) return false;
    for (const jpeg::Component& component : s.components)
        if (!component.sampled()) return false;
    const std::vector<jpeg::Component>& c = s.components;
    const std::optional<ChromaSize> chroma = ChromaSizeOf(c[0].h, c[0].v, c[1].h, c[1].v, c[2].h, c[2].v);
    if (!chroma) return false;

    CoefficientFrame frame;
    frame.width = s.width;
    frame.height = s.height;
    frame.chroma = *chroma;
    frame.order = CoefficientOrder::ZigZag;
    for (std::size_t c = 0; c < 3; ++c) {
        const jpeg::Component& from = s.components[c];
        CoefficientComponent& to = frame.components[c];
        to.blocksWide = from.blocksWide;
        to.blocksHigh = from.blocksHigh;
        to.quant = s.quant[from.quantTable].values.data();
        for (std::int32_t row = 0; row < from.blocksHigh; ++row)
            to.blockRows.push_back(from.coefficients.data() + std::size_t(row) * from.blocksWide * 64);
    }
    DecodeCoefficients(frame, pixels, s.releasesSampledRows, level);
    if (s.releasesSampledRows)  // what is left of them is garbage now
        for (jpeg::Component& component : s.components)
            component.coefficients = jpeg::CoefficientArray(), component.dcValues = jpeg::CoefficientArray();
    return true;
}

}  // namespace quorvane

// EncodeStream and SaveFile: optimised Huffman tables for the sampled
// coefficients, then the JFIF stream marker by marker (ITU-T T.81 Annex B).
#include <array>
#include <bit>
#include <cmath>
#include <string_view>

#include "jpeg/BitWriter.h"
#include "jpeg/EncoderState.h"
#include "jpeg/Huffman.h"
#include "jpeg/Latin1.h"
#include "platform/FileSystem.h"

namespace quorvane {
namespace {

using namespace jpeg;

constexpr std::string_view kCreditComment =
    "Quorvane baseline JPEG encoder, optimised Huffman tables\r\n"
    "Part of Quorvane, the MU Online interface builder\r\n"
    "Source kept in the Quorvane source tree, folder src/jpeg";

// Components grouped into scans: at most three per scan and at most ten
// blocks per MCU (T.81 B.2.3); a group of one is a non-interleaved scan.
std::vector<std::vector<int>> PlanScans(const std::vector<Component>& components) {
    std::vector<std::vector<int>> scans;
    const int count = static_cast<int>(components.size());
    for (int first = 0; first < count;) {
        std::vector<int> group;
        int blocks = 0;
        for (int i = first; i < count; ++i) {
            blocks += components[i].h * components[i].v;
            if (blocks > 10) {
                if (group.empty()) group.push_back(i);
                break;
            }
            group.push_back(i);
            if (group.size() == 3) break;
        }
        first = group.back() + 1;
        scans.push_back(std::move(group));
    }
    return scans;
}

// Visits the blocks of an interleaved scan in MCU order (T.81 A.2.3):
// visit(componentIndex, block), where block is nullptr for a dummy block
// (outside the image, coded as DC difference 0 and EOB).
template <class Visit>
void WalkInterleaved(const cJpeg::State& s, const std::vector<int>& scan, Visit&& visit) {
    const std::int64_t mcuColumns = (std::int64_t(s.width) + 8 * s.hMax - 1) / (8 * s.hMax);
    const std::int64_t mcuRows = (std::int64_t(s.height) + 8 * s.vMax - 1) / (8 * s.vMax);
    struct Walk {
        const Component* component;
        std::size_t rowBlocks, lastColumnBlocks, end;
        std::array<std::size_t, 4> position;  // in coefficients, one per block row of the MCU
    };
    std::vector<Walk> walks;
    for (int index : scan) {
        const Component& c = s.components[index];
        Walk w{&c, std::size_t(c.blocksWide), 0, c.coefficients.size(), {}};
        w.lastColumnBlocks = w.rowBlocks % c.h == 0 ? c.h : w.rowBlocks % c.h;
        for (int v = 0; v < c.v; ++v) w.position[v] = v * w.rowBlocks * 64;
        walks.push_back(w);
    }
    for (std::int64_t my = 0; my < mcuRows; ++my) {
        for (std::int64_t mx = 0; mx < mcuColumns; ++mx) {
            const bool lastColumn = mx == mcuColumns - 1;
            for (std::size_t i = 0; i < walks.size(); ++i) {
                Walk& w = walks[i];
                for (int v = 0; v < w.component->v; ++v)
                    for (int h = 1; h <= w.component->h; ++h) {
                        std::size_t& p = w.position[v];
                        if ((lastColumn && std::size_t(h) > w.lastColumnBlocks) || p >= w.end) {
                            visit(scan[i], nullptr);
                        } else {
                            visit(scan[i], w.component->coefficients.data() + p);
                            p += 64;
                        }
                    }
            }
        }
        for (Walk& w : walks)
            for (int v = 0; v < w.component->v; ++v) w.position[v] += (w.component->v - 1) * w.rowBlocks * 64;
    }
}

struct Tables {
    std::array<HuffmanTable, 4> dc, ac;
    std::uint64_t estimatedBytes = 0;
};

Tables OptimizeTables(const cJpeg::State& s, const std::vector<std::vector<int>>& scans) {
    for (const Component& c : s.components)
        if (!c.sampled()) throw SubscriptOutOfRangeError();

    const std::size_t n = s.components.size();
    std::vector<std::array<std::uint32_t, 12>> dcCounts(n);
    std::vector<std::uint32_t> dummyBlocks(n, 0);
    for (const std::vector<int>& scan : scans) {
        if (scan.size() == 1) {
            const Component& c = s.components[scan[0]];
            int predictor = 0;
            for (std::size_t b = 0; b < c.blockCount(); ++b) {
                const int dc = c.coefficients[b * 64];
                ++dcCounts[scan[0]][Category(dc - predictor)];
                predictor = dc;
            }
            continue;
        }
        std::array<int, 3> predictor{};
        WalkInterleaved(s, scan, [&](int index, const std::int16_t* block) {
            if (!block) {
                ++dcCounts[index][0];
                ++dummyBlocks[index];
                return;
            }
            ++dcCounts[index][Category(block[0] - predictor[index])];
            predictor[index] = block[0];
        });
    }

    Tables tables;
    std::uint64_t bits = 0;
    Frequencies frequencies{};
    for (int k = 0; k < 4; ++k) {
        bool usedDc = false, usedAc = false;
        for (std::size_t c = 0; c < n; ++c) {
            if (s.components[c].dcTable() == k) {
                usedDc = true;
                for (int symbol = 0; symbol < 12; ++symbol) frequencies[symbol] += dcCounts[c][symbol];
            }
        }
        if (usedDc) {
            const Frequencies counts = frequencies;
            OptimizeHuffman(frequencies, tables.dc[k]);
            ExpandHuffman(tables.dc[k], 11);
            for (int symbol = 0; symbol < 16; ++symbol)
                if (counts[symbol]) bits += std::uint64_t(counts[symbol]) * (tables.dc[k].length[symbol] + symbol);
        }
        for (std::size_t c = 0; c < n; ++c) {
            if (s.components[c].acTable() == k) {
                usedAc = true;
                for (int symbol = 0; symbol < 256; ++symbol) frequencies[symbol] += s.components[c].acCounts[symbol];
                // Every dummy block ends with an EOB too.
                frequencies[0x00] += dummyBlocks[c];
            }
        }
        if (usedAc) {
            const Frequencies counts = frequencies;
            OptimizeHuffman(frequencies, tables.ac[k]);
            ExpandHuffman(tables.ac[k], 255);
            for (int symbol = 0; symbol < 256; ++symbol)
                if (counts[symbol])
                    bits += std::uint64_t(counts[symbol]) * (tables.ac[k].length[symbol] + (symbol & 15));
        }
    }
    tables.estimatedBytes = (bits + 7) / 8;
    return tables;
}

// Codes one block (T.81 F.1.2): the DC difference, then runs of zeros and
// values, ZRL for every 16 zeros before a value, EOB after the last value.
void EncodeBlock(BitWriter& out, const std::int16_t* block, int& predictor, const HuffmanTable& dc,
                 const HuffmanTable& ac) {
    auto put = [&](const HuffmanTable& table, int symbol, int value, int size) {
        const int length = table.length[symbol];
        if (length == 0) throw NumberedError(1, "Bad Huffman Table");
        // The appended bits: the value, or value − 1 when negative (two's complement).
        const std::uint32_t extra = static_cast<std::uint32_t>(value < 0 ? value - 1 : value) & ((1u << size) - 1);
        out.Write((std::uint32_t(table.code[symbol]) << size) | extra, length + size);
    };
    const int diff = block[0] - predictor;
    predictor = block[0];
    const int dcSize = Category(diff);
    put(dc, dcSize, diff, dcSize);

    ForEachAcSymbol(block, [&](int symbol, int value, int size) { put(ac, symbol, value, size); });
}

class SegmentWriter {
public:
    explicit SegmentWriter(ByteBuffer& out) : out_(out) {}

    void Marker(std::uint8_t code) {
        out_.Put(0xFF);
        out_.Put(code);
    }
    // Starts a segment; End fills in its length.
    void Begin(std::uint8_t code) {
        Marker(code);
        start_ = out_.size();
        out_.Put16(0);
    }
    void End() {
        const std::size_t length = out_.size() - start_;
        out_[start_] = static_cast<std::uint8_t>(length >> 8);
        out_[start_ + 1] = static_cast<std::uint8_t>(length);
    }

private:
    ByteBuffer& out_;
    std::size_t start_ = 0;
};

void WriteJfifHeader(ByteBuffer& out) {
    static constexpr std::uint8_t kApp0[18] = {0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00,
                                               0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00};
    for (std::uint8_t byte : kApp0) out.Put(byte);
}

void WriteComment(ByteBuffer& out, std::string_view utf8) {
    if (utf8.empty()) return;
    const std::string text = ToLatin1(utf8);
    SegmentWriter segment(out);
    segment.Begin(0xFE);
    for (char c : text) out.Put(static_cast<std::uint8_t>(c));
    segment.End();
}

void WriteQuantTable(ByteBuffer& out, const QuantTable& table, int number) {
    for (std::int16_t value : table.values)
        if (value > 255) throw NumberedError(1, "Illegal precission in Quantization Table");
    SegmentWriter segment(out);
    segment.Begin(0xDB);
    out.Put(static_cast<std::uint8_t>(number));  // Pq = 0 (8-bit), Tq
    for (std::int16_t value : table.values) out.Put(static_cast<std::uint8_t>(value));
    segment.End();
}

void WriteFrameHeader(ByteBuffer& out, const cJpeg::State& s) {
    if (s.width > 0xFFFF || s.height > 0xFFFF) throw OverflowError();
    SegmentWriter segment(out);
    segment.Begin(0xC0);
    out.Put(static_cast<std::uint8_t>(s.precision));  // P
    out.Put16(static_cast<unsigned>(s.height));        // Y
    out.Put16(static_cast<unsigned>(s.width));         // X
    out.Put(static_cast<std::uint8_t>(s.components.size()));  // Nf
    for (const Component& c : s.components) {
        out.Put(static_cast<std::uint8_t>(c.id));                 // Ci
        out.Put(static_cast<std::uint8_t>(c.h * 16 + c.v));       // Hi, Vi
        out.Put(static_cast<std::uint8_t>(c.quantTable));         // Tqi
    }
    segment.End();
}

void WriteHuffmanTable(ByteBuffer& out, const HuffmanTable& table, int tableClassAndNumber) {
    SegmentWriter segment(out);
    segment.Begin(0xC4);
    out.Put(static_cast<std::uint8_t>(tableClassAndNumber));  // Tc, Th
    for (std::uint8_t count : table.bits) out.Put(count);
    for (std::uint8_t value : table.values) out.Put(value);
    segment.End();
}

void WriteScanHeader(ByteBuffer& out, const cJpeg::State& s, const std::vector<int>& scan) {
    SegmentWriter segment(out);
    segment.Begin(0xDA);
    out.Put(static_cast<std::uint8_t>(scan.size()));  // Ns
    for (int index : scan) {
        const Component& c = s.components[index];
        out.Put(static_cast<std::uint8_t>(c.id));                        // Csj
        out.Put(static_cast<std::uint8_t>(c.dcTable() * 16 + c.acTable()));  // Tdj, Taj
    }
    out.Put(0x00);  // Ss
    out.Put(0x3F);  // Se
    out.Put(0x00);  // Ah, Al
    segment.End();
}

void WriteScans(ByteBuffer& out, const cJpeg::State& s, const std::vector<std::vector<int>>& scans,
                const Tables& tables) {
    for (const std::vector<int>& scan : scans) {
        WriteScanHeader(out, s, scan);
        BitWriter bits(out);
        if (scan.size() == 1) {
            const Component& c = s.components[scan[0]];
            int predictor = 0;
            for (std::size_t b = 0; b < c.blockCount(); ++b)
                EncodeBlock(bits, c.coefficients.data() + b * 64, predictor, tables.dc[c.dcTable()],
                            tables.ac[c.acTable()]);
        } else {
            std::array<int, 3> predictor{};
            std::array<std::int16_t, 64> dummy{};
            WalkInterleaved(s, scan, [&](int index, const std::int16_t* block) {
                const Component& c = s.components[index];
                if (!block) {
                    dummy[0] = static_cast<std::int16_t>(predictor[index]);  // DC difference 0
                    block = dummy.data();
                }
                EncodeBlock(bits, block, predictor[index], tables.dc[c.dcTable()], tables.ac[c.acTable()]);
            });
        }
        bits.Flush();
    }
}

}  // namespace

std::vector<std::uint8_t> cJpeg::EncodeStream() const {
    const State& s = *state_;
    const std::vector<std::vector<int>> scans = PlanScans(s.components);
    const Tables tables = OptimizeTables(s, scans);

    // The estimate leaves out stuffed bytes; 30 % and 1000 bytes of margin
    // cover them and the headers.
    const double capacity = std::nearbyint(double(tables.estimatedBytes) * 1.3 + 1000.0 +
                                           double(CharacterCount(s.comment)));
    ByteBuffer out(static_cast<std::size_t>(capacity) + 1);

    SegmentWriter(out).Marker(0xD8);  // SOI
    WriteJfifHeader(out);
    WriteComment(out, s.comment);
    WriteComment(out, kCreditComment);
    WriteQuantTable(out, s.quant[0], 0);
    if (s.components.size() > 1) WriteQuantTable(out, s.quant[1], 1);
    WriteFrameHeader(out, s);
    WriteHuffmanTable(out, tables.dc[0], 0x00);
    WriteHuffmanTable(out, tables.ac[0], 0x10);
    if (s.components.size() > 1) {
        WriteHuffmanTable(out, tables.dc[1], 0x01);
        WriteHuffmanTable(out, tables.ac[1], 0x11);
    }
    WriteScans(out, s, scans, tables);
    SegmentWriter(out).Marker(0xD9);  // EOI
    return out.Take();
}

std::vector<std::uint8_t> EncodeJpeg(const DibBitmap& bitmap, int quality, std::string_view comment) {
    DrawingSurface surface;
    surface.SelectBitmap(const_cast<DibBitmap*>(&bitmap));
    cJpeg encoder;
    encoder.SetQuality(quality);
    encoder.SetComment(comment);
    if (encoder.SampleHDC(&surface, bitmap.width(), bitmap.height(), 0, 0) != cJpeg::kSampled)
        throw NumberedError(kErrorSubscriptOutOfRange, "the picture could not be sampled");
    return encoder.EncodeStream();
}

std::int32_t cJpeg::SaveFile(const std::filesystem::path& FileName) {
    if (FileName.empty()) return kNoFileName;
    std::error_code error;
    const auto status = std::filesystem::status(FileName, error);
    if (std::filesystem::is_directory(status)) throw FileError(FileName, "is a folder");
    if (std::filesystem::exists(status)) return kFileExists;
    const std::vector<std::uint8_t> stream = EncodeStream();
    return WriteNewFile(FileName, stream) ? kSaved : kFileExists;
}

}  // namespace quorvane

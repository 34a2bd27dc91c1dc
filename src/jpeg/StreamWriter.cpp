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
#include "platform/ParallelFor.h"

namespace quorvane {
namespace {

using namespace jpeg;

// Kept: the second comment of every JPEG we write, CR LF and all; a changed
// byte changes every game file a run writes.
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

// The blocks of one scan in coding order (T.81 A.2.3), cut into units that
// can be walked independently: MCU rows of an interleaved scan, block rows of
// a single-component one. Walk(first, end, visit) calls visit(component,
// block) for every block of units [first, end), with the block's number in
// its component (raster order), or kDummyBlock for a dummy block (outside
// the image: DC difference 0 and EOB).
constexpr std::ptrdiff_t kDummyBlock = -1;

class ScanWalk {
public:
    ScanWalk(const cJpeg::State& s, const std::vector<int>& scan) : s_(s), scan_(scan) {
        if (scan.size() == 1) {
            units_ = s.components[scan[0]].blocksHigh;
            return;
        }
        mcuColumns_ = (std::int64_t(s.width) + 8 * s.hMax - 1) / (8 * s.hMax);
        mcuRows_ = (std::int64_t(s.height) + 8 * s.vMax - 1) / (8 * s.vMax);
        units_ = mcuRows_;
        for (int index : scan) {
            const Component& c = s.components[index];
            Geometry g{&c, std::size_t(c.blocksWide), 0, c.blockCount()};
            g.lastColumnBlocks = g.rowBlocks % c.h == 0 ? c.h : g.rowBlocks % c.h;
            // Rows can start anywhere only when each MCU row uses exactly one
            // row of blocks per block row of the MCU; otherwise walk it whole.
            if (std::size_t(mcuColumns_ - 1) * c.h + g.lastColumnBlocks != g.rowBlocks) units_ = 1;
            geometry_.push_back(g);
        }
    }

    std::int64_t Units() const { return units_; }
    std::int64_t McuColumns() const { return mcuColumns_; }
    // Whether an interleaved scan is walked by MCU rows; block (row, column)
    // of a component is then a dummy exactly when it lies outside the
    // component's blocks.
    bool InterleavedByMcuRows() const { return scan_.size() > 1 && units_ == mcuRows_; }

    // The DC predictor of a component when the walk starts at `first`: the DC
    // of the last real block coded before it.
    int PredictorBefore(int index, std::int64_t first) const {
        const Component& c = s_.components[index];
        if (first == 0) return 0;
        const std::size_t blocksBefore = std::size_t(first) * (scan_.size() == 1 ? 1 : c.v) * c.blocksWide;
        return c.coefficients[(blocksBefore - 1) * 64];
    }

    template <class Visit>
    void Walk(std::int64_t first, std::int64_t end, Visit&& visit) const {
        if (scan_.size() == 1) {
            const Component& c = s_.components[scan_[0]];
            for (std::size_t b = std::size_t(first) * c.blocksWide; b < std::size_t(end) * c.blocksWide; ++b)
                visit(scan_[0], std::ptrdiff_t(b));
            return;
        }
        // A scan that cannot be cut is one unit: all its MCU rows.
        const std::int64_t lastRow = units_ == 1 ? mcuRows_ : end;
        std::vector<std::array<std::size_t, 4>> position(geometry_.size());
        for (std::size_t i = 0; i < geometry_.size(); ++i)
            for (int v = 0; v < geometry_[i].component->v; ++v)
                position[i][v] = (std::size_t(first) * geometry_[i].component->v + v) * geometry_[i].rowBlocks;
        for (std::int64_t my = first; my < lastRow; ++my) {
            for (std::int64_t mx = 0; mx < mcuColumns_; ++mx) {
                const bool lastColumn = mx == mcuColumns_ - 1;
                for (std::size_t i = 0; i < geometry_.size(); ++i) {
                    const Geometry& g = geometry_[i];
                    for (int v = 0; v < g.component->v; ++v)
                        for (int h = 1; h <= g.component->h; ++h) {
                            std::size_t& p = position[i][v];
                            if ((lastColumn && std::size_t(h) > g.lastColumnBlocks) || p >= g.end) {
                                visit(scan_[i], kDummyBlock);
                            } else {
                                visit(scan_[i], std::ptrdiff_t(p));
                                ++p;
                            }
                        }
                }
            }
            for (std::size_t i = 0; i < geometry_.size(); ++i)
                for (int v = 0; v < geometry_[i].component->v; ++v)
                    position[i][v] += (geometry_[i].component->v - 1) * geometry_[i].rowBlocks;
        }
    }

private:
    struct Geometry {
        const Component* component;
        std::size_t rowBlocks, lastColumnBlocks, end;  // in blocks
    };
    const cJpeg::State& s_;
    const std::vector<int>& scan_;
    std::vector<Geometry> geometry_;
    std::int64_t mcuColumns_ = 0, mcuRows_ = 0, units_ = 0;
};

// Enough blocks per part to pay for a thread.
constexpr long kUnitsPerPart = 8;

struct Tables {
    std::array<HuffmanTable, 4> dc, ac;
    std::uint64_t estimatedBytes = 0;
};

struct DcCounts {
    explicit DcCounts(std::size_t components) : dc(components), dummies(components, 0) {}
    std::vector<std::array<std::uint32_t, 12>> dc;
    std::vector<std::uint32_t> dummies;
};

// The DC categories of MCU rows [first, end) of an interleaved scan walked
// by MCU rows, read straight from the DC values: the coding order of
// ScanWalk::Walk without its general bookkeeping, which costs more than the
// counting here.
void CountDcByMcuRows(const cJpeg::State& s, const ScanWalk& walk, const std::vector<int>& scan, long first,
                      long end, std::array<int, 3>& predictor, DcCounts& counts) {
    struct Member {
        const std::int16_t* dc;
        std::int32_t h, v, blocksWide, blocksHigh;
        std::array<std::uint32_t, 12>* categories;
        std::uint32_t* dummies;
        int predictor;
    };
    std::array<Member, 3> members{};
    const std::size_t count = scan.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Component& c = s.components[scan[i]];
        members[i] = {c.dcValues.data(), c.h, c.v, c.blocksWide, c.blocksHigh, &counts.dc[scan[i]],
                      &counts.dummies[scan[i]], predictor[scan[i]]};
    }
    const std::int64_t columns = walk.McuColumns();
    for (std::int64_t my = first; my < end; ++my)
        for (std::int64_t mx = 0; mx < columns; ++mx)
            for (std::size_t i = 0; i < count; ++i) {
                Member& m = members[i];
                for (std::int32_t v = 0; v < m.v; ++v) {
                    const std::int64_t row = my * m.v + v;
                    for (std::int32_t h = 0; h < m.h; ++h) {
                        const std::int64_t column = mx * m.h + h;
                        if (row >= m.blocksHigh || column >= m.blocksWide) {
                            ++(*m.categories)[0];
                            ++*m.dummies;
                            continue;
                        }
                        const int dc = m.dc[row * m.blocksWide + column];
                        ++(*m.categories)[Category(dc - m.predictor)];
                        m.predictor = dc;
                    }
                }
            }
}

Tables OptimizeTables(const cJpeg::State& s, const std::vector<std::vector<int>>& scans) {
    for (const Component& c : s.components)
        if (!c.sampled()) throw SubscriptOutOfRangeError();

    const std::size_t n = s.components.size();
    std::vector<std::array<std::uint32_t, 12>> dcCounts(n);
    std::vector<std::uint32_t> dummyBlocks(n, 0);
    for (const std::vector<int>& scan : scans) {
        const ScanWalk walk(s, scan);
        std::vector<DcCounts> parts(ParallelParts(), DcCounts(n));
        ParallelFor(walk.Units(), kUnitsPerPart, [&](long first, long end, int part) {
            DcCounts counts(n);
            std::array<int, 3> predictor{};
            std::array<const std::int16_t*, 3> dcValues{};
            for (int index : scan) {
                predictor[index] = walk.PredictorBefore(index, first);
                dcValues[index] = s.components[index].dcValues.data();
            }
            if (walk.InterleavedByMcuRows()) {
                CountDcByMcuRows(s, walk, scan, first, end, predictor, counts);
                parts[part] = std::move(counts);
                return;
            }
            walk.Walk(first, end, [&](int index, std::ptrdiff_t block) {
                if (block == kDummyBlock) {
                    ++counts.dc[index][0];
                    ++counts.dummies[index];
                    return;
                }
                const int dc = dcValues[index][block];
                ++counts.dc[index][Category(dc - predictor[index])];
                predictor[index] = dc;
            });
            parts[part] = std::move(counts);  // counted locally, away from the other parts' cache lines
        });
        for (const DcCounts& counts : parts)
            for (std::size_t c = 0; c < n; ++c) {
                for (int symbol = 0; symbol < 12; ++symbol) dcCounts[c][symbol] += counts.dc[c][symbol];
                dummyBlocks[c] += counts.dummies[c];
            }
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
template <class Sink>
void EncodeBlock(Sink& out, const std::int16_t* block, int& predictor, const HuffmanTable& dc,
                 const HuffmanTable& ac) {
    // Inlined: a call per symbol would cost more than the symbol's coding.
    auto put = [&](const HuffmanTable& table, int symbol, int value, int size) __attribute__((always_inline)) {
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

    ForEachAcSymbol(block, [&](int symbol, int value, int size) __attribute__((always_inline)) {
        put(ac, symbol, value, size);
    });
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
        // Kept: "precission", misspelt: the text is part of the error callers see and report.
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
        // Parts of the scan are coded side by side into plain bit strings;
        // byte stuffing depends on the byte boundaries of the whole scan, so
        // it happens as the parts are joined, in order.
        const ScanWalk walk(s, scan);
        std::vector<RawBits> parts(ParallelParts());
        ParallelFor(walk.Units(), kUnitsPerPart, [&](long first, long end, int part) {
            // Coded into a local writer and moved out at the end: the parts'
            // writers side by side in one array would share cache lines.
            RawBits bits;
            // This part's share of the estimated stream, and a tenth more.
            const std::uint64_t share = tables.estimatedBytes * std::uint64_t(end - first) / std::uint64_t(walk.Units());
            bits.Reserve(static_cast<std::size_t>(share + share / 10 + 64));
            // Each component's blocks and tables, looked up once.
            struct Coding {
                const std::int16_t* blocks;
                const HuffmanTable *dc, *ac;
                int predictor;
            };
            std::array<Coding, 3> coding{};
            for (int index : scan) {
                const Component& c = s.components[index];
                coding[index] = {c.coefficients.data(), &tables.dc[c.dcTable()], &tables.ac[c.acTable()],
                                 walk.PredictorBefore(index, first)};
            }
            std::array<std::int16_t, 64> dummy{};
            walk.Walk(first, end, [&](int index, std::ptrdiff_t number) {
                Coding& c = coding[index];
                const std::int16_t* block = dummy.data();
                if (number != kDummyBlock)
                    block = c.blocks + number * 64;
                else
                    dummy[0] = static_cast<std::int16_t>(c.predictor);  // DC difference 0
                EncodeBlock(bits, block, c.predictor, *c.dc, *c.ac);
            });
            parts[part] = std::move(bits);
        });
        BitWriter bits(out);
        for (RawBits& part : parts) {
            part.AppendTo(bits);
            part = RawBits();  // its memory, before the next part grows the stream further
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

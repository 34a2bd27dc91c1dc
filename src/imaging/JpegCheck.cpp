#include "imaging/JpegCheck.h"

#include "imaging/PictureLimits.h"

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>
#include <vector>

namespace quorvane {
namespace {

struct Damage {
    std::string what;
};

struct HuffmanTable {
    bool present = false;
    // Canonical decoding (T.81 F.2.2.3): per code length the largest code,
    // and the offset from a code to its symbol's index.
    std::array<std::int32_t, 18> maxCode{};
    std::array<std::int32_t, 17> valueOffset{};
    std::vector<std::uint8_t> symbols;
    // For every 8-bit prefix of the data: the length (high byte) and symbol
    // (low byte) that the canonical decoding finds within those 8 bits; 0
    // where it needs more bits or finds no symbol.
    std::array<std::uint16_t, 256> lookahead{};
};

// Fills the lookahead table by running the canonical decoding on each 8-bit
// prefix, so that both ways of decoding agree for any table, even a damaged one.
void BuildLookahead(HuffmanTable& table) {
    for (int prefix = 0; prefix < 256; ++prefix)
        for (int length = 1; length <= 8; ++length) {
            const std::int32_t code = prefix >> (8 - length);
            if (code > table.maxCode[length]) continue;
            const std::int64_t index = std::int64_t(code) + table.valueOffset[length];
            if (index >= 0 && index < std::int64_t(table.symbols.size()))
                table.lookahead[prefix] = static_cast<std::uint16_t>(length << 8 | table.symbols[std::size_t(index)]);
            break;
        }
}

struct Component {
    int id = 0, h = 1, v = 1;
    int blocksWide = 0, blocksHigh = 0;  // of the component's own plane
    std::vector<std::uint64_t> nonZero;  // per block: which coefficients a progressive scan has made non-zero
};

// Reads entropy-coded bits: stuffed zero bytes removed, stopping at a marker.
class BitReader {
public:
    BitReader(std::span<const std::uint8_t> data, std::size_t position) : data_(data), position_(position) {}

    // The common cases are inlined into the block loop, the rest is not:
    // a call per symbol would cost as much as the symbol's decoding.
    [[gnu::always_inline]] int Bit() {
        if (count_ == 0) Fill();
        --count_;
        return (buffer_ >> count_) & 1;
    }
    [[gnu::always_inline]] int Bits(int n) {
        if (count_ < n) FillAhead();
        if (count_ >= n) [[likely]] {
            count_ -= n;
            return static_cast<int>((buffer_ >> count_) & ((std::uint64_t(1) << n) - 1));
        }
        return BitsOneByOne(n);
    }
    [[gnu::always_inline]] int Decode(const HuffmanTable& table) {
        if (count_ < 8) FillAhead();
        if (count_ >= 8) [[likely]] {
            // Zero for a table the file does not define, as for a long code.
            const std::uint16_t entry = table.lookahead[(buffer_ >> (count_ - 8)) & 0xFF];
            if (entry) [[likely]] {
                count_ -= entry >> 8;
                return entry & 0xFF;
            }
        }
        return DecodeBitByBit(table);
    }

    // The data's last bits.
    [[gnu::noinline]] int BitsOneByOne(int n) {
        int value = 0;
        for (int i = 0; i < n; ++i) value = value << 1 | Bit();
        return value;
    }
    // A code longer than 8 bits, none at all, or the data's last bits.
    [[gnu::noinline]] int DecodeBitByBit(const HuffmanTable& table) {
        if (!table.present) throw Damage{"a scan uses a Huffman table the file does not define"};
        std::int32_t code = Bit();
        for (int length = 1; length <= 16; ++length) {
            if (code <= table.maxCode[length]) {
                const std::size_t index = static_cast<std::size_t>(code + table.valueOffset[length]);
                if (index >= table.symbols.size()) break;
                return table.symbols[index];
            }
            code = code << 1 | Bit();
        }
        throw Damage{"the scan data holds a code that no Huffman table has"};
    }
    // After a restart interval or a scan: the padding bits are dropped, and
    // the data must stand at a marker now.
    int ExpectMarker() {
        // Whole bytes read ahead are data beyond the last block, unless the
        // only one is the file's last byte: the file then ends where a
        // marker should stand.
        if (count_ >= 8)
            throw Damage{count_ < 16 && lastByteStart_ + 1 >= data_.size() ? "the file ends inside its picture data"
                                                                          : "the scan data runs on past the picture's last block"};
        count_ = 0;
        if (position_ + 1 >= data_.size()) throw Damage{"the file ends inside its picture data"};
        if (data_[position_] != 0xFF || data_[position_ + 1] == 0x00)
            throw Damage{"the scan data runs on past the picture's last block"};
        std::size_t p = position_;
        while (p < data_.size() && data_[p] == 0xFF) ++p;  // fill bytes
        if (p >= data_.size()) throw Damage{"the file ends inside its picture data"};
        position_ = p + 1;
        return data_[p];
    }
    std::size_t Position() const { return position_; }

private:
    // Puts the next data byte into the buffer (a stuffed 0xFF 0x00 as 0xFF);
    // false, taking nothing, at a marker or the end of the file.
    bool TakeByte() {
        if (position_ >= data_.size()) return false;
        const std::uint8_t byte = data_[position_];
        const bool stuffed = byte == 0xFF;  // followed by 0x00, or else a marker
        if (stuffed && (position_ + 1 >= data_.size() || data_[position_ + 1] != 0x00)) return false;
        lastByteStart_ = position_;
        position_ += stuffed ? 2 : 1;
        buffer_ = buffer_ << 8 | byte;
        count_ += 8;
        return true;
    }

    // One more byte, which the reader needs.
    void Fill() {
        if (TakeByte()) return;
        throw Damage{position_ + 1 >= data_.size() ? "the file ends inside its picture data"
                                                   : "the picture data stops before its last block"};
    }

    // Whole bytes ahead while there is room, stopping quietly at a marker or
    // the end (where Fill reports it if the bits are needed).
    void FillAhead() {
        while (count_ <= 56 && TakeByte()) {
        }
    }

    std::span<const std::uint8_t> data_;
    std::size_t position_;
    std::uint64_t buffer_ = 0;
    int count_ = 0;  // unread bits at the bottom of buffer_
    std::size_t lastByteStart_ = 0;  // where the last byte put in buffer_ starts in the data
};

class Checker {
public:
    explicit Checker(std::span<const std::uint8_t> jpeg) : data_(jpeg) {}

    // False when the file uses a coding this check does not cover.
    bool Run() {
        if (data_.size() < 4 || data_[0] != 0xFF || data_[1] != 0xD8) throw Damage{"it does not start as a JPEG file"};
        std::size_t p = 2;
        for (;;) {
            // The next marker; stray bytes between segments are tolerated.
            while (p < data_.size() && data_[p] != 0xFF) ++p;
            while (p < data_.size() && data_[p] == 0xFF) ++p;
            if (p >= data_.size()) throw Damage{"the file ends before its end marker"};
            const int marker = data_[p++];
            if (marker == 0xD9) {
                if (!sawScan_) throw Damage{"the file holds no picture data"};
                return true;
            }
            if (marker >= 0xD0 && marker <= 0xD7) continue;  // a stray restart marker carries nothing
            if (p + 2 > data_.size()) throw Damage{"the file ends inside a header segment"};
            const std::size_t length = std::size_t(data_[p]) << 8 | data_[p + 1];
            if (length < 2 || p + length > data_.size()) throw Damage{"the file ends inside a header segment"};
            const std::span<const std::uint8_t> segment = data_.subspan(p + 2, length - 2);
            const std::size_t next = p + length;
            switch (marker) {
            case 0xC0: case 0xC1: case 0xC2:
                if (!ReadFrame(segment, marker == 0xC2)) return false;
                break;
            case 0xC4: ReadHuffmanTables(segment); break;
            case 0xDD:
                if (segment.size() < 2) throw Damage{"a restart interval segment is too short"};
                restartInterval_ = segment[0] << 8 | segment[1];
                break;
            case 0xDA: {
                p = Scan(segment, next);
                continue;
            }
            default:
                // Other frame types (arithmetic, lossless, hierarchical) are not checked here.
                if ((marker >= 0xC3 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)) return false;
                break;
            }
            p = next;
        }
    }

private:
    bool ReadFrame(std::span<const std::uint8_t> s, bool progressive) {
        if (s.size() < 6) throw Damage{"the frame header is too short"};
        if (s[0] != 8) return false;  // 12-bit samples: not ours to check
        height_ = s[1] << 8 | s[2];
        width_ = s[3] << 8 | s[4];
        const int count = s[5];
        if (height_ == 0) return false;  // the height comes later (DNL)
        // Too large a picture is the decoder's to refuse, before anything is allocated for it.
        if (width_ > kMaxPictureSide || height_ > kMaxPictureSide || std::int64_t(width_) * height_ > kMaxPicturePixels)
            return false;
        if (width_ == 0 || count == 0 || s.size() < 6 + 3 * std::size_t(count))
            throw Damage{"the frame header is damaged"};
        progressive_ = progressive;
        components_.clear();
        for (int i = 0; i < count; ++i) {
            Component c;
            c.id = s[6 + 3 * i];
            c.h = s[7 + 3 * i] >> 4;
            c.v = s[7 + 3 * i] & 15;
            if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4) throw Damage{"the frame header is damaged"};
            components_.push_back(c);
        }
        hMax_ = vMax_ = 1;
        for (const Component& c : components_) hMax_ = std::max(hMax_, c.h), vMax_ = std::max(vMax_, c.v);
        mcusWide_ = (width_ + 8 * hMax_ - 1) / (8 * hMax_);
        mcusHigh_ = (height_ + 8 * vMax_ - 1) / (8 * vMax_);
        for (Component& c : components_) {
            c.blocksWide = ((width_ * c.h + hMax_ - 1) / hMax_ + 7) / 8;
            c.blocksHigh = ((height_ * c.v + vMax_ - 1) / vMax_ + 7) / 8;
            if (progressive_) c.nonZero.assign(std::size_t(mcusWide_ * c.h) * std::size_t(mcusHigh_ * c.v), 0);
        }
        return true;
    }

    void ReadHuffmanTables(std::span<const std::uint8_t> s) {
        std::size_t p = 0;
        while (p < s.size()) {
            if (p + 17 > s.size()) throw Damage{"a Huffman table segment is damaged"};
            const int tableClass = s[p] >> 4, id = s[p] & 15;
            if (tableClass > 1 || id > 3) throw Damage{"a Huffman table segment is damaged"};
            HuffmanTable& t = tables_[tableClass][id];
            t = HuffmanTable{};
            std::size_t total = 0;
            for (int i = 0; i < 16; ++i) total += s[p + 1 + i];
            if (p + 17 + total > s.size()) throw Damage{"a Huffman table segment is damaged"};
            std::int32_t code = 0;
            std::size_t index = 0;
            t.maxCode.fill(-1);
            for (int length = 1; length <= 16; ++length) {
                const int n = s[p + length];
                t.valueOffset[length] = static_cast<std::int32_t>(index) - code;
                code += n;
                index += n;
                t.maxCode[length] = n ? code - 1 : -1;
                code <<= 1;
            }
            t.symbols.assign(s.begin() + static_cast<std::ptrdiff_t>(p + 17),
                             s.begin() + static_cast<std::ptrdiff_t>(p + 17 + total));
            t.present = true;
            BuildLookahead(t);
            p += 17 + total;
        }
    }

    // Checks one scan's data from `p`; returns where the data ended (at a marker).
    std::size_t Scan(std::span<const std::uint8_t> s, std::size_t p) {
        if (components_.empty()) throw Damage{"a scan comes before the frame header"};
        if (s.empty() || s.size() < 1 + 2 * std::size_t(s[0]) + 3) throw Damage{"a scan header is damaged"};
        const int count = s[0];
        if (count < 1 || count > 4) throw Damage{"a scan header is damaged"};  // T.81 B.2.3: one to four components
        std::vector<int> members;
        std::vector<const HuffmanTable*> dc, ac;
        for (int i = 0; i < count; ++i) {
            const int id = s[1 + 2 * i];
            const auto found = std::find_if(components_.begin(), components_.end(), [&](const Component& c) { return c.id == id; });
            if (found == components_.end()) throw Damage{"a scan names a component the frame does not have"};
            members.push_back(static_cast<int>(found - components_.begin()));
            dc.push_back(&tables_[0][(s[2 + 2 * i] >> 4) & 3]);
            ac.push_back(&tables_[1][s[2 + 2 * i] & 3]);
        }
        const int ss = s[1 + 2 * count], se = s[2 + 2 * count], ah = s[3 + 2 * count] >> 4;
        if (!progressive_) {
            if (ss != 0 || se != 63) throw Damage{"a scan header is damaged"};
        } else if (ss > se || se > 63 || (ss == 0 && se != 0) || (ss > 0 && count != 1)) {
            throw Damage{"a scan header is damaged"};
        }
        sawScan_ = true;

        BitReader bits(data_, p);
        eobRun_ = 0;
        const bool interleaved = count > 1;
        const Component& single = components_[members[0]];
        const long units = interleaved ? long(mcusWide_) * mcusHigh_ : long(single.blocksWide) * single.blocksHigh;
        for (long unit = 0; unit < units; ++unit) {
            if (restartInterval_ && unit > 0 && unit % restartInterval_ == 0) {
                const int marker = bits.ExpectMarker();
                if (marker < 0xD0 || marker > 0xD7) throw Damage{"the picture data stops before its last block"};
                bits = BitReader(data_, bits.Position());
                eobRun_ = 0;
            }
            if (interleaved) {
                const long row = unit / mcusWide_, column = unit % mcusWide_;
                for (std::size_t m = 0; m < members.size(); ++m) {
                    const Component& c = components_[members[m]];
                    for (int by = 0; by < c.v; ++by)
                        for (int bx = 0; bx < c.h; ++bx)
                            Block(bits, members[m], (row * c.v + by) * mcusWide_ * c.h + column * c.h + bx, *dc[m], *ac[m],
                                  ss, se, ah);
                }
            } else {
                // A single component's blocks in its own raster order.
                const long row = unit / single.blocksWide, column = unit % single.blocksWide;
                Block(bits, members[0], row * mcusWide_ * single.h + column, *dc[0], *ac[0], ss, se, ah);
            }
        }
        bits.ExpectMarker();
        return bits.Position() - 2;  // back to the marker's 0xFF
    }

    void Block(BitReader& bits, int component, long block, const HuffmanTable& dc, const HuffmanTable& ac, int ss,
               int se, int ah) {
        if (!progressive_) {
            Receive(bits, bits.Decode(dc), 11);
            int k = 1;
            while (k < 64) {
                const int rs = bits.Decode(ac), r = rs >> 4, size = rs & 15;
                if (size == 0) {
                    if (r != 15) return;
                    k += 16;
                } else {
                    k += r;
                    if (k > 63) throw Damage{"the scan data holds a coefficient past its block"};
                    Receive(bits, size, 10);
                    ++k;
                }
            }
            if (k > 64) throw Damage{"the scan data holds a coefficient past its block"};
            return;
        }
        std::uint64_t& nonZero = components_[component].nonZero.at(static_cast<std::size_t>(block));
        if (ss == 0) {  // DC: a difference first, one bit a refinement
            if (ah == 0) Receive(bits, bits.Decode(dc), 11);
            else bits.Bit();
            return;
        }
        if (ah == 0) {  // AC, first pass
            if (eobRun_ > 0) {
                --eobRun_;
                return;
            }
            for (int k = ss; k <= se;) {
                const int rs = bits.Decode(ac), r = rs >> 4, size = rs & 15;
                if (size == 0) {
                    if (r < 15) {
                        eobRun_ = (1 << r) - 1 + (r ? bits.Bits(r) : 0);
                        return;
                    }
                    k += 16;
                    continue;
                }
                k += r;
                if (k > se) throw Damage{"the scan data holds a coefficient past its band"};
                Receive(bits, size, 10);
                nonZero |= std::uint64_t(1) << k;
                ++k;
            }
            return;
        }
        // AC refinement (T.81 G.1.2.3): correction bits for the coefficients
        // already non-zero, new coefficients of size one.
        int k = ss;
        if (eobRun_ == 0) {
            for (; k <= se;) {
                const int rs = bits.Decode(ac);
                int r = rs >> 4;
                const int size = rs & 15;
                if (size != 0 && size != 1) throw Damage{"the scan data holds an invalid refinement"};
                if (size == 0 && r < 15) {
                    eobRun_ = (1 << r) + (r ? bits.Bits(r) : 0);
                    break;
                }
                if (size) bits.Bit();
                // Skip r zero coefficients (refining the non-zero ones met on the way).
                for (; k <= se; ++k) {
                    if (nonZero >> k & 1) {
                        bits.Bit();
                    } else {
                        if (r == 0) break;
                        --r;
                    }
                }
                if (k > se) {
                    if (size) throw Damage{"the scan data holds a coefficient past its band"};
                    break;
                }
                if (size) nonZero |= std::uint64_t(1) << k;
                ++k;
            }
        }
        if (eobRun_ > 0) {
            for (; k <= se; ++k)
                if (nonZero >> k & 1) bits.Bit();
            --eobRun_;
        }
    }

    static void Receive(BitReader& bits, int size, int largest) {
        if (size > largest) throw Damage{"the scan data holds a value too large for 8-bit samples"};
        bits.Bits(size);
    }

    std::span<const std::uint8_t> data_;
    std::array<std::array<HuffmanTable, 4>, 2> tables_{};
    std::vector<Component> components_;
    int width_ = 0, height_ = 0, hMax_ = 1, vMax_ = 1, mcusWide_ = 0, mcusHigh_ = 0;
    int restartInterval_ = 0;
    bool progressive_ = false, sawScan_ = false;
    int eobRun_ = 0;
};

}  // namespace

std::string FindJpegDamage(std::span<const std::uint8_t> jpeg) {
    try {
        Checker(jpeg).Run();
        return {};
    } catch (const Damage& damage) {
        return damage.what;
    } catch (const std::out_of_range&) {
        return "the scan data does not fit the frame";
    }
}

}  // namespace quorvane

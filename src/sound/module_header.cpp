/*
 * Pulls module titles and sample or instrument names out of raw file bytes for Amiga,
 * ScreamTracker 3 and extended modules. A small Reader wraps the byte span and turns every read
 * into an optional that is empty when the field would run past the end. Each parser stops at the
 * first missing field and returns what it has gathered so far. Amiga modules use fixed offsets,
 * S3M follows 16-byte paragraph pointers placed after the order list, and XM walks the pattern and
 * instrument blocks by their stated sizes to reach each instrument header.
 */
#include "sound/module_header.h"

#include <cstring>

namespace {

// Reads little-endian numbers and text fields, refusing anything past the end of the bytes.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : Bytes(bytes) {}

    // The check is written as length <= size - at after at <= size, so at + length is never formed
    // and cannot overflow. With 10 bytes, at 8 and length 2 pass, while at 8 and length 3 fail.
    bool Has(std::size_t at, std::size_t length) const {
        return at <= Bytes.size() && length <= Bytes.size() - at;
    }

    std::optional<std::uint32_t> U8(std::size_t at) const { return Le(at, 1); }
    std::optional<std::uint32_t> U16(std::size_t at) const { return Le(at, 2); }
    std::optional<std::uint32_t> U32(std::size_t at) const { return Le(at, 4); }

    // The field's bytes up to its first NUL.
    std::optional<std::string> Text(std::size_t at, std::size_t length) const {
        if (!Has(at, length))
            return std::nullopt;
        const auto* begin = reinterpret_cast<const char*>(Bytes.data() + at);
        // strnlen stops at the first NUL or after `length` bytes, so a field that fills its whole
        // width with no NUL gives back all of its bytes.
        return std::string(begin, ::strnlen(begin, length));
    }

    bool Matches(std::size_t at, const char* signature) const {
        const std::size_t length = std::strlen(signature);
        // Only the signature's characters are compared, not its terminating NUL.
        return Has(at, length) && std::memcmp(Bytes.data() + at, signature, length) == 0;
    }

private:
    std::optional<std::uint32_t> Le(std::size_t at, std::size_t length) const {
        if (!Has(at, length))
            return std::nullopt;
        std::uint32_t value = 0;
        // Builds the value from the last byte down, so the byte at `at` ends up lowest: the bytes
        // 34 12 give 0x1234.
        for (std::size_t i = length; i-- > 0;)
            value = (value << 8) | Bytes[at + i];
        return value;
    }

    std::span<const std::uint8_t> Bytes;
};

} // namespace

std::optional<ModuleHeaderText> ReadModHeaderText(std::span<const std::uint8_t> file,
                                                  int sampleCount) {
    const Reader reader(file);
    auto title = reader.Text(0, 20);
    if (!title)
        return std::nullopt;
    ModuleHeaderText text{std::move(*title), {}};
    for (int i = 0; i < sampleCount; ++i) {
        // Each sample record is 30 bytes long starting at 20, with the name in its first 22 bytes;
        // sample 1's name is at 50.
        auto name = reader.Text(20 + 30 * static_cast<std::size_t>(i), 22);
        if (!name)
            break;
        text.names.push_back(std::move(*name));
    }
    return text;
}

std::optional<ModuleHeaderText> ReadS3mHeaderText(std::span<const std::uint8_t> file) {
    const Reader reader(file);
    if (!reader.Matches(44, "SCRM"))
        return std::nullopt;
    // Dereferencing without a check holds here: matching the signature at 44..47 proves the file
    // has at least 48 bytes, which covers the 28-byte title.
    ModuleHeaderText text{*reader.Text(0, 28), {}};
    const auto orders = reader.U16(32);
    const auto samples = reader.U16(34);
    if (!orders || !samples)
        return text;
    // The instrument parapointers follow the 0x60-byte header and one byte per order; 16 orders
    // put them at 0x70.
    const std::size_t pointers = 0x60 + *orders;
    for (std::size_t i = 0; i < *samples; ++i) {
        const auto paragraph = reader.U16(pointers + 2 * i);
        if (!paragraph)
            break;
        // A parapointer counts 16-byte paragraphs from the start of the file, and the name sits 48
        // bytes into the header, so paragraph 5 gives offset 128.
        auto name = reader.Text(std::size_t{*paragraph} * 16 + 48, 28);
        if (!name)
            break;
        text.names.push_back(std::move(*name));
    }
    return text;
}

std::optional<ModuleHeaderText> ReadXmHeaderText(std::span<const std::uint8_t> file) {
    const Reader reader(file);
    if (!reader.Matches(0, "Extended Module: "))
        return std::nullopt;
    auto title = reader.Text(17, 20);
    if (!title)
        return std::nullopt;
    ModuleHeaderText text{std::move(*title), {}};

    const auto version = reader.U16(58);
    const auto headerSize = reader.U32(60);
    const auto patterns = reader.U16(70);
    const auto instruments = reader.U16(72);
    // For any other version, or a header that is cut short, only the title comes back.
    if (!version || *version != 0x0104 || !headerSize || !patterns || !instruments)
        return text;

    // Positions are 64-bit so that sizes read from a hostile file cannot wrap around.
    std::uint64_t at = 60 + std::uint64_t{*headerSize};
    // Each pattern header begins with its own size and holds the packed data size at offset 7;
    // adding both moves to the next pattern, so a size of 9 with 64 packed bytes moves 73 bytes
    // on.
    for (std::uint32_t p = 0; p < *patterns; ++p) {
        const auto length = reader.U32(at);
        const auto packed = reader.U16(at + 7);
        if (!length || !packed)
            return text;
        at += std::uint64_t{*length} + *packed;
    }
    // An instrument header holds its size at 0, its name at 4 and its sample count at 27; the name
    // is kept before the sample count is looked at.
    for (std::uint32_t i = 0; i < *instruments; ++i) {
        const auto length = reader.U32(at);
        auto name = reader.Text(at + 4, 22);
        const auto samples = reader.U16(at + 27);
        if (!length || !name || !samples)
            return text;
        text.names.push_back(std::move(*name));
        // An instrument without samples is only its header, so its size alone moves to the next
        // one.
        if (*samples == 0) {
            at += *length;
            continue;
        }
        const auto sampleHeaderSize = reader.U32(at + 29);
        if (!sampleHeaderSize)
            return text;
        // A stored size of 0 is taken as the usual 40-byte sample header.
        const std::uint64_t headerStep = *sampleHeaderSize != 0 ? *sampleHeaderSize : 40;
        at += *length;
        std::uint64_t data = 0;
        // The sample headers follow the instrument header one after another, and the data of all
        // of them comes after the last header; `data` adds up their stored sizes.
        for (std::uint32_t s = 0; s < *samples; ++s) {
            const std::uint64_t header = at + s * headerStep;
            const auto bytes = reader.U32(header);
            const auto packing = reader.U8(header + 17);
            if (!bytes || !packing)
                return text;
            // ModPlug's ADPCM samples hold a 16-byte table and four bits per sample.
            data += *packing == 0xAD ? (std::uint64_t{*bytes} + 1) / 2 + 16 : *bytes;
        }
        // Example: two samples with 40-byte headers and 100 and 200 data bytes move `at` on by 80
        // + 300 = 380.
        at += *samples * headerStep + data;
    }
    return text;
}

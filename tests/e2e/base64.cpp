/*
 * Decodes base64 through a table built at compile time, shifting six bits in per character and
 * moving a byte out whenever eight are waiting. Malformed text gives nullopt, never a partial
 * result.
 */
#include "base64.h"

#include <array>

namespace e2e {

namespace {

constexpr int kNotInAlphabet = -1;
constexpr int kCharactersPerGroup = 4;  // each group of four holds three bytes
constexpr int kBitsPerCharacter = 6;

constexpr std::array<int, 256> DecodingTable() {
    std::array<int, 256> table{};
    table.fill(kNotInAlphabet);
    constexpr const char* kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int value = 0; kAlphabet[value] != '\0'; ++value) {
        table[static_cast<unsigned char>(kAlphabet[value])] = value;
    }
    return table;
}

constexpr std::array<int, 256> kDecoding = DecodingTable();

}  // namespace

std::optional<std::string> DecodeBase64(const std::string& text) {
    if (text.size() % kCharactersPerGroup != 0) {
        return std::nullopt;
    }
    std::string bytes;
    bytes.reserve(text.size() / kCharactersPerGroup * 3);
    unsigned bits = 0;
    int bit_count = 0;
    size_t padding = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        const char character = text[at];
        if (character == '=') {
            // At most two, and only in the last group.
            if (text.size() - at > 2 || ++padding > 2) {
                return std::nullopt;
            }
            continue;
        }
        const int value = kDecoding[static_cast<unsigned char>(character)];
        // Also refuses a letter after padding, as in "QQ=A".
        if (value == kNotInAlphabet || padding > 0) {
            return std::nullopt;
        }
        // Bits already used are shifted out at the top; bit_count tells how many of the low ones
        // are still waiting.
        bits = (bits << kBitsPerCharacter) | static_cast<unsigned>(value);
        bit_count += kBitsPerCharacter;
        if (bit_count >= 8) {
            bit_count -= 8;
            bytes.push_back(static_cast<char>((bits >> bit_count) & 0xff));
        }
    }
    // Leftover bits are dropped: "QQ==" brings in 12 bits, of which the upper eight give 65, "A",
    // and four remain.
    return bytes;
}

}  // namespace e2e

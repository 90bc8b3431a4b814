#include "picture_file.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "SDL_image.h"

namespace {

constexpr std::array<unsigned char, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr long kCrcBytes = 4;

struct FileCloser {
    std::FILE* file;
    ~FileCloser() {
        if (file != nullptr) {
            std::fclose(file);
        }
    }
};

// Walks the chunk headers (4-byte big-endian length, 4-byte type) from
// just after the signature; true when IEND lies wholly inside the file.
bool ChunksReachEnd(std::FILE* file, long file_size) {
    long position = static_cast<long>(kPngSignature.size());
    unsigned char header[8];
    while (position + static_cast<long>(sizeof header) <= file_size) {
        if (std::fseek(file, position, SEEK_SET) != 0 ||
            std::fread(header, 1, sizeof header, file) != sizeof header) {
            return false;
        }
        const unsigned long length = static_cast<unsigned long>(header[0]) << 24 |
                                     static_cast<unsigned long>(header[1]) << 16 |
                                     static_cast<unsigned long>(header[2]) << 8 | header[3];
        const long chunk_end =
            position + static_cast<long>(sizeof header) + static_cast<long>(length) + kCrcBytes;
        if (length > 0x7FFFFFFFul || chunk_end > file_size) {
            return false;
        }
        if (std::memcmp(header + 4, "IEND", 4) == 0) {
            return true;
        }
        position = chunk_end;
    }
    return false;
}

// Whether the file at path starts like a PNG file but its chunk list is
// cut short. Reads only chunk headers; a file that does not start with
// the PNG signature is never truncated by this measure.
bool IsTruncatedPng(const char* path) {
    FileCloser closer{std::fopen(path, "rb")};
    std::FILE* file = closer.file;
    std::array<unsigned char, kPngSignature.size()> start{};
    if (file == nullptr || std::fread(start.data(), 1, start.size(), file) != start.size() ||
        start != kPngSignature || std::fseek(file, 0, SEEK_END) != 0) {
        return false;
    }
    return !ChunksReachEnd(file, std::ftell(file));
}

}  // namespace

SDL_Surface* LoadPicture(const char* path) {
    if (IsTruncatedPng(path)) {
        SDL_SetError("Truncated PNG file: %s", path);
        return nullptr;
    }
    return IMG_Load(path);
}

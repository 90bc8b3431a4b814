// The page's catalog: the one the page loaded for the language it chose
// (catalog.js reads it), its texts copied into room of the platform's
// own, as the game's texts live as long as the process.
#include <array>
#include <cstring>

#include "platform.h"

extern "C" {
int zorvik_catalog_language(char* buffer, int room);
int zorvik_catalog_text(const char* key, int count, char* buffer, int room);
}

namespace {

// Room for every text of the largest catalog, each at every count: its
// compact form is under 6 KB.
constexpr std::size_t kTextRoom = 32 * 1024;

std::array<char, kTextRoom> texts;
std::size_t texts_used = 0;
char language_tag[kCatalogLanguageRoom] = "en";

}  // namespace

const char* OpenCatalog(const char*) {
    if (zorvik_catalog_language(language_tag, sizeof language_tag) == 0) {
        std::strcpy(language_tag, "en");
    }
    return language_tag;
}

const char* CatalogText(const char* key, const char*, int count) {
    char* text = texts.data() + texts_used;
    const int length =
        zorvik_catalog_text(key, count, text, static_cast<int>(kTextRoom - texts_used));
    if (length < 0) {
        return nullptr;
    }
    texts_used += static_cast<std::size_t>(length) + 1;
    return text;
}

void CloseCatalog() {}

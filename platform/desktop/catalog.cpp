// The desktop's message catalog: GNU gettext's, as glibc reads it. The
// language is gettext's own choice, from LANGUAGE, LC_ALL, LC_MESSAGES
// and LANG, with glibc's rules: LANGUAGE counts only when the locale is
// not "C" (a locale the machine has not generated leaves it "C"), and a
// language without a zorvik catalog falls to the next, then to English.
#include <libintl.h>

#include <clocale>
#include <cstring>

#include "platform.h"

namespace {

constexpr const char* kDomain = "zorvik";
// The catalogs are UTF-8, and so is every text the game hands on
// (speech-dispatcher's protocol, the console), whatever LC_CTYPE says.
constexpr const char* kCodeset = "UTF-8";
constexpr const char* kLanguageField = "\nLanguage: ";

// The catalog's language, as a BCP 47 tag: "pt-BR" for pt_BR.
constexpr const char* kEnglish = "en";
char language_tag[kCatalogLanguageRoom] = "en";

// The language in the catalog's header ("Language: pt_BR"), which is the
// one gettext found; "en" when it found none.
void ReadLanguage() {
    // gettext's header is the translation of the empty message.
    const char* header = dgettext(kDomain, "");
    // Its first field is Project-Id-Version, so Language follows a line end.
    const char* field = std::strstr(header, kLanguageField);
    if (field == nullptr) {
        return;
    }
    const char* value = field + std::strlen(kLanguageField);
    std::size_t length = 0;
    while (length + 1 < sizeof language_tag && value[length] != '\0' && value[length] != '\n' &&
           value[length] != '@' && value[length] != '.') {
        language_tag[length] = value[length] == '_' ? '-' : value[length];
        ++length;
    }
    if (length > 0) {
        language_tag[length] = '\0';
    }
}

}  // namespace

const char* OpenCatalog(const char* folder) {
    std::strcpy(language_tag, kEnglish);
    // LC_MESSAGES alone: numbers, and everything else the game prints,
    // stay as the "C" locale has them.
    if (std::setlocale(LC_MESSAGES, "") == nullptr) {
        return language_tag;  // not generated: English, as gettext would give
    }
    bindtextdomain(kDomain, folder);
    bind_textdomain_codeset(kDomain, kCodeset);
    ReadLanguage();
    return language_tag;
}

const char* CatalogText(const char* key, const char* english_plural, int count) {
    const char* found = english_plural != nullptr
                            ? dngettext(kDomain, key, english_plural, static_cast<unsigned long>(count))
                            : dgettext(kDomain, key);
    return found == key || found == english_plural ? nullptr : found;
}

void CloseCatalog() {
    // glibc keeps a catalog it has read for the rest of the process, so
    // the texts found stay; the system's own messages (strerror, dlerror)
    // in the console's lines stay English.
    std::setlocale(LC_MESSAGES, "C");
}

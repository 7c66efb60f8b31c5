/*
 * Takes the first non-empty locale value, cuts out the part between its first dot and any '@', and
 * compares that with hyphens dropped and letters lowered.
 */
#include "host/program/utf8_locale.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace host {

bool utf8_locale(const char* lc_all, const char* lc_ctype, const char* lang) {
    const char* name = nullptr;
    for (const char* value : {lc_all, lc_ctype, lang})
        if (value && *value) {
            name = value;
            break;
        }
    if (!name) return false;
    std::string set;
    // "de_DE.UTF-8@euro" gives "utf8" and passes; a name without a dot leaves set empty and fails.
    if (const char* dot = std::strchr(name, '.'))
        for (const char* c = dot + 1; *c && *c != '@'; ++c)
            if (*c != '-') set += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    return set == "utf8";
}

bool utf8_locale() {
    return utf8_locale(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
}

}  // namespace host

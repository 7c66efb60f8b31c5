// Whether the terminal takes UTF-8, from the locale's variables in the C library's order.
#include "host/program/utf8_locale.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8Locale, TheFirstVariableSetNamesTheCharacterSet) {
    struct Case {
        const char *lc_all, *lc_ctype, *lang;
        bool utf8;
    };
    const Case cases[] = {
        {nullptr, nullptr, "en_GB.UTF-8", true},
        {nullptr, nullptr, "de_DE.utf8", true},
        {nullptr, nullptr, "sr_RS.UTF-8@latin", true},
        {nullptr, nullptr, "C.UTF-8", true},
        {nullptr, nullptr, "C", false},
        {nullptr, nullptr, "POSIX", false},
        {nullptr, nullptr, "en_US.ISO-8859-1", false},
        {nullptr, nullptr, "ru_RU.UTF-16", false},
        {nullptr, nullptr, nullptr, false},
        {"C", nullptr, "en_GB.UTF-8", false},  // LC_ALL first
        {nullptr, "C", "en_GB.UTF-8", false},  // then LC_CTYPE
        {"", "", "en_GB.UTF-8", true},         // an empty one is unset
        {"en_GB.UTF-8", "C", "C", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::utf8_locale(c.lc_all, c.lc_ctype, c.lang), c.utf8)
            << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_ctype ? c.lc_ctype : "-") << " "
            << (c.lang ? c.lang : "-");
}

}  // namespace

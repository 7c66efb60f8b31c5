// Whether the terminal takes UTF-8, as the locale's variables say (the first of LC_ALL,
// LC_CTYPE and LANG that is set, as the C library picks them): its character set, after the
// dot, is UTF-8. For main, which lets messages show names in UTF-8 as they are then.
#pragma once

namespace host {

bool utf8_locale();
// The same for given values of LC_ALL, LC_CTYPE and LANG (null: unset).
bool utf8_locale(const char* lc_all, const char* lc_ctype, const char* lang);

}  // namespace host

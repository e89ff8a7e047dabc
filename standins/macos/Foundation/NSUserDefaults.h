// NSUserDefaults.h — the user's defaults of the stand-in. Only what the system reads is there:
// "AppleLanguages", the user's preferred languages in order, taken from the environment.
#pragma once
#include "Foundation/NSObject.h"

class NSUserDefaults : public NSObject {
public:
    // The process's one defaults object; never ends.
    static NSUserDefaults* standardUserDefaults();

    // The value for key (autoreleased), or null for a key the stand-in does not hold.
    // "AppleLanguages" is an array of language codes made on each call from LANGUAGE (a
    // colon-separated list) and then LANG: each entry loses its codeset (".UTF-8") and
    // modifier ("@euro"), "C" and "POSIX" are skipped, and the language part before "_" or
    // "-" is kept in lower case when it is 2 or 3 letters: "de_DE.UTF-8" gives "de",
    // "fr_CH:en_GB" gives "fr", "en". Repeats are dropped; with nothing usable the list is
    // "en" alone.
    CFTypeRef objectForKey(CFStringRef key);

private:
    NSUserDefaults();
};

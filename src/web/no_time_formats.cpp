#include <clocale>
#include <cstddef>
#include <ctime>

// The page's programs of our own (person's main, and the other mains of
// the same class the tests run) format no date or time. libc++'s locale
// links strftime_l all the same, for the time facets every stream's locale
// holds, and Emscripten's strftime_l is JavaScript: a quarter of the page's
// glue. The linker takes this one instead, which formats nothing and says
// so as strftime does when the result does not fit: it returns 0, and what
// it leaves in `out` is an empty string.
extern "C" std::size_t strftime_l(char* out, std::size_t size, const char*, const std::tm*, locale_t)
{
    if (size > 0) {
        out[0] = '\0';
    }
    return 0;
}

#include "command.h"
#include "console.h"

#include <cstddef>
#include <cstdio>
#include <string>

#include <emscripten.h>
#include <unistd.h>
#include <wasi/api.h>

// What a teacher's program, typed as for Windows, asks of the web platform
// beyond console.h: the command processor's "pause" (std::system), and
// standard input (getchar(), std::cin.get()), each waiting for the host's
// key through the Module hooks (doc/web.md, "The Module hooks"). Linked into
// a teacher's page only: person's own program needs neither.

namespace {

EM_JS(void, prepare_for_pause, (), {
    if (Module.prepareForKey) {
        Module.prepareForKey();
    }
});

EM_ASYNC_JS(void, wait_for_pause, (), {
    await Module.waitForKey();
});

// A teacher's program may read standard input (getchar(), std::cin.get()):
// the page gives it the bytes of the next key, as the hook readInput
// settles, or 0 bytes, the end of input, where the host has none to give.
EM_ASYNC_JS(int, read_from_host, (unsigned char* data, std::size_t size), {
    var bytes = Module.readInput ? await Module.readInput() : null;
    if (!bytes) return 0;
    var count = Math.min(bytes.length, size);
    HEAPU8.set(bytes.subarray(0, count), data);
    return count;
});

// The Windows console a teacher's program was typed for shows each write as
// it is made: its C runtime flushes standard output after every call when it
// writes to a console. So does the page: the words main writes before a
// constructor ends the line reach it while main runs, and the page tells
// both as the line's writers. Set before anything of the program's can
// write (only the standard streams' own set-up runs earlier).
struct Unbuffered {
    Unbuffered() { std::setvbuf(stdout, nullptr, _IONBF, 0); }
};
__attribute__((init_priority(101))) const Unbuffered unbuffered;

} // namespace

// Every read of the C and C++ libraries (std::cin's included) ends here; only
// standard input has anything to read.
extern "C" __wasi_errno_t __wasi_fd_read(__wasi_fd_t fd, const __wasi_iovec_t* pieces,
                                         std::size_t count, __wasi_size_t* read)
{
    *read = 0;
    if (fd != 0) {
        return __WASI_ERRNO_BADF;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (pieces[i].buf_len > 0) {
            *read = static_cast<__wasi_size_t>(read_from_host(pieces[i].buf, pieces[i].buf_len));
            break;
        }
    }
    return __WASI_ERRNO_SUCCESS;
}

// A teacher's program hands "pause" to the command processor, as a Windows
// program does; the host has none, so the program's own pause stands in
// for it, and a command it does not know is answered as the Windows command
// processor answers one it does not know. Returns what the command
// processor would: 0 once paused, 1 for a command it does not know, and for
// a null command, non-zero: there is one.
extern "C" int system(const char* command)
{
    if (command == nullptr) {
        return 1;
    }
    switch (console::pause_command(command)) {
    case console::PauseCommand::shown:
        console::pause();
        return 0;
    case console::PauseCommand::quiet:
        prepare_for_pause();
        wait_for_pause();
        return 0;
    case console::PauseCommand::none:
        break;
    }
    // The page's console is the run's record: it keeps its lines.
    if (std::string(command) == "cls") {
        return 0;
    }
    std::string said = "'";
    said += command;
    said += "' is not recognized as an internal or external command,\noperable program or batch file.\n";
    ::write(STDERR_FILENO, said.data(), said.size());
    return 1;
}

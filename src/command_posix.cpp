#include "command.h"
#include "console.h"

#include <cstdio>
#include <cstdlib>

// A teacher's program built here, as its lessons are, hands "pause" to a
// shell that has no such command. Linked with --wrap=system, its calls of
// std::system come here first: "pause" is the program's own pause, as on
// Windows, and any other command goes to the shell. What the program wrote
// before goes out first, as it shows in a console before the command runs.
extern "C" int __real_system(const char* command);

extern "C" int __wrap_system(const char* command)
{
    std::fflush(nullptr);
    if (command != nullptr) {
        switch (console::pause_command(command)) {
        case console::PauseCommand::shown:
            console::pause();
            return 0;
        case console::PauseCommand::quiet:
            return __real_system("read -r _ 2>/dev/null; true");
        case console::PauseCommand::none:
            break;
        }
    }
    return __real_system(command);
}

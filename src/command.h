#ifndef PERSON_COMMAND_H
#define PERSON_COMMAND_H

// The commands a teacher's program hands to the command processor with
// std::system, as a Windows program does. Where the program runs without
// Windows' command processor, the platform layer stands in for the one that
// matters, "pause", as that command processor reads it: any case, blanks
// around it, and its prompt and newline sent to nul with ">nul".
namespace console {

enum class PauseCommand { none, shown, quiet };

inline PauseCommand pause_command(const char* command)
{
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    auto word = [&](const char*& at, const char* expected) {
        const char* from = at;
        for (; *expected != '\0'; ++expected, ++from) {
            if (lower(*from) != *expected) {
                return false;
            }
        }
        at = from;
        return true;
    };
    const char* at = command;
    while (blank(*at)) {
        ++at;
    }
    if (!word(at, "pause")) {
        return PauseCommand::none;
    }
    while (blank(*at)) {
        ++at;
    }
    PauseCommand found = PauseCommand::shown;
    if (word(at, ">")) {
        while (blank(*at)) {
            ++at;
        }
        if (!word(at, "nul")) {
            return PauseCommand::none;
        }
        found = PauseCommand::quiet;
    }
    while (blank(*at)) {
        ++at;
    }
    return *at == '\0' ? found : PauseCommand::none;
}

} // namespace console

#endif

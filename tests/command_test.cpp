/*
 * Runs console::pause_command over a table of command strings, one parameterized test per entry,
 * and checks each result against the expected pause. The table shows that letter case and
 * surrounding blanks are ignored, output sent to NUL reads as quiet, and any other word, argument
 * or redirect target reads as none.
 */
#include "command.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct Command {
    const char* name;
    const char* text;
    console::PauseCommand expected;
};

void PrintTo(const Command& command, std::ostream* out)
{
    *out << command.name;
}

// What a teacher's program hands to std::system, and which pause the
// Windows command processor makes of it.
const Command commands[] = {
    {"Pause", "pause", console::PauseCommand::shown},
    {"AnyCase", "PAUSE", console::PauseCommand::shown},
    {"Blanks", " \tPause \t", console::PauseCommand::shown},
    {"ToNul", "pause>nul", console::PauseCommand::quiet},
    {"ToNulSpaced", "pause > NUL ", console::PauseCommand::quiet},
    {"Cls", "cls", console::PauseCommand::none},
    {"Empty", "", console::PauseCommand::none},
    {"LongerWord", "pauses", console::PauseCommand::none},
    {"WithArgument", "pause now", console::PauseCommand::none},
    {"ToAFile", "pause>log", console::PauseCommand::none},
    {"CutShort", "paus", console::PauseCommand::none},
};

class PauseCommands : public testing::TestWithParam<Command> {};

TEST_P(PauseCommands, AreReadAsTheCommandProcessorReadsThem)
{
    EXPECT_EQ(console::pause_command(GetParam().text), GetParam().expected);
}

// Test names come from each entry's name, so names must stay unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(System, PauseCommands, testing::ValuesIn(commands),
                         [](const testing::TestParamInfo<Command>& param) { return param.param.name; });

} // namespace

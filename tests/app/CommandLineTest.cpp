// The options main answers before the application is built, and the arguments it leaves alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace {

enum class Answer { None, Version, Help };

Answer answer_to(const std::vector<const char*>& args)
{
    const std::optional<std::string> text =
        InfoRequestedBy(static_cast<int>(args.size()), args.data());
    if (!text)
        return Answer::None;
    if (text->rfind("trovex ", 0) == 0)
        return Answer::Version;
    if (text->rfind("Usage: trovex", 0) == 0)
        return Answer::Help;
    ADD_FAILURE() << "unexpected text: " << *text;
    return Answer::None;
}

}  // namespace

TEST(CommandLineTest, AnswersTheFirstInfoOptionBeforeAnyDoubleDash)
{
    struct Case {
        std::vector<const char*> args;
        Answer answer;
    };
    const Case cases[] = {
        {{"trovex"}, Answer::None},
        {{"trovex", "/usr/include"}, Answer::None},
        {{"trovex", "--version"}, Answer::Version},
        {{"trovex", "--help"}, Answer::Help},
        {{"trovex", "/usr/include", "--version"}, Answer::Version},
        {{"trovex", "--help", "--version"}, Answer::Help},
        {{"trovex", "--version", "--help"}, Answer::Version},
        // A folder may be named like an option after `--`; the program's own name is no option.
        {{"trovex", "--", "--version"}, Answer::None},
        {{"--version"}, Answer::None},
        // Only the whole word counts; anything else stays the kit's, as before.
        {{"trovex", "--versions", "-version", "--Help", "-h"}, Answer::None},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const char* arg : c.args)
            line += std::string(arg) + " ";
        EXPECT_EQ(answer_to(c.args), c.answer) << line;
    }
}

TEST(CommandLineTest, VersionIsOneLineOfNameAndNumber)
{
    const char* args[] = {"trovex", "--version"};
    const std::optional<std::string> text = InfoRequestedBy(2, args);
    ASSERT_TRUE(text);
    EXPECT_THAT(*text, testing::MatchesRegex("trovex [0-9]+\\.[0-9]+\\.[0-9]+\n"));
}

#include "search/ignore/GlobalExcludes.h"

#include <fcntl.h>

#include <cstdlib>

#include "search/ignore/RuleFile.h"

namespace trovex::ignore {

namespace {

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

bool is_key_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Reads git's configuration syntax as far as `[core] excludesFile` needs. A line it cannot
// make sense of is skipped, where git would refuse the whole file.
class ConfigReader {
  public:
    explicit ConfigReader(std::string_view text) : text_(text) {}

    std::optional<std::string> Read();

  private:
    bool AtEnd() const { return at_ >= text_.size(); }
    char Peek() const { return AtEnd() ? '\n' : text_[at_]; }
    void SkipLine()
    {
        while (!AtEnd() && text_[at_++] != '\n') {
        }
    }
    void ReadSectionHeader();
    void ReadEntry();
    // The value after `=`, unquoted and unescaped as git does; nothing when it is malformed.
    std::optional<std::string> ReadValue();

    std::string_view text_;
    size_t at_ = 0;
    std::string section_;  // lower case; a subsection makes it no name that is looked for
    std::optional<std::string> excludes_file_;
};

std::optional<std::string> ConfigReader::Read()
{
    while (!AtEnd()) {
        char c = text_[at_];
        if (is_space(c) || c == '\n')
            ++at_;
        else if (c == '#' || c == ';')
            SkipLine();
        else if (c == '[')
            ReadSectionHeader();
        else if (is_key_char(c))
            ReadEntry();
        else
            SkipLine();
    }
    return excludes_file_;
}

void ConfigReader::ReadSectionHeader()
{
    ++at_;
    section_.clear();
    while (!AtEnd() && (is_key_char(text_[at_]) || text_[at_] == '.'))
        section_ += lower(text_[at_++]);
    if (Peek() != ']') {
        // A subsection (`[core "x"]`), or something broken: either way not `[core]`.
        section_ = "\"";
        while (!AtEnd() && text_[at_] != ']' && text_[at_] != '\n')
            ++at_;
    }
    if (Peek() == ']')
        ++at_;  // the rest of the line may hold an entry
}

void ConfigReader::ReadEntry()
{
    std::string key;
    while (!AtEnd() && is_key_char(text_[at_]))
        key += lower(text_[at_++]);
    while (!AtEnd() && is_space(text_[at_]))
        ++at_;
    if (Peek() != '=') {
        SkipLine();  // a boolean, or no entry at all
        return;
    }
    ++at_;
    std::optional<std::string> value = ReadValue();
    if (!value)
        SkipLine();
    else if (section_ == "core" && key == "excludesfile")
        excludes_file_ = std::move(value);
}

std::optional<std::string> ConfigReader::ReadValue()
{
    std::string value;
    bool quoted = false;
    bool comment = false;
    size_t spaces = 0;
    while (true) {
        char c = AtEnd() ? '\n' : text_[at_++];
        if (c == '\r' && Peek() == '\n')
            continue;
        if (c == '\n')
            return quoted ? std::nullopt : std::optional<std::string>(std::move(value));
        if (comment)
            continue;
        if (is_space(c) && !quoted) {
            if (!value.empty())
                ++spaces;
            continue;
        }
        if (!quoted && (c == ';' || c == '#')) {
            comment = true;
            continue;
        }
        value.append(spaces, ' ');
        spaces = 0;
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (c == '\\') {
            char escaped = AtEnd() ? '\0' : text_[at_++];
            switch (escaped) {
            case '\n':
                continue;  // the value goes on on the next line
            case 't':
                value += '\t';
                continue;
            case 'b':
                value += '\b';
                continue;
            case 'n':
                value += '\n';
                continue;
            case '\\':
            case '"':
                value += escaped;
                continue;
            default:
                return std::nullopt;
            }
        }
        value += c;
    }
}

// git's `~` and `~/` for the home folder; a path for another user's home is not followed.
std::string expand_home(const std::string& path, const std::string& home)
{
    if (path == "~" || path.starts_with("~/"))
        return home.empty() ? std::string() : home + path.substr(1);
    if (path.starts_with("~"))
        return {};
    return path;
}

}  // namespace

UserDirs UserDirs::FromEnvironment()
{
    UserDirs dirs;
    if (const char* home = getenv("HOME"))
        dirs.home = home;
    if (const char* xdg = getenv("XDG_CONFIG_HOME"))
        dirs.xdg_config_home = xdg;
    return dirs;
}

std::optional<std::string> core_excludes_file(std::string_view config)
{
    return ConfigReader(config).Read();
}

std::string global_excludes_path(const UserDirs& dirs)
{
    std::string xdg_git;
    if (!dirs.xdg_config_home.empty())
        xdg_git = dirs.xdg_config_home + "/git/";
    else if (!dirs.home.empty())
        xdg_git = dirs.home + "/.config/git/";

    std::optional<std::string> configured;
    if (!xdg_git.empty())
        configured = core_excludes_file(
            read_setup_file(AT_FDCWD, (xdg_git + "config").c_str(), RuleFileLinks::kFollow));
    if (!dirs.home.empty()) {
        std::optional<std::string> from_home = core_excludes_file(
            read_setup_file(AT_FDCWD, (dirs.home + "/.gitconfig").c_str(), RuleFileLinks::kFollow));
        if (from_home)
            configured = std::move(from_home);
    }
    if (configured)
        return expand_home(*configured, dirs.home);
    return xdg_git.empty() ? std::string() : xdg_git + "ignore";
}

}  // namespace trovex::ignore

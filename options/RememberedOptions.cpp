/*
 * Converts the options to text and back: a header line, then one "key value" line for each
 * setting, with folders repeating their key. Values are escaped on writing so that none can
 * contain a raw line break, which lets the parser split at newlines first and unescape afterwards.
 * Parsing builds a fresh object and returns it only if every line was accepted, so a damaged text
 * never yields half its options.
 */
#include "options/RememberedOptions.h"

#include <utility>

#include "options/OptionsMessages.h"

namespace {

// The parser compares the whole first line with this, so changing it makes files already stored
// unreadable.
constexpr std::string_view kHeader = "trovex-options 1";

// The backslash is escaped too, otherwise a folder named with a real backslash and "n" would come
// back as a line break.
void append_escaped(std::string* out, std::string_view value)
{
    for (char c : value) {
        switch (c) {
        case '\\':
            *out += "\\\\";
            break;
        case '\n':
            *out += "\\n";
            break;
        case '\r':
            *out += "\\r";
            break;
        default:
            *out += c;
            break;
        }
    }
}

std::optional<std::string> unescaped(std::string_view value)
{
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            out += value[i];
            continue;
        }
        // Steps onto the character after the backslash; a value that ends in a lone backslash has
        // none and is refused.
        if (++i == value.size())
            return std::nullopt;
        switch (value[i]) {
        case '\\':
            out += '\\';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

struct BoxKey {
    std::string_view key;
    bool RememberedOptions::*value;
};
// Both the writer and the parser walk this table, so one row here is enough to store and restore a
// further box.
constexpr BoxKey kBoxKeys[] = {
    {"subdirectories", &RememberedOptions::subdirectories},
    {"ignore-case", &RememberedOptions::ignore_case},
    {"regex", &RememberedOptions::regex},
    {"whole-word", &RememberedOptions::whole_word},
    {"skip-filtered", &RememberedOptions::skip_filtered},
    {"limit-scope", &RememberedOptions::limit_scope},
};

void append_line(std::string* out, std::string_view key, std::string_view value)
{
    *out += key;
    *out += ' ';
    append_escaped(out, value);
    *out += '\n';
}

// Takes one "key value" line into `options`; false, with `problem` set, when it is malformed.
bool take_line(std::string_view line, RememberedOptions* options, std::string* problem)
{
    // Only the first space separates, so "search foo bar" gives the value "foo bar", and "search "
    // gives an empty one. A line starting with a space has no key and is refused.
    const size_t space = line.find(' ');
    if (space == 0 || space == std::string_view::npos) {
        *problem = "a line without a key and a value";
        return false;
    }
    const std::string_view key = line.substr(0, space);
    const std::optional<std::string> value = unescaped(line.substr(space + 1));
    if (!value) {
        *problem = "a bad escape in \"" + std::string(key) + "\"";
        return false;
    }
    if (key == "search") {
        options->search_text = *value;
        return true;
    }
    if (key == "folder") {
        // With seven folders taken, an eighth fails the whole parse instead of being dropped.
        if (options->folders.size() == static_cast<size_t>(kHistorySize)) {
            *problem = "more folders than the history holds";
            return false;
        }
        options->folders.push_back(*value);
        return true;
    }
    for (const BoxKey& box : kBoxKeys) {
        if (key != box.key)
            continue;
        if (*value != "0" && *value != "1") {
            *problem = "\"" + std::string(key) + "\" is neither 0 nor 1";
            return false;
        }
        options->*box.value = *value == "1";
        return true;
    }
    return true;  // a key of a later version
}

}  // namespace

std::string FormatRememberedOptions(const RememberedOptions& options)
{
    std::string out(kHeader);
    out += '\n';
    append_line(&out, "search", options.search_text);
    // Written in list order and appended in that order by take_line, so the folders' sequence
    // survives the round trip.
    for (const std::string& folder : options.folders)
        append_line(&out, "folder", folder);
    for (const BoxKey& box : kBoxKeys)
        append_line(&out, box.key, options.*box.value ? "1" : "0");
    return out;
}

std::optional<RememberedOptions> ParseRememberedOptions(std::string_view text, std::string* problem)
{
    std::string ignored;
    std::string& why = problem != nullptr ? *problem : ignored;
    // A key that the text lacks leaves its field as constructed here; a repeated "search" or box
    // key takes the last value.
    RememberedOptions options;
    bool first = true;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        // Each line must end in a newline, the last included, so a text cut off inside a line is
        // refused, not read with a shortened value.
        if (end == std::string_view::npos) {
            why = "the last line is cut short";
            return std::nullopt;
        }
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (first) {
            if (line != kHeader) {
                why = "not a version 1 options file";
                return std::nullopt;
            }
            first = false;
        } else if (!take_line(line, &options, &why)) {
            return std::nullopt;
        }
    }
    if (first) {
        why = "the file is empty";
        return std::nullopt;
    }
    return options;
}

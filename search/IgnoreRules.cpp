/*
 * Parses gitignore-style rules and answers whether they ignore a path, include it again or leave
 * it alone. The constructor feeds each line through AddLine and AddRule, which number the rules in
 * file order and store each under the cheapest test that decides it: a map lookup, a suffix or
 * prefix comparison, or a glob. Match then seeks the highest number among the rules that fit,
 * because the last matching rule wins. The lists are filled in ascending order, and the search
 * relies on that to stop early.
 */
#include "search/IgnoreRules.h"

#include <algorithm>

#include "search/WildMatch.h"

namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The bytes before the first wildcard or escape: what can be compared without a glob.
size_t literal_length(std::string_view pattern)
{
    size_t special = pattern.find_first_of("*?[\\");
    return special == std::string_view::npos ? pattern.size() : special;
}

// Drops trailing spaces that no `\` escapes (tabs stay, as in git).
std::string_view trim_trailing_spaces(std::string_view line)
{
    size_t end = line.size();
    size_t first_trailing_space = std::string_view::npos;
    for (size_t i = 0; i < end; ++i) {
        if (line[i] == ' ') {
            if (first_trailing_space == std::string_view::npos)
                first_trailing_space = i;
            continue;
        }
        if (line[i] == '\\' && ++i == end)
            return line;  // a `\` at the very end escapes nothing and stays
        first_trailing_space = std::string_view::npos;
    }
    return line.substr(0, std::min(first_trailing_space, end));
}

}  // namespace

IgnoreRules::IgnoreRules(std::string_view bytes)
{
    if (bytes.starts_with(kUtf8ByteOrderMark))
        bytes.remove_prefix(kUtf8ByteOrderMark.size());
    while (!bytes.empty()) {
        size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        AddLine(line);
    }
}

void IgnoreRules::AddLine(std::string_view line)
{
    if (line.empty() || line.front() == '#')
        return;
    // The carriage return goes before the spaces, and the spaces before the slash, as each would
    // hide the next: "build/ \r" becomes a folder-only rule for "build".
    if (line.back() == '\r')
        line.remove_suffix(1);
    // git reads a rule as a C string: a NUL ends it.
    line = line.substr(0, line.find('\0'));
    line = trim_trailing_spaces(line);
    bool negated = line.starts_with('!');
    if (negated)
        line.remove_prefix(1);
    bool folder_only = line.ends_with('/');
    if (folder_only)
        line.remove_suffix(1);
    AddRule(line, negated, folder_only);
}

void IgnoreRules::AddRule(std::string_view pattern, bool negated, bool folder_only)
{
    // The index is the rule's place in negated_, so a larger one means a later rule, and Match can
    // look up the sign by it.
    const auto index = static_cast<int32_t>(negated_.size());
    negated_.push_back(negated);
    // A slash at the front or inside ties the rule to the whole path; "build/" has already lost
    // its slash and goes by name alone.
    if (pattern.find('/') == std::string_view::npos)
        AddBaseNameRule(pattern, index, folder_only);
    else
        AddPathRule(pattern, index, folder_only);
}

void IgnoreRules::AddBaseNameRule(std::string_view pattern, int32_t index, bool folder_only)
{
    const size_t literal = literal_length(pattern);
    if (literal == pattern.size()) {
        Record(base_names_, pattern, index, folder_only);
        return;
    }
    std::string_view tail = pattern.substr(1);
    if (pattern.front() == '*' && literal_length(tail) == tail.size()) {
        // Keyed by what follows the last dot, with the whole tail kept for the full check:
        // "*.tar.gz" is listed under "gz" with the text ".tar.gz". A lone "*" has an empty tail
        // and becomes a suffix that fits every name.
        size_t dot = tail.rfind('.');
        ListedRule rule{index, folder_only, std::string(tail)};
        if (dot == std::string_view::npos)
            suffixes_.push_back(std::move(rule));
        else
            extensions_[std::string(tail.substr(dot + 1))].push_back(std::move(rule));
        return;
    }
    if (literal + 1 == pattern.size() && pattern.back() == '*') {
        prefixes_.push_back({index, folder_only, std::string(pattern.substr(0, literal))});
        return;
    }
    base_name_globs_.push_back({index, folder_only, std::string(pattern)});
}

void IgnoreRules::AddPathRule(std::string_view pattern, int32_t index, bool folder_only)
{
    // Only the first `/` is an anchor; a second one leaves a rule that matches nothing.
    size_t literal = literal_length(pattern);
    if (pattern.starts_with('/')) {
        pattern.remove_prefix(1);
        --literal;
    }
    if (literal == pattern.size()) {
        Record(paths_, pattern, index, folder_only);
        return;
    }
    path_globs_.push_back({{index, folder_only, std::string(pattern)}, literal});
}

void IgnoreRules::Record(LiteralMap& map, std::string_view key, int32_t index, bool folder_only)
{
    auto found = map.find(key);
    // Indexes only grow, so overwriting keeps the latest rule for a repeated pattern.
    LastRules& last = found != map.end() ? found->second : map[std::string(key)];
    (folder_only ? last.folder_only : last.any) = index;
}

int32_t IgnoreRules::Lookup(const LiteralMap& map, std::string_view key, bool is_folder)
{
    if (map.empty())
        return -1;
    auto found = map.find(key);
    if (found == map.end())
        return -1;
    // A file must not see the folder-only index, or "build/" would also ignore a file named
    // "build".
    return is_folder ? std::max(found->second.any, found->second.folder_only) : found->second.any;
}

IgnoreVerdict IgnoreRules::Match(std::string_view path, bool is_folder) const
{
    size_t slash = path.rfind('/');
    return Match(path, slash == std::string_view::npos ? path : path.substr(slash + 1), is_folder);
}

IgnoreVerdict IgnoreRules::Match(std::string_view path, std::string_view base_name,
                                 bool is_folder) const
{
    int32_t last = LastMatchingIndex(path, base_name, is_folder);
    if (last < 0)
        return IgnoreVerdict::kNone;
    return negated_[static_cast<size_t>(last)] ? IgnoreVerdict::kIncluded : IgnoreVerdict::kIgnored;
}

int32_t IgnoreRules::LastMatchingIndex(std::string_view path, std::string_view base_name,
                                       bool is_folder) const
{
    // The two lookups come first because a high index found cheaply here cuts the scans below
    // short. With best at 5, a list holding rules 2, 4 and 7 has only 7 tested.
    int32_t best =
        std::max(Lookup(base_names_, base_name, is_folder), Lookup(paths_, path, is_folder));
    // Scans a list from its last rule down to the best index found so far.
    auto scan = [&](const std::vector<ListedRule>& rules, auto matches) {
        for (auto rule = rules.rbegin(); rule != rules.rend() && rule->index > best; ++rule) {
            if ((is_folder || !rule->folder_only) && matches(*rule)) {
                best = rule->index;
                return;
            }
        }
    };
    auto ends_with = [&](const ListedRule& rule) { return base_name.ends_with(rule.text); };
    if (!extensions_.empty()) {
        // For a tail to fit, its last dot must be the name's last dot, so one map entry holds
        // every candidate and a name without a dot has none.
        size_t dot = base_name.rfind('.');
        if (dot != std::string_view::npos) {
            auto found = extensions_.find(base_name.substr(dot + 1));
            if (found != extensions_.end())
                scan(found->second, ends_with);
        }
    }
    scan(suffixes_, ends_with);
    scan(prefixes_, [&](const ListedRule& rule) { return base_name.starts_with(rule.text); });
    scan(base_name_globs_, [&](const ListedRule& rule) {
        return wild_match(rule.text, base_name, WildMode::kBaseName);
    });
    for (auto glob = path_globs_.rbegin(); glob != path_globs_.rend() && glob->rule.index > best;
         ++glob) {
        const ListedRule& rule = glob->rule;
        if (!is_folder && rule.folder_only)
            continue;
        std::string_view text = rule.text;
        const size_t prefix = glob->literal_prefix;
        // As git does: the literal head is compared, and only the rest goes through the glob
        // (which then sees the rest as the whole pattern).
        if (path.size() < prefix || path.substr(0, prefix) != text.substr(0, prefix))
            continue;
        if (wild_match(text.substr(prefix), path.substr(prefix), WildMode::kPath)) {
            best = rule.index;
            break;
        }
    }
    return best;
}

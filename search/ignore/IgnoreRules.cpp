#include "search/ignore/IgnoreRules.h"

#include <algorithm>

#include "search/ignore/WildMatch.h"

namespace trovex::ignore {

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

// A bit for each byte value modulo 64 that occurs: a text lacking a bit of a literal's mask
// cannot hold the literal.
uint64_t byte_mask(std::string_view text)
{
    uint64_t mask = 0;
    for (char c : text)
        mask |= uint64_t{1} << (static_cast<unsigned char>(c) & 63);
    return mask;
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
    const auto index = static_cast<int32_t>(negated_.size());
    negated_.push_back(negated);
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
        Record(suffixes_, tail, index, folder_only);
        return;
    }
    if (literal + 1 == pattern.size() && pattern.back() == '*') {
        Record(prefixes_, pattern.substr(0, literal), index, folder_only);
        return;
    }
    File(base_name_globs_, MakeGlob(pattern, literal, index, folder_only));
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
    // As git does, only the part after the literal head goes through the glob, which then sees
    // that part as a whole pattern (so a `**` right after the head starts a component).
    File(path_globs_, MakeGlob(pattern, literal, index, folder_only));
}

// The required run and the least length are taken from the pattern up to its first `[`,
// which keeps the reading of sets to wild_match alone.
IgnoreRules::GlobRule IgnoreRules::MakeGlob(std::string_view pattern, size_t head, int32_t index,
                                            bool folder_only)
{
    GlobRule glob{index,
                  folder_only,
                  std::string(pattern.substr(0, head)),
                  std::string(pattern.substr(head)),
                  {},
                  0,
                  0,
                  false};
    std::string run;
    auto end_run = [&] {
        if (run.size() > glob.required.size())
            glob.required = run;
        run.clear();
    };
    bool after_double_star = false;
    const std::string_view rest = glob.pattern;
    for (size_t i = 0; i < rest.size() && rest[i] != '['; ++i) {
        char c = rest[i];
        if (c == '*') {
            end_run();
            size_t stars = rest.find_first_not_of('*', i);
            stars = stars == std::string_view::npos ? rest.size() : stars;
            after_double_star = stars - i >= 2;
            i = stars - 1;
            continue;
        }
        if (c == '?') {
            end_run();
            ++glob.min_length;
            after_double_star = false;
            continue;
        }
        if (c == '\\') {
            if (i + 1 == rest.size())
                break;
            c = rest[++i];
        }
        // The `/` of `**/` may stand for nothing.
        const bool may_vanish = c == '/' && after_double_star && run.empty();
        after_double_star = false;
        if (may_vanish) {
            end_run();
            continue;
        }
        run += c;
        ++glob.min_length;
    }
    end_run();
    glob.required_bytes = byte_mask(glob.required);
    // With no `**` and no set, nothing but a literal `/` matches a `/`.
    glob.within_component = rest.find_first_of("/[") == std::string_view::npos &&
                            rest.find("**") == std::string_view::npos;
    return glob;
}

void IgnoreRules::Record(LiteralRules& rules, std::string_view key, int32_t index, bool folder_only)
{
    const uint32_t id = rules.keys.Add(key);
    if (id == rules.last.size())
        rules.last.emplace_back();
    LastRules& last = rules.last[id];
    (folder_only ? last.folder_only : last.any) = index;
}

int32_t IgnoreRules::Lookup(const LiteralRules& rules, std::string_view key, bool is_folder)
{
    const uint32_t id = rules.keys.Find(key);
    if (id == LiteralTable::kAbsent)
        return -1;
    const LastRules& last = rules.last[id];
    return is_folder ? std::max(last.any, last.folder_only) : last.any;
}

void IgnoreRules::Record(AffixRules& rules, std::string_view key, int32_t index, bool folder_only)
{
    const uint32_t id = rules.keys.Add(key);
    if (id == rules.last.size())
        rules.last.emplace_back();
    LastRules& last = rules.last[id];
    (folder_only ? last.folder_only : last.any) = index;
}

void IgnoreRules::File(GlobLists& lists, GlobRule glob)
{
    const uint32_t id = lists.heads.Add(glob.head);
    if (id == lists.by_head.size())
        lists.by_head.emplace_back();
    lists.by_head[id].push_back(std::move(glob));
}

int32_t IgnoreRules::Lookup(const AffixRules& rules, AffixTable::End end, std::string_view text,
                            bool is_folder, int32_t best)
{
    rules.keys.ForEachKeyAt(end, text, [&](uint32_t id) {
        const LastRules& last = rules.last[id];
        best = std::max(best, is_folder ? std::max(last.any, last.folder_only) : last.any);
    });
    return best;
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

int32_t IgnoreRules::LastMatchingGlob(const std::vector<GlobRule>& globs, std::string_view text,
                                      WildMode mode, bool is_folder, int32_t best)
{
    if (globs.empty() || globs.back().index <= best)
        return best;
    uint64_t text_bytes = 0;
    bool text_bytes_known = false;
    for (auto glob = globs.rbegin(); glob != globs.rend() && glob->index > best; ++glob) {
        if (!is_folder && glob->folder_only)
            continue;
        // The text begins with the head: the list is the head's.
        if (text.size() < glob->head.size() + glob->min_length)
            continue;
        std::string_view rest = text.substr(glob->head.size());
        if (glob->within_component && rest.find('/') != std::string_view::npos)
            continue;
        // The byte mask pays on base names; a path is long, and searched for the run at once.
        if (mode == WildMode::kBaseName) {
            if (!text_bytes_known) {
                text_bytes = byte_mask(text);
                text_bytes_known = true;
            }
            if ((glob->required_bytes & ~text_bytes) != 0)
                continue;
        }
        if (!glob->required.empty() && rest.find(glob->required) == std::string_view::npos)
            continue;
        if (wild_match(glob->pattern, rest, mode))
            return glob->index;
    }
    return best;
}

int32_t IgnoreRules::LastMatchingGlob(const GlobLists& lists, std::string_view text, WildMode mode,
                                      bool is_folder, int32_t best)
{
    lists.heads.ForEachKeyAt(AffixTable::End::kPrefix, text, [&](uint32_t id) {
        best = LastMatchingGlob(lists.by_head[id], text, mode, is_folder, best);
    });
    return best;
}

int32_t IgnoreRules::LastMatchingIndex(std::string_view path, std::string_view base_name,
                                       bool is_folder) const
{
    int32_t best =
        std::max(Lookup(base_names_, base_name, is_folder), Lookup(paths_, path, is_folder));
    best = Lookup(suffixes_, AffixTable::End::kSuffix, base_name, is_folder, best);
    best = Lookup(prefixes_, AffixTable::End::kPrefix, base_name, is_folder, best);
    best = LastMatchingGlob(base_name_globs_, base_name, WildMode::kBaseName, is_folder, best);
    return LastMatchingGlob(path_globs_, path, WildMode::kPath, is_folder, best);
}

}  // namespace trovex::ignore

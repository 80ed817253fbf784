#pragma once
// One compiled rule file in gitignore(5) syntax: a `.gitignore`, an `.ignore`, a work tree's
// info/exclude or the user's global excludes file.
//
// Parsed once from the file's bytes; then matched against entries by their path relative to
// the folder the file applies to. Git's parsing, line by line: a line ends at LF (a CR before
// it is dropped, as is a UTF-8 byte-order mark at the start); blank lines and lines starting
// with `#` are skipped; trailing spaces go unless escaped with `\`; a leading `!` negates; a
// trailing `/` makes the rule match folders only; a rule with no other `/` matches the base
// name at any depth, any other is matched against the whole relative path (a leading `/` only
// anchors). Patterns use wild_match. The last rule that matches decides. A malformed pattern
// stays in its place and matches nothing, as in git. Bytes are bytes: no encoding is assumed.
//
// Matching does not run a glob per rule: rules are sorted when compiled into literal base
// names and literal paths (hash lookups), `*literal` and `literal*` rules (a hash look-up per
// distinct literal length) and the rest (wild_match), filed by their literal head so that
// only the rules whose head the name or path begins with are tried; each group keeps the
// rules' line order so the last matching rule still wins across the groups.
//
// Immutable once built: any number of threads may match at once.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "search/ignore/AffixTable.h"
#include "search/ignore/LiteralTable.h"
#include "search/ignore/WildMatch.h"

namespace trovex::ignore {

enum class IgnoreVerdict : uint8_t {
    kNone,      // no rule matches
    kIgnored,   // the last matching rule excludes the entry
    kIncluded,  // the last matching rule is a `!` rule
};

class IgnoreRules {
  public:
    // Compiles the rule file's bytes. Cannot fail: what git would not match, matches nothing.
    explicit IgnoreRules(std::string_view bytes);

    // The verdict for an entry whose path relative to the rule file's folder is `path`
    // (components separated by `/`, no leading `/`), whose base name (the last component) is
    // `base_name` and which is a folder or not. Does not allocate.
    IgnoreVerdict Match(std::string_view path, std::string_view base_name, bool is_folder) const;
    IgnoreVerdict Match(std::string_view path, bool is_folder) const;

    // The number of rules kept: lines that are neither empty nor comments (a line of spaces
    // is kept, as in git, and matches nothing).
    size_t size() const { return negated_.size(); }
    bool empty() const { return negated_.empty(); }

  private:
    // Rule indices for one literal key: the last rule of any kind and the last folder-only one.
    struct LastRules {
        int32_t any = -1;
        int32_t folder_only = -1;
    };
    // Literal keys and the last rules for each, by the key's id in the table.
    struct LiteralRules {
        LiteralTable keys;
        std::vector<LastRules> last;
    };
    // Literal suffixes or prefixes a base name may have, and the last rules for each.
    struct AffixRules {
        AffixTable keys;
        std::vector<LastRules> last;
    };
    // A rule tested by wild_match, after quick rejects: a literal head to compare, a literal
    // run any match holds and the fewest bytes any match takes after the head.
    struct GlobRule {
        int32_t index;
        bool folder_only;
        std::string head;
        std::string pattern;  // the rest after the head
        std::string required;
        uint64_t required_bytes;  // byte_mask of `required`
        size_t min_length;
        bool within_component;  // the rest holds no `/`, and matches none
    };
    // Glob rules by their head, each list in line order.
    struct GlobLists {
        AffixTable heads;
        std::vector<std::vector<GlobRule>> by_head;
    };

    void AddLine(std::string_view line);
    void AddRule(std::string_view pattern, bool negated, bool folder_only);
    void AddBaseNameRule(std::string_view pattern, int32_t index, bool folder_only);
    void AddPathRule(std::string_view pattern, int32_t index, bool folder_only);
    static GlobRule MakeGlob(std::string_view pattern, size_t head, int32_t index,
                             bool folder_only);
    static void Record(LiteralRules& rules, std::string_view key, int32_t index, bool folder_only);
    static void Record(AffixRules& rules, std::string_view key, int32_t index, bool folder_only);
    static void File(GlobLists& lists, GlobRule glob);
    static int32_t Lookup(const LiteralRules& rules, std::string_view key, bool is_folder);
    static int32_t Lookup(const AffixRules& rules, AffixTable::End end, std::string_view text,
                          bool is_folder, int32_t best);
    static int32_t LastMatchingGlob(const std::vector<GlobRule>& globs, std::string_view text,
                                    WildMode mode, bool is_folder, int32_t best);
    static int32_t LastMatchingGlob(const GlobLists& lists, std::string_view text, WildMode mode,
                                    bool is_folder, int32_t best);
    int32_t LastMatchingIndex(std::string_view path, std::string_view base_name,
                              bool is_folder) const;

    std::vector<bool> negated_;  // by rule index, in line order
    LiteralRules base_names_;    // `name`
    LiteralRules paths_;         // `dir/name`, `/name`: the path without its leading `/`
    AffixRules suffixes_;        // `*literal`: `*.o`, `*~`
    AffixRules prefixes_;        // `literal*`
    GlobLists base_name_globs_;  // any other base-name rule
    GlobLists path_globs_;       // any other path rule, without its leading `/`
};

}  // namespace trovex::ignore

#include "search/index/QueryPlan.h"

#include "search/match/RequiredLiteral.h"

namespace trovex::index {

namespace {

// Offset just past the class that opens at `at` ('['), where a ']' first in it is a member and
// POSIX names ([:alpha:]) are skipped whole.
size_t skip_class(std::string_view pattern, size_t at)
{
    size_t i = at + 1;
    if (i < pattern.size() && pattern[i] == '^')
        ++i;
    if (i < pattern.size() && pattern[i] == ']')
        ++i;
    while (i < pattern.size() && pattern[i] != ']') {
        if (pattern[i] == '\\') {
            i += 2;
        } else if (pattern.compare(i, 2, "[:") == 0) {
            const size_t end = pattern.find(":]", i + 2);
            i = end == std::string_view::npos ? pattern.size() : end + 2;
        } else {
            ++i;
        }
    }
    return i + 1;
}

// The top-level alternatives of `pattern`; one (the whole pattern) when it uses a form across
// which a split would change the meaning: option settings, which carry into later alternatives,
// verbs, and \Q...\E, whose text may hold a '|'.
std::vector<std::string_view> top_level_alternatives(std::string_view pattern)
{
    std::vector<std::string_view> parts;
    if (pattern.find("\\Q") != std::string_view::npos ||
        pattern.find("(*") != std::string_view::npos)
        return {pattern};
    size_t depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        if (c == '\\') {
            i += 2;
            continue;
        }
        if (c == '[') {
            i = skip_class(pattern, i);
            continue;
        }
        if (c == '(') {
            const bool option =
                i + 2 < pattern.size() && pattern[i + 1] == '?' &&
                std::string_view(":=!<>|'P#").find(pattern[i + 2]) == std::string_view::npos;
            if (option)
                return {pattern};
            ++depth;
        } else if (c == ')') {
            if (depth == 0)
                return {pattern};  // unbalanced: the engine refuses it, nothing to plan
            --depth;
        } else if (c == '|' && depth == 0) {
            parts.push_back(pattern.substr(start, i - start));
            start = i + 1;
        }
        ++i;
    }
    parts.push_back(pattern.substr(start));
    return parts;
}

}  // namespace

QueryPlan plan_literal(std::string_view literal)
{
    QueryPlan plan;
    plan.any = literal.empty();
    if (!plan.any)
        plan.alternatives.push_back({std::string(literal)});
    return plan;
}

QueryPlan plan_regex(std::string_view pattern, bool ignore_case)
{
    QueryPlan plan;
    for (std::string_view part : top_level_alternatives(pattern)) {
        std::string literal = match::RequiredLiteral(part, ignore_case);
        if (literal.empty())
            return QueryPlan{};  // this alternative may match anything
        plan.alternatives.push_back({std::move(literal)});
    }
    plan.any = plan.alternatives.empty();
    return plan;
}

}  // namespace trovex::index

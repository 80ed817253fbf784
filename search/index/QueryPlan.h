#pragma once
// What a search's pattern asks of the text a match lies in, for the index: any one of the
// alternatives, each a set of literals that one line holds all of. Conservative: a plan may ask
// less than every match holds, never more; a pattern it does not understand asks nothing.
//
// Threads: a value type, made on the search's thread.

#include <string>
#include <string_view>
#include <vector>

namespace trovex::index {

struct QueryPlan {
    // True when the plan asks nothing: every block is a candidate.
    bool any = true;
    // When not `any`: a match holds every literal of at least one alternative (ASCII letters
    // in them may stand for either case).
    std::vector<std::vector<std::string>> alternatives;
};

// The plan of a literal search: the literal itself, whatever the case and whole-word options.
QueryPlan plan_literal(std::string_view literal);
// The plan of a regular expression (PCRE2's syntax, as the search compiles it): the literal each
// top-level alternative must contain (match::RequiredLiteral), or nothing.
QueryPlan plan_regex(std::string_view pattern, bool ignore_case);

}  // namespace trovex::index

#include "results/HitRowSpeech.h"

#include <string_view>

#include "platform/text/TextArena.h"
#include "results/MatchEntry.h"

namespace {

// The last part of a path, and what comes before it ("" for a bare name).
std::string_view name_of(std::string_view path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view folder_of(std::string_view path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string_view::npos)
        return {};
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

// The line as words to read: control characters (tabs among them) as spaces, runs of spaces as
// one, no space at either end.
std::string spoken_line(std::string_view line)
{
    std::string out;
    out.reserve(line.size());
    for (const char c : line) {
        const bool space = static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == ' ';
        if (!space)
            out.push_back(c);
        else if (!out.empty() && out.back() != ' ')
            out.push_back(' ');
    }
    if (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

}  // namespace

std::string HitRowSpeech::Speak(const RowText& row, const RowText* parent) const
{
    const std::string_view text = row.View();
    if ((row.tag & kFileRowTag) != 0 || parent == nullptr) {
        const std::string_view folder = folder_of(text);
        std::string spoken(name_of(text));
        if (!folder.empty())
            spoken.append(", in ").append(folder);
        return spoken;
    }
    const size_t line_start = MatchEntry::LineStart(row);
    std::string_view number = text.substr(0, line_start);
    while (!number.empty() && number.front() == ' ')
        number.remove_prefix(1);
    while (!number.empty() && number.back() == ' ')
        number.remove_suffix(1);
    std::string spoken(name_of(parent->View()));
    spoken.append(", line ").append(number).append(": ");
    spoken += spoken_line(text.substr(line_start));
    return spoken;
}

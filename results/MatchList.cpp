#include "results/MatchList.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "platform/BPath.h"

MatchEntry* match_list[kMatchListCapacity] = {};
int32_t num_items_in_list = 0;

namespace {
// How many entries the list may hold. Written only while no search runs.
int32_t list_limit = kMatchListCapacity;
}  // namespace

std::string compose_hit_label(int64_t line_number, const char* line)
{
    char number[32];
    int length = snprintf(number, sizeof number, "%4" PRId64, line_number);
    std::string label;
    label.reserve(static_cast<size_t>(length) + 3 + strlen(line));
    label.append(number, static_cast<size_t>(length));
    label.append("   ");
    label.append(line);
    return label;
}

namespace {

// A file row shows the path as the path object gives it back; that is the text itself for the
// absolute, normal paths a walk produces.
std::string file_row_text(const char* path)
{
    BPath normal(path, nullptr, false);
    return normal.Path() ? std::string(normal.Path()) : std::string(path);
}

}  // namespace

bool add_to_list(const char* text, int64_t line_number, bool is_file)
{
    if (text == nullptr || text[0] == '\0' || match_list_full())
        return false;

    // Row texts are built with std::string, whose allocation failure throws; it must not leave
    // this function, so a failure anywhere below appends nothing and reports false.
    try {
        auto entry = std::make_unique<MatchEntry>();
        size_t length = strlen(text);
        entry->text.reset(new char[length + 1]);
        memcpy(entry->text.get(), text, length + 1);
        entry->line_number = line_number;
        entry->is_file = is_file;
        std::string label = is_file ? file_row_text(text) : compose_hit_label(line_number, text);
        entry->item = std::make_unique<BStringItem>(label.c_str(), 0, true);
        match_list[num_items_in_list] = entry.release();
        ++num_items_in_list;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void remove_last_list_item()
{
    if (num_items_in_list < 1)
        return;
    --num_items_in_list;
    delete match_list[num_items_in_list];
    match_list[num_items_in_list] = nullptr;
}

void delete_list()
{
    while (num_items_in_list > 0)
        remove_last_list_item();
}

bool match_list_full()
{
    return num_items_in_list >= list_limit;
}

int32_t match_list_limit()
{
    return list_limit;
}

void set_match_list_limit(int32_t limit)
{
    list_limit = (limit <= 0 || limit > kMatchListCapacity) ? kMatchListCapacity : limit;
}

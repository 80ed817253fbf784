/*
 * Keeps the options as typed apart from the copy a search works by. Start_TVX ends any earlier
 * search, lowers the needle when case is ignored, then calls take_search_settings, so the search
 * thread and its workers read values that stay put while they run.
 */
#include "search/SearchState.h"

#include <sys/stat.h>

#include <cstring>

bool htvx_subdirectory_flag = true;
bool htvx_ignore_case_flag = true;
bool htvx_limit_file_scope_flag = false;
bool htvx_skip_filtered_flag = true;
bool htvx_regex_flag = false;
bool htvx_whole_word_flag = false;
std::atomic<bool> search_in_progress_flag{false};

char* search_string = nullptr;
char* file_scope_tokens = nullptr;
char* filename = nullptr;
char* file_buffer = nullptr;

BPath selected_path(default_start_directory(), nullptr, false);
std::mutex selected_path_lock;
BPath TVX_start_path;
SearchSettings search_settings;

namespace {

// The text of a fixed-size buffer, never read past its end whatever it holds.
std::string buffer_text(const char* buffer, size_t size)
{
    // Looking at no more than size - 1 bytes means a full buffer without a terminator yields size
    // - 1 characters.
    return buffer != nullptr ? std::string(buffer, strnlen(buffer, size - 1)) : std::string();
}

}  // namespace

void take_search_settings()
{
    search_settings.needle = buffer_text(search_string, kSearchStringSize);
    search_settings.scope_tokens = buffer_text(file_scope_tokens, kFileScopeTokensSize);
    search_settings.subdirectories = htvx_subdirectory_flag;
    search_settings.ignore_case = htvx_ignore_case_flag;
    search_settings.limit_scope = htvx_limit_file_scope_flag;
}

const char* default_start_directory()
{
    // Settled on the first call and kept; being a local static, it is ready even when
    // selected_path asks during start-up.
    static const char* const directory = [] {
        struct stat st;
        const char* preferred = "/boot/develop/headers";
        if (stat(preferred, &st) == 0 && S_ISDIR(st.st_mode))
            return preferred;
        return "/usr/include";
    }();
    return directory;
}

bool search_buffers_ready()
{
    return search_string && file_scope_tokens && filename && file_buffer;
}

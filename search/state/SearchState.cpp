/*
 * Defines the values shared by the options window and the search, with their settings at start,
 * and picks the directory offered first.
 */
#include "search/state/SearchState.h"

#include <sys/stat.h>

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

// Runs default_start_directory during static initialization, which works because its result is a
// local static made on the first call.
BPath selected_path(default_start_directory(), nullptr, false);
std::mutex selected_path_lock;
BPath TVX_start_path;

const char* default_start_directory()
{
    // Looked up once per process: a directory created later is not noticed. Both results are
    // literals, so the pointer stays valid.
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

/*
 * Turns an editor template or a desktop entry's command line into the argument list that opens a
 * file at a line. The text is split into words first and the path goes in afterwards, so blanks or
 * quotes in a path cannot break an argument apart. A template is filled in as it stands; a desktop
 * command is reduced by program_name to a bare name, and the editor table then decides how path
 * and line are written. Apart from that constant table nothing is shared between calls.
 */
#include "results/EditorCommand.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace {

// How an editor's command line names a file and a line.
enum class LineSyntax {
    kNone,
    kGoto,      // --goto FILE:LINE
    kLineFlag,  // --line LINE FILE
    kPlus,      // +LINE FILE
    kColon,     // FILE:LINE
};

struct Editor {
    std::string_view program;
    LineSyntax syntax;
};

// The editors whose command line takes a line, by program name.
constexpr Editor kEditors[] = {
    {"code", LineSyntax::kGoto},          {"code-insiders", LineSyntax::kGoto},
    {"code-oss", LineSyntax::kGoto},      {"codium", LineSyntax::kGoto},
    {"vscodium", LineSyntax::kGoto},      {"kate", LineSyntax::kLineFlag},
    {"kwrite", LineSyntax::kLineFlag},    {"idea", LineSyntax::kLineFlag},
    {"clion", LineSyntax::kLineFlag},     {"pycharm", LineSyntax::kLineFlag},
    {"gedit", LineSyntax::kPlus},         {"pluma", LineSyntax::kPlus},
    {"xed", LineSyntax::kPlus},           {"gvim", LineSyntax::kPlus},
    {"vim", LineSyntax::kPlus},           {"nvim", LineSyntax::kPlus},
    {"emacs", LineSyntax::kPlus},         {"emacsclient", LineSyntax::kPlus},
    {"nano", LineSyntax::kPlus},          {"subl", LineSyntax::kColon},
    {"sublime_text", LineSyntax::kColon},
};

LineSyntax syntax_of(const std::string& program)
{
    for (const Editor& editor : kEditors) {
        if (editor.program == program)
            return editor.syntax;
    }
    return LineSyntax::kNone;
}

std::vector<std::string> line_arguments(LineSyntax syntax, const std::string& path, int64_t line)
{
    const std::string number = std::to_string(line);
    switch (syntax) {
    case LineSyntax::kGoto:
        return {"--goto", path + ":" + number};
    case LineSyntax::kLineFlag:
        return {"--line", number, path};
    case LineSyntax::kPlus:
        return {"+" + number, path};
    case LineSyntax::kColon:
        return {path + ":" + number};
    case LineSyntax::kNone:
        break;
    }
    return {path};
}

void replace_all(std::string* text, std::string_view from, const std::string& to)
{
    // The search resumes after the inserted text, so a `to` that itself contains `from` is not
    // replaced again and the loop ends.
    for (size_t at = text->find(from); at != std::string::npos;
         at = text->find(from, at + to.size()))
        text->replace(at, from.size(), to);
}

bool is_assignment(const std::string& word)
{
    const size_t equals = word.find('=');
    return equals != std::string::npos && equals > 0 && word[0] != '-';
}

std::string base_name(const std::string& word)
{
    const size_t slash = word.rfind('/');
    std::string name = slash == std::string::npos ? word : word.substr(slash + 1);
    // "/opt/idea/bin/idea.sh" gives "idea", the form the editor table holds; the size test keeps a
    // file named just ".sh" from ending up with an empty name.
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".sh") == 0)
        name.resize(name.size() - 3);
    return name;
}

bool is_file_code(const std::string& word)
{
    return word == "%f" || word == "%F" || word == "%u" || word == "%U";
}

// A word of a desktop entry's Exec line without its field codes ("%%" stays a '%').
std::string without_field_codes(const std::string& word)
{
    std::string out;
    for (size_t i = 0; i < word.size(); ++i) {
        // A code other than "%%" vanishes together with its letter, and a '%' at the very end is
        // kept: "%i" gives an empty word, "a%%b" gives "a%b".
        if (word[i] == '%' && i + 1 < word.size()) {
            if (word[i + 1] == '%')
                out.push_back('%');
            ++i;
            continue;
        }
        out.push_back(word[i]);
    }
    return out;
}

}  // namespace

bool split_command_line(const std::string& text, std::vector<std::string>* words)
{
    words->clear();
    std::string word;
    // Tells an empty quoted word from no word at all: `a '' b` gives three words, the middle one
    // empty, although `word` is empty in both cases.
    bool in_word = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (in_word)
                words->push_back(word);
            word.clear();
            in_word = false;
            continue;
        }
        in_word = true;
        if (c == '\'') {
            const size_t close = text.find('\'', i + 1);
            if (close == std::string::npos)
                return false;
            word.append(text, i + 1, close - i - 1);
            i = close;
        } else if (c == '"') {
            // Ends with `i` on the closing quote, which the outer loop steps past with the word
            // still open, so `x"a b"c` becomes the one word `xa bc`.
            for (++i;; ++i) {
                if (i >= text.size())
                    return false;
                if (text[i] == '"')
                    break;
                if (text[i] == '\\' && i + 1 < text.size() &&
                    std::string_view("\"\\$`").find(text[i + 1]) != std::string_view::npos)
                    ++i;
                word.push_back(text[i]);
            }
        } else if (c == '\\' && i + 1 < text.size()) {
            word.push_back(text[++i]);
        } else {
            word.push_back(c);
        }
    }
    if (in_word)
        words->push_back(word);
    return true;
}

std::string program_name(const std::vector<std::string>& words)
{
    size_t first = 0;
    if (first < words.size() && base_name(words[first]) == "env") {
        ++first;
        while (first < words.size() && (is_assignment(words[first]) || words[first][0] == '-'))
            ++first;
    }
    if (first >= words.size())
        return {};
    std::string program = base_name(words[first]);
    if (program == "flatpak" && first + 1 < words.size() && words[first + 1] == "run") {
        std::string app;
        for (size_t i = first + 2; i < words.size(); ++i) {
            // Returned at once, even after an application id has been seen, since it names the
            // program to run; 10 is the length of "--command=".
            if (words[i].rfind("--command=", 0) == 0)
                return base_name(words[i].substr(10));
            if (app.empty() && words[i][0] != '-')
                app = words[i];
        }
        // "org.gnome.gedit" gives "gedit"; with no id at all the name stays empty and matches no
        // editor.
        const size_t dot = app.rfind('.');
        program = dot == std::string::npos ? app : app.substr(dot + 1);
        std::transform(program.begin(), program.end(), program.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    }
    return program;
}

bool open_at_line_command(const char* editor_template, const std::string& preferred_exec,
                          const std::string& path, int64_t line, std::vector<std::string>* argv)
{
    argv->clear();
    if (editor_template != nullptr && editor_template[0] != '\0') {
        std::vector<std::string> words;
        if (!split_command_line(editor_template, &words))
            return false;
        bool names_file = false;
        const std::string number = std::to_string(line);
        for (std::string& word : words) {
            // Tested before the replacing, which removes the placeholder; the flag gathers over
            // all the words, so the path is appended only when none of them held it.
            names_file = names_file || word.find("{file}") != std::string::npos;
            // {line} first: a path may itself hold the text "{line}".
            replace_all(&word, "{line}", number);
            replace_all(&word, "{file}", path);
        }
        if (!names_file)
            words.push_back(path);
        // A template whose first word is empty, such as `''`, names no program: `argv` stays empty
        // and the file opens the plain way.
        if (!words.empty() && !words[0].empty())
            *argv = std::move(words);
        return true;
    }

    std::vector<std::string> words;
    // Unlike one in the template, an unclosed quote here is not reported: `argv` is still empty,
    // so the caller falls back to the plain open.
    if (preferred_exec.empty() || !split_command_line(preferred_exec, &words))
        return true;
    const LineSyntax syntax = syntax_of(program_name(words));
    if (syntax == LineSyntax::kNone)
        return true;
    bool placed = false;
    for (const std::string& word : words) {
        if (is_file_code(word)) {
            if (!placed) {
                for (std::string& arg : line_arguments(syntax, path, line))
                    argv->push_back(std::move(arg));
                placed = true;
            }
            continue;
        }
        std::string kept = without_field_codes(word);
        // A word that was nothing but a code, such as "%i", is left out rather than passed on as
        // an empty argument.
        if (!kept.empty())
            argv->push_back(std::move(kept));
    }
    if (!placed) {
        for (std::string& arg : line_arguments(syntax, path, line))
            argv->push_back(std::move(arg));
    }
    return true;
}

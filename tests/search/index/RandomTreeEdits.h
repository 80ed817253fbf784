#pragma once
// A random tree of small text files and the random edits the index must follow between searches:
// files created, appended to, truncated, removed and renamed, folders renamed and added, ignore
// rules rewritten, files made binary, UTF-16 or hidden, and files of several index blocks with
// rare words in a few of their lines. Seeded, so a failure repeats.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/TempTree.h"

class RandomTreeEdits {
  public:
    RandomTreeEdits(TempTree& tree, unsigned seed) : tree_(tree), random_(seed) {}

    // Some files at the top and in three subfolders.
    void Fill()
    {
        for (int i = 0; i < 25; ++i)
            tree_.file(NewName(i % 3 ? ".c" : ".h"), Words(60));
        for (int i = 0; i < 3; ++i)
            tree_.dir("sub" + std::to_string(i));
        for (int i = 0; i < 10; ++i)
            tree_.file("sub" + std::to_string(i % 3) + "/f" + std::to_string(i) + ".c", Words(60));
        for (int i = 0; i < 4; ++i)
            tree_.file(NewName(".c"), Blocks());
    }

    void Edit()
    {
        namespace fs = std::filesystem;
        const std::vector<std::string> files = Entries(false);
        const std::vector<std::string> folders = Entries(true);
        const int kind = static_cast<int>(random_() % 12);
        if (files.empty() || kind == 0) {
            tree_.file(NewName(".c"), Words(40));
        } else if (kind == 1) {
            std::ofstream(tree_.path(Pick(files)), std::ios::app) << Words(10);
        } else if (kind == 2) {
            truncate(tree_.path(Pick(files)).c_str(), static_cast<off_t>(random_() % 20));
        } else if (kind == 3) {
            fs::remove(tree_.path(Pick(files)));
        } else if (kind == 4) {
            fs::rename(tree_.path(Pick(files)), tree_.path(NewName(".h")));
        } else if (kind == 5 && !folders.empty()) {
            const std::string from = Pick(folders);
            const std::string to = NewName("");
            if (to.rfind(from + "/", 0) != 0)
                fs::rename(tree_.path(from), tree_.path(to));
        } else if (kind == 6) {
            tree_.dir(NewName(""));
            tree_.file(NewName(".c"), Words(30));
        } else if (kind == 7) {
            const char* rules[] = {"*.h\n", "n1*\n", "", "!*.c\n*\n", "sub/\n"};
            tree_.file(random_() % 2
                           ? ".gitignore"
                           : Pick(folders.empty() ? std::vector<std::string>{"."} : folders) +
                                 "/.ignore",
                       rules[random_() % std::size(rules)]);
        } else if (kind == 8) {
            tree_.file(Pick(files), Utf16(random_() % 3 != 0 ? Words(20) : Blocks()));
        } else if (kind == 9) {
            tree_.file(".h" + std::to_string(serial_++) + ".c", Words(20));  // hidden
        } else if (kind == 10) {
            tree_.file(Pick(files), std::string("\0", 1) + Words(10));  // now binary
        } else {
            tree_.file(random_() % 2 ? Pick(files) : NewName(".c"), Blocks());
        }
    }

    std::mt19937& random() { return random_; }

  private:
    static constexpr const char* kWords[] = {"alpha",  "beta",   "gamma",    "delta",
                                             "Needle", "needle", "haystack", "x",
                                             "\n",     "\n",     " ",        " "};

    // Common words, and now and then a rare one, which the index narrows a search to.
    std::string Words(int count)
    {
        static constexpr const char* kRare[] = {"quokka", "Zebra7", "zebra77"};
        std::string text;
        for (int i = 0; i < count; ++i)
            text += random_() % 50 == 0 ? kRare[random_() % std::size(kRare)]
                                        : kWords[random_() % std::size(kWords)];
        return text;
    }
    // Lines of common words only, about `bytes` of them, each ended by "\n" or now and then
    // "\r\n".
    std::string CommonLines(size_t bytes)
    {
        static constexpr const char* kCommon[] = {"alpha", "beta", "gamma", "delta", "haystack"};
        std::string text;
        while (text.size() < bytes) {
            const int words = 1 + static_cast<int>(random_() % 10);
            for (int w = 0; w < words; ++w)
                text += std::string(w > 0 ? " " : "") + kCommon[random_() % std::size(kCommon)];
            text += random_() % 6 == 0 ? "\r\n" : "\n";
        }
        return text;
    }
    // A text of several index blocks (8 KiB each) with a rare word in a few lines only, so
    // that some of its blocks are candidates and others not: CRLF lines, one line longer than a
    // block (at times longer than a row shows whole) and, half the time, no line end at the end.
    std::string Blocks()
    {
        static constexpr const char* kRare[] = {"quokka", "Zebra7", "zebra77", "QUOKKA"};
        const auto rare = [&] { return std::string(" ") + kRare[random_() % std::size(kRare)]; };
        const int blocks = 2 + static_cast<int>(random_() % 5);
        const int long_one = static_cast<int>(random_() % blocks);
        std::string text;
        for (int b = 0; b < blocks; ++b) {
            std::string part = CommonLines(8000 + random_() % 16000);
            if (b == long_one) {
                std::string line = CommonLines(17000 + random_() % 60000);
                std::erase(line, '\n');
                std::erase(line, '\r');
                if (random_() % 2 == 0)
                    line.insert(random_() % line.size(), rare());
                part += line + "\n";
            }
            if (random_() % 3 == 0)
                part.insert(part.rfind('\n', random_() % part.size()) + 1, rare() + "\n");
            text += part;
        }
        if (random_() % 2 == 0)
            text.pop_back();
        return text;
    }
    // `text` as UTF-16LE with its byte order mark.
    static std::string Utf16(const std::string& text)
    {
        std::string out = "\xFF\xFE";
        for (char c : text) {
            out.push_back(c);
            out.push_back('\0');
        }
        return out;
    }
    std::vector<std::string> Entries(bool folders)
    {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(tree_.root())) {
            if (entry.is_directory() == folders)
                found.push_back(std::filesystem::relative(entry.path(), tree_.root()).string());
        }
        return found;
    }
    std::string Pick(const std::vector<std::string>& from) { return from[random_() % from.size()]; }
    std::string NewName(const char* suffix)
    {
        std::vector<std::string> folders = Entries(true);
        folders.push_back("");
        const std::string folder = Pick(folders);
        return (folder.empty() ? "" : folder + "/") + "n" + std::to_string(serial_++) + suffix;
    }

    TempTree& tree_;
    std::mt19937 random_;
    int serial_ = 0;
};

// Each text the user reads is spelled once, in the message table (core/common/messages.*):
// this check fails, naming file:line, for every string literal under the folders it is
// given that reads as a user's text, a sentence of two words or more or a capitalised word
// ("Run with --help", "Copy"), in narrow and wide literals alike. What is spelled there
// for the system rather than for a person (a font's or a window class's name, a program's
// own name) is named in the allow list, each entry with its reason. The resource script's
// labels are not read here: a test holds them in step with the dialog's template.
//
//   spelled_texts_check ROOT ALLOW_LIST FOLDER...
//
// An entry of the allow list that matches no literal any more is said as well, and fails
// the check too, so that the list shrinks with the code.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Literal {
    std::size_t line;
    std::string raw;  // as spelled between the quotes, escapes and all
};

bool IdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The identifier or number that ends just before `end`.
std::string TokenBefore(const std::string& text, std::size_t end) {
    std::size_t begin = end;
    while (begin > 0 && IdentifierChar(text[begin - 1])) --begin;
    return text.substr(begin, end - begin);
}

// Every string literal of a C++ source with the line it starts on; comments, character
// literals and the names of #include lines are passed over.
std::vector<Literal> StringLiterals(const std::string& text) {
    std::vector<Literal> found;
    std::size_t line = 1;
    bool lineStart = true;  // only blanks since the last line break
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            lineStart = true;
            continue;
        }
        if (lineStart && c == '#') {
            std::size_t word = i + 1;
            while (word < text.size() && (text[word] == ' ' || text[word] == '\t')) ++word;
            if (text.compare(word, 7, "include") == 0) {
                while (i + 1 < text.size() && text[i + 1] != '\n') ++i;
                continue;
            }
        }
        if (c != ' ' && c != '\t') lineStart = false;
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i + 1 < text.size() && text[i + 1] != '\n') ++i;
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const std::size_t end = text.find("*/", i + 2);
            const std::size_t stop = end == std::string::npos ? text.size() : end + 2;
            for (std::size_t j = i; j < stop; ++j) line += text[j] == '\n' ? 1 : 0;
            i = stop - 1;
            continue;
        }
        if (c == '\'') {
            // A digit separator (1'000) is no literal; L'x', u8'x' and the like are.
            const std::string before = TokenBefore(text, i);
            const bool prefix =
                before.empty() || before == "L" || before == "u" || before == "U" || before == "u8";
            if (!prefix) continue;
            for (++i; i < text.size() && text[i] != '\'' && text[i] != '\n'; ++i) {
                if (text[i] == '\\') ++i;
            }
            continue;
        }
        if (c != '"') continue;
        const std::string before = TokenBefore(text, i);
        const bool raw = !before.empty() && before.back() == 'R' &&
                         (before == "R" || before == "LR" || before == "uR" || before == "UR" ||
                          before == "u8R");
        const std::size_t startLine = line;
        if (raw) {
            const std::size_t open = text.find('(', i + 1);
            if (open == std::string::npos) break;
            const std::string close = ")" + text.substr(i + 1, open - i - 1) + "\"";
            const std::size_t end = text.find(close, open + 1);
            const std::size_t stop = end == std::string::npos ? text.size() : end;
            const std::string body = text.substr(open + 1, stop - open - 1);
            for (const char b : body) line += b == '\n' ? 1 : 0;
            found.push_back({startLine, body});
            i = end == std::string::npos ? text.size() : end + close.size() - 1;
            continue;
        }
        std::string body;
        for (++i; i < text.size() && text[i] != '"' && text[i] != '\n'; ++i) {
            if (text[i] == '\\' && i + 1 < text.size()) body += text[i++];
            body += text[i];
        }
        found.push_back({startLine, body});
    }
    return found;
}

// The literal's text as far as words go: an escaped quote or backslash is itself, any other
// escape (\n, \t, \x1b, \u00e9) parts words as a blank does.
std::string Decoded(const std::string& raw) {
    std::string text;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\' || i + 1 >= raw.size()) {
            text += raw[i];
            continue;
        }
        const char e = raw[++i];
        if (e == 'n' || e == 't' || e == 'r' || e == 'v' || e == 'f') {
            text += ' ';
        } else if (e == '"' || e == '\'' || e == '\\' || e == '?') {
            text += e;
        } else {
            // \x1b, \u00e9, \0, \a: its digits go with it.
            text += ' ';
            if (e == 'x' || e == 'u' || e == 'U') {
                while (i + 1 < raw.size() && std::isxdigit(static_cast<unsigned char>(raw[i + 1])))
                    ++i;
            } else {
                while (i + 1 < raw.size() && raw[i + 1] >= '0' && raw[i + 1] <= '7') ++i;
            }
        }
    }
    return text;
}

bool Letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// A blank-separated part of a text that is a word: letters, with an apostrophe, a hyphen
// or a menu's accelerator mark inside, and the punctuation of a sentence around it.
std::string WordOf(const std::string& token) {
    static const std::string kBefore = "&\"'([{<";
    static const std::string kAfter = ")]}>\"'.,:;!?";
    std::size_t begin = 0;
    std::size_t end = token.size();
    while (begin < end && kBefore.find(token[begin]) != std::string::npos) ++begin;
    while (end > begin && kAfter.find(token[end - 1]) != std::string::npos) --end;
    const std::string word = token.substr(begin, end - begin);
    if (word.empty() || !Letter(word.front()) || !Letter(word.back())) return {};
    for (const char c : word) {
        if (!Letter(c) && c != '\'' && c != '-' && c != '&') return {};
    }
    return word;
}

// "Copy": a capital and small letters only.
bool Capitalised(const std::string& word) {
    if (word.size() < 2 || !std::isupper(static_cast<unsigned char>(word.front()))) return false;
    for (std::size_t i = 1; i < word.size(); ++i) {
        if (std::isupper(static_cast<unsigned char>(word[i]))) return false;
    }
    return true;
}

// What a person would read: two words or more, or one capitalised word (a word has two
// letters or more).
bool ReadsAsUserText(const std::string& raw) {
    std::istringstream tokens(Decoded(raw));
    std::size_t words = 0;
    bool capitalised = false;
    for (std::string token; tokens >> token;) {
        const std::string word = WordOf(token);
        // A letter alone is no word here: a terminal's sequences end in one ("\x1b[2A").
        if (word.size() < 2) continue;
        ++words;
        capitalised = capitalised || Capitalised(word);
    }
    return words >= 2 || capitalised;
}

// The allow list: "PATH TEXT" per line, TEXT as spelled between the quotes; '#' starts a
// comment line, which says why the entries under it are no user text.
std::map<std::pair<std::string, std::string>, std::size_t> ReadAllowList(const fs::path& file,
                                                                         bool& ok) {
    std::map<std::pair<std::string, std::string>, std::size_t> allowed;
    std::ifstream in(file);
    ok = static_cast<bool>(in);
    std::size_t number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.empty() || line.front() == '#') continue;
        const std::size_t space = line.find(' ');
        if (space == std::string::npos) {
            std::cerr << file.string() << ":" << number << ": an entry is PATH TEXT\n";
            ok = false;
            continue;
        }
        allowed[{line.substr(0, space), line.substr(space + 1)}] = number;
    }
    return allowed;
}

bool Scanned(const fs::path& path) {
    const std::string extension = path.extension().string();
    return extension == ".h" || extension == ".cpp" || extension == ".in";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: spelled_texts_check ROOT ALLOW_LIST FOLDER...\n";
        return 2;
    }
    const fs::path root = argv[1];
    bool ok = true;
    auto allowed = ReadAllowList(argv[2], ok);
    if (!ok) {
        std::cerr << "cannot read the allow list " << argv[2] << "\n";
        return 2;
    }
    std::set<std::pair<std::string, std::string>> used;
    std::vector<std::string> files;
    for (int i = 3; i < argc; ++i) {
        const fs::path folder = root / argv[i];
        if (!fs::is_directory(folder)) {
            std::cerr << "no folder " << folder.string() << "\n";
            return 2;
        }
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file() && Scanned(entry.path())) {
                files.push_back(entry.path().lexically_relative(root).generic_string());
            }
        }
    }
    std::sort(files.begin(), files.end());
    std::size_t findings = 0;
    for (const std::string& file : files) {
        std::ifstream in(root / file, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
        for (const Literal& literal : StringLiterals(text)) {
            if (!ReadsAsUserText(literal.raw)) continue;
            const std::pair key{file, literal.raw};
            if (allowed.count(key) != 0) {
                used.insert(key);
                continue;
            }
            std::cout << file << ":" << literal.line << ": \"" << literal.raw << "\"\n";
            ++findings;
        }
    }
    // The allow list named from the root when it is under it, as the findings are.
    const std::string list = fs::path(argv[2]).lexically_relative(root).generic_string();
    const std::string listName = list.empty() || list.starts_with("..") ? argv[2] : list;
    std::size_t stale = 0;
    for (const auto& [key, number] : allowed) {
        if (used.count(key) != 0) continue;
        std::cout << listName << ":" << number
                  << ": allowed, but spelled nowhere any more: " << key.first << " \"" << key.second
                  << "\"\n";
        ++stale;
    }
    if (findings > 0) {
        std::cout << findings
                  << " user text(s) spelled outside the message table: put each into "
                     "core/common/messages.* (or, when no person reads it, into the allow "
                     "list with its reason).\n";
    }
    return findings > 0 || stale > 0 ? 1 : 0;
}
